// The impact system on the real engine: which hits a surface takes over, the cap on live
// effects per template and their pool, the count kept right when the system is switched off,
// blood-type surfaces with blood turned off, and bullet holes.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/Core/Log.h"
#include "engine/Core/StateDump.h"
#include "engine/Core/Template.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/Physics.h"
#include "engine/Platform/SettingsStore.h"
#include "engine/Rendering/Decal.h"
#include "engine/Rendering/Material.h"
#include "game/World/ImpactPooledEffect.h"
#include "game/World/ImpactSystem.h"
#include "game/Systems/ViolenceSettings.h"
#include "game/World/Surface.h"
#include "support/SceneFixture.h"

namespace {

using namespace testing_support;
using engine::Vec3;
using game::ImpactSystem;

// Gives each test an impact system in a fresh scene, with the settings kept in a temporary file so
// that switching blood off does not reach the real settings.
class ImpactSystemTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // The process id and the test name keep the file apart from those of other tests,
        // including ones running at the same time in another process.
        settingsFile_ = std::filesystem::temp_directory_path() /
                        ("h_impacts_settings_" + std::to_string(::getpid()) + "_" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
        std::filesystem::remove(settingsFile_);
        // The temporary store goes in before the violence state is reset and the system is
        // created, so anything they read from the settings comes from the new, empty file.
        engine::SettingsStore::SetInstanceForTests(std::make_unique<engine::SettingsStore>(settingsFile_));
        game::ViolenceSettings::ResetDomainState();
        system_ = Create("ImpactSystem")->AddComponent<ImpactSystem>();
    }
    void TearDown() override {
        // The scene is taken down while the temporary store is still in place; the file is deleted
        // last, once the store using it has been replaced.
        SceneFixture::TearDown();
        game::ViolenceSettings::ResetDomainState();
        engine::SettingsStore::ResetInstanceForTests();
        std::filesystem::remove(settingsFile_);
    }

    // The key and the surface data go by the address of this template, so repeated calls have to
    // yield the same registered one. It builds a bare object: the ImpactPooledEffect that the
    // counters below look for is added later, when the system uses it.
    static const engine::Template& Puff() {
        return engine::TemplateRegistry::Register("ImpactTests.Puff",
                                                  [](engine::Scene& s) { return s.CreateObject("Puff"); });
    }
    // One effect and one hole material per surface, so a hit adds at most one of each and the
    // counts in the tests can be read as numbers of hits.
    static std::shared_ptr<game::SurfaceData> Data(bool blood = false) {
        auto d = std::make_shared<game::SurfaceData>();
        d->id = blood ? "Flesh" : "Concrete";
        d->suppressWhenBloodDisabled = blood;
        d->impactPrefabs = {&Puff()};
        d->decalMaterials = {engine::Material::Create(engine::ShaderKind::Lit, engine::Color::Black, "Hole")};
        return d;
    }
    // A wall across +z at z = 5 and the hit of a ray straight at it.
    engine::RaycastHit HitWall(game::SurfaceDataPtr data, bool withSurface = true) {
        engine::Object* wall = Create("Wall");
        // The box is 0.2 deep, so a centre at 5.1 puts the near face at 5.1 - 0.1 = 5.0.
        wall->GetTransform().SetPosition({0, 1, 5.1f});
        wall->AddComponent<engine::BoxCollider>(Vec3(6, 4, 0.2f));
        if (withSurface) wall->AddComponent<game::Surface>(std::move(data));
        // The new collider needs a step before the ray below can be relied on to strike it.
        Step();
        engine::RaycastHit hit;
        EXPECT_TRUE(engine::Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit, 20.0f));
        return hit;
    }
    // The search skips inactive objects unless given true. Effects waiting in the pool are
    // inactive, so this counts the live ones and AllPuffs counts live and pooled together.
    int LivePuffs() { return static_cast<int>(GetScene().FindObjectsOfType<game::ImpactPooledEffect>().size()); }
    int AllPuffs() { return static_cast<int>(GetScene().FindObjectsOfType<game::ImpactPooledEffect>(true).size()); }

    ImpactSystem* system_ = nullptr;
    ImpactSystem::Key key_ = ImpactSystem::KeyOf(&Puff());

private:
    std::filesystem::path settingsFile_;
};

TEST_F(ImpactSystemTest, OnlyASurfaceWithDataTakesTheHitOver) {
    engine::LogCapture log;
    const engine::RaycastHit plain = HitWall(nullptr, false);
    // A collider without a Surface is left to the caller: the result is false and no effect is
    // counted.
    EXPECT_FALSE(system_->HandleHit(plain, true, true));
    EXPECT_EQ(system_->TotalActive(), 0);
    engine::Destroy(plain.object.Get());

    engine::Object* bare = Create("BareWall");
    bare->GetTransform().SetPosition({0, 1, 3.1f});
    bare->AddComponent<engine::BoxCollider>(Vec3(6, 4, 0.2f));
    bare->AddComponent<game::Surface>();
    Step();
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit, 20.0f));
    // A Surface with null data is refused like no Surface at all, but it also leaves a log line
    // naming the object, so the unfinished setup can be found.
    EXPECT_FALSE(system_->HandleHit(hit, true, true));
    EXPECT_TRUE(log.Contains("[ImpactSystem] Surface has no data assigned on: BareWall"));

    // Even a surface with nothing to show counts as handled, so the weapon stays quiet.
    engine::Destroy(bare);
    // The bare wall's face is at 3.0, in front of the next wall's at 5.0, so it has to be gone or
    // it would take the ray.
    Step();
    EXPECT_TRUE(system_->HandleHit(HitWall(std::make_shared<game::SurfaceData>()), true, true));
}

