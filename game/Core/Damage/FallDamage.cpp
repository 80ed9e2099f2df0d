#include "game/Core/Damage/FallDamage.h"
// Temporary: the ground test lands with the physics module.
namespace game {
void FallDamage::Awake() {}
void FallDamage::OnEnable() {}
void FallDamage::Update() {}
float FallDamage::DamageForDistance(float) const { return 0; }
float FallDamage::ImpulseForDistance(float) const { return 0; }
}  // namespace game
