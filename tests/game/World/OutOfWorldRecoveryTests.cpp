// The fall check in a small scene without a pool: fallen NPCs are destroyed, a ragdoll body
// takes its NPC with it, kinematic bodies and anything within the margin stay, and the limit
// reads clamped tuning.
#include <cmath>
#include <limits>

#include "support/SceneFixture.h"

#include "engine/Core/Object.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/Rigidbody.h"
#include "game/Core/Damage/Health.h"
#include "game/NPC/NpcHealth.h"
#include "game/Scene/OutOfWorldRecovery.h"

using engine::Vec3;

namespace {

class OutOfWorldSceneTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        recovery = Create("Recovery")->AddComponent<game::OutOfWorldRecovery>();
        // With the default margin this puts the limit at -60, so the margin accounts for 50.
        recovery->lowestFloor = -10.0f;
    }
    engine::Object* Npc(const char* name, const Vec3& at) {
        engine::Object* o = Create(name);
        o->GetTransform().SetPosition(at);
        o->AddComponent<game::Health>();
        o->AddComponent<game::NpcHealth>();
        return o;
    }
    // The position is set in world space after parenting, so a child lands at the given point
    // whatever its parent's position. Gravity is off to keep that height exact while stepping.
    engine::Rigidbody* Body(const char* name, const Vec3& at, engine::Transform* parent = nullptr) {
        engine::Object* o = Create(name, parent);
        o->GetTransform().SetPosition(at);
        o->AddComponent<engine::BoxCollider>(Vec3(0.3f));
        auto* rb = o->AddComponent<engine::Rigidbody>();
        rb->SetUseGravity(false);
        return rb;
    }
    game::OutOfWorldRecovery* recovery = nullptr;
};

TEST_F(OutOfWorldSceneTest, WithoutAPoolFallenNpcsAndBodiesAreDestroyed) {
    EXPECT_FLOAT_EQ(recovery->LimitHeight(), -60.0f);
    // A Ref turns false once its object is destroyed, where a raw pointer would dangle. The two
    // heights, -61 and -59, lie one unit either side of the limit.
    engine::Ref<engine::Object> deepNpc = Npc("DeepNpc", {0, -61, 0});
    engine::Ref<engine::Object> nearNpc = Npc("NearNpc", {0, -59, 0});
    // A ragdoll bone far below an NPC whose root stayed up: the NPC goes with it.
    engine::Ref<engine::Object> limp = Npc("LimpNpc", {5, 0, 0});
    engine::Ref<engine::Object> bone(&Body("Bone", {5, -300, 0}, &limp->GetTransform())->GetObject());
    engine::Ref<engine::Object> crate(&Body("Crate", {0, -70, 3})->GetObject());
    engine::Rigidbody* lift = Body("Lift", {0, -70, 6});
    // The lift is as deep as the crate, so being kinematic is what makes the difference between
    // them.
    lift->SetKinematic(true);
    engine::Ref<engine::Object> liftObject(&lift->GetObject());
    Step(2);

    EXPECT_FALSE(deepNpc);
    EXPECT_TRUE(nearNpc);
    EXPECT_FALSE(limp);
    EXPECT_FALSE(bone);
    EXPECT_FALSE(crate);
    EXPECT_TRUE(liftObject) << "a kinematic body is where code put it";
    // The two are DeepNpc and LimpNpc. The bone goes as part of its NPC and is not counted as a
    // body, which leaves the crate as the single one.
    EXPECT_EQ(recovery->Recovered().npcs, 2);
    EXPECT_EQ(recovery->Recovered().bodies, 1);
    EXPECT_EQ(recovery->Recovered().player, 0) << "no player in this scene";
}

TEST_F(OutOfWorldSceneTest, TheLimitReadsClampedTuning) {
    recovery->fallMargin = 0.0f;
    // A zero margin is raised to 1: -10 - 1 = -11.
    EXPECT_FLOAT_EQ(recovery->LimitHeight(), -11.0f);
    recovery->fallMargin = std::numeric_limits<float>::quiet_NaN();
    // A NaN margin falls back to the default 50, giving -60 again. Without that, the limit would
    // be NaN and every height comparison against it false.
    EXPECT_FLOAT_EQ(recovery->LimitHeight(), -60.0f);
    recovery->lowestFloor = std::numeric_limits<float>::infinity();
    recovery->fallMargin = 1e9f;
    // An infinite floor and a huge margin together must still give a finite limit. Only the
    // combined result is pinned here, not how each value is clamped.
    EXPECT_FLOAT_EQ(recovery->LimitHeight(), -10000.0f);
}

}  // namespace
