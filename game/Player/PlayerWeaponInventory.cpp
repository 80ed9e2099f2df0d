/*
 * Keeps three things in step: the list of carried weapons, the ammunition records and the equipped
 * weapon. Adding a weapon lists it once and goes through EnsureState, which makes a record only
 * where none exists, so taking the same weapon again keeps its counts. Lookups by index or type
 * read the list, while AddAmmo walks the records. The ordinary adds turn fistData away; it enters
 * the list through EnsureFist or ResetToFist.
 */
#include "game/Player/PlayerWeaponInventory.h"

#include <algorithm>

namespace game {

bool PlayerWeaponInventory::IsFist(const WeaponData* data) const { return data && data == fistData.get(); }

bool PlayerWeaponInventory::Has(const WeaponData* data) const { return IndexOf(data) >= 0; }

int PlayerWeaponInventory::IndexOf(const WeaponData* data) const {
    if (!data) return -1;
    for (size_t i = 0; i < weapons_.size(); ++i) {
        if (weapons_[i].get() == data) return static_cast<int>(i);
    }
    return -1;
}

WeaponDataPtr PlayerWeaponInventory::Get(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return weapons_[static_cast<size_t>(index)];
}

WeaponRuntimeStatePtr PlayerWeaponInventory::GetRuntimeState(const WeaponData* data) const {
    auto it = runtimeStates_.find(data);
    return it == runtimeStates_.end() ? nullptr : it->second.second;
}

WeaponDataPtr PlayerWeaponInventory::FindByType(WeaponType type) const {
    for (const WeaponDataPtr& w : weapons_) {
        if (w && w->weaponType == type) return w;
    }
    return nullptr;
}

WeaponRuntimeStatePtr PlayerWeaponInventory::EnsureState(const WeaponDataPtr& data) {
    if (!data) return nullptr;
    // The lookup inserts an empty pair for a new key, which is filled at once below. The pair
    // holds the weapon as well, because AddAmmo reads its type and ammunition rules from there.
    auto& entry = runtimeStates_[data.get()];
    if (!entry.second) {
        entry.first = data;
        entry.second = std::make_shared<WeaponRuntimeState>(WeaponAmmo::Fresh(*data));
    }
    return entry.second;
}

bool PlayerWeaponInventory::AddAmmo(WeaponType type, int amount) {
    if (amount <= 0) return false;
    bool grew = false;
    for (auto& [key, entry] : runtimeStates_) {
        const WeaponDataPtr& data = entry.first;
        if (!data || !entry.second || data->weaponType != type) continue;
        // The loop goes on after a success, so each matching record gets the full amount.
        if (WeaponAmmo::AddReserve(*data, *entry.second, amount)) grew = true;
    }
    return grew;
}

void PlayerWeaponInventory::AddWithoutEquip(const WeaponDataPtr& data) {
    if (!data || IsFist(data.get())) return;
    if (!Has(data.get())) weapons_.push_back(data);
    EnsureState(data);
}

void PlayerWeaponInventory::Add(const WeaponDataPtr& data) {
    if (!data || IsFist(data.get())) return;
    AddWithoutEquip(data);
    current_ = data;
}

void PlayerWeaponInventory::SetRuntimeState(const WeaponDataPtr& data, long long ammoInMag, long long ammoReserve) {
    if (!data) return;
    // The fists get a record below but no place in the list.
    if (!IsFist(data.get()) && !Has(data.get())) weapons_.push_back(data);
    WeaponRuntimeStatePtr state = EnsureState(data);
    WeaponAmmo::Restore(*data, *state, ammoInMag, ammoReserve);
}

void PlayerWeaponInventory::SetCurrent(const WeaponDataPtr& data) {
    if (data && Has(data.get())) current_ = data;
}

void PlayerWeaponInventory::ClearInventory() {
    weapons_.clear();
    runtimeStates_.clear();
}

void PlayerWeaponInventory::ResetToFist() {
    ClearInventory();
    if (!fistData) {
        current_.reset();
        return;
    }
    weapons_.push_back(fistData);
    EnsureState(fistData);
    current_ = fistData;
}

void PlayerWeaponInventory::EnsureFist() {
    if (!fistData) return;
    // Erasing before inserting corrects both a wrong position and duplicates: [A, null, fists]
    // becomes [fists, A].
    std::erase_if(weapons_, [this](const WeaponDataPtr& w) { return !w || IsFist(w.get()); });
    weapons_.insert(weapons_.begin(), fistData);
    EnsureState(fistData);
    if (!current_) current_ = fistData;
}

void PlayerWeaponInventory::EquipFist() {
    // SetCurrent accepts only listed weapons, so the fists must be listed first.
    EnsureFist();
    SetCurrent(fistData);
}

void PlayerWeaponInventory::Awake() {
    // Weapons already listed at this point get their records here; null entries are skipped by
    // EnsureState.
    for (const WeaponDataPtr& w : weapons_) EnsureState(w);
    if (fistData) {
        EnsureFist();
        current_ = fistData;
    } else if (!weapons_.empty()) {
        current_ = weapons_.front();
    }
}

}  // namespace game
