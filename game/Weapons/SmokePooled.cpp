/*
 * Sends a finished smoke puff back to the smoke pool.
 */
#include "game/Weapons/SmokePooled.h"

namespace game {

void SmokePooled::ReturnToPool(engine::Object& effect, WeaponEffectPools::Key key) {
    WeaponEffectPools::ReturnSmoke(effect, key);
}

}  // namespace game
