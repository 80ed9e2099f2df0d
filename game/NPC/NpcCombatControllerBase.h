#pragma once
// The part every armed NPC (police officers, gang members) has in common, beneath their own
// brains: arming from a loadout (the weapon list, its rounds, the weapon shown in the hand),
// seeing a target (view cone and line of sight from the eye point to the target's body centre),
// aiming and turning, shooting and hitting through the shared weapon components, falling back to
// another weapon when the rounds run out, the navigation-area cost switch used while hunting,
// the locomotion and upper-body animator parameters, the spawn and despawn hooks of the pool,
// and the weapons dropped at death.
//
// Units: metres, degrees, game seconds; times are absolute ("next allowed at").
// Invariants:
// - The bound ranged and melee weapons are those of the weapon instance shown now: every hide
//   and every re-arm clears them, so nothing is fired through a weapon that is being destroyed.
// - The target and its alive state are Refs: they read empty once the target is removed.
// - The death drops happen once per life (hasDroppedOnDeath, cleared by Initialize, OnSpawned,
//   OnDespawned and ResetDropState).
// - The loadout override and the accuracy multiplier survive spawning and despawning: whoever
//   takes a pooled NPC into use sets them again.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "engine/Navigation/NavMesh.h"
#include "game/Core/DamageInfo.h"
#include "game/NPC/INpcBrain.h"
#include "game/NPC/NpcLoadoutProfile.h"
#include "game/Weapons/WeaponData.h"
#include "game/Weapons/WeaponRuntimeState.h"

namespace engine {
class Animator;
class Camera;
class NavMeshAgent;
class Object;
class Transform;
}  // namespace engine

namespace game {

class IAliveState;
class INpcRagdoll;
class NpcHealth;
class NpcWeaponInventory;
class RangedWeapon;
class WeaponBase;
class WeaponView;

class NpcCombatControllerBase : public engine::Component, public INpcBrain {
public:
    // --- set on the object ---
    engine::Ref<WeaponView> weaponView;          // found on the object at creation when empty
    engine::Ref<engine::Object> weaponHolder;    // the hand the weapon hangs from; none: no weapon shown
    WeaponDataPtr weaponData;                    // last-resort weapon
    engine::Ref<engine::Object> aimOrigin;       // the eye point; none: 1.6 m above the object
    engine::Ref<engine::Animator> bodyAnimator;  // the first animator among the children when empty
    std::string speedParam = "Speed";
    std::string upperBodyLayerName = "Upper Body Layer";
    std::string upperBodyLayerPistolName = "Upper Body Layer Pistol";
    std::string upperBodyPoseParam = "UpperBodyPose";
    std::string upperBodyAttackFistsTrigger = "UpperBodyAttack_Fists";
    std::string upperBodyAttackBatTrigger = "UpperBodyAttack_Bat";
    bool logDeathDrops = true;

    // --- state ---
    // No NpcHealth, or it is not dead.
    bool IsAlive() const;
    bool IsDead() const;
    // The ragdoll is limp or getting up.
    bool IsIncapacitated() const;
    // The target's alive state says it is not alive (only the player has one).
    bool IsTargetDead() const;

    // The target (the player's first-person controller by default); null once it is removed.
    engine::Transform* Target() const;
    void SetTarget(engine::Transform* target);

    // The last recorded sight test (CanSeeTargetWithDebug).
    bool DebugCanSee() const { return losCanSee_; }
    bool DebugHasLOS() const { return losHasLos_; }
    const std::string& DebugLosHitName() const { return losHitName_; }
    float DebugDistance() const { return losDistance_; }
    float DebugAngle() const { return losAngle_; }
    engine::Vec3 DebugLosOrigin() const { return losOrigin_; }
    engine::Vec3 DebugLosTarget() const { return losTarget_; }
    float DebugNextFireIn() const;
    bool DebugHasWeapon() const;

    RangedWeapon* BoundRangedWeapon() const;
    WeaponBase* BoundMeleeWeapon() const;
    NpcWeaponInventory* Inventory() const;
    engine::NavMeshAgent* Agent() const;
    engine::Camera* AimCamera() const;
    float AccuracyMultiplier() const { return accuracyMultiplier_; }
    const NpcLoadoutProfilePtr& LoadoutOverride() const { return loadoutOverride_; }
    bool HasDroppedOnDeath() const { return hasDroppedOnDeath_; }

    // --- called from outside ---
    // Stores the override and re-arms at once.
    void SetLoadoutOverride(NpcLoadoutProfilePtr loadout);
    // Stores max(value, 0.05) and hands it to the bound ranged weapon.
    void SetAccuracyMultiplier(float value);
    // The drop latch (NpcHealth clears it when enabled or reset to full).
    void ResetDropState() { hasDroppedOnDeath_ = false; }
    // At death: drops the carried weapons once, then hides the weapon.
    void HandleDeathDrops(const DamageInfo& info, bool forceLog);

    // --- pool and spawner hooks ---
    // Full health, ragdoll reset, walking speed, on the navmesh, re-armed, then idle.
    void OnSpawned() override;
    // Path dropped, stopped, health and ragdoll reset.
    void OnDespawned() override;

    // --- arming ---
    NpcLoadoutProfilePtr GetLoadoutProfile() const;
    // Rebuilds the inventory from the loadout (not forced: only when the loadout changed).
    void EnsureInventoryReady(bool forceReset);
    // Shows the current weapon again when nothing is shown or bound.
    void EnsureWeaponReady();
    void SetupWeapon();
    // The inventory's current weapon, else the view's, else weaponData.
    WeaponDataPtr GetCurrentWeaponData() const;
    WeaponRuntimeStatePtr GetRuntimeStateFor(const WeaponData* data) const;

