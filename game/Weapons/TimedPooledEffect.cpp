/*
 * Runs a pooled effect from activation to return. Activate clears the released mark and starts one
 * timer routine; when that ends, Release either destroys the object or passes it to the virtual
 * ReturnToPool.
 */
#include "game/Weapons/TimedPooledEffect.h"

#include "engine/Core/Object.h"
#include "engine/Rendering/ParticleSystem.h"
#include "game/Weapons/WeaponData.h"

namespace game {

void TimedPooledEffect::Activate(float lifetime, bool restartParticles) {
    isReleased_ = false;
    // Collected once and kept, so reuse from the pool skips the hierarchy walk.
    if (!gathered_) {
        for (engine::ParticleSystem* ps : GetComponentsInChildren<engine::ParticleSystem>(true)) particles_.emplace_back(ps);
        gathered_ = true;
    }
    if (restartParticles) {
        for (auto& ps : particles_) {
            if (ps) ps->Restart(false);
        }
    }
    // Otherwise the earlier timer would still run and release the effect early.
    if (timer_) StopRoutine(timer_);
    timer_ = StartRoutine(Life(WeaponData::FiniteOr(lifetime, 0.0f)));
}

engine::Routine TimedPooledEffect::Life(float seconds) {
    if (seconds > 0.0f) {
        co_await engine::WaitForSeconds(seconds);
    } else {
        co_await engine::NextFrame{};
    }
    // Cleared first, so a later Activate won't stop a finished routine.
    timer_ = 0;
    Release();
}

void TimedPooledEffect::Release() {
    if (isReleased_) return;
    isReleased_ = true;
    if (poolKey_ == 0) {
        engine::Destroy(&GetObject());
        return;
    }
    ReturnToPool(GetObject(), poolKey_);
}

void TimedPooledEffect::ReturnToPool(engine::Object& effect, WeaponEffectPools::Key key) {
    WeaponEffectPools::ReturnTimedEffect(effect, key);
}

}  // namespace game
