/*
 * Checks who an explosion reaches and how strongly: the damage and force falloff, one hit or push
 * per victim however many colliders it has, the source's extra push, victims that vanish during
 * the blast, and refused input. The tests place boxes or spheres at known distances from the
 * origin, set off a blast there and compare recorded hits, pushes and velocities with the falloff
 * formula. The explosion system keeps state outside the scene, such as its count, so the fixture
 * resets it around each test.
 */
#include <cmath>
#include <limits>
#include <vector>

#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/Physics.h"
#include "engine/Physics/Rigidbody.h"
#include "engine/Physics/SphereCollider.h"
#include "game/Core/Damage/RagdollDamageRelay.h"
#include "game/Core/Explosion/ExplosionSystem.h"
#include "game/Core/IDamageable.h"
#include "game/Core/Physics/IImpulseReceiver.h"
#include "support/HitRecorder.h"
#include "support/SceneFixture.h"
#include "support/SolidBox.h"

using engine::Vec3;
using game::DamageInfo;
using game::ExplosionParams;
using game::ExplosionSystem;

namespace {

// Records every hit; with `dieOnHit` its object goes away at the first one (a body taken apart
// inside the blast) and the colliders it names are switched off at once.
struct Target : testing_support::HitRecorder {
    bool dieOnHit = false;
    std::vector<engine::Collider*> offOnHit;
    void ApplyDamage(const DamageInfo& info) override {
        HitRecorder::ApplyDamage(info);
        if (!dieOnHit) return;
        // Destroy only takes effect at the end of the frame, so the colliders are switched off by
        // hand to change the scene while the blast is still running.
        for (engine::Collider* c : offOnHit) c->SetEnabled(false);
        engine::Destroy(&GetObject());
    }
};

struct Receiver : engine::Component, game::IImpulseReceiver {
    std::vector<game::ImpulseInfo> pushes;
    void ApplyImpulse(const game::ImpulseInfo& info) override { pushes.push_back(info); }
};

class ExplosionTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // The count must start at zero here, since a test expects exactly one explosion after its
        // own blast.
        ExplosionSystem::ResetDomainState();
    }
    void TearDown() override {
        ExplosionSystem::ResetDomainState();
        SceneFixture::TearDown();
    }

    // A 1 m box whose near face is `near` metres from the origin along +x.
    engine::Object* Box(const char* name, float near, engine::Transform* parent = nullptr) {
        // The box is 1 m wide, so its centre lies half a metre beyond the near face: near 2 puts
        // it at x = 2.5.
        return testing_support::SolidBox(GetScene(), name, {near + 0.5f, 0.0f, 0.0f}, Vec3(1.0f), parent);
    }
    Target* Damageable(const char* name, float near) {
        return Box(name, near)->AddComponent<Target>();
    }
    static ExplosionParams Blast(float damage, float radius, float force = 0.0f, float forceRadius = 0.0f) {
        ExplosionParams p;
        p.damage = damage;
        p.damageRadius = radius;
        p.force = force;
        p.forceRadius = forceRadius;
        return p;
    }
    game::ExplosionReport Explode(const ExplosionParams& p, engine::Object* source = nullptr,
                                  engine::Rigidbody* sourceRb = nullptr) {
        // Tests move objects without stepping the scene, so the new positions must be handed to
        // physics before the blast looks for colliders.
        engine::Physics::SyncTransforms();
        return ExplosionSystem::Explode(p, Vec3(0.0f), source, sourceRb);
    }
};