TEST_F(ImpactSystemTest, TheTwentyFifthLiveEffectIsRefusedUntilOneEnds) {
    const engine::RaycastHit hit = HitWall(Data());
    // All 25 calls return true although the last one adds no effect: the result tells whether the
    // surface took the hit, not whether something was shown.
    for (int i = 0; i < 25; ++i) EXPECT_TRUE(system_->HandleHit(hit, false, true));
    EXPECT_EQ(system_->ActiveCount(key_), 24);
    EXPECT_EQ(LivePuffs(), 24);

    StepSeconds(1.1f);  // impactLifetime 1 s
    EXPECT_EQ(system_->ActiveCount(key_), 0);
    EXPECT_EQ(system_->PooledCount(key_), 24);
    EXPECT_EQ(LivePuffs(), 0);

    system_->HandleHit(hit, false, true);  // taken back from the pool, not built again
    EXPECT_EQ(system_->ActiveCount(key_), 1);
    EXPECT_EQ(system_->PooledCount(key_), 23);
    // One live and 23 pooled make the same 24 objects as before; a newly built effect would have
    // made 25.
    EXPECT_EQ(AllPuffs(), 24);
}

TEST_F(ImpactSystemTest, EffectsOutlivingAnInactiveOwnerGiveTheirPlaceBack) {
    const engine::RaycastHit hit = HitWall(Data());
    for (int i = 0; i < 24; ++i) system_->HandleHit(hit, false, true);
    // The effects run out their 1 s while the system is inactive. If those endings were missed,
    // the old 24 would still fill the cap and the last hit here would add nothing.
    system_->GetObject().SetActive(false);
    StepSeconds(1.1f);
    system_->GetObject().SetActive(true);
    EXPECT_EQ(system_->ActiveCount(key_), 0);
    EXPECT_EQ(LivePuffs(), 0);
    system_->HandleHit(hit, false, true);  // the cap has room again
    EXPECT_EQ(system_->ActiveCount(key_), 1);
}

TEST_F(ImpactSystemTest, ABloodSurfaceWithBloodOffShowsNothingButStillCountsAsHandled) {
    game::ViolenceSettings::SetDisableBlood(true);
    const engine::RaycastHit hit = HitWall(Data(true));
    // The hit asks for a mark as well, so both the effect and the hole are shown to be held back.
    // A true result also keeps the caller from adding its own effect.
    EXPECT_TRUE(system_->HandleHit(hit, true, true));
    EXPECT_EQ(system_->TotalActive(), 0);
    EXPECT_EQ(system_->LiveDecals(), 0);
    EXPECT_EQ(engine::SettingsStore::Instance().GetInt("DisableBlood", 0), 1);

    game::ViolenceSettings::SetDisableBlood(false);
    // The same surface and the same hit now give an effect, so the blood setting is looked up at
    // the time of the hit and needs no new surface or system.
    system_->HandleHit(hit, false, true);
    EXPECT_EQ(system_->TotalActive(), 1);
}

TEST_F(ImpactSystemTest, ABulletHoleLiesOnTheWallFacingIntoItAndTheOldestGoesPastTheCap) {
    system_->maxDecals = 3;
    const engine::RaycastHit hit = HitWall(Data());
    system_->HandleHit(hit, false, true);
    EXPECT_EQ(system_->LiveDecals(), 0);  // blows ask for no mark
    // Five holes against a cap of 3: the two oldest make room for the fourth and fifth.
    for (int i = 0; i < 5; ++i) system_->HandleHit(hit, true, true);
    // After a step the scene is searched as well, so the system's own count is checked against the
    // decals that really remain.
    Step();
    EXPECT_EQ(system_->LiveDecals(), 3);
    auto decals = GetScene().FindObjectsOfType<engine::Decal>();
    ASSERT_EQ(decals.size(), 3u);
    const engine::Transform& t = decals[0]->GetTransform();
    // Being a child of the struck collider, the hole moves along with the wall.
    EXPECT_EQ(t.Parent(), &hit.collider->GetTransform());
    // The expected depth is 4.995, on the shooter's side of the face at 5.0. The tolerance of
    // 0.001 is smaller than the 0.005 offset, so a hole lying exactly on the face would fail.
    EXPECT_NEAR(t.Position().z, 5.0f - 0.005f, 1e-3f);  // just off the face
    EXPECT_NEAR(t.Forward().z, 1.0f, 1e-4f);            // looking into the wall
}

TEST_F(ImpactSystemTest, TheStateDumpCountsHitsBySurfaceAndLiveEffectsByTemplate) {
    const engine::RaycastHit hit = HitWall(Data());
    system_->HandleHit(hit, true, true);
    system_->HandleHit(hit, true, true);
    const engine::DumpValue dump = engine::StateDump::Collect();
    // The system puts its section into the collected dump by itself; the test registers nothing.
    const engine::DumpValue::Object* impacts = dump.AsObject()->at("impacts").AsObject();
    ASSERT_NE(impacts, nullptr);
    // Hits are counted under the id in the surface data and live effects under the template's
    // registered name. Two hits that ask for marks therefore read 2 in all four numbers.
    EXPECT_EQ(*impacts->at("hitsBySurface").AsObject()->at("Concrete").AsNumber(), 2.0);
    EXPECT_EQ(*impacts->at("liveByEffect").AsObject()->at("ImpactTests.Puff").AsNumber(), 2.0);
    EXPECT_EQ(*impacts->at("liveEffects").AsNumber(), 2.0);
    EXPECT_EQ(*impacts->at("decals").AsNumber(), 2.0);
    EXPECT_FALSE(*impacts->at("bloodDisabled").AsBool());
}

}  // namespace
