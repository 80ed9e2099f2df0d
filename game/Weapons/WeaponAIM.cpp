/*
 * Blends the weapon holder and the camera's field of view between a hip and an aim state, once per
 * frame in LateUpdate. Awake fills in unset references from the parents, and Start records the hip
 * pose that later blends return to. Each LateUpdate samples the aim flag first, because the
 * crosshair, pose and view steps all depend on it. OnDisable gives up control of the view without
 * moving the holder back.
 */
#include "game/Weapons/WeaponAIM.h"

#include <cmath>

#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Time.h"
#include "engine/Rendering/Camera.h"
#include "game/Player/FirstPersonController.h"
#include "game/Player/PlayerState.h"
#include "game/Core/PlayerIntent.h"
#include "game/Systems/PlayerIntentSampler.h"
#include "game/UI/HUDController.h"
#include "game/Weapons/WeaponData.h"

namespace game {

namespace {
// Fraction of the remaining distance to cover in dt seconds; the exponential makes the result
// independent of frame rate. Rate 12 at dt 1/60 gives 1 - exp(-0.2), about 0.18. A zero or
// negative rate gives 0, so nothing moves.
float Ease(float rate, float dt) {
    return engine::Clamp01(1.0f - std::exp(-WeaponData::FiniteOr(rate, 0.0f) * dt));
}
}  // namespace

void WeaponAIM::Awake() {
    PlayerIntentSampler::Install();
    if (!cam) cam = GetComponentInParent<engine::Camera>(true);
    if (!fps) fps = GetComponentInParent<FirstPersonController>(true);
    if (!playerState) playerState = GetComponentInParent<PlayerState>(true);
}

void WeaponAIM::Start() {
    if (!weaponHolder || !weaponHolderAIM) {
        engine::Log::Error("WeaponAIM", "Assign WeaponHolder and WeaponHolderAIM!");
        SetEnabled(false);
        return;
    }
    // The holder must be in its hip pose here, since whatever pose it has becomes the rest pose.
    RebindHipFromCurrent();
    if (useFov) {
        if (engine::Camera* c = cam.Get()) c->fieldOfView = WeaponData::FiniteOr(hipFov, 60.0f);
    }
}

void WeaponAIM::RebindHipFromCurrent() {
    if (engine::Object* h = weaponHolder.Get()) {
        hipLocalPos_ = h->GetTransform().LocalPosition();
        hipLocalRot_ = h->GetTransform().LocalRotation();
    }
}

bool WeaponAIM::OnFoot() const {
    const PlayerState* p = playerState.Get();
    // Without a player state the rig counts as on foot, so aiming still works.
    return !p || p->CanUseWeapons();
}

bool WeaponAIM::ReadAimHeld() const {
    if (!OnFoot()) return false;
    return PlayerIntent::Current().aim;
}

void WeaponAIM::SetAllowExternalFov(bool allow) {
    if (FirstPersonController* c = fps.Get()) c->allowExternalFov = allow;
}

void WeaponAIM::SendCrosshair(bool visible, bool force) {
    if (!force && visible == lastCrosshairVisible_) return;
    HUDController* h = hud_.Get(*this);
    if (!h) return;  // try again next frame, so the HUD learns the state once it exists
    h->SetCrosshairVisible(visible);
    lastCrosshairVisible_ = visible;
}

void WeaponAIM::LateUpdate() {
    const float dt = std::max(engine::Time::DeltaTime(), 0.0f);

    // 1. Aim input.
    aiming_ = ReadAimHeld();

    // 2. Crosshair.
    SendCrosshair(!aiming_ && OnFoot(), false);

    // 3. Holder pose.
    engine::Object* holder = weaponHolder.Get();
    engine::Object* marker = weaponHolderAIM.Get();
    if (holder && marker) {
        engine::Transform& t = holder->GetTransform();
        const engine::Vec3 targetPos = aiming_ ? marker->GetTransform().LocalPosition() : hipLocalPos_;
        const engine::Quat targetRot = aiming_ ? marker->GetTransform().LocalRotation() : hipLocalRot_;
        // Blending starts from the current pose, so releasing aim halfway turns back without a
        // jump.
        t.SetLocalPose(engine::Lerp(t.LocalPosition(), targetPos, Ease(posLerp, dt)),
                       engine::Slerp(t.LocalRotation(), targetRot, Ease(rotLerp, dt)));
    }

    // 4. Field of view.
    engine::Camera* c = cam.Get();
    if (!useFov || !c) {
        drivingFov_ = false;
        SetAllowExternalFov(false);
        return;
    }
    const float hip = WeaponData::FiniteOr(hipFov, 60.0f);
    const float target = aiming_ ? WeaponData::FiniteOr(adsFov, 50.0f) : hip;
    // With hipFov 60, a view of 59.96 is within 0.05 and snaps to 60. When this component isn't
    // driving, the view is left untouched, so sprint widening survives.
    if (!aiming_ && (!drivingFov_ || std::fabs(c->fieldOfView - hip) <= FovSettleDegrees)) {
        // Back at the hip: the camera mode owns the field of view again.
        if (drivingFov_) c->fieldOfView = hip;
        drivingFov_ = false;
        SetAllowExternalFov(false);
        return;
    }
    drivingFov_ = true;
    SetAllowExternalFov(true);
    c->fieldOfView += (target - c->fieldOfView) * Ease(fovLerp, dt);
}

void WeaponAIM::OnDisable() {
    aiming_ = false;
    drivingFov_ = false;
    SetAllowExternalFov(false);
    // Forced, so the HUD is told even if the last value sent was already visible.
    if (OnFoot()) SendCrosshair(true, true);
}

}  // namespace game
