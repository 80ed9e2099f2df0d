#pragma once
// A melee weapon on a weapon's view instance (fists, bat), for the player and NPCs alike. An
// attack starts a swing (the weapon animator's "Fire" trigger, or a procedural swing of
// swingTransform), plays the swing sound, waits hitDelay and then sweeps a sphere of hitRadius
// along the aim camera's forward axis over the reach (hitRangeOverride, else the weapon's
// range, else 2 m). The nearest thing struck that is not the holder takes the blow: the impact
// system shows the surface's effect (no mark), a damageable takes Melee damage and the blow is
// reported as MeleeHitCopVisible (and alarms pedestrians nearby when it hits one), a loose
// body is pushed. Only one thing is struck per attack.
//
// Times are absolute game times. Invariants: no attack starts before nextAttackTime, so fire
// held attacks once per 1 / fireRate seconds; the procedural swing always returns to the rest
// pose recorded at bind time, however often a new attack cuts it short, and disabling the
// weapon puts it back there too. The last blow of the player's weapon is kept for the state
// dump (the player's weapon controller writes it as "melee").
#include <string>
#include <vector>

#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "game/Weapons/WeaponBase.h"

namespace engine {
class AudioSource;
class Transform;
struct RaycastHit;
}  // namespace engine

namespace game {

class ImpactSystem;
class WeaponVisual;

// A curve through keys with a slope at each key (cubic Hermite between neighbours), held flat
// outside the first and last key.
struct SwingCurve {
    struct Key {
        float time;
        float value;
        float slope = 0.0f;
    };
    std::vector<Key> keys;

    // Up at 45 % of the swing and back: (0, 0), (0.45, 1), (1, 0), all flat.
    static SwingCurve Default();
    float Evaluate(float t) const;
};

// What the last blow of a weapon did, for the state dump and tests.
struct MeleeBlowRecord {
    float time = -1.0f;             // when the hit test ran; -1 before any
    bool struck = false;            // something other than the attacker was in reach
    std::string target;             // the struck object's root name
    bool damaged = false;           // it was damageable
    float damage = 0.0f;
    bool handledBySurface = false;  // the impact system played the surface's effect
    engine::Vec3 point{0.0f};
};

class MeleeWeapon : public WeaponBase {
public:
    engine::Ref<WeaponVisual> visual;
    float hitRadius = 0.8f;
    float hitDelay = 0.12f;
    float hitRangeOverride = 0.0f;
    bool useAnimatorSwing = true;
    float directHitStimulusRadius = 0.0f;
    float directHitStimulusCooldown = 0.2f;
    engine::Ref<engine::Object> swingTransform;
    float swingDuration = 0.35f;
    engine::Vec3 swingRotation{-80.0f, 20.0f, 10.0f};
    engine::Vec3 swingPosition{0.0f, -0.04f, -0.08f};
    SwingCurve swingCurve;  // no keys: the default curve

    void Bind(WeaponDataPtr data, engine::Camera* camera, engine::Transform* owner) override;
    bool CanUse() const override;
    void OnPrimary(bool held) override;
    void OnReload() override {}
    // Starts an attack when CanUse; false otherwise.
    bool TryAttack();

    // The reach of a blow: hitRangeOverride, else the weapon's range, else 2 m.
    float Reach() const;
    float NextAttackTime() const { return nextAttackTime_; }
    bool IsSwinging() const { return swingRoutine_ != 0; }
    const MeleeBlowRecord& LastBlow() const { return lastBlow_; }
    engine::Vec3 BaseLocalPosition() const { return baseLocalPos_; }
    engine::Quat BaseLocalRotation() const { return baseLocalRot_; }

    // The last blow of any weapon held by the player (for the state dump).
    static const MeleeBlowRecord& LastPlayerBlow();
    // Hit tests the player's weapons have run since the last reset (blows that struck or not).
    static int PlayerBlowCount();
    static void ResetRuntimeState();

    void OnDisable() override;

private:
    engine::Routine AttackRoutine();
    engine::Routine SwingRoutine();
    void StartSwing();
    void StopSwing(bool restore);
    void HitTest();
    void Strike(const engine::RaycastHit& hit, const engine::Vec3& direction);
    void RaiseDirectHitStimulus(const engine::RaycastHit& hit);
    void Record(const MeleeBlowRecord& blow);

    engine::Ref<ImpactSystem> impactSystem_;
    engine::RoutineId attackRoutine_ = 0;
    engine::RoutineId swingRoutine_ = 0;
    engine::Vec3 baseLocalPos_{0.0f};
    engine::Quat baseLocalRot_{1.0f, 0.0f, 0.0f, 0.0f};
    bool hasBasePose_ = false;
    float nextAttackTime_ = 0.0f;
    float nextDirectHitStimulusTime_ = 0.0f;
    MeleeBlowRecord lastBlow_;
};

}  // namespace game
