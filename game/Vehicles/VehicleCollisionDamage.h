#pragma once
// Crash damage: on each report of the car's VehicleImpactReporter it hands the tier damage for
// the closing speed to the car itself (selfMultiplier) and to what it hit (otherMultiplier),
// through the damage receiver found on the target or its parents. Hurting anything but the car
// is a VehicleHit crime of whoever drives it; a character without a body of its own is pushed
// with the crash impulse as well. Another reporting car takes its damage from its own report,
// so it is not hurt here a second time; the crime of a crash between two cars is reported by
// the car that leads it.
#include <memory>

#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Ref.h"
#include "game/Vehicles/VehicleCollisionDamageData.h"

namespace engine {
class Object;
}

namespace game {

struct VehicleImpact;
class VehicleImpactReporter;

class VehicleCollisionDamage : public engine::Component {
public:
    engine::Ref<VehicleImpactReporter> reporter;  // the one on the car when unset
    std::shared_ptr<const VehicleCollisionDamageData> data;
    float selfMultiplier = 0.2f;
    float otherMultiplier = 1.0f;

    void HandleImpact(const VehicleImpact& impact);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void ApplyTo(engine::Object& target, float amount, const engine::Vec3& normal, const VehicleImpact& impact,
                 bool reportCrime);

    engine::EventHandle sub_ = 0;
};

}  // namespace game
