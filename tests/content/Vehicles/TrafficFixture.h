#pragma once
// The World's cars on flat ground, for the traffic tests: a headless scene with the game's
// layers, its own settings file, a clean intent and zone registry, and ground tiles of 200 m
// (rays against one huge box lose precision).
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "content/World/GameLayers.h"
#include "engine/Input/Input.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Platform/Resources.h"
#include "engine/Platform/SettingsStore.h"
#include "engine/UI/UiScreen.h"
#include "game/Core/PlayerIntent.h"
#include "game/Vehicles/Traffic/TrafficZoneRegistry.h"
#include "support/GameDomainReset.h"
#include "support/SceneFixture.h"

namespace testing_support {

class TrafficFixture : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        engine::Input::State().Reset();
        engine::Resources::ResetForTests();
        engine::UiScreen::Reset();
        settings_ = std::filesystem::temp_directory_path() / ("h_traffic_" + std::to_string(::getpid()) + ".json");
        engine::SettingsStore::SetInstanceForTests(std::make_unique<engine::SettingsStore>(settings_));
        content::GameLayers::Apply();
        game::PlayerIntent::Current().Clear();
        game::TrafficZoneRegistry::ResetDomainState();
    }
    void TearDown() override {
        game::PlayerIntent::Current().Clear();
        SceneFixture::TearDown();
        game::TrafficZoneRegistry::ResetDomainState();
        ResetGameDomainState();
        engine::SettingsStore::ResetInstanceForTests();
        std::filesystem::remove(settings_);
    }
    // nx by nz tiles, the first centred at (x0, z0).
    void Ground(float x0, float z0, int nx, int nz) {
        for (int i = 0; i < nx; ++i) {
            for (int j = 0; j < nz; ++j) {
                engine::Object* ground = Create("Ground");
                ground->SetLayer(content::GameLayers::Ground);
                ground->GetTransform().SetPosition({x0 + 200.0f * i, -0.5f, z0 + 200.0f * j});
                ground->AddComponent<engine::BoxCollider>(engine::Vec3(200, 1, 200));
            }
        }
    }

    std::filesystem::path settings_;
};

}  // namespace testing_support
