#include <gtest/gtest.h>

#include "content/Systems/WantedContent.h"
#include "game/Systems/Wanted/WantedSystem.h"
#include "support/SceneFixture.h"

using namespace game;

namespace {

TEST(WantedContent, EveryReportedCrimeMapsToArrestOrEliminate) {
    WantedProfilePtr p = content::MakeWantedProfile();
    ASSERT_TRUE(p);
    for (int t = 0; t <= static_cast<int>(CrimeType::VehicleTheftCopVisible); ++t) {
        auto type = static_cast<CrimeType>(t);
        WantedLevel expected = IsKillCrime(type) ? WantedLevel::Eliminate : WantedLevel::Arrest;
        EXPECT_EQ(p->GetLevelForCrime(type), expected) << CrimeTypeName(type);
    }
}

class WantedContentScene : public testing_support::SceneFixture {};

TEST_F(WantedContentScene, AddWantedSystemBecomesTheInstance) {
    WantedSystem* w = content::AddWantedSystem(GetScene());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(WantedSystem::Instance(), w);
    EXPECT_TRUE(w->profile);
}

}  // namespace
