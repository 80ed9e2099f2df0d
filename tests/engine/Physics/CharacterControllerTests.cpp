// The character capsule: sliding along walls, steps, slopes, ceilings, fast moves against thin
// walls, never shoving dynamic bodies unless asked, grounded flag, velocity and teleports.
#include <cmath>

#include "PhysicsFixture.h"
#include "engine/Core/Time.h"
#include "engine/Physics/CharacterController.h"

using namespace engine;

namespace {

class CharacterTest : public physics_test::PhysicsFixture {
protected:
    // Capsule of radius 0.4 and height 1.8 standing on `feet`.
    CharacterController* Walker(const Vec3& feet) {
        Object* o = Create("Walker");
        o->GetTransform().SetPosition(feet);
        auto* cc = o->AddComponent<CharacterController>();
        cc->radius = 0.4f;
        cc->height = 1.8f;
        cc->center = Vec3(0, 0.9f, 0);
        return cc;
    }
    // Moves for `frames` fixed frames with a horizontal velocity and gravity like a game controller.
    void Walk(CharacterController& cc, const Vec3& velocity, int frames, float* fallSpeed = nullptr) {
        float vy = 0.0f;
        for (int i = 0; i < frames; ++i) {
            if (cc.IsGrounded() && vy < 0.0f) vy = -2.0f;
            vy -= 9.81f * Dt;
            cc.Move(Vec3(velocity.x, vy + velocity.y, velocity.z) * Dt);
            Steps(1);
        }
        if (fallSpeed) *fallSpeed = vy;
    }
    Object* Ramp(const char* name, float degrees, const Vec3& at) {
        // A long slab tilted about x, rising towards +z.
        return StaticBox(name, at, {6, 0.5f, 20}, AngleAxis(-degrees, Vec3Right()));
    }
};

TEST_F(CharacterTest, SettlesOnTheGroundAndReportsGrounded) {
    Ground();
    CharacterController* cc = Walker({0, 0.5f, 0});
    EXPECT_FALSE(cc->IsGrounded());
    Walk(*cc, Vec3(0.0f), 60);
    EXPECT_TRUE(cc->IsGrounded());
    EXPECT_TRUE(HasFlag(cc->Flags(), CollisionFlags::Below));
    float y = cc->GetTransform().Position().y;
    EXPECT_GE(y, 0.0f);
    EXPECT_LE(y, cc->EffectiveSkin() + 0.01f);  // resting a skin above the floor
}

TEST_F(CharacterTest, SlidesAlongAWallHitAtFortyFiveDegrees) {
    Ground();
    StaticBox("Wall", {0, 1.5f, 3}, {20, 3, 0.5f});  // face at z = 2.75
    CharacterController* cc = Walker({0, 0.05f, 1.5f});
    Walk(*cc, Vec3(0.0f), 10);
    const Vec3 v = glm::normalize(Vec3(1, 0, 1)) * 4.0f;
    Walk(*cc, v, 60);  // 4.8 m diagonally: into the wall early on
    Vec3 p = cc->GetTransform().Position();
    EXPECT_LE(p.z, 2.75f - 0.4f + 1e-3f);   // never into the wall
    EXPECT_GT(p.z, 2.75f - 0.4f - 0.15f);   // pressed against it
    // Along the wall at about |v| cos 45 = 2.83 m/s, so more than 3.4 m in 1.2 s minus the approach.
    EXPECT_GT(p.x, 3.0f);
    EXPECT_TRUE(HasFlag(cc->Flags(), CollisionFlags::Sides));
    EXPECT_TRUE(cc->IsGrounded());
    EXPECT_NEAR(cc->Velocity().x, 4.0f * std::cos(Pi / 4), 0.3f);
    EXPECT_NEAR(cc->Velocity().z, 0.0f, 0.2f);
}

TEST_F(CharacterTest, ClimbsAStepUpToTheStepOffsetOnly) {
    struct Case {
        float stepHeight;
        bool climbs;
    } cases[] = {{0.1f, true}, {0.3f, true}, {0.5f, false}};
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stepHeight);
        x += 20.0f;
        StaticBox("Floor", {x, -0.5f, 0}, {6, 1, 20});
        StaticBox("Step", {x, c.stepHeight * 0.5f, 3}, {6, c.stepHeight, 2});  // front face at z = 2
        CharacterController* cc = Walker({x, 0.05f, 0});
        cc->stepOffset = 0.3f;
        Walk(*cc, Vec3(0.0f), 5);
        Walk(*cc, {0, 0, 3}, 60);
        Vec3 p = cc->GetTransform().Position();
        if (c.climbs) {
            EXPECT_GT(p.z, 2.5f);
            EXPECT_NEAR(p.y, c.stepHeight, cc->EffectiveSkin() + 0.02f);
            EXPECT_TRUE(cc->IsGrounded());
        } else {
            EXPECT_LT(p.z, 2.0f - 0.3f);
            EXPECT_LT(p.y, 0.2f);
        }
    }
}

