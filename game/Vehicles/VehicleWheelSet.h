#pragma once
// The wheel colliders of a car and their meshes, in the same order (front left, front right,
// rear left, rear right for a four-wheeled car), for VehicleSetup and the car's content.
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Object.h"
#include "engine/Core/Ref.h"
#include "engine/Physics/WheelCollider.h"

namespace game {

class VehicleWheelSet : public engine::Component {
public:
    std::vector<engine::Ref<engine::WheelCollider>> wheelColliders;
    std::vector<engine::Ref<engine::Object>> wheelMeshes;

    const std::vector<engine::Ref<engine::WheelCollider>>& WheelColliders() const { return wheelColliders; }
    const std::vector<engine::Ref<engine::Object>>& WheelMeshes() const { return wheelMeshes; }
};

}  // namespace game
