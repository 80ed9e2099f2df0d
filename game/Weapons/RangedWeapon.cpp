/*
 * Fires instant-hit rays from the aim camera while flashes, tracers and shells come from points on
 * the weapon's visual. A held trigger goes through TryFire to FireOneShot, which spends a round,
 * plays the effects and casts one ray per pellet; HandleHit then deals with surface, push, damage
 * and crimes for what a ray struck. Ammo lives in a runtime state that Bind takes over or creates,
 * and the reload routine moves rounds within it. Smoke is separate: Update drives it from the time
 * of the last shot. Bind must run before the weapon can fire.
 */
#include "game/Weapons/RangedWeapon.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Animation/Animator.h"
#include "engine/Audio/AudioSource.h"
#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Random.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Template.h"
#include "engine/Core/Time.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/LayerMask.h"
#include "engine/Physics/Physics.h"
#include "engine/Physics/Rigidbody.h"
#include "engine/Rendering/Camera.h"
#include "engine/Rendering/LineRenderer.h"
#include "engine/Rendering/MeshRenderer.h"
#include "game/Core/IDamageable.h"
#include "game/Core/Physics/IImpulseReceiver.h"
#include "game/Core/Physics/RagdollController.h"
#include "game/World/ImpactSystem.h"
#include "game/Core/IHitStimulusTarget.h"
#include "game/Core/StimulusBus.h"
#include "game/Core/IFirstPersonMotion.h"
#include "game/Core/IPlayerCharacter.h"
#include "game/Weapons/ShellPooled.h"
#include "game/Weapons/SmokePooled.h"
#include "game/Weapons/TimedPooledEffect.h"
#include "game/Weapons/WeaponAIM.h"
#include "game/Weapons/WeaponRecoil.h"
#include "game/Weapons/WeaponVisual.h"
#include "game/Core/IPlayerVehicle.h"

