// The save in the real city: the player walks up to the safehouse's save point and presses the
// interact key; a later run prepares the file as the menu does and loads the World, where he
// stands where he saved, facing the same way, with his money, weapons and the guides he read.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/Systems/SaveContent.h"
#include "content/Weapons/WeaponDefinitions.h"
#include "content/World/CityLayout.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Input/Input.h"
#include "engine/Platform/DataDirectory.h"
#include "game/Interaction/GuidanceInteractable.h"
#include "game/Interaction/GuidanceProgressSystem.h"
#include "game/Interaction/SavePointInteractable.h"
#include "game/Player/FirstPersonController.h"
#include "game/Player/PlayerInteractor.h"
#include "game/Player/PlayerState.h"
#include "game/Player/PlayerWeaponInventory.h"
#include "game/Systems/Save/SaveGameService.h"
#include "game/Systems/SaveGameGateway.h"
#include "game/UI/Notifications/UserNotificationBus.h"
#include "support/QueuedInput.h"
#include "support/TempSettings.h"
#include "support/WorldFixture.h"

namespace {

using engine::Vec3;

class SaveInTheCity : public testing_support::WorldFixture {
protected:
    void SetUp() override {
        settings = std::make_unique<testing_support::TempSettings>();
        WorldFixture::SetUp();
        dir = std::filesystem::temp_directory_path() / ("harbor-city-save-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::DataDirectory::SetOverride(dir);
        game::SaveGameService::ResetRuntimeState();
        engine::Input::State().Reset();
        notices = game::UserNotificationBus::Raised.Subscribe(
            [this](const game::UserNotificationRequest& r) { messages.push_back(r.Message); });
        FindPlayer();
    }
    void TearDown() override {
        game::UserNotificationBus::Raised.Unsubscribe(notices);
        engine::Input::State().Reset();
        WorldFixture::TearDown();
        game::SaveGameService::ResetRuntimeState();
        engine::DataDirectory::SetOverride({});
        std::filesystem::remove_all(dir);
        settings.reset();
    }
    void FindPlayer() {
        player = GetScene().FindObjectOfType<game::PlayerState>();
        ASSERT_NE(player, nullptr);
        controller = player->GetComponent<game::FirstPersonController>();
        inventory = player->GetComponent<game::PlayerWeaponInventory>();
        ASSERT_TRUE(controller && inventory);
    }
    void Look(float dx, float dy) {
        input.Add([dx, dy](engine::InputFrame& f) { f.MouseMove(dx, dy); });
        input.DeliverFrame();
        Step();
    }
    float Yaw() const { return engine::QuatToEuler(player->GetTransform().Rotation()).y; }

    std::unique_ptr<testing_support::TempSettings> settings;
    std::filesystem::path dir;
    testing_support::QueuedFrameInput input;
    game::PlayerState* player = nullptr;
    game::FirstPersonController* controller = nullptr;
    game::PlayerWeaponInventory* inventory = nullptr;
    std::vector<std::string> messages;
    int notices = 0;
};

TEST_F(SaveInTheCity, SavedAtTheSafehouseWithTheInteractKeyAndBackThereInTheNextRun) {
    ASSERT_EQ(GetScene().FindObjectsOfType<game::SavePointInteractable>().size(), 1u);
    const content::NamedPoint* spot = content::SharedCityLayout()->FindPoint("SavePoint");
    ASSERT_NE(spot, nullptr);
    ASSERT_NE(GetScene().FindObjectOfType<game::GuidanceInteractable>(), nullptr);

    // What the player has by then: money, a pistol with a few rounds spent, the start's guide read.
    player->SetMoney(2500);
    const game::WeaponDataPtr& pistol = content::WeaponDefinition(game::WeaponType::Pistol);
    inventory->Add(pistol);
    inventory->SetRuntimeState(pistol, 3, 40);
    game::GuidanceProgressSystem::Consume("new_player_guidance_start");
    controller->Teleport(spot->position, spot->yaw);
    Step(5);
    Look(0, -50);  // a little down, at the kiosk's screen
    Step(5);
    ASSERT_EQ(player->GetComponent<game::PlayerInteractor>()->CurrentPrompt(), "Save Game");
    input.PressKey(engine::Key::E, [this] { Step(); });
    EXPECT_EQ(messages, std::vector<std::string>{"Game saved"});
    ASSERT_TRUE(std::filesystem::exists(dir / "last_save.json"));
    const Vec3 savedAt = player->GetTransform().Position();
    const float savedYaw = Yaw();

    // The next run: the menu prepares the file, then the World is built afresh.
    game::GuidanceProgressSystem::ResetRuntimeState();
    std::string error;
    ASSERT_TRUE(game::SaveGameGateway::Current().TryPrepareLoad(content::SaveConfig(), error)) << error;
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("World"));
    Step(30);
    FindPlayer();
    EXPECT_FALSE(game::SaveGameService::HasPendingLoad());
    const Vec3 p = player->GetTransform().Position();
    EXPECT_NEAR(p.x, savedAt.x, 0.05f);
    EXPECT_NEAR(p.z, savedAt.z, 0.05f);
    EXPECT_NEAR(std::remainder(Yaw() - savedYaw, 360.0f), 0.0f, 0.5f);
    EXPECT_EQ(player->Dollars(), 2500);
    EXPECT_EQ(inventory->Current(), pistol);
    EXPECT_EQ(inventory->GetRuntimeState(pistol.get())->ammoInMag, 3);
    EXPECT_EQ(inventory->GetRuntimeState(pistol.get())->ammoReserve, 40);
    // Guidance survives the save and the load: the start's post is not put up again.
    EXPECT_TRUE(game::GuidanceProgressSystem::IsConsumed("new_player_guidance_start"));
    EXPECT_EQ(GetScene().FindObjectOfType<game::GuidanceInteractable>(), nullptr);
}

}  // namespace
