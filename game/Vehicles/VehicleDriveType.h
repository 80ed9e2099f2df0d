#pragma once
// Which wheels the motor drives, and the gear a car is in (shared by the car, its tuning and
// the HUD's label).
#include <cstdint>

namespace game {

enum class VehicleDriveType : std::int32_t { RearWheelDrive = 0, FrontWheelDrive = 1, AllWheelDrive = 2 };

enum class VehicleGear : std::int32_t { Neutral = 0, Drive = 1, Reverse = 2 };

// "D", "R" or "N".
inline const char* GearLabelOf(VehicleGear gear) {
    switch (gear) {
        case VehicleGear::Drive: return "D";
        case VehicleGear::Reverse: return "R";
        case VehicleGear::Neutral: break;
    }
    return "N";
}

}  // namespace game
