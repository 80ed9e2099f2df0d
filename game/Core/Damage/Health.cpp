#include "game/Core/Damage/Health.h"

#include <algorithm>
#include <cmath>

namespace game {

void Health::Awake() {
    // A maximum below 1 (or not a number) would make the character dead or unkillable.
    if (!std::isfinite(maxHealth) || maxHealth < 1) maxHealth = 1;
    if (!std::isfinite(currentHealth)) currentHealth = maxHealth;
    currentHealth = std::clamp(currentHealth, 0.0f, maxHealth);
}

void Health::ApplyDamage(float amount) {
    if (!std::isfinite(amount) || amount <= 0 || isDead_) return;
    currentHealth = std::clamp(currentHealth - amount, 0.0f, maxHealth);
    Changed.Raise(currentHealth, maxHealth);
    // A listener may have healed or hurt again: read the value after they ran. The latch keeps
    // Died to one raise when a listener re-enters with more damage.
    if (currentHealth <= 0 && !isDead_) {
        isDead_ = true;
        Died.Raise();
    }
}

void Health::Heal(float amount) {
    if (!std::isfinite(amount) || amount <= 0) return;
    currentHealth = std::clamp(currentHealth + amount, 0.0f, maxHealth);
    Changed.Raise(currentHealth, maxHealth);
}

void Health::SetMaxHealth(float max, bool resetCurrent) {
    if (!std::isfinite(max)) return;
    maxHealth = std::max(max, 1.0f);
    currentHealth = resetCurrent ? maxHealth : std::clamp(currentHealth, 0.0f, maxHealth);
    Changed.Raise(currentHealth, maxHealth);
}

void Health::ResetToFull() {
    isDead_ = false;
    currentHealth = maxHealth;
    Changed.Raise(maxHealth, maxHealth);
}

}  // namespace game
