#pragma once
// A short-lived pooled effect (a muzzle flash or a tracer line): Activate shows it for a number
// of seconds, then it returns itself once to the timed-effect pool of its key (detached and
// inactive), or is destroyed when it has no key. Disabling it stops the timer.
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"
#include "game/Weapons/WeaponEffectPools.h"

namespace engine {
class ParticleSystem;
}

namespace game {

class TimedPooledEffect : public engine::Component {
public:
    void SetKey(WeaponEffectPools::Key key) { poolKey_ = key; }
    WeaponEffectPools::Key PoolKey() const { return poolKey_; }
    bool IsReleased() const { return isReleased_; }

    // Clears the released mark, restarts the particles when asked and (re)starts the timer;
    // lifetime <= 0 releases at the next routine pass.
    void Activate(float lifetime, bool restartParticles);

protected:
    // Where a finished effect goes back to; smoke puffs have their own pool.
    virtual void ReturnToPool(engine::Object& effect, WeaponEffectPools::Key key);

private:
    engine::Routine Life(float seconds);
    void Release();

    WeaponEffectPools::Key poolKey_ = 0;
    bool isReleased_ = false;
    bool gathered_ = false;
    std::vector<engine::Ref<engine::ParticleSystem>> particles_;
    engine::RoutineId timer_ = 0;
};

}  // namespace game
