// Agents in the crowd: walking, stopping, warping, leaving and joining, masks and costs.
#include <gtest/gtest.h>

#include "NavTestLayouts.h"
#include "engine/Core/Log.h"
#include "engine/Navigation/NavMeshSource.h"
#include "engine/Navigation/NavMeshSurface.h"

using namespace engine;
using namespace navtest;

namespace {

// Walks agents over small test meshes by stepping frames and checks where they end up and what
// they report about their path. Most tests install a layout, make agents on it and request a
// destination; the request stays pending until a step handles it, so checks before and after the
// first step differ. StepUntil then runs the crowd until a condition such as Arrived holds or the
// time runs out. Area costs set through NavMesh are shared by the agents, while masks and costs
// set on an agent are its own.
class NavMeshAgentTest : public NavFixture {
protected:
    // Distance is measured to the end of the path, so a partial path counts as arrived at its last
    // reachable point. An agent without a path reports 0 and would pass too, which is why tests
    // first assert that SetDestination succeeded.
    bool Arrived(const NavMeshAgent& a) {
        return !a.PathPending() && a.RemainingDistance() <= a.StoppingDistance() + 0.1f;
    }
};

}  // namespace

TEST_F(NavMeshAgentTest, WalksToItsDestinationAndStopsWithinTheStoppingDistance) {
    Install(WallLayout());
    NavMeshAgent* agent = MakeAgent({-6, 0, 0});
    ASSERT_TRUE(agent->IsOnNavMesh());
    agent->SetStoppingDistance(0.5f);
    ASSERT_TRUE(agent->SetDestination({6, 0, 0}));
    EXPECT_TRUE(agent->PathPending());
    EXPECT_FALSE(agent->HasPath());
    // While the request is pending the distance is infinite, not zero, so a simple "close enough?"
    // check cannot fire before the path exists.
    EXPECT_EQ(agent->RemainingDistance(), Infinity);
    Step();
    EXPECT_FALSE(agent->PathPending());
    ASSERT_TRUE(agent->HasPath());
    EXPECT_EQ(agent->PathStatus(), NavMeshPathStatus::Complete);
    const float start = agent->RemainingDistance();
    // The straight line from x -6 to 6 is only 12 long, so a figure above 19 shows the path goes
    // around.
    EXPECT_GT(start, 19.0f);  // round the wall

    // The distance left falls steadily while it walks.
    float last = start;
    bool turnedToward = false;
    for (int i = 0; i < 30; ++i) {
        StepSeconds(0.25f);
        float now = agent->RemainingDistance();
        if (now <= agent->StoppingDistance()) break;
        // The small allowance accepts slight rises, such as when the path is adjusted on the way,
        // but not walking backwards.
        EXPECT_LT(now, last + 0.05f);
        last = now;
        Vec3 v = Horizontal(agent->Velocity());
        // Direction means little at low speed, so facing is compared only above 1. A dot product
        // over 0.9 is within about 26 degrees, and one such moment is enough.
        if (glm::length(v) > 1.0f) {
            turnedToward |= glm::dot(agent->GetTransform().Forward(), glm::normalize(v)) > 0.9f;
        }
    }
    EXPECT_TRUE(turnedToward);
    // The loop may end as soon as the agent is inside the stopping distance, still moving, so
    // braking gets its own wait.
    EXPECT_TRUE(StepUntil(10.0f, [&] { return glm::length(agent->Velocity()) < 0.05f; }));
    EXPECT_LE(agent->RemainingDistance(), 0.5f);
    EXPECT_GT(agent->RemainingDistance(), 0.05f);  // it stopped short, not at the point
    EXPECT_LT(glm::length(agent->GetTransform().Position() - Vec3(6, 0, 0)), 0.6f);
    EXPECT_TRUE(agent->HasPath());  // arriving keeps the path
    EXPECT_LT(glm::length(agent->DesiredVelocity()), 0.01f);
}

