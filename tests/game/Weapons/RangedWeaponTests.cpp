/*
 * Drives a ranged weapon through fire rate, dry fire, reloading, ray casting, spread, hit
 * reactions, stimuli, crimes, pooled effects and surface impacts. A typical test makes a shooter,
 * fills in a WeaponData, binds both, lets the scene settle, calls TryFire and then reads what was
 * recorded. Bind hands the weapon its data, aim camera and ammo state, so it comes before the
 * first shot. The ammo state is shared between test and weapon, which is why counts can be read
 * from outside. Time moves only when a test steps the scene, so waits between shots have to
 * outlast the fire interval and the cooldowns.
 */
#include <cmath>
#include <limits>
#include <set>

#include "WeaponTestSupport.h"
#include "engine/Core/Time.h"
#include "engine/Rendering/LineRenderer.h"
#include "engine/Rendering/Material.h"
#include "engine/Rendering/ParticleSystem.h"
#include "game/Interaction/ImpactSystem.h"
#include "game/NPC/Pedestrians/PedestrianController.h"
#include "game/Weapons/ShellPooled.h"
#include "game/World/Surface.h"
#include "game/Weapons/TimedPooledEffect.h"
#include "game/Weapons/WeaponAIM.h"
#include "game/Weapons/WeaponEffectPools.h"
#include "engine/Physics/Rigidbody.h"
#include "game/Vehicles/VehicleController_Wheel.h"

using namespace game;
using engine::Vec3;

