#pragma once
// Pays a player who has joined a faction for killing members of the other faction and for
// destroying its vehicles, by the rule table of its profile: money (with a money-gain
// notification) and a message. Only the player's own kills and wrecks count, never a
// companion's. Static state shared by every scene of the process; a wanted system hands its
// profile over when it is created (events::MissionProfiles). Units: dollars.
#include <string>

#include "game/Core/NpcFaction.h"
#include "game/Missions/MissionCombatRewardProfile.h"

namespace engine {
class Object;
}

namespace game {

struct DamageInfo;

class MissionCombatRewardSystem {
public:
    // Subscribes to kills, destroyed vehicles and the wanted systems' hand-over (again after
    // events::ResetAll); idempotent.
    static void Listen();
    static void StopListening();

    static void SetProfile(MissionCombatRewardProfilePtr profile);
    static const MissionCombatRewardProfile* GetProfile();

    static bool TryHandleNpcKilled(const DamageInfo& info, NpcFaction victimFaction);
    static bool TryHandleVehicleDestroyed(const DamageInfo& info, NpcFaction victimFaction);
    // True when the player's kill of this victim went through a rule (paying or not).
    static bool TryHandle(MissionCombatRewardTrigger trigger, const DamageInfo& info, NpcFaction victimFaction);
    // The faction marker on the vehicle or its parents, else what the vehicle's name says.
    static NpcFaction ResolveVehicleFaction(const engine::Object* vehicleRoot);
    // Police against Gang, either way round.
    static bool AreHostileFactions(NpcFaction playerFaction, NpcFaction victimFaction);
    // The message a rule raises: its override when not blank, else the default by victim and trigger.
    static std::string MessageFor(const MissionCombatRewardRule& rule, MissionCombatRewardTrigger trigger,
                                  NpcFaction victimFaction);

    // --- what has been paid since the start (the state dump) ---
    static int RewardsGiven();
    static long long DollarsPaid();
    static const std::string& LastMessage();

    static void ResetDomainState();
};

}  // namespace game