// The "arrived yet?" answer from the path's first corners agrees with the whole remaining
// distance, on a slalom between five walls (a path of many corners), far from the end and near it.
TEST_F(NavMeshAgentTest, RemainingDistanceAtMostAgreesWithTheWholeDistance) {
    NavMeshBuildInput in;
    AddGround(in, 44.0f, NavMesh::WalkableArea);
    for (int i = 0; i < 5; ++i) {
        const float z = i % 2 == 0 ? -4.0f : 4.0f;  // gaps at alternate ends
        // Each wall is 36 long. Centred at z -4 it covers -22 to 14, so the way past is at high z;
        // centred at 4 it covers -14 to 22, and the way past is at low z.
        in.AddBox({-12.0f + 6.0f * static_cast<float>(i), 1.5f, z}, {1, 3, 36}, NavMesh::WalkableArea);
    }
    Install(in);
    NavMeshAgent* agent = MakeAgent({-18, 0, 0});
    ASSERT_TRUE(agent->IsOnNavMesh());
    ASSERT_TRUE(agent->SetDestination({18, 0, 0}));
    EXPECT_FALSE(agent->RemainingDistanceAtMost(1000.0f)) << "pending: infinitely far";
    Step();
    ASSERT_TRUE(agent->HasPath());
    for (int leg = 0; leg < 40; ++leg) {
        Step();
        const float rem = agent->RemainingDistance();
        // Thresholds on both sides of the true answer: for 10 left they are 0, 5, 9.8, 10.2 and
        // 20. The agent walks on during the steps below, so the expected answer is worked out anew
        // each time.
        for (float d : {0.0f, rem * 0.5f, rem - 0.2f, rem + 0.2f, rem * 2.0f}) {
            Step();  // a new frame: nothing cached
            // Used only in the failure message. Another step follows before the comparison, so the
            // printed distance can be one step older than the one compared.
            const float now = agent->RemainingDistance();
            Step();
            EXPECT_EQ(agent->RemainingDistanceAtMost(d), agent->RemainingDistance() <= d)
                << "leg " << leg << ", distance " << d << " of " << now;
        }
        if (rem < 0.5f) break;
        StepSeconds(1.0f);
    }
    // Without this, an agent stuck at the start would pass every comparison above.
    EXPECT_GT(agent->GetTransform().Position().x, 10.0f) << "it walked the slalom";
}

TEST_F(NavMeshAgentTest, DestinationsThatCannotBeRequested) {
    Install(IslandLayout());
    NavMeshAgent* off = MakeAgent({50, 0, 50}, "Off");
    EXPECT_FALSE(off->IsOnNavMesh());
    // Refused because the agent itself is off the mesh. A refused request must leave nothing
    // pending, or a caller would wait for a path that never comes.
    EXPECT_FALSE(off->SetDestination({0, 0, 0}));
    EXPECT_FALSE(off->PathPending());

    NavMeshAgent* agent = MakeAgent({-10, 0, -10});
    ASSERT_TRUE(agent->IsOnNavMesh());
    EXPECT_FALSE(agent->SetDestination({80, 0, 0}));  // no mesh near the target
    EXPECT_FALSE(agent->SetDestination({std::nanf(""), 0, 0}));
    EXPECT_FALSE(agent->PathPending());

    // The platform top is mesh but out of reach: a partial path to its foot.
    ASSERT_TRUE(agent->SetDestination(IslandTop));
    Step();
    ASSERT_TRUE(agent->HasPath());
    EXPECT_EQ(agent->PathStatus(), NavMeshPathStatus::Partial);
    EXPECT_TRUE(StepUntil(15.0f, [&] { return Arrived(*agent); }));
    // A height near 0 shows it stopped on the ground beside the platform and was not lifted onto
    // it.
    EXPECT_NEAR(agent->GetTransform().Position().y, 0.0f, 0.15f);
    EXPECT_LT(glm::length(Horizontal(agent->GetTransform().Position() - IslandTop)), 5.0f);
}

