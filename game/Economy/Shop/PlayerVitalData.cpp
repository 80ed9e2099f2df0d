/*
 * Works out how much health or armor a shop item can add to a player, and adds it. Prediction and
 * application read the current and maximum values through the same pair of helpers, so vitalType
 * alone decides which vital is touched. Predicting leaves the player unchanged; applying reports
 * the difference measured afterwards.
 */
#include "game/Economy/Shop/PlayerVitalData.h"

#include <algorithm>

#include "engine/Core/Math.h"
#include "game/Player/PlayerState.h"
#include "game/UI/Notifications/UserNotificationBus.h"

namespace game {

namespace {

float Current(const PlayerState& p, PlayerVitalType t) { return t == PlayerVitalType::Health ? p.Health() : p.Armor(); }
float Maximum(const PlayerState& p, PlayerVitalType t) { return t == PlayerVitalType::Health ? p.MaxHealth() : p.MaxArmor(); }

// A NaN, infinite or negative amount becomes 0, so a bad asset adds nothing.
float Amount(float amount) { return engine::IsFinite(amount) ? std::clamp(amount, 0.0f, 1e6f) : 0.0f; }

}  // namespace

std::string PlayerVitalData::ResolveDisplayName() const {
    if (!UserNotificationBus::IsBlank(displayName)) return displayName;
    return vitalType == PlayerVitalType::Armor ? "Armor" : "Health";
}

float PlayerVitalData::PossibleGain(const PlayerState& player) const {
    const float max = Maximum(player, vitalType);
    // Written as a negated comparison so that a NaN maximum is refused too.
    if (!(max > 0.0f)) return 0.0f;
    const float room = max - Current(player, vitalType);
    if (room <= 0.001f) return 0.0f;
    return applyMode == PlayerVitalApplyMode::RestoreFull ? room : std::min(Amount(amount), room);
}

float PlayerVitalData::Apply(PlayerState& player) const {
    const float max = Maximum(player, vitalType);
    if (!(max > 0.0f)) return 0.0f;
    const float before = Current(player, vitalType);
    float add = 0.0f;
    if (applyMode == PlayerVitalApplyMode::RestoreFull) {
        add = max - before;
        if (add <= 0.001f) return 0.0f;
    } else {
        add = Amount(amount);
        if (add <= 0.0f) return 0.0f;
    }
    if (vitalType == PlayerVitalType::Health) {
        player.Heal(add);
    } else {
        player.AddArmor(add);
    }
    // Measured, because the cap can cut the gain: at 90 of 100, an amount of 25 returns 10.
    return std::max(Current(player, vitalType) - before, 0.0f);
}

}  // namespace game
