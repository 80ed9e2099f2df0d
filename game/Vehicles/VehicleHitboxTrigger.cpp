/*
 * Builds a trigger box around the car and turns its contacts into damage, a push, a crime report
 * and knocked props. Awake creates or reuses the box; enter and stay calls then both go through
 * HandleContact, which filters by cooldown, layer and overlap before it measures relative speed.
 * Two cooldown maps, by collider and by damage receiver, stop the repeated stay calls from hitting
 * again at once. Damage is applied before the push, so the push goes to whatever the victim has
 * become.
 */
#include "game/Vehicles/VehicleHitboxTrigger.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Random.h"
#include "engine/Core/Time.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/LayerMask.h"
#include "engine/Physics/Rigidbody.h"
#include "game/Core/CrimeEvent.h"
#include "game/Core/Damage/DamageInfo.h"
#include "game/Core/GameEvents.h"
#include "game/Core/IDamageable.h"
#include "game/Core/Physics/IImpulseReceiver.h"
#include "game/Core/Physics/ImpulseInfo.h"
#include "game/Systems/Wanted/WantedSystem.h"
#include "game/Vehicles/VehicleController_Wheel.h"
#include "game/Vehicles/VehicleCrashAudio.h"
#include "game/World/Props/KnockableProp.h"

namespace game {

namespace {

// Shared by all cars, so the name is looked up once, and only when a car has no valid hitboxLayer
// of its own.
int g_hitboxLayer = -2;  // -2: not looked up yet; -1: the project has no such layer

float HitboxTuning(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// Shifting by a negative count or by 32 and more is undefined, hence the range test first.
bool InMask(int mask, int layer) { return layer >= 0 && layer < 32 && (mask & (1 << layer)) != 0; }

engine::Object& HitboxRoot(engine::Object& o) {
    engine::Transform* t = &o.GetTransform();
    while (t->Parent()) t = t->Parent();
    return t->GetObject();
}

std::string PathOf(const engine::Object& o) {
    std::string path(o.Name());
    for (const engine::Transform* t = o.GetTransform().Parent(); t; t = t->Parent()) {
        path = std::string(t->GetObject().Name()) + "/" + path;
    }
    return path;
}

std::string VecText(const engine::Vec3& v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return buf;
}

// Text past 255 characters is cut off.
std::string Format(const char* fmt, auto... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

}  // namespace

// With the defaults 20 m/s gives 110, while 60 m/s would give 330 and is held at 290. A speed that
// is not finite counts as 0, and the result is never negative.
float VehicleHitboxTrigger::ImpulseFor(float speed) const {
    float impulse = HitboxTuning(speed, 0.0f) * HitboxTuning(impulseScale, 5.5f);
    const float cap = HitboxTuning(maxImpulseForce, 290.0f);
    if (cap > 0.0f) impulse = std::min(impulse, cap);
    return std::max(impulse, 0.0f);
}

void VehicleHitboxTrigger::Awake() {
    rb_ = GetComponent<engine::Rigidbody>();
    if (!crashAudio) crashAudio = GetComponent<VehicleCrashAudio>();
    // Looks at the parents too, since a negative scale on one of them mirrors the car as well.
    for (const engine::Transform* t = &GetTransform(); t; t = t->Parent()) {
        const engine::Vec3 s = t->LossyScale();
        if (s.x < 0.0f || s.y < 0.0f || s.z < 0.0f) {
            engine::Log::Warning("VehicleHitboxTrigger", "Negative scale detected at '" + PathOf(t->GetObject()) +
                                                             "' scale=" + VecText(s));
        }
    }
    EnsureHitbox();
}

void VehicleHitboxTrigger::EnsureHitbox() {
    engine::Object* box = GetObject().FindChild(HitboxName);
    if (!box) box = GetScene().CreateObject(HitboxName, &GetTransform());
    engine::Transform& bt = box->GetTransform();
    bt.SetLocalPose(engine::Vec3(0.0f), engine::QuatIdentity());
    const engine::Vec3 ws = GetTransform().LossyScale();
    // A mirrored car gets a mirrored box, so the box's own scale comes out positive.
    bt.SetLocalScale(engine::Vec3(ws.x < 0.0f ? -1.0f : 1.0f, ws.y < 0.0f ? -1.0f : 1.0f, ws.z < 0.0f ? -1.0f : 1.0f));
    int layer = hitboxLayer;
    // Falls back from the car's own setting to the named layer, and then to the car's layer when
    // the project lacks that name.
    if (layer < 0 || layer > 31) {
        if (g_hitboxLayer == -2) g_hitboxLayer = engine::LayerMask::NameToLayer("VehicleHitbox");
        layer = g_hitboxLayer >= 0 ? g_hitboxLayer : GetObject().Layer();
    }
    box->SetLayer(layer);
    auto* collider = box->GetComponent<engine::BoxCollider>();
    if (!collider) collider = box->AddComponent<engine::BoxCollider>();
    collider->SetTrigger(true);
    hitbox_ = collider;

    // Starts inside out, so the first collider's bounds replace both corners.
    engine::Vec3 lo(INFINITY), hi(-INFINITY);
    bool any = false;
    for (engine::Collider* c : GetComponentsInChildren<engine::Collider>(false)) {
        // Triggers such as door zones would swell the box, and the box must not measure itself.
        if (!c->Enabled() || c->IsTrigger() || &c->GetObject() == box) continue;
        const engine::Aabb b = c->WorldBounds();
        if (b.IsEmpty()) continue;
        lo = glm::min(lo, b.min);
        hi = glm::max(hi, b.max);
        any = true;
    }
    const engine::Vec3 size = hi - lo;
    // Without solid colliders the box keeps the size it already has.
    if (any && glm::dot(size, size) > 0.0001f) {
        collider->SetCenter(bt.InverseTransformPoint((lo + hi) * 0.5f));
        const float pad = std::max(HitboxTuning(boundsPadding, 0.2f), 0.0f);
        // The conversion to local space can turn components negative, hence the absolute value.
        // The padding is added once to the full size, so 0.2 leaves 0.1 on each side.
        collider->SetSize(glm::abs(bt.InverseTransformVector(size)) + engine::Vec3(pad));
    }
    if (logImpacts) {
        engine::Log::Info("VehicleHitboxTrigger", Format("EnsureHitbox layer=%d size=%s isTrigger=%s", layer,
                                                         VecText(collider->Size()).c_str(),
                                                         collider->IsTrigger() ? "True" : "False"));
    }
}

void VehicleHitboxTrigger::OnTriggerEnter(engine::Collider& other) {
    if (logImpacts) {
        engine::Log::Info("VehicleHitboxTrigger",
                          Format("OnTriggerEnter %s layer=%d", std::string(other.GetObject().Name()).c_str(), other.GetObject().Layer()));
    }
    HandleContact(other);
}

void VehicleHitboxTrigger::OnTriggerStay(engine::Collider& other) {
    if (logImpacts) {
        engine::Log::Info("VehicleHitboxTrigger",
                          Format("OnTriggerStay %s layer=%d", std::string(other.GetObject().Name()).c_str(), other.GetObject().Layer()));
    }
    HandleContact(other);
}

// Takes the other collider's point nearest the box's centre, then the box's point nearest to that.
// The two coincide when the box reaches the collider; the limit is a squared distance, so 1e-4
// allows a gap of 0.01 m.
bool VehicleHitboxTrigger::InsideHitbox(const engine::Collider& other) const {
    // The car's body hears the contacts of all its triggers (the doors' too): only those that
    // touch the box count.
    const engine::BoxCollider* box = hitbox_.Get();
    if (!box) return false;
    const engine::Vec3 centre = box->WorldBounds().Center();
    const engine::Vec3 near = other.ClosestPoint(centre);
    const engine::Vec3 back = box->ClosestPoint(near);
    return glm::dot(back - near, back - near) <= 1e-4f;
}

// Scans only once either map holds 512 entries, to spare the ordinary contact the cost. Entries
// still running are kept, so a map can stay above that size.
void VehicleHitboxTrigger::Prune(float now) {
    if (cooldowns_.size() < 512 && receiverCooldowns_.size() < 512) return;
    std::erase_if(cooldowns_, [now](const auto& e) { return e.second <= now; });
    std::erase_if(receiverCooldowns_, [now](const auto& e) { return e.second <= now; });
}

void VehicleHitboxTrigger::HandleContact(engine::Collider& other) {
    const VehicleCollisionDamageData* tiers = damageData.get();
    if (!tiers) return;
    engine::Object& car = GetObject();
    // The car's own colliders touch the box all the time and must not count as victims.
    if (other.GetObject().GetTransform().IsChildOf(&car.GetTransform()) || &other.GetObject() == &car) return;
    const float now = engine::Time::GameTime();
    const std::uint64_t colliderKey = other.ColliderId();
    if (auto it = cooldowns_.find(colliderKey); it != cooldowns_.end() && now < it->second) return;
    KnockableProp* prop = other.GetObject().GetComponentInParent<KnockableProp>(true);
    const int layer = other.GetObject().Layer();
    // A prop gets through on any layer; its layer is tested again after the knock.
    if (!prop && !InMask(targetMask, layer)) return;
    if (!InsideHitbox(other)) return;
    engine::Rigidbody* rb = rb_.Get();
    const engine::Vec3 com = rb ? rb->WorldCenterOfMass() : GetTransform().Position();
    const engine::Vec3 point = other.ClosestPoint(com);
    // Velocity at the contact point includes the car's spin. The other body's is subtracted, so a
    // car at 10 m/s reaching a body that moves the same way at 3 m/s hits at 7.
    engine::Vec3 rel = rb ? rb->GetPointVelocity(point) : engine::Vec3(0.0f);
    if (const engine::Rigidbody* theirs = other.AttachedRigidbody()) rel -= theirs->GetPointVelocity(point);
    if (!engine::IsFinite(rel)) return;
    const float speed = glm::length(rel);
    const float minSpeed = HitboxTuning(minImpactSpeed, 2.5f);
    if (logImpacts) {
        engine::Log::Info("VehicleHitboxTrigger", Format("Overlap %s layer=%d speed=%.2f min=%.2f",
                                                         std::string(other.GetObject().Name()).c_str(), layer, speed, minSpeed));
    }
    // Leaves without a cooldown, so a car that speeds up while still touching can hit on a later
    // stay call.
    if (speed < minSpeed) return;
    const float cooldown = std::clamp(HitboxTuning(hitCooldown, 0.25f), 0.0f, 10.0f);

    if (prop) {
        engine::Collider* box = hitbox_.Get();
        const bool knocked = box && prop->TryKnockFromVehicle(*box, rb, point, rel);
        if (knocked) ++propsKnocked_;
        // A prop off the mask is done here, and one that was not knocked may be tried again at the
        // next contact. A prop on the mask goes on to take damage like any other target.
        if (!InMask(targetMask, layer)) {
            if (knocked) cooldowns_[colliderKey] = now + cooldown;
            return;
        }
    }

    // The victim's damage receiver: one character is hit once, however many of its colliders touch.
    IDamageable* receiver = other.GetObject().GetComponentInParent<IDamageable>(true);
    // Key 0 means there is no receiver, or one that is not a component; the receiver cooldown is
    // then skipped and only the collider's applies.
    auto* receiverComponent = dynamic_cast<engine::Component*>(receiver);
    const std::uint64_t receiverKey = receiverComponent ? receiverComponent->GetObject().Id() : 0;
    if (receiverKey) {
        if (auto it = receiverCooldowns_.find(receiverKey); it != receiverCooldowns_.end() && now < it->second) {
            // Marks this collider too, so its next contacts end at the first cooldown test.
            cooldowns_[colliderKey] = now + cooldown;
            return;
        }
    }

    engine::Vec3 dir = speed > 1e-4f ? rel / speed : GetTransform().Forward();
    // Lift is added to a direction of length 1, so the throw is mostly upward: at 10 m/s, 3.5 is
    // raised to 3.6, about 74 degrees above level motion. From about 17 m/s it stays at 6.
    const float lift = std::clamp(speed * HitboxTuning(verticalLiftScale, 0.35f), HitboxTuning(minLift, 3.6f),
                                  std::max(HitboxTuning(minLift, 3.6f), HitboxTuning(maxLift, 6.0f)));
    dir = glm::normalize(dir + engine::Vec3(0, 1, 0) * lift);
    dir = glm::normalize(dir + engine::Random::Global().InsideUnitSphere() * 0.05f);

    const float damage = tiers->DamageFor(speed);
    // Written as a negation so that NaN is turned away as well. No hit is counted and no cooldown
    // starts.
    if (!(damage > 0.0f)) return;
    const float impulse = ImpulseFor(speed);
    if (logImpacts) {
        engine::Log::Info("VehicleHitboxTrigger", Format("Hit %s speed=%.2f damage=%.1f impulse=%.1f",
                                                         std::string(other.GetObject().Name()).c_str(), speed, damage, impulse));
    }
    ++hits_;
    // Taken before the damage and the crime event, since their handlers may destroy the collider
    // or the car; both are checked again before the push.
    engine::Ref<engine::Collider> keep = &other;
    engine::Ref<engine::Object> carRef = &car;
    if (receiver) {
        // Set before the damage, so a contact raised while it is being applied already finds the
        // cooldown.
        if (receiverKey) receiverCooldowns_[receiverKey] = now + cooldown;
        engine::Object& victim = HitboxRoot(other.GetObject());
        DamageInfo info;
        info.amount = damage;
        info.type = DamageType::Collision;
        info.hitPoint = point;
        info.hitNormal = dir;
        info.source = &car;
        info.impulse = impulse;
        engine::Ref<engine::Object> victimRef = &victim;
        receiver->ApplyDamage(info);
        events::Crimes().Raise(
            CrimeEvent(CrimeType::VehicleHit, WantedSystem::ResolveOffender(&car), victimRef.Get(), point));
        if (VehicleCrashAudio* audio = crashAudio.Get()) audio->PlayImpact(speed);
    }
    // The hit may have sent the body limp (its colliders move to the ragdoll): push what is left.
    if (engine::Collider* still = keep.Get(); still && carRef) {
        // A physics body takes the push directly; a character without one gets it through its
        // impulse receiver.
        if (engine::Rigidbody* body = still->AttachedRigidbody()) {
            body->AddForceAtPosition(dir * impulse, point, engine::ForceMode::Impulse);
        } else if (IImpulseReceiver* push = FindImpulseReceiver(still->GetObject())) {
            ImpulseInfo p;
            p.direction = dir;
            p.force = impulse;
            p.point = point;
            p.source = &car;
            p.type = DamageType::Collision;
            push->ApplyImpulse(p);
            if (logImpacts) engine::Log::Info("VehicleHitboxTrigger", "Impulse receiver: character push");
        } else if (logImpacts) {
            engine::Log::Info("VehicleHitboxTrigger", "Impulse receiver: none");
        }
    }
    // Also covers targets without a receiver. A hit at 10.0 s with the default cooldown allows the
    // next from 10.25 s on.
    cooldowns_[colliderKey] = now + cooldown;
    Prune(now);
}

}  // namespace game
