#pragma once
// A health or armor item as a tuning asset: which vital it fills and how (a fixed amount, or up
// to the maximum), with the name shown for it. Applying it goes through PlayerState's Heal and
// AddArmor, which cap at the maximum. Hit points.
#include <cstdint>
#include <memory>
#include <string>

namespace game {

class PlayerState;

enum class PlayerVitalType : std::int32_t { Health = 0, Armor = 1 };
enum class PlayerVitalApplyMode : std::int32_t { AddAmount = 0, RestoreFull = 1 };

struct PlayerVitalData {
    std::string displayName = "Armor";
    PlayerVitalType vitalType = PlayerVitalType::Armor;
    PlayerVitalApplyMode applyMode = PlayerVitalApplyMode::RestoreFull;
    float amount = 25.0f;

    // displayName when not blank, else "Armor" or "Health" by type (untranslated).
    std::string ResolveDisplayName() const;
    // What applying would add now: 0 when the room below the maximum is 0.001 or less.
    float PossibleGain(const PlayerState& player) const;
    // Adds the vital; returns what was really added (at least 0).
    float Apply(PlayerState& player) const;
    // Whether an applied amount counts as an effect.
    static bool Counts(float applied) { return applied > 0.001f; }
};

using PlayerVitalDataPtr = std::shared_ptr<const PlayerVitalData>;

}  // namespace game