namespace {

class RangedWeaponTest : public testing_support::WeaponFixture {};

// --- fire rate ---

TEST_F(RangedWeaponTest, FireRateSpacesShotsByItsInterval) {
    // The expected count is rate times duration: 10 shots per second for 1 s is 60 frames with a
    // shot about every 6, so 10 rounds. The check allows one round either way, because shots can
    // only start on a frame.
    struct Case {
        float fireRate;
        float seconds;
        int shots;
    };
    // fireRate 0 (or less) is read as 0.01 shots per second: one shot, then a 100 s wait.
    for (const Case& c : {Case{10.0f, 1.0f, 10}, Case{4.0f, 2.0f, 8}, Case{0.0f, 5.0f, 1}, Case{-3.0f, 2.0f, 1}}) {
        Shooter s = MakeShooter();
        auto data = Gun();
        data->fireRate = c.fireRate;
        // Large enough that no case runs dry; an empty magazine would end the count early and look
        // like a slow fire rate.
        data->magazineSize = 1000;
        auto state = Bind(s, data);
        const int start = state->ammoInMag;
        for (int f = 0; f < static_cast<int>(c.seconds * 60.0f); ++f) {
            s.gun->TryFire();
            Step();
        }
        EXPECT_NEAR(start - state->ammoInMag, c.shots, 1) << "fireRate " << c.fireRate;
        // Mirrors the lower limit on the rate: 0 and -3 both become 0.01, which puts the next shot
        // 100 s after the last, while 4 gives 0.25 s.
        EXPECT_NEAR(s.gun->NextFireTime() - s.gun->LastFireTime(), 1.0f / std::max(c.fireRate, 0.01f), 1e-4f);
        // Clears this case's shooter out of the scene before the next one is made in the same
        // place.
        engine::Destroy(s.root);
        Step();
    }
}

TEST_F(RangedWeaponTest, AnEmptyAutoWeaponDryFiresAtMostEveryCooldownAndNeverReloads) {
    Shooter s = MakeShooter();
    auto data = Gun();
    data->fireMode = FireMode::Auto;
    // An empty magazine with 30 rounds in reserve: a reload would be possible, so the unchanged
    // counts below show that holding fire does not start one.
    auto state = Bind(s, data, std::make_shared<WeaponRuntimeState>(WeaponRuntimeState{0, 30}));
    std::set<float> dryFires;
    ammoCalls.clear();
    for (int f = 0; f < 60; ++f) {  // held for one second
        s.gun->OnPrimary(true);
        // Counts dry pulls without a counter: NextEmptyTime moves on when a dry pull is accepted
        // and keeps its value while the cooldown blocks, so the set ends up with one entry per
        // accepted pull.
        dryFires.insert(s.gun->NextEmptyTime());
        Step();
    }
    // 0.15 s apart over one second: at 0, 0.15, ... 0.9.
    EXPECT_GE(dryFires.size(), 6u);
    // The times 0 to 0.9 in steps of 0.15 make seven pulls; six is accepted too because a pull
    // waits for the first frame after its cooldown, which can push the last one out of the second.
    EXPECT_LE(dryFires.size(), 7u);
    EXPECT_EQ(state->ammoInMag, 0);
    EXPECT_EQ(state->ammoReserve, 30);
    EXPECT_FALSE(s.gun->IsReloading());
    ASSERT_FALSE(ammoCalls.empty());  // every dry pull tells the HUD the counts
    EXPECT_EQ(ammoCalls.back(), std::make_pair(0, 30));
}

// --- reloading ---

TEST_F(RangedWeaponTest, ReloadMovesWhatFitsFromTheReserveAfterReloadTime) {
    // With a magazine of 8, the rounds moved are the smaller of the free room and the reserve. 3/2
    // has room for 5 but gets 2, giving 5/0; 3/40 takes 5, giving 8/35. A full magazine or an
    // empty reserve refuses the reload and leaves both counts alone.
    struct Case {
        int mag, reserve;
        bool starts;
        int magAfter, reserveAfter;
    };
    for (const Case& c : {Case{3, 2, true, 5, 0}, Case{0, 30, true, 8, 22}, Case{3, 40, true, 8, 35},
                          Case{8, 10, false, 8, 10}, Case{3, 0, false, 3, 0}}) {
        Shooter s = MakeShooter();
        auto data = Gun();
        data->reloadTime = 0.5f;
        auto state = Bind(s, data, std::make_shared<WeaponRuntimeState>(WeaponRuntimeState{c.mag, c.reserve}));
        EXPECT_EQ(s.gun->TryReload(), c.starts) << c.mag << "/" << c.reserve;
        EXPECT_EQ(s.gun->IsReloading(), c.starts);
        // 0.4 s is short of the 0.5 s reload time, and the 0.2 s further down carries the total to
        // 0.6 s, so the two checks sit on either side of the moment the rounds move.
        StepSeconds(0.4f);
        EXPECT_EQ(state->ammoInMag, c.mag) << "no rounds move before the reload time";
        if (c.starts) {
            s.gun->TryFire();  // refused while reloading
            EXPECT_EQ(state->ammoInMag, c.mag);
        }
        StepSeconds(0.2f);
        EXPECT_EQ(state->ammoInMag, c.magAfter) << c.mag << "/" << c.reserve;
        EXPECT_EQ(state->ammoReserve, c.reserveAfter) << c.mag << "/" << c.reserve;
        EXPECT_FALSE(s.gun->IsReloading());
        engine::Destroy(s.root);
        Step();
    }
}

TEST_F(RangedWeaponTest, AReloadCutShortByDisablingMovesNothingAndLeavesTheWeaponUsable) {
    Shooter s = MakeShooter();
    auto data = Gun();
    data->reloadTime = 0.5f;
    auto state = Bind(s, data, std::make_shared<WeaponRuntimeState>(WeaponRuntimeState{2, 20}));
    ASSERT_TRUE(s.gun->TryReload());
    StepSeconds(0.2f);
    // Deactivating has to drop the reload altogether. The following second is far longer than the
    // 0.3 s still to go, so a timer that kept running would show up as moved rounds.
    s.gun->GetObject().SetActive(false);  // a switch puts the weapon away mid-reload
    StepSeconds(1.0f);
    s.gun->GetObject().SetActive(true);
    EXPECT_FALSE(s.gun->IsReloading());
    EXPECT_EQ(state->ammoInMag, 2);
    EXPECT_EQ(state->ammoReserve, 20);

    s.gun->TryFire();
    EXPECT_EQ(state->ammoInMag, 1) << "the weapon fires again";
    // A fresh reload must start from the beginning after the interrupted one. The shot left 1
    // round, so 7 move and the reserve goes from 20 to 13.
    ASSERT_TRUE(s.gun->TryReload());
    StepSeconds(0.6f);
    EXPECT_EQ(state->ammoInMag, 8);
    EXPECT_EQ(state->ammoReserve, 13);
}

TEST_F(RangedWeaponTest, BindingClampsTheMagazineButNeverTakesSpareRounds) {
    Shooter s = MakeShooter();
    auto data = Gun();
    data->magazineSize = 8;
    data->startingReserve = 0;
    data->maxReserve = 0;  // cap: three magazines, or what a pickup brought
    // Starts above both limits. The magazine is cut from 12 to 8 and the 4 surplus rounds are not
    // added to the reserve; the reserve of 30 stays although three magazines would be 24.
    auto state = Bind(s, data, std::make_shared<WeaponRuntimeState>(WeaponRuntimeState{12, 30}));
    EXPECT_EQ(state->ammoInMag, 8);
    EXPECT_EQ(state->ammoReserve, 30);
    state->ammoInMag = -4;
    state->ammoReserve = -1;
    // Binding the same state again applies the lower limit as well, so negative counts come back
    // as 0.
    Bind(s, data, state);
    EXPECT_EQ(state->ammoInMag, 0);
    EXPECT_EQ(state->ammoReserve, 0);
    // Without a state the weapon starts with a full magazine and its starting reserve.
    s.gun->Bind(data, s.camera, nullptr, &s.root->GetTransform(), {});
    ASSERT_NE(s.gun->Runtime(), nullptr);
    EXPECT_EQ(s.gun->AmmoInMag(), 8);
    // Both reserve settings are 0 here, and the new state still gets 24 spare rounds, which is
    // three magazines of 8.
    EXPECT_EQ(s.gun->AmmoReserve(), 24);
}

// --- rays ---

TEST_F(RangedWeaponTest, TheRaySkipsTheShootersOwnCollidersAndTakesTheNearestOtherHit) {
    Shooter s = MakeShooter();
    // The shooter's own collider straight in front of the camera, a trigger volume, then two walls.
    engine::Object* shield = Create("Shield", &s.root->GetTransform());
    // A child of the shooter's root placed on the line of sight at 1 m. It is nearer than anything
    // else, so a ray that simply took the first hit would stop here.
    shield->GetTransform().SetLocalPosition({0, 1.6f, 1.0f});
    shield->AddComponent<engine::BoxCollider>(Vec3(1, 1, 0.2f));
    engine::Object* zone = Wall("Zone", {0, 1.6f, 3});
    // The trigger volume at 3 m lies in front of the near wall and must not stop the shot either.
    zone->GetComponent<engine::BoxCollider>()->SetTrigger(true);
    engine::Object* near = Wall("Near", {0, 1.6f, 5});
    auto* nearHits = near->AddComponent<testing_support::HitRecorder>();
    engine::Object* far = Wall("Far", {0, 1.6f, 10});
    auto* farHits = far->AddComponent<testing_support::HitRecorder>();
    auto data = Gun();
    data->hitForce = 7.0f;
    Bind(s, data);
    Settle();

    s.gun->TryFire();
    ASSERT_EQ(nearHits->hits.size(), 1u);
    EXPECT_TRUE(farHits->hits.empty());
    // The shooter's own health is untouched, so the skipped collider did not pass damage on to
    // him.
    EXPECT_FLOAT_EQ(s.root->GetComponent<PlayerState>()->Health(), 100.0f);
    const DamageInfo& hit = nearHits->hits[0];
    EXPECT_FLOAT_EQ(hit.amount, 10.0f);
    EXPECT_EQ(hit.type, DamageType::Bullet);
    // The wall is centred at 5 m and its face is 0.1 m nearer, so the ray ends at 4.9.
    EXPECT_NEAR(hit.hitPoint.z, 4.9f, 0.01f);
    EXPECT_NEAR(hit.hitNormal.z, 1.0f, 1e-4f);  // the shot's direction
    EXPECT_EQ(hit.source.Get(), &s.gun->GetObject());
    EXPECT_FLOAT_EQ(hit.impulse, 7.0f);

    // With the near wall gone the same ray reaches the far one.
    near->SetActive(false);
    // Ten steps are about 0.17 s, enough for the fire interval to pass; a TryFire made too early
    // is refused and the far wall would record nothing.
    Step(10);
    s.gun->TryFire();
    EXPECT_EQ(farHits->hits.size(), 1u);
    EXPECT_EQ(nearHits->hits.size(), 1u);
}

TEST_F(RangedWeaponTest, EveryPelletIsItsOwnHitAndItsOwnCrime) {
    // Pellet counts below one are treated as one, so 0 and -5 still fire a single ray.
    struct Case {
        int pellets;
        size_t hits;
    };
    for (const Case& c : {Case{8, 8}, Case{1, 1}, Case{0, 1}, Case{-5, 1}}) {
        Shooter s = MakeShooter();
        engine::Object* target = Wall("Target", {0, 1.6f, 6});
        auto* rec = target->AddComponent<testing_support::HitRecorder>();
        auto data = Gun(WeaponType::Shotgun);
        data->pellets = c.pellets;
        Bind(s, data);
        Settle();
        // The recorded crimes carry over from case to case, and the counts below are for one shot.
        crimes.clear();
        s.gun->TryFire();
        EXPECT_EQ(rec->hits.size(), c.hits) << c.pellets << " pellets";
        EXPECT_EQ(CountCrimes(CrimeType::Gunshot), 1);
        // The shot itself is one Gunshot, and the hits are counted per pellet: 8 pellets on the
        // target make 1 Gunshot and 8 GunshotHit.
        EXPECT_EQ(static_cast<size_t>(CountCrimes(CrimeType::GunshotHit)), c.hits);
        for (const auto& r : crimes) {
            EXPECT_EQ(r.offender.Get(), s.root);
            if (r.type == CrimeType::GunshotHit) {
                EXPECT_EQ(r.victim.Get(), target);
            }
        }
        engine::Destroy(s.root);
        engine::Destroy(target);
        Step();
    }
}

TEST_F(RangedWeaponTest, AShotAtAWallIsAGunshotOnly) {
    Shooter s = MakeShooter();
    // The wall has no damage recorder, unlike the target of the pellet test, so the hit finds
    // nobody to be a victim.
    Wall("Wall", {0, 1.6f, 6});
    Bind(s, Gun());
    Settle();
    s.gun->TryFire();
    ASSERT_EQ(crimes.size(), 1u);
    EXPECT_EQ(crimes[0].type, CrimeType::Gunshot);
    EXPECT_EQ(crimes[0].victim.Get(), nullptr);
    EXPECT_NEAR(crimes[0].position.y, 1.6f, 1e-4f);  // from the aim camera
}

// --- spread ---

class SpreadTest : public RangedWeaponTest {
protected:
    // Fires one shot of `pellets` at a wide wall 20 m ahead; the largest yaw and pitch (degrees).
    Vec3 Fire(Shooter& s, const std::shared_ptr<WeaponData>& data, int pellets = 64) {
        // Overwrites the caller's data. Both values are set before Bind, which sizes the ammo from
        // the magazine.
        data->pellets = pellets;
        data->magazineSize = 100;
        // The wall reaches 100 m to either side at a distance of 20 m, so pellets up to about 78
        // degrees off still land. A pellet that missed would leave no angle to measure, which the
        // count check after the shot guards against.
        engine::Object* wall = Wall("Far wall", {0, 1.6f, 20}, {200, 200, 0.2f});
        auto* rec = wall->AddComponent<testing_support::HitRecorder>();
        Bind(s, data);
        Settle();
        s.gun->TryFire();
        EXPECT_EQ(rec->hits.size(), static_cast<size_t>(pellets));
        // Holds the largest yaw in x and the largest pitch in y, both as absolute degrees; z stays
        // 0. The angles are measured from world +z, so the shooter has to face that way.
        Vec3 maxAngle(0.0f);
        for (const DamageInfo& h : rec->hits) {
            const Vec3 d = h.hitNormal;  // the pellet's direction
            const float yaw = std::atan2(d.x, d.z) * engine::Rad2Deg;
            // Pitch is taken against the horizontal length of the direction, which keeps it
            // independent of yaw.
            const float pitch = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * engine::Rad2Deg;
            maxAngle.x = std::max(maxAngle.x, std::fabs(yaw));
            maxAngle.y = std::max(maxAngle.y, std::fabs(pitch));
        }
        return maxAngle;
    }
};

TEST_F(SpreadTest, PelletsStayWithinTheSpreadAndUseIt) {
    Shooter s = MakeShooter();
    auto data = Gun(WeaponType::Shotgun);
    data->spread = 3.0f;
    const Vec3 m = Fire(s, data);
    // Yaw and pitch are each bounded by the spread on their own; the 0.001 degree allowance covers
    // rounding in the trigonometry.
    EXPECT_LE(m.x, 3.0f + 1e-3f);
    EXPECT_LE(m.y, 3.0f + 1e-3f);
    EXPECT_GT(m.x, 1.5f);  // 64 pellets spread out over the cone
    EXPECT_GT(m.y, 1.5f);
}

TEST_F(SpreadTest, WithoutSpreadEveryPelletFliesStraightWhateverTheMultipliers) {
    Shooter s = MakeShooter(false);
    auto data = Gun(WeaponType::Shotgun);
    data->spread = 0.0f;
    // The multiplier scales the spread, so 5 times 0 is still 0 and the pellets must not fan out.
    s.gun->SetAccuracyMultiplier(5.0f);
    const Vec3 m = Fire(s, data, 8);
    EXPECT_LT(m.x, 1e-3f);
    EXPECT_LT(m.y, 1e-3f);
}

TEST_F(SpreadTest, AimingNarrowsThePlayersSpread) {
    Shooter s = MakeShooter();
    engine::Object* marker = Create("AimMarker", &s.camera->GetTransform());
    auto* aim = s.camera->GetObject().AddComponent<WeaponAIM>();
    aim->weaponHolder = &s.gun->GetObject();
    aim->weaponHolderAIM = marker;
    aim->useFov = false;
    MouseDown(engine::MouseButton::Right);
    // The aim component needs a frame to see the pressed button. The button is not released, so
    // the player is still aiming when Fire takes the shot.
    Frame();
    ASSERT_TRUE(aim->IsAiming());
    auto data = Gun(WeaponType::Shotgun);
    data->spread = 4.0f;
    data->adsSpreadMultiplier = 0.5f;
    const Vec3 m = Fire(s, data);
    // 4 degrees times the aiming multiplier of 0.5 gives 2, and the pellets are then held to that
    // narrower limit.
    EXPECT_FLOAT_EQ(s.gun->CurrentSpread(), 2.0f);
    EXPECT_LE(m.x, 2.0f + 1e-3f);
    EXPECT_LE(m.y, 2.0f + 1e-3f);
}

TEST_F(RangedWeaponTest, NpcAccuracyScalesTheSpreadWithAFloor) {
    struct Case {
        float multiplier;
        float spread;
    };
    Shooter s = MakeShooter(false);
    auto data = Gun();
    data->spread = 2.0f;
    Bind(s, data);
    EXPECT_FLOAT_EQ(s.gun->CurrentSpread(), 2.0f);
    // At a base spread of 2, a multiplier of 2 gives 4 and 0.5 gives 1, while 0 and -1 end at 0.1
    // rather than at perfect accuracy. NaN is listed because it compares false with every number,
    // so it can slip through a plain clamp.
    for (const Case& c : {Case{2.0f, 4.0f}, Case{0.5f, 1.0f}, Case{0.0f, 0.1f}, Case{-1.0f, 0.1f},
                          Case{std::numeric_limits<float>::quiet_NaN(), 0.1f}}) {
        s.gun->SetAccuracyMultiplier(c.multiplier);
        EXPECT_FLOAT_EQ(s.gun->CurrentSpread(), c.spread) << c.multiplier;
    }
}

// --- what hits do ---

TEST_F(RangedWeaponTest, AHitPushesARigidBodyAlongTheShot) {
    Shooter s = MakeShooter();
    engine::Rigidbody* crate = Body("Crate", {0, 1.6f, 6}, 2.0f);
    auto data = Gun();
    data->hitForce = 12.0f;
    Bind(s, data);
    Settle();
    s.gun->TryFire();
    Step(2);
    const Vec3 v = crate->Velocity();
    EXPECT_NEAR(v.z, 6.0f, 0.3f);  // 12 N s on 2 kg
    // The crate's centre is at eye height straight ahead, so the push runs along z and leaves
    // nothing sideways.
    EXPECT_NEAR(v.x, 0.0f, 0.05f);
}

TEST_F(RangedWeaponTest, ShotsRaiseGunshotAndImpactStimuliWithinTheirCooldowns) {
    Shooter s = MakeShooter();
    Wall("Wall", {0, 1.6f, 6});
    auto data = Gun();
    // An interval of 1 ms is shorter than a frame, so the second shot is really fired and only the
    // stimulus cooldowns can keep the counts at one.
    data->fireRate = 1000.0f;
    Bind(s, data);
    Settle();
    s.gun->TryFire();
    Step();
    s.gun->TryFire();  // 1/60 s later: inside both cooldowns
    ASSERT_EQ(CountStimuli(StimulusType::Gunshot), 1);
    ASSERT_EQ(CountStimuli(StimulusType::Impact), 1);
    for (const auto& e : stimuli) {
        if (e.Type == StimulusType::Gunshot) {
            // The gunshot is heard from the muzzle, whereas the impact below is placed where the
            // ray met the wall, at 6 m less half its 0.2 m thickness.
            EXPECT_NEAR(glm::distance(e.Position, Vec3(0.2f, 1.45f, 0.6f)), 0.0f, 0.02f);  // the muzzle
            EXPECT_FLOAT_EQ(e.Radius, 18.0f);
            EXPECT_EQ(e.SourceRef.Get(), &s.gun->GetObject());
        } else {
            EXPECT_NEAR(e.Position.z, 5.9f, 0.01f);
            EXPECT_FLOAT_EQ(e.Radius, 10.0f);
        }
    }
    // Outlasts both cooldowns, so the third shot raises one more stimulus of each type.
    StepSeconds(0.2f);
    s.gun->TryFire();
    EXPECT_EQ(CountStimuli(StimulusType::Gunshot), 2);
    EXPECT_EQ(CountStimuli(StimulusType::Impact), 2);
}

TEST_F(RangedWeaponTest, ShotsWithoutAnyCameraSpendTheRoundButCastNoRay) {
    Shooter s = MakeShooter(false);
    engine::Object* target = Wall("Target", {0, 1.6f, 6});
    auto* rec = target->AddComponent<testing_support::HitRecorder>();
    auto data = Gun();
    auto state = Bind(s, data);
    Settle();
    // Taking the aim camera away is not enough while another enabled camera can stand in for it,
    // so the component is disabled before the weapon is bound again with null.
    s.camera->SetEnabled(false);
    s.gun->Bind(data, nullptr, state, &s.root->GetTransform(), {});
    s.gun->TryFire();
    // The shot still counts: one of 8 rounds is spent and the gunshot is heard, although there is
    // no direction to cast a ray in.
    EXPECT_EQ(state->ammoInMag, 7);
    EXPECT_EQ(CountStimuli(StimulusType::Gunshot), 1);
    EXPECT_TRUE(rec->hits.empty());
}

// --- effects and their pools ---

class WeaponEffectsTest : public RangedWeaponTest {
protected:
    // The two templates are registered after the base set-up, and the fixture keeps only pointers
    // to them. The shell gets a collider and a rigidbody because it is thrown as a loose body.
    void SetUp() override {
        RangedWeaponTest::SetUp();
        flash = &engine::TemplateRegistry::Register("Test.MuzzleFlash", [](engine::Scene& scene) {
            engine::Object* o = scene.CreateObject("Flash");
            o->AddComponent<engine::ParticleSystem>()->looping = false;
            return o;
        });
        shell = &engine::TemplateRegistry::Register("Test.Shell", [](engine::Scene& scene) {
            engine::Object* o = scene.CreateObject("Case");
            o->AddComponent<engine::BoxCollider>(Vec3(0.02f, 0.01f, 0.01f));
            o->AddComponent<engine::Rigidbody>();
            return o;
        });
    }
    const engine::Template* flash = nullptr;
    const engine::Template* shell = nullptr;
};

TEST_F(WeaponEffectsTest, TheMuzzleFlashLivesTwoSecondsThenWaitsInItsPoolForTheNextShot) {
    Shooter s = MakeShooter();
    auto data = Gun();
    data->muzzleFlashPrefab = flash;
    Bind(s, data);
    const auto key = WeaponEffectPools::KeyOf(flash);
    s.gun->TryFire();
    ASSERT_EQ(s.muzzle->GetTransform().ChildCount(), 1);
    // The pointer stays usable after the effect ends, because the object is deactivated and pooled
    // rather than destroyed.
    engine::Object* fx = &s.muzzle->GetTransform().GetChild(0)->GetObject();
    EXPECT_TRUE(fx->ActiveSelf());
    StepSeconds(1.9f);
    EXPECT_TRUE(fx->ActiveSelf());
    // Brings the total to 2.1 s, just past the two-second life that the check at 1.9 s was still
    // inside.
    StepSeconds(0.2f);
    EXPECT_FALSE(fx->ActiveSelf());
    // A pooled flash is detached from the muzzle, and the next shot has to attach it again.
    EXPECT_EQ(fx->GetTransform().Parent(), nullptr);
    EXPECT_EQ(WeaponEffectPools::PooledTimedEffects(key), 1);

    s.gun->TryFire();
    EXPECT_EQ(WeaponEffectPools::PooledTimedEffects(key), 0);
    EXPECT_TRUE(fx->ActiveSelf()) << "the pooled flash is used again";
    EXPECT_EQ(fx->GetTransform().Parent(), &s.muzzle->GetTransform());
}

TEST_F(WeaponEffectsTest, ATracerRunsFromTheMuzzleToTheHitAndGoesBackToItsPool) {
    Shooter s = MakeShooter();
    Wall("Wall", {0, 1.6f, 6});
    auto data = Gun();
    data->useTracer = true;
    data->tracerDuration = 0.1f;
    data->tracerColor = {1, 0.5f, 0, 0.4f};
    Bind(s, data);
    Settle();
    s.gun->TryFire();
    engine::Object* tracer = GetScene().FindObject("Tracer");
    ASSERT_NE(tracer, nullptr);
    auto* line = tracer->GetComponent<engine::LineRenderer>();
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->PositionCount(), 2);
    // The ray is cast from the camera but the line is drawn from the muzzle, so its two ends
    // belong to different starting points.
    EXPECT_NEAR(glm::distance(line->GetPosition(0), s.muzzle->GetTransform().Position()), 0.0f, 1e-4f);
    EXPECT_NEAR(line->GetPosition(1).z, 5.9f, 0.01f);
    StepSeconds(0.15f);
    EXPECT_FALSE(tracer->ActiveSelf());
    // Tracers share one fixed pool key instead of one derived from a template, since the weapon
    // data names no tracer prefab here.
    EXPECT_EQ(WeaponEffectPools::PooledTimedEffects(WeaponEffectPools::TracerEffectPoolKey), 1);
}