TEST_F(NavMeshAgentTest, StoppedKeepsThePathAndResumes) {
    Install(WallLayout());
    NavMeshAgent* agent = MakeAgent({-6, 0, 0});
    ASSERT_TRUE(agent->SetDestination({6, 0, 0}));
    StepSeconds(1.0f);
    const float before = agent->RemainingDistance();
    agent->SetStopped(true);
    StepSeconds(1.0f);  // time to brake
    const Vec3 halted = agent->GetTransform().Position();
    StepSeconds(1.0f);
    EXPECT_LT(glm::length(agent->GetTransform().Position() - halted), 0.02f);
    EXPECT_LT(glm::length(agent->Velocity()), 0.02f);
    EXPECT_TRUE(agent->IsStopped());
    EXPECT_TRUE(agent->HasPath());
    EXPECT_EQ(agent->PathStatus(), NavMeshPathStatus::Complete);
    // Braking still covers some ground, so the distance drops a little. Staying above 5 shows it
    // is the real distance left and not a value reset by stopping.
    EXPECT_LT(agent->RemainingDistance(), before);
    EXPECT_GT(agent->RemainingDistance(), 5.0f);

    agent->SetStopped(false);
    EXPECT_TRUE(StepUntil(15.0f, [&] { return Arrived(*agent); }));
    EXPECT_LT(glm::length(agent->GetTransform().Position() - Vec3(6, 0, 0)), 0.3f);
}

TEST_F(NavMeshAgentTest, WarpMovesAtOnceAndDropsThePath) {
    Install(WallLayout());
    NavMeshAgent* agent = MakeAgent({-6, 0, 0});
    ASSERT_TRUE(agent->SetDestination({6, 0, 0}));
    StepSeconds(0.5f);
    ASSERT_TRUE(agent->Warp({8, 0.3f, -9}));
    EXPECT_TRUE(agent->IsOnNavMesh());
    EXPECT_FALSE(agent->HasPath());
    EXPECT_FALSE(agent->PathPending());
    // Zero, unlike the infinity of a pending request: there is no path left to walk.
    EXPECT_EQ(agent->RemainingDistance(), 0.0f);
    EXPECT_LT(glm::length(agent->GetTransform().Position() - Vec3(8, 0, -9)), 0.15f);  // on the surface
    // The transform and the crowd's own position must agree right after the call, with no step in
    // between.
    EXPECT_LT(glm::length(agent->NextPosition() - agent->GetTransform().Position()), 1e-4f);
    StepSeconds(0.5f);
    // Stepping on checks that the dropped path no longer pulls the agent back towards its old
    // destination.
    EXPECT_LT(glm::length(agent->GetTransform().Position() - Vec3(8, 0, -9)), 0.15f);  // stays

    const Vec3 here = agent->GetTransform().Position();
    EXPECT_FALSE(agent->Warp({60, 0, 0}));  // no mesh there: nothing changes
    EXPECT_TRUE(agent->IsOnNavMesh());
    // Compared exactly: a refused warp must not write the transform at all, not even to snap it.
    EXPECT_EQ(agent->GetTransform().Position(), here);

    // Warping is how an agent that started off the mesh gets onto it.
    NavMeshAgent* off = MakeAgent({0, 0, 40}, "Off");
    EXPECT_FALSE(off->IsOnNavMesh());
    ASSERT_TRUE(off->Warp({0, 0, 12}));
    EXPECT_TRUE(off->IsOnNavMesh());
    EXPECT_TRUE(off->SetDestination({0, 0, -12}));
}

