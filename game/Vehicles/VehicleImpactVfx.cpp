/*
 * Impact reports arrive through a subscription held only while the component is enabled. Each one
 * is matched to a template by the layer of what was hit, then placed, scaled and given a lifetime.
 * Without a matching template nothing is made.
 */
#include "game/Vehicles/VehicleImpactVfx.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Object.h"
#include "engine/Core/Template.h"
#include "engine/Physics/Collider.h"
#include "game/Vehicles/VehicleImpactReporter.h"

namespace game {

namespace {

float VfxTuning(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

void VehicleImpactVfx::Awake() {
    if (!reporter) reporter = GetComponent<VehicleImpactReporter>();
}

void VehicleImpactVfx::OnEnable() {
    if (VehicleImpactReporter* r = reporter.Get(); r && !sub_) {
        // The handler captures this, so OnDisable has to remove it. A zero sub_ means not
        // subscribed and prevents a second subscription.
        sub_ = r->Impacted.Subscribe([this](const VehicleImpact& i) { HandleImpact(i); });
    }
}

void VehicleImpactVfx::OnDisable() {
    if (VehicleImpactReporter* r = reporter.Get(); r && sub_) r->Impacted.Unsubscribe(sub_);
    sub_ = 0;
}

// The first entry with a prefab and a matching layer wins, so the order of vfxMap matters. When
// the struck collider is gone, the first entry is used whatever its layers.
const engine::Template* VehicleImpactVfx::TemplateFor(const VehicleImpact& impact) const {
    if (vfxMap.empty()) return nullptr;
    const engine::Collider* other = impact.otherCollider.Get();
    if (!other) return vfxMap.front().prefab;
    const int bit = 1 << other->GetObject().Layer();
    for (const ImpactVfxEntry& e : vfxMap) {
        if (e.prefab && (e.layers & bit)) return e.prefab;
    }
    return nullptr;
}

float VehicleImpactVfx::ScaleFor(float speed) const {
    const float lo = VfxTuning(minSpeed, 2.5f), hi = VfxTuning(maxSpeed, 14.0f);
    const float s0 = VfxTuning(minScale, 0.6f), s1 = VfxTuning(maxScale, 1.6f);
    // Equal speeds would divide by nothing: the effect then keeps its smallest size.
    const float span = hi - lo;
    // With the defaults, 8.25 m/s gives t = 5.75 / 11.5 = 0.5 and so a scale of 1.1. Speeds
    // outside the range are clamped to its ends.
    const float t = std::fabs(span) > 1e-4f ? std::clamp((VfxTuning(speed, lo) - lo) / span, 0.0f, 1.0f) : 0.0f;
    return s0 + t * (s1 - s0);
}

void VehicleImpactVfx::HandleImpact(const VehicleImpact& impact) {
    const engine::Template* tmpl = TemplateFor(impact);
    if (!tmpl || impact.speed < VfxTuning(minSpeed, 2.5f)) return;
    const engine::Vec3 at = impact.point + impact.normal * VfxTuning(normalOffset, 0.02f);
    engine::Object* fx = engine::Instantiate(*tmpl, at, engine::LookRotation(impact.normal),
                                             parentToVehicle ? &GetTransform() : nullptr);
    if (!fx) return;
    ++spawned_;
    const float scale = ScaleFor(impact.speed);
    // Multiplies the template's own scale instead of replacing it.
    if (std::isfinite(scale) && scale > 0.0f) fx->GetTransform().SetLocalScale(fx->GetTransform().LocalScale() * scale);
    const float life = VfxTuning(lifetime, 1.5f);
    if (life > 0.0f) engine::Destroy(fx, life);
}

}  // namespace game
