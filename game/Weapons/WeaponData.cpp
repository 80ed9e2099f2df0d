/*
 * Turns raw asset numbers into values the weapon code can use. Non-finite floats are replaced
 * first and then clamped, since clamping alone would let NaN through. The reserve readers build on
 * MagazineSize, so they use the clamped size.
 */
#include "game/Weapons/WeaponData.h"

#include <algorithm>

namespace game {

const engine::Template* WeaponData::GetViewPrefab(bool isPlayer) const {
    const engine::Template* specific = isPlayer ? playerWeaponPrefab : npcWeaponPrefab;
    return specific ? specific : weaponPrefab;
}

int WeaponData::MagazineSize() const { return std::clamp(magazineSize, 1, MaxMagazineSize); }

int WeaponData::StartingReserve() const {
    const int start = startingReserve > 0 ? startingReserve : 3 * MagazineSize();
    return std::min(start, ReserveLimit);
}

// With maxReserve 0, startingReserve 0 and a magazine of 30, the cap is 90, or 150 when atLeast is
// 150. The 64-bit arithmetic lets a huge atLeast be clamped before it is narrowed to int.
int WeaponData::ReserveCap(std::int64_t atLeast) const {
    if (maxReserve > 0) return std::min(maxReserve, ReserveLimit);
    std::int64_t cap = std::max<std::int64_t>(StartingReserve(), 3 * static_cast<std::int64_t>(MagazineSize()));
    cap = std::max(cap, atLeast);
    return static_cast<int>(std::clamp<std::int64_t>(cap, 0, ReserveLimit));
}

int WeaponData::PelletCount() const { return std::clamp(pellets, 1, MaxPellets); }

// A rate of 8 gives 0.125 s; zero or negative rates give 100 s.
float WeaponData::FireInterval() const { return 1.0f / std::max(FiniteOr(fireRate, 8.0f), 0.01f); }

float WeaponData::Range() const { return std::clamp(FiniteOr(range, 100.0f), 0.0f, 100000.0f); }

float WeaponData::Spread() const { return std::clamp(FiniteOr(spread, 0.0f), 0.0f, 90.0f); }

float WeaponData::Damage() const { return std::max(FiniteOr(damage, 10.0f), 0.0f); }

float WeaponData::HitForce() const { return std::max(FiniteOr(hitForce, 5.0f), 0.0f); }

float WeaponData::ReloadTime() const { return std::clamp(FiniteOr(reloadTime, 1.3f), 0.0f, 60.0f); }

}  // namespace game