namespace game {

namespace {

using engine::Vec3;

// Shared by all ranged weapons, so a crowd of armed NPCs makes one search for the player between
// them instead of one each.
struct PlayerCache {
    engine::Ref<engine::Object> player;
    float nextSearchTime = 0.0f;
};

PlayerCache& CachedPlayer() {
    static PlayerCache c;
    return c;
}

float RangedTuning(float v, float fallback) { return WeaponData::FiniteOr(v, fallback); }

// Turns mirrored scales positive and keeps each axis above zero, so that neither a shell nor its
// collider collapses: (-2, 0, 1) becomes (2, 0.0001, 1).
Vec3 AbsScale(const Vec3& v) {
    return {std::max(std::fabs(v.x), 0.0001f), std::max(std::fabs(v.y), 0.0001f), std::max(std::fabs(v.z), 0.0001f)};
}

// A random value between the x and y of the pair; an end that is not finite counts as 0.
float RangeOf(const engine::Vec2& minMax) {
    return engine::Random::Global().Range(RangedTuning(minMax.x, 0.0f), RangedTuning(minMax.y, 0.0f));
}

// Built at first use and then shared by the fallback shells whose data names no material.
const std::shared_ptr<engine::Material>& FallbackShellMaterial() {
    static const std::shared_ptr<engine::Material> m =
        engine::Material::Create(engine::ShaderKind::Lit, engine::Color{0.6f, 0.6f, 0.6f, 1.0f}, "Shell");
    return m;
}

}  // namespace

// The pools and the cached player hold scene objects, so both are dropped together. The search
// time goes back to zero as well, which lets the next lookup run at once.
void RangedWeapon::ResetRuntimeState() {
    WeaponEffectPools::ResetRuntimeState();
    CachedPlayer() = PlayerCache{};
}

// ---------------------------------------------------------------------------------------------
// Binding

void RangedWeapon::Bind(WeaponDataPtr data, engine::Camera* camera, engine::Transform* owner) {
    // Without a runtime state the weapon starts with fresh ammo, and nobody is told of ammo
    // changes.
    Bind(std::move(data), camera, nullptr, owner, {});
}

void RangedWeapon::Bind(WeaponDataPtr data, engine::Camera* camera, WeaponRuntimeStatePtr runtimeState,
                        engine::Transform* owner, AmmoChanged ammoChanged) {
    WeaponBase::Bind(std::move(data), camera, owner);
    onAmmoChanged_ = std::move(ammoChanged);

    // The state is shared, not copied: rounds spent here show for any other holder of the same
    // state. That is how ammo can outlast this weapon instance.
    runtime_ = std::move(runtimeState);
    if (data_) {
        if (runtime_) {
            WeaponAmmo::ClampExisting(*data_, *runtime_);
        } else {
            runtime_ = std::make_shared<WeaponRuntimeState>(WeaponAmmo::Fresh(*data_));
        }
    } else if (!runtime_) {
        // Even without data a state exists after Bind, so the reads below need no null check.
        runtime_ = std::make_shared<WeaponRuntimeState>();
    }

    if (!visual) visual = GetComponent<WeaponVisual>();
    if (!visual) visual = GetComponentInChildren<WeaponVisual>(true);
    if (WeaponVisual* v = visual.Get()) v->Setup();

    BindAudioSource();
    const bool player = OwnerIsPlayer();

    if (!recoil_) recoil_ = GetComponentInParent<WeaponRecoil>(true);
    if (!weaponAim_) weaponAim_ = GetComponentInParent<WeaponAIM>(true);
    if (!impactSystem_) impactSystem_ = ImpactSystem::Find(GetScene());
    // Only the player's weapon reads the first-person controller (crouch spread): an NPC's aim
    // camera may be the player's own.
    fpsController_.Reset();
    if (player) {
        if (engine::Camera* cam = AimCamera()) fpsController_ = cam->GetComponentInParent<IFirstPersonMotion>(true);
    }

    // The callback comes last, once the state is settled, so a listener gets the right counts as
    // soon as the weapon is bound.
    ammoInMag_ = runtime_->ammoInMag;
    NotifyAmmo();
}

engine::AudioSource* RangedWeapon::Audio() const { return audioSource_.Get(); }

engine::Transform* RangedWeapon::MuzzlePoint() const {
    const WeaponVisual* v = visual.Get();
    return v ? v->MuzzlePoint() : nullptr;
}

void RangedWeapon::NotifyAmmo() {
    if (onAmmoChanged_) onAmmoChanged_(AmmoInMag(), AmmoReserve());
}

// The runtime state decides; ammoInMag_ is a copy that is read only when there is no state.
int RangedWeapon::AmmoInMag() const { return runtime_ ? runtime_->ammoInMag : ammoInMag_; }

int RangedWeapon::AmmoReserve() const { return runtime_ ? runtime_->ammoReserve : 0; }

// Ammo is not checked here: a true result with an empty magazine is possible, and TryFire tests
// for that first.
bool RangedWeapon::CanFire() const {
    return data_ && data_->isRanged && !isReloading_ && engine::Time::GameTime() >= nextFireTime_;
}

void RangedWeapon::SetAccuracyMultiplier(float multiplier) {
    if (!engine::IsFinite(multiplier)) return;
    // The floor keeps a multiplier of 0 or less from removing or flipping the spread: 0 becomes
    // 0.05. A non-finite value leaves the old multiplier in place.
    accuracyMultiplier_ = std::max(multiplier, 0.05f);
}

// Degrees to either side of the aim. The factors stack: a spread of 2 with multiplier 1, aiming at
// 0.7 and crouching at 0.85, gives 2 * 0.7 * 0.85 = 1.19. A factor of zero or less is ignored and
// does not give perfect aim.
float RangedWeapon::CurrentSpread() const {
    if (!data_) return 0.0f;
    float s = data_->Spread() * accuracyMultiplier_;
    const float ads = RangedTuning(data_->adsSpreadMultiplier, 0.7f);
    const float crouch = RangedTuning(data_->crouchSpreadMultiplier, 0.85f);
    if (const WeaponAIM* aim = weaponAim_.Get(); ads > 0.0f && aim && aim->IsAiming()) s *= ads;
    if (const IFirstPersonMotion* fps = fpsController_.Get(); crouch > 0.0f && fps && fps->IsCrouching()) s *= crouch;
    return s;
}

// ---------------------------------------------------------------------------------------------
// Firing

void RangedWeapon::OnPrimary(bool held) {
    if (held) TryFire();
}

void RangedWeapon::OnReload() { TryReload(); }

void RangedWeapon::TryFire() {
    if (!data_ || !data_->isRanged) return;
    if (!runtime_) {
        engine::Log::Warning("RangedWeapon", "Runtime state is missing");
        return;
    }
    if (isReloading_) return;
    // Tested before the fire interval, so the empty click can follow right after the last shot.
    // The click has its own cooldown, while the ammo callback runs on each attempt. No reload is
    // started from here.
    if (runtime_->ammoInMag <= 0) {
        const float now = engine::Time::GameTime();
        if (now >= nextEmptyTime_) {
            PlayOneShot(data_->emptySfx);
            nextEmptyTime_ = now + std::max(RangedTuning(emptyCooldown, 0.15f), 0.0f);
        }
        NotifyAmmo();
        return;
    }
    if (CanFire()) FireOneShot();
}

void RangedWeapon::FireOneShot() {
    const float now = engine::Time::GameTime();
    lastFireTime_ = now;
    // Counted from this shot, not from when it was due: with an interval of 0.1 s, a shot at 5.03
    // allows the next at 5.13, even if it could have come at 5.00.
    nextFireTime_ = now + data_->FireInterval();

    // One round per shot, however many pellets it has.
    runtime_->ammoInMag = std::max(runtime_->ammoInMag - 1, 0);
    ammoInMag_ = runtime_->ammoInMag;
    NotifyAmmo();

    engine::Camera* cam = AimCamera();
    // Reported for each shot, hit or miss, and therefore without a victim.
    Report(CrimeType::Gunshot, nullptr, cam ? cam->GetTransform().Position() : GetTransform().Position());

    if (const WeaponVisual* v = visual.Get()) {
        if (engine::Animator* a = v->GetAnimator(); a && a->HasParameter("Fire")) {
            a->ResetTrigger("Fire");
            a->SetTrigger("Fire");
        }
    }

    EjectShell();
    SpawnMuzzleFlash();
    PlayOneShot(data_->fireSfx);

    if (WeaponRecoil* r = recoil_.Get()) r->Kick(*data_);

    RaiseGunshotStimulus();
    FireRays();
}

void RangedWeapon::FireRays() {
    engine::Camera* cam = AimCamera();
    if (!cam) return;
    const engine::Transform& ct = cam->GetTransform();
    const Vec3 origin = ct.Position();
    const Vec3 forward = ct.Forward();
    const Vec3 right = ct.Right();
    const Vec3 up = ct.Up();
    const engine::Transform* muzzle = MuzzlePoint();
    // The damaging ray leaves the camera so that it lands where the aim points; the tracer leaves
    // the muzzle and ends at the same spot. A visual without a muzzle makes both start at the
    // camera.
    const Vec3 tracerStart = muzzle ? muzzle->Position() : origin;
    const float range = data_->Range();
    const float spread = CurrentSpread();
    const int pellets = data_->PelletCount();
    const engine::Transform* owner = OwnerRoot();
    engine::Random& rng = engine::Random::Global();

    for (int p = 0; p < pellets; ++p) {
        Vec3 direction = forward;
        // Yaw and pitch are drawn separately, so the pattern is square, not round: with a spread
        // of 2, a pellet in the corner is about 2.8 degrees off. No spread draws no random numbers
        // and leaves the game's sequence where it was.
        if (spread > 0.0f) {
            const float yaw = rng.Range(-spread, spread);
            const float pitch = rng.Range(-spread, spread);
            direction = engine::AngleAxis(yaw, up) * (engine::AngleAxis(pitch, right) * forward);
            direction = engine::SafeNormalize(direction, forward);
        }
        // Unless the data asks for one per pellet, only the first pellet draws a tracer.
        const bool tracer = data_->useTracer && (data_->tracerPerPellet || p == 0);

        const std::vector<engine::RaycastHit> hits = engine::Physics::RaycastAll(
            origin, direction, range, data_->hitMask, engine::QueryTriggerInteraction::Ignore);
        const engine::RaycastHit* taken = nullptr;
        // Takes the first hit that is not the shooter and does no sorting, so it depends on
        // RaycastAll listing hits from near to far.
        for (const engine::RaycastHit& h : hits) {
            engine::Object* o = h.object.Get();
            if (!o || !h.collider) continue;
            if (owner && o->GetTransform().IsChildOf(owner)) continue;  // never the shooter himself
            taken = &h;
            break;
        }
        if (!taken) {
            // A pellet that hits nothing still shows its tracer, drawn out to full range.
            if (tracer) SpawnTracer(tracerStart, origin + direction * range);
            continue;
        }
        if (tracer) SpawnTracer(tracerStart, taken->point);
        HandleHit(*taken, direction);
    }
}

void RangedWeapon::HandleHit(const engine::RaycastHit& hit, const Vec3& direction) {
    engine::Collider* collider = hit.collider.Get();
    engine::Object* struck = hit.object.Get();
    if (!collider || !struck) return;

    // A surface with its own effects (and bullet holes) plays them instead of the weapon's.
    ImpactSystem* impacts = impactSystem_.Get();
    const bool handledBySurface = impacts && impacts->HandleHit(hit, true, true);
    // Raised for any surface, including those that play their own effects.
    RaiseImpactStimulus(hit.point);
    if (!handledBySurface) {
        if (const engine::Template* fx = data_->impactPrefab) {
            const Vec3 n = engine::SafeNormalize(hit.normal, -direction);
            engine::Transform& parent = collider->GetTransform();
            engine::Object* o = engine::Instantiate(*fx, hit.point, engine::LookRotation(n), &parent);
            if (o) {
                // Riding on the struck object, but at its own size whatever that object's scale.
                const Vec3 ps = parent.LossyScale();
                // Dividing by the parent's scale cancels it: under a parent scaled (2, 1, 0.5) the
                // effect gets (0.5, 1, 2). A zero axis would divide by zero, so the effect then
                // keeps its scale.
                if (engine::IsFinite(ps) && ps.x != 0.0f && ps.y != 0.0f && ps.z != 0.0f) {
                    o->GetTransform().SetLocalScale(Vec3(1.0f) / ps);
                }
                engine::Destroy(o, ImpactEffectLifetime);
            }
        }
        // Within the fallback branch, so a surface that handled the hit is not given a second
        // sound.
        if (data_->impactSfx) {
            engine::AudioSource::PlayClipAtPoint(data_->impactSfx, hit.point,
                                                 engine::Clamp01(RangedTuning(data_->impactSfxVolume, 0.85f)));
        }
    }

    // Push: a character takes it through its impulse receiver, a limp body through its ragdoll,
    // anything else with a rigid body as an impulse at the hit point.
    const float force = data_->HitForce();
    ImpulseInfo push{direction, force, hit.point, &GetObject(), DamageType::Bullet};
    // One branch at most gets the push, so nothing is pushed twice by a pellet. It comes before
    // the damage, so the choice rests on the target's state before this pellet hurts it.
    if (IImpulseReceiver* receiver = FindImpulseReceiver(*struck)) {
        receiver->ApplyImpulse(push);
    } else if (RagdollController* limp = struck->GetComponentInParent<RagdollController>(true);
               limp && limp->IsRagdoll()) {
        limp->ApplyImpulse(push);
    } else if (engine::Rigidbody* rb = hit.rigidbody.Get(); rb && force > 0.0f && !rb->IsKinematic()) {
        rb->AddForceAtPosition(direction * force, hit.point, engine::ForceMode::Impulse);
    }

    // A car is a car whether or not it takes damage: shooting one is its own crime.
    auto* car = dynamic_cast<engine::Component*>(struck->GetComponentInParent<IPlayerVehicle>(true));
    if (IDamageable* target = FindDamageable(*struck)) {
        DamageInfo info;
        // Each pellet that lands deals the full amount; it is not divided by the pellet count.
        info.amount = data_->Damage();
        info.type = DamageType::Bullet;
        info.hitPoint = hit.point;
        info.hitNormal = direction;
        info.source = &GetObject();
        info.impulse = force;
        target->ApplyDamage(info);
        RaiseDirectHitStimulus(hit);
        if (!car) {
            engine::Transform* root = collider->GetTransform().Root();
            Report(CrimeType::GunshotHit, root ? &root->GetObject() : struck, hit.point);
        }
    }
    // Outside the damage branch, so a car that takes no damage is reported too. The test on car
    // above keeps the same hit from also counting as GunshotHit.
    if (car) Report(CrimeType::VehicleHit, &car->GetObject(), hit.point);
}

// ---------------------------------------------------------------------------------------------
// Reloading

bool RangedWeapon::TryReload() {
    if (!IsActiveAndEnabled() || !data_ || !data_->isRanged || isReloading_ || !runtime_) return false;
    // A full magazine or an empty reserve refuses the reload, so no animation or sound plays for
    // nothing.
    if (runtime_->ammoInMag >= data_->MagazineSize() || runtime_->ammoReserve <= 0) return false;
    isReloading_ = true;
    reloadRoutine_ = StartRoutine(ReloadRoutine());
    // If the routine could not start, nothing would ever clear the flag and the weapon would stay
    // blocked.
    if (!reloadRoutine_) isReloading_ = false;
    return reloadRoutine_ != 0;
}

engine::Routine RangedWeapon::ReloadRoutine() {
    isReloading_ = true;
    if (OwnerIsPlayer()) {
        if (const WeaponVisual* v = visual.Get()) {
            if (engine::Animator* a = v->GetAnimator(); a && a->HasParameter("Reload")) a->SetTrigger("Reload");
        }
    }
    PlayOneShot(data_->reloadSfx);
    // Rounds move only after the wait, so a reload cut short by disabling the weapon costs no
    // ammo.
    co_await engine::WaitForSeconds(data_->ReloadTime());

    if (runtime_ && data_) {
        // Worked out after the wait from the current counts. With a magazine of 30, 12 loaded and
        // 10 in reserve, room is 18 and moved is 10, leaving 22 and 0. The lower bounds of 0 keep
        // an overfull magazine or a negative reserve from moving rounds backwards.
        const int room = std::max(data_->MagazineSize() - runtime_->ammoInMag, 0);
        const int moved = std::min(room, std::max(runtime_->ammoReserve, 0));
        runtime_->ammoInMag += moved;
        runtime_->ammoReserve -= moved;
        ammoInMag_ = runtime_->ammoInMag;
        NotifyAmmo();
    }
    isReloading_ = false;
    reloadRoutine_ = 0;
}

void RangedWeapon::OnDisable() {
    // The engine stops the reload routine with the component; without this the weapon would
    // stay "reloading" and refuse to fire or reload ever again.
    isReloading_ = false;
    reloadRoutine_ = 0;
    // Smoke has to warm up again after the weapon is re-enabled.
    wasFiring_ = false;
}

// ---------------------------------------------------------------------------------------------
// Crimes and stimuli

void RangedWeapon::RaiseGunshotStimulus() {
    const float now = engine::Time::GameTime();
    // Limits the stimulus, not the crime report. With a cooldown of 0.15 s and shots at 0, 0.1 and
    // 0.2 s, the first and third raise it.
    if (now < nextGunshotStimulusTime_) return;
    nextGunshotStimulusTime_ = now + std::max(RangedTuning(gunshotStimulusCooldown, 0.15f), 0.0f);
    const engine::Transform* muzzle = MuzzlePoint();
    const Vec3 at = muzzle ? muzzle->Position() : GetTransform().Position();
    StimulusBus::Raise(StimulusEvent(StimulusType::Gunshot, at, std::max(RangedTuning(gunshotStimulusRadius, 18.0f), 0.0f),
                                     &GetTransform(), 1.0f));
}

void RangedWeapon::RaiseImpactStimulus(const Vec3& point) {
    const float now = engine::Time::GameTime();
    // Pellets of one shot share the same game time, so with a cooldown above zero only the first
    // to land raises a stimulus.
    if (now < nextImpactStimulusTime_) return;
    nextImpactStimulusTime_ = now + std::max(RangedTuning(impactStimulusCooldown, 0.05f), 0.0f);
    StimulusBus::Raise(StimulusEvent(StimulusType::Impact, point, std::max(RangedTuning(impactStimulusRadius, 10.0f), 0.0f),
                                     &GetTransform(), 1.0f));
}

void RangedWeapon::RaiseDirectHitStimulus(const engine::RaycastHit& hit) {
    engine::Collider* collider = hit.collider.Get();
    if (!collider) return;
    auto* pedestrian = dynamic_cast<engine::Component*>(collider->GetComponentInParent<IHitStimulusTarget>(true));
    // Leaves before the cooldown is touched, so hits on other things do not delay the next
    // stimulus.
    if (!pedestrian) return;
    const float now = engine::Time::GameTime();
    if (now < nextDirectHitStimulusTime_) return;
    nextDirectHitStimulusTime_ = now + std::max(RangedTuning(directHitStimulusCooldown, 0.05f), 0.0f);
    const float radius = std::max(RangedTuning(directHitStimulusRadius, 0.0f), 0.0f);
    if (logDirectHitStimulus) {
        engine::Log::Info("RangedWeapon", engine::Str("DirectHitStimulus pos=({}, {}, {}) radius={} target={}", hit.point.x,
                                                      hit.point.y, hit.point.z, radius, pedestrian->Name()));
    }
    StimulusBus::Raise(StimulusEvent(StimulusType::Attack, hit.point, radius, &GetTransform(), 1.0f));
}

// ---------------------------------------------------------------------------------------------
// Effects

void RangedWeapon::PlayOneShot(const engine::AudioClipPtr& clip) {
    engine::AudioSource* a = audioSource_.Get();
    if (clip && a) a->PlayOneShot(clip);
}

void RangedWeapon::SpawnMuzzleFlash() {
    const engine::Template* tmpl = data_->muzzleFlashPrefab;
    engine::Transform* muzzle = MuzzlePoint();
    if (!tmpl || !muzzle) return;
    const WeaponEffectPools::Key key = WeaponEffectPools::KeyOf(tmpl);
    engine::Object* fx = WeaponEffectPools::TakeTimedEffect(key);
    if (fx) {
        // A reused flash may last have hung on another weapon, so it is attached to this muzzle
        // and placed anew.
        fx->GetTransform().SetParent(muzzle, false);
        fx->GetTransform().SetPositionAndRotation(muzzle->Position(), muzzle->Rotation());
    } else {
        fx = engine::Instantiate(*tmpl, muzzle->Position(), muzzle->Rotation(), muzzle);
        if (!fx) return;
    }
    // Switched on only once it is in place, so a reused flash does not show at its old position.
    fx->SetActive(true);
    TimedPooledEffect* life = fx->GetComponent<TimedPooledEffect>();
    if (!life) life = fx->AddComponent<TimedPooledEffect>();
    life->SetKey(key);
    life->Activate(MuzzleFlashLifetime, true);
}

void RangedWeapon::SpawnTracer(const Vec3& from, const Vec3& to) {
    const float duration = RangedTuning(data_->tracerDuration, 0.06f);
    if (!data_->useTracer || duration <= 0.0f) return;
    // Tracers of all weapons share one pool key, so a reused one may carry another weapon's look.
    // That is why width, colours and the other line settings are written again each time.
    engine::Object* t = WeaponEffectPools::TakeTimedEffect(TracerEffectPoolKey);
    if (!t) t = GetScene().CreateObject("Tracer");
    engine::LineRenderer* line = t->GetComponent<engine::LineRenderer>();
    if (!line) line = t->AddComponent<engine::LineRenderer>();
    line->useWorldSpace = true;
    line->loop = false;
    line->alignment = engine::LineAlignment::View;
    const float width = std::clamp(RangedTuning(data_->tracerWidth, 0.025f), 0.0f, 1.0f);
    line->SetWidth(width, width);
    line->widthMultiplier = 1.0f;
    engine::Color end = data_->tracerColor;
    // Fades from the tracer's colour at the muzzle to fully transparent at the far end.
    end.a = 0.0f;
    line->SetColors(data_->tracerColor, end);
    line->material = WeaponEffectPools::TracerMaterial();
    line->SetPositions({from, to});
    t->SetActive(true);
    TimedPooledEffect* life = t->GetComponent<TimedPooledEffect>();
    if (!life) life = t->AddComponent<TimedPooledEffect>();
    life->SetKey(TracerEffectPoolKey);
    life->Activate(duration, false);
}

// The point from which effect distances are judged: the aim camera for the player's weapon, the
// player character for an NPC's. Null means the viewer is unknown, and the callers then skip their
// distance check.
engine::Transform* RangedWeapon::EffectViewer() {
    if (OwnerIsPlayer()) {
        engine::Camera* cam = AimCamera();
        return cam ? &cam->GetTransform() : nullptr;
    }
    PlayerCache& cache = CachedPlayer();
    if (!cache.player) {
        const float now = engine::Time::GameTime();
        // The second test covers a clock that has gone back. If the next search was set for 500 s
        // and game time restarts at 0, the first test alone would block searching for 500 s.
        if (now >= cache.nextSearchTime || now + PlayerStateSearchInterval < cache.nextSearchTime) {
            cache.nextSearchTime = now + PlayerStateSearchInterval;
            auto* player = dynamic_cast<engine::Component*>(GetScene().FindObjectOfType<IPlayerCharacter>());
            cache.player = player ? &player->GetObject() : nullptr;
        }
    }
    engine::Object* p = cache.player.Get();
    return p ? &p->GetTransform() : nullptr;
}

void RangedWeapon::EjectShell() {
    const WeaponVisual* v = visual.Get();
    engine::Transform* eject = v ? v->ShellEjectPoint() : nullptr;
    if (!eject) return;
    const float spawnDistance = RangedTuning(data_->shellSpawnDistance, 2.0f);
    // A distance of zero or less turns this limit off.
    if (spawnDistance > 0.0f) {
        if (engine::Transform* viewer = EffectViewer();
            viewer && glm::distance(viewer->Position(), eject->Position()) > spawnDistance) {
            return;
        }
    }
    const engine::Template* tmpl = data_->shellPrefab;
    const WeaponEffectPools::Key key = WeaponEffectPools::KeyOf(tmpl);
    // The limit is per shell template and is tested before anything is created; zero or less means
    // no limit.
    if (data_->shellMaxActive > 0 && WeaponEffectPools::ActiveShells(key) >= data_->shellMaxActive) return;
    if (!tmpl) {
        EjectFallbackShell(*eject);
        return;
    }

    const bool pooling = data_->shellUsePooling;
    engine::Object* shell = pooling ? WeaponEffectPools::TakeShell(key) : nullptr;
    if (!shell) shell = engine::Instantiate(*tmpl, eject->Position(), eject->Rotation());
    if (!shell) return;
    ShellPooled* life = shell->GetComponent<ShellPooled>();
    // Remembered before the component is added, because the scale below depends on whether the
    // shell arrived with one.
    const bool hadLife = life != nullptr;
    if (!life) life = shell->AddComponent<ShellPooled>();
    life->SetKey(key);

    shell->SetName("Shell");
    engine::Transform& st = shell->GetTransform();
    // Detached from any parent, so the shell does not follow the weapon once it is out.
    st.SetParent(nullptr, true);
    st.SetPositionAndRotation(eject->Position(), eject->Rotation());
    const Vec3 mult = engine::IsFinite(data_->shellScaleMultiplier) ? data_->shellScaleMultiplier : Vec3(1.0f);
    // Starts from BaseScale instead of the current scale, so reuse does not compound the
    // multiplier: a base of 0.5 with multiplier 2 gives 1 each time, not 1, then 2, then 4. A new
    // unpooled shell that came without the component gets the multiplier alone.
    st.SetLocalScale(!hadLife && !pooling ? AbsScale(mult) : AbsScale(life->BaseScale() * mult));
    if (const int layer = engine::LayerMask::NameToLayer("Shell"); layer >= 0) shell->SetLayerRecursively(layer);
    for (engine::MeshRenderer* r : shell->GetComponentsInChildren<engine::MeshRenderer>(true)) {
        r->castShadows = false;
        r->receiveShadows = false;
    }
    // A shell without a collider gets a box fitted to its mesh, or a 1 cm cube if it has no mesh.
    // A reused shell already has one and skips this.
    if (!shell->GetComponentInChildren<engine::Collider>(true)) {
        engine::MeshRenderer* r = shell->GetComponentInChildren<engine::MeshRenderer>(true);
        const engine::Bounds b = r ? r->LocalBounds() : engine::Bounds{};
        const Vec3 size = r ? AbsScale(b.Size()) : Vec3(0.01f);
        shell->AddComponent<engine::BoxCollider>(size, r ? b.center : Vec3(0.0f));
    }
    engine::Rigidbody* rb = shell->GetComponent<engine::Rigidbody>();
    if (!rb) rb = shell->AddComponent<engine::Rigidbody>();

    shell->SetActive(true);
    // A pooled shell brings along the state of its last flight. The body is set up again in full
    // and its velocities zeroed before the new impulse, or the old motion would add to it.
    rb->SetKinematic(false);
    rb->SetUseGravity(true);
    rb->SetFreezeRotation(false);
    rb->SetMass(std::max(RangedTuning(data_->shellMass, 0.05f), 0.001f));
    rb->SetDrag(std::max(RangedTuning(data_->shellLinearDrag, 3.0f), 0.0f));
    rb->SetAngularDrag(std::max(RangedTuning(data_->shellAngularDrag, 2.0f), 0.0f));
    rb->SetVelocity(Vec3(0.0f));
    rb->SetAngularVelocity(Vec3(0.0f));
    engine::Random& rng = engine::Random::Global();
    const Vec3 impulse = eject->Right() * RangeOf(data_->shellEjectSideImpulse) +
                         eject->Up() * RangeOf(data_->shellEjectUpImpulse) + eject->Forward() * rng.Range(-0.2f, 0.2f);
    // An impulse changes speed by impulse divided by mass, so lighter shells fly faster: 0.1 on a
    // mass of 0.05 gives 2 m/s.
    rb->AddForce(impulse, engine::ForceMode::Impulse);
    rb->AddTorque(rng.InsideUnitSphere() * RangeOf(data_->shellEjectTorque), engine::ForceMode::Impulse);

    life->MarkCounted();
    // The holder's camera is preferred for distance culling, with the main camera as the
    // substitute; with neither, null is passed on.
    engine::Camera* viewCam = ownerCamera_.Get();
    if (!viewCam) viewCam = engine::Camera::Main();
    life->ConfigureLifetime(data_->shellLifeTime, pooling, key, data_->shellCullDistance, data_->shellCullCheckInterval,
                            viewCam ? &viewCam->GetTransform() : nullptr);
}

// Used when the data has no shell template: builds a plain box and bypasses the pools, so each one
// is created and destroyed.
void RangedWeapon::EjectFallbackShell(engine::Transform& eject) {
    engine::Object* shell = GetScene().CreateObject("Shell");
    if (const int layer = engine::LayerMask::NameToLayer("Shell"); layer >= 0) shell->SetLayer(layer);
    engine::Transform& st = shell->GetTransform();
    st.SetPositionAndRotation(eject.Position(), eject.Rotation());
    st.SetLocalScale({0.035f, 0.012f, 0.012f});
    std::shared_ptr<engine::Material> material = data_->shellMaterial ? data_->shellMaterial : FallbackShellMaterial();
    auto* r = shell->AddComponent<engine::MeshRenderer>(engine::Mesh::Cube(), std::move(material));
    r->castShadows = false;
    r->receiveShadows = false;
    shell->AddComponent<engine::BoxCollider>(Vec3(1.0f));
    auto* rb = shell->AddComponent<engine::Rigidbody>();
    // With this mass, the sideways impulse of 0.8 to 1.6 gives 1.6 to 3.2 m/s.
    rb->SetMass(0.5f);
    engine::Random& rng = engine::Random::Global();
    rb->AddForce(eject.Right() * rng.Range(0.8f, 1.6f) + eject.Up() * rng.Range(0.3f, 0.8f), engine::ForceMode::Impulse);
    rb->AddTorque(rng.InsideUnitSphere() * 0.5f, engine::ForceMode::Impulse);
    const float life = RangedTuning(data_->shellLifeTime, 15.0f);
    // A lifetime of zero or less becomes 10 s, so these shells do not pile up.
    engine::Destroy(shell, life > 0.0f ? life : 10.0f);
}

void RangedWeapon::Update() {
    if (data_) UpdateSmoke();
}

void RangedWeapon::UpdateSmoke() {
    if (data_->smokePrefabs.empty()) return;
    engine::Transform* muzzle = MuzzlePoint();
    if (!muzzle) return;
    const float now = engine::Time::GameTime();
    // A pause longer than the stop delay ends the burst. With a delay of 0.2 s, shots 0.1 s apart
    // keep one burst going, while shots 0.5 s apart each begin a new one with its own warm-up.
    if (now - lastFireTime_ > std::max(RangedTuning(data_->smokeStopDelay, 0.2f), 0.0f)) {
        wasFiring_ = false;
        return;
    }
    const float startDelay = std::max(RangedTuning(data_->smokeStartDelay, 0.15f), 0.0f);
    // Runs once per burst and fixes the moment from which warm-up and ramp are measured.
    if (!wasFiring_) {
        smokeWarmupStartTime_ = now;
        nextSmokeTime_ = now;
        wasFiring_ = true;
    }
    if (now < smokeWarmupStartTime_ + startDelay || now < nextSmokeTime_) return;
    const float spawnDistance = RangedTuning(data_->smokeSpawnDistance, 10.0f);
    if (spawnDistance > 0.0f) {
        engine::Transform* viewer = EffectViewer();
        // Leaves without moving nextSmokeTime_, so smoke can appear as soon as the viewer is near
        // enough.
        if (viewer && glm::distance(viewer->Position(), muzzle->Position()) > spawnDistance) return;
    }

    std::vector<const engine::Template*> candidates;
    for (const engine::Template* t : data_->smokePrefabs) {
        if (t) candidates.push_back(t);
    }
    if (const engine::Template* const* pick = engine::Random::Global().Pick(candidates)) {
        const engine::Template* tmpl = *pick;
        const WeaponEffectPools::Key key = WeaponEffectPools::KeyOf(tmpl);
        engine::Object* puff = WeaponEffectPools::TakeSmoke(key);
        if (puff) {
            // Not attached to the muzzle, unlike the flash, so the puff stays behind when the
            // weapon moves.
            puff->GetTransform().SetPositionAndRotation(muzzle->Position(), muzzle->Rotation());
        } else {
            puff = engine::Instantiate(*tmpl, muzzle->Position(), muzzle->Rotation());
        }
        if (puff) {
            puff->SetActive(true);
            SmokePooled* life = puff->GetComponent<SmokePooled>();
            if (!life) life = puff->AddComponent<SmokePooled>();
            life->SetKey(key);
            life->Activate(std::max(RangedTuning(data_->smokeLifetime, 2.0f), 0.01f));
        }
    }

    const float minInterval = std::max(RangedTuning(data_->smokeMinInterval, 0.15f), 0.01f);
    // Never below the minimum, so swapped settings give a constant interval instead of one that
    // grows.
    const float maxInterval = std::max(RangedTuning(data_->smokeMaxInterval, 0.5f), minInterval);
    const float ramp = std::max(RangedTuning(data_->smokeRampTime, 1.5f), 0.01f);
    // Puffs come faster the longer the burst lasts. With intervals of 0.5 down to 0.15 s, a start
    // delay of 0.15 s and a ramp of 1.5 s, 0.9 s into the burst t is 0.5 and the next puff is
    // 0.325 s away; from 1.65 s on it is 0.15 s.
    const float t = engine::Clamp01((now - smokeWarmupStartTime_ - startDelay) / ramp);
    nextSmokeTime_ = now + maxInterval + (minInterval - maxInterval) * t;
}

}  // namespace game