TEST_F(NavMeshAgentTest, DisabledAgentLeavesTheCrowdAndComesBackOnEnable) {
    Install(WallLayout());
    NavMeshAgent* a = MakeAgent({-6, 0, 0}, "A");
    NavMeshAgent* b = MakeAgent({-6, 0, 3}, "B");
    ASSERT_TRUE(a->SetDestination({6, 0, 0}));
    ASSERT_TRUE(b->SetDestination({6, 0, 3}));
    StepSeconds(1.0f);
    EXPECT_EQ(World().AgentsOnNavMesh(), 2);

    a->SetEnabled(false);
    EXPECT_EQ(World().AgentCount(), 1);
    EXPECT_EQ(World().AgentsOnNavMesh(), 1);
    EXPECT_FALSE(a->IsOnNavMesh());
    EXPECT_FALSE(a->HasPath());
    EXPECT_FALSE(a->SetDestination({6, 0, 0}));
    // The transform no longer follows the crowd; the other agent walks on.
    const Vec3 parked = a->GetTransform().Position();
    const float bLeft = b->RemainingDistance();
    StepSeconds(1.0f);
    // Exact equality, because any leftover link to the crowd would shift it slightly. B's progress
    // in the next check shows the crowd really ran meanwhile.
    EXPECT_EQ(a->GetTransform().Position(), parked);
    EXPECT_LT(b->RemainingDistance(), bLeft - 1.0f);

    // Moved while disabled: it rejoins where the object is now, without a path.
    a->GetTransform().SetPosition({-10, 0, -10});
    a->SetEnabled(true);
    EXPECT_TRUE(a->IsOnNavMesh());
    EXPECT_EQ(World().AgentsOnNavMesh(), 2);
    EXPECT_FALSE(a->HasPath());
    // The place comes from the transform as it is at enabling, not from where the agent stood in
    // the crowd when it was disabled.
    EXPECT_LT(glm::length(a->NextPosition() - Vec3(-10, 0, -10)), 0.15f);
    ASSERT_TRUE(a->SetDestination({-10, 0, 10}));
    EXPECT_TRUE(StepUntil(15.0f, [&] { return Arrived(*a); }));

    // The object switched off leaves the crowd too; destroying it is safe with a request queued.
    b->GetObject().SetActive(false);
    EXPECT_EQ(World().AgentsOnNavMesh(), 1);
    // No step follows before the object is destroyed, so this request is still waiting when its
    // agent disappears.
    ASSERT_TRUE(a->SetDestination({6, 0, 0}));
    Destroy(&a->GetObject());
    Step(2);
    EXPECT_EQ(World().AgentCount(), 0);
}

TEST_F(NavMeshAgentTest, MovingTheObjectByHandMovesTheAgentAndKeepsItsDestination) {
    Install(WallLayout());
    NavMeshAgent* agent = MakeAgent({-6, 0, 0});
    ASSERT_TRUE(agent->SetDestination({-6, 0, 12}));
    StepSeconds(0.5f);
    agent->GetTransform().SetPosition({10, 0, 0});
    Step();
    // The agent already walks on during this step, hence the wide tolerance.
    EXPECT_LT(std::abs(agent->NextPosition().x - 10.0f), 0.5f);
    // Unlike Warp, moving the transform keeps the destination, and the agent then walks there from
    // its new place.
    EXPECT_TRUE(agent->HasPath());
    EXPECT_TRUE(StepUntil(20.0f, [&] { return Arrived(*agent); }));
    EXPECT_LT(glm::length(agent->GetTransform().Position() - Vec3(-6, 0, 12)), 0.3f);

    // With position updates off the transform is the game's and the agent ignores it.
    agent->SetUpdatePosition(false);
    agent->GetTransform().SetPosition({0, 5, 0});
    StepSeconds(0.5f);
    // The separation holds both ways: the agent stays at its destination, and the transform keeps
    // the height of 5 that no mesh has.
    EXPECT_LT(glm::length(agent->NextPosition() - Vec3(-6, 0, 12)), 0.3f);
    EXPECT_EQ(agent->GetTransform().Position(), Vec3(0, 5, 0));
}

