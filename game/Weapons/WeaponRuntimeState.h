#pragma once
// The mutable half of a carried weapon: rounds in the magazine and spare rounds. One record per
// weapon owned, shared (std::shared_ptr) by the inventory, the save code and the weapon
// component that is bound to it, so a shot spends the same rounds the HUD and the save see.
// A melee weapon's record stays 0 and 0.
//
// The ammunition rules live here so every path applies the same caps (WeaponData::ReserveCap):
// counts never go negative, a magazine never holds more than its size, additions are done in
// 64 bits and clamped, and a clamp applied to a record that already exists never takes spare
// rounds away.
#include <cstdint>
#include <memory>

namespace game {

struct WeaponData;

struct WeaponRuntimeState {
    int ammoInMag = 0;
    int ammoReserve = 0;
};

using WeaponRuntimeStatePtr = std::shared_ptr<WeaponRuntimeState>;

namespace WeaponAmmo {

// A new record for a weapon obtained for the first time: a full magazine and the starting
// reserve (ranged), or 0 and 0 (melee).
WeaponRuntimeState Fresh(const WeaponData& data);

// Adds spare rounds up to ReserveCap(amount); returns true when the reserve grew. A reserve
// already above the cap is left as it is. The magazine is not touched. amount <= 0: false.
bool AddReserve(const WeaponData& data, WeaponRuntimeState& state, int amount);

// Puts counts from outside (a save) into the record: the magazine within 0..MagazineSize and
// the reserve within 0..ReserveCap(reserve), which is bounded whatever the file says. Melee:
// 0 and 0.
void Restore(const WeaponData& data, WeaponRuntimeState& state, std::int64_t mag, std::int64_t reserve);

// Brings an existing record into range when a weapon binds to it: the magazine within
// 0..MagazineSize, the reserve not negative (and never lowered).
void ClampExisting(const WeaponData& data, WeaponRuntimeState& state);

}  // namespace WeaponAmmo

}  // namespace game
