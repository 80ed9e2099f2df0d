#pragma once
// What the state dump says about the NPCs on foot, so the population can be checked from
// outside a run: how many are in each state, and for each NPC near the player its kind, state
// and position. The "npcs" section covers every NPC (pedestrians, officers, gang members); the
// "pedestrians" section the pedestrian brains only. A dead NPC is in the state "Dead" whatever
// its brain last did. Distances in metres.
#include <string>

namespace engine {
class DumpValue;
class Object;
}  // namespace engine

namespace content {

// NPCs within this distance of the player are listed one by one.
inline constexpr float NearbyNpcDistance = 60.0f;

// The kind of an NPC: the console's kind name ("cop", "gangster", ...), "pedestrian" for the
// city's civilians, else its profile's name ("none" without a brain or profile).
std::string NpcKindName(const engine::Object& npc);
// The state its brain is in ("Idle", "Wander", "Flee", "Patrol", "Chase", "Combat", "Alert"...;
// "None" without a brain).
const char* NpcBrainStateName(const engine::Object& npc);
// "Dead" for a dead NPC, else its brain's state.
const char* NpcStateName(const engine::Object& npc);

// Writes `states` (count per state name) and `nearby` (id, the object's number for following
// one NPC from dump to dump; name, kind, state, position [x, y, z], distance and health
// of each NPC within NearbyNpcDistance of the player, nearest first; empty without
// a player) into `section` for the NPCs of the active scene; only pedestrian brains when
// pedestriansOnly.
void WriteNpcPopulation(engine::DumpValue& section, bool pedestriansOnly);

// The gang members of the active scene: `states` (count per state, "Dead" included), `alive`,
// `inZone` (still owned by the zone that spawned them), `withGuns` (a ranged weapon in hand) and
// `targetingOfficers` (their current target is a police officer: the gang war).
void WriteGangPopulation(engine::DumpValue& section);

}  // namespace content
