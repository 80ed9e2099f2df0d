// Navigation costs on the NavTest city (240 m x 240 m): the navmesh build, and one crowd frame
// for 50, 200 and 400 walking agents, ours (NavigationWorld with NavMeshAgents on objects) next
// to a bare Detour crowd with the same agents, so the figures show what our layer adds.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "content/TestScenes/NavTestScene.h"
#include "engine/Core/Log.h"
#include "engine/Core/Random.h"
#include "engine/Core/Scene.h"
#include "engine/Navigation/CrowdBaseline.h"
#include "engine/Navigation/NavMesh.h"
#include "engine/Navigation/NavMeshAgent.h"
#include "engine/Navigation/NavMeshBuilder.h"
#include "engine/Navigation/NavMeshData.h"
#include "engine/Navigation/NavigationWorld.h"

namespace {

using engine::Vec3;

// Both crowds advance by this fixed step, so an iteration simulates the same time on a fast or
// slow machine.
constexpr float Dt = 1.0f / 60.0f;
constexpr int RetargetEvery = 30;  // frames between arrival checks, the same for both crowds

// Both crowd benchmarks get their mesh here, from the same input and default settings, so they
// walk the same ground. Log echo is off to keep build messages out of the results.
std::unique_ptr<engine::NavMeshData> CityMesh() {
    engine::Log::SetEcho(false);
    return engine::NavMeshBuilder::Build(content::MakeNavTestCityInput(content::NavTestCity{}),
                                         engine::NavMeshBuildSettings{});
}

// Draws points in a square centred on the origin until one lies near enough to the mesh, and
// returns the point found on the mesh, not the one drawn. The mesh must have walkable ground
// inside the square, or the loop does not end.
Vec3 RandomPoint(const engine::NavMeshData& mesh, engine::Random& rng) {
    const float h = content::NavTestCity{}.Extent() * 0.5f;
    for (;;) {
        engine::NavMeshHit hit;
        // Braced arguments are evaluated left to right, so x is drawn before z and a given seed
        // repeats the same points.
        if (mesh.SamplePosition({rng.Range(-h, h), 0.2f, rng.Range(-h, h)}, hit, 2.0f, engine::NavMesh::AllAreas)) {
            return hit.position;
        }
    }
}

void BM_NavMeshBuildCity(benchmark::State& state) {
    engine::Log::SetEcho(false);
    // The input is made once outside the timed loop, so only the build is measured.
    const auto input = content::MakeNavTestCityInput(content::NavTestCity{});
    engine::NavMeshBuildSettings settings;
    settings.threads = static_cast<int>(state.range(0));
    int polygons = 0;
    for (auto _ : state) {
        auto mesh = engine::NavMeshBuilder::Build(input, settings);
        // A null mesh is reported as 0 polygons.
        polygons = mesh ? mesh->Stats().polygons : 0;
        benchmark::DoNotOptimize(mesh.get());
    }
    state.counters["polygons"] = polygons;
    state.counters["boxes"] = static_cast<double>(input.boxes.size());
}
// Argument: build threads (0: as many as the machine offers, up to 4).
BENCHMARK(BM_NavMeshBuildCity)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Calls the navigation world's PostUpdate directly, without an engine frame around it, so other
// systems stay out of the timing.
void BM_CrowdOurs(benchmark::State& state) {
    // Equal costs, as the bare crowd has them.
    engine::NavMesh::ResetAreas();
    const int count = static_cast<int>(state.range(0));
    engine::Scene scene("Bench");
    auto& world = scene.GetOrAddSystem<engine::NavigationWorld>();
    world.SetNavMesh(CityMesh());
    // The same capacity as the bare crowd gets, and above the largest run of 400 agents.
    world.SetInitialCapacity(512);
    const engine::NavMeshData& mesh = *world.Mesh();
    // The bare crowd uses the same seed and the same draw order, position and then destination for
    // each agent, so both start with identical journeys.
    engine::Random rng(7);
    std::vector<engine::NavMeshAgent*> agents;
    for (int i = 0; i < count; ++i) {
        engine::Object* o = scene.CreateObject("Agent");
        o->GetTransform().SetPosition(RandomPoint(mesh, rng));
        auto* a = o->AddComponent<engine::NavMeshAgent>();
        a->SetObstacleAvoidance(engine::NavMeshAgent::Avoidance::Medium);
        a->SetDestination(RandomPoint(mesh, rng));
        agents.push_back(a);
    }
    for (int f = 0; f < 60; ++f) world.PostUpdate(Dt);  // paths planned, everyone walking
    int frame = 0;
    for (auto _ : state) {
        world.PostUpdate(Dt);
        // At 60 steps a second this checks arrivals twice per simulated second. New destinations
        // are set inside the timed loop, so their cost is part of the result for both crowds.
        if (++frame % RetargetEvery == 0) {
            for (auto* a : agents) {
                if (!a->HasPath() || glm::length(a->NextPosition() - a->Destination()) < 0.5f) {
                    a->SetDestination(RandomPoint(mesh, rng));
                }
            }
        }
    }
    // A figure below the agent count shows that some agents were off the mesh when the run ended.
    state.counters["onMesh"] = world.AgentsOnNavMesh();
}
BENCHMARK(BM_CrowdOurs)->Arg(50)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

// The reference figure: agents are plain indices into the crowd, with no scene, objects or
// components.
void BM_CrowdPlainDetour(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto mesh = CityMesh();
    engine::CrowdBaseline crowd(*mesh, 512);
    engine::Random rng(7);
    std::vector<int> agents;
    for (int i = 0; i < count; ++i) {
        int idx = crowd.AddAgent(RandomPoint(*mesh, rng), 0.35f, 3.5f);
        crowd.RequestMove(idx, RandomPoint(*mesh, rng));
        agents.push_back(idx);
    }
    // The same 60 warm-up steps as the other crowd, one simulated second, kept out of the timing.
    for (int f = 0; f < 60; ++f) crowd.Update(Dt);
    int frame = 0;
    for (auto _ : state) {
        crowd.Update(Dt);
        if (++frame % RetargetEvery == 0) {
            for (int idx : agents) {
                // Uses the same 0.5 threshold as the arrival test in BM_CrowdOurs; if the two
                // differed, one crowd would replan more often and the figures would not compare.
                if (crowd.Idle(idx, 0.5f)) crowd.RequestMove(idx, RandomPoint(*mesh, rng));
            }
        }
    }
}
BENCHMARK(BM_CrowdPlainDetour)->Arg(50)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
