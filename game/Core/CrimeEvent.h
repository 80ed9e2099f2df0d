#pragma once
// What a crime source reports to the wanted system: the kind of crime, the offender, the victim
// if any, and where it happened. Sources raise it on the one crime channel, events::Crimes, with
// whatever did it as the offender (a weapon's holder, a car, the weapon itself); the wanted
// system resolves the responsible offender once, with WantedSystem::ResolveOffender.
#include <cstdint>

#include "game/Core/GameEvents.h"
#include "engine/Core/Math.h"
#include "engine/Core/Object.h"
#include "engine/Core/Ref.h"

namespace game {

enum class CrimeType : std::int32_t {
    MeleeHit = 0,
    Gunshot = 1,
    GunshotHit = 2,
    VehicleHit = 3,
    VehicleKill = 4,
    NpcKill = 5,
    MeleeHitCopVisible = 6,
    VehicleTheftCopVisible = 7,
};

// These count only when a living officer sees them.
inline bool IsCopVisibleCrime(CrimeType type) {
    return type == CrimeType::MeleeHitCopVisible || type == CrimeType::VehicleTheftCopVisible;
}

inline bool IsKillCrime(CrimeType type) { return type == CrimeType::VehicleKill || type == CrimeType::NpcKill; }

inline const char* CrimeTypeName(CrimeType type) {
    switch (type) {
        case CrimeType::MeleeHit: return "MeleeHit";
        case CrimeType::Gunshot: return "Gunshot";
        case CrimeType::GunshotHit: return "GunshotHit";
        case CrimeType::VehicleHit: return "VehicleHit";
        case CrimeType::VehicleKill: return "VehicleKill";
        case CrimeType::NpcKill: return "NpcKill";
        case CrimeType::MeleeHitCopVisible: return "MeleeHitCopVisible";
        case CrimeType::VehicleTheftCopVisible: return "VehicleTheftCopVisible";
    }
    return "Unknown";
}

struct CrimeEvent {
    CrimeType type = CrimeType::MeleeHit;
    engine::Ref<engine::Object> offender;
    engine::Ref<engine::Object> victim;
    engine::Vec3 position{0.0f};

    CrimeEvent() = default;
    CrimeEvent(CrimeType t, engine::Object* offenderObject, engine::Object* victimObject, const engine::Vec3& pos)
        : type(t), offender(offenderObject), victim(victimObject), position(pos) {}
};

}  // namespace game
