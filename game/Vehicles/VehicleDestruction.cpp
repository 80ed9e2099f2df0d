/*
 * Runs a car from damage to wreck removal. Health events feed OnHealthChanged and OnDied, and both
 * can lead to BeginBurning, which starts a countdown routine that ends in Explode. Explode can
 * also be called directly, and it does the one-time work in a fixed order: state and listeners,
 * blast, shutdown of the car's parts, wheel debris, burnt look, then the removal timer. The guards
 * on state_ keep each stage from running twice, so a new path should go through SetState and these
 * entry points. Tuning values pass through Read, which falls back to the class constants.
 */
#include "game/Vehicles/VehicleDestruction.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Random.h"
#include "engine/Core/Scene.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/Physics.h"
#include "engine/Physics/Rigidbody.h"
#include "engine/Physics/SphereCollider.h"
#include "engine/Physics/WheelCollider.h"
#include "engine/Rendering/MeshRenderer.h"
#include "game/Core/Damage/DamageReceiver.h"
#include "game/Core/Damage/Health.h"
#include "game/Core/Explosion/ExplosionSystem.h"
#include "game/Core/IInteractable.h"
#include "game/Core/StimulusBus.h"
#include "game/Systems/Wanted/WantedSystem.h"
#include "game/Vehicles/VehicleController_Wheel.h"
#include "game/Vehicles/VehicleFactionMarker.h"
#include "game/Vehicles/VehicleEffectsController.h"
#include "game/Vehicles/VehicleSkidEffects.h"
#include "game/Vehicles/VehicleWheelSet.h"

