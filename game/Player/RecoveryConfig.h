#pragma once
// Tuning of the way back after a death or an arrest: what the paid options cost (whole dollars)
// and the texts of the overlay and the choice (English; translated when shown). The costs read
// through their properties are never negative.
#include <algorithm>
#include <string>

namespace game {

struct RecoveryConfig {
    int hospitalRespawnCost = 100;
    int arrestReleaseCost = 250;
    std::string deathOverlayText = "WASTED";
    std::string arrestOverlayText = "BUSTED";
    std::string deathPrimaryOptionText = "Respawn in Hospital";
    std::string arrestPrimaryOptionText = "Release from Custody";
    std::string recoverySecondaryOptionText = "Watch Ad - Free Respawn";

    int HospitalRespawnCost() const { return std::max(0, hospitalRespawnCost); }
    int ArrestReleaseCost() const { return std::max(0, arrestReleaseCost); }
    const std::string& DeathOverlayText() const { return deathOverlayText; }
    const std::string& ArrestOverlayText() const { return arrestOverlayText; }
    const std::string& DeathPrimaryOptionText() const { return deathPrimaryOptionText; }
    const std::string& ArrestPrimaryOptionText() const { return arrestPrimaryOptionText; }
    const std::string& RecoverySecondaryOptionText() const { return recoverySecondaryOptionText; }
};

}  // namespace game
