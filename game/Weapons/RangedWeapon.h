#pragma once
// A firearm on a weapon's view instance (pistol, shotgun, tommy gun), for the player and for
// armed NPCs alike. Shots are instant rays from the owner's aim camera, one per pellet; each
// spends nothing but the magazine of the shared WeaponRuntimeState, and reloads move rounds
// from its reserve after reloadTime. A hit pushes what it struck (rigid bodies), hands a
// DamageInfo to the first IDamageable on the struck collider or its parents, and raises
// stimuli; every shot raises the gunshot stimulus. Effects: muzzle flash, tracer, ejected
// shell, barrel smoke, sounds and camera recoil (through WeaponRecoil), pooled in
// WeaponEffectPools.
//
// Times are absolute game times ("next allowed at"). Invariants: no shot leaves before
// nextFireTime; no shot leaves while reloading; a reload stopped because the weapon was
// disabled or destroyed moves no rounds and leaves the weapon ready to fire or reload again.
// The owner counts as the player when the owner root itself carries the player's state
// (IPlayerCharacter).
#include <functional>

#include "engine/Core/Event.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "game/Weapons/WeaponBase.h"
#include "game/Weapons/WeaponEffectPools.h"
#include "game/Weapons/WeaponRuntimeState.h"

namespace engine {
class AudioSource;
class Object;
struct RaycastHit;
}  // namespace engine

namespace game {

class IFirstPersonMotion;
class ImpactSystem;
class WeaponAIM;
class WeaponRecoil;
class WeaponVisual;

class RangedWeapon : public WeaponBase {
public:
    using AmmoChanged = std::function<void(int mag, int reserve)>;

    static constexpr float MuzzleFlashLifetime = 2.0f;
    static constexpr WeaponEffectPools::Key TracerEffectPoolKey = WeaponEffectPools::TracerEffectPoolKey;
    static constexpr float PlayerStateSearchInterval = 0.5f;
    static constexpr float ImpactEffectLifetime = 2.0f;

    // --- tuning ---
    engine::Ref<WeaponVisual> visual;
    float gunshotStimulusRadius = 18.0f;
    float gunshotStimulusCooldown = 0.15f;
    float impactStimulusRadius = 10.0f;
    float impactStimulusCooldown = 0.05f;
    float directHitStimulusRadius = 0.0f;
    float directHitStimulusCooldown = 0.05f;
    bool logDirectHitStimulus = false;
    float emptyCooldown = 0.15f;

    // Binds with a fresh state and no ammunition callback.
    void Bind(WeaponDataPtr data, engine::Camera* camera, engine::Transform* owner) override;
    // Uses the given state (clamped into range) or, without one, a fresh one; calls ammoChanged
    // with the counts at once.
    void Bind(WeaponDataPtr data, engine::Camera* camera, WeaponRuntimeStatePtr runtimeState, engine::Transform* owner,
              AmmoChanged ammoChanged);

    void OnPrimary(bool held) override;
    void OnReload() override;
    void TryFire();
    // Starts a reload; false when one cannot start now.
    bool TryReload();
    // NPC accuracy: the spread is multiplied by this (at least 0.05; non-finite values ignored).
    void SetAccuracyMultiplier(float multiplier);
    float AccuracyMultiplier() const { return accuracyMultiplier_; }

    int AmmoInMag() const;
    int AmmoReserve() const;
    bool IsReloading() const { return isReloading_; }
    bool CanFire() const;
    const WeaponRuntimeStatePtr& Runtime() const { return runtime_; }
    float NextFireTime() const { return nextFireTime_; }
    float LastFireTime() const { return lastFireTime_; }
    // When the dry-fire sound may play again (moves each time it plays).
    float NextEmptyTime() const { return nextEmptyTime_; }
    // The largest deviation of the next shot, degrees per axis, with every multiplier applied.
    float CurrentSpread() const;
    engine::AudioSource* Audio() const;

    void Update() override;
    void OnDisable() override;

    // Empties the effect pools and forgets the cached player (tests, a fresh start).
    static void ResetRuntimeState();

private:
    void FireOneShot();
    void FireRays();
    void HandleHit(const engine::RaycastHit& hit, const engine::Vec3& direction);
    engine::Routine ReloadRoutine();
    void NotifyAmmo();
    void RaiseGunshotStimulus();
    void RaiseImpactStimulus(const engine::Vec3& point);
    void RaiseDirectHitStimulus(const engine::RaycastHit& hit);
    void SpawnMuzzleFlash();
    void SpawnTracer(const engine::Vec3& from, const engine::Vec3& to);
    void EjectShell();
    void EjectFallbackShell(engine::Transform& eject);
    void UpdateSmoke();
    // The shells' and smoke's distance reference: the aim camera for the player, the player for
    // NPCs (null when none is known).
    engine::Transform* EffectViewer();
    engine::Transform* MuzzlePoint() const;
    void PlayOneShot(const engine::AudioClipPtr& clip);

    WeaponRuntimeStatePtr runtime_;
    AmmoChanged onAmmoChanged_;
    engine::Ref<WeaponRecoil> recoil_;
    engine::Ref<WeaponAIM> weaponAim_;
    engine::Ref<IFirstPersonMotion> fpsController_;
    engine::Ref<ImpactSystem> impactSystem_;
    int ammoInMag_ = 0;
    float nextFireTime_ = 0.0f;
    float lastFireTime_ = -999.0f;
    float nextGunshotStimulusTime_ = 0.0f;
    float nextImpactStimulusTime_ = 0.0f;
    float nextDirectHitStimulusTime_ = 0.0f;
    float nextEmptyTime_ = 0.0f;
    bool isReloading_ = false;
    engine::RoutineId reloadRoutine_ = 0;
    float accuracyMultiplier_ = 1.0f;
    float smokeWarmupStartTime_ = 0.0f;
    float nextSmokeTime_ = 0.0f;
    bool wasFiring_ = false;
};

}  // namespace game
