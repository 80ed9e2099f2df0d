#pragma once
// Reusable hit points. Current health stays within 0..max; death is a latch cleared only by
// ResetToFull, so Died fires once per life even if a Changed listener deals more damage.
#include "engine/Core/Component.h"
#include "engine/Core/Event.h"

namespace game {

class Health : public engine::Component {
public:
    float maxHealth = 100;
    float currentHealth = 100;

    engine::Event<float, float> Changed;  // (current, max)
    engine::Event<> Died;

    float MaxHealth() const { return maxHealth; }
    float CurrentHealth() const { return currentHealth; }
    bool IsDead() const { return isDead_; }

    // Non-finite amounts are ignored like non-positive ones.
    void ApplyDamage(float amount);
    void Heal(float amount);
    void SetMaxHealth(float max, bool resetCurrent);
    void ResetToFull();

    void Awake() override;

private:
    bool isDead_ = false;
};

}  // namespace game
