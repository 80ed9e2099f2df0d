/*
 * Computes the round counts of a weapon record from limits in the weapon's data; Fresh returns a
 * new record, the others change the caller's in place.
 */
#include "game/Weapons/WeaponRuntimeState.h"

#include <algorithm>

#include "game/Weapons/WeaponData.h"

namespace game::WeaponAmmo {

WeaponRuntimeState Fresh(const WeaponData& data) {
    if (!data.isRanged) return {};
    WeaponRuntimeState s;
    s.ammoInMag = data.MagazineSize();
    s.ammoReserve = std::clamp(data.StartingReserve(), 0, data.ReserveCap());
    return s;
}

bool AddReserve(const WeaponData& data, WeaponRuntimeState& state, int amount) {
    if (amount <= 0) return false;
    const std::int64_t before = std::max(state.ammoReserve, 0);
    // The limit is the larger of the cap and the rounds already held. With 120 held and a cap of
    // 100 it becomes 120, so adding 10 changes nothing and returns false; with 95 held the result
    // is 100 and true.
    const std::int64_t cap = std::max<std::int64_t>(data.ReserveCap(amount), before);
    const std::int64_t after = std::clamp<std::int64_t>(before + amount, 0, cap);
    const bool grew = after > state.ammoReserve;
    state.ammoReserve = static_cast<int>(after);
    return grew;
}

void Restore(const WeaponData& data, WeaponRuntimeState& state, std::int64_t mag, std::int64_t reserve) {
    if (!data.isRanged) {
        state = {};
        return;
    }
    state.ammoInMag = static_cast<int>(std::clamp<std::int64_t>(mag, 0, data.MagazineSize()));
    state.ammoReserve = static_cast<int>(std::clamp<std::int64_t>(reserve, 0, data.ReserveCap(reserve)));
}

void ClampExisting(const WeaponData& data, WeaponRuntimeState& state) {
    state.ammoInMag = std::clamp(state.ammoInMag, 0, data.MagazineSize());
    state.ammoReserve = std::max(state.ammoReserve, 0);
}

}  // namespace game::WeaponAmmo
