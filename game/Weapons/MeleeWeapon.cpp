/*
 * Runs each attack as two separate routines, one that times the blow and one that moves the
 * weapon. TryAttack starts AttackRoutine, which sets the cooldown, begins the swing and after the
 * delay calls HitTest; that passes the nearest contact outside the holder to Strike. Hit and miss
 * both end in Record, which keeps the result on the weapon and, for the player, in a static shared
 * between weapons. Bind has to come first: it supplies the data and camera and records the rest
 * pose that the procedural swing is added to.
 */
#include "game/Weapons/MeleeWeapon.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Animation/Animator.h"
#include "engine/Audio/AudioSource.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Template.h"
#include "engine/Core/Time.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/Physics.h"
#include "engine/Physics/Rigidbody.h"
#include "engine/Rendering/Camera.h"
#include "game/Core/IDamageable.h"
#include "game/World/ImpactSystem.h"
#include "game/Core/IHitStimulusTarget.h"
#include "game/Core/StimulusBus.h"
#include "game/Weapons/WeaponVisual.h"

namespace game {

namespace {

using engine::Vec3;

// Metres; used when neither the override nor the weapon's own range is above zero.
constexpr float DefaultReach = 2.0f;
constexpr float ImpactEffectLifetime = 2.0f;

float Finite(float v, float fallback) { return WeaponData::FiniteOr(v, fallback); }

// Kept outside the weapon instances, so the last blow and the count outlive a weapon switch.
struct PlayerBlows {
    MeleeBlowRecord last;
    int count = 0;
};

PlayerBlows& Blows() {
    static PlayerBlows b;
    return b;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Swing curve

SwingCurve SwingCurve::Default() { return SwingCurve{{{0.0f, 0.0f, 0.0f}, {0.45f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}}}; }

// Keys must be in ascending time order; nothing sorts them here. No keys or a non-finite t gives
// 0. With the default curve, t = 0.225 is halfway to the key at 0.45: u = 0.5, both value weights
// are 0.5 and the result is 0.5.
float SwingCurve::Evaluate(float t) const {
    if (keys.empty() || !std::isfinite(t)) return 0.0f;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        const Key& a = keys[i - 1];
        const Key& b = keys[i];
        if (t > b.time) continue;
        const float span = b.time - a.time;
        if (span <= 0.0f) return b.value;
        const float u = (t - a.time) / span;
        const float u2 = u * u, u3 = u2 * u;
        // Slopes are per unit of t while u runs from 0 to 1 across the segment, so each slope is
        // multiplied by span.
        return (2 * u3 - 3 * u2 + 1) * a.value + (u3 - 2 * u2 + u) * span * a.slope + (-2 * u3 + 3 * u2) * b.value +
               (u3 - u2) * span * b.slope;
    }
    return keys.back().value;
}

// ---------------------------------------------------------------------------------------------
// Binding

const MeleeBlowRecord& MeleeWeapon::LastPlayerBlow() { return Blows().last; }

int MeleeWeapon::PlayerBlowCount() { return Blows().count; }

// Clears the shared record and count; each weapon's own lastBlow_ stays.
void MeleeWeapon::ResetRuntimeState() { Blows() = PlayerBlows{}; }

// The swing is stopped and undone before anything else. Rebinding in mid-swing would otherwise
// record the swung pose as the rest pose further down. The cooldown is left as it is.
void MeleeWeapon::Bind(WeaponDataPtr data, engine::Camera* camera, engine::Transform* owner) {
    StopSwing(true);
    WeaponBase::Bind(std::move(data), camera, owner);
    if (!visual) visual = GetComponent<WeaponVisual>();
    if (!visual) visual = GetComponentInChildren<WeaponVisual>(true);
    if (WeaponVisual* v = visual.Get()) v->Setup();

    BindAudioSource();
    if (!impactSystem_) impactSystem_ = ImpactSystem::Find(GetScene());

    // Has to follow the lookup of the visual, which is the first choice here; the weapon's own
    // object is the last resort.
    if (!swingTransform) swingTransform = visual ? &visual->GetObject() : &GetObject();
    // The rest pose is taken once, here: a swing cut short by the next attack must not become
    // the new rest pose, or fast attacks walk the weapon away.
    if (engine::Object* s = swingTransform.Get()) {
        baseLocalPos_ = s->GetTransform().LocalPosition();
        baseLocalRot_ = s->GetTransform().LocalRotation();
        hasBasePose_ = true;
    }
    if (swingCurve.keys.empty()) swingCurve = SwingCurve::Default();
}

bool MeleeWeapon::CanUse() const { return WeaponBase::CanUse() && engine::Time::GameTime() >= nextAttackTime_; }

// Only the override is capped. An override of 150 gives 100; an override of -1 is ignored, so a
// weapon range of 3 gives 3 and a range of 0 gives 2.
float MeleeWeapon::Reach() const {
    const float over = Finite(hitRangeOverride, 0.0f);
    if (over > 0.0f) return std::min(over, 100.0f);
    const float range = data_ ? data_->Range() : 0.0f;
    return range > 0.0f ? range : DefaultReach;
}

void MeleeWeapon::OnPrimary(bool held) {
    if (held) TryAttack();
}

bool MeleeWeapon::TryAttack() {
    if (!CanUse() || !IsActiveAndEnabled()) return false;
    if (attackRoutine_) StopRoutine(attackRoutine_);  // never reached while the cooldown holds
    attackRoutine_ = StartRoutine(AttackRoutine());
    return true;
}

// A blow still waiting out its delay is lost with its routine. nextAttackTime_ stays, so switching
// the weapon off and on does not shorten the cooldown.
void MeleeWeapon::OnDisable() {
    // The engine stops the routines with the component; the weapon goes back to rest.
    attackRoutine_ = 0;
    StopSwing(true);
}

// ---------------------------------------------------------------------------------------------
// Attack

engine::Routine MeleeWeapon::AttackRoutine() {
    // The cooldown runs from the start of the attack, not from the blow: with an interval of 0.5 s
    // and a delay of 0.12 s, the blow lands at 0.12 and the next attack may start at 0.5.
    nextAttackTime_ = engine::Time::GameTime() + data_->FireInterval();
    StartSwing();
    if (engine::AudioSource* a = audioSource_.Get(); a && data_->fireSfx) a->PlayOneShot(data_->fireSfx);
    const float delay = Finite(hitDelay, 0.12f);
    // A delay of zero or less strikes without waiting a frame.
    if (delay > 0.0f) co_await engine::WaitForSeconds(std::min(delay, 10.0f));
    attackRoutine_ = 0;
    HitTest();
}

// The procedural swing is the fallback when the animator is missing, switched off or has no "Fire"
// parameter. The animator path leaves swingRoutine_ at 0, so IsSwinging reports the procedural
// swing alone.
void MeleeWeapon::StartSwing() {
    if (const WeaponVisual* v = visual.Get(); v && useAnimatorSwing) {
        if (engine::Animator* a = v->GetAnimator(); a && a->HasParameter("Fire")) {
            a->ResetTrigger("Fire");
            a->SetTrigger("Fire");
            return;
        }
    }
    if (!swingTransform) return;
    // Two swing routines would both write the pose, so the old one goes first.
    StopSwing(true);
    swingRoutine_ = StartRoutine(SwingRoutine());
}

void MeleeWeapon::StopSwing(bool restore) {
    if (swingRoutine_) StopRoutine(swingRoutine_);
    swingRoutine_ = 0;
    // Before the first Bind there is no recorded pose, and restoring would move the object to the
    // default zero pose.
    if (!restore || !hasBasePose_) return;
    if (engine::Object* s = swingTransform.Get()) s->GetTransform().SetLocalPose(baseLocalPos_, baseLocalRot_);
}

// Each frame writes the rest pose plus an offset instead of adding to the current pose, so no
// error builds up. With the default curve and 0.35 s, the full offset is reached at 0.45 * 0.35 =
// 0.1575 s. The 0.01 s floor keeps the division by duration valid.
engine::Routine MeleeWeapon::SwingRoutine() {
    const float duration = std::max(Finite(swingDuration, 0.35f), 0.01f);
    const Vec3 rot = engine::IsFinite(swingRotation) ? swingRotation : Vec3(0.0f);
    const Vec3 pos = engine::IsFinite(swingPosition) ? swingPosition : Vec3(0.0f);
    float t = 0.0f;
    while (t < duration) {
        engine::Object* s = swingTransform.Get();
        if (!s) break;
        const float c = swingCurve.keys.empty() ? t / duration : swingCurve.Evaluate(t / duration);
        s->GetTransform().SetLocalPose(baseLocalPos_ + pos * c, baseLocalRot_ * engine::EulerToQuat(rot * c));
        co_await engine::NextFrame{};
        t += engine::Time::DeltaTime();
    }
    // The last step seldom lands exactly on the end of the curve, so the rest pose is written
    // outright.
    swingRoutine_ = 0;
    if (engine::Object* s = swingTransform.Get()) s->GetTransform().SetLocalPose(baseLocalPos_, baseLocalRot_);
}

void MeleeWeapon::HitTest() {
    engine::Camera* cam = AimCamera();
    if (!cam || !data_) return;  // the swing and sound played; nothing can be struck
    const engine::Transform& ct = cam->GetTransform();
    const Vec3 d = ct.Forward();
    const float radius = std::clamp(Finite(hitRadius, 0.8f), 0.01f, 5.0f);
    const float reach = Reach();
    // The sphere starts one radius behind the camera and travels that much further, so things
    // right in front of the camera are still ahead of it. With radius 0.8 and reach 2, its centre
    // goes from 0.8 behind to 2 ahead, and its front touches things up to 2.8 ahead.
    const Vec3 origin = ct.Position() - d * radius;
    std::vector<engine::RaycastHit> hits = engine::Physics::SphereCastAll(
        origin, radius, d, reach + radius, data_->hitMask, engine::QueryTriggerInteraction::Ignore);
    // The loop below takes the first usable hit, so the nearest must come first.
    std::sort(hits.begin(), hits.end(),
              [](const engine::RaycastHit& a, const engine::RaycastHit& b) { return a.distance < b.distance; });
    const engine::Transform* owner = OwnerRoot();
    for (const engine::RaycastHit& h : hits) {
        engine::Object* o = h.object.Get();
        if (!o || !h.collider) continue;
        if (owner && o->GetTransform().IsChildOf(owner)) continue;  // never the attacker himself
        Strike(h, d);
        return;
    }
    // A miss is recorded too, with its time set and struck left false, so it counts as a hit test.
    MeleeBlowRecord miss;
    miss.time = engine::Time::GameTime();
    Record(miss);
}

void MeleeWeapon::Strike(const engine::RaycastHit& hitIn, const Vec3& direction) {
    engine::RaycastHit hit = hitIn;
    engine::Collider* collider = hit.collider.Get();
    engine::Object* struck = hit.object.Get();
    // A sweep that starts inside a shape reports no contact point: use the closest point.
    if (hit.distance <= 0.0f || !engine::IsFinite(hit.point)) {
        const engine::Camera* cam = AimCamera();
        const Vec3 from = cam ? cam->GetTransform().Position() : GetTransform().Position();
        hit.point = collider->ClosestPoint(from);
        hit.normal = engine::SafeNormalize(from - hit.point, -direction);
    }

    MeleeBlowRecord blow;
    blow.time = engine::Time::GameTime();
    blow.struck = true;
    engine::Transform* root = collider->GetTransform().Root();
    blow.target = root ? root->GetObject().Name() : struck->Name();
    blow.point = hit.point;

    ImpactSystem* impacts = impactSystem_.Get();
    blow.handledBySurface = impacts && impacts->HandleHit(hit, false, true);
    // The weapon's own effect appears only when the surface played none.
    if (!blow.handledBySurface) {
        if (const engine::Template* fx = data_->impactPrefab) {
            const Vec3 n = engine::SafeNormalize(hit.normal, -direction);
            if (engine::Object* o = engine::Instantiate(*fx, hit.point, engine::LookRotation(n))) {
                engine::Destroy(o, ImpactEffectLifetime);
            }
        }
    }

    const float force = data_->HitForce();
    if (IDamageable* target = FindDamageable(*struck)) {
        DamageInfo info;
        info.amount = data_->Damage();
        info.type = DamageType::Melee;
        info.hitPoint = hit.point;
        info.hitNormal = hit.normal;
        info.source = &GetObject();
        info.impulse = force;
        blow.damaged = true;
        // This is the damage handed over; what the target makes of it is not read back.
        blow.damage = info.amount;
        target->ApplyDamage(info);
        RaiseDirectHitStimulus(hit);
        // Inside the damage branch, so striking a wall or a prop that takes no damage reports no
        // crime.
        Report(CrimeType::MeleeHitCopVisible, root ? &root->GetObject() : struck, hit.point);
    }

    if (engine::Rigidbody* rb = hit.rigidbody.Get(); rb && force > 0.0f && !rb->IsKinematic()) {
        rb->AddForceAtPosition(direction * force, hit.point, engine::ForceMode::Impulse);
    }
    // Plays whether or not the surface handled the hit.
    if (data_->impactSfx) {
        engine::AudioSource::PlayClipAtPoint(data_->impactSfx, hit.point,
                                             engine::Clamp01(Finite(data_->impactSfxVolume, 0.85f)));
    }
    Record(blow);
}

void MeleeWeapon::Record(const MeleeBlowRecord& blow) {
    lastBlow_ = blow;
    if (!OwnerIsPlayer()) return;
    Blows().last = blow;
    ++Blows().count;
}

void MeleeWeapon::RaiseDirectHitStimulus(const engine::RaycastHit& hit) {
    engine::Collider* collider = hit.collider.Get();
    // Checked before the cooldown, so hitting something else does not use up the next stimulus.
    if (!collider || !collider->GetComponentInParent<IHitStimulusTarget>(true)) return;
    const float now = engine::Time::GameTime();
    if (now < nextDirectHitStimulusTime_) return;
    nextDirectHitStimulusTime_ = now + std::max(Finite(directHitStimulusCooldown, 0.2f), 0.0f);
    StimulusBus::Raise(StimulusEvent(StimulusType::Attack, hit.point,
                                     std::max(Finite(directHitStimulusRadius, 0.0f), 0.0f), &GetTransform(), 1.0f));
}

}  // namespace game