TEST_F(WeaponEffectsTest, ShellsAreCappedPerTemplateAndReusedFromThePool) {
    Shooter s = MakeShooter();
    auto data = Gun();
    data->shellPrefab = shell;
    data->shellMaxActive = 2;
    data->shellLifeTime = 0.5f;
    data->shellCullDistance = 0.0f;
    // An interval of 0.01 s is shorter than a step, so the three calls are three real shots and
    // the cap of 2 is what limits the shells.
    data->fireRate = 100.0f;
    Bind(s, data);
    const auto key = WeaponEffectPools::KeyOf(shell);
    for (int i = 0; i < 3; ++i) {
        s.gun->TryFire();
        Step();
    }
    EXPECT_EQ(WeaponEffectPools::ActiveShells(key), 2);
    std::vector<engine::Object*> shells;
    // The template carries no ShellPooled, so finding objects by that type yields just the shells
    // the weapon has set up.
    for (ShellPooled* p : GetScene().FindObjectsOfType<ShellPooled>()) shells.push_back(&p->GetObject());
    ASSERT_EQ(shells.size(), 2u);
    for (engine::Object* o : shells) {
        EXPECT_EQ(o->Name(), "Shell");
        EXPECT_NE(o->GetComponent<engine::Rigidbody>(), nullptr);
    }
    // Longer than the 0.5 s lifetime even for the last shell thrown, so both leave the active
    // count and enter the pool.
    StepSeconds(0.6f);
    EXPECT_EQ(WeaponEffectPools::ActiveShells(key), 0);
    EXPECT_EQ(WeaponEffectPools::PooledShells(key), 2);

    // An unchanged object count proves the reuse: a newly made shell would raise it by one.
    const size_t objects = GetScene().ObjectCount();
    s.gun->TryFire();
    EXPECT_EQ(GetScene().ObjectCount(), objects) << "a pooled shell is used again";
    EXPECT_EQ(WeaponEffectPools::ActiveShells(key), 1);
}