TEST_F(ExplosionTest, DamageFallsOffLinearlyToNothingAtTheRadius) {
    struct Case {
        float near;
        float expected;  // 0: not damaged at all
    };
    // The edge case lies along +x, where its distance is exactly 8.
    const Case cases[] = {{8.0f, 0.0f}, {2.0f, 90.0f}, {4.0f, 60.0f}, {6.0f, 30.0f}};
    std::vector<Target*> targets;
    for (const Case& c : cases) {
        Target* t = Damageable("T", c.near);
        t->GetTransform().SetPosition({0.0f, 0.0f, 0.0f});
        targets.push_back(t);
    }
    // Spread them around the origin so none shadows another.
    for (size_t i = 0; i < targets.size(); ++i) {
        // A quarter turn per target. At these angles the unrotated boxes still turn a flat face to
        // the origin, so the nearest point stays exactly `near` metres away.
        const float a = static_cast<float>(i) * 1.5707964f;
        const float r = cases[i].near + 0.5f;
        targets[i]->GetTransform().SetPosition({r * std::cos(a), 0.0f, r * std::sin(a)});
    }
    const game::ExplosionReport r = Explode(Blast(120.0f, 8.0f));
    for (size_t i = 0; i < targets.size(); ++i) {
        SCOPED_TRACE(cases[i].near);
        if (cases[i].expected == 0.0f) {
            EXPECT_TRUE(targets[i]->hits.empty());
            continue;
        }
        ASSERT_EQ(targets[i]->hits.size(), 1u);
        const DamageInfo& hit = targets[i]->hits[0];
        EXPECT_NEAR(hit.amount, cases[i].expected, 1e-3f);
        EXPECT_EQ(hit.type, game::DamageType::Explosion);
        EXPECT_NEAR(glm::length(hit.hitPoint), cases[i].near, 1e-3f);
        EXPECT_NEAR(glm::length(hit.hitNormal), 1.0f, 1e-4f);
        EXPECT_GT(glm::dot(hit.hitNormal, hit.hitPoint), 0.0f);  // away from the blast
    }
    // The target at the edge is not counted, as its falloff reaches zero.
    EXPECT_EQ(r.damaged, 3);
    EXPECT_EQ(ExplosionSystem::ExplosionCount(), 1);
}

TEST_F(ExplosionTest, ABlastInsideAColliderHurtsFullyWithoutDirection) {
    engine::Object* o = Create("Crate");
    o->AddComponent<engine::BoxCollider>(Vec3(2.0f));
    auto* t = o->AddComponent<Target>();
    // The force radius stays 0, yet the hit must still carry the whole force of 30 as its impulse.
    ExplosionParams p = Blast(50.0f, 4.0f);
    p.force = 30.0f;
    Explode(p, o);
    ASSERT_EQ(t->hits.size(), 1u);
    EXPECT_FLOAT_EQ(t->hits[0].amount, 50.0f);
    EXPECT_EQ(t->hits[0].hitNormal, Vec3(0.0f));
    EXPECT_FLOAT_EQ(t->hits[0].impulse, 30.0f);
    EXPECT_EQ(t->hits[0].source.Get(), o);
}

TEST_F(ExplosionTest, ZeroDamageOrForceDoesNothingOfThatKind) {
    Target* t = Damageable("T", 1.0f);
    auto* rb = t->GetObject().AddComponent<engine::Rigidbody>();
    rb->SetUseGravity(false);
    // Both radii reach the target at 1 m, so only the zero amounts can keep it unhurt and at rest.
    Explode(Blast(0.0f, 5.0f, 0.0f, 5.0f));
    Step();
    EXPECT_TRUE(t->hits.empty());
    EXPECT_EQ(rb->Velocity(), Vec3(0.0f));
}

TEST_F(ExplosionTest, ABodyWithThreeCollidersIsPushedOnceAndTheSourceOnceMore) {
    engine::Object* body = Create("Body");
    body->GetTransform().SetPosition({3.0f, 0.0f, 0.0f});
    auto* rb = body->AddComponent<engine::Rigidbody>();
    rb->SetMass(2.0f);
    rb->SetUseGravity(false);
    // The outer spheres are about 2.86 m away (the root of 10, less 0.3) and the middle one 2.7 m.
    // A push per collider would roughly triple the speed.
    for (float z : {-1.0f, 0.0f, 1.0f}) {
        engine::Object* part = Create("Part", &body->GetTransform());
        part->GetTransform().SetLocalPosition({0.0f, 0.0f, z});
        part->AddComponent<engine::SphereCollider>(0.3f);
    }
    const game::ExplosionReport once = Explode(Blast(0.0f, 0.0f, 10.0f, 10.0f));
    EXPECT_EQ(once.bodiesPushed, 1);
    // Once, scaled by the nearest sphere's distance (2.7 m of 10).
    const float speed = glm::length(rb->Velocity());
    // 10 * 0.73 / 2 kg gives 3.65 m/s.
    EXPECT_NEAR(speed, 10.0f * (1.0f - 0.27f) / 2.0f, 1e-2f);

    ExplosionParams p = Blast(0.0f, 0.0f, 10.0f, 10.0f);
    p.affectSource = true;
    // There is no step between the blasts, so the body has not moved and each push has the same
    // strength: one from before plus two now make three times the speed.
    Explode(p, body, rb);  // in reach and the source: twice
    EXPECT_NEAR(glm::length(rb->Velocity()), 3.0f * speed, 5e-2f);
}

