/*
 * Runs one spawned effect from Activate through a timed routine to a single Release. isReleased_
 * is the state they share: whichever of Release and OnDestroy comes first sets it, so the owner's
 * count drops once per activation. Activate clears it again when a pooled effect is reused.
 */
#include "game/World/ImpactPooledEffect.h"

#include <algorithm>

#include "engine/Core/Math.h"
#include "engine/Core/Object.h"
#include "engine/Rendering/ParticleSystem.h"
#include "game/World/ImpactSystem.h"

namespace game {

void ImpactPooledEffect::Activate(ImpactSystem* owner, Key key, float lifetime) {
    owner_ = owner;
    poolKey_ = key;
    isReleased_ = false;
    if (!gathered_) {
        for (engine::ParticleSystem* ps : GetComponentsInChildren<engine::ParticleSystem>(true)) particles_.emplace_back(ps);
        gathered_ = true;
    }
    for (auto& ps : particles_) {
        if (ps) ps->Restart(false);
    }
    if (timer_) StopRoutine(timer_);
    // Zero or negative lifetimes become 0.01 s; NaN or infinity becomes 1 s.
    const float seconds = engine::IsFinite(lifetime) ? std::max(lifetime, 0.01f) : 1.0f;
    timer_ = StartRoutine(Life(seconds));
}

engine::Routine ImpactPooledEffect::Life(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    // Forget the finished timer, so the next Activate does not stop it.
    timer_ = 0;
    Release();
}

void ImpactPooledEffect::Release() {
    if (isReleased_) return;
    isReleased_ = true;
    ImpactSystem* owner = owner_.Get();
    if (owner && owner->IsActiveAndEnabled()) {
        owner->ReleaseImpact(GetObject(), poolKey_);
        return;
    }
    // An inactive owner still keeps the count: give the place back before going.
    if (owner) owner->NotifyImpactDestroyed(poolKey_);
    engine::Destroy(&GetObject());
}

void ImpactPooledEffect::OnDestroy() {
    if (isReleased_) return;
    isReleased_ = true;
    if (ImpactSystem* owner = owner_.Get()) owner->NotifyImpactDestroyed(poolKey_);
}

}  // namespace game
