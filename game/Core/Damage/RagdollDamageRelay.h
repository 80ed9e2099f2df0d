#pragma once
// Sits on a character's ragdoll bones so hits on limp limbs still reach the character: forwards
// each record unchanged to its target, or drops it when there is none.
#include "engine/Core/Component.h"
#include "game/Core/IDamageable.h"

namespace game {

class RagdollDamageRelay : public engine::Component, public IDamageable {
public:
    // The target is the character's own damage receiver (its NPC health).
    void SetTarget(engine::Component* target);
    void ApplyDamage(const DamageInfo& info) override;
    // Where hits go (null without a target): blasts damage a character once through all its bones.
    IDamageable* Target() const { return target_.Get(); }

private:
    engine::Ref<IDamageable> target_;
};

}  // namespace game
