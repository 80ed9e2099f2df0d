// Frame cost of the wanted system with 20 police officers (real CopControllers) watching 10
// wanted offenders: one sight check per offender per officer per frame, each a ray against the
// scene, worked out once per offender per frame, plus the pursuit passes. BM_WantedUpdate times
// the wanted system's own Update alone (the officers' brains run in the untimed frame);
// BM_WantedFrame is the whole frame, officers' brains included.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "content/Systems/WantedContent.h"
#include "engine/Core/Engine.h"
#include "engine/Core/Log.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/Template.h"
#include "engine/Navigation/NavMeshAgent.h"
#include "engine/Physics/BoxCollider.h"
#include "game/NPC/Cops/CopBehaviorProfile.h"
#include "game/NPC/Cops/CopController.h"
#include "game/NPC/Cops/CopProfile.h"
#include "game/NPC/INpcBrain.h"
#include "game/Systems/Wanted/WantedSystem.h"

namespace {

constexpr float Dt = 1.0f / 60.0f;
constexpr int Offenders = 10;
constexpr int Officers = 20;

class BenchBrain : public engine::Component, public game::INpcBrain {
public:
    const game::NpcProfile* Profile() const override { return nullptr; }
    void Initialize(game::NpcProfilePtr, game::NpcBehaviorProfilePtr) override {}
    void OnSpawned() override {}
    void OnDespawned() override {}
};

const engine::Template& OfficerTemplate() {
    return engine::TemplateRegistry::Register("WantedBench.Officer", [](engine::Scene& s) {
        engine::Object* o = s.CreateObject("Officer");
        o->AddComponent<engine::NavMeshAgent>();
        o->AddComponent<game::CopController>();
        return o;
    });
}

struct WantedScene {
    std::unique_ptr<engine::Engine> engine;
    game::WantedSystem* wanted = nullptr;

    explicit WantedScene(int wantedOffenders) {
        engine::Log::SetEcho(false);
        engine::SceneManager::Reset();
        engine = std::make_unique<engine::Engine>();
        engine::Scene& scene = engine::SceneManager::Active();
        wanted = content::AddWantedSystem(scene);
        // Keep every offender wanted for the whole run.
        auto profile = std::make_shared<game::WantedProfile>(*wanted->profile);
        profile->eliminateToArrestDelay = 1e9f;
        wanted->profile = profile;

        auto behavior = std::make_shared<game::CopBehaviorProfile>();
        behavior->viewDistance = 60.0f;  // every offender within sight range and cone
        behavior->viewAngle = 360.0f;
        auto copProfile = std::make_shared<game::CopProfile>();
        copProfile->prefab = &OfficerTemplate();
        copProfile->behaviorProfile = behavior;

        for (int i = 0; i < Offenders; ++i) {
            engine::Object* o = scene.CreateObject("Offender");
            o->GetTransform().SetPosition(engine::Vec3(i * 3.0f, 0, 0));
            o->AddComponent<engine::BoxCollider>(engine::Vec3(0.6f, 1.8f, 0.6f), engine::Vec3(0, 0.9f, 0));
            o->AddComponent<BenchBrain>();
            if (i < wantedOffenders)
                wanted->HandleCrime(
                    game::CrimeEvent(game::CrimeType::NpcKill, o, nullptr, o->GetTransform().Position()));
        }
        for (int i = 0; i < Officers; ++i) {
            // Behind a wall, so every check casts its ray and none ends the pass early.
            engine::Object* o = engine::Instantiate(OfficerTemplate(), engine::Vec3(i * 1.5f, 0, -20),
                                                    engine::QuatIdentity());
            auto* cop = o->GetComponent<game::CopController>();
            cop->Initialize(copProfile, behavior);
            cop->OnSpawned();
        }
        engine::Object* wall = scene.CreateObject("Wall");
        wall->GetTransform().SetPosition(engine::Vec3(15, 1.5f, -10));
        wall->AddComponent<engine::BoxCollider>(engine::Vec3(80, 3, 0.5f));
        engine->Frame(Dt);
        engine->Frame(1.0f);  // past the sight grace: the hidden checks run every frame
    }
};

// Arg: how many of the 10 offenders are wanted (0 gives the pass without sight checks).
void BM_WantedUpdate(benchmark::State& state) {
    WantedScene s(static_cast<int>(state.range(0)));
    // The frame loop leaves the system alone; each iteration runs one frame, then its Update.
    s.wanted->SetEnabled(false);
    for (auto _ : state) {
        s.engine->Frame(Dt);
        auto t0 = std::chrono::steady_clock::now();
        s.wanted->Update();
        auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["wanted"] = static_cast<double>(s.wanted->TrackedOffenderCount());
}
BENCHMARK(BM_WantedUpdate)->Arg(0)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WantedFrame(benchmark::State& state) {
    WantedScene s(static_cast<int>(state.range(0)));
    for (auto _ : state) s.engine->Frame(Dt);
    state.counters["wanted"] = static_cast<double>(s.wanted->TrackedOffenderCount());
}
BENCHMARK(BM_WantedFrame)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
