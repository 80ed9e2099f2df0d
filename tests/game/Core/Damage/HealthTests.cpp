/*
 * Tests how damage travels from a hit to a health value. A relay passes a hit to its target
 * receiver, the receiver scales it by its profile and remembers it, and the health subtracts it
 * and raises Changed and Died. The cases centre on order and bad input: events that re-enter,
 * amounts that are not usable, and what a Died listener can already read.
 */
#include <limits>

#include "support/SceneFixture.h"
#include "game/Core/Damage/DamageReceiver.h"
#include "game/Core/Damage/Health.h"
#include "game/Core/Damage/RagdollDamageRelay.h"

using namespace game;

namespace {

class HealthTest : public testing_support::SceneFixture {};

TEST_F(HealthTest, OverkillDiesOnceEvenWhenAChangedListenerReenters) {
    Health* h = Create("H")->AddComponent<Health>();
    int died = 0, changed = 0;
    h->Died.Subscribe([&] { ++died; });
    h->Changed.Subscribe([&](float current, float) {
        ++changed;
        // The nested hit arrives while the first is still being reported, when health is already
        // 0, and must not raise Died again. The check on the count stops the listener from calling
        // itself forever.
        if (changed == 1) h->ApplyDamage(10);  // a listener that hits again inside the change
        EXPECT_GE(current, 0);
    });
    h->ApplyDamage(500);
    EXPECT_EQ(died, 1);
    EXPECT_FLOAT_EQ(h->CurrentHealth(), 0);
    h->ApplyDamage(10);
    EXPECT_EQ(died, 1);
    h->Heal(30);  // healing a dead health raises the value but it stays dead
    EXPECT_FLOAT_EQ(h->CurrentHealth(), 30);
    EXPECT_TRUE(h->IsDead());
    h->ResetToFull();
    EXPECT_FALSE(h->IsDead());
    // Only the reset made this second death possible; healing alone left it dead.
    h->ApplyDamage(1000);
    EXPECT_EQ(died, 2);
}

TEST_F(HealthTest, IgnoresNonPositiveAndNonFiniteAmounts) {
    Health* h = Create("H")->AddComponent<Health>();
    int changed = 0;
    h->Changed.Subscribe([&](float, float) { ++changed; });
    // NaN fails every ordered comparison, so a plain "amount <= 0" test would let it through.
    for (float bad : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        h->ApplyDamage(bad);
        h->Heal(bad);
    }
    EXPECT_EQ(changed, 0);
    EXPECT_FLOAT_EQ(h->CurrentHealth(), 100);
}

TEST_F(HealthTest, MaximumBelowOneIsRaised) {
    engine::Object* o = Create("H");
    // Inactive while the fields are filled in, so the limits are applied to these values on
    // activation: 0.25 is raised to 1, and 5 is cut to that maximum.
    o->SetActive(false);
    Health* h = o->AddComponent<Health>();
    h->maxHealth = 0.25f;
    h->currentHealth = 5;
    o->SetActive(true);
    EXPECT_FLOAT_EQ(h->MaxHealth(), 1);
    EXPECT_FLOAT_EQ(h->CurrentHealth(), 1);
    h->SetMaxHealth(50, false);
    EXPECT_FLOAT_EQ(h->CurrentHealth(), 1);
    h->SetMaxHealth(0.5f, true);
    EXPECT_FLOAT_EQ(h->MaxHealth(), 1);
    EXPECT_FLOAT_EQ(h->CurrentHealth(), 1);
}

TEST_F(HealthTest, ReceiverAppliesTheProfileAndStoresTheHitBeforeDeath) {
    engine::Object* o = Create("Car");
    Health* h = o->AddComponent<Health>();
    auto* r = o->AddComponent<DamageReceiver>();
    r->profile = DamageProfile{};
    r->profile->bullet = 0.5f;
    r->profile->explosion = -2;
    DamageInfo seenAtDeath;
    h->Died.Subscribe([&] { seenAtDeath = r->LastDamage(); });
    DamageInfo shot;
    shot.amount = 40;
    shot.type = DamageType::Bullet;
    r->ApplyDamage(shot);
    // 100 - 40 * 0.5 = 80.
    EXPECT_FLOAT_EQ(h->CurrentHealth(), 80);
    DamageInfo blast;
    blast.amount = 40;
    blast.type = DamageType::Explosion;
    // 40 * -2 = -80, which must not turn into healing.
    r->ApplyDamage(blast);  // a negative product changes nothing
    EXPECT_FLOAT_EQ(h->CurrentHealth(), 80);
    DamageInfo kill;
    kill.amount = 1000;
    kill.type = DamageType::Melee;
    kill.impulse = 42;
    r->ApplyDamage(kill);
    // The listener runs inside the killing call, so 42 is visible only if the receiver stores the
    // hit before it touches the health.
    EXPECT_FLOAT_EQ(seenAtDeath.impulse, 42);
}

TEST_F(HealthTest, RelayForwardsToItsTargetOrDropsTheHit) {
    engine::Object* body = Create("Body");
    Health* h = body->AddComponent<Health>();
    auto* receiver = body->AddComponent<DamageReceiver>();
    engine::Object* arm = Create("Arm", &body->GetTransform());
    auto* relay = arm->AddComponent<RagdollDamageRelay>();
    DamageInfo hit;
    hit.amount = 25;
    relay->ApplyDamage(hit);
    // The parent has a receiver, yet the hit is dropped: the relay uses only the target it was
    // given.
    EXPECT_FLOAT_EQ(h->CurrentHealth(), 100);
    relay->SetTarget(receiver);
    relay->ApplyDamage(hit);
    EXPECT_FLOAT_EQ(h->CurrentHealth(), 75);
    // The first damageable on the struck object or its parents is the relay itself.
    EXPECT_EQ(FindDamageable(*arm), static_cast<IDamageable*>(relay));
    Destroy(body);
    Step();
}

}  // namespace
