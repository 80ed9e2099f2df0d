/*
 * Checks that a follower takes over only the chosen parts of a source's local pose when the scene
 * steps, and that it keeps its own pose once the source is destroyed.
 */
#include "engine/Core/Object.h"
#include "game/NPC/CopyLocalTransform.h"
#include "support/SceneFixture.h"

using engine::Vec3;

namespace {

class CopyLocalTransformTest : public testing_support::SceneFixture {};

TEST_F(CopyLocalTransformTest, CopiesTheChosenPartsOfTheSourcesLocalPoseEachFrame) {
    struct Case {
        bool position, rotation;
    };
    for (const Case& c : {Case{false, true}, Case{true, false}, Case{true, true}}) {
        engine::Object* source = Create("Source");
        source->GetTransform().SetLocalPose({1, 2, 3}, engine::Euler(0, 40, 0));
        engine::Object* follower = Create("Follower");
        follower->GetTransform().SetLocalPosition({9, 9, 9});
        auto* copy = follower->AddComponent<game::CopyLocalTransform>();
        copy->source = source;
        copy->copyLocalPosition = c.position;
        copy->copyLocalRotation = c.rotation;
        Step();
        const engine::Transform& t = follower->GetTransform();
        EXPECT_EQ(t.LocalPosition(), c.position ? Vec3(1, 2, 3) : Vec3(9, 9, 9));
        // Without rotation copying the 360 degree bound lets any angle through, so the identity
        // check below decides that case.
        EXPECT_NEAR(engine::QuatAngle(t.LocalRotation(), engine::Euler(0, 40, 0)), 0.0f,
                    c.rotation ? 0.01f : 360.0f);
        if (!c.rotation) {
            EXPECT_NEAR(engine::QuatAngle(t.LocalRotation(), engine::QuatIdentity()), 0.0f, 0.01f);
        }

        // A removed source leaves the follower where it is.
        engine::Destroy(source);
        Step();
        // The position is written after the removal, so in the cases that copy position a copy
        // still running would put (1, 2, 3) back and fail the check.
        follower->GetTransform().SetLocalPosition({5, 5, 5});
        Step();
        EXPECT_EQ(t.LocalPosition(), Vec3(5, 5, 5));
        engine::Destroy(follower);
        Step();
    }
}

}  // namespace
