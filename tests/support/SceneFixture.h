#pragma once
// A headless engine with an empty active scene; tests build the few objects a behaviour needs
// and step frames at the headless frame time (1/60 s).
#include <gtest/gtest.h>

#include "engine/Core/Engine.h"
#include "engine/Core/Log.h"
#include "engine/Core/Routine.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/Time.h"

namespace testing_support {

class SceneFixture : public ::testing::Test {
protected:
    static constexpr float FrameTime = 1.0f / 60.0f;

    void SetUp() override {
        engine::Log::SetEcho(false);
        engine::SceneManager::Reset();
        engine_ = std::make_unique<engine::Engine>();
    }
    void TearDown() override {
        engine_.reset();
        engine::Log::SetEcho(true);
    }

    engine::Scene& GetScene() { return engine::SceneManager::Active(); }
    engine::Object* Create(const char* name, engine::Transform* parent = nullptr) {
        return GetScene().CreateObject(name, parent);
    }
    void Step(int frames = 1, float dt = FrameTime) {
        for (int i = 0; i < frames; ++i) engine_->Frame(dt);
    }
    void StepSeconds(float seconds, float dt = FrameTime) {
        int frames = static_cast<int>(seconds / dt + 0.5f);
        Step(frames, dt);
    }

    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace testing_support
