/*
 * Checks when a hit on a damage receiver also makes the character's ragdoll go limp, and how fast
 * the body then leaves. Each case builds its own character, sends it a single hit through the
 * receiver and reads the outcome from health, ragdoll and body. The fixture's pointers refer to
 * the character built last, so a new Make call must come before the next case is set up.
 */
#include <cmath>

#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/Rigidbody.h"
#include "game/Core/Damage/DamageReceiver.h"
#include "game/Core/Damage/Health.h"
#include "game/Core/Physics/RagdollController.h"
#include "support/SceneFixture.h"

using engine::Vec3;
using game::DamageInfo;
using game::DamageType;

namespace {

// A character with health, a receiver and a one-body ragdoll (2 kg, no gravity) under it.
class ReceiverRagdollTest : public testing_support::SceneFixture {
protected:
    void Make(bool heavyHits) {
        engine::Object* o = Create("Character");
        // Stays inactive until the hierarchy is complete: the receiver is added before the ragdoll
        // exists, yet is expected to hold a reference to it that nothing here assigns.
        o->SetActive(false);
        health = o->AddComponent<game::Health>();
        receiver = o->AddComponent<game::DamageReceiver>();
        receiver->ragdollOnHeavyHit = heavyHits;
        engine::Object* hips = Create("Hips", &o->GetTransform());
        hips->GetTransform().SetLocalPosition({0, 1, 0});
        body = hips->AddComponent<engine::Rigidbody>();
        body->SetMass(2.0f);
        body->SetUseGravity(false);
        body->SetKinematic(true);
        hips->AddComponent<engine::BoxCollider>(Vec3(0.3f));
        ragdoll = hips->AddComponent<game::RagdollController>();
        o->SetActive(true);
    }
    static DamageInfo Hit(float amount, float impulse) {
        DamageInfo d;
        d.amount = amount;
        d.type = DamageType::Bullet;
        // Deliberately not of unit length: an impulse of 12 on 2 kg must give 6 m/s, where an
        // unnormalised direction would give 12.
        d.hitNormal = {0, 0, 2};
        d.impulse = impulse;
        return d;
    }
    game::Health* health = nullptr;
    game::DamageReceiver* receiver = nullptr;
    engine::Rigidbody* body = nullptr;
    game::RagdollController* ragdoll = nullptr;
};

TEST_F(ReceiverRagdollTest, AHeavyHitThrowsTheBodyFromTheThresholdOn) {
    struct Case {
        bool heavyHits;
        float impulse;
        bool limp;
    };
    for (const Case& c : {Case{true, 11.99f, false}, Case{true, 12.0f, true}, Case{false, 50.0f, false},
                          Case{true, std::nanf(""), false}}) {
        SCOPED_TRACE(c.impulse);
        Make(c.heavyHits);
        EXPECT_EQ(receiver->ragdoll.Get(), ragdoll);
        // 10 damage leaves 90 health, so the character survives and death cannot be what makes it
        // limp.
        receiver->ApplyDamage(Hit(10.0f, c.impulse));
        EXPECT_EQ(ragdoll->IsRagdoll(), c.limp);
        EXPECT_FLOAT_EQ(health->CurrentHealth(), 90.0f);
        if (c.limp) {
            EXPECT_NEAR(body->Velocity().z, c.impulse / 2.0f, 1e-3f);
        }
    }
}

TEST_F(ReceiverRagdollTest, AOneHitKillThrowsTheBodyWithThatVeryHit) {
    Make(false);
    receiver->ApplyDamage(Hit(1000.0f, 6.0f));  // below the heavy-hit threshold: death alone
    ASSERT_TRUE(ragdoll->IsRagdoll());
    EXPECT_NEAR(body->Velocity().z, 3.0f, 1e-3f);

    // The same lethal hit on a new character, now with both ways of going limp switched off.
    Make(false);
    receiver->ragdollOnDeath = false;
    receiver->ApplyDamage(Hit(1000.0f, 6.0f));
    EXPECT_FALSE(ragdoll->IsRagdoll());
}

}  // namespace
