#pragma once
// What a blast looks and sounds like, and the console's way to set one off. Every blast the
// ExplosionSystem resolves shows a white flash, an orange fireball and a column of smoke (the
// renderer's particles), plays a synthesised boom at its centre and shakes the camera, less the
// farther the camera is (nothing beyond ShakeReach). `explode [radius]` sets one off 8 m in front
// of the player. The state dump's `explosions` and `ragdolls` sections come from here.
#include "engine/Core/Math.h"
#include "game/Core/Explosion/ExplosionParams.h"

namespace engine {
class Template;
}

namespace content {

inline constexpr float ExplodeDistance = 8.0f;      // in front of the player
inline constexpr float DefaultExplodeRadius = 8.0f;
inline constexpr float MinExplodeRadius = 1.0f;
inline constexpr float MaxExplodeRadius = 30.0f;

// A street blast of the given reach: 120 damage at the centre, falling off to nothing at the
// radius, and a push that throws people and loose things.
game::ExplosionParams StreetExplosion(float radius);

const engine::Template& ExplosionEffectTemplate();

// How hard a blast shakes a camera `distance` away (0 beyond the reach).
float ExplosionShake(float distance, float radius);

// The effects listener, the `explode` command and the dump sections.
void RegisterExplosionContent();

}  // namespace content
