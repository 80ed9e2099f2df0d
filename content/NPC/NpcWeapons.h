#pragma once
// The weapons armed NPCs carry: the game's five definitions as NPCs hold them. Each is the
// shared definition dealing 0.6 of its damage, with two NPC parts filled in that the shared
// ones leave empty: the pickup
// a dead NPC leaves behind (a weapon lying on the ground; never for the bare hands) and, for
// the bare hands and the bat, a hand model that carries the melee weapon. Built once on
// first use and shared for the whole run.
#include "game/Weapons/WeaponData.h"

namespace engine {
class Template;
}

namespace content {

const game::WeaponDataPtr& NpcWeaponDefinition(game::WeaponType type);
// The pickup left behind for the weapon type ("Npc.Drop.<Weapon>").
const engine::Template& NpcWeaponDropTemplate(game::WeaponType type);

}  // namespace content
