/*
 * Turns weapon types into names and names back into weapon types.
 */
#include "game/Weapons/WeaponType.h"

#include <cctype>
#include <string>

namespace game {

const char* WeaponTypeName(WeaponType type) {
    switch (type) {
        case WeaponType::Fist: return "Fist";
        case WeaponType::Bat: return "Bat";
        case WeaponType::Pistol: return "Pistol";
        case WeaponType::Shotgun: return "Shotgun";
        case WeaponType::TommyGun: return "TommyGun";
    }
    // Reached when the number behind type matches no enumerator, such as 9 cast to WeaponType.
    return "Fist";
}

std::optional<WeaponType> ParseWeaponType(std::string_view name) {
    std::string lower;
    for (char c : name) {
        if (c == ' ' || c == '_' || c == '-') continue;
        // Separators are dropped above and case here, so "Tommy Gun" and "tommy_gun" both become
        // "tommygun". The cast is needed because std::tolower is undefined for negative char
        // values.
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    static const std::pair<const char*, WeaponType> names[] = {
        {"fist", WeaponType::Fist},       {"fists", WeaponType::Fist},     {"bat", WeaponType::Bat},
        {"pistol", WeaponType::Pistol},   {"shotgun", WeaponType::Shotgun}, {"tommygun", WeaponType::TommyGun},
        {"tommy", WeaponType::TommyGun},
    };
    for (const auto& [n, t] : names) {
        if (lower == n) return t;
    }
    return std::nullopt;
}

}  // namespace game
