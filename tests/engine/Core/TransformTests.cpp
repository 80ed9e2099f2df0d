#include <algorithm>
#include <vector>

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

// A skeleton written bone by bone in any order, with poses read in between or not: every world
// pose is the product of the locals, and every version a reader has seen moves on when the
// bone's pose changes again (what physics and navigation use to tell a hand move from their own).
TEST_F(TransformTest, ChainWrittenInAnyOrderKeepsPosesAndVersionsRight) {
    struct Case {
        const char* name;
        std::vector<int> writes;  // bone indices, hips = 0 ... hand = 3
        bool readBetween;
    };
    const Case cases[] = {
        {"root first", {0, 1, 2, 3}, false},
        {"leaves first", {3, 2, 1, 0}, false},
        {"mixed, read between", {2, 0, 3, 1, 0}, true},
        {"same bone twice", {1, 1, 3, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* bones[4];
        bones[0] = Create("Hips");
        for (int i = 1; i < 4; ++i) bones[i] = Create("Bone", &bones[i - 1]->GetTransform());
        std::uint64_t seen[4];
        for (int i = 0; i < 4; ++i) seen[i] = bones[i]->GetTransform().Version();
        float step = 1.0f;
        for (int b : c.writes) {
            bones[b]->GetTransform().SetLocalPose({0, step, 0}, Euler(0, 10.0f * step, 0));
            step += 1.0f;
            if (c.readBetween) (void)bones[3]->GetTransform().Position();
        }
        // The expected hand position from the locals alone.
        Mat4 m(1.0f);
        for (int i = 0; i < 4; ++i) {
            const Transform& t = bones[i]->GetTransform();
            m = m * glm::translate(Mat4(1.0f), t.LocalPosition()) * glm::mat4_cast(t.LocalRotation());
        }
        ExpectNear(bones[3]->GetTransform().Position(), Vec3(m * Vec4(0, 0, 0, 1)));
        const int first = *std::min_element(c.writes.begin(), c.writes.end());
        for (int i = 0; i < 4; ++i) {
            if (i >= first) {
                EXPECT_NE(bones[i]->GetTransform().Version(), seen[i]) << "bone " << i;
            } else {
                EXPECT_EQ(bones[i]->GetTransform().Version(), seen[i]) << "bone " << i;
            }
        }
        // Written and its version taken without reading the pose, then moved again (by a parent):
        // the version read afterwards differs.
        bones[2]->GetTransform().SetLocalPosition({1, 2, 3});
        const std::uint64_t written = bones[3]->GetTransform().Version();
        bones[0]->GetTransform().SetLocalPosition({5, 0, 0});
        EXPECT_NE(bones[3]->GetTransform().Version(), written);
        engine::Destroy(bones[0]);
    }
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
