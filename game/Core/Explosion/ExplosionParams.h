#pragma once
// One blast's tuning: damage falls off linearly to nothing at damageRadius, the push to nothing at
// forceRadius (0 or less: no falloff). upwardModifier lowers the point rigid bodies are pushed
// away from, so they are thrown up as well as out. mask: the layers the blast reaches;
// affectSource: also push the exploding body itself.
#include "engine/Physics/LayerMask.h"

namespace game {

struct ExplosionParams {
    float damage = 0.0f;
    float damageRadius = 0.0f;
    float force = 0.0f;
    float forceRadius = 0.0f;
    float upwardModifier = 0.0f;
    int mask = engine::LayerMask::AllLayers;
    bool affectSource = false;
};

}  // namespace game
