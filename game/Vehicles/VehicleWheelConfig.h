#pragma once
// Wheel tuning shared by cars of one kind: suspension, wheel mass and damping, and the forward
// and sideways friction curves (slip and value at the extremum and the asymptote, stiffness).
// VehicleSetup copies it onto every wheel collider of a car at creation; the wheel collider
// clamps the values where it reads them.
namespace game {

struct VehicleWheelConfig {
    float suspensionDistance = 0.4f;
    float spring = 35000.0f;
    float damper = 4500.0f;
    float targetPosition = 0.5f;
    float forceAppPointDistance = 0.0f;
    float wheelMass = 25.0f;
    float wheelDampingRate = 0.4f;
    float forwardExtremumSlip = 0.4f;
    float forwardExtremumValue = 1.0f;
    float forwardAsymptoteSlip = 0.8f;
    float forwardAsymptoteValue = 0.5f;
    float forwardStiffness = 1.3f;
    float sidewaysExtremumSlip = 0.25f;
    float sidewaysExtremumValue = 1.0f;
    float sidewaysAsymptoteSlip = 0.6f;
    float sidewaysAsymptoteValue = 0.5f;
    float sidewaysStiffness = 1.3f;
};

}  // namespace game
