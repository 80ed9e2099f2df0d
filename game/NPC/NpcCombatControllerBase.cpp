/*
 * Gives a fighting NPC its shared abilities: holding a target, carrying a weapon, seeing, aiming,
 * shooting, striking and dropping its weapons at death. Awake finds the components on the object,
 * and OnSpawned readies them for each life before the subclass enters its first state. Loadout
 * changes and weapon switches end in SetupWeapon, which shows the weapon and binds its ranged and
 * melee parts; the attack methods work through these bindings. Shots and blows are aimed by
 * turning an invisible camera first. When to look, move or attack is left to the subclass.
 */
#include "game/NPC/NpcCombatControllerBase.h"

#include <algorithm>
#include <cmath>

#include "engine/Animation/Animator.h"
#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Random.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Template.h"
#include "engine/Core/Time.h"
#include "engine/Navigation/NavMeshAgent.h"
#include "engine/Physics/CharacterController.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/LayerMask.h"
#include "engine/Physics/Physics.h"
#include "engine/Rendering/Camera.h"
#include "game/Core/IAliveState.h"
#include "game/NPC/INpcRagdoll.h"
#include "game/NPC/NpcDroppedWeapon.h"
#include "game/NPC/NpcHealth.h"
#include "game/NPC/NpcWeaponInventory.h"
#include "game/Player/FirstPersonController.h"
#include "game/Player/PlayerState.h"
#include "game/Weapons/RangedWeapon.h"
#include "game/Weapons/WeaponView.h"
#include "game/Core/IPlayerVehicle.h"