    // --- perception ---
    engine::Vec3 GetAimOrigin() const;
    // The centre of the target's character capsule, else of its first collider, else 1 m above
    // its position; zero without a target.
    engine::Vec3 GetTargetPoint(const engine::Transform* t) const;
    // The weapon's hit mask when preferred and set, else the fallback when non-zero, else all.
    int ResolveLosMask(int fallbackMask, bool preferWeaponMask) const;
    // The nearest hit along the ray that is not part of this NPC; false when there is none.
    bool TryRaycastLOS(const engine::Vec3& origin, const engine::Vec3& toTarget, float distance, int mask,
                       engine::Transform*& hit) const;
    // Within viewDistance, inside the cone (viewAngle wide in total) and the first thing the ray
    // meets belongs to the target.
    bool CanSeeTarget(const engine::Transform* t, float viewDistance, float viewAngle, int losMask,
                      engine::Transform** hit = nullptr) const;
    // The same test, recorded for others to read; a driving player is also seen through a hit on
    // his car.
    bool CanSeeTargetWithDebug(const engine::Transform* t, float viewDistance, float viewAngle, int losMask);
    // A PlayerState among the target's parents in the Driving mode.
    bool IsTargetInVehicle(const engine::Transform* t) const;

    // --- aiming, turning, attacking ---
    // Points the aim camera from the eye at the point.
    void AimAt(const engine::Vec3& point);
    // Turns the body (about y) toward the target by at most turnSpeed degrees per second.
    void RotateTowardTarget(float turnSpeed);
    // True when a shot may leave now: a ranged weapon is bound and its magazine holds rounds.
    // An empty magazine with spare rounds starts a reload; an empty weapon tries the fallback.
    bool TryReloadOrSwitch();
    // The time between two shots: 1 / the current weapon's rate of fire when it has one, else
    // the brain's own interval.
    float FireIntervalOr(float fallbackInterval) const;
    // A point on the navmesh near centre: up to 8 samples around centre + radius x a random
    // point in the unit sphere; centre itself when none is found. Patrol destinations.
    static engine::Vec3 PickNavPointAround(const engine::Vec3& centre, float radius);
    // Aims and fires the bound ranged weapon when TryReloadOrSwitch allows it and at least
    // minInterval has passed since this NPC's last shot; true when a shot left.
    bool TryFireAt(const engine::Vec3& point, float minInterval);
    // Within range with a melee weapon bound: aims, plays the blow and swings; true when tried.
    bool TryMeleeAttack(float distance, float range, const engine::Vec3& targetPoint);
    // Another ranged weapon with rounds, else (when allowed) a melee weapon; shows it.
    bool TrySwitchWeaponFallback();
    void UpdateUpperBodyPose(bool combatActive, bool useOneHand);
    void TriggerUpperBodyAttack();

    // --- navigation areas ---
    void CacheNavDefaults();
    // While hunting: every area, each at cost 1.
    void ForceAllAreasLowCost();
    // Back to the cached mask (all areas when it was 0) and costs.
    void RestoreNavMaskAndCosts();
    void EnsureNavDefaults();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void LateUpdate() override;

protected:
    // Subclass hooks, in the order the spawn and despawn run them.
    virtual void OnSpawnedStateReset() {}
    virtual void OnSpawnedEnterIdle() {}
    virtual void OnDespawnedStateReset() {}
    virtual void OnWeaponChanged() {}
    // Back on its feet after a knock-down: the upper body takes the pose of its state again.
    virtual void OnRecovered() {}

    void OnSpawnedCommon();
    // Called first by the subclasses' Initialize.
    void OnInitializeCommon();
    void OnDespawnedCommon();

    NpcHealth* HealthComponent() const;
    INpcRagdoll* Ragdoll() const;
    engine::Animator* BodyAnimator() const { return bodyAnimator.Get(); }

private:
    void FindDefaultTarget();
    // Hides the weapon and forgets the bound components with it.
    void HideWeapon();
    void ClearBindings();
    void SpawnDeathDrops(const DamageInfo& info, bool log);
    void ResetLosRecord();
    // The car the target drives, when the vehicles know it (null until then).
    engine::Object* FindTargetVehicle(const engine::Transform* t) const;

    engine::Ref<engine::NavMeshAgent> agent_;
    engine::Ref<NpcHealth> npcHealth_;
    engine::Ref<INpcRagdoll> ragdoll_;
    engine::EventHandle recoveredHandle_ = 0;
    engine::Ref<NpcWeaponInventory> weaponInventory_;
    engine::Ref<engine::Object> target_;
    engine::Ref<IAliveState> targetAliveState_;
    engine::Ref<engine::Camera> aimCamera_;
    WeaponRuntimeStatePtr weaponRuntime_;
    engine::Ref<RangedWeapon> rangedWeapon_;
    engine::Ref<WeaponBase> meleeWeapon_;
    NpcLoadoutProfilePtr loadoutOverride_;
    NpcLoadoutProfilePtr activeLoadout_;
    float nextFireTime_ = 0.0f;
    float accuracyMultiplier_ = 1.0f;
    bool losCanSee_ = false;
    bool losHasLos_ = false;
    std::string losHitName_ = "none";
    float losDistance_ = 0.0f;
    float losAngle_ = 0.0f;
    engine::Vec3 losOrigin_{0.0f};
    engine::Vec3 losTarget_{0.0f};
    bool navCached_ = false;
    int defaultAreaMask_ = engine::NavMesh::AllAreas;
    std::array<float, engine::NavAreaCount> defaultAreaCosts_{};
    bool hasDroppedOnDeath_ = false;
};

}  // namespace game
