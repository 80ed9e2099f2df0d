#pragma once
// Driving tuning shared by cars of one kind: body mass and damping, motor, speed limits,
// steering and brake balance. VehicleSetup hands it to the car's controller at creation
// (VehicleController_Wheel::ApplyConfig), which clamps every value where it reads it.
// Units: kilograms, newton-metres, km/h, degrees, per-second rates.
#include "game/Vehicles/VehicleDriveType.h"

namespace game {

struct VehicleConfig {
    float mass = 1400.0f;
    float linearDamping = 0.03f;
    float angularDamping = 0.6f;
    float downforce = 60.0f;
    float motorTorque = 1100.0f;
    float maxSpeedKmh = 110.0f;
    float reverseSpeedFactor = 0.4f;
    float engineBrakeTorque = 110.0f;
    float engineBrakeMinSpeedKmh = 8.0f;
    float engineBrakeMaxSpeedKmh = 60.0f;
    float maxSteerAngle = 35.0f;
    float steerResponse = 8.0f;
    float throttleResponse = 6.0f;
    float frontBrakeBias = 0.6f;
    float steerAtMaxSpeed = 0.45f;
    VehicleDriveType driveType = VehicleDriveType::RearWheelDrive;
};

}  // namespace game