TEST_F(WeaponEffectsTest, NoShellIsMadeFartherThanTheSpawnDistanceFromTheViewer) {
    Shooter s = MakeShooter();
    auto data = Gun();
    data->shellPrefab = shell;
    data->shellSpawnDistance = 2.0f;
    Bind(s, data);
    // Moved to about 5 m from the camera, well over the 2 m limit. The test looks for objects as
    // well as the active count, so a shell made but not counted would also fail it.
    s.eject->GetTransform().SetPosition({0, 1.6f, 5.0f});  // far from the aim camera
    s.gun->TryFire();
    EXPECT_EQ(WeaponEffectPools::ActiveShells(WeaponEffectPools::KeyOf(shell)), 0);
    EXPECT_TRUE(GetScene().FindObjectsOfType<ShellPooled>().empty());
}

TEST_F(WeaponEffectsTest, AShellThrownBeyondTheCullDistanceGoesAtItsNextTestLongBeforeItsLifetime) {
    engine::Object* viewer = Create("Viewer");
    engine::Object* o = engine::Instantiate(*shell, {0, 0, 1}, engine::QuatIdentity());
    // Without gravity the shell stays 1 m from the viewer; otherwise its fall alone could take it
    // past the cull distance during the first wait.
    o->GetComponent<engine::Rigidbody>()->SetUseGravity(false);
    auto* life = o->AddComponent<ShellPooled>();
    const WeaponEffectPools::Key key = WeaponEffectPools::KeyOf(shell);
    life->SetKey(key);
    // Enters the shell in the active count for its key by hand, as no weapon has thrown it. Its
    // release takes it out again, which the counts of 1 and then 0 follow.
    life->MarkCounted();
    // A 15 s lifetime with a distance test every 0.5 s against a 3 m limit, measured from the
    // viewer's transform.
    life->ConfigureLifetime(15.0f, true, key, 3.0f, 0.5f, &viewer->GetTransform());
    // Covers the first distance test at 0.5 s, which the shell passes at 1 m.
    Seconds(0.6f);
    EXPECT_TRUE(o->ActiveInHierarchy());
    EXPECT_EQ(WeaponEffectPools::ActiveShells(key), 1);

    o->GetTransform().SetPosition({0, 0, 4});  // kicked away from the viewer
    // Slightly more than one test interval, so a test must fall within it and find the shell at 4
    // m. Only about 1.15 s of the 15 s have passed, so the lifetime cannot be what ended it.
    Seconds(0.55f);
    EXPECT_FALSE(o->ActiveInHierarchy());
    EXPECT_TRUE(life->IsReleased());
    EXPECT_EQ(WeaponEffectPools::ActiveShells(key), 0);
    EXPECT_EQ(WeaponEffectPools::PooledShells(key), 1);
}

