/*
 * Tests the motor that turns pushes into an extra character velocity. ApplyImpulse adds to that
 * velocity, and ConsumeStepVelocity reduces it by drag and returns what is left. A table covers
 * single pushes; a separate test covers decay and the dead character.
 */
#include <cmath>
#include <limits>

#include "support/SceneFixture.h"
#include "game/Core/Physics/CharacterImpulseMotor.h"
#include "game/Player/PlayerState.h"

using engine::Vec3;
using game::CharacterImpulseMotor;
using game::ImpulseInfo;

namespace {

class ImpulseMotorTest : public testing_support::SceneFixture {
protected:
    CharacterImpulseMotor* Make(bool withPlayerState = false) {
        engine::Object* o = Create("Character");
        // The object stays inactive until its components are added, so the player state is already
        // there when the motor becomes active.
        o->SetActive(false);
        if (withPlayerState) state = o->AddComponent<game::PlayerState>();
        CharacterImpulseMotor* m = o->AddComponent<CharacterImpulseMotor>();
        o->SetActive(true);
        return m;
    }
    static ImpulseInfo Push(Vec3 direction, float force) {
        ImpulseInfo i;
        i.direction = direction;
        i.force = force;
        return i;
    }
    game::PlayerState* state = nullptr;
};

struct PushCase {
    const char* name;
    Vec3 direction;
    float force;
    Vec3 velocity;  // afterwards
};

class PushTable : public ImpulseMotorTest, public ::testing::WithParamInterface<PushCase> {};

TEST_P(PushTable, TurnsForceIntoCappedVelocity) {
    CharacterImpulseMotor* m = Make();
    m->ApplyImpulse(Push(GetParam().direction, GetParam().force));
    const Vec3 v = m->ExternalVelocity();
    EXPECT_NEAR(v.x, GetParam().velocity.x, 1e-4f);
    EXPECT_NEAR(v.y, GetParam().velocity.y, 1e-4f);
    EXPECT_NEAR(v.z, GetParam().velocity.z, 1e-4f);
}

// A force of 800 gives 10 m/s, and the direction's length of 2 does not double it. Upwards only
// 0.35 of that counts, 3.5, and 4000 would give 50 but is capped at 12. A force equal to the
// minimum of 0.1 is still ignored.
INSTANTIATE_TEST_SUITE_P(
    Pushes, PushTable,
    ::testing::Values(PushCase{"Horizontal800", {2, 0, 0}, 800, {10, 0, 0}},
                      PushCase{"UpwardIsScaled", {0, 1, 0}, 800, {0, 3.5f, 0}},
                      PushCase{"CappedAtMaxSpeed", {0, 0, -1}, 4000, {0, 0, -12}},
                      PushCase{"AtMinImpulseIgnored", {1, 0, 0}, 0.1f, {0, 0, 0}},
                      PushCase{"ZeroDirectionAddsNothing", {0, 0, 0}, 800, {0, 0, 0}},
                      PushCase{"NotFiniteIgnored", {std::numeric_limits<float>::quiet_NaN(), 0, 0}, 800, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImpulseMotorTest, DecaysByTheDragOfTheGroundOrAirAndIgnoresTheDead) {
    CharacterImpulseMotor* m = Make(true);
    m->ApplyImpulse(Push({1, 0, 0}, 800));
    // Drag takes off a fixed speed per second: 14 * 0.1 = 1.4 on the ground and 6 * 0.1 = 0.6 in
    // the air.
    EXPECT_NEAR(m->ConsumeStepVelocity(0.1f, true).x, 10.0f - 1.4f, 1e-4f);
    EXPECT_NEAR(m->ConsumeStepVelocity(0.1f, false).x, 8.6f - 0.6f, 1e-4f);
    // Ten seconds of ground drag would remove 140 from the remaining 8, so without a stop at zero
    // the push would reverse.
    EXPECT_EQ(m->ConsumeStepVelocity(10.0f, true), Vec3(0.0f));  // reaches zero, never past it

    // The velocity is already zero here, so the last check shows that the new push was refused.
    state->Die();
    m->ApplyImpulse(Push({1, 0, 0}, 800));
    EXPECT_EQ(m->ExternalVelocity(), Vec3(0.0f));
}

}  // namespace
