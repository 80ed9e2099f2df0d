#pragma once
// The weapons an armed NPC kind carries: the bare hands (always first, never dropped), further
// weapons in order, the one held after arming, and whether the NPC may switch weapons by itself
// when the rounds run out (to another gun, then to a melee weapon). Shared by every NPC of the
// kind; the rounds live in each NPC's own NpcWeaponInventory.
#include <memory>
#include <string>
#include <vector>

#include "game/Weapons/WeaponData.h"

namespace game {

struct NpcLoadoutProfile {
    std::string name = "NpcLoadoutProfile";
    WeaponDataPtr defaultWeapon;  // held after arming when it is in the list
    WeaponDataPtr fistData;       // the bare hands
    std::vector<WeaponDataPtr> weapons;
    bool allowAutoSwitch = true;
    bool allowMeleeFallback = true;
};

using NpcLoadoutProfilePtr = std::shared_ptr<const NpcLoadoutProfile>;

}  // namespace game
