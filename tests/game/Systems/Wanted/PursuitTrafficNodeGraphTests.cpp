// The police cars' view of the traffic network: breadth-first routes over the waypoint links
// (fewest links, direction as linked, start equal to goal, unreachable goals), closest waypoint
// look-ups through the grid agreeing with a walk over every waypoint (ties to the first found),
// the heading at a waypoint, and the one-instance rule.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/Core/Log.h"
#include "engine/Core/Random.h"
#include "game/Systems/Pursuit/PursuitTrafficNodeGraph.h"
#include "game/Vehicles/Traffic/TrafficNode.h"
#include "support/SceneFixture.h"

namespace {

using engine::Vec3;
using game::PursuitTrafficNodeGraph;
using game::TrafficNode;

class PursuitNodeGraphTest : public testing_support::SceneFixture {
protected:
    TrafficNode* Node(const std::string& name, Vec3 at) {
        engine::Object* o = Create(name.c_str());
        o->GetTransform().SetPosition(at);
        auto* n = o->AddComponent<TrafficNode>();
        nodes.push_back(n);
        return n;
    }
    static void Link(TrafficNode* from, TrafficNode* to, int weight = 1) { from->next.push_back({engine::Ref<TrafficNode>(to), weight}); }
    PursuitTrafficNodeGraph* MakeGraph() {
        graph = Create("Graph")->AddComponent<PursuitTrafficNodeGraph>();
        return graph;
    }
    std::vector<std::string> Route(TrafficNode* a, TrafficNode* b, bool* found = nullptr) {
        std::vector<engine::Ref<TrafficNode>> r;
        const bool ok = graph->TryFindPath(a, b, r);
        if (found) *found = ok;
        std::vector<std::string> names;
        for (const auto& n : r) names.emplace_back(n->GetObject().Name());
        return names;
    }
    // The rule the grid must keep: the smallest 3D distance within the limit, the first found
    // on a tie.
    TrafficNode* ClosestByWalk(const Vec3& p, float maxDistance) const {
        TrafficNode* best = nullptr;
        float bestD = std::numeric_limits<float>::infinity();
        for (const auto& ref : graph->Nodes()) {
            const float d = glm::length(ref->GetTransform().Position() - p);
            if (maxDistance > 0 && d > maxDistance) continue;
            if (d < bestD) bestD = d, best = ref.Get();
        }
        return best;
    }

