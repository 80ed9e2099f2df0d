#pragma once
// One puff of barrel smoke: Activate restarts its particles and starts its life; when the life
// ends it returns itself once to the smoke pool of its key (detached and inactive), or is
// destroyed when it has no key. Disabling it stops the timer.
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"
#include "game/Weapons/WeaponEffectPools.h"

namespace engine {
class ParticleSystem;
}

namespace game {

class SmokePooled : public engine::Component {
public:
    void SetKey(WeaponEffectPools::Key key) { poolKey_ = key; }
    WeaponEffectPools::Key PoolKey() const { return poolKey_; }
    bool IsReleased() const { return isReleased_; }

    void Activate(float lifetime);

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
