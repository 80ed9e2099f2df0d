// A car taken in the real city, headless: the player steps up to the sedan parked by the start
// with an officer watching, presses the interact key at its door and drives off: the theft makes
// him wanted, the officer still sees him through the car, whatever the car does is his, and the
// exit key puts him back on the sidewalk without the same press taking him in again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/NPC/NpcTemplates.h"
#include "engine/Core/SceneManager.h"
#include "engine/Input/Input.h"
#include "game/Core/PlayerIntent.h"
#include "game/Player/PlayerInteractor.h"
#include "game/Interaction/VehicleEnterPoint.h"
#include "game/NPC/Cops/CopController.h"
#include "game/Player/FirstPersonController.h"
#include "game/Player/PlayerState.h"
#include "game/Systems/Wanted/WantedSystem.h"
#include "game/Vehicles/VehicleController_Wheel.h"
#include "support/QueuedInput.h"
#include "support/WorldFixture.h"

using namespace game;
using engine::Vec3;

namespace {

class CarTheft : public testing_support::WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        if (HasFatalFailure()) return;
        scene = &engine::SceneManager::Active();
        player = scene->FindObjectOfType<PlayerState>();
        ASSERT_NE(player, nullptr);
        for (VehicleController_Wheel* c : scene->FindObjectsOfType<VehicleController_Wheel>()) {
            const Vec3 p = c->GetTransform().Position();
            if (std::abs(p.x + 41.0f) < 0.5f && std::abs(p.z + 5.85f) < 0.5f) car = c;
        }
        ASSERT_NE(car, nullptr) << "no car parked at the curb by the start";
        PlayerIntent::Current().Clear();
    }
    void TearDown() override {
        PlayerIntent::Current().Clear();
        engine::Input::State().Reset();
        WorldFixture::TearDown();
    }
    // Frames with the key events queued so far delivered in the first.
    void Frames(int n) { keys_.Frames(n, [this] { Step(); }); }
    void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }
    void Down(engine::Key k) { keys_.Down(k); }
    void Up(engine::Key k) { keys_.Up(k); }
    void Tap(engine::Key k) {
        Down(k);
        Frames(1);
        Up(k);
        Frames(1);
    }
    testing_support::KeyboardFrames keys_;
    WantedLevel Level() const { return WantedSystem::Instance()->GetWantedLevelFor(&player->GetObject()); }

    engine::Scene* scene = nullptr;
    PlayerState* player = nullptr;
    VehicleController_Wheel* car = nullptr;
};

TEST_F(CarTheft, TakenInFrontOfAnOfficerDrivenAwayAndLeft) {
    // On the sidewalk by the car's passenger door, looking at it; an officer a few steps off.
    player->GetComponent<FirstPersonController>()->Teleport(Vec3(-41.0f, 0.15f, -8.4f), 0.0f);
    const content::NpcKind* copKind = content::FindNpcKind("cop");
    ASSERT_NE(copKind, nullptr);
    engine::Object* copObject = content::SpawnNpc(*copKind, Vec3(-34.0f, 0.15f, -9.0f), -90.0f);
    ASSERT_NE(copObject, nullptr);
    auto* cop = copObject->GetComponent<CopController>();
    ASSERT_NE(cop, nullptr);
    Step(5);
    EXPECT_EQ(player->GetComponent<PlayerInteractor>()->CurrentPrompt(), "Enter vehicle");
    ASSERT_EQ(Level(), WantedLevel::None);

    Tap(engine::Key::E);
    ASSERT_TRUE(car->IsOccupied());
    EXPECT_EQ(player->Mode(), PlayerMode::Driving);
    EXPECT_EQ(Level(), WantedLevel::Arrest);  // the officer saw it
    EXPECT_EQ(WantedSystem::ResolveOffender(&car->GetObject()), &player->GetObject());
    // The officer's sight ray meets the car's body, and that counts as seeing its driver.
    EXPECT_TRUE(cop->CanSeeTargetWithDebug(&player->GetTransform(), 60.0f, 180.0f, ~0));
    // The enter points of an occupied car offer nothing.
    for (VehicleEnterPoint* door : car->GetComponentsInChildren<VehicleEnterPoint>()) EXPECT_EQ(door->GetPrompt(), "");

    // Out into the street and away.
    Seconds(0.5f);
    Down(engine::Key::W);
    Down(engine::Key::A);
    Seconds(1.2f);
    Up(engine::Key::A);
    Down(engine::Key::D);
    Seconds(0.6f);
    Up(engine::Key::D);
    Seconds(1.5f);
    Up(engine::Key::W);
    Frames(1);
    EXPECT_GT(car->SpeedKmh(), 15.0f);
    EXPECT_GT(car->GetTransform().Position().x, -35.0f);
    EXPECT_EQ(std::string(car->GearLabel()), "N");
    Down(engine::Key::Space);
    Seconds(3.0f);
    Up(engine::Key::Space);
    Frames(1);
    EXPECT_LT(car->SpeedKmh(), 1.0f);

    Tap(engine::Key::E);
    EXPECT_FALSE(car->IsOccupied());
    EXPECT_EQ(player->Mode(), PlayerMode::OnFoot);
    EXPECT_LT(glm::distance(player->GetTransform().Position(), car->GetTransform().Position()), 4.0f);
    Frames(30);
    EXPECT_FALSE(car->IsOccupied());
}

}  // namespace
