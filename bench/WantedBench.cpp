// Frame cost of the wanted system's decay pass with 20 officers watching 10 wanted offenders
// (one sight check per offender per officer per frame, each a ray against the scene).
#include <benchmark/benchmark.h>

#include <memory>

#include "content/Systems/WantedContent.h"
#include "engine/Core/Engine.h"
#include "engine/Core/Log.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Physics/BoxCollider.h"
#include "game/NPC/INpcBrain.h"
#include "game/Systems/Wanted/WantedSystem.h"

namespace {

class BenchBrain : public engine::Component, public game::INpcBrain {
public:
    const game::NpcProfile* Profile() const override { return nullptr; }
    void Initialize(game::NpcProfilePtr, game::NpcBehaviorProfilePtr) override {}
    void OnSpawned() override {}
    void OnDespawned() override {}
};

class BenchOfficer : public engine::Component, public game::IWantedObserver {
public:
    bool IsObserverAlive() const override { return true; }
    const engine::Transform& ObserverTransform() const override { return GetTransform(); }
    float ViewDistance() const override { return 60.0f; }
    float ViewAngle() const override { return 360.0f; }
    int LosMask() const override { return 0; }
    void OnEnable() override { GetScene().GetOrAddSystem<game::WantedObserverRegistry>().Add(this); }
    void OnDisable() override {
        if (auto* r = GetScene().GetSystem<game::WantedObserverRegistry>()) r->Remove(this);
    }
};

void BM_WantedFrame(benchmark::State& state) {
    engine::Log::SetEcho(false);
    engine::SceneManager::Reset();
    auto eng = std::make_unique<engine::Engine>();
    engine::Scene& scene = engine::SceneManager::Active();
    game::WantedSystem* wanted = content::AddWantedSystem(scene);
    // Keep every offender wanted for the whole run.
    auto profile = std::make_shared<game::WantedProfile>(*wanted->profile);
    profile->eliminateToArrestDelay = 1e9f;
    wanted->profile = profile;
    const int offenders = 10, officers = 20;
    for (int i = 0; i < offenders; ++i) {
        engine::Object* o = scene.CreateObject("Offender");
        o->GetTransform().SetPosition(engine::Vec3(i * 3.0f, 0, 0));
        o->AddComponent<engine::BoxCollider>(engine::Vec3(0.6f, 1.8f, 0.6f), engine::Vec3(0, 0.9f, 0));
        o->AddComponent<BenchBrain>();
        if (i < state.range(0)) wanted->HandleCrime(game::CrimeEvent(game::CrimeType::NpcKill, o, nullptr, o->GetTransform().Position()));
    }
    for (int i = 0; i < officers; ++i) {
        engine::Object* o = scene.CreateObject("Officer");
        // Behind walls, so every check casts its ray and none stops the pass early.
        o->GetTransform().SetPosition(engine::Vec3(i * 1.5f, 0, -20));
        o->AddComponent<BenchOfficer>();
    }
    engine::Object* wall = scene.CreateObject("Wall");
    wall->GetTransform().SetPosition(engine::Vec3(15, 1.5f, -10));
    wall->AddComponent<engine::BoxCollider>(engine::Vec3(80, 3, 0.5f));
    eng->Frame(1.0f / 60.0f);
    eng->Frame(1.0f);  // past the sight grace: the hidden checks run every frame
    for (auto _ : state) eng->Frame(1.0f / 60.0f);
    state.counters["wanted"] = static_cast<double>(wanted->TrackedOffenderCount());
    eng.reset();
}
// Arg: how many of the 10 offenders are wanted (0 gives the frame without sight checks).
BENCHMARK(BM_WantedFrame)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
