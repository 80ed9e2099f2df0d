// Frame cost of traffic: 20, 40 and 80 of the World's traffic cars driving square loops of
// waypoints on flat ground (ten cars to a loop, 16 m apart). BM_TrafficDrivers times the
// drivers' per-frame step alone (waypoints, target speed, the three sensor sweeps, avoidance,
// the car's AI inputs); BM_TrafficFrame a whole engine frame, wheel physics of the cars
// included. Both should grow linearly with the number of cars.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/Vehicles/DrivableCar.h"
#include "content/Vehicles/TrafficContent.h"
#include "content/World/GameLayers.h"
#include "engine/Core/Engine.h"
#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Physics/BoxCollider.h"
#include "game/NPC/Pedestrians/StimulusBus.h"
#include "game/Vehicles/Traffic/TrafficDriver.h"
#include "game/Vehicles/Traffic/TrafficNode.h"
#include "game/Vehicles/Traffic/TrafficPath.h"

namespace {

using engine::Vec3;
constexpr float Dt = 1.0f / 60.0f;
constexpr int CarsPerLoop = 10;
constexpr float Side = 40.0f;  // a loop is a 40 m square: 160 m of lane

struct Traffic {
    std::unique_ptr<engine::Engine> engine;
    std::vector<game::TrafficDriver*> drivers;

    explicit Traffic(int count) {
        engine::Log::SetEcho(false);
        engine::SceneManager::Reset();
        game::StimulusBus::ResetDomainState();
        content::GameLayers::Apply();
        engine = std::make_unique<engine::Engine>();
        engine::Scene& scene = engine::SceneManager::Active();
        const int loops = (count + CarsPerLoop - 1) / CarsPerLoop;
        for (int gx = -2; gx <= 2; ++gx) {
            for (int gz = -2; gz <= 2; ++gz) {
                engine::Object* g = scene.CreateObject("Ground");
                g->SetLayer(content::GameLayers::Ground);
                g->GetTransform().SetPosition({gx * 100.0f, -0.5f, gz * 100.0f});
                g->AddComponent<engine::BoxCollider>(Vec3(100, 1, 100));
            }
        }
        for (int l = 0; l < loops; ++l) {
            // Loops side by side, 70 m apart: cars of one loop never see another's.
            const Vec3 origin((l % 3) * 70.0f - 70.0f, 0, (l / 3) * 70.0f - 70.0f);
            engine::Object* ro = scene.CreateObject("Route");
            auto* path = ro->AddComponent<game::TrafficPath>();
            // Waypoints every 10 m round the square, clockwise seen from above.
            std::vector<Vec3> corners = {origin, origin + Vec3(0, 0, Side), origin + Vec3(Side, 0, Side), origin + Vec3(Side, 0, 0)};
            for (int c = 0; c < 4; ++c) {
                for (int k = 0; k < 4; ++k) {
                    engine::Object* n = scene.CreateObject("N", &ro->GetTransform());
                    n->GetTransform().SetPosition(glm::mix(corners[c], corners[(c + 1) % 4], k / 4.0f));
                    path->nodes.emplace_back(n->AddComponent<game::TrafficNode>());
                }
            }
            for (int i = 0; i < CarsPerLoop && static_cast<int>(drivers.size()) < count; ++i) {
                const int at = (i * 16) / 10;  // 16 m apart along the 16 waypoints
                game::TrafficNode* start = path->nodes[static_cast<size_t>(at)].Get();
                game::TrafficNode* next = path->nodes[static_cast<size_t>((at + 1) % 16)].Get();
                const Vec3 p = start->GetTransform().Position();
                const Vec3 d = next->GetTransform().Position() - p;
                engine::Object* car = content::BuildDrivableCar(scene, content::CarModel::Sedan, engine::Color::Red, p,
                                                                std::atan2(d.x, d.z) * engine::Rad2Deg);
                auto* driver = car->AddComponent<game::TrafficDriver>();
                driver->obstacleMask = content::TrafficSensorMask();
                driver->Initialize(path, next, nullptr);
                drivers.push_back(driver);
            }
        }
        for (int i = 0; i < 300; ++i) engine->Frame(Dt);  // up to speed
    }
    ~Traffic() {
        engine.reset();
        game::StimulusBus::ResetDomainState();
    }
};

void BM_TrafficDrivers(benchmark::State& state) {
    Traffic t(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (game::TrafficDriver* d : t.drivers) d->Update();
    }
    state.counters["cars"] = static_cast<double>(t.drivers.size());
}
BENCHMARK(BM_TrafficDrivers)->Arg(20)->Arg(40)->Arg(80)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_TrafficFrame(benchmark::State& state) {
    Traffic t(static_cast<int>(state.range(0)));
    for (auto _ : state) t.engine->Frame(Dt);
    state.counters["cars"] = static_cast<double>(t.drivers.size());
}
BENCHMARK(BM_TrafficFrame)->Arg(20)->Arg(40)->Arg(80)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
