/*
 * Drives an NPC's combat controller through a headless scene and checks sight, target tracking,
 * shooting, fallback weapons, aiming, death drops and respawning. A test arms an NPC from a
 * loadout, usually places a target, calls the brain directly and reads the outcome from the
 * brain's getters, the inventory's ammo state, the animator or the hits the target recorded. Step
 * and StepSeconds advance the time, so checks made without a step in between show what a call did
 * at once. Tests that loop over cases destroy their objects and step before the next round,
 * because leftovers would get into its rays and counts.
 */
#include <cmath>

#include "NpcTestSupport.h"
#include "engine/Core/Log.h"
#include "engine/Core/Time.h"
#include "engine/Rendering/Camera.h"
#include "game/Player/PlayerState.h"

using namespace game;
using engine::Vec3;

namespace {

// Adds one ready-made killing hit to the shared fixture; the makers, the scene and the cleanup
// come from NpcFixture.
class NpcCombatControllerTest : public testing_support::NpcFixture {
protected:
    // A hit that kills at once.
    static DamageInfo Lethal(Vec3 at = {0.0f, 1.0f, 0.0f}) {
        // The default point lies 1 m up rather than at zero, because a zero hit point counts as
        // having no place and the drop then lands around the NPC.
        DamageInfo d;
        d.amount = 1000.0f;
        d.type = DamageType::Bullet;
        d.hitPoint = at;
        d.hitNormal = {0.0f, 0.0f, 1.0f};
        d.impulse = 5.0f;
        return d;
    }
};

// --- sight ---

TEST_F(NpcCombatControllerTest, SightNeedsRangeTheConeAndAClearRayToTheTargetsOwnColliders) {
    // The target straight above shows why the angle is taken in 3D: its centre is 5.3 m above the
    // eye and 0.5 m ahead, about 85 degrees off the view line, while a flat angle would be 0 and
    // pass.
    struct Case {
        const char* what;
        Vec3 target;      // the target's feet; the NPC stands at the origin looking along +z
        bool wall;        // a wall halfway between
        bool shield;      // a collider of the target's own in front of its capsule
        bool ownBlocker;  // a collider of the NPC's own in front of its eye
        bool seen;
        bool hasLos;  // the ray met something that is not the NPC
    };
    // View distance 20, cone 110 degrees (55 to each side); the eye is 1.6 m up and the target's
    // centre 0.9 m up, so the tilt matters little at these distances.
    const Case cases[] = {
        {"straight ahead", {0, 0, 10}, false, false, false, true, true},
        {"beyond the view distance", {0, 0, 21}, false, false, false, false, false},
        {"just inside the cone edge",
         {10.0f * std::sin(53.0f * engine::Deg2Rad), 0, 10.0f * std::cos(53.0f * engine::Deg2Rad)},
         false,
         false,
         false,
         true,
         true},
        {"just outside the cone edge",
         {10.0f * std::sin(57.0f * engine::Deg2Rad), 0, 10.0f * std::cos(57.0f * engine::Deg2Rad)},
         false,
         false,
         false,
         false,
         false},
        {"behind", {0, 0, -8}, false, false, false, false, false},
        {"straight above (angle taken in 3D)", {0, 6, 0.5f}, false, false, false, false, false},
        {"a wall between", {0, 0, 10}, true, false, false, false, true},
        {"the target's own shield is the target", {0, 0, 10}, false, true, false, true, true},
        {"the NPC's own colliders do not block", {0, 0, 10}, false, false, true, true, true},
    };
    // Out of range or outside the cone, hasLos is expected to be false although nothing stands in
    // the way, so sight has to give up on those before a ray result counts.
    for (const Case& c : cases) {
        Npc npc = MakeNpc({0, 0, 0}, 0.0f, Loadout(Fists(), {Gun()}));
        Target target = MakeTarget(c.target);
        engine::Object* wall = c.wall ? Wall("Wall", {0, 1, 5}, {4, 4, 0.2f}) : nullptr;
        engine::Object* shield = nullptr;
        // The shield hangs 0.6 m toward the NPC, ahead of the capsule's 0.35 m radius, so the ray
        // meets it first. As a child of the target it must count as the target and not as an
        // obstacle.
        if (c.shield) {
            shield = Create("Shield", &target.root->GetTransform());
            shield->GetTransform().SetLocalPosition({0, 1.1f, -0.6f});
            shield->AddComponent<engine::BoxCollider>(Vec3(1.0f, 1.5f, 0.1f));
        }
        engine::Object* own = nullptr;
        // The blocker sits at eye height half a metre ahead, right on the line of sight. Being a
        // child of the NPC, it has to be passed over.
        if (c.ownBlocker) {
            own = Create("Backpack", &npc.root->GetTransform());
            own->GetTransform().SetLocalPosition({0, 1.6f, 0.5f});
            own->AddComponent<engine::BoxCollider>(Vec3(0.6f, 0.6f, 0.2f));
        }
        Step();
        engine::Transform* hit = nullptr;
        // Both queries get the same range and cone and must agree. The Debug getters below are
        // read after the second one, so they describe this case.
        EXPECT_EQ(npc.brain->CanSeeTarget(&target.root->GetTransform(), 20.0f, 110.0f, 0, &hit), c.seen)
            << c.what;
        EXPECT_EQ(npc.brain->CanSeeTargetWithDebug(&target.root->GetTransform(), 20.0f, 110.0f, 0), c.seen)
            << c.what;
        EXPECT_EQ(npc.brain->DebugCanSee(), c.seen) << c.what;
        EXPECT_EQ(npc.brain->DebugHasLOS(), c.hasLos) << c.what;
        if (c.wall) {
            EXPECT_EQ(npc.brain->DebugLosHitName(), "Wall");
        }
        if (!c.hasLos) {
            EXPECT_EQ(npc.brain->DebugLosHitName(), "none") << c.what;
        }
        if (c.seen) {
            // The distance runs from the eye to the target's centre: for a target 10 m ahead the
            // drop is 0.7 m, which gives about 10.02.
            EXPECT_NEAR(npc.brain->DebugDistance(),
                        glm::length(c.target + Vec3(0, 0.9f, 0) - Vec3(0, 1.6f, 0)), 0.05f);
        }
        // The shield and the blocker are children and go with their parents; the wall stands alone
        // and is null in the cases without one.
        for (engine::Object* o : {npc.root, target.root, wall}) {
            if (o) engine::Destroy(o);
        }
        Step();
    }
}

// A target can be lost in two ways. A dead one is still referenced and reads as dead, while a
// removed one reads as null, which is neither dead nor visible.
TEST_F(NpcCombatControllerTest, TheTargetIsARefThatReadsEmptyOnceTheTargetIsRemoved) {
    Npc npc = MakeNpc({0, 0, 0}, 0.0f, Loadout(Fists(), {Gun()}));
    Target target = MakeTarget({0, 0, 8});
    auto* player = target.root->AddComponent<PlayerState>();
    npc.brain->SetTarget(&target.root->GetTransform());
    Step();
    EXPECT_FALSE(npc.brain->IsTargetDead());
    player->Die();
    EXPECT_TRUE(npc.brain->IsTargetDead());

    // The step completes the removal; afterwards the brain's reference must read null instead of
    // pointing at a freed transform.
    engine::Destroy(target.root);
    Step();
    EXPECT_EQ(npc.brain->Target(), nullptr);
    EXPECT_FALSE(npc.brain->IsTargetDead());
    EXPECT_FALSE(npc.brain->CanSeeTargetWithDebug(npc.brain->Target(), 20.0f, 110.0f, 0));
}

// --- shooting ---

TEST_F(NpcCombatControllerTest, ShotsFollowTheCadenceAndAnEmptyMagazineReloadsFromTheReserve) {
    // The data pointer is kept because the inventory looks up the ammo state by it.
    auto gun = Gun();
    Npc npc = MakeNpc({0, 0, 0}, 0.0f, Loadout(Fists(), {gun}));
    Target target = MakeTarget({0, 0, 10});
    Step();
    ASSERT_NE(npc.brain->BoundRangedWeapon(), nullptr);
    // This is the live state of the weapon in the NPC's hands: writing a round count through it
    // below decides whether the next shot can leave.
    const WeaponRuntimeStatePtr state = npc.inventory->GetRuntimeState(gun.get());
    const Vec3 aim = npc.brain->GetTargetPoint(&target.root->GetTransform());

    // At most one shot per 0.5 s although the gun could fire ten a second.
    std::vector<float> shotTimes;
    // At 60 frames a second this is two seconds. Shots at 0, 0.5, 1.0 and 1.5 s make four, and
    // rounding at the end may let in a fifth, hence the range checked below.
    for (int f = 0; f < 120; ++f) {
        if (npc.brain->TryFireAt(aim, 0.5f)) shotTimes.push_back(engine::Time::GameTime());
        Step();
    }
    ASSERT_GE(shotTimes.size(), 4u);
    ASSERT_LE(shotTimes.size(), 5u);
    for (size_t i = 1; i < shotTimes.size(); ++i) EXPECT_GE(shotTimes[i] - shotTimes[i - 1], 0.5f - 1e-3f);
    EXPECT_EQ(state->ammoInMag, 8 - static_cast<int>(shotTimes.size()));
    EXPECT_EQ(target.hits->hits.size(), shotTimes.size());  // aimed at the target's centre, no spread

    // Emptied: no shot, a reload starts, and after its time the magazine is full again.
    state->ammoInMag = 0;
    // Waiting longer than the 0.5 s shot interval rules it out as the reason for the refusals that
    // follow; what remains is the empty magazine.
    StepSeconds(0.6f);
    // False means that no shot may leave now, not that nothing was done: the call has just started
    // the reload.
    EXPECT_FALSE(npc.brain->TryReloadOrSwitch());
    EXPECT_TRUE(npc.brain->BoundRangedWeapon()->IsReloading());
    EXPECT_FALSE(npc.brain->TryFireAt(aim, 0.0f));
    // The reload takes 0.5 s, so it is over by now. It fills the magazine from 0 to 8 out of the
    // reserve, which falls from 16 to 8.
    StepSeconds(0.6f);
    EXPECT_EQ(state->ammoInMag, 8);
    EXPECT_EQ(state->ammoReserve, 8);
    // An interval of 0 leaves the gun's own rate in charge: 10 shots a second means 0.1 s until
    // the next one.
    EXPECT_TRUE(npc.brain->TryFireAt(aim, 0.0f));
    // Without a longer interval of its own the gun's fire rate spaces the shots.
    EXPECT_NEAR(npc.brain->DebugNextFireIn(), 0.1f, 1e-4f);
}

// Covers what the NPC does when reloading is impossible: switch to another loaded gun, go to the
// fists, or stay as it is. The return value must be true in the first case alone, or a caller
// would take the fists for a gun ready to fire.
TEST_F(NpcCombatControllerTest, OutOfRoundsTheNpcFallsBackAndOnlyALoadedGunCountsAsReady) {
    struct Case {
        const char* what;
        bool secondGun;
        bool allowMelee;
        bool ready;    // TryReloadOrSwitch: may a shot leave now
        bool onFists;  // the fists are current and bound afterwards
    };
    const Case cases[] = {
        {"another loaded gun: ready to shoot", true, true, true, false},
        {"melee fallback: not a permission to shoot", false, true, false, true},
        {"no fallback allowed: nothing changes", false, false, false, false},
    };
    for (const Case& c : cases) {
        auto fists = Fists();
        auto gun = Gun("Pistol");
        auto spare = Gun("Spare");
        std::vector<WeaponDataPtr> weapons{gun};
        if (c.secondGun) weapons.push_back(spare);
        // The flag is set on a copy of the helper's loadout, before the NPC is armed from it.
        auto loadout = std::make_shared<NpcLoadoutProfile>(*Loadout(fists, weapons));
        loadout->allowMeleeFallback = c.allowMelee;
        Npc npc = MakeNpc({0, 0, 0}, 0.0f, loadout);
        Target target = MakeTarget({0, 0, 1.2f});
        Step();
        const WeaponRuntimeStatePtr s = npc.inventory->GetRuntimeState(gun.get());
        // Both counts have to be zero, since rounds left in the reserve would start a reload
        // instead of a fallback.
        s->ammoInMag = 0;
        s->ammoReserve = 0;

        EXPECT_EQ(npc.brain->TryReloadOrSwitch(), c.ready) << c.what;
        EXPECT_EQ(npc.inventory->Current() == fists, c.onFists) << c.what;
        EXPECT_EQ(npc.brain->BoundMeleeWeapon() != nullptr, c.onFists) << c.what;
        if (c.onFists) {
            EXPECT_EQ(npc.brain->BoundRangedWeapon(), nullptr) << c.what;
            // The fists reach the target standing at arm's length.
            const Vec3 point = npc.brain->GetTargetPoint(&target.root->GetTransform());
            // A distance of 2.0 is beyond the reach of 1.6 and is refused; 0.9 is within it. The
            // refusal must not use up the swing interval, or the next call would land no blow.
            EXPECT_FALSE(npc.brain->TryMeleeAttack(2.0f, 1.6f, point));
            EXPECT_TRUE(npc.brain->TryMeleeAttack(0.9f, 1.6f, point));
            StepSeconds(0.15f);  // the blow lands after the wind-up
            ASSERT_EQ(target.hits->hits.size(), 1u);
            EXPECT_EQ(target.hits->hits[0].type, DamageType::Melee);
            EXPECT_FLOAT_EQ(target.hits->hits[0].amount, 8.0f);
            EXPECT_TRUE(npc.animator->IsTriggerSet("UpperBodyAttack_Fists"));
            // The call returns true although no new blow follows. The fists swing twice a second,
            // so 0.15 s after the first blow began the 0.5 s interval is still running, and it has
            // not ended at the check 0.15 s later.
            EXPECT_TRUE(npc.brain->TryMeleeAttack(0.9f, 1.6f, point));
            StepSeconds(0.15f);
            EXPECT_EQ(target.hits->hits.size(), 1u);  // the swing interval holds the next blow back
        }
        engine::Destroy(npc.root);
        engine::Destroy(target.root);
        Step();
    }
}

// Guards against firing through a weapon that is already hidden: the bindings must be cleared by
// the death call itself and not by a later frame.
TEST_F(NpcCombatControllerTest, HidingTheWeaponDropsItsBindingsAtOnce) {
    auto gun = Gun();
    Npc npc = MakeNpc({0, 0, 0}, 0.0f, Loadout(Fists(), {gun}));
    Target target = MakeTarget({0, 0, 10});
    Step();
    ASSERT_NE(npc.brain->BoundRangedWeapon(), nullptr);
    // Zero is raised to the lower limit of 0.05, and the weapon already bound gets the limited
    // value at once.
    npc.brain->SetAccuracyMultiplier(0.0f);
    EXPECT_FLOAT_EQ(npc.brain->AccuracyMultiplier(), 0.05f);
    EXPECT_FLOAT_EQ(npc.brain->BoundRangedWeapon()->AccuracyMultiplier(), 0.05f);

    // Death hides the weapon; within the same frame nothing can be fired through it.
    npc.brain->HandleDeathDrops(Lethal(), false);
    // There has been no step since the death call, so these checks would fail if the bindings
    // waited for the weapon object to be removed.
    EXPECT_EQ(npc.brain->BoundRangedWeapon(), nullptr);
    EXPECT_FALSE(npc.brain->DebugHasWeapon());
    EXPECT_FALSE(npc.brain->TryFireAt(npc.brain->GetTargetPoint(&target.root->GetTransform()), 0.0f));
    Step();
    EXPECT_TRUE(target.hits->hits.empty());
    // The refused shot must not cost a round either, so the magazine still holds its full 8.
    EXPECT_EQ(npc.inventory->GetRuntimeState(gun.get())->ammoInMag, 8);

    // Re-arming binds the new instance, and the accuracy survives it.
    npc.brain->SetLoadoutOverride(Loadout(Fists(), {Gun("Other")}));
    // Again no step is needed: the override arms and binds inside the call. The name tells the new
    // weapon from the old one.
    ASSERT_NE(npc.brain->BoundRangedWeapon(), nullptr);
    EXPECT_EQ(npc.brain->BoundRangedWeapon()->Data()->displayName, "Other");
    EXPECT_FLOAT_EQ(npc.brain->BoundRangedWeapon()->AccuracyMultiplier(), 0.05f);
}

TEST_F(NpcCombatControllerTest, AimAndTurnFollowTheTargetAndTheUpperBodyTakesTheWeaponsPose) {
    Npc npc = MakeNpc({0, 0, 0}, 0.0f, Loadout(Fists(), {Gun()}));
    Target target = MakeTarget({10, 0, 0});
    npc.brain->SetTarget(&target.root->GetTransform());
    Step();
    const Vec3 point = npc.brain->GetTargetPoint(&target.root->GetTransform());
    // The target point is the middle of the capsule, 0.9 m above the feet, not the root's position
    // on the ground.
    EXPECT_NEAR(point.y, 0.9f, 1e-3f);
    npc.brain->AimAt(point);
    engine::Camera* aim = npc.brain->AimCamera();
    ASSERT_NE(aim, nullptr);
    EXPECT_FALSE(aim->Enabled());  // a reference only; it never renders
    // A dot product above 0.9999 allows an error of about 0.8 degrees, measured from the eye at
    // 1.6 m.
    EXPECT_GT(glm::dot(aim->GetTransform().Forward(), glm::normalize(point - Vec3(0, 1.6f, 0))), 0.9999f);

    // 90 degrees to turn at 180 degrees a second: half a second.
    for (int f = 0; f < 15; ++f) {
        // Each call turns by one frame's share, 180 / 60 = 3 degrees, so 15 calls give 45. The
        // tolerance is one such step.
        npc.brain->RotateTowardTarget(180.0f);
        Step();
    }
    EXPECT_NEAR(engine::Angle(npc.root->GetTransform().Forward(), {0, 0, 1}), 45.0f, 3.0f);
    // Thirty more calls could turn 90 degrees where 45 are left, so this also checks that the turn
    // stops on the target and does not overshoot.
    for (int f = 0; f < 30; ++f) {
        npc.brain->RotateTowardTarget(180.0f);
        Step();
    }
    EXPECT_NEAR(engine::Angle(npc.root->GetTransform().Forward(), {1, 0, 0}), 0.0f, 0.5f);

    // With the second flag off, the pose plays on the common upper-body layer; with it on, the
    // weight moves to the pistol's own layer. The weights must swap, or both layers would pose the
    // arms at once.
    npc.brain->UpdateUpperBodyPose(true, false);
    EXPECT_EQ(npc.animator->GetInt("UpperBodyPose"), static_cast<int>(UpperBodyPose::Pistol));
    EXPECT_FLOAT_EQ(npc.animator->GetLayerWeight(npc.animator->GetLayerIndex("Upper Body Layer")), 1.0f);
    npc.brain->UpdateUpperBodyPose(true, true);
    EXPECT_FLOAT_EQ(npc.animator->GetLayerWeight(npc.animator->GetLayerIndex("Upper Body Layer")), 0.0f);
    EXPECT_FLOAT_EQ(npc.animator->GetLayerWeight(npc.animator->GetLayerIndex("Upper Body Layer Pistol")),
                    1.0f);
    npc.brain->UpdateUpperBodyPose(false, true);
    EXPECT_EQ(npc.animator->GetInt("UpperBodyPose"), 0);
    EXPECT_FLOAT_EQ(npc.animator->GetLayerWeight(npc.animator->GetLayerIndex("Upper Body Layer Pistol")),
                    0.0f);
}

// --- death drops ---

TEST_F(NpcCombatControllerTest, DeathDropsOnePickupPerLoadedWeaponNeverTheFistsAndOnlyOnce) {
    struct Case {
        const char* what;
        Vec3 hitPoint;
        bool emptyGun;
        int drops;
    };
    const Case cases[] = {
        {"a loaded gun at the hit point", {2, 1.3f, 3}, false, 1},
        {"a zero hit point: around the NPC", {0, 0, 0}, false, 1},
        {"an empty gun is left", {2, 1.3f, 3}, true, 0},
    };
    for (const Case& c : cases) {
        auto fists = Fists();
        auto gun = Gun();
        // The NPC stands at height 0.5 while the hit is at 1.3, so the height check below can tell
        // which of the two the drop takes.
        Npc npc = MakeNpc({5, 0.5f, 5}, 0.0f, Loadout(fists, {gun}));
        Step();
        if (c.emptyGun) {
            npc.inventory->GetRuntimeState(gun.get())->ammoInMag = 0;
            npc.inventory->GetRuntimeState(gun.get())->ammoReserve = 0;
        } else {
            // Three rounds instead of the full eight show that the pickup carries the ammo
            // actually left, not the magazine size from the weapon data.
            npc.inventory->GetRuntimeState(gun.get())->ammoInMag = 3;
        }
        DamageInfo hit = Lethal(c.hitPoint);
        npc.health->ApplyDamage(hit);
        npc.brain->HandleDeathDrops(hit, false);  // a second call (killed twice) drops nothing more
        // The latch is set even when the gun was empty and nothing fell.
        EXPECT_TRUE(npc.brain->HasDroppedOnDeath());

        const auto drops = GetScene().FindObjectsOfType<NpcDroppedWeapon>();
        ASSERT_EQ(static_cast<int>(drops.size()), c.drops) << c.what;
        if (c.drops == 1) {
            const NpcDroppedWeapon* d = drops[0];
            EXPECT_EQ(d->Weapon(), gun);
            EXPECT_EQ(d->Magazine(), 3);
            EXPECT_EQ(d->Reserve(), 16);
            EXPECT_FLOAT_EQ(d->LifetimeSeconds(), 60.0f);
            const Vec3 at = d->GetTransform().Position();
            // This mirrors the expected rule: a hit point of zero length falls back to the NPC's
            // position. Around that centre the pickup may be scattered by up to 0.35 m on the
            // ground plane.
            const Vec3 centre = glm::dot(c.hitPoint, c.hitPoint) > 0.0f ? c.hitPoint : Vec3(5, 0.5f, 5);
            EXPECT_LE(glm::length(engine::Horizontal(at - centre)), 0.35f + 1e-4f) << c.what;
            EXPECT_FLOAT_EQ(at.y, 0.5f) << c.what;  // at the NPC's own height
        }
        // The pickups would stay for their 60 seconds and be counted in the next case, so they are
        // removed by hand.
        for (NpcDroppedWeapon* d : drops) engine::Destroy(&d->GetObject());
        engine::Destroy(npc.root);
        Step();
    }
}

TEST_F(NpcCombatControllerTest, SpawningResetsHealthTheDropLatchAndRearmsFromTheLoadout) {
    auto gun = Gun();
    Npc npc = MakeNpc({0, 0, 0}, 0.0f, Loadout(Fists(), {gun}));
    // The body has to outlive its death here, because the same NPC is spawned again.
    npc.health->despawnOnDeath = false;
    // MakeNpc has already spawned the NPC once, so the reset and idle hooks have run in that
    // order.
    EXPECT_EQ((std::vector<std::string>{"reset", "idle"}), npc.brain->hooks);
    npc.health->ApplyDamage(Lethal());
    ASSERT_TRUE(npc.brain->IsDead());
    ASSERT_TRUE(npc.brain->HasDroppedOnDeath());
    // One round is left on purpose: a full magazine after the respawn then proves a refill.
    npc.inventory->GetRuntimeState(gun.get())->ammoInMag = 1;

    npc.brain->OnSpawned();
    EXPECT_TRUE(npc.brain->IsAlive());
    EXPECT_FALSE(npc.brain->HasDroppedOnDeath());
    EXPECT_FLOAT_EQ(npc.health->CurrentHealth(), npc.health->MaxHealth());
    EXPECT_EQ(npc.inventory->GetRuntimeState(gun.get())->ammoInMag, 8);
    EXPECT_NE(npc.brain->BoundRangedWeapon(), nullptr);
    // Death sets this flag and switches the character controller off; a respawned NPC must have
    // both undone, or it would lie dead without a body to collide with.
    EXPECT_FALSE(npc.animator->GetBool("IsDead"));
    EXPECT_TRUE(npc.root->GetComponent<engine::CharacterController>()->Enabled());
    npc.brain->OnDespawned();
    EXPECT_EQ(npc.brain->hooks.back(), "despawned");
}

}  // namespace
