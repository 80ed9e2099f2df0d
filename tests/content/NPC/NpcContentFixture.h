#pragma once
// A scene on the null renderer with the game's physics layers and the NPC kinds registered,
// and the game's process-wide state reset afterwards.
#include "support/RenderFixture.h"
#include "content/NPC/NpcTemplates.h"
#include "content/World/GameLayers.h"
#include "support/GameDomainReset.h"

namespace npc_content_test {

class NpcContentFixture : public testing_support::NullRenderFixture {
protected:
    void SetUp() override {
        NullRenderFixture::SetUp();
        content::GameLayers::Apply();
        content::RegisterNpcContent();
    }
    void TearDown() override {
        NullRenderFixture::TearDown();
        testing_support::ResetGameDomainState();
    }
};

}  // namespace npc_content_test
