#pragma once
// The weapons the player carries, in switching order, with one ammunition record per weapon
// owned. The fists are always owned and kept first; no weapon is listed twice. A record is made
// the first time a weapon is owned and kept (even if the weapon leaves the list) until the
// inventory is cleared, so ammunition pickups reach every weapon owned since then.
//
// The ammunition rules are WeaponAmmo's (game/Weapons/WeaponRuntimeState.h): a new weapon comes
// with a full magazine and its starting reserve, pickups add up to the weapon's reserve cap,
// counts restored from a save are brought into range.
#include <map>
#include <vector>

#include "engine/Core/Component.h"
#include "game/Weapons/WeaponData.h"
#include "game/Weapons/WeaponRuntimeState.h"

namespace game {

class PlayerWeaponInventory : public engine::Component {
public:
    WeaponDataPtr fistData;

    const std::vector<WeaponDataPtr>& Weapons() const { return weapons_; }
    int Count() const { return static_cast<int>(weapons_.size()); }
    const WeaponDataPtr& Current() const { return current_; }

    bool Has(const WeaponData* data) const;
    // -1 for none or a weapon not listed.
    int IndexOf(const WeaponData* data) const;
    // Null when out of range.
    WeaponDataPtr Get(int index) const;
    WeaponRuntimeStatePtr GetRuntimeState(const WeaponData* data) const;
    // The listed weapon of this type, or null.
    WeaponDataPtr FindByType(WeaponType type) const;

    // Adds spare rounds to every weapon of the type that has a record; true when any grew.
    bool AddAmmo(WeaponType type, int amount);
    // Owns the weapon (once) and equips it. Ignores null and the fists.
    void Add(const WeaponDataPtr& data);
    void AddWithoutEquip(const WeaponDataPtr& data);
    // Save loading: owns the weapon when needed (the fists are never added to the list) and puts
    // the counts into its record within range.
    void SetRuntimeState(const WeaponDataPtr& data, long long ammoInMag, long long ammoReserve);
    // Equips a listed weapon (or the fists); anything else is ignored.
    void SetCurrent(const WeaponDataPtr& data);
    // Empties the list and the records; Current stays as it was.
    void ClearInventory();
    // Clears, then owns only the fists and equips them (Current is null without fistData).
    void ResetToFist();
    // Puts the fists first exactly once, drops empty entries, and equips the fists when nothing
    // is equipped.
    void EnsureFist();
    void EquipFist();

    void Awake() override;

private:
    WeaponRuntimeStatePtr EnsureState(const WeaponDataPtr& data);
    bool IsFist(const WeaponData* data) const;

    std::vector<WeaponDataPtr> weapons_;
    std::map<const WeaponData*, std::pair<WeaponDataPtr, WeaponRuntimeStatePtr>> runtimeStates_;
    WeaponDataPtr current_;
};

}  // namespace game
