/*
 * Checks that transforms combine position, rotation and scale through the parent chain, and that
 * hierarchy edits keep what they promise. Objects come from the scene fixture, and poses are read
 * back right after a change without stepping a frame, so world values must be up to date at once.
 * Expected points are worked out by hand from quarter and half turns.
 */
#include "support/SceneFixture.h"

using namespace engine;

namespace {

// Compares by component with a margin, since the sine and cosine of a right angle are not exact in
// floats.
void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class TransformTest : public testing_support::SceneFixture {};

TEST_F(TransformTest, ChildFollowsParentPose) {
    Object* p = Create("P");
    Object* c = Create("C", &p->GetTransform());
    c->GetTransform().SetLocalPosition({0, 0, 2});
    p->GetTransform().SetPositionAndRotation({1, 0, 0}, Euler(0, 90, 0));
    // Yaw 90 turns forward (+z) to +x.
    ExpectNear(c->GetTransform().Position(), {3, 0, 0});
    ExpectNear(c->GetTransform().Forward(), {1, 0, 0});
    p->GetTransform().SetLocalScale({2, 2, 2});
    // The parent's scale stretches the child's offset from 2 to 4, and 1 + 4 = 5 along x.
    ExpectNear(c->GetTransform().Position(), {5, 0, 0});
    ExpectNear(c->GetTransform().InverseTransformPoint(c->GetTransform().Position()), {0, 0, 0});
}

TEST_F(TransformTest, SetParentKeepsWorldPoseOrLocalValues) {
    Object* p = Create("P");
    p->GetTransform().SetPositionAndRotation({10, 0, 0}, Euler(0, 180, 0));
    Object* a = Create("A");
    a->GetTransform().SetPosition({1, 2, 3});
    a->GetTransform().SetParent(&p->GetTransform(), true);
    ExpectNear(a->GetTransform().Position(), {1, 2, 3});
    Object* b = Create("B");
    b->GetTransform().SetPosition({1, 2, 3});
    b->GetTransform().SetParent(&p->GetTransform(), false);
    ExpectNear(b->GetTransform().LocalPosition(), {1, 2, 3});
    // Keeping local values moves the object in the world: a half turn about y negates x and z, so
    // (1, 2, 3) lands at (10 - 1, 2, 0 - 3).
    ExpectNear(b->GetTransform().Position(), {9, 2, -3});
    // Cycles are refused.
    EXPECT_FALSE(p->GetTransform().SetParent(&a->GetTransform()));
    // Leaving out the second argument keeps the world pose, so detaching does not move the object.
    a->GetTransform().SetParent(nullptr);
    ExpectNear(a->GetTransform().Position(), {1, 2, 3});
}

TEST_F(TransformTest, SiblingOrderAndPaths) {
    Object* p = Create("P");
    Object* a = Create("A", &p->GetTransform());
    Object* b = Create("B", &p->GetTransform());
    EXPECT_EQ(a->GetTransform().SiblingIndex(), 0);
    a->GetTransform().SetAsLastSibling();
    // Moving A to the end shifts B down to index 0; indices are positions among siblings, not
    // lasting ids.
    EXPECT_EQ(p->GetTransform().GetChild(0), &b->GetTransform());
    EXPECT_EQ(a->GetTransform().SiblingIndex(), 1);
    EXPECT_EQ(p->GetTransform().Find("A"), &a->GetTransform());
    EXPECT_EQ(p->GetTransform().Find("Missing"), nullptr);
}

TEST_F(TransformTest, NonFiniteValuesAreIgnored) {
    Object* o = Create("O");
    o->GetTransform().SetPosition({1, 2, 3});
    float nan = std::numeric_limits<float>::quiet_NaN();
    o->GetTransform().SetPosition({nan, 0, 0});
    o->GetTransform().SetLocalRotation(Quat(nan, 0, 0, 0));
    // A vector with one NaN is refused whole. Taking over just its finite parts would have left y
    // and z at 0.
    ExpectNear(o->GetTransform().Position(), {1, 2, 3});
    EXPECT_TRUE(IsFinite(o->GetTransform().Rotation()));
}

}  // namespace
