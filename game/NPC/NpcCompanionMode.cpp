/*
 * Keeps an NPC hired by a player beside that player and turns it on the player's enemies. While
 * the owner lives, EnemyStep runs a timed scan around him, checks the stored enemy again on each
 * call and makes it the combat controller's target. ChaseEnemy then walks to it, and FollowStep
 * drops the enemy and walks after the owner instead. Both draw on one repath timer. Begin must
 * supply the owner before these steps have an effect, and a null config leaves built-in distances
 * and switches in force. Hits on the companion reach its controller through a separate
 * subscription, and IsBetrayalBy judges the offender.
 */
#include "game/NPC/NpcCompanionMode.h"

#include <algorithm>
#include <span>

#include "engine/Core/Object.h"
#include "engine/Core/Transform.h"
#include "engine/Navigation/NavMeshAgent.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/LayerMask.h"
#include "engine/Physics/Physics.h"
#include "game/Core/IVehicleFaction.h"
#include "game/NPC/INpcBrain.h"
#include "game/NPC/IPlayerCompanionBrain.h"
#include "game/NPC/NpcCombatControllerBase.h"
#include "game/NPC/NpcHealth.h"
#include "game/Player/PlayerState.h"

namespace game {

using engine::Vec3;

// One buffer shared by all companions, so its contents mean something only within a single
// FindEnemy call. A scan records at most ScanBufferSize colliders.
std::array<engine::Collider*, NpcCompanionMode::ScanBufferSize> NpcCompanionMode::buffer_{};

namespace {

float SqrDistance(const Vec3& a, const Vec3& b) {
    const Vec3 d = a - b;
    return glm::dot(d, d);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Settings

float NpcCompanionMode::StopDistance() const { return config_ ? config_->StopDistance() : 1.0f; }
float NpcCompanionMode::FollowDistance() const { return config_ ? config_->FollowDistance() : 2.5f; }
float NpcCompanionMode::RunDistance() const { return config_ ? config_->RunDistance() : 6.0f; }
float NpcCompanionMode::DefendRadius() const { return config_ ? config_->DefendRadius() : 20.0f; }
// Without a config this equals DefendRadius, so 20 m.
float NpcCompanionMode::VehicleDefendRadius() const {
    return config_ ? config_->VehicleDefendRadius() : DefendRadius();
}
float NpcCompanionMode::ScanInterval() const { return config_ ? config_->ScanInterval() : 0.25f; }
float NpcCompanionMode::RepathInterval() const { return config_ ? config_->RepathInterval() : 0.2f; }
// The three switches differ when there is no config: hostile cars are ignored, the pursuit
// condition is on and betrayal is off.
bool NpcCompanionMode::AttackHostileVehicles() const { return config_ && config_->attackHostileVehicles; }
bool NpcCompanionMode::RequireVehiclePursuitThreat() const { return !config_ || config_->requireVehiclePursuitThreat; }
bool NpcCompanionMode::BetrayOnOwnerDamage() const { return config_ && config_->betrayOnOwnerDamage; }

// One sphere query serves characters and cars, so it takes the larger radius when cars count. With
// 20 m for characters and 35 m for cars it is 35 m, or 20 m when cars are ignored.
float NpcCompanionMode::ScanRadius() const {
    return AttackHostileVehicles() ? std::max(DefendRadius(), VehicleDefendRadius()) : DefendRadius();
}

// ---------------------------------------------------------------------------------------------
// Mode

void NpcCompanionMode::Begin(PlayerState& owner, FactionHireConfigPtr config) {
    // Both timers go to zero, so the first step scans and sets a path at once instead of waiting
    // out an earlier hire's interval. The hit subscription is not touched here or in Clear; it has
    // its own pair of calls.
    active_ = true;
    owner_ = &owner;
    config_ = std::move(config);
    ClearEnemy();
    nextScanTime_ = 0.0f;
    nextRepathTime_ = 0.0f;
}

void NpcCompanionMode::Clear() {
    active_ = false;
    owner_.Reset();
    config_.reset();
    ClearEnemy();
    nextScanTime_ = 0.0f;
    nextRepathTime_ = 0.0f;
}

void NpcCompanionMode::ClearEnemy() {
    enemy_.Reset();
    enemyIsVehicle_ = false;
}

engine::Transform* NpcCompanionMode::Enemy() const {
    engine::Object* o = enemy_.Get();
    return o ? &o->GetTransform() : nullptr;
}

bool NpcCompanionMode::OwnerAlive() const {
    const PlayerState* owner = owner_.Get();
    return owner && owner->IsAlive();
}

// The offender may be a part of the player, so the search goes up its parents. A null offender or
// a removed owner gives false.
bool NpcCompanionMode::IsOwner(const engine::Object* offender) const {
    const PlayerState* owner = owner_.Get();
    return owner && offender && offender->GetComponentInParent<PlayerState>(true) == owner;
}

// ---------------------------------------------------------------------------------------------
// Factions

NpcFaction NpcCompanionMode::HostileFactionOf(NpcFaction ownerFaction) {
    switch (ownerFaction) {
        case NpcFaction::Police: return NpcFaction::Gang;
        case NpcFaction::Gang: return NpcFaction::Police;
        case NpcFaction::Civilian: break;
    }
    return NpcFaction::Civilian;
}

NpcFaction NpcCompanionMode::HostileFaction() const {
    const PlayerState* owner = owner_.Get();
    return owner ? HostileFactionOf(owner->Faction()) : NpcFaction::Civilian;
}

// The first match decides: player, then companion brain, then the brain's profile. A character
// with none of these, or a brain without a profile, counts as Civilian and is never picked as an
// enemy.
NpcFaction NpcCompanionMode::CharacterFaction(const engine::Object& object) {
    if (const PlayerState* p = object.GetComponentInParent<PlayerState>(true)) return p->Faction();
    // Officers and gang members name their side as companions do.
    if (const auto* c = object.GetComponentInParent<IPlayerCompanionBrain>(true)) return c->CompanionFaction();
    if (const auto* b = object.GetComponentInParent<INpcBrain>(true); b && b->Profile()) return b->Profile()->faction;
    return NpcFaction::Civilian;
}

const engine::Transform* NpcCompanionMode::FactionVehicle(const engine::Object& object, NpcFaction* faction) {
    return FactionVehicle(const_cast<engine::Object&>(object), faction);
}

// Climbs from the struck part to the nearest object carrying a faction marker, which stands for
// the whole car. Without a marker it returns null and leaves the caller's faction value as it was.
engine::Transform* NpcCompanionMode::FactionVehicle(engine::Object& object, NpcFaction* faction) {
    for (engine::Transform* t = &object.GetTransform(); t; t = t->Parent()) {
        if (const auto* marker = t->GetObject().GetComponent<IVehicleFaction>()) {
            if (faction) *faction = marker->Faction();
            return t;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Enemies

bool NpcCompanionMode::ScanIfDue(const engine::Transform& self, float now) {
    if (now < nextScanTime_) return false;
    nextScanTime_ = now + ScanInterval();
    FindEnemy(self);
    return true;
}

// Used both to pick a car and to keep it, so a car drops out on the next check once it leaves the
// radius, changes side or, where pursuit is required, stops chasing the owner.
bool NpcCompanionMode::IsVehicleThreat(const engine::Transform& car, NpcFaction carFaction) const {
    const PlayerState* owner = owner_.Get();
    if (!owner || !car.GetObject().ActiveInHierarchy()) return false;
    // The Civilian test is needed on its own: for a civilian owner HostileFaction is Civilian too,
    // and the comparison alone would let civilian cars through.
    if (carFaction == NpcFaction::Civilian || carFaction != HostileFaction()) return false;
    const float keep = KeepFactor * VehicleDefendRadius();
    if (SqrDistance(car.Position(), owner->GetTransform().Position()) > keep * keep) return false;
    if (!RequireVehiclePursuitThreat()) return true;
    // The pursuer may sit below or above the marked object, so both directions are searched. A car
    // chasing anyone but the owner is no threat.
    const auto* pursuer = car.GetObject().GetComponentInChildren<IVehiclePursuer>(true);
    if (!pursuer) pursuer = car.GetObject().GetComponentInParent<IVehiclePursuer>(true);
    return pursuer && pursuer->PursuitTarget() == &owner->GetTransform();
}

void NpcCompanionMode::FindEnemy(const engine::Transform& self) {
    ClearEnemy();
    const PlayerState* owner = owner_.Get();
    if (!owner) return;
    const NpcFaction hostile = HostileFaction();
    if (hostile == NpcFaction::Civilian) return;

    // The sphere is centred on the owner, but candidates are ranked by distance to the companion:
    // an enemy 3 m from it (9 squared) beats one at 5 m (25), even if the second stands closer to
    // the owner.
    const Vec3 own = self.Position();
    const int count = engine::Physics::OverlapSphereNonAlloc(owner->GetTransform().Position(), ScanRadius(),
                                                             std::span(buffer_), engine::LayerMask::AllLayers,
                                                             engine::QueryTriggerInteraction::Ignore);
    const bool vehicles = AttackHostileVehicles();
    engine::Object* best = nullptr;
    bool bestIsVehicle = false;
    float bestSq = 0.0f;
    for (int i = 0; i < count; ++i) {
        engine::Collider* c = buffer_[static_cast<size_t>(i)];
        // Emptied as it is read, because the buffer outlives the scan and a raw pointer would
        // dangle once its collider is destroyed.
        buffer_[static_cast<size_t>(i)] = nullptr;
        if (!c) continue;
        engine::Object& struck = c->GetObject();
        if (const NpcHealth* h = struck.GetComponentInParent<NpcHealth>(); h && !h->IsDead()) {
            engine::Object& npc = h->GetObject();
            // The companion's own colliders are in the sphere as well. Its health may sit above or
            // below the given transform, hence the test both ways.
            const bool self_ = npc.GetTransform().IsChildOf(&self) || self.IsChildOf(&npc.GetTransform());
            if (!self_ && CharacterFaction(npc) == hostile) {
                const float sq = SqrDistance(npc.GetTransform().Position(), own);
                if (!best || sq < bestSq) {
                    best = &npc;
                    bestIsVehicle = false;
                    bestSq = sq;
                }
            }
        }
        // Not an else branch: one collider can lead to a character and to the car above it, and
        // both compete for the nearest place.
        if (vehicles) {
            NpcFaction carFaction = NpcFaction::Civilian;
            if (const engine::Transform* car = FactionVehicle(struck, &carFaction); car && IsVehicleThreat(*car, carFaction)) {
                const float sq = SqrDistance(car->Position(), own);
                if (!best || sq < bestSq) {
                    best = &car->GetObject();
                    bestIsVehicle = true;
                    bestSq = sq;
                }
            }
        }
    }
    // Hits past the buffer's end were never written; the rest is cleared above.
    std::fill(buffer_.begin(), buffer_.end(), nullptr);
    enemy_ = best;
    enemyIsVehicle_ = best && bestIsVehicle;
}

// Runs between scans too, so a dead, removed or distant enemy is given up without waiting for the
// next scan. Distance is measured from the owner, which keeps the companion from being drawn away
// from him.
bool NpcCompanionMode::IsEnemyValid() const {
    engine::Object* enemy = enemy_.Get();
    const PlayerState* owner = owner_.Get();
    if (!enemy || !owner || !enemy->ActiveInHierarchy() || enemy->IsDestroyRequested()) return false;
    if (enemyIsVehicle_) {
        NpcFaction carFaction = NpcFaction::Civilian;
        const engine::Transform* car = FactionVehicle(*enemy, &carFaction);
        return car && IsVehicleThreat(*car, carFaction);
    }
    const NpcHealth* h = enemy->GetComponentInParent<NpcHealth>();
    if (!h || h->IsDead()) return false;
    if (CharacterFaction(*enemy) != HostileFaction()) return false;
    const float keep = KeepFactor * DefendRadius();
    return SqrDistance(enemy->GetTransform().Position(), owner->GetTransform().Position()) <= keep * keep;
}

// ---------------------------------------------------------------------------------------------
// Following

bool NpcCompanionMode::TakeRepath(float now) {
    if (now < nextRepathTime_) return false;
    nextRepathTime_ = now + RepathInterval();
    return true;
}

// With the built-in distances (1, 2.5 and 6 m): at 7 m it runs and at 4 m it walks, both with
// fresh paths; at 2 m it finishes the path it has; at 0.8 m it halts. The halt drops the path, so
// it stands until the owner is 2.5 m away again, which prevents stop-and-go at the edge.
void NpcCompanionMode::Follow(engine::NavMeshAgent* agent, const Vec3& self, float walkSpeed, float runSpeed,
                              bool rotateWhileMoving, float now) {
    const PlayerState* owner = owner_.Get();
    if (!agent || !owner || !agent->IsOnNavMesh()) return;
    const Vec3 target = owner->GetTransform().Position();
    const float d = glm::length(target - self);
    if (d <= StopDistance()) {
        agent->SetStopped(true);
        agent->ResetPath();
        return;
    }
    agent->SetSpeed(std::max(0.1f, d >= RunDistance() ? runSpeed : walkSpeed));
    agent->SetStopped(false);
    if (rotateWhileMoving) agent->SetUpdateRotation(true);
    // Between the stop and the follow distance it keeps to the path it is on.
    if (d >= FollowDistance() && TakeRepath(now)) agent->SetDestination(target);
}

// ---------------------------------------------------------------------------------------------
// The companion steps of the controllers

engine::Transform* NpcCompanionMode::EnemyStep(NpcCombatControllerBase& npc, float now) {
    if (!OwnerAlive()) return nullptr;
    // Comes before the search, so the companion is armed even while no enemy is known.
    if (!npc.BoundRangedWeapon() && !npc.BoundMeleeWeapon()) npc.EnsureWeaponReady();
    ScanIfDue(npc.GetTransform(), now);
    if (!IsEnemyValid()) return nullptr;
    engine::Transform* enemy = Enemy();
    if (npc.Target() != enemy) npc.SetTarget(enemy);
    return enemy;
}

void NpcCompanionMode::ChaseEnemy(NpcCombatControllerBase& npc, const engine::Transform& enemy, float now) {
    engine::NavMeshAgent* agent = npc.Agent();
    // TakeRepath stands last because it moves the timer on: an agent off the navmesh must not
    // spend the slot.
    if (!agent || !agent->IsOnNavMesh() || !TakeRepath(now)) return;
    agent->SetStopped(false);
    agent->SetDestination(npc.GetTargetPoint(&enemy));
}

void NpcCompanionMode::FollowStep(NpcCombatControllerBase& npc, float walkSpeed, float runSpeed,
                                  bool rotateWhileMoving, bool oneHandedPose, float now) {
    // The scan timer keeps running, so after this the next enemy is found only when a scan falls
    // due.
    ClearEnemy();
    PlayerState* owner = owner_.Get();
    engine::Transform* ownerTransform = owner ? &owner->GetTransform() : nullptr;
    if (npc.Target() != ownerTransform) npc.SetTarget(ownerTransform);
    Follow(npc.Agent(), npc.GetTransform().Position(), walkSpeed, runSpeed, rotateWhileMoving, now);
    npc.UpdateUpperBodyPose(false, oneHandedPose);
}

// Holds one subscription at a time: a second call does nothing until StopListeningForHits has run.
// The callback must not be empty, since calling an empty std::function throws.
void NpcCompanionMode::ListenForHits(NpcHealth* health, std::function<void(const DamageInfo&)> onDamaged) {
    if (!health || hitHandle_) return;
    hitSource_ = health;
    hitHandle_ = health->Damaged.Subscribe(
        [onDamaged = std::move(onDamaged)](const DamageInfo& info, float, float) { onDamaged(info); });
}

void NpcCompanionMode::StopListeningForHits() {
    // The source is held as a Ref, so if the health component has gone first there is nothing to
    // unsubscribe from and only the handle is cleared.
    if (NpcHealth* health = hitSource_.Get(); health && hitHandle_) health->Damaged.Unsubscribe(hitHandle_);
    hitHandle_ = 0;
    hitSource_.Reset();
}

bool NpcCompanionMode::IsBetrayalBy(const engine::Object* offender, bool companionDead) const {
    // The hit that killed it arrives after the death: a body turns on nobody.
    return !companionDead && active_ && BetrayOnOwnerDamage() && IsOwner(offender);
}

}  // namespace game
