#pragma once
// The weapons an armed NPC carries, built from its loadout: the bare hands first, then the
// loadout's weapons in order, no weapon twice, and one ammunition record per weapon. A new
// record follows the shared ammunition rules (WeaponAmmo::Fresh): a ranged weapon starts with a
// full magazine (at least one round) and its starting reserve within its cap, so an NPC always
// starts armed; a melee weapon's record stays 0 and 0. Current may be empty.
#include <map>
#include <vector>

#include "engine/Core/Component.h"
#include "game/NPC/NpcLoadoutProfile.h"
#include "game/Weapons/WeaponData.h"
#include "game/Weapons/WeaponRuntimeState.h"

namespace game {

class NpcWeaponInventory : public engine::Component {
public:
    const NpcLoadoutProfilePtr& Loadout() const { return loadout_; }
    const std::vector<WeaponDataPtr>& Weapons() const { return weapons_; }
    const WeaponDataPtr& Current() const { return current_; }
    // Both false without a loadout.
    bool AllowAutoSwitch() const { return loadout_ && loadout_->allowAutoSwitch; }
    bool AllowMeleeFallback() const { return loadout_ && loadout_->allowMeleeFallback; }

    // Empties the list and the records and arms from the loadout: the fists, then the loadout's
    // weapons; Current = the default weapon when listed, else the first ranged weapon with
    // rounds, else the first weapon. Without a loadout Current is empty.
    void Initialize(NpcLoadoutProfilePtr loadout);
    // Appends a weapon not yet listed (empty ones are ignored) and makes sure it has a record.
    void AddWeapon(const WeaponDataPtr& data);
    // Lists the weapon when needed and makes it current; ignores empty.
    void SetCurrent(const WeaponDataPtr& data);
    // Null for a weapon without a record.
    WeaponRuntimeStatePtr GetRuntimeState(const WeaponData* data) const;
    // A ranged weapon whose record holds rounds in the magazine or the reserve.
    bool HasAmmoFor(const WeaponData* data) const;
    // The next ranged weapon with rounds after Current (wrapping round, Current itself last);
    // false when there is none.
    bool SwitchToNextRangedWithAmmo();
    // The first melee weapon in list order; false when there is none.
    bool SwitchToMelee();
    WeaponDataPtr FindFirstRangedWithAmmo() const;
    WeaponDataPtr FindFirstWeapon() const;

private:
    NpcLoadoutProfilePtr loadout_;
    std::vector<WeaponDataPtr> weapons_;
    std::map<const WeaponData*, WeaponRuntimeStatePtr> runtimeStates_;
    WeaponDataPtr current_;
};

}  // namespace game
