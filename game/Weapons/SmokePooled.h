#pragma once
// One puff of barrel smoke: a timed pooled effect whose particles restart on every activation
// and which goes back to the smoke pool of its key (or is destroyed when it has no key).
#include "game/Weapons/TimedPooledEffect.h"

namespace game {

class SmokePooled : public TimedPooledEffect {
public:
    void Activate(float lifetime) { TimedPooledEffect::Activate(lifetime, true); }

protected:
    void ReturnToPool(engine::Object& effect, WeaponEffectPools::Key key) override;
};

}  // namespace game