TEST_F(CharacterTest, StandsOnGentleSlopesAndSlidesDownSteepOnes) {
    struct Case {
        float degrees;
        bool standsStill;
    } cases[] = {{30.0f, true}, {60.0f, false}};
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        x += 30.0f;
        Ramp("Ramp", c.degrees, {x, 0, 0});
        // Start just above the slab's top surface at its middle.
        Vec3 up = AngleAxis(-c.degrees, Vec3Right()) * Vec3Up();
        Vec3 start = Vec3(x, 0, 0) + up * 0.25f + Vec3(0, 0.6f, 0);
        CharacterController* cc = Walker(start);
        cc->slopeLimit = 45.0f;
        Walk(*cc, Vec3(0.0f), 40);
        Vec3 settled = cc->GetTransform().Position();
        Walk(*cc, Vec3(0.0f), 50);
        Vec3 end = cc->GetTransform().Position();
        if (c.standsStill) {
            EXPECT_TRUE(cc->IsGrounded());
            EXPECT_NEAR(glm::length(end - settled), 0.0f, 0.02f);
        } else {
            EXPECT_FALSE(cc->IsGrounded());
            EXPECT_LT(end.y, settled.y - 0.5f);  // slid down
            EXPECT_LT(end.z, settled.z - 0.2f);  // towards the low end (-z)
        }
    }
}

TEST_F(CharacterTest, StaysBelowALowCeiling) {
    Ground();
    StaticBox("Ceiling", {0, 2.5f, 0}, {10, 0.2f, 10});  // underside at y = 2.4
    CharacterController* cc = Walker({0, 0.05f, 0});
    Walk(*cc, Vec3(0.0f), 5);
    CollisionFlags f = cc->Move({0, 2.0f, 0});  // a jump far into the ceiling
    EXPECT_TRUE(HasFlag(f, CollisionFlags::Above));
    float top = cc->GetTransform().Position().y + 1.8f;
    EXPECT_LE(top, 2.4f + 1e-3f);
    EXPECT_GT(top, 2.4f - 0.15f);
}

TEST_F(CharacterTest, DoesNotTunnelThroughThinWallsAtTwentyMetresPerSecond) {
    Ground();
    StaticBox("Thin", {0, 1.5f, 5}, {20, 3, 0.02f});
    // A thin triangle-mesh wall as well, the kind the city is made of.
    Object* sheet = Create("Sheet");
    sheet->AddComponent<MeshCollider>(std::vector<Vec3>{{-10, 0, 12}, {10, 0, 12}, {10, 3, 12}, {-10, 3, 12}},
                                      std::vector<int>{0, 1, 2, 0, 2, 3}, false);
    CharacterController* cc = Walker({0, 0.05f, 0});
    Walk(*cc, Vec3(0.0f), 5);
    Walk(*cc, {0, 0, 20}, 30);  // 10 m in 0.5 s
    EXPECT_LT(cc->GetTransform().Position().z, 5.0f - 0.4f + 1e-3f);
    // One big move at once, past both walls: stopped at the first.
    cc->Teleport({0, 0.1f, 6});
    CollisionFlags f = cc->Move({0, 0, 20});
    EXPECT_TRUE(HasFlag(f, CollisionFlags::Sides));
    EXPECT_LT(cc->GetTransform().Position().z, 12.0f - 0.4f + 1e-3f);
    EXPECT_GT(cc->GetTransform().Position().z, 11.0f);
}

