#pragma once
// The game's five weapons as definitions: fists, bat, pistol, shotgun (eight pellets) and tommy
// gun (automatic), with their first-person view templates (the model in hand, with its weapon
// component), world templates (in an NPC's hand) and effects. Built once on first use and shared
// for the whole run.
#include <vector>

#include "game/Weapons/WeaponData.h"

namespace content {

const game::WeaponDataPtr& WeaponDefinition(game::WeaponType type);
// All five, in the order of WeaponType.
const std::vector<game::WeaponDataPtr>& AllWeaponDefinitions();

}  // namespace content
