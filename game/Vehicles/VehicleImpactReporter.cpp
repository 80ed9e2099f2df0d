/*
 * Both physics callbacks pass through Handle, which first drops contacts that are too early,
 * empty, non-finite or too weak. What remains becomes a VehicleImpact, is kept for LastImpact, and
 * goes to the Impacted listeners before any stimulus. Dropped contacts do not start the cooldown.
 * Tuning values that are not finite are replaced by fixed defaults.
 */
#include "game/Vehicles/VehicleImpactReporter.h"

#include <cmath>

#include "engine/Core/Object.h"
#include "engine/Core/Time.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/Collision.h"
#include "engine/Physics/Rigidbody.h"
#include "game/Core/StimulusBus.h"
#include "game/Vehicles/VehicleController_Wheel.h"

namespace game {

namespace {

float ImpactTuning(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

bool HasPlayerDriver(const VehicleImpactReporter& r) {
    const auto* c = r.GetComponent<VehicleController_Wheel>();
    return c && c->HasActivePlayerDriver();
}

}  // namespace

// Each car calls this with the arguments swapped, and exactly one of them gets true as long as
// their ids differ. With no player driving, id 3 leads id 7.
bool VehicleImpactReporter::Leads(const VehicleImpactReporter& self, const VehicleImpactReporter& other) {
    const bool mine = HasPlayerDriver(self), theirs = HasPlayerDriver(other);
    if (mine != theirs) return mine;
    return self.GetObject().Id() < other.GetObject().Id();
}

void VehicleImpactReporter::Awake() { rb_ = GetComponent<engine::Rigidbody>(); }

void VehicleImpactReporter::OnCollisionEnter(const engine::Collision& collision) { Handle(collision, false); }

void VehicleImpactReporter::OnCollisionStay(const engine::Collision& collision) { Handle(collision, true); }

void VehicleImpactReporter::Handle(const engine::Collision& collision, bool continuing) {
    const float now = engine::Time::GameTime();
    if (now < nextImpactTime_ || collision.contactCount <= 0) return;
    const engine::ContactPoint& contact = collision.GetContact(0);
    const engine::Vec3 rel = collision.relativeVelocity;
    if (!engine::IsFinite(rel) || !engine::IsFinite(contact.point)) return;
    const float relativeSpeed = glm::length(rel);
    if (relativeSpeed < ImpactTuning(minImpactSpeed, 2.5f)) return;
    const float closing = std::fabs(glm::dot(rel, contact.normal));
    // Sliding along a wall at 10 m/s with only 1 m/s into it reports on first touch, but not again
    // while the contact lasts.
    if (continuing && closing < ImpactTuning(minNormalSpeed, 1.5f)) return;

    VehicleImpact impact;
    impact.speed = closing;
    impact.relativeSpeed = relativeSpeed;
    impact.impulse = engine::IsFinite(collision.impulse) ? glm::length(collision.impulse) : 0.0f;
    impact.point = contact.point;
    impact.normal = contact.normal;
    impact.otherCollider = collision.collider;
    impact.otherRigidbody = collision.rigidbody;
    if (engine::Collider* other = collision.collider.Get()) {
        if (const auto* them = other->GetObject().GetComponentInParent<VehicleImpactReporter>(true);
            them && them != this) {
            impact.otherIsReportingCar = true;
            impact.leadsPair = !suppressDuplicateImpacts || Leads(*this, *them);
        }
    }
    // Stored before the event, so a listener reading LastImpact or ReportCount already sees this
    // crash.
    last_ = impact;
    ++reportCount_;
    // Listeners may wreck the car; the report and the stimulus still go out whole.
    Impacted.Raise(impact);
    if (impact.leadsPair) {
        const float radius = std::max(ImpactTuning(impactStimulusRadius, 12.0f), 0.0f);
        StimulusBus::Raise(StimulusEvent(StimulusType::Impact, impact.point, radius, &GetTransform(), 1.0f));
    }
    // With the default 0.25, a crash at 5.0 s mutes this car until 5.25 s.
    nextImpactTime_ = now + std::clamp(ImpactTuning(impactCooldown, 0.25f), 0.0f, 10.0f);
}

}  // namespace game
