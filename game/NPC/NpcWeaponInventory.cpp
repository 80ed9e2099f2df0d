/*
 * Keeps a list of weapons and a map of ammunition records keyed by data pointer, and moves the
 * current weapon among the listed ones. Every weapon enters through AddWeapon, which also gives it
 * its record; the ranged searches and switches then ask HasAmmoFor, which reads those records. A
 * switch that finds nothing returns false and leaves the current weapon as it was.
 */
#include "game/NPC/NpcWeaponInventory.h"

#include <algorithm>

namespace game {

void NpcWeaponInventory::Initialize(NpcLoadoutProfilePtr loadout) {
    loadout_ = std::move(loadout);
    weapons_.clear();
    // The keys are raw pointers that own nothing, so the records are emptied together with the
    // list and no key outlives its entry.
    runtimeStates_.clear();
    current_.reset();
    if (!loadout_) return;

    AddWeapon(loadout_->fistData);
    for (const WeaponDataPtr& w : loadout_->weapons) AddWeapon(w);

    const WeaponDataPtr& wanted = loadout_->defaultWeapon;
    // A default weapon that the loadout does not carry is passed over, since it has no record
    // here.
    if (wanted && std::find(weapons_.begin(), weapons_.end(), wanted) != weapons_.end()) {
        current_ = wanted;
    } else if (WeaponDataPtr ranged = FindFirstRangedWithAmmo()) {
        current_ = ranged;
    } else {
        current_ = FindFirstWeapon();
    }
}

void NpcWeaponInventory::AddWeapon(const WeaponDataPtr& data) {
    if (!data) return;
    if (std::find(weapons_.begin(), weapons_.end(), data) == weapons_.end()) weapons_.push_back(data);
    // Adding a listed weapon again keeps its record, so it never refills the ammunition.
    if (runtimeStates_.find(data.get()) == runtimeStates_.end()) {
        runtimeStates_[data.get()] = std::make_shared<WeaponRuntimeState>(WeaponAmmo::Fresh(*data));
    }
}

void NpcWeaponInventory::SetCurrent(const WeaponDataPtr& data) {
    if (!data) return;
    AddWeapon(data);
    current_ = data;
}

WeaponRuntimeStatePtr NpcWeaponInventory::GetRuntimeState(const WeaponData* data) const {
    if (!data) return nullptr;
    auto it = runtimeStates_.find(data);
    return it == runtimeStates_.end() ? nullptr : it->second;
}

bool NpcWeaponInventory::HasAmmoFor(const WeaponData* data) const {
    if (!data || !data->isRanged) return false;
    const WeaponRuntimeStatePtr s = GetRuntimeState(data);
    return s && (s->ammoInMag > 0 || s->ammoReserve > 0);
}

bool NpcWeaponInventory::SwitchToNextRangedWithAmmo() {
    if (weapons_.empty()) return false;
    const size_t n = weapons_.size();
    auto it = std::find(weapons_.begin(), weapons_.end(), current_);
    // Without a current weapon the walk starts at the first one; otherwise right after it and
    // ends with the current one.
    const size_t start = it == weapons_.end() ? 0 : static_cast<size_t>(it - weapons_.begin()) + 1;
    // With three weapons and the second one current, start is 2 and the walk visits indexes 2, 0
    // and 1.
    for (size_t k = 0; k < n; ++k) {
        const WeaponDataPtr& w = weapons_[(start + k) % n];
        if (w && w->isRanged && HasAmmoFor(w.get())) {
            current_ = w;
            return true;
        }
    }
    return false;
}

bool NpcWeaponInventory::SwitchToMelee() {
    for (const WeaponDataPtr& w : weapons_) {
        if (w && !w->isRanged) {
            current_ = w;
            return true;
        }
    }
    return false;
}

WeaponDataPtr NpcWeaponInventory::FindFirstRangedWithAmmo() const {
    for (const WeaponDataPtr& w : weapons_) {
        if (w && w->isRanged && HasAmmoFor(w.get())) return w;
    }
    return nullptr;
}

WeaponDataPtr NpcWeaponInventory::FindFirstWeapon() const {
    for (const WeaponDataPtr& w : weapons_) {
        if (w) return w;
    }
    return nullptr;
}

}  // namespace game
