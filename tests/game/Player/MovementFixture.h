/*
 * Groundwork for player movement tests. SetUp points the settings store at a temporary file and
 * brings up the scene with queued input; ground and player are left to the test, which calls their
 * builders in the order it needs. MakePlayer wires a player and leaves pointers to its parts in
 * the protected fields, which are null until then, so helpers that read the controller need it to
 * have run.
 */
#pragma once
// A headless scene with ground, a first-person player built like the game's (capsule, ground
// check at the feet, head pivot with the camera) and input injected frame by frame.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "support/QueuedInput.h"
#include "support/SceneFixture.h"
#include "support/SolidBox.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/CharacterController.h"
#include "engine/Physics/Rigidbody.h"
#include "engine/Platform/SettingsStore.h"
#include "engine/Rendering/Camera.h"
#include "game/CameraSystem/CameraManager.h"
#include "game/CameraSystem/FpsCameraMode.h"
#include "game/Core/Physics/CharacterImpulseMotor.h"
#include "game/Player/FirstPersonController.h"

namespace testing_support {

class MovementFixture : public WithInput<SceneFixture> {
protected:
    // Layer numbers serve as bit positions in the masks: 1 << 6 is 64 and 1 << 11 is 2048, so the
    // ground mask below is 2112. The player's own layer 8 is in neither mask.
    static constexpr int GroundLayer = 6;
    static constexpr int PlayerLayer = 8;
    static constexpr int VehicleLayer = 11;

    void SetUp() override {
        WithInput::SetUp();
        // The process id and the test name keep test processes that run side by side from sharing
        // one settings file.
        settingsFile_ = std::filesystem::temp_directory_path() /
                        ("h_move_settings_" + std::to_string(::getpid()) + "_" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
        std::filesystem::remove(settingsFile_);
        engine::SettingsStore::SetInstanceForTests(std::make_unique<engine::SettingsStore>(settingsFile_));
    }
    void TearDown() override {
        WithInput::TearDown();
        engine::SettingsStore::ResetInstanceForTests();
        std::filesystem::remove(settingsFile_);
    }

    engine::Object* Box(const char* name, engine::Vec3 center, engine::Vec3 size, int layer = GroundLayer) {
        engine::Object* o = SolidBox(GetScene(), name, center, size);
        o->SetLayer(layer);
        return o;
    }
    // Flat ground whose top is at y = 0.
    engine::Object* Ground(float halfSize = 100.0f) {
        return Box("Ground", {0, -0.5f, 0}, {2 * halfSize, 1, 2 * halfSize});
    }

    game::FirstPersonController* MakePlayer(engine::Vec3 position, float yaw = 0.0f,
                                            const std::function<void(game::FirstPersonController&)>& tune = {}) {
        engine::Object* p = Create("Player");
        // Kept inactive until references and masks are set, so that activation finds the
        // controller fully wired.
        p->SetActive(false);
        p->SetLayer(PlayerLayer);
        p->GetTransform().SetPositionAndRotation(position, engine::Euler(0, yaw, 0));
        capsule = p->AddComponent<engine::CharacterController>();
        capsule->radius = 0.4f;
        motor = p->AddComponent<game::CharacterImpulseMotor>();
        // Given no local position, the ground check stays at the player's origin, which is the
        // feet; the head sits 1.6 above it.
        engine::Object* feet = Create("GroundCheck", &p->GetTransform());
        engine::Object* head = Create("CameraParent", &p->GetTransform());
        head->GetTransform().SetLocalPosition({0, 1.6f, 0});
        engine::Object* cam = Create("PlayerCamera", &head->GetTransform());
        camera = cam->AddComponent<engine::Camera>();
        camera->isMain = true;
        controller = p->AddComponent<game::FirstPersonController>();
        controller->groundCheck = feet;
        controller->playerCamera = cam;
        controller->cameraParent = head;
        controller->groundMask = (1 << GroundLayer) | (1 << VehicleLayer);
        controller->vehicleMask = 1 << VehicleLayer;
        // Runs after the defaults, so a test can override any of them, and still before
        // activation.
        if (tune) tune(*controller);
        p->SetActive(true);
        return controller;
    }

    // Null when no camera rig exists.
    game::FpsCameraMode* Fps() {
        game::CameraManager* rig = game::CameraManager::Instance();
        return rig ? rig->FirstPersonMode() : nullptr;
    }

    engine::Vec3 PlayerPosition() const { return controller->GetTransform().Position(); }

    game::FirstPersonController* controller = nullptr;
    engine::CharacterController* capsule = nullptr;
    game::CharacterImpulseMotor* motor = nullptr;
    engine::Camera* camera = nullptr;

private:
    std::filesystem::path settingsFile_;
};

}  // namespace testing_support
