#include <vector>

#include "game/Core/Physics/IImpulseReceiver.h"
#include "game/Core/Physics/RagdollController.h"
#include "WeaponTestSupport.h"

using engine::Vec3;

namespace {

struct Receiver : engine::Component, game::IImpulseReceiver {
    std::vector<game::ImpulseInfo> pushes;
    void ApplyImpulse(const game::ImpulseInfo& info) override { pushes.push_back(info); }
};

class RangedWeaponPushTest : public testing_support::WeaponFixture {};

// A body 6 m ahead at eye height, 2 kg, whose root carries a ragdoll controller.
TEST_F(RangedWeaponPushTest, AShotPushesACharacterThroughItsReceiverAndALimpBodyThroughItsRagdoll) {
    Shooter s = MakeShooter();
    engine::Rigidbody* hips = Body("Hips", {0, 1.6f, 6}, 2.0f);
    hips->SetKinematic(true);
    auto* ragdoll = hips->GetObject().AddComponent<game::RagdollController>();
    engine::Object* standing = Wall("Standing", {0, 1.6f, 12}, {1, 1, 1});
    auto* receiver = standing->AddComponent<Receiver>();
    auto data = Gun();
    data->hitForce = 12.0f;
    data->fireRate = 1000.0f;
    Bind(s, data);
    Settle();

    // Animated: the body's collider is off and the shot reaches the standing character behind.
    s.gun->TryFire();
    Step(2);
    ASSERT_EQ(receiver->pushes.size(), 1u);
    EXPECT_FLOAT_EQ(receiver->pushes[0].force, 12.0f);
    EXPECT_EQ(receiver->pushes[0].type, game::DamageType::Bullet);
    EXPECT_NEAR(receiver->pushes[0].direction.z, 1.0f, 1e-4f);
    EXPECT_EQ(receiver->pushes[0].source.Get(), &s.gun->GetObject());

    ragdoll->EnableRagdoll(Vec3(0.0f), 0.0f, Vec3(0.0f));
    Settle();
    s.gun->TryFire();
    Step(2);
    EXPECT_NEAR(hips->Velocity().z, 6.0f, 0.3f);  // 12 N s on 2 kg, through the ragdoll
    EXPECT_EQ(receiver->pushes.size(), 1u);
}

}  // namespace