TEST_F(NavMeshAgentTest, AreaMaskKeepsTheAgentOffTheRoad) {
    Install(StreetLayout());
    NavMeshAgent* agent = MakeAgent({-10, 0, 0});
    agent->SetAreaMask(~Bit(Road));
    ASSERT_TRUE(agent->SetDestination({10, 0, 0}));
    Step();
    // The crosswalk is a separate area that this mask still allows, so the far side can be reached
    // without touching the road.
    EXPECT_EQ(agent->PathStatus(), NavMeshPathStatus::Complete);
    EXPECT_TRUE(StepUntil(30.0f, [&] {
        // Sits inside the condition so the position is tested throughout the walk; a look at the
        // end point alone would miss a shortcut over the road.
        EXPECT_FALSE(OnRoad(agent->GetTransform().Position(), 0.1f));
        return Arrived(*agent);
    }));
    EXPECT_LT(glm::length(agent->GetTransform().Position() - Vec3(10, 0, 0)), 0.3f);

    // Without the crosswalk either, the far side is out of reach.
    agent->SetAreaMask(~(Bit(Road) | Bit(Crosswalk)));
    ASSERT_TRUE(agent->SetDestination({-10, 0, 0}));
    Step(2);
    EXPECT_EQ(agent->PathStatus(), NavMeshPathStatus::Partial);
}

TEST_F(NavMeshAgentTest, OwnRoadCostMakesOneAgentPreferTheSidewalk) {
    Install(StreetLayout());
    NavMeshAgent* careful = MakeAgent({-10, 0, 0}, "Careful");
    NavMeshAgent* hasty = MakeAgent({-10, 0, -3}, "Hasty");
    careful->SetAreaCost(Road, 10.0f);
    EXPECT_EQ(careful->GetAreaCost(Road), 10.0f);
    EXPECT_EQ(hasty->GetAreaCost(Road), 1.0f);
    ASSERT_TRUE(careful->SetDestination({10, 0, 0}));
    ASSERT_TRUE(hasty->SetDestination({10, 0, -3}));
    Step();
    // One filter for the careful agent's own cost table and one for the global costs that the
    // hasty agent uses.
    EXPECT_EQ(World().FilterSlotsInUse(), 2);
    bool hastyOnRoad = false;
    EXPECT_TRUE(StepUntil(30.0f, [&] {
        EXPECT_FALSE(OnRoad(careful->GetTransform().Position(), 0.1f));
        hastyOnRoad |= OnRoad(hasty->GetTransform().Position());
        return Arrived(*careful) && Arrived(*hasty);
    }));
    EXPECT_TRUE(hastyOnRoad);

    // Back to the global costs: the two share one filter again, and a global change reaches both.
    careful->ResetAreaCosts();
    Step();
    // Slots are counted after a step, once the reset table has been taken into account and both
    // agents need the same filter.
    EXPECT_EQ(World().FilterSlotsInUse(), 1);
    NavMesh::SetAreaCost(Road, 10.0f);
    EXPECT_EQ(hasty->GetAreaCost(Road), 10.0f);
    ASSERT_TRUE(hasty->SetDestination({-10, 0, -3}));
    EXPECT_TRUE(StepUntil(30.0f, [&] {
        EXPECT_FALSE(OnRoad(hasty->GetTransform().Position(), 0.1f));
        return Arrived(*hasty);
    }));
}