TEST_F(CharacterTest, NeverPushesDynamicBodiesUnlessAsked) {
    Ground();
    Rigidbody* crate = DynamicBox("Crate", {0, 0.5f, 2}, Vec3(1.0f), 10.0f);
    CharacterController* cc = Walker({0, 0.05f, 0});
    int hits = 0;
    cc->ColliderHit().Subscribe([&](const ControllerColliderHit& h) {
        if (h.rigidbody.Get() == crate) ++hits;
    });
    Steps(20);
    Walk(*cc, {0, 0, 3}, 60);
    EXPECT_NEAR(crate->GetTransform().Position().z, 2.0f, 0.01f);  // not shoved
    EXPECT_LT(cc->GetTransform().Position().z, 2.0f - 0.5f - 0.4f + 1e-3f);
    EXPECT_GT(hits, 0);
    cc->pushDynamicBodies = true;
    Walk(*cc, {0, 0, 3}, 60);
    EXPECT_GT(crate->GetTransform().Position().z, 2.5f);
}

TEST_F(CharacterTest, BodiesBumpIntoTheCapsuleAndOnesMovedIntoItArePushedOut) {
    Ground();
    CharacterController* cc = Walker({0, 0.05f, 0});
    Walk(*cc, Vec3(0.0f), 5);
    Vec3 standing = cc->GetTransform().Position();
    Rigidbody* ball = DynamicSphere("Ball", {-3, 1, 0}, 0.2f);
    ball->SetUseGravity(false);
    ball->SetVelocity({10, 0, 0});
    Walk(*cc, Vec3(0.0f), 50);
    EXPECT_LT(ball->GetTransform().Position().x, -0.4f);  // bounced off, did not pass through
    EXPECT_NEAR(glm::length(cc->GetTransform().Position() - standing), 0.0f, 1e-3f);
    // A crate put into the capsule: the capsule steps out of it, the crate stays.
    Rigidbody* crate = DynamicBox("Crate", {0.6f, 0.5f, 0}, Vec3(1.0f), 50.0f);
    crate->SetKinematic(true);
    Steps(1);
    cc->Move(Vec3(0.0f, -0.01f, 0.0f));
    EXPECT_NEAR(crate->GetTransform().Position().x, 0.6f, 1e-4f);
    EXPECT_LT(cc->GetTransform().Position().x, 0.6f - 0.5f - 0.4f + 0.01f);
}

TEST_F(CharacterTest, VelocityTeleportAndDisabledMoves) {
    Ground();
    CharacterController* cc = Walker({0, 0.05f, 0});
    Walk(*cc, Vec3(0.0f), 5);
    Walk(*cc, {2, 0, 0}, 10);
    EXPECT_NEAR(cc->Velocity().x, 2.0f, 0.05f);
    cc->Teleport({50, 3, 50});
    EXPECT_EQ(cc->GetTransform().Position(), Vec3(50, 3, 50));
    EXPECT_FALSE(cc->IsGrounded());
    EXPECT_EQ(cc->Velocity(), Vec3(0.0f));
    // Queries see the capsule where it was teleported to.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({50, 10, 50}, Vec3Down(), hit, 20.0f));
    EXPECT_EQ(hit.collider.Get(), cc);
    cc->SetEnabled(false);
    EXPECT_EQ(cc->Move({5, 0, 0}), CollisionFlags::None);
    EXPECT_EQ(cc->GetTransform().Position(), Vec3(50, 3, 50));
    EXPECT_FALSE(Physics::Raycast({50, 10, 50}, Vec3Down(), hit, 5.0f));
    cc->SetEnabled(true);
    EXPECT_EQ(cc->Move({NAN, 0, 0}), CollisionFlags::None);
    EXPECT_EQ(cc->GetTransform().Position(), Vec3(50, 3, 50));
}

