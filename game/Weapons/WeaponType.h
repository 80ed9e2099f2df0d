#pragma once
// The kinds of weapon and the animation poses that go with them. Values are fixed: saves and
// tuning assets hold them as numbers.
#include <cstdint>
#include <optional>
#include <string_view>

namespace game {

enum class WeaponType : std::int32_t { Fist = 0, Bat = 1, Pistol = 2, Shotgun = 3, TommyGun = 4 };

// The upper-body animation pose an NPC takes with a weapon.
enum class UpperBodyPose : std::int32_t { Unarmed = 0, Fists = 1, Bat = 2, Pistol = 3, Tommy = 4 };

// Which upper-body attack trigger an NPC fires with a weapon.
enum class UpperBodyAttackType : std::int32_t { None = 0, Fists = 1, Bat = 2 };

inline constexpr int WeaponTypeCount = 5;

// "Fist", "Bat", "Pistol", "Shotgun", "TommyGun".
const char* WeaponTypeName(WeaponType type);
// Case-insensitive: the names above plus "fists", "tommy" and "tommy gun"; nullopt otherwise.
std::optional<WeaponType> ParseWeaponType(std::string_view name);

}  // namespace game
