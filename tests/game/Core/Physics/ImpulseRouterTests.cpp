/*
 * Checks where an impulse router sends a push: to the motor while the character stands, to the
 * ragdoll's body once it is limp, and nowhere when no part can take it. Make assembles the
 * character with or without each part, and the tests read the result from the motor's external
 * velocity and the hips' velocity.
 */
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/Rigidbody.h"
#include "game/Core/Physics/CharacterImpulseMotor.h"
#include "game/Core/Physics/ImpulseRouter.h"
#include "game/Core/Physics/RagdollController.h"
#include "support/SceneFixture.h"

using engine::Vec3;

namespace {

// A character with a motor and a one-body ragdoll under it (2 kg hips, no gravity).
class ImpulseRouterTest : public testing_support::SceneFixture {
protected:
    // A part that is left out keeps its old pointer, which is null only if no earlier call in the
    // same test made one.
    void Make(bool withMotor = true, bool withRagdoll = true) {
        engine::Object* o = Create("Character");
        // Inactive until the router is on, which is expected to find the ragdoll on the child
        // model by itself.
        o->SetActive(false);
        if (withMotor) motor = o->AddComponent<game::CharacterImpulseMotor>();
        if (withRagdoll) {
            engine::Object* model = Create("Model", &o->GetTransform());
            engine::Object* hips = Create("Hips", &model->GetTransform());
            hipsBody = hips->AddComponent<engine::Rigidbody>();
            hipsBody->SetMass(2.0f);
            hipsBody->SetUseGravity(false);
            hipsBody->SetKinematic(true);
            hips->AddComponent<engine::BoxCollider>(Vec3(0.3f));
            ragdoll = model->AddComponent<game::RagdollController>();
        }
        router = o->AddComponent<game::ImpulseRouter>();
        o->SetActive(true);
    }
    static game::ImpulseInfo Push(float force) {
        game::ImpulseInfo i;
        i.direction = {1, 0, 0};
        i.force = force;
        return i;
    }
    game::CharacterImpulseMotor* motor = nullptr;
    game::RagdollController* ragdoll = nullptr;
    engine::Rigidbody* hipsBody = nullptr;
    game::ImpulseRouter* router = nullptr;
};

TEST_F(ImpulseRouterTest, APushMovesTheStandingCharacterAndThrowsTheLimpBody) {
    Make();
    EXPECT_EQ(router->ragdoll.Get(), ragdoll);
    router->ApplyImpulse(Push(800.0f));
    // A force of 800 must come out as a velocity of 10, a division by 80.
    EXPECT_NEAR(motor->ExternalVelocity().x, 10.0f, 1e-4f);
    EXPECT_EQ(hipsBody->Velocity(), Vec3(0.0f));

    // Clears the first push, so that the zero check at the end can only fail through the second
    // one.
    motor->ResetVelocity();
    // Going limp with zero force leaves the hips at rest, so the 2 m/s below comes from the routed
    // push alone: 4 / 2 kg.
    ragdoll->EnableRagdoll(Vec3(0.0f), 0.0f, Vec3(0.0f));
    router->ApplyImpulse(Push(4.0f));
    EXPECT_NEAR(hipsBody->Velocity().x, 2.0f, 1e-4f);
    EXPECT_EQ(motor->ExternalVelocity(), Vec3(0.0f));  // limp: the motor gets nothing
}

TEST_F(ImpulseRouterTest, WithNeitherMotorNorRagdollThePushIsDropped) {
    Make(false, false);
    router->ApplyImpulse(Push(100.0f));  // nothing to move, nothing breaks
    Make(false, true);
    router->ApplyImpulse(Push(100.0f));  // animated body and no motor: nothing
    EXPECT_EQ(hipsBody->Velocity(), Vec3(0.0f));
    EXPECT_TRUE(hipsBody->IsKinematic());
}

}  // namespace
