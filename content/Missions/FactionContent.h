#pragma once
// The factions in the World: the police desk and the gang hangout as join points (joining,
// a starter weapon, a briefing, hiring companions), the combat reward rules, the tiers of gang
// spawn loadouts, and the runtime that retires companions left behind.
#include "game/Systems/Wanted/WantedProfile.h"

namespace engine {
class Scene;
}

namespace game {
struct FactionHireConfig;
struct ZoneDefinition;
}

namespace content {

class CityLayout;

// Police pay for gang members and gang cars, the Gang for officers and police cars.
std::shared_ptr<const game::MissionCombatRewardProfile> MakeCombatRewardProfile();
// Four tiers on the gang's turf: the kinds' own weapons, then pistols, shotguns, tommy guns.
std::shared_ptr<const game::GangsterSpawnProgressionProfile> MakeGangProgressionProfile(
    std::shared_ptr<const game::ZoneDefinition> turf);
// The hiring terms at each point ($100 an officer or gang member, three at most of each).
std::shared_ptr<const game::FactionHireConfig> PoliceHireConfig();
std::shared_ptr<const game::FactionHireConfig> GangHireConfig();

// The services listen, the join points stand at "PoliceJoinPoint" and "GangJoinPoint", the
// companions' runtime is in the scene; returns the profiles the wanted system hands on.
game::MissionProfileHandOff AddFactions(engine::Scene& scene, const CityLayout& city);

// The state dump's "factions", "companions", "gangProgression" and "combatRewards".
void RegisterFactionStateDump();

}  // namespace content
