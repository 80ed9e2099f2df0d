// One police car's route update on the city's road network (1,496 waypoints of the default
// seed): the closest waypoint the car can drive on from, the closest one to the player, and the
// breadth-first route between them, as the driver runs it twice a second per car. Cars and
// players stand at random places of the city, each on or near a lane. Target: under 50 µs per
// update. BM_PursuitClosestScan is the closest-waypoint look-up done by walking every waypoint,
// for comparison with the grid.
#include <benchmark/benchmark.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "content/World/CityLayout.h"
#include "engine/Core/Engine.h"
#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Random.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "game/Systems/Pursuit/PursuitTrafficNodeGraph.h"
#include "game/Vehicles/Traffic/TrafficNode.h"

namespace {

using engine::Vec3;

struct CityNetwork {
    std::unique_ptr<engine::Engine> engine;
    game::PursuitTrafficNodeGraph* graph = nullptr;
    std::vector<Vec3> points;  // car and player places, near the lanes
    std::vector<Vec3> headings;

    CityNetwork() {
        engine::Log::SetEcho(false);
        engine::SceneManager::Reset();
        engine = std::make_unique<engine::Engine>();
        engine::Scene& scene = engine::SceneManager::Active();
        const content::CityLayout city = content::CityLayout::Generate();
        std::vector<game::TrafficNode*> made;
        for (const content::TrafficNodeData& d : city.trafficNodes) {
            engine::Object* o = scene.CreateObject("TrafficNode");
            o->GetTransform().SetPosition(d.position);
            made.push_back(o->AddComponent<game::TrafficNode>());
        }
        for (size_t i = 0; i < city.trafficNodes.size(); ++i) {
            for (const content::TrafficLink& l : city.trafficNodes[i].next) {
                made[i]->next.push_back({engine::Ref<game::TrafficNode>(made[static_cast<size_t>(l.node)]), l.weight});
            }
        }
        graph = scene.CreateObject("Graph")->AddComponent<game::PursuitTrafficNodeGraph>();
        graph->skipClosedLinks = true;
        engine::Random rng(42);
        for (int k = 0; k < 256; ++k) {
            const auto& d = city.trafficNodes[rng.NextBelow(static_cast<uint32_t>(city.trafficNodes.size()))];
            points.push_back(d.position + Vec3(rng.Range(-4.0f, 4.0f), 0, rng.Range(-4.0f, 4.0f)));
            headings.push_back(Vec3(d.direction.x, 0, d.direction.y));
        }
    }
};

CityNetwork& Network() {
    static CityNetwork n;
    return n;
}

void BM_PursuitRouteUpdate(benchmark::State& state) {
    CityNetwork& n = Network();
    std::vector<engine::Ref<game::TrafficNode>> route;
    route.reserve(64);
    size_t k = 0, found = 0, length = 0;
    for (auto _ : state) {
        const Vec3& car = n.points[k % n.points.size()];
        const Vec3& player = n.points[(k * 7 + 3) % n.points.size()];
        game::TrafficNode* start = n.graph->GetClosestNodeFacing(car, 80.0f, n.headings[k % n.points.size()]);
        game::TrafficNode* goal = n.graph->GetClosestNode(player, 80.0f);
        bool ok = start && goal &&
                  (n.graph->TryFindPathNear(start, player, 14.0f, route) || n.graph->TryFindPath(start, goal, route));
        found += ok;
        length += route.size();
        benchmark::DoNotOptimize(ok);
        ++k;
    }
    state.counters["waypoints"] = static_cast<double>(n.graph->Nodes().size());
    state.counters["routesFound"] = benchmark::Counter(static_cast<double>(found) / static_cast<double>(k));
    state.counters["meanRouteLength"] = static_cast<double>(length) / static_cast<double>(k);
}
BENCHMARK(BM_PursuitRouteUpdate)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_PursuitClosestGrid(benchmark::State& state) {
    CityNetwork& n = Network();
    size_t k = 0;
    for (auto _ : state) benchmark::DoNotOptimize(n.graph->GetClosestNode(n.points[k++ % n.points.size()], 80.0f));
}
BENCHMARK(BM_PursuitClosestGrid)->Unit(benchmark::kMicrosecond);

void BM_PursuitClosestScan(benchmark::State& state) {
    CityNetwork& n = Network();
    size_t k = 0;
    for (auto _ : state) {
        const Vec3& p = n.points[k++ % n.points.size()];
        const game::TrafficNode* best = nullptr;
        float bestD = std::numeric_limits<float>::infinity();
        for (const auto& ref : n.graph->Nodes()) {
            const Vec3 d = ref->GetTransform().Position() - p;
            const float d2 = glm::dot(d, d);
            if (d2 <= 6400.0f && d2 < bestD) bestD = d2, best = ref.Get();
        }
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_PursuitClosestScan)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
