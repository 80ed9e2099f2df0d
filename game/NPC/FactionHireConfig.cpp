/*
 * Turns raw hire settings into usable values. The text accessors fall back to a built-in phrase
 * when the configured one is blank and translate whichever they chose; the numeric ones pass their
 * field through ReadTuning with a default and a range. Nothing is cached or written back, so each
 * call works from the field as it stands.
 */
#include "game/NPC/FactionHireConfig.h"

#include <algorithm>
#include <limits>

#include "engine/Core/Math.h"
#include "game/Localization/LocalizationService.h"

namespace game {
namespace {

constexpr float Unbounded = std::numeric_limits<float>::max();

// An empty string counts as blank too, because the search then finds no character outside the set
// and returns npos.
bool Blank(const std::string& s) {
    return s.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

std::string FactionHireConfig::HireLabel() const {
    if (!Blank(hireLabelOverride)) return LocalizationService::Translate(hireLabelOverride);
    // Any faction other than Gang gets the cop text.
    return LocalizationService::Translate(faction == NpcFaction::Gang ? "Hire Gangster" : "Hire Cop");
}

std::string FactionHireConfig::HireSuccessMessage() const {
    if (!Blank(hireSuccessMessage)) return LocalizationService::Translate(hireSuccessMessage);
    return LocalizationService::Translate(faction == NpcFaction::Gang ? "Gangster hired" : "Cop hired");
}

std::string FactionHireConfig::LimitReachedMessage() const {
    return LocalizationService::Translate(Blank(limitReachedMessage) ? std::string("Companion limit reached")
                                                                     : limitReachedMessage);
}

// The arguments after the field are default, minimum and maximum: a spawnRadius of 0.1 reads as
// 0.5, a NaN as 2.
float FactionHireConfig::SpawnRadius() const { return ReadTuning(spawnRadius, 2.0f, 0.5f, Unbounded); }
float FactionHireConfig::NavSampleRadius() const { return ReadTuning(navSampleRadius, 6.0f, 0.5f, Unbounded); }
float FactionHireConfig::StopDistance() const { return ReadTuning(stopDistance, 1.0f, 0.2f, Unbounded); }
float FactionHireConfig::FollowDistance() const { return ReadTuning(followDistance, 2.5f, 0.2f, Unbounded); }
float FactionHireConfig::RunDistance() const { return ReadTuning(runDistance, 6.0f, 0.2f, Unbounded); }
float FactionHireConfig::DefendRadius() const { return ReadTuning(defendRadius, 20.0f, 1.0f, Unbounded); }
float FactionHireConfig::VehicleDefendRadius() const { return ReadTuning(vehicleDefendRadius, 24.0f, 1.0f, Unbounded); }
float FactionHireConfig::ScanInterval() const { return ReadTuning(scanInterval, 0.25f, 0.05f, Unbounded); }
float FactionHireConfig::RepathInterval() const { return ReadTuning(repathInterval, 0.2f, 0.05f, Unbounded); }
// Unlike the values above, this one has a real upper limit: 1.5 reads as 1.
float FactionHireConfig::HireSfxVolume() const { return ReadTuning(hireSfxVolume, 1.0f, 0.0f, 1.0f); }

}  // namespace game