namespace game {

namespace {

using engine::Vec3;

constexpr float DefaultEyeHeight = 1.6f;
constexpr float DropScatterRadius = 0.35f;

engine::Transform* TransformOf(const engine::Ref<engine::Object>& o) {
    engine::Object* p = o.Get();
    return p ? &p->GetTransform() : nullptr;
}

bool IsPartOf(const engine::Transform& t, const engine::Transform& root) {
    return t.IsChildOf(&root);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation and state

void NpcCombatControllerBase::Awake() {
    agent_ = GetComponent<engine::NavMeshAgent>();
    npcHealth_ = GetComponent<NpcHealth>();
    for (size_t i = 0; i < GetObject().ComponentCount(); ++i) {
        engine::Component* c = GetObject().ComponentAt(i);
        // INpcRagdoll is a plain interface and not a component type, so it is found by a cast over
        // the components; the first match is taken.
        if (dynamic_cast<INpcRagdoll*>(c)) {
            ragdoll_ = engine::RefToInterface<INpcRagdoll>(c);
            break;
        }
    }
    if (engine::Event<>* recovered = ragdoll_ ? ragdoll_->RecoveredEvent() : nullptr) {
        recoveredHandle_ = recovered->Subscribe([this] { OnRecovered(); });
    }
    weaponInventory_ = GetComponent<NpcWeaponInventory>();
    if (!weaponView) weaponView = GetComponent<WeaponView>();
    // Must run before anything changes the agent's area mask, because RestoreNavMaskAndCosts goes
    // back to what is read here.
    CacheNavDefaults();
    if (!bodyAnimator) bodyAnimator = GetComponentInChildren<engine::Animator>(true);
    FindDefaultTarget();
}

void NpcCombatControllerBase::OnDestroy() {
    // The handler captures this, so it must not outlive the controller. The ragdoll is asked again
    // because its reference may already be empty by now, and then there is nothing left to
    // unsubscribe from.
    if (engine::Event<>* recovered = ragdoll_ ? ragdoll_->RecoveredEvent() : nullptr; recovered && recoveredHandle_) {
        recovered->Unsubscribe(recoveredHandle_);
    }
    recoveredHandle_ = 0;
}

void NpcCombatControllerBase::Start() {
    // An NPC built before the player looks for him once more.
    if (!target_) FindDefaultTarget();
}

void NpcCombatControllerBase::FindDefaultTarget() {
    const FirstPersonController* fps = GetScene().FindObjectOfType<FirstPersonController>();
    if (!fps) return;
    SetTarget(&fps->GetTransform());
}

engine::Transform* NpcCombatControllerBase::Target() const {
    return TransformOf(target_);
}

void NpcCombatControllerBase::SetTarget(engine::Transform* target) {
    target_ = target ? &target->GetObject() : nullptr;
    // Cleared before the search, so that a target without an alive state is not judged by the life
    // of the previous one.
    targetAliveState_.Reset();
    if (!target) return;
    // Only the player has an alive state: the PlayerState among the target's parents.
    for (engine::Transform* t = target; t; t = t->Parent()) {
        engine::Object& o = t->GetObject();
        for (size_t i = 0; i < o.ComponentCount(); ++i) {
            engine::Component* c = o.ComponentAt(i);
            if (dynamic_cast<IAliveState*>(c)) {
                targetAliveState_ = engine::RefToInterface<IAliveState>(c);
                return;
            }
        }
    }
}

NpcHealth* NpcCombatControllerBase::HealthComponent() const {
    return npcHealth_.Get();
}
INpcRagdoll* NpcCombatControllerBase::Ragdoll() const {
    return ragdoll_.Get();
}
NpcWeaponInventory* NpcCombatControllerBase::Inventory() const {
    return weaponInventory_.Get();
}
engine::NavMeshAgent* NpcCombatControllerBase::Agent() const {
    return agent_.Get();
}
engine::Camera* NpcCombatControllerBase::AimCamera() const {
    return aimCamera_.Get();
}
RangedWeapon* NpcCombatControllerBase::BoundRangedWeapon() const {
    return rangedWeapon_.Get();
}
WeaponBase* NpcCombatControllerBase::BoundMeleeWeapon() const {
    return meleeWeapon_.Get();
}

// An NPC without a health component counts as alive here and as not dead in IsDead, so the two
// stay exact opposites.
bool NpcCombatControllerBase::IsAlive() const {
    const NpcHealth* h = npcHealth_.Get();
    return !h || !h->IsDead();
}

bool NpcCombatControllerBase::IsDead() const {
    const NpcHealth* h = npcHealth_.Get();
    return h && h->IsDead();
}

// Getting up still counts as incapacitated: the NPC is fit again only when both ragdoll phases are
// over. Without a ragdoll it never is incapacitated.
bool NpcCombatControllerBase::IsIncapacitated() const {
    const INpcRagdoll* r = ragdoll_.Get();
    return r && (r->IsRagdoll() || r->IsGettingUp());
}

// A target without an alive state is never reported dead here. A subclass that fights something
// other than the player has to judge that target's death in its own way.
bool NpcCombatControllerBase::IsTargetDead() const {
    const IAliveState* s = targetAliveState_.Get();
    return s && !s->IsAlive();
}

float NpcCombatControllerBase::DebugNextFireIn() const {
    return std::max(0.0f, nextFireTime_ - engine::Time::GameTime());
}

bool NpcCombatControllerBase::DebugHasWeapon() const {
    const WeaponView* v = weaponView.Get();
    return v && v->CurrentInstance() != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Spawning, initialising, despawning

void NpcCombatControllerBase::OnSpawned() {
    if (logDeathDrops) {
        engine::Log::Info("NpcCombatControllerBase", engine::Str("OnSpawned name={} hasDropped={}",
                                                                 GetObject().Name(), hasDroppedOnDeath_));
    }
    // Runs even for an NPC without an agent or profile, so health, ragdoll and the drop flag are
    // renewed in each case. The return below then skips arming and both subclass hooks.
    OnSpawnedCommon();
    engine::NavMeshAgent* agent = agent_.Get();
    const NpcProfile* profile = Profile();
    if (!agent || !profile) return;

    agent->SetSpeed(profile->WalkSpeed());
    agent->SetStoppingDistance(profile->StoppingDistance());
    // An NPC placed slightly off the mesh is moved to the nearest point within 2 m. If there is
    // none it stays where it is, and the guarded call below is skipped.
    if (!agent->IsOnNavMesh()) {
        engine::NavMeshHit hit;
        if (engine::NavMesh::SamplePosition(GetTransform().Position(), hit, 2.0f,
                                            engine::NavMesh::AllAreas)) {
            agent->Warp(hit.position);
        }
    }
    // Undoes the stop that OnDespawned left on the agent at the end of the previous life.
    if (agent->IsOnNavMesh()) agent->SetStopped(false);

    // The order matters: the subclass forgets its old state first, then the weapon is set up,
    // which calls OnWeaponChanged, and only then does it enter idle, with its weapon already
    // bound.
    OnSpawnedStateReset();
    // Forced, because the same loadout as in the previous life would otherwise count as already
    // active and the inventory would not be initialised again.
    EnsureInventoryReady(true);
    // Covers an NPC without an inventory or loadout, for which the call above returns early: its
    // weapon then comes from weaponData.
    EnsureWeaponReady();
    OnSpawnedEnterIdle();
}

void NpcCombatControllerBase::OnSpawnedCommon() {
    hasDroppedOnDeath_ = false;
    if (logDeathDrops) {
        const NpcProfile* p = Profile();
        engine::Log::Info("NpcCombatControllerBase", "OnSpawnedCommon name=" + GetObject().Name() +
                                                         " profile=" + (p ? p->name : "null"));
    }
    if (NpcHealth* h = npcHealth_.Get()) h->ResetToFull();
    if (INpcRagdoll* r = ragdoll_.Get()) r->ResetRagdoll();
}

void NpcCombatControllerBase::OnInitializeCommon() {
    hasDroppedOnDeath_ = false;
    if (logDeathDrops)
        engine::Log::Info("NpcCombatControllerBase", "OnInitializeCommon name=" + GetObject().Name());
}

void NpcCombatControllerBase::OnDespawned() {
    // The agent is only touched while it is on the mesh. Its own turning is switched back on so
    // that a fight which had taken over the rotation does not leak into the next life.
    if (engine::NavMeshAgent* a = agent_.Get(); a && a->IsOnNavMesh()) {
        a->ResetPath();
        a->SetStopped(true);
        a->SetUpdateRotation(true);
    }
    OnDespawnedCommon();
    OnDespawnedStateReset();
}

void NpcCombatControllerBase::OnDespawnedCommon() {
    hasDroppedOnDeath_ = false;
    if (logDeathDrops)
        engine::Log::Info("NpcCombatControllerBase", "OnDespawnedCommon name=" + GetObject().Name());
    if (NpcHealth* h = npcHealth_.Get()) h->ResetToFull();
    if (INpcRagdoll* r = ragdoll_.Get()) r->ResetRagdoll();
}

// ---------------------------------------------------------------------------------------------
// Arming

NpcLoadoutProfilePtr NpcCombatControllerBase::GetLoadoutProfile() const {
    if (loadoutOverride_) return loadoutOverride_;
    const NpcProfile* p = Profile();
    return p ? p->loadoutProfile : nullptr;
}

void NpcCombatControllerBase::SetLoadoutOverride(NpcLoadoutProfilePtr loadout) {
    loadoutOverride_ = std::move(loadout);
    EnsureInventoryReady(true);
}

void NpcCombatControllerBase::SetAccuracyMultiplier(float value) {
    if (!engine::IsFinite(value)) return;
    // The floor keeps the multiplier above zero: 0 or a negative value becomes 0.05. It is stored
    // as well as applied, because SetupWeapon hands it to each newly bound ranged weapon.
    accuracyMultiplier_ = std::max(value, 0.05f);
    if (RangedWeapon* r = rangedWeapon_.Get()) r->SetAccuracyMultiplier(accuracyMultiplier_);
}

void NpcCombatControllerBase::EnsureInventoryReady(bool forceReset) {
    NpcWeaponInventory* inventory = weaponInventory_.Get();
    NpcLoadoutProfilePtr loadout = GetLoadoutProfile();
    if (!inventory || !loadout) return;
    // Loadouts are compared by pointer, so another object with equal contents still counts as a
    // new loadout.
    if (!forceReset && loadout == activeLoadout_) return;
    inventory->Initialize(loadout);
    activeLoadout_ = loadout;
    // Hidden first because SetupWeapon returns early when the new loadout yields no weapon; the
    // old one would otherwise stay visible and bound.
    HideWeapon();
    SetupWeapon();
}

void NpcCombatControllerBase::EnsureWeaponReady() {
    // Sets up again when the view shows nothing or when neither part is bound, and leaves a
    // working weapon alone.
    const WeaponView* v = weaponView.Get();
    if ((v && !v->CurrentInstance()) || (!rangedWeapon_ && !meleeWeapon_)) SetupWeapon();
}

WeaponDataPtr NpcCombatControllerBase::GetCurrentWeaponData() const {
    // The inventory's current weapon goes before the one in view. During a switch the view still
    // shows the old weapon, and SetupWeapon must get the new one from here.
    if (const NpcWeaponInventory* inv = weaponInventory_.Get(); inv && inv->Current()) return inv->Current();
    if (const WeaponView* v = weaponView.Get(); v && v->CurrentData()) return v->CurrentData();
    return weaponData;
}

WeaponRuntimeStatePtr NpcCombatControllerBase::GetRuntimeStateFor(const WeaponData* data) const {
    if (const NpcWeaponInventory* inv = weaponInventory_.Get()) return inv->GetRuntimeState(data);
    // Without an inventory there is a single state for whatever weapon is held, so the weapon
    // asked for plays no part.
    return weaponRuntime_;
}

void NpcCombatControllerBase::ClearBindings() {
    rangedWeapon_.Reset();
    meleeWeapon_.Reset();
}

void NpcCombatControllerBase::HideWeapon() {
    if (WeaponView* v = weaponView.Get()) v->Hide();
    ClearBindings();
}

void NpcCombatControllerBase::SetupWeapon() {
    WeaponView* view = weaponView.Get();
    engine::Object* holder = weaponHolder.Get();
    const WeaponDataPtr weapon = GetCurrentWeaponData();
    // Returns before anything is touched, so a weapon already shown stays shown and bound. Callers
    // that want it gone call HideWeapon first.
    if (!view || !holder || !weapon) return;

    view->Initialize(holder);
    if (!aimCamera_) {
        // An invisible camera-like aim reference: the ranged weapon shoots along it.
        engine::Object* o = GetScene().CreateObject("NpcAimCamera", &GetTransform());
        o->SetLayer(GetObject().Layer());
        o->GetTransform().SetLocalPose(Vec3(0.0f), engine::QuatIdentity());
        engine::Camera* cam = o->AddComponent<engine::Camera>();
        // The camera serves only as a position and direction; disabled, it does not render.
        cam->SetEnabled(false);
        aimCamera_ = cam;
    }

    // Ammunition is kept in this state and not in the shown instance: the inventory's state comes
    // first, then the one stored here, so showing a weapon again does not refill it.
    WeaponRuntimeStatePtr state;
    if (const NpcWeaponInventory* inv = weaponInventory_.Get()) {
        state = inv->GetRuntimeState(weapon.get());
    } else if (weaponRuntime_) {
        state = weaponRuntime_;
    }
    if (!state) {
        state = std::make_shared<WeaponRuntimeState>();
        // A new state starts with at least one round and no negative reserve: a magazine size of 0
        // gives 1 round, a starting reserve of -5 gives 0.
        state->ammoInMag = std::max(weapon->magazineSize, 1);
        state->ammoReserve = std::max(weapon->startingReserve, 0);
        weaponRuntime_ = state;
    }

    view->Show(weapon, aimCamera_.Get(), state, &GetTransform(), false, {});

    // The old bindings belong to the instance shown before. They are cleared even if the new one
    // has no such part, so a switch from gun to bat leaves no ranged weapon bound.
    ClearBindings();
    if (engine::Object* instance = view->CurrentInstance()) {
        rangedWeapon_ = instance->GetComponentInChildren<RangedWeapon>(true);
        for (WeaponBase* w : instance->GetComponentsInChildren<WeaponBase>(true)) {
            // A ranged weapon is a WeaponBase too, so the melee part is the first one that is not
            // ranged.
            if (!dynamic_cast<RangedWeapon*>(w)) {
                meleeWeapon_ = w;
                break;
            }
        }
    }
    if (RangedWeapon* r = rangedWeapon_.Get()) r->SetAccuracyMultiplier(accuracyMultiplier_);
    // Raised last, so that the subclass already finds the new bindings and the accuracy in place.
    OnWeaponChanged();
}

// ---------------------------------------------------------------------------------------------
// Perception

Vec3 NpcCombatControllerBase::GetAimOrigin() const {
    if (const engine::Object* o = aimOrigin.Get()) return o->GetTransform().Position();
    return GetTransform().Position() + Vec3(0.0f, DefaultEyeHeight, 0.0f);
}

// Aims at the middle of the body: the character controller's bounds, else those of a collider,
// else 1 m above the position. Null gives the world origin, so callers test for null before they
// use the point.
Vec3 NpcCombatControllerBase::GetTargetPoint(const engine::Transform* t) const {
    if (!t) return Vec3(0.0f);
    const engine::Object& o = t->GetObject();
    if (const auto* cc = o.GetComponentInChildren<engine::CharacterController>(true))
        return cc->WorldBounds().Center();
    if (const auto* c = o.GetComponentInChildren<engine::Collider>(true)) return c->WorldBounds().Center();
    return t->Position() + Vec3(0.0f, 1.0f, 0.0f);
}

// With preferWeaponMask the sight ray tests the layers the weapon can hit, so what stops a shot
// also blocks the view. A mask of 0 means not set at each stage, and the last resort is all
// layers.
int NpcCombatControllerBase::ResolveLosMask(int fallbackMask, bool preferWeaponMask) const {
    if (preferWeaponMask) {
        const WeaponDataPtr w = GetCurrentWeaponData();
        if (w && w->hitMask != 0) return w->hitMask;
    }
    return fallbackMask != 0 ? fallbackMask : engine::LayerMask::AllLayers;
}

bool NpcCombatControllerBase::TryRaycastLOS(const Vec3& origin, const Vec3& toTarget, float distance,
                                            int mask, engine::Transform*& hit) const {
    hit = nullptr;
    const float len = glm::length(toTarget);
    // A length or origin that is not finite ends the test as no hit, before it can reach the
    // physics query.
    if (!engine::IsFinite(len) || !engine::IsFinite(origin) || !engine::IsFinite(distance)) return false;
    const Vec3 direction = len <= 1e-5f ? Vec3(0.0f) : toTarget / len;
    const std::vector<engine::RaycastHit> hits = engine::Physics::RaycastAll(
        origin, direction, distance, mask, engine::QueryTriggerInteraction::Ignore);
    const engine::Transform& self = GetTransform();
    for (const engine::RaycastHit& h : hits) {
        engine::Transform* t = h.GetTransform();
        // The ray starts inside or close to the NPC's own body, so hits on its own colliders are
        // passed over; they would otherwise block its view.
        if (!t || IsPartOf(*t, self)) continue;
        hit = t;
        return true;
    }
    return false;
}

bool NpcCombatControllerBase::CanSeeTarget(const engine::Transform* t, float viewDistance, float viewAngle,
                                           int losMask, engine::Transform** hitOut) const {
    if (hitOut) *hitOut = nullptr;
    if (!t) return false;
    const Vec3 origin = GetAimOrigin();
    const Vec3 v = GetTargetPoint(t) - origin;
    const float d = glm::length(v);
    // Written as a negated comparison so that a distance that is NaN is refused too.
    if (!(d <= viewDistance)) return false;
    // viewAngle is the full width of the cone: with 120 the target may be up to 60 degrees off the
    // forward direction. Height counts as well, since the vector is not flattened.
    if (engine::Angle(v, GetTransform().Forward()) > viewAngle * 0.5f) return false;
    engine::Transform* hit = nullptr;
    // A ray that hits nothing counts as not seen: the target must have a collider on the tested
    // layers.
    if (!TryRaycastLOS(origin, v, d, ResolveLosMask(losMask, true), hit)) return false;
    // Filled in before the verdict, so on a false result the caller can still learn what blocked
    // the view.
    if (hitOut) *hitOut = hit;
    return IsPartOf(*hit, *t);
}

void NpcCombatControllerBase::ResetLosRecord() {
    losHitName_ = "none";
    losCanSee_ = false;
    losHasLos_ = false;
    losDistance_ = 0.0f;
    losAngle_ = 0.0f;
    losOrigin_ = Vec3(0.0f);
    losTarget_ = Vec3(0.0f);
}

bool NpcCombatControllerBase::CanSeeTargetWithDebug(const engine::Transform* t, float viewDistance,
                                                    float viewAngle, int losMask) {
    // The record is cleared first and filled step by step, so after an early return the later
    // values keep their reset state: a target out of range leaves a distance but an angle of 0.
    ResetLosRecord();
    if (!t) return false;
    const Vec3 origin = GetAimOrigin();
    const Vec3 point = GetTargetPoint(t);
    losOrigin_ = origin;
    losTarget_ = point;
    const Vec3 v = point - origin;
    const float d = glm::length(v);
    losDistance_ = d;
    if (!(d <= viewDistance)) return false;
    const float angle = engine::Angle(v, GetTransform().Forward());
    losAngle_ = angle;
    if (angle > viewAngle * 0.5f) return false;
    engine::Transform* hit = nullptr;
    if (!TryRaycastLOS(origin, v, d, ResolveLosMask(losMask, true), hit)) return false;

    bool seen = IsPartOf(*hit, *t);
    if (!seen && IsTargetInVehicle(t)) {
        // A driving player is seen through his car.
        if (engine::Object* car = FindTargetVehicle(t)) seen = IsPartOf(*hit, car->GetTransform());
    }
    // Means that the ray hit something, not that the target was seen; losCanSee_ holds the
    // verdict, and the name may be that of the obstacle.
    losHasLos_ = true;
    losHitName_ = hit->GetObject().Name();
    losCanSee_ = seen;
    return seen;
}

bool NpcCombatControllerBase::IsTargetInVehicle(const engine::Transform* t) const {
    if (!t) return false;
    const PlayerState* p = t->GetObject().GetComponentInParent<PlayerState>(true);
    return p && p->Mode() == PlayerMode::Driving;
}

engine::Object* NpcCombatControllerBase::FindTargetVehicle(const engine::Transform* t) const {
    // The car the target sits in as its driver (he is parented to its seat while driving).
    if (!t) return nullptr;
    IPlayerVehicle* car = t->GetObject().GetComponentInParent<IPlayerVehicle>(true);
    // The vehicle interface is cast across to Component to reach its object; a null car simply
    // stays null.
    auto* carPart = dynamic_cast<engine::Component*>(car);
    if (!carPart) return nullptr;
    const engine::Object* driver = car->Driver();
    // The car counts only if the target is the driver or a part of him. For anyone else beneath
    // the car the result is null.
    return driver && t->IsChildOf(&driver->GetTransform()) ? &carPart->GetObject() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Aiming, turning, attacking

void NpcCombatControllerBase::AimAt(const Vec3& point) {
    engine::Camera* cam = aimCamera_.Get();
    if (!cam || !engine::IsFinite(point)) return;
    const Vec3 eye = GetAimOrigin();
    const Vec3 v = point - eye;
    // Closer than 1 cm (0.01 squared is 1e-4) there is no usable direction, so the camera keeps
    // its last pose.
    if (glm::dot(v, v) < 1e-4f) return;
    cam->GetTransform().SetPositionAndRotation(eye, engine::LookRotation(v));
}

void NpcCombatControllerBase::RotateTowardTarget(float turnSpeed) {
    const engine::Transform* t = Target();
    if (!t) return;
    engine::Transform& self = GetTransform();
    // Flattened so that the body turns only about the vertical and does not lean towards a higher
    // or lower target.
    const Vec3 flat = engine::Horizontal(GetTargetPoint(t) - self.Position());
    if (glm::dot(flat, flat) < 1e-4f || !engine::IsFinite(turnSpeed)) return;
    // The speed is in degrees per second: 360 with a frame of 0.02 s turns at most 7.2 degrees.
    const float step = std::max(turnSpeed, 0.0f) * engine::Time::DeltaTime();
    self.SetRotation(engine::RotateTowards(self.Rotation(), engine::LookRotation(flat), step));
}

// True only if a loaded ranged weapon is bound at this moment. Starting a reload returns false, so
// the shot waits for a later call that finds rounds in the magazine.
bool NpcCombatControllerBase::TryReloadOrSwitch() {
    RangedWeapon* ranged = rangedWeapon_.Get();
    if (!ranged) return false;
    if (ranged->AmmoInMag() > 0) return true;
    if (ranged->AmmoReserve() <= 0) {
        // Only a ranged weapon that is bound now and loaded may fire: a switch to melee (or to
        // nothing) is no permission to shoot.
        if (!TrySwitchWeaponFallback()) return false;
        const RangedWeapon* next = rangedWeapon_.Get();
        return next && next->AmmoInMag() > 0;
    }
    ranged->TryReload();
    return false;
}

bool NpcCombatControllerBase::TryFireAt(const Vec3& point, float minInterval) {
    const float now = engine::Time::GameTime();
    if (now < nextFireTime_) return false;
    if (!TryReloadOrSwitch()) return false;
    // Read only now, because TryReloadOrSwitch may have put another weapon in the hand.
    RangedWeapon* ranged = rangedWeapon_.Get();
    if (!ranged || !ranged->CanFire()) return false;
    AimAt(point);
    const int before = ranged->AmmoInMag();
    ranged->TryFire();
    // Whether a shot was fired is read from the magazine: if it did not shrink, no interval starts
    // and the next call may try again.
    if (ranged->AmmoInMag() >= before) return false;
    const float interval = engine::IsFinite(minInterval) ? std::max(minInterval, 0.0f) : 0.0f;
    // The longer wait wins. With a minimum of 0.5 s and a weapon ready again in 0.2 s the next
    // shot comes after 0.5 s; with a weapon that needs 0.8 s, after 0.8 s.
    nextFireTime_ = now + std::max(interval, ranged->NextFireTime() - now);
    return true;
}

bool NpcCombatControllerBase::TryMeleeAttack(float distance, float range, const Vec3& targetPoint) {
    WeaponBase* melee = meleeWeapon_.Get();
    if (!melee || !(distance <= range)) return false;
    AimAt(targetPoint);
    // Asked before OnPrimary, which may use up the readiness. The animation thus plays only for a
    // weapon that is ready, while the result is true whenever a melee weapon is bound and in
    // range.
    if (melee->CanUse()) TriggerUpperBodyAttack();
    melee->OnPrimary(true);
    return true;
}

bool NpcCombatControllerBase::TrySwitchWeaponFallback() {
    NpcWeaponInventory* inv = weaponInventory_.Get();
    if (!inv || !inv->AllowAutoSwitch()) return false;
    bool switched = inv->SwitchToNextRangedWithAmmo();
    // Melee is the second choice, tried only when no other ranged weapon with ammunition was found
    // and the inventory allows it.
    if (!switched && inv->AllowMeleeFallback()) switched = inv->SwitchToMelee();
    if (!switched) return false;
    // The inventory has only changed its current weapon so far; this shows it and renews the
    // bindings.
    SetupWeapon();
    return true;
}

void NpcCombatControllerBase::UpdateUpperBodyPose(bool combatActive, bool useOneHand) {
    engine::Animator* a = bodyAnimator.Get();
    if (!a || upperBodyPoseParam.empty()) return;
    const int upper = a->GetLayerIndex(upperBodyLayerName);
    const int pistol = a->GetLayerIndex(upperBodyLayerPistolName);
    float upperWeight = combatActive ? 1.0f : 0.0f;
    float pistolWeight = 0.0f;
    UpperBodyPose pose = UpperBodyPose::Unarmed;
    if (combatActive) {
        if (const WeaponDataPtr w = GetCurrentWeaponData()) {
            pose = w->upperBodyPose;
            // A pistol held in one hand moves the full weight to the pistol layer: upper body 0,
            // pistol 1. Other poses ignore useOneHand, and outside combat both weights are 0 with
            // the pose Unarmed.
            if (useOneHand && pose == UpperBodyPose::Pistol) {
                upperWeight = 0.0f;
                pistolWeight = 1.0f;
            }
        }
    }
    if (upper >= 0) a->SetLayerWeight(upper, upperWeight);
    if (pistol >= 0) a->SetLayerWeight(pistol, pistolWeight);
    if (a->HasParameter(upperBodyPoseParam)) a->SetInt(upperBodyPoseParam, static_cast<int>(pose));
}

void NpcCombatControllerBase::TriggerUpperBodyAttack() {
    engine::Animator* a = bodyAnimator.Get();
    const WeaponDataPtr w = GetCurrentWeaponData();
    if (!a || !w) return;
    const std::string* trigger = nullptr;
    switch (w->upperBodyAttack) {
        case UpperBodyAttackType::Fists:
            trigger = &upperBodyAttackFistsTrigger;
            break;
        case UpperBodyAttackType::Bat:
            trigger = &upperBodyAttackBatTrigger;
            break;
        case UpperBodyAttackType::None:
            break;
    }
    if (!trigger || trigger->empty() || !a->HasParameter(*trigger)) return;
    // A request still waiting from an earlier blow is cleared first, so the trigger stands for
    // this blow alone.
    a->ResetTrigger(*trigger);
    a->SetTrigger(*trigger);
}

// ---------------------------------------------------------------------------------------------
// Navigation areas

void NpcCombatControllerBase::CacheNavDefaults() {
    const engine::NavMeshAgent* a = agent_.Get();
    if (!a) return;
    defaultAreaMask_ = a->AreaMask();
    for (int i = 0; i < engine::NavAreaCount; ++i)
        defaultAreaCosts_[static_cast<size_t>(i)] = engine::NavMesh::GetAreaCost(i);
    navCached_ = true;
}

void NpcCombatControllerBase::EnsureNavDefaults() {
    if (!navCached_) CacheNavDefaults();
}

void NpcCombatControllerBase::ForceAllAreasLowCost() {
    // The defaults must be stored before the mask is overwritten, or the forced values would later
    // be restored as the defaults.
    EnsureNavDefaults();
    engine::NavMeshAgent* a = agent_.Get();
    if (!a || !a->IsOnNavMesh()) return;
    a->SetAreaMask(engine::NavMesh::AllAreas);
    for (int i = 0; i < engine::NavAreaCount; ++i) a->SetAreaCost(i, 1.0f);
}

void NpcCombatControllerBase::RestoreNavMaskAndCosts() {
    EnsureNavDefaults();
    engine::NavMeshAgent* a = agent_.Get();
    if (!a || !a->IsOnNavMesh()) return;
    // A stored mask of 0 would leave the agent no area to walk on, so it is replaced by all areas.
    a->SetAreaMask(defaultAreaMask_ != 0 ? defaultAreaMask_ : engine::NavMesh::AllAreas);
    for (int i = 0; i < engine::NavAreaCount; ++i)
        a->SetAreaCost(i, defaultAreaCosts_[static_cast<size_t>(i)]);
}

// ---------------------------------------------------------------------------------------------
// Animation

void NpcCombatControllerBase::LateUpdate() {
    engine::Animator* a = bodyAnimator.Get();
    if (!a || !a->HasController() || speedParam.empty() || !a->HasParameter(speedParam)) return;
    const engine::NavMeshAgent* agent = agent_.Get();
    // A missing or disabled agent gives speed 0, so a body that is no longer driven by it does not
    // keep walking on the spot.
    const float speed = agent && agent->IsActiveAndEnabled() ? glm::length(agent->Velocity()) : 0.0f;
    a->SetFloat(speedParam, engine::IsFinite(speed) ? speed : 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Death drops

void NpcCombatControllerBase::HandleDeathDrops(const DamageInfo& info, bool forceLog) {
    const bool log = forceLog || logDeathDrops;
    if (hasDroppedOnDeath_) {
        if (log)
            engine::Log::Info("NpcCombatControllerBase",
                              "Drop skipped: already dropped name=" + GetObject().Name());
        return;
    }
    // Set before anything is spawned, so a second death report during the drop cannot drop the
    // weapons twice. Spawning, initialising and despawning clear it.
    hasDroppedOnDeath_ = true;
    if (log) engine::Log::Info("NpcCombatControllerBase", "Died -> drop start name=" + GetObject().Name());
    SpawnDeathDrops(info, log);
    // Only after the drops, so the weapon leaves the hand when its pickups have been placed.
    HideWeapon();
}

void NpcCombatControllerBase::SpawnDeathDrops(const DamageInfo& info, bool log) {
    auto say = [log](const std::string& text) {
        if (log) engine::Log::Info("NpcCombatControllerBase", text);
    };
    const NpcWeaponInventory* inv = weaponInventory_.Get();
    if (!inv) {
        say("Drop skipped: weaponInventory is null");
        return;
    }
    if (inv->Weapons().empty()) {
        say("Drop skipped: no weapons in inventory");
        return;
    }
    const NpcLoadoutProfilePtr loadout = GetLoadoutProfile();
    const WeaponData* fists = loadout ? loadout->fistData.get() : nullptr;

    const Vec3 own = GetTransform().Position();
    // A hit point within about 0.00001 m of the world origin is taken as not given, and the NPC's
    // own position is used.
    const bool atOrigin = !engine::IsFinite(info.hitPoint) || glm::dot(info.hitPoint, info.hitPoint) < 1e-10f;
    // Only x and z come from the hit; the height is the NPC's. A hit at (3, 1.4, 5) on an NPC
    // standing at height 0 drops at (3, 0, 5).
    const Vec3 base{atOrigin ? own.x : info.hitPoint.x, own.y, atOrigin ? own.z : info.hitPoint.z};

    // A copy: spawning a drop may run components that touch the inventory.
    const std::vector<WeaponDataPtr> weapons = inv->Weapons();
    for (const WeaponDataPtr& w : weapons) {
        if (!w) continue;
        if (w.get() == fists) {
            say("Drop skipped: fist weapon");
            continue;
        }
        if (!w->dropWeaponPrefab) {
            say("Drop skipped: no drop prefab for " + w->displayName);
            continue;
        }
        // A melee weapon drops with 0 and 0. A ranged one needs a round in the magazine or the
        // reserve, so an empty gun leaves nothing behind.
        int magazine = 0, reserve = 0;
        if (w->isRanged) {
            const WeaponRuntimeStatePtr s = inv->GetRuntimeState(w.get());
            if (!s) {
                say("Drop skipped: no runtime for " + w->displayName);
                continue;
            }
            if (s->ammoInMag <= 0 && s->ammoReserve <= 0) {
                say("Drop skipped: empty ammo for " + w->displayName);
                continue;
            }
            magazine = s->ammoInMag;
            reserve = s->ammoReserve;
        }
        const engine::Vec2 u = engine::Random::Global().InsideUnitCircle();
        // Scatters each drop on the ground plane by up to 0.35 m, so that several weapons do not
        // lie on one spot.
        const Vec3 at = base + Vec3(DropScatterRadius * u.x, 0.0f, DropScatterRadius * u.y);
        engine::Object* drop = engine::Instantiate(*w->dropWeaponPrefab, at, engine::QuatIdentity());
        if (!drop) continue;
        if (auto* pickup = drop->GetComponentInChildren<NpcDroppedWeapon>(true)) {
            pickup->ConfigureDrop(w, magazine, reserve, w->dropLifetimeSeconds);
        }
        say(engine::Str("Drop spawned: {} mag={} reserve={}", w->displayName, magazine, reserve));
    }
}

float NpcCombatControllerBase::FireIntervalOr(float fallbackInterval) const {
    const WeaponDataPtr weapon = GetCurrentWeaponData();
    if (weapon && engine::IsFinite(weapon->fireRate) && weapon->fireRate > 0.0f)
        return 1.0f / std::max(weapon->fireRate, 0.01f);
    return fallbackInterval;
}

// Tries eight random points in the sphere, each snapped to the mesh within another radius, so the
// result can lie up to twice the radius away: 20 m for a radius of 10. If all fail it is the
// centre itself, which need not be on the mesh.
Vec3 NpcCombatControllerBase::PickNavPointAround(const Vec3& centre, float radius) {
    constexpr int Attempts = 8;
    engine::Random& rng = engine::Random::Global();
    for (int i = 0; i < Attempts; ++i) {
        engine::NavMeshHit hit;
        if (engine::NavMesh::SamplePosition(centre + radius * rng.InsideUnitSphere(), hit, radius,
                                            engine::NavMesh::AllAreas))
            return hit.position;
    }
    return centre;
}

}  // namespace game
