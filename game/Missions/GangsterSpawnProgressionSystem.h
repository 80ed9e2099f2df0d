#pragma once
// The gang gets tougher the more of its members the player kills in its territory. Kills move a
// process-wide progression through the tiers of its profile; every gang member a population
// zone spawns is armed with the loadout of the current tier. The goal of each tier (the total
// of counted kills that reaches it) is drawn once, the first time it is needed, and kept, so a
// saved progression comes back with the same goals.
//
// State is static and shared by every scene of the process; a wanted system hands its profile
// over when it is created (events::MissionProfiles), which resets the progress; a loaded save
// restores it afterwards. Invariants: the kill count and the tier index never go below 0; the
// tier index stays inside the profile's tiers while progression is active; nextTierGoal is -1
// exactly when there is no further tier to reach (or progression is inactive); goal k is entry
// k - 1 of the drawn goals, and drawn goals never decrease along the list.
#include <cstdint>
#include <vector>

#include "engine/Core/Math.h"
#include "game/Core/NpcFaction.h"
#include "game/Missions/GangsterSpawnProgressionProfile.h"
#include "game/Missions/SaveGangsterSpawnProgressionData.h"

namespace engine {
class Random;
}

namespace game {

class INpcBrain;
class ZoneAnchor;
struct DamageInfo;

class GangsterSpawnProgressionSystem {
public:
    // Subscribes to kills, zone spawns and the wanted systems' hand-over (again after
    // events::ResetAll); idempotent.
    static void Listen();
    static void StopListening();

    // Stores the profile (may be none) and resets the progress.
    static void SetProfile(GangsterSpawnProgressionProfilePtr profile);
    static const GangsterSpawnProgressionProfile* Profile();
    // A profile is set, enabled, and has tiers.
    static bool IsActive();

    // One NPC death: counts it when a gang member killed by the player (inside the territory
    // when the profile asks for it); true when counted.
    static bool TryHandleNpcKilled(const DamageInfo& info, NpcFaction victimFaction, const engine::Vec3& victimPosition);
    // Arms a gang member the zone spawned with the loadout for that zone (none: its own).
    static void ApplyGangsterSpawnLoadout(ZoneAnchor& zone, INpcBrain& brain);
    // The loadout a gang member of this zone gets now; none: the profile's own.
    static NpcLoadoutProfilePtr LoadoutForZone(const ZoneAnchor* zone);
    // Horizontally within the tracked radius of a zone of the tracked kind (true when the
    // profile names no kind; false without a profile).
    static bool IsInsideTrackedZone(const engine::Vec3& position);
    // Whether the zone is of the tracked kind (any zone with a definition when none is named).
    static bool IsTrackedZone(const ZoneAnchor& zone);

    // The total of counted kills that reaches tier k, drawn now if it was not yet; -1 when
    // progression is inactive or k is not 1..tiers-1.
    static int GetOrCreateGoalForTier(int tier);

    // --- state, read and set (the save game and the state dump) ---
    static int KillCount();
    static int CurrentTierIndex();
    static int NextTierGoal();
    static const std::vector<int>& RolledTierGoals();
    static void FillSaveData(SaveGangsterSpawnProgressionData& data);
    // With a record: its values (each count at least 0), then clamped and refreshed; without
    // one: the progress resets as SetProfile does.
    static void RestoreFromSave(const SaveGangsterSpawnProgressionData* data);
    // The generator goals are drawn from (the global one by default; tests set their own).
    static void SetRandom(engine::Random* random);

    // Profile, progress, generator and listeners back to the start.
    static void ResetDomainState();

private:
    static void ResetProgress();
    static void RefreshTierFromProgress();
    static bool HasNextTier();
};

}  // namespace game