// Shots into surfaces that know their own effects.
class RangedImpactTest : public RangedWeaponTest {
protected:
    // The impact system has to be in the scene before a shot lands, and the two differently named
    // puffs let a test tell whose effect was spawned.
    void SetUp() override {
        RangedWeaponTest::SetUp();
        impacts = Create("ImpactSystem")->AddComponent<ImpactSystem>();
        puff = &engine::TemplateRegistry::Register("Test.SurfacePuff", [](engine::Scene& s) { return s.CreateObject("SurfacePuff"); });
        weaponPuff = &engine::TemplateRegistry::Register("Test.WeaponPuff", [](engine::Scene& s) { return s.CreateObject("WeaponPuff"); });
    }
    ImpactSystem* impacts = nullptr;
    const engine::Template* puff = nullptr;
    const engine::Template* weaponPuff = nullptr;
};

TEST_F(RangedImpactTest, ASurfaceTakesOverTheImpactAndKeepsABulletHole) {
    engine::Object* wall = Wall("Wall", {0, 1.6f, 6});
    auto data = std::make_shared<SurfaceData>();
    data->impactPrefabs = {puff};
    data->decalMaterials = {engine::Material::Create(engine::ShaderKind::Lit, engine::Color::Black, "Hole")};
    wall->AddComponent<Surface>(data);
    Wall("PlainWall", {3, 1.6f, 6});
    Shooter s = MakeShooter();
    auto gun = Gun();
    gun->impactPrefab = weaponPuff;
    Bind(s, gun);
    Settle();
    s.gun->TryFire();
    EXPECT_NE(GetScene().FindObject("SurfacePuff"), nullptr);
    // The surface's effect replaces the weapon's own; seeing both would mean the impact was
    // handled twice.
    EXPECT_EQ(GetScene().FindObject("WeaponPuff"), nullptr);
    EXPECT_EQ(impacts->LiveDecals(), 1);
    EXPECT_EQ(CountStimuli(StimulusType::Impact), 1);

    // A wall without a surface still gets the weapon's own effect and no hole.
    s.root->GetTransform().SetPosition({3, 0, 0});
    Seconds(0.2f);
    s.gun->TryFire();
    EXPECT_NE(GetScene().FindObject("WeaponPuff"), nullptr);
    // The one hole is still the first wall's: it has not gone, and the plain wall has added none.
    EXPECT_EQ(impacts->LiveDecals(), 1);
}

