// The touch layer of the real city: present and in charge on a phone, gone on a desktop, the
// control set following the player on foot, at the wheel and through a death, drawn between the
// HUD and the dialogs.
#include <gtest/gtest.h>

#include "content/UI/TouchControls.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Platform/Application.h"
#include "engine/UI/Canvas.h"
#include "game/Core/DamageInfo.h"
#include "game/Player/PlayerState.h"
#include "game/Systems/MobileInputState.h"
#include "game/UI/Mobile/MobileControlsVisibility.h"
#include "game/Vehicles/VehicleController_Wheel.h"
#include "support/WorldFixture.h"

namespace {

// Runs on the built city and keeps two finds from it: the touch layer and the player. Phone()
// decides what kind of device the world is built for, and a derived fixture overrides it for a
// desktop.
class TouchWorld : public testing_support::WorldFixture {
protected:
    void SetUp() override {
        // Set before the world is built, since the touch layer is chosen there. The virtual call
        // reaches the derived answer because SetUp runs after construction.
        engine::Application::SetIsPhoneOverride(Phone());
        WorldFixture::SetUp();
        // The desktop test needs this search to return the object although it is inactive.
        touch = GetScene().FindObject("TouchControls", true);
        player = GetScene().FindObjectOfType<game::PlayerState>();
        ASSERT_TRUE(touch && player);
    }
    void TearDown() override {
        WorldFixture::TearDown();
        // An empty optional lifts the override, so the next test does not inherit a device.
        engine::Application::SetIsPhoneOverride(std::nullopt);
    }
    virtual bool Phone() const { return true; }
    // False for a hidden child and for a missing one alike. The names checked as hidden in the
    // phone test are also checked as shown at another point, which proves that they exist.
    bool Shown(const char* name) const {
        engine::Object* o = touch->FindChild(name);
        return o && o->ActiveInHierarchy();
    }
    engine::Object* touch = nullptr;
    game::PlayerState* player = nullptr;
};

class TouchWorldOnDesktop : public TouchWorld {
protected:
    bool Phone() const override { return false; }
};

TEST_F(TouchWorld, APhoneShowsTheWalkingSetThenTheDrivingSetAndOnlyTheMenuButtonAfterDeath) {
    ASSERT_TRUE(touch->ActiveInHierarchy());
    ASSERT_NE(game::MobileInputState::Active(), nullptr);
    const int order = touch->GetComponent<engine::Canvas>()->SortingOrder();
    EXPECT_GT(order, GetScene().FindObject("HUD")->GetComponent<engine::Canvas>()->SortingOrder());
    // Example: with the HUD at 10, an order of 11 to 1999 would pass.
    EXPECT_LT(order, 2000);  // below the pause menu, and so below every dialog (3000)
    EXPECT_TRUE(Shown("OnFoot"));
    EXPECT_TRUE(Shown("TouchLookArea"));
    EXPECT_FALSE(Shown("Vehicle"));
    EXPECT_TRUE(Shown("MapButton"));
    EXPECT_TRUE(Shown("EnterToMainMenu"));

    game::VehicleController_Wheel* car = GetScene().FindObjectOfType<game::VehicleController_Wheel>();
    ASSERT_NE(car, nullptr);
    ASSERT_TRUE(car->TryEnter(&player->GetObject()));
    // The touch layer follows the player's state from frame to frame, so a step comes between each
    // change and the checks on it.
    Step();
    EXPECT_FALSE(Shown("OnFoot"));
    EXPECT_FALSE(Shown("TouchLookArea"));
    EXPECT_TRUE(Shown("Vehicle"));
    car->ExitVehicle();
    Step();
    EXPECT_TRUE(Shown("OnFoot"));
    EXPECT_FALSE(Shown("Vehicle"));

    game::DamageInfo kill;
    // Far more than the player's health, so a single hit kills.
    kill.amount = 10000.0f;
    player->ApplyDamage(kill);
    Step();
    ASSERT_TRUE(player->IsRecoveryFlowActive());
    EXPECT_FALSE(Shown("OnFoot"));
    EXPECT_FALSE(Shown("Vehicle"));
    EXPECT_FALSE(Shown("MapButton"));
    EXPECT_TRUE(Shown("EnterToMainMenu"));
}

TEST_F(TouchWorldOnDesktop, ADesktopHasNoActiveTouchWidgetAndNoHubInUse) {
    EXPECT_FALSE(touch->ActiveInHierarchy());
    // The hidden layer must not remain the active input source either, or the game would go on
    // reading touch input on a desktop.
    EXPECT_EQ(game::MobileInputState::Active(), nullptr);
    EXPECT_TRUE(GetScene().FindObjectsOfType<game::MobileControlsVisibility>().empty());
}

}  // namespace
