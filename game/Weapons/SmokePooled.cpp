#include "game/Weapons/SmokePooled.h"

#include "engine/Core/Object.h"
#include "engine/Rendering/ParticleSystem.h"
#include "game/Weapons/WeaponData.h"

namespace game {

void SmokePooled::Activate(float lifetime) {
    isReleased_ = false;
    if (!gathered_) {
        for (engine::ParticleSystem* ps : GetComponentsInChildren<engine::ParticleSystem>(true)) particles_.emplace_back(ps);
        gathered_ = true;
    }
    for (auto& ps : particles_) {
        if (ps) ps->Restart(false);
    }
    if (timer_) StopRoutine(timer_);
    timer_ = StartRoutine(Life(WeaponData::FiniteOr(lifetime, 0.0f)));
}

engine::Routine SmokePooled::Life(float seconds) {
    if (seconds > 0.0f) {
        co_await engine::WaitForSeconds(seconds);
    } else {
        co_await engine::NextFrame{};
    }
    timer_ = 0;
    Release();
}

void SmokePooled::Release() {
    if (isReleased_) return;
    isReleased_ = true;
    if (poolKey_ == 0) {
        engine::Destroy(&GetObject());
        return;
    }
    WeaponEffectPools::ReturnSmoke(GetObject(), poolKey_);
}

}  // namespace game