    std::vector<TrafficNode*> nodes;
    PursuitTrafficNodeGraph* graph = nullptr;
};

TEST_F(PursuitNodeGraphTest, RoutesTakeTheFewestLinksInTheLinkedDirection) {
    // A long way round A-B-C-D-E and a short cut A-X-E; a one-way link E->F; G stands alone.
    TrafficNode* a = Node("A", {0, 0, 0});
    TrafficNode* b = Node("B", {10, 0, 0});
    TrafficNode* c = Node("C", {20, 0, 0});
    TrafficNode* d = Node("D", {30, 0, 0});
    TrafficNode* e = Node("E", {40, 0, 0});
    TrafficNode* x = Node("X", {20, 0, 60});  // far out: the shortest route is not the fewest links
    TrafficNode* f = Node("F", {50, 0, 0});
    TrafficNode* g = Node("G", {0, 0, 50});
    Link(a, b), Link(b, c), Link(c, d), Link(d, e);
    Link(a, x, 0);  // weights are ignored: a closed lane is still a road for the police
    Link(x, e);
    Link(e, f);
    MakeGraph();

    bool found = false;
    EXPECT_EQ(Route(a, e, &found), (std::vector<std::string>{"A", "X", "E"}));
    EXPECT_TRUE(found);
    EXPECT_EQ(Route(a, f), (std::vector<std::string>{"A", "X", "E", "F"}));
    EXPECT_EQ(Route(b, e), (std::vector<std::string>{"B", "C", "D", "E"}));
    EXPECT_EQ(Route(c, c, &found), (std::vector<std::string>{"C"})) << "start equals goal";
    EXPECT_TRUE(found);

    struct Miss {
        TrafficNode* from;
        TrafficNode* to;
        const char* why;
    };
    for (const Miss& m : {Miss{f, e, "a link in the wrong direction"}, Miss{e, a, "no way back"},
                          Miss{a, g, "a waypoint nothing links to"}, Miss{a, nullptr, "no goal"},
                          Miss{nullptr, a, "no start"}}) {
        EXPECT_TRUE(Route(m.from, m.to, &found).empty()) << m.why;
        EXPECT_FALSE(found) << m.why;
    }
    // A waypoint added after the graph was built is not indexed, and links to it are skipped.
    TrafficNode* late = Node("Late", {5, 0, 5});
    Link(a, late), Link(late, g);
    EXPECT_FALSE(Route(a, g, &found).size()) << "through an unindexed waypoint";
    EXPECT_FALSE(Route(late, a, &found).size());
    graph->Rebuild();
    EXPECT_EQ(Route(a, g), (std::vector<std::string>{"A", "Late", "G"}));
    // Closed links are roads to the search unless the content says otherwise.
    graph->skipClosedLinks = true;
    EXPECT_EQ(Route(a, e), (std::vector<std::string>{"A", "B", "C", "D", "E"})) << "the short cut is closed";
    graph->skipClosedLinks = false;
    // A destroyed waypoint on the short cut: the long way is taken.
    engine::Destroy(&x->GetObject());
    Step();
    EXPECT_EQ(Route(a, e), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
}

TEST_F(PursuitNodeGraphTest, RepeatedSearchesReuseTheirMarks) {
    // Thousands of searches over a ring keep finding the same routes: the stamps never let an
    // old search's marks block a new one.
    std::vector<TrafficNode*> ring;
    for (int i = 0; i < 20; ++i) ring.push_back(Node("R" + std::to_string(i), {i * 10.0f, 0, 0}));
    for (int i = 0; i < 20; ++i) Link(ring[static_cast<size_t>(i)], ring[static_cast<size_t>((i + 1) % 20)]);
    MakeGraph();
    for (int k = 0; k < 3000; ++k) {
        const int from = k % 20, to = (k * 7) % 20;
        std::vector<engine::Ref<TrafficNode>> r;
        ASSERT_TRUE(graph->TryFindPath(ring[static_cast<size_t>(from)], ring[static_cast<size_t>(to)], r));
        ASSERT_EQ(static_cast<int>(r.size()), (to - from + 20) % 20 + 1) << from << " -> " << to;
    }
}

TEST_F(PursuitNodeGraphTest, ClosestWaypointThroughTheGridMatchesAWalkOverAll) {
    engine::Random rng(7);
    for (int i = 0; i < 300; ++i) {
        Node("N" + std::to_string(i), {rng.Range(-400.0f, 400.0f), rng.Range(-2.0f, 6.0f), rng.Range(-400.0f, 400.0f)});
    }
    // Exact ties, away from the others: two waypoints the same distance from a point on either
    // side of a cell border, and two on top of each other.
    TrafficNode* tieFirst = Node("TieFirst", {-5, 0, 1000});
    Node("TieSecond", {5, 0, 1000});
    TrafficNode* twinFirst = Node("TwinFirst", {600, 0, 600});
    Node("TwinSecond", {600, 0, 600});
    MakeGraph();
    EXPECT_EQ(graph->GetClosestNode({0, 0, 1000}, 20), tieFirst);
    EXPECT_EQ(graph->GetClosestNode({601, 0, 601}, 5), twinFirst);
    EXPECT_EQ(graph->GetClosestNode({601, 0, 601}, 0), twinFirst) << "no limit";
    for (int k = 0; k < 400; ++k) {
        const Vec3 p(rng.Range(-700.0f, 700.0f), rng.Range(-5.0f, 5.0f), rng.Range(-700.0f, 700.0f));
        const float limit = k % 4 == 0 ? 0.0f : rng.Range(1.0f, 120.0f);
        ASSERT_EQ(graph->GetClosestNode(p, limit), ClosestByWalk(p, limit)) << p.x << " " << p.z << " within " << limit;
    }
    // Height counts: a waypoint straight above is farther than one a little to the side.
    TrafficNode* low = Node("Low", {900, 0, 900});
    Node("High", {900, 30, 900.5f});
    graph->Rebuild();
    EXPECT_EQ(graph->GetClosestNode({900, 0, 901}, 10), low);
    EXPECT_EQ(graph->GetClosestNode({900, 20, 900}, 5), nullptr) << "both beyond 5 m in 3D";
    EXPECT_EQ(graph->GetClosestNode({5000, 0, 5000}, 80), nullptr) << "far outside the grid";
    EXPECT_EQ(graph->GetClosestNode({NAN, 0, 0}, 80), nullptr);
}

TEST_F(PursuitNodeGraphTest, HeadingFollowsTheFirstLinkThatLeadsAway) {
    TrafficNode* a = Node("A", {0, 0, 0});
    TrafficNode* above = Node("Above", {0, 5, 0});  // straight overhead: no horizontal direction
    TrafficNode* east = Node("East", {10, 3, 0});
    TrafficNode* north = Node("North", {0, 0, 10});
    Link(a, above), Link(a, east, 0), Link(a, north, 5);
    TrafficNode* alone = Node("Alone", {50, 0, 0});
    alone->GetTransform().SetRotation(engine::Euler(0, -90, 0));
    MakeGraph();
    const Vec3 h = graph->GetForwardForNode(a);
    EXPECT_NEAR(h.x, 1.0f, 1e-5f) << "the first usable link, whatever its weight";
    EXPECT_NEAR(h.y, 0.0f, 1e-5f);
    const Vec3 own = graph->GetForwardForNode(alone);
    EXPECT_NEAR(own.x, -1.0f, 1e-4f) << "no link: the waypoint's own forward";
    const Vec3 none = graph->GetForwardForNode(nullptr);
    EXPECT_EQ(none, Vec3(0, 0, 1));
    (void)north;
}

TEST_F(PursuitNodeGraphTest, ASecondGraphWarnsAndStaysIdle) {
    Node("A", {0, 0, 0});
    PursuitTrafficNodeGraph* first = MakeGraph();
    engine::LogCapture capture;
    auto* second = Create("Second")->AddComponent<PursuitTrafficNodeGraph>();
    EXPECT_EQ(PursuitTrafficNodeGraph::Instance(), first);
    EXPECT_TRUE(second->Nodes().empty());
    EXPECT_TRUE(capture.Contains("[PursuitTrafficNodeGraph] Duplicate instance, using the first one."));
    engine::Destroy(&first->GetObject());
    Step();
    EXPECT_EQ(PursuitTrafficNodeGraph::Instance(), nullptr);
}

}  // namespace