TEST_F(RangedImpactTest, ADirectHitOnAPedestrianAlarmsTheStreetAndAWallDoesNot) {
    Shooter s = MakeShooter();
    s.gun->directHitStimulusRadius = 12.0f;
    Bind(s, Gun());
    engine::Object* ped = Wall("Pedestrian", {0, 1.6f, 5}, {0.6f, 1.8f, 0.6f});
    ped->AddComponent<PedestrianController>();
    // Makes the pedestrian something that can take damage, as a plain box records no hit.
    ped->AddComponent<testing_support::HitRecorder>();
    Settle();
    s.gun->TryFire();
    ASSERT_EQ(CountStimuli(StimulusType::Attack), 1);
    for (const auto& e : stimuli) {
        if (e.Type == StimulusType::Attack) {
            EXPECT_FLOAT_EQ(e.Radius, 12.0f);
        }
    }
    engine::Destroy(ped);
    // This wall records damage too, so being damageable is not what raises the Attack stimulus;
    // the count staying at 1 ties it to the pedestrian.
    Wall("Wall", {0, 1.6f, 8})->AddComponent<testing_support::HitRecorder>();
    Seconds(0.2f);
    s.gun->TryFire();
    EXPECT_EQ(CountStimuli(StimulusType::Attack), 1);
}

}  // namespace

