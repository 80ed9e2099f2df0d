#pragma once
// The tuning of the gang spawn progression: the zone kind that forms the gang's territory, the
// rules for which kills count and which zones arm their gang members by tier, and the tiers
// themselves (tier 0 is where every progression starts). Shared, never changed while the game
// runs; values are read through the accessors, which apply their bounds. Units: metres, kills.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/Core/Math.h"
#include "game/NPC/NpcLoadoutProfile.h"

namespace game {

struct ZoneDefinition;

struct GangsterSpawnTierDefinition {
    std::string tierName;          // a label only
    NpcLoadoutProfilePtr loadout;  // none: gang members keep their profile's loadout
    // The further kills needed to reach this tier from the previous one, drawn between the two
    // (a negative minimum counts as 0, a maximum below the minimum as the minimum).
    int additionalGangsterKillsMin = 0;
    int additionalGangsterKillsMax = 0;
};

struct GangsterSpawnProgressionProfile {
    bool progressionEnabled = true;
    // The zone kind that forms the gang's territory; none: everywhere counts.
    std::shared_ptr<const ZoneDefinition> trackedZoneDefinition;
    float trackedZoneRadius = 35.0f;  // read as at least 1, horizontal
    bool requireKillInsideTrackedZone = true;
    bool applyTierOnlyInsideTrackedZone = true;
    std::vector<GangsterSpawnTierDefinition> tiers;

    bool ProgressionEnabled() const { return progressionEnabled; }
    const ZoneDefinition* TrackedZoneDefinition() const { return trackedZoneDefinition.get(); }
    float TrackedZoneRadius() const {
        return engine::IsFinite(trackedZoneRadius) ? std::max(trackedZoneRadius, 1.0f) : 35.0f;
    }
    bool RequireKillInsideTrackedZone() const { return requireKillInsideTrackedZone; }
    bool ApplyTierOnlyInsideTrackedZone() const { return applyTierOnlyInsideTrackedZone; }
    int TierCount() const { return static_cast<int>(tiers.size()); }
};

using GangsterSpawnProgressionProfilePtr = std::shared_ptr<const GangsterSpawnProgressionProfile>;

}  // namespace game
