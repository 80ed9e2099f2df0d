#pragma once
// The NPC kinds the game places: character templates registered with the engine ("Npc.<Kind>")
// with their profiles, behaviour tuning, loadouts and damage profiles, and the developer console
// command `spawn <kind> [count]` that places NPCs in front of the player.
//
// An NPC template builds a humanoid of its role (a new look for each instance) with the
// standing capsule on its root (layer Character), a navigation agent, health, NPC health and
// the floating health bar, and, for the armed kinds, the weapon inventory, the weapon view on
// the right hand's "WeaponHolder" and the brain: the officer brain for the police kinds (with an
// officer profile and officer tuning), the gang-member brain for the gang kinds (a gang profile
// and gang tuning; fists, bat, pistol or tommy gun); the pedestrian brain slot of civilians
// stays empty until then.
// Instantiating a template gives an NPC that still needs Initialize and OnSpawned; SpawnNpc
// does all three.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Core/Math.h"
#include "game/NPC/NpcProfile.h"
#include "game/Weapons/WeaponData.h"

namespace engine {
class Object;
class Scene;
class Template;
}  // namespace engine

namespace content {

struct NpcKind {
    std::string name;          // the console's name: "gangster", "cop", ...
    std::string templateName;  // "Npc.Gangster", ...
    game::NpcProfilePtr profile;
    bool armed = false;
};

// Every kind, in a fixed order; registers the templates on first use.
const std::vector<NpcKind>& NpcKinds();
// By console name or template name, case-insensitive; null when unknown.
const NpcKind* FindNpcKind(std::string_view name);

// Instantiates the kind at the feet position facing yaw (degrees), puts it on the navmesh when
// one is near, then Initialize and OnSpawned. Null when the template builds nothing.
engine::Object* SpawnNpc(const NpcKind& kind, const engine::Vec3& position, float yaw);

// The player of the scene (its PlayerState, else its first-person controller); null without one.
engine::Object* FindScenePlayer(engine::Scene& scene);

// The guns officers carry: the NPC weapons with the service rate of fire and spread (melee
// weapons are the NPC ones).
const game::WeaponDataPtr& OfficerWeaponDefinition(game::WeaponType type);
// The guns gang members carry: the NPC weapons with street rates of fire and spread.
const game::WeaponDataPtr& GangWeaponDefinition(game::WeaponType type);

// Registers the templates, the `spawn` console command and the "npcs" and "police" state-dump
// figures ("npcs": counts, per-state counts and the NPCs near the player, NpcStateDump.h;
// "police": live officers, how many chase the player, and per officer its state,
// position, forced pursuit, radio order and whether a zone still owns it).
// Safe to call again (the console may have been reset meanwhile).
void RegisterNpcContent();

// The console command itself (for tests): "spawn <kind> [count]".
std::string SpawnCommand(const std::vector<std::string>& args);

}  // namespace content
