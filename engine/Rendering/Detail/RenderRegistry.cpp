#include "engine/Rendering/Detail/RenderRegistry.h"

#include "engine/Core/Component.h"
#include "engine/Core/FrameZones.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/Time.h"
#include "engine/Rendering/DebugDraw.h"
#include "engine/Rendering/ParticleSystem.h"
#include "engine/Rendering/Renderer.h"
#include "engine/Rendering/TrailRenderer.h"

namespace engine::detail {
namespace {

// Lives in the persistent scene, which the frame loop steps every frame before the active
// one, so every trail and particle system is stepped exactly once per frame, after all
// LateUpdate calls, wherever its object lives.
class EffectsStepper : public SceneSystem {
public:
    void PostLateUpdate(float dt) override {
        FrameZone zone(FramePhase::RenderPrep);
        RenderRegistry& reg = RenderRegistry::Get();
        float now = Time::GameTime();
        for (TrailRenderer* t : reg.trails.Items()) {
            if (RenderRegistry::InRenderedScene(*t)) t->Step(now);
        }
        // Copy: nothing here should change the list, but a system's Simulate must never be
        // able to invalidate the walk.
        scratch_ = reg.particles.Items();
        for (ParticleSystem* p : scratch_) {
            if (!RenderRegistry::InRenderedScene(*p)) continue;
            p->Simulate(p->useUnscaledTime ? Time::UnscaledDeltaTime() : dt);
        }
        // With a renderer, debug lines expire after they were drawn.
        if (!Renderer::Current()) DebugDraw::Expire(Time::RealtimeSinceStartupD());
    }

private:
    std::vector<ParticleSystem*> scratch_;
};

}  // namespace

RenderRegistry& RenderRegistry::Get() {
    static RenderRegistry r;
    return r;
}

void RenderRegistry::EnsureEffectsStepper() {
    SceneManager::Persistent().GetOrAddSystem<EffectsStepper>();
}

}  // namespace engine::detail