TEST_F(ExplosionTest, ACharacterIsPushedOnceWithTheFalloffAndDamagedOnceThroughAllItsBones) {
    engine::Object* npc = Create("Npc");
    auto* health = npc->AddComponent<Target>();
    auto* router = npc->AddComponent<Receiver>();
    // Three limbs at 2, 3 and 4 m, each with a relay to the character.
    for (float near : {2.0f, 3.0f, 4.0f}) {
        engine::Object* limb = Box("Limb", near, &npc->GetTransform());
        limb->AddComponent<game::RagdollDamageRelay>()->SetTarget(health);
    }
    const game::ExplosionReport r = Explode(Blast(100.0f, 10.0f, 40.0f, 8.0f));
    ASSERT_EQ(health->hits.size(), 1u);
    // 100 * (1 - 2 / 10) = 80. The limbs at 3 and 4 m would give 70 and 60, and must not add hits
    // of their own.
    EXPECT_NEAR(health->hits[0].amount, 80.0f, 1e-3f);  // through the nearest limb
    ASSERT_EQ(router->pushes.size(), 1u);
    // Force falls off over its own radius of 8, not the damage radius of 10: 40 * 0.75 = 30.
    EXPECT_NEAR(router->pushes[0].force, 40.0f * (1.0f - 2.0f / 8.0f), 1e-3f);
    EXPECT_EQ(router->pushes[0].type, game::DamageType::Explosion);
    EXPECT_NEAR(router->pushes[0].direction.x, 1.0f, 1e-4f);
    EXPECT_EQ(r.damaged, 1);
    EXPECT_EQ(r.charactersPushed, 1);
}

TEST_F(ExplosionTest, ACharacterTakenApartInsideTheBlastDoesNotStopIt) {
    Target* first = Damageable("First", 1.0f);
    engine::Object* limb = Box("FirstLimb", 2.0f, &first->GetTransform());
    first->dieOnHit = true;
    // The limb belongs to the first target and is also in reach, so its collider goes off after
    // the blast began but possibly before its turn comes.
    first->offOnHit = {limb->GetComponent<engine::Collider>()};
    Target* second = Damageable("Second", 3.0f);
    // Moved from +x to +z, with its near face still at 3 m, so that the first target does not
    // stand in front of it.
    second->GetTransform().SetPosition({0.0f, 0.0f, 3.5f});
    int announced = 0;
    ExplosionSystem::Exploded().Subscribe([&](const game::ExplosionReport& r) { announced += r.damaged; });
    Explode(Blast(100.0f, 10.0f, 5.0f, 10.0f));
    EXPECT_EQ(first->hits.size(), 1u);
    EXPECT_EQ(second->hits.size(), 1u);
    // The first target still counts as damaged although it was destroyed by its hit.
    EXPECT_EQ(announced, 2);
    Step();  // the dead one is removed at the end of the frame, not during the blast
}

TEST_F(ExplosionTest, NonFiniteInputIsRefused) {
    Target* t = Damageable("T", 1.0f);
    // The next call bypasses the Explode helper, which fixes the centre at the origin, so the sync
    // has to be done here.
    engine::Physics::SyncTransforms();
    ExplosionSystem::Explode(Blast(50.0f, 5.0f), Vec3(std::nanf(""), 0.0f, 0.0f), nullptr, nullptr);
    // A finite centre this time, with NaN damage and an infinite radius. The target at 1 m would
    // be within reach, so an empty record means the blast was refused.
    Explode(Blast(std::nanf(""), std::numeric_limits<float>::infinity()));
    EXPECT_TRUE(t->hits.empty());
}

}  // namespace
