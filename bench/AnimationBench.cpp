// Cost of animating humanoids: one frame of the scene's animator pass for N walking and idling
// characters on the full humanoid graph (three layers, upper body aiming on every other one).
// Reports microseconds per character per frame; it must stay flat as N grows.
#include <benchmark/benchmark.h>

#include "content/Characters/HumanoidAnimatorController.h"
#include "engine/Animation/Animator.h"
#include "engine/Animation/HumanoidRig.h"
#include "engine/Core/Engine.h"
#include "engine/Core/Log.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"

namespace {

void BM_AnimateHumanoids(benchmark::State& state) {
    engine::Log::SetEcho(false);
    engine::SceneManager::Reset();
    engine::Engine eng;
    engine::Scene& scene = engine::SceneManager::Active();
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        engine::Object* model = scene.CreateObject("Model");
        model->GetTransform().SetPosition(
            {static_cast<float>(i % 20) * 2.0f, 0.0f, static_cast<float>(i / 20) * 2.0f});
        engine::HumanoidRig::Build(*model);
        auto* a = model->AddComponent<engine::Animator>(content::HumanoidAnimatorController());
        a->SetVariation(static_cast<float>(i % 17) / 17.0f);
        const bool walking = i % 3 != 0;
        a->SetBool("IsMoving", walking);
        a->SetFloat("Speed", walking ? 1.0f + static_cast<float>(i % 5) : 0.0f);
        if (i % 2 == 0) {
            a->SetInt("UpperBodyPose", 3);
            a->SetLayerWeight("Upper Body Layer", 1.0f);
        }
    }
    for (int i = 0; i < 30; ++i) eng.Frame(1.0f / 60.0f);  // past the first cross-fades
    for (auto _ : state) eng.Frame(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["us_per_character"] =
        benchmark::Counter(static_cast<double>(count) * 1e-6,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AnimateHumanoids)->Arg(25)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