TEST_F(NavMeshAgentTest, MoreCostTablesThanFiltersShareTheNearestWithoutBreakingMasks) {
    Install(StreetLayout());
    LogCapture log;
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 20; ++i) {
        NavMeshAgent* a = MakeAgent({-10, 0, -18.0f + 1.5f * static_cast<float>(i)});
        a->SetAreaCost(Sidewalk, 1.0f + static_cast<float>(i));  // 20 distinct tables
        agents.push_back(a);
    }
    // Should this agent have to share a cost filter with another, its own mask must still hold;
    // the walk below checks that it never enters the road.
    agents.back()->SetAreaMask(~Bit(Road));
    for (NavMeshAgent* a : agents) ASSERT_TRUE(a->SetDestination(a->GetTransform().Position() + Vec3(20, 0, 0)));
    Step();
    // Twenty tables for sixteen slots, so four agents have to make do with a filter whose costs
    // are not exactly theirs.
    EXPECT_EQ(World().FilterSlotsInUse(), 16);
    // One warning for the whole crowd, not one for each agent left without a filter.
    EXPECT_EQ(log.CountContaining("distinct area cost tables"), 1);
    for (NavMeshAgent* a : agents) EXPECT_TRUE(a->HasPath());
    NavMeshAgent* masked = agents.back();
    EXPECT_TRUE(StepUntil(30.0f, [&] {
        EXPECT_FALSE(OnRoad(masked->GetTransform().Position(), 0.1f));
        return Arrived(*masked);
    }));
    // When agents leave, the borrowers get filters of their own.
    for (int i = 0; i < 10; ++i) agents[static_cast<size_t>(i)]->SetEnabled(false);
    Step();
    // Ten agents remain with ten different tables, which now fit, so none has to share.
    EXPECT_EQ(World().FilterSlotsInUse(), 10);
}

TEST_F(NavMeshAgentTest, AgentsMeetingAtACornerGetPastEachOther) {
    // With roads dear, paths cross at the crosswalk and run along its edge: two agents take it
    // from either side, and a third stands right on a corner of their paths.
    NavMesh::SetAreaCost(Road, 10.0f);
    NavMeshData* mesh = Install(StreetLayout());
    NavMeshPath path;
    ASSERT_TRUE(mesh->CalculatePath({-10, 0, 0}, {10, 0, 0}, NavMesh::AllAreas, path));
    // With three or more corners, corners[1] is a real turn between the start and the end, which
    // is where the bystander is placed.
    ASSERT_GE(path.corners.size(), 3u);
    NavMeshAgent* bystander = MakeAgent(path.corners[1], "Bystander");
    NavMeshAgent* east = MakeAgent({-10, 0, 0}, "East");
    NavMeshAgent* west = MakeAgent({10, 0, 0}, "West");
    ASSERT_TRUE(east->SetDestination({10, 0, 0}));
    ASSERT_TRUE(west->SetDestination({-10, 0, 0}));
    EXPECT_TRUE(StepUntil(30.0f, [&] { return Arrived(*east) && Arrived(*west); }));
    EXPECT_LT(glm::length(Horizontal(east->GetTransform().Position() - Vec3(10, 0, 0))), 0.3f);
    EXPECT_LT(glm::length(Horizontal(west->GetTransform().Position() - Vec3(-10, 0, 0))), 0.3f);
    // The bystander has no destination and may be pushed aside by the others, but it must not be
    // pushed off the mesh.
    EXPECT_TRUE(bystander->IsOnNavMesh());
}

TEST_F(NavMeshAgentTest, CrowdGrowsWithoutLosingPaths) {
    Install(WallLayout());
    // Set before the first agent is made, so the four agents below fill the crowd exactly and the
    // next one forces it to grow.
    World().SetInitialCapacity(4);
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 4; ++i) {
        agents.push_back(MakeAgent({-10, 0, -6.0f + 1.5f * static_cast<float>(i)}));
        ASSERT_TRUE(agents.back()->SetDestination({10, 0, -6.0f + 1.5f * static_cast<float>(i)}));
    }
    StepSeconds(0.5f);
    EXPECT_EQ(World().CrowdCapacity(), 4);
    std::vector<float> left;
    for (NavMeshAgent* a : agents) left.push_back(a->RemainingDistance());
    for (int i = 0; i < 6; ++i) agents.push_back(MakeAgent({-12, 0, 12.0f - 1.5f * static_cast<float>(i)}));
    // Ten agents fit in neither 4 nor 8 places.
    EXPECT_EQ(World().CrowdCapacity(), 16);
    EXPECT_EQ(World().AgentsOnNavMesh(), 10);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(agents[i]->HasPath());
        // No step has run since the crowd grew, so the paths must have been carried over as they
        // were; asking for them again would show as pending here.
        EXPECT_FALSE(agents[i]->PathPending());
        EXPECT_NEAR(agents[i]->RemainingDistance(), left[i], 0.3f);
    }
    EXPECT_TRUE(StepUntil(20.0f, [&] {
        for (size_t i = 0; i < 4; ++i) {
            if (!Arrived(*agents[i])) return false;
        }
        return true;
    }));
}

