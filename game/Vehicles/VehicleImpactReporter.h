#pragma once
// Turns a car's rigid-body contacts into crash reports. On the first contact of a collision, and
// on every physics step a contact goes on while the car presses in, it raises Impacted with the
// closing speed along the contact normal, the relative speed, the solver's impulse and what was
// hit, at most once per impactCooldown, and announces an Impact stimulus around the contact.
//
// Two cars in one crash both report, each seeing the crash from its own side (its own normal and
// impulse), so each takes its own damage whatever order the cars were made in. What must happen
// once per crash (the crime, the stimulus, the traffic's flight from it) is done by the car whose
// report has leadsPair set: the player's car when it is one of the two, else the car with the
// lower object id. A crash with anything that is not a reporting car always leads.
// Units: metres per second, newton-seconds, game seconds.
#include <memory>

#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "game/Vehicles/VehicleImpactData.h"

namespace engine {
class Collider;
class Rigidbody;
struct Collision;
}  // namespace engine

namespace game {

struct VehicleImpact {
    float speed = 0.0f;          // closing speed along the contact normal (absolute)
    float relativeSpeed = 0.0f;  // length of the relative velocity of the two bodies
    float impulse = 0.0f;        // length of the collision impulse
    engine::Vec3 point{0.0f};
    engine::Vec3 normal{0.0f, 1.0f, 0.0f};  // from what was hit towards this car
    engine::Ref<engine::Collider> otherCollider;
    engine::Ref<engine::Rigidbody> otherRigidbody;
    // The other party is a car that reports the same crash from its side.
    bool otherIsReportingCar = false;
    // This report raises what must happen once per crash (crime, stimulus, traffic flight).
    bool leadsPair = true;
};

class VehicleImpactReporter : public engine::Component {
public:
    std::shared_ptr<const VehicleImpactData> impactData;
    float minImpactSpeed = 2.5f;
    float minNormalSpeed = 1.5f;
    float impactCooldown = 0.25f;
    // Of two reporting cars only the leading report raises the once-per-crash stimulus.
    bool suppressDuplicateImpacts = true;
    float impactStimulusRadius = 12.0f;

    engine::Event<const VehicleImpact&> Impacted;

    const std::shared_ptr<const VehicleImpactData>& ImpactData() const { return impactData; }
    int ReportCount() const { return reportCount_; }
    const VehicleImpact* LastImpact() const { return reportCount_ > 0 ? &last_ : nullptr; }

    // Which of two cars leads a crash between them: the player's, else the lower id.
    static bool Leads(const VehicleImpactReporter& self, const VehicleImpactReporter& other);

    void Awake() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionStay(const engine::Collision& collision) override;

private:
    void Handle(const engine::Collision& collision, bool continuing);

    engine::Ref<engine::Rigidbody> rb_;
    float nextImpactTime_ = 0.0f;
    int reportCount_ = 0;
    VehicleImpact last_;
};

}  // namespace game
