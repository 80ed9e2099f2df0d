/*
 * Checks the wanted content at two levels: the profile on its own, which needs no scene, and the
 * system added to a scene, which has to become the shared instance and carry a profile.
 */
#include <gtest/gtest.h>

#include <utility>

#include "content/Systems/WantedContent.h"
#include "game/NPC/NpcLoadoutProfile.h"
#include "game/Systems/Wanted/WantedSystem.h"
#include "support/SceneFixture.h"

using namespace game;

namespace {

TEST(WantedContent, PursuitTiersArmOfficersByStarAndRadioIsOn) {
    WantedProfilePtr p = content::MakeWantedProfile();
    const std::pair<WantedLevel, WeaponType> tiers[] = {{WantedLevel::Eliminate, WeaponType::Pistol},
                                                        {WantedLevel::Eliminate2, WeaponType::Shotgun},
                                                        {WantedLevel::Eliminate3, WeaponType::TommyGun}};
    for (const auto& [level, weapon] : tiers) {
        const EliminateTierSettings* t = p->GetTier(level);
        ASSERT_NE(t, nullptr) << WantedLevelName(level);
        // The override and its weapon are both tested before the weapon's type is read, so a gap
        // in a tier fails with the level's name instead of a crash.
        ASSERT_TRUE(t->loadoutOverride && t->loadoutOverride->defaultWeapon) << WantedLevelName(level);
        EXPECT_EQ(t->loadoutOverride->defaultWeapon->weaponType, weapon) << WantedLevelName(level);
    }
    EXPECT_EQ(p->pursuitSpawn.minWantedLevel, WantedLevel::Eliminate);
    EXPECT_TRUE(p->pursuitSpawn.copProfile) << "the cop kind's profile is an officer profile";
    EXPECT_TRUE(p->radioDispatch.enabled);
    EXPECT_GT(p->radioDispatch.copsToDispatch, 0);
    EXPECT_GT(p->radioDispatch.dispatchRadius, 0.0f);
    ASSERT_NE(p->wantedLevelUpSfx, nullptr) << "rising stars are heard";
    // A clip can exist and still be empty, so its length is checked as well.
    EXPECT_GT(p->wantedLevelUpSfx->Length(), 0.1f);
}

class WantedContentScene : public testing_support::SceneFixture {};

TEST_F(WantedContentScene, AddWantedSystemBecomesTheInstance) {
    // Needs the scene fixture, because the system is added to a live scene.
    WantedSystem* w = content::AddWantedSystem(GetScene());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(WantedSystem::Instance(), w);
    EXPECT_TRUE(w->profile);
}

}  // namespace