TEST_F(NavMeshAgentTest, AgentsEnabledBeforeTheBuildJoinWhenTheMeshArrives) {
    Create("Ground")->AddComponent<NavMeshSource>()->SetBox({0, -0.1f, 0}, {20, 0.2f, 20}, NavMesh::WalkableArea);
    NavMeshAgent* agent = MakeAgent({2, 0.5f, 2});
    // With no mesh yet the agent is enabled but waits outside the crowd, and it must join later
    // without being enabled again.
    EXPECT_FALSE(agent->IsOnNavMesh());
    Create("Nav")->AddComponent<NavMeshSurface>()->settings = TestSettings();
    Step();
    ASSERT_TRUE(agent->IsOnNavMesh());
    EXPECT_NEAR(agent->GetTransform().Position().y, 0.0f, 0.15f);  // snapped to the surface
    EXPECT_TRUE(agent->SetDestination({-5, 0, -5}));

    // A rebuilt mesh keeps the agent walking to the same destination.
    GetScene().FindObjectOfType<NavMeshSurface>()->BuildNavMesh();
    EXPECT_TRUE(agent->IsOnNavMesh());
    // No step has run since SetDestination, so the request was still queued when the mesh was
    // replaced. It must survive the rebuild and be answered on the new mesh.
    EXPECT_TRUE(agent->PathPending());
    EXPECT_TRUE(StepUntil(15.0f, [&] { return Arrived(*agent); }));
    EXPECT_LT(glm::length(agent->GetTransform().Position() - Vec3(-5, 0, -5)), 0.3f);
}

TEST_F(NavMeshAgentTest, TuningIsClampedAndNonFiniteValuesRefused) {
    Install(WallLayout());
    NavMeshAgent* agent = MakeAgent({-6, 0, 0});
    LogCapture log;
    agent->SetSpeed(-3.0f);
    EXPECT_EQ(agent->Speed(), 0.0f);
    agent->SetSpeed(std::nanf(""));
    // A negative speed is clamped to 0, while NaN is refused and leaves the previous value, here
    // also 0.
    EXPECT_EQ(agent->Speed(), 0.0f);
    agent->SetStoppingDistance(-1.0f);
    EXPECT_EQ(agent->StoppingDistance(), 0.0f);
    agent->SetAreaCost(Road, 0.0f);
    // A cost below 1 is raised to 1.
    EXPECT_EQ(agent->GetAreaCost(Road), 1.0f);
    agent->SetAreaCost(40, 2.0f);
    // Of the five out-of-range or non-finite calls above, only two log a warning; the others are
    // corrected or refused silently.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    // A speed of zero does not move it anywhere.
    ASSERT_TRUE(agent->SetDestination({-6, 0, 10}));
    StepSeconds(1.0f);
    EXPECT_LT(glm::length(Horizontal(agent->GetTransform().Position() - Vec3(-6, 0, 0))), 0.05f);
    agent->SetSpeed(5.0f);
    // The destination accepted at speed 0 is still in force, so raising the speed is enough to
    // start walking without a new request.
    EXPECT_TRUE(StepUntil(10.0f, [&] { return Arrived(*agent); }));
}