namespace {

// A shot at a car is a crime against the car, whether or not the car takes damage.
TEST_F(RangedWeaponTest, AShotCarIsAVehicleHitNotAGunshotHit) {
    // Without the recorder the car must still be reported, and with it the hit must not turn into
    // a GunshotHit as it does for an ordinary damageable target.
    for (bool damageable : {false, true}) {
        SCOPED_TRACE(damageable ? "a car that records hits" : "a car that takes no damage");
        Shooter s = MakeShooter();
        engine::Object* car = Wall("Car", {0, 1.6f, 6});
        // Kinematic, so neither gravity nor the shot moves the car out of the line of fire.
        car->AddComponent<engine::Rigidbody>()->SetKinematic(true);
        car->AddComponent<VehicleController_Wheel>();
        if (damageable) car->AddComponent<testing_support::HitRecorder>();
        Bind(s, Gun());
        Settle();
        crimes.clear();
        s.gun->TryFire();
        EXPECT_EQ(CountCrimes(CrimeType::VehicleHit), 1);
        EXPECT_EQ(CountCrimes(CrimeType::GunshotHit), 0);
        for (const auto& r : crimes) {
            if (r.type == CrimeType::VehicleHit) {
                EXPECT_EQ(r.victim.Get(), car);
            }
        }
        engine::Destroy(s.root);
        engine::Destroy(car);
        Step();
    }
}

}  // namespace
