/*
 * Checks the weapon definitions twice over: first as data, with the view templates each one
 * builds, then in the hands of a player built the way the game builds him. The playing tests
 * follow one path: equip the player, give a weapon through the console, send mouse and key input,
 * run frames, then read ammunition, recorded hits, crimes and stimuli. Expected numbers come from
 * the definitions themselves, so retuning damage or magazine size needs no change here. Recorded
 * crimes and hits pile up between weapons and are cleared before each attack.
 */
#include "../../game/Weapons/WeaponTestSupport.h"
#include "content/Player/PlayerBuilder.h"
#include "content/Weapons/PlayerWeapons.h"
#include "content/NPC/NpcWeapons.h"
#include "content/Weapons/WeaponDefinitions.h"
#include "content/World/GameLayers.h"
#include "engine/Core/Console.h"
#include "engine/Physics/LayerMask.h"
#include "engine/Rendering/LineRenderer.h"
#include "game/Player/PlayerWeaponController.h"
#include "game/Player/PlayerWeaponInventory.h"
#include "game/Weapons/MeleeWeapon.h"
#include "game/Weapons/ShellPooled.h"
#include "game/Weapons/WeaponAIM.h"
#include "game/Weapons/WeaponRecoil.h"
#include "game/Weapons/WeaponView.h"

using namespace game;
using engine::Vec3;

