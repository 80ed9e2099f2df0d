/*
 * Tests fall damage in two ways: by asking the component for the damage of a given distance, and
 * by dropping a character capsule and reading the health it lost. The drops move the controller by
 * hand and step the scene after each move, so the component can follow the height and notice the
 * landing. The damage then passes through the receiver to the health.
 */
#include <vector>

#include "support/SceneFixture.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/CharacterController.h"
#include "engine/Physics/Physics.h"
#include "game/Core/Damage/FallDamage.h"
#include "game/Core/Damage/Health.h"
#include "game/Core/Damage/DamageReceiver.h"

using namespace game;

namespace {

class FallDamageTest : public testing_support::SceneFixture {
protected:
    void MakeGround() {
        engine::Object* ground = Create("Ground");
        auto* box = ground->AddComponent<engine::BoxCollider>();
        box->SetSize(engine::Vec3(200, 1, 200));
        ground->GetTransform().SetPosition({0, -0.5f, 0});
    }
    // A character capsule with a health receiver, standing at `height` above the ground.
    engine::Object* MakeCharacter(float height) {
        engine::Object* c = Create("Character");
        // The capsule is 1.8 m high and centred at 0.9, so the object's origin is at its feet and
        // height is the gap to the ground.
        c->GetTransform().SetPosition({0, height, 0});
        auto* cc = c->AddComponent<engine::CharacterController>();
        cc->height = 1.8f;
        cc->radius = 0.35f;
        cc->center = engine::Vec3(0, 0.9f, 0);
        auto* h = c->AddComponent<Health>();
        // Far more than the lethal 9999, so the health lost shows the whole damage and is not cut
        // off at zero.
        h->maxHealth = 100000;
        h->currentHealth = 100000;
        c->AddComponent<DamageReceiver>();
        c->AddComponent<FallDamage>();
        return c;
    }
};

TEST_F(FallDamageTest, DamageCurveOverDistances) {
    FallDamage* f = Create("F")->AddComponent<FallDamage>();
    struct Row {
        float distance, damage;
    };
    // Damage rises evenly from 10 at 6 m to 100 at 24 m, 5 per metre: 15 m gives 10 + 9 * 5 = 55.
    // It then stays at 100 until 30 m, where the lethal value takes over.
    for (Row r : std::vector<Row>{{5.9f, 0}, {6, 10}, {15, 55}, {24, 100}, {29.9f, 100}, {30, 9999}, {100, 9999}}) {
        EXPECT_NEAR(f->DamageForDistance(r.distance), r.damage, 1e-3) << r.distance;
    }
    // Zero turns the lethal step off, so even 100 m gives the ordinary maximum.
    f->lethalDistance = 0;
    EXPECT_NEAR(f->DamageForDistance(100), 100, 1e-3);
    // Interpolating over an empty range would divide by zero.
    f->maxFallDistance = f->minFallDistance;  // equal distances: the minimum damage
    EXPECT_NEAR(f->DamageForDistance(10), 10, 1e-3);
    // Impact speed times 180: sqrt(98.1) = 9.9 m/s gives about 1783, even though 5 m is too short
    // to cause damage.
    EXPECT_NEAR(f->ImpulseForDistance(5), std::sqrt(2 * 9.81f * 5) * 180, 1.0);
}

struct DropCase {
    float height;
    float expectedDamage;
};

class FallDropTable : public FallDamageTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(FallDropTable, LandingOnTheRealCapsuleDealsTheCurve) {
    MakeGround();
    engine::Object* c = MakeCharacter(GetParam().height);
    auto* cc = c->GetComponent<engine::CharacterController>();
    auto* h = c->GetComponent<Health>();
    std::vector<DamageInfo> hits;
    // Fall under gravity until grounded, the way a controller would move it.
    float vy = 0;
    // The first three frames ignore the grounded flag, and 600 frames cap the loop if the capsule
    // never lands.
    for (int i = 0; i < 600 && !(cc->IsGrounded() && i > 2); ++i) {
        vy -= 9.81f * FrameTime;
        cc->Move(engine::Vec3(0, vy * FrameTime, 0));
        Step();
    }
    Step(2);
    float dealt = 100000 - h->CurrentHealth();
    // The capsule lands a skin width above the ground: allow for that in the distance.
    EXPECT_NEAR(dealt, GetParam().expectedDamage, GetParam().expectedDamage > 0 ? 1.5f : 0.0f);
    // An unhurt receiver is expected to still report Bullet, which tells "no hit" from a fall hit.
    EXPECT_EQ(c->GetComponent<DamageReceiver>()->LastDamage().type,
              GetParam().expectedDamage > 0 ? DamageType::Fall : DamageType::Bullet);
}

// The middle rows come to 10 + 4 * 5 = 30 and 10 + 14 * 5 = 80.
INSTANTIATE_TEST_SUITE_P(Drops, FallDropTable,
                         ::testing::Values(DropCase{3, 0}, DropCase{5.5f, 0}, DropCase{10, 10 + 4 * 90 / 18.0f},
                                           DropCase{20, 10 + 14 * 90 / 18.0f}, DropCase{35, 9999}));

TEST_F(FallDamageTest, TeleportWhileGroundedIsNotAFall) {
    MakeGround();
    engine::Object* c = MakeCharacter(0.05f);
    auto* cc = c->GetComponent<engine::CharacterController>();
    auto* h = c->GetComponent<Health>();
    for (int i = 0; i < 10; ++i) {
        cc->Move(engine::Vec3(0, -0.2f, 0));
        Step();
    }
    ASSERT_TRUE(cc->IsGrounded());
    // Re-enabling after a teleport up high resets the peak, so the landing back is only the drop.
    c->GetComponent<FallDamage>()->SetEnabled(false);
    c->GetTransform().SetPosition({0, 2, 0});
    c->GetComponent<FallDamage>()->SetEnabled(true);
    for (int i = 0; i < 60; ++i) {
        cc->Move(engine::Vec3(0, -0.2f, 0));
        Step();
    }
    // The drop is 2 m, below the 6 m where damage begins.
    EXPECT_FLOAT_EQ(h->CurrentHealth(), 100000);
}

}  // namespace
