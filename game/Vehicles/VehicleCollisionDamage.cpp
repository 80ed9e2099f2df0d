/*
 * Turns each impact report into damage. The subscription made on enabling leads to HandleImpact,
 * which picks a damage tier from the closing speed and calls ApplyTo for the car and, where due,
 * for the other side. ApplyTo delivers the damage, then raises the crime and pushes the victim if
 * it still exists.
 */
#include "game/Vehicles/VehicleCollisionDamage.h"

#include <cmath>

#include "engine/Core/Object.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/Rigidbody.h"
#include "game/Core/CrimeEvent.h"
#include "game/Core/Damage/DamageInfo.h"
#include "game/Core/GameEvents.h"
#include "game/Core/IDamageable.h"
#include "game/Core/Physics/IImpulseReceiver.h"
#include "game/Core/Physics/ImpulseInfo.h"
#include "game/Systems/Wanted/WantedSystem.h"
#include "game/Vehicles/VehicleImpactReporter.h"

namespace game {

namespace {

float Multiplier(float v, float fallback) { return std::isfinite(v) ? std::clamp(v, 0.0f, 100.0f) : fallback; }

// Climbs to the topmost parent, so a crime names the whole victim and not the part that was hit.
engine::Object& RootOf(engine::Object& o) {
    engine::Transform* t = &o.GetTransform();
    while (t->Parent()) t = t->Parent();
    return t->GetObject();
}

}  // namespace

void VehicleCollisionDamage::Awake() {
    if (!reporter) reporter = GetComponent<VehicleImpactReporter>();
}

void VehicleCollisionDamage::OnEnable() {
    // The handle check prevents a second subscription, which would double the damage of a crash.
    if (VehicleImpactReporter* r = reporter.Get(); r && !sub_) {
        sub_ = r->Impacted.Subscribe([this](const VehicleImpact& i) { HandleImpact(i); });
    }
}

void VehicleCollisionDamage::OnDisable() {
    if (VehicleImpactReporter* r = reporter.Get(); r && sub_) r->Impacted.Unsubscribe(sub_);
    sub_ = 0;
}

void VehicleCollisionDamage::HandleImpact(const VehicleImpact& impact) {
    const VehicleCollisionDamageData* tiers = data.get();
    if (!tiers) return;
    const float damage = tiers->DamageFor(impact.speed);
    // Written as a negation so that NaN is rejected as well as zero.
    if (!(damage > 0.0f)) return;
    // The car may be gone from under the other target by the time it is hurt: hold both.
    engine::Ref<engine::Collider> other = impact.otherCollider;
    // With the default tiers and multipliers, a crash at 10 m/s is worth 15: the car takes 3 and a
    // target that is not a reporting car takes 15.
    ApplyTo(GetObject(), damage * Multiplier(selfMultiplier, 0.2f), impact.normal, impact, false);
    engine::Collider* hit = other.Get();
    if (!hit) return;
    if (impact.otherIsReportingCar) {
        // That car hurts itself from its own report; the crash is a crime once per pair.
        if (impact.leadsPair) {
            engine::Object& victim = RootOf(hit->GetObject());
            events::Crimes().Raise(CrimeEvent(CrimeType::VehicleHit, WantedSystem::ResolveOffender(&GetObject()), &victim,
                                              impact.point));
        }
        return;
    }
    ApplyTo(hit->GetObject(), damage * Multiplier(otherMultiplier, 1.0f), -impact.normal, impact, true);
}

void VehicleCollisionDamage::ApplyTo(engine::Object& target, float amount, const engine::Vec3& normal,
                                     const VehicleImpact& impact, bool reportCrime) {
    IDamageable* receiver = target.GetComponentInParent<IDamageable>(true);
    if (!receiver) return;
    // Applying damage may destroy the target; this reference then turns empty, and the checks
    // below stop before touching it.
    engine::Ref<engine::Object> keep = &target;
    DamageInfo info;
    info.amount = amount;
    info.type = DamageType::Collision;
    info.hitPoint = impact.point;
    info.hitNormal = normal;
    info.source = &GetObject();
    info.impulse = impact.impulse;
    receiver->ApplyDamage(info);
    if (!reportCrime || !keep) return;
    engine::Object& victim = RootOf(*keep);
    events::Crimes().Raise(
        CrimeEvent(CrimeType::VehicleHit, WantedSystem::ResolveOffender(&GetObject()), &victim, impact.point));
    // The crime handlers may also have removed the target, hence the second check. Targets with a
    // rigidbody get no extra push.
    if (!keep || keep->GetComponentInParent<engine::Rigidbody>(true)) return;
    if (IImpulseReceiver* push = FindImpulseReceiver(*keep)) {
        ImpulseInfo p;
        p.direction = normal;
        p.force = impact.impulse;
        p.point = impact.point;
        p.source = &GetObject();
        p.type = DamageType::Collision;
        push->ApplyImpulse(p);
    }
}

}  // namespace game
