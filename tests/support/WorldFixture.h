#pragma once
// The real city ("World" with its default seed) loaded headless for each test, and the game's
// process-wide state reset afterwards.
#include <gtest/gtest.h>

#include "content/NPC/NpcTemplates.h"
#include "content/Scenes/CityScenes.h"
#include "content/World/CityLayout.h"
#include "engine/Core/SceneManager.h"
#include "support/GameDomainReset.h"
#include "support/SceneFixture.h"

namespace testing_support {

class WorldFixture : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        content::SetCitySeed(content::CityLayout::DefaultSeed);
        content::RegisterCityScenes();
        content::RegisterNpcContent();
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("World"));
        Step(3);
        ASSERT_EQ(engine::SceneManager::Active().Name(), "World");
    }
    void TearDown() override {
        SceneFixture::TearDown();
        ResetGameDomainState();
    }
};

}  // namespace testing_support