TEST_F(CharacterTest, CrouchingChangesTheCapsuleAtTheNextMove) {
    Ground();
    StaticBox("Duct", {0, 1.6f + 0.5f, 5}, {4, 1, 4});  // underside at 1.6 m
    CharacterController* cc = Walker({0, 0.05f, 0});
    Walk(*cc, Vec3(0.0f), 5);
    Walk(*cc, {0, 0, 3}, 40);
    EXPECT_LT(cc->GetTransform().Position().z, 3.0f);  // too tall: blocked at the edge
    cc->height = 1.2f;
    cc->center = Vec3(0, 0.6f, 0);
    Walk(*cc, {0, 0, 3}, 40);
    EXPECT_GT(cc->GetTransform().Position().z, 4.0f);  // crouched, walks in
}

}  // namespace

// A capsule whose ground layers leave out the characters' layer, dropped onto a character's
// head: it is never grounded up there, slides off and lands on the ground beside it. With every
// layer as ground (the default) it stands on the head.
struct HeadCase {
    const char* name;
    Vec3 dropOffset;  // from the character's axis, at 4 m above the ground
    bool headIsGround;
};

class LandingOnAHead : public CharacterTest, public ::testing::WithParamInterface<HeadCase> {};

TEST_P(LandingOnAHead, SlidesOffUnlessCharactersAreGround) {
    constexpr int CharacterLayer = 9;
    Ground();
    CharacterController* npc = Walker({0, 0.05f, 0});
    npc->GetObject().SetLayer(CharacterLayer);
    Walk(*npc, Vec3(0.0f), 10);
    CharacterController* cc = Walker(Vec3(0, 4, 0) + GetParam().dropOffset);
    cc->GetObject().SetLayer(8);
    if (!GetParam().headIsGround) cc->groundLayers = LayerMask::AllLayers & ~(1 << CharacterLayer);

    bool groundedHigh = false;
    float vy = 0.0f;
    for (int i = 0; i < 100; ++i) {  // two seconds of a game controller's gravity
        if (cc->IsGrounded() && vy < 0.0f) vy = -2.0f;
        vy -= 9.81f * Dt;
        cc->Move(Vec3(0, vy, 0) * Dt);
        Steps(1);
        if (cc->IsGrounded() && cc->GetTransform().Position().y > 0.5f) groundedHigh = true;
    }
    const Vec3 p = cc->GetTransform().Position();
    EXPECT_TRUE(cc->IsGrounded());
    if (GetParam().headIsGround) {
        EXPECT_NEAR(p.y, 1.8f, 0.15f);
        return;
    }
    EXPECT_FALSE(groundedHigh);
    EXPECT_LT(p.y, 0.15f);
    EXPECT_GT(glm::length(Horizontal(p - npc->GetTransform().Position())), 0.8f - 0.05f);
    EXPECT_LT(npc->GetTransform().Position().y, 0.15f);  // the character was not pushed into the ground either
}

INSTANTIATE_TEST_SUITE_P(Drops, LandingOnAHead,
                         ::testing::Values(HeadCase{"OffCentre", {0.15f, 0, 0.1f}, false},
                                           HeadCase{"DeadCentre", {0, 0, 0}, false},
                                           HeadCase{"HeadsAreGround", {0.15f, 0, 0.1f}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CharacterTest, ACharacterThatIsNoGroundStillBlocksAWalk) {
    Ground();
    CharacterController* npc = Walker({0, 0.05f, 2});
    npc->GetObject().SetLayer(9);
    Walk(*npc, Vec3(0.0f), 10);
    CharacterController* cc = Walker({0, 0.05f, 0});
    cc->groundLayers = LayerMask::AllLayers & ~(1 << 9);
    Walk(*cc, Vec3(0, 0, 3), 60);
    const Vec3 p = cc->GetTransform().Position();
    EXPECT_LT(p.z, 2.0f - 0.8f + 1e-3f);
    EXPECT_GT(p.z, 2.0f - 0.8f - 0.15f);
    EXPECT_LT(p.y, 0.15f);
    EXPECT_TRUE(cc->IsGrounded());
}