namespace game {

namespace {

// A config value when it is finite, clamped; the fallback otherwise.
float Read(const VehicleDamageConfig* c, float VehicleDamageConfig::*field, float fallback, float lo, float hi) {
    // The fallback covers both a missing config and a NaN or infinite field, and an out-of-range
    // field is clamped instead. For the smoke threshold, a configured 1.4 becomes 1.0, while NaN
    // becomes 0.7.
    const float v = c ? c->*field : fallback;
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

// Equal or reversed bounds return a without drawing a random number, so Range only ever sees a
// proper interval.
float RandomBetween(float a, float b) { return a < b ? engine::Random::Global().Range(a, b) : a; }

// Searching backwards from position 0 can match only at the very start, so the rest of the string
// is not scanned.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The debris copy of one wheel: its renderers only (no behaviour comes along), at the world pose.
engine::Object* CopyRenderers(engine::Object& source, engine::Scene& scene, engine::Transform* parent,
                              const std::string& name) {
    // The root copy has no parent, so it takes the world pose and the accumulated scale. Children
    // are created under their copied parent and keep local values, which rebuilds the same layout
    // without applying the parent scale twice.
    engine::Object* copy = scene.CreateObject(name, parent);
    const engine::Transform& st = source.GetTransform();
    if (parent) {
        copy->GetTransform().SetLocalPose(st.LocalPosition(), st.LocalRotation());
        copy->GetTransform().SetLocalScale(st.LocalScale());
    } else {
        copy->GetTransform().SetPositionAndRotation(st.Position(), st.Rotation());
        copy->GetTransform().SetLocalScale(st.LossyScale());
    }
    copy->SetLayer(source.Layer());
    if (auto* r = source.GetComponent<engine::MeshRenderer>()) {
        copy->AddComponent<engine::MeshRenderer>(r->GetMesh(), r->SharedMaterial());
    }
    for (engine::Transform* child : st.Children()) {
        engine::Object& c = child->GetObject();
        engine::Object* sub = CopyRenderers(c, scene, &copy->GetTransform(), c.Name());
        // Children are switched on here, but the root is left for the caller to activate.
        sub->SetActive(true);
    }
    return copy;
}

}  // namespace

const char* VehicleStateName(VehicleState state) {
    switch (state) {
        case VehicleState::Alive: return "Alive";
        case VehicleState::Burning: return "Burning";
        case VehicleState::Exploded: return "Exploded";
        case VehicleState::Destroyed: return "Destroyed";
    }
    return "Alive";
}

engine::Event<const DamageInfo&, NpcFaction>& VehicleDestruction::VehicleDestroyedByDamage() {
    // One event shared by all cars, created on first use, so a listener can subscribe before any
    // car exists.
    static engine::Event<const DamageInfo&, NpcFaction> e;
    return e;
}

NpcFaction VehicleDestruction::ResolveVehicleFaction(const engine::Object& car) {
    return VehicleFactionMarker::ResolveVehicleFaction(&car);
}

float VehicleDestruction::GetSmokeThreshold() const {
    return Read(damageConfig.get(), &VehicleDamageConfig::smokeDamageThreshold, DefaultSmokeThreshold, 0.0f, 1.0f);
}
float VehicleDestruction::GetStopDriveThreshold() const {
    return Read(damageConfig.get(), &VehicleDamageConfig::stopDriveThreshold, DefaultStopDriveThreshold, 0.0f, 1.0f);
}
float VehicleDestruction::GetExplodeDelayMin() const {
    return Read(damageConfig.get(), &VehicleDamageConfig::explodeDelayMin, DefaultExplodeDelayMin, 0.0f, 600.0f);
}
float VehicleDestruction::GetExplodeDelayMax() const {
    // The maximum is never below the minimum. A configured minimum of 12 with a maximum of 8 gives
    // 12 for both, so the delay is exactly 12 seconds.
    return std::max(GetExplodeDelayMin(),
                    Read(damageConfig.get(), &VehicleDamageConfig::explodeDelayMax, DefaultExplodeDelayMax, 0.0f, 600.0f));
}
float VehicleDestruction::GetDestroyDelayMin() const {
    return Read(damageConfig.get(), &VehicleDamageConfig::destroyDelayMin, DefaultDestroyDelayMin, 0.0f, 3600.0f);
}
float VehicleDestruction::GetDestroyDelayMax() const {
    return std::max(GetDestroyDelayMin(), Read(damageConfig.get(), &VehicleDamageConfig::destroyDelayMax,
                                               DefaultDestroyDelayMax, 0.0f, 3600.0f));
}

bool VehicleDestruction::IsDriveDisabled() const {
    // Computed from the current state and damage, not from the flag that limits the DriveDisabled
    // event, so it is right even before that event has been raised.
    return state_ != VehicleState::Alive || lastDamagePercent_ >= GetStopDriveThreshold();
}

std::vector<engine::Object*> VehicleDestruction::WheelDebris() const {
    std::vector<engine::Object*> out;
    for (const auto& d : debris_) {
        // Skips wheels that are already gone or marked for removal, so callers get only usable
        // pointers. They should not be kept, because the debris is destroyed on a timer.
        if (engine::Object* o = d.Get(); o && !o->IsDestroyRequested()) out.push_back(o);
    }
    return out;
}

void VehicleDestruction::Awake() {
    if (!health) health = GetComponent<Health>();
    if (!controller) controller = GetComponent<VehicleController_Wheel>();
    if (!skidEffects) skidEffects = GetComponent<VehicleSkidEffects>();
    if (!effects) effects = GetComponent<VehicleEffectsController>();
    if (!wheelSet) wheelSet = GetComponent<VehicleWheelSet>();
    if (!damageReceiver) damageReceiver = GetComponent<DamageReceiver>();
    if (enterPoints.empty()) {
        for (IInteractable* i : GetComponentsInChildren<IInteractable>(true)) {
            // IInteractable is a separate interface, so the cast is needed to hold the object as a
            // component. Interactables that are not components are left out.
            if (auto* c = dynamic_cast<engine::Component*>(i)) enterPoints.emplace_back(c);
        }
    }
    if (Health* h = health.Get(); h && damageConfig) {
        const float max = damageConfig->maxHealth;
        // A zero, negative or non-finite maximum leaves the Health component's own value in place,
        // and very large ones are capped at ten million.
        if (std::isfinite(max) && max > 0.0f) h->SetMaxHealth(std::min(max, 1e7f), true);
    }
    // A wheel set is taken as the complete list. Without one, wheels are found by name: "WM_FL" is
    // accepted, while "WM_FL_Pivot" is skipped because it contains "Pivot".
    if (VehicleWheelSet* set = wheelSet.Get()) {
        for (const auto& m : set->WheelMeshes()) wheelMeshes_.push_back(m);
        for (const auto& w : set->WheelColliders()) wheelColliders_.push_back(w);
    } else {
        for (engine::MeshRenderer* r : GetComponentsInChildren<engine::MeshRenderer>(true)) {
            const std::string name(r->GetObject().Name());
            if (StartsWith(name, "WM_") && name.find("Pivot") == std::string::npos) wheelMeshes_.emplace_back(&r->GetObject());
        }
        for (engine::WheelCollider* w : GetComponentsInChildren<engine::WheelCollider>(true)) wheelColliders_.emplace_back(w);
    }
    // The driver dies with the car; nothing else of the car's own listens here.
    Exploded.Subscribe([this] {
        if (VehicleController_Wheel* c = controller.Get()) c->HandleExploded();
    });
}

void VehicleDestruction::OnEnable() {
    Health* h = health.Get();
    if (!h) return;
    // The handle checks prevent a second subscription, which would run the handlers twice per
    // event.
    if (!changedSub_) changedSub_ = h->Changed.Subscribe([this](float c, float m) { OnHealthChanged(c, m); });
    if (!diedSub_) diedSub_ = h->Died.Subscribe([this] { OnDied(); });
    // Applies the present health at once, since changes made before subscribing raised nothing
    // here. A car enabled with no health left starts burning in this call.
    OnHealthChanged(h->CurrentHealth(), h->MaxHealth());
}

void VehicleDestruction::OnDisable() {
    if (Health* h = health.Get()) {
        if (changedSub_) h->Changed.Unsubscribe(changedSub_);
        if (diedSub_) h->Died.Unsubscribe(diedSub_);
    }
    // Cleared even when the Health is gone, so that a later OnEnable subscribes again.
    changedSub_ = diedSub_ = 0;
    explosionRoutine_ = 0;
}

void VehicleDestruction::OnDestroy() {
    // Debris has a life of its own (removed after its delay), but never outlives a torn-down scene.
    debris_.clear();
}

engine::Object& VehicleDestruction::EnginePoint() {
    engine::Object* p = enginePoint.Get();
    return p ? *p : GetObject();
}

void VehicleDestruction::OnHealthChanged(float current, float max) {
    // Written as a negated comparison so that a NaN maximum is rejected along with zero and
    // negative ones; dividing by any of them would give a meaningless ratio.
    if (!(max > 0.0f) || state_ == VehicleState::Destroyed) return;
    // A non-finite health counts as none left, which means full damage. With a maximum of 500,
    // health 120 gives 0.76 damage and only smoke at the default thresholds, and health 40 gives
    // 0.92 and also stops the engine.
    const float ratio = std::isfinite(current) ? current / max : 0.0f;
    lastDamagePercent_ = 1.0f - std::clamp(ratio, 0.0f, 1.0f);
    if (lastDamagePercent_ >= GetSmokeThreshold()) {
        if (VehicleEffectsController* fx = effects.Get()) fx->StartSmoke(EnginePoint());
    }
    if (lastDamagePercent_ >= GetStopDriveThreshold()) {
        if (VehicleController_Wheel* c = controller.Get()) c->SetDrivingEnabled(false);
    }
    if (lastDamagePercent_ >= 1.0f) BeginBurning();
    RefreshDriveDisabled();
}

void VehicleDestruction::OnDied() {
    // Copied for the event that Explode raises later. This happens even if the health change has
    // already started the fire, in which case the BeginBurning call below returns at once.
    if (DamageReceiver* r = damageReceiver.Get()) lastDamageInfo_ = r->LastDamage();
    BeginBurning();
}

void VehicleDestruction::SetState(VehicleState state) {
    if (state_ == state) return;
    // Stored before the event is raised, so listeners that query the car see the new state and a
    // repeated request for it ends at the check above.
    state_ = state;
    StateChanged.Raise(state);
    RefreshDriveDisabled();
}

void VehicleDestruction::RefreshDriveDisabled() {
    if (state_ == VehicleState::Alive && lastDamagePercent_ < GetStopDriveThreshold()) {
        // Dropping back below the threshold while still alive rearms the event, so a repaired car
        // can raise it again. Once the car burns, this branch is no longer reachable.
        driveDisabledEventRaised_ = false;
        return;
    }
    if (driveDisabledEventRaised_) return;
    // Set before raising, so a listener that triggers another refresh does not cause a second
    // event.
    driveDisabledEventRaised_ = true;
    DriveDisabled.Raise();
}

void VehicleDestruction::BeginBurning() {
    // Both health handlers and outside callers can arrive here, and only the first call on a
    // living car goes further.
    if (state_ != VehicleState::Alive) return;
    SetState(VehicleState::Burning);
    BurningStarted.Raise();
    if (VehicleController_Wheel* c = controller.Get()) c->SetDrivingEnabled(false);
    if (VehicleEffectsController* fx = effects.Get()) fx->StartFlame(EnginePoint());
    TryReleaseEscapeCop();
    // The state is checked again because a listener of the events above may already have blown the
    // car up. Starting the countdown then would leave a pointless timer on a wreck.
    if (!explosionRoutine_ && state_ == VehicleState::Burning) {
        explosionRoutine_ = StartRoutine(ExplodeAfter(RandomBetween(GetExplodeDelayMin(), GetExplodeDelayMax())));
    }
}

engine::Routine VehicleDestruction::ExplodeAfter(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    // Cleared before Explode, which stops any routine whose id is still set and would otherwise
    // stop the one it is being called from.
    explosionRoutine_ = 0;
    Explode();
}

void VehicleDestruction::TryReleaseEscapeCop() {
    if (burningCopSpawnRequested_) return;
    // The request is marked as made only after the faction, driver and wanted system checks pass,
    // so leaving early here does not use it up.
    if (ResolveVehicleFaction(GetObject()) != NpcFaction::Police) return;
    VehicleController_Wheel* c = controller.Get();
    if (c && c->HasActivePlayerDriver()) return;
    WantedSystem* wanted = WantedSystem::Instance();
    if (!wanted) wanted = GetScene().FindObjectOfType<WantedSystem>();
    if (!wanted) return;
    // Burning starts once, so the car asks once, whatever the answer.
    burningCopSpawnRequested_ = true;
    // The officer appears at the controller's exit point, or at the engine point when there is no
    // controller or no such exit.
    engine::Object* at = c ? c->ExitPoint() : nullptr;
    if (!at) at = &EnginePoint();
    CopController* cop = nullptr;
    wanted->TrySpawnVehicleEscapeCop(at->GetTransform().Position(), cop);
}

void VehicleDestruction::Explode() {
    // An explosion may skip the burning stage, so a living car is accepted too. A second call,
    // including one from a listener or from the blast itself, ends here.
    if (state_ != VehicleState::Alive && state_ != VehicleState::Burning) return;
    // Cancels a pending countdown when the explosion comes early.
    if (explosionRoutine_) StopRoutine(explosionRoutine_);
    explosionRoutine_ = 0;
    SetState(VehicleState::Exploded);
    Exploded.Raise();
    // If no death was recorded, as when Explode is called on a healthy car, the damage passed
    // along is the default-constructed one.
    VehicleDestroyedByDamage().Raise(lastDamageInfo_, ResolveVehicleFaction(GetObject()));

    engine::Object& point = EnginePoint();
    const engine::Vec3 at = point.GetTransform().Position();
    VehicleEffectsController* fx = effects.Get();
    if (fx) fx->PlayExplosion(point);

    const float force = Read(damageConfig.get(), &VehicleDamageConfig::explosionForce, DefaultExplosionForce, 0.0f, 1e6f);
    const float radius = Read(damageConfig.get(), &VehicleDamageConfig::explosionRadius, DefaultExplosionRadius, 0.0f, 200.0f);
    const float upward =
        Read(damageConfig.get(), &VehicleDamageConfig::explosionUpwardModifier, DefaultExplosionUpward, -100.0f, 100.0f);
    const float damage = Read(damageConfig.get(), &VehicleDamageConfig::explosionDamage, DefaultExplosionDamage, 0.0f, 1e6f);
    const float damageRadius =
        Read(damageConfig.get(), &VehicleDamageConfig::explosionDamageRadius, DefaultExplosionDamageRadius, 0.0f, 200.0f);
    const float stimulus = std::isfinite(explosionStimulusRadius) ? explosionStimulusRadius : 18.0f;
    // Uses the widest of the three radii so that the stimulus reaches at least as far as the force
    // and the damage. With the defaults that is max(18, 8, 8) = 18.
    StimulusBus::Raise(StimulusEvent(StimulusType::Explosion, at, std::max({stimulus, radius, damageRadius}),
                                     &GetTransform(), 1.0f));

    engine::Rigidbody* rb = GetComponent<engine::Rigidbody>();
    // The blast starts at the body's centre of mass, while the visual effect and the stimulus use
    // the engine point. The wheels are later thrown from this same origin.
    const engine::Vec3 origin = rb ? rb->WorldCenterOfMass() : at;
    ExplosionParams blast;
    blast.damage = damage;
    blast.damageRadius = damageRadius;
    blast.force = force;
    blast.forceRadius = radius;
    blast.upwardModifier = upward;
    blast.mask = explosionDamageMask;
    blast.affectSource = true;
    ExplosionSystem::Explode(blast, origin, &GetObject(), rb);

    if (VehicleSkidEffects* skid = skidEffects.Get()) skid->SetEnabled(false);
    RemoveEntryBoxes();
    for (const auto& w : wheelColliders_) {
        if (engine::WheelCollider* wc = w.Get()) {
            wc->motorTorque = 0.0f;
            wc->brakeTorque = 0.0f;
            wc->steerAngle = 0.0f;
            wc->SetEnabled(false);
        }
    }
    VehicleController_Wheel* c = controller.Get();
    // Hides the car's own wheels before ThrowWheels makes the visible copies, so the two are not
    // seen together.
    if (c) c->DisableWheelVisuals(true);
    ThrowWheels(origin);
    if (fx) {
        // Comes after ThrowWheels, so the wheel copies were made from the materials in place
        // before this call.
        fx->ApplyBurntMaterials(GetObject());
        fx->StopFlame();
        fx->StopSmoke();
    }
    // Disabled only after its wheel visuals have been handled above.
    if (disableControllerOnDeath && c) c->SetEnabled(false);
    // With the flag off no removal timer starts, and the wreck stays in the Exploded state.
    if (destroyAfterExplosion) StartRoutine(DestroyAfter(RandomBetween(GetDestroyDelayMin(), GetDestroyDelayMax())));
}

void VehicleDestruction::RemoveEntryBoxes() {
    std::vector<engine::Object*> doomed;
    for (const auto& ref : enterPoints) {
        engine::Component* e = ref.Get();
        if (!e) continue;
        // Disabled right away, even when the component sits on the car itself and its object must
        // be kept.
        e->SetEnabled(false);
        engine::Object* o = &e->GetObject();
        engine::Transform* parent = o->GetTransform().Parent();
        // Points grouped under an "EntryBoxes" object are removed through that parent. Four doors
        // sharing it add it to the list once, so it is destroyed with a single call after the loop
        // has finished reading the references.
        if (parent && parent->GetObject().Name() == "EntryBoxes") o = &parent->GetObject();
        if (o == &GetObject()) continue;  // never the car itself
        if (std::find(doomed.begin(), doomed.end(), o) == doomed.end()) doomed.push_back(o);
    }
    for (engine::Object* o : doomed) engine::Destroy(o);
}

void VehicleDestruction::ThrowWheels(const engine::Vec3& origin) {
    if (wheelMeshes_.empty()) return;
    const float mass = Read(damageConfig.get(), &VehicleDamageConfig::wheelMass, DefaultWheelMass, 0.1f, 1000.0f);
    const float force =
        Read(damageConfig.get(), &VehicleDamageConfig::wheelExplosionForce, DefaultWheelExplosionForce, 0.0f, 1e5f);
    const float life = Read(damageConfig.get(), &VehicleDamageConfig::wheelDestroyDelay, DefaultWheelDestroyDelay, 0.0f, 3600.0f);
    // The wheels use a radius of at least 6 metres, whatever the blast radius. A configured radius
    // of 3 still throws them as if it were 6.
    const float radius = std::max(6.0f, Read(damageConfig.get(), &VehicleDamageConfig::explosionRadius, DefaultExplosionRadius, 0.0f, 200.0f));
    const float upward =
        Read(damageConfig.get(), &VehicleDamageConfig::explosionUpwardModifier, DefaultExplosionUpward, -100.0f, 100.0f);
    // Held as references because the list is used again after a delay, when some colliders may
    // have been destroyed.
    std::vector<engine::Ref<engine::Collider>> carColliders;
    for (engine::Collider* col : GetComponentsInChildren<engine::Collider>(true)) carColliders.emplace_back(col);

    for (const auto& ref : wheelMeshes_) {
        engine::Object* mesh = ref.Get();
        if (!mesh) continue;
        engine::Object* debris = CopyRenderers(*mesh, GetScene(), nullptr, std::string(mesh->Name()) + "_DEBRIS");
        // The wheels were just hidden on the car; their copies must show.
        debris->SetActive(true);
        auto* body = debris->GetComponent<engine::Rigidbody>();
        if (!body) body = debris->AddComponent<engine::Rigidbody>();
        body->SetMass(mass);
        body->SetDetectionMode(engine::CollisionDetectionMode::Continuous);
        body->SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
        // Only renderers were copied, so the wheel needs a collider of its own to land on the
        // ground.
        if (!debris->GetComponent<engine::Collider>()) debris->AddComponent<engine::SphereCollider>(DebrisRadius);
        for (engine::Collider* own : debris->GetComponentsInChildren<engine::Collider>(true)) {
            for (const auto& carCol : carColliders) {
                // The copy starts inside the car's colliders, and contact at that moment would
                // block its flight. Pairs are ignored before any impulse is applied.
                if (engine::Collider* cc = carCol.Get()) engine::Physics::IgnoreCollision(*own, *cc, true);
            }
        }
        body->AddExplosionForce(force, origin, radius, upward, engine::ForceMode::Impulse);
        body->AddTorque(engine::Random::Global().OnUnitSphere() * DebrisTorque, engine::ForceMode::Impulse);
        engine::Destroy(debris, life);
        debris_.emplace_back(debris);
        // The restoring routine runs on the debris's behalf but belongs to the car: a wreck removed
        // sooner takes its colliders with it, and the pairs go with them.
        StartRoutine(RestoreCollisions(debris, carColliders));
    }
}

engine::Routine VehicleDestruction::RestoreCollisions(engine::Ref<engine::Object> debris,
                                                      std::vector<engine::Ref<engine::Collider>> carColliders) {
    // Both parameters are taken by value so that the suspended routine owns them; the caller's
    // list is gone by the time it resumes.
    co_await engine::WaitForSeconds(DebrisIgnoreTime);
    engine::Object* d = debris.Get();
    // A very short wheel lifetime can remove the debris before this wait ends.
    if (!d) co_return;
    for (engine::Collider* own : d->GetComponentsInChildren<engine::Collider>(true)) {
        for (const auto& carCol : carColliders) {
            if (engine::Collider* cc = carCol.Get()) engine::Physics::IgnoreCollision(*own, *cc, false);
        }
    }
}

engine::Routine VehicleDestruction::DestroyAfter(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    // State and event come before the destroy request, so listeners can still read the car.
    SetState(VehicleState::Destroyed);
    Destroyed.Raise();
    engine::Destroy(&GetObject());
}

}  // namespace game