namespace {

// Adds the game's layer table to the weapon fixture and keeps console state from leaking between
// tests.
class WeaponDefinitionsTest : public testing_support::WeaponFixture {
protected:
    void SetUp() override {
        WeaponFixture::SetUp();
        engine::Console::Reset();
        content::GameLayers::Apply();
    }
    void TearDown() override {
        engine::Console::Reset();
        WeaponFixture::TearDown();
        // Physics settings are static and outlive the scene, so they are put back last, once the
        // base fixture has taken the scene down.
        engine::Physics::ResetSettings();
    }
};

TEST_F(WeaponDefinitionsTest, TheFiveWeaponsAreWhatTheyShouldBe) {
    struct Case {
        WeaponType type;
        bool ranged;
        FireMode mode;
    };
    const auto& all = content::AllWeaponDefinitions();
    ASSERT_EQ(all.size(), 5u);
    for (const Case& c : {Case{WeaponType::Fist, false, FireMode::Semi}, Case{WeaponType::Bat, false, FireMode::Semi},
                          Case{WeaponType::Pistol, true, FireMode::Semi}, Case{WeaponType::Shotgun, true, FireMode::Semi},
                          Case{WeaponType::TommyGun, true, FireMode::Auto}}) {
        const WeaponDataPtr& d = content::WeaponDefinition(c.type);
        const char* name = WeaponTypeName(c.type);
        ASSERT_NE(d, nullptr) << name;
        // The enum value doubles as the index into the full list, so reordering either one alone
        // breaks this. Both lookups must also give the same object, not an equal copy.
        EXPECT_EQ(all[static_cast<size_t>(c.type)], d);
        EXPECT_EQ(d->weaponType, c.type);
        EXPECT_EQ(d->isRanged, c.ranged) << name;
        EXPECT_EQ(d->fireMode, c.mode) << name;
        EXPECT_GT(d->Damage(), 0.0f) << name;
        // Shots and swings must pass through ejected shells, which lie on their own layer.
        EXPECT_FALSE(engine::LayerMask::Contains(d->hitMask, content::GameLayers::Shell)) << name;
        if (c.ranged) {
            // The starting reserve has to fit under the cap.
            EXPECT_GE(d->ReserveCap(), d->StartingReserve()) << name;
            EXPECT_NE(d->shellPrefab, nullptr) << name;
            EXPECT_NE(d->muzzleFlashPrefab, nullptr) << name;
            EXPECT_TRUE(d->useTracer) << name;
            EXPECT_NE(d->fireSfx, nullptr) << name;
        }

        // Both templates build: a visual with its points; guns carry their weapon component.
        for (bool isPlayer : {true, false}) {
            const engine::Template* t = d->GetViewPrefab(isPlayer);
            ASSERT_NE(t, nullptr) << name;
            engine::Object* o = engine::Instantiate(*t);
            ASSERT_NE(o, nullptr) << name;
            auto* visual = o->GetComponent<WeaponVisual>();
            ASSERT_NE(visual, nullptr) << name;
            EXPECT_NE(visual->MuzzlePoint(), nullptr) << name;
            EXPECT_NE(visual->GetAnimator(), nullptr) << name;
            // Comparing two truth values tests both directions: a gun must have the ranged
            // component, and a melee weapon must not. The next line mirrors it.
            EXPECT_EQ(o->GetComponent<RangedWeapon>() != nullptr, c.ranged) << name;
            EXPECT_EQ(o->GetComponent<MeleeWeapon>() != nullptr, !c.ranged) << name;
            engine::Destroy(o);
        }
        EXPECT_NE(d->hudIcon, nullptr) << name;
        // What an NPC holds swings or fires the same way.
        const WeaponDataPtr& npc = content::NpcWeaponDefinition(c.type);
        // NPCs have definitions of their own, so their view is built and checked separately from
        // the player's.
        engine::Object* held = engine::Instantiate(*npc->GetViewPrefab(false));
        EXPECT_EQ(held->GetComponent<RangedWeapon>() != nullptr, c.ranged) << name;
        EXPECT_EQ(held->GetComponent<MeleeWeapon>() != nullptr, !c.ranged) << name;
        engine::Destroy(held);
    }
    EXPECT_GT(content::WeaponDefinition(WeaponType::Shotgun)->PelletCount(), 1);
    // Destruction is deferred, so one step lets the objects destroyed in the loop go before the
    // test ends.
    Step();
}

TEST_F(WeaponDefinitionsTest, AnArmedPlayerCanBeGivenEachGunAndFireAndReloadIt) {
    Wall("Ground", {0, -0.5f, 0}, {50, 1, 50})->SetLayer(content::GameLayers::Ground);
    // The wall is 0.4 m thick and centred at z 8, so a shot straight ahead meets it at 7.8 m.
    engine::Object* wall = Wall("Wall", {0, 1.5f, 8}, {10, 4, 0.4f});
    wall->SetLayer(content::GameLayers::World);
    engine::Object* player = content::BuildPlayer(GetScene(), {0, 0.05f, 0}, 0.0f);
    ASSERT_TRUE(content::EquipPlayerWeapons(*player));
    auto* controller = player->GetComponent<PlayerWeaponController>();
    auto* inventory = player->GetComponent<PlayerWeaponInventory>();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(inventory, nullptr);
    ASSERT_NE(player->GetComponentInChildren<WeaponAIM>(), nullptr);
    ASSERT_NE(player->GetComponentInChildren<WeaponRecoil>(), nullptr);
    Seconds(0.5f);
    // Without any console command the player starts with his fists.
    EXPECT_EQ(inventory->Current(), content::WeaponDefinition(WeaponType::Fist));
    ASSERT_NE(player->GetComponent<WeaponView>()->CurrentInstance(), nullptr);

    for (WeaponType type : {WeaponType::Pistol, WeaponType::Shotgun, WeaponType::TommyGun}) {
        const WeaponDataPtr& d = content::WeaponDefinition(type);
        const char* name = WeaponTypeName(type);
        // The command both adds the gun and puts it in his hands; the half second gives the switch
        // time to finish.
        engine::Console::Execute(std::string("give ") + name);
        Seconds(0.5f);
        ASSERT_EQ(inventory->Current(), d) << name;
        RangedWeapon* gun = controller->CurrentRanged();
        ASSERT_NE(gun, nullptr) << name;
        const int mag = d->MagazineSize();

        crimes.clear();
        MouseDown(engine::MouseButton::Left);
        Frame();
        MouseUp(engine::MouseButton::Left);
        Frame();
        // The button is down for one frame, so even the automatic gun may spend only one round.
        // The shotgun's many pellets likewise count as one round and one Gunshot crime.
        EXPECT_EQ(gun->AmmoInMag(), mag - 1) << name;
        EXPECT_EQ(CountCrimes(CrimeType::Gunshot), 1) << name;
        EXPECT_NE(GetScene().FindObject("Tracer"), nullptr) << name;
        EXPECT_FALSE(GetScene().FindObjectsOfType<ShellPooled>().empty()) << name;
        EXPECT_GE(CountStimuli(StimulusType::Impact), 1) << name << ": the shot struck the wall";

        Press(engine::Key::R);
        Frame();
        Release(engine::Key::R);
        EXPECT_TRUE(gun->IsReloading()) << name;
        // Waits 0.2 s longer than the reload takes, so frame rounding cannot end the wait early.
        Seconds(d->ReloadTime() + 0.2f);
        EXPECT_EQ(gun->AmmoInMag(), mag) << name;
        // A reload takes from the reserve only what is missing. A magazine of 8 fired once holds
        // 7, and filling it again costs the reserve 1, not 8.
        EXPECT_EQ(gun->AmmoReserve(), d->StartingReserve() - 1) << name;
    }
    // Fists and the three guns; the bat was not given.
    EXPECT_EQ(inventory->Count(), 4);
}

TEST_F(WeaponDefinitionsTest, ThePlayersFistsAndBatHurtWhoeverStandsInFront) {
    Wall("Ground", {0, -0.5f, 0}, {50, 1, 50})->SetLayer(content::GameLayers::Ground);
    // The box is 0.6 m deep and centred at 1.3 m, so its near face is 1 m from the player.
    engine::Object* victim = Wall("Victim", {0, 0.9f, 1.3f}, {0.6f, 1.8f, 0.6f});
    victim->SetLayer(content::GameLayers::Character);
    auto* hits = victim->AddComponent<testing_support::HitRecorder>();
    engine::Object* player = content::BuildPlayer(GetScene(), {0, 0.05f, 0}, 0.0f);
    ASSERT_TRUE(content::EquipPlayerWeapons(*player));
    auto* controller = player->GetComponent<PlayerWeaponController>();
    Seconds(0.5f);

    for (WeaponType type : {WeaponType::Fist, WeaponType::Bat}) {
        const WeaponDataPtr& d = content::WeaponDefinition(type);
        const char* name = WeaponTypeName(type);
        // The fists are there from the start; only the bat has to be given.
        if (type != WeaponType::Fist) engine::Console::Execute(std::string("give ") + name);
        Seconds(0.5f);
        ASSERT_NE(dynamic_cast<MeleeWeapon*>(controller->CurrentMelee()), nullptr) << name;
        hits->hits.clear();
        crimes.clear();
        MouseDown(engine::MouseButton::Left);
        // The button is held for 0.3 s so the swing has time to reach its striking moment.
        Seconds(0.3f);
        MouseUp(engine::MouseButton::Left);
        Frame();
        // One swing hurts a victim once, however many frames it overlaps him, and holding the
        // button must not land a second blow.
        ASSERT_EQ(hits->hits.size(), 1u) << name;
        EXPECT_EQ(hits->hits[0].type, DamageType::Melee) << name;
        EXPECT_FLOAT_EQ(hits->hits[0].amount, d->Damage()) << name;
        EXPECT_EQ(CountCrimes(CrimeType::MeleeHitCopVisible), 1) << name;
    }
}

}  // namespace
