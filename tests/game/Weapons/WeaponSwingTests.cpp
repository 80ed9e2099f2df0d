// The player's weapon sway on the real engine: breathing only while standing, a walk bob that
// fades in over a fraction of a second once the character moves, and silence in the air.
#include <gtest/gtest.h>

#include "engine/Physics/CharacterController.h"
#include "game/Weapons/WeaponSwing.h"
#include "support/SceneFixture.h"

namespace {

using namespace testing_support;
using engine::Vec3;

class WeaponSwingTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        engine::Object* body = Create("Body");
        cc_ = body->AddComponent<engine::CharacterController>();
        engine::Object* holder = Create("Holder", &body->GetTransform());
        holder->GetTransform().SetLocalPosition({0.15f, 1.4f, 0.4f});
        swing_ = holder->AddComponent<game::WeaponSwing>();
        Step();
    }
    // Walks at `speed` along +z for the frames, moving the capsule for real.
    void Walk(float speed, int frames) {
        for (int i = 0; i < frames; ++i) {
            cc_->Move(Vec3(0.0f, 0.0f, speed * FrameTime));
            Step();
        }
    }
    float Offset() const { return glm::distance(swing_->GetTransform().LocalPosition(), swing_->BaseLocalPosition()); }

    engine::CharacterController* cc_ = nullptr;
    game::WeaponSwing* swing_ = nullptr;
};

TEST_F(WeaponSwingTest, StandingStillOnlyBreathes) {
    float most = 0.0f;
    for (int i = 0; i < 240; ++i) {
        Step();
        most = std::max(most, Offset());
    }
    EXPECT_FLOAT_EQ(swing_->Weight(), 0.0f);
    EXPECT_GT(most, 0.0005f);                             // the breathing moves it a little
    EXPECT_LT(most, swing_->breathPosAmp * 1.3f + 1e-4f);  // and no more than the breathing can
}

TEST_F(WeaponSwingTest, WalkingFadesTheBobInWithinAFractionOfASecond) {
    Walk(3.0f, 3);
    const float early = swing_->Weight();
    Walk(3.0f, 30);  // half a second
    EXPECT_LT(early, 0.5f);
    EXPECT_GT(swing_->Weight(), 0.95f);
    float most = 0.0f;
    for (int i = 0; i < 60; ++i) {
        Walk(3.0f, 1);
        most = std::max(most, Offset());
    }
    EXPECT_GT(most, swing_->walkPosAmp * 0.5f);
}

}  // namespace
