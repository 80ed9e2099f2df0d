/*
 * Each physics step first decides whether this car's effects run at all, then turns every wheel's
 * ground slip into an intensity that drives its trail and smoke. The strongest wheel's intensity
 * then drives the one shared skid sound. Wheels need both a collider and a trail to take part.
 * Smoke timers are kept per wheel, by index into wheels, while the sound's volume carries over
 * from step to step in the audio source itself.
 */
#include "game/Vehicles/VehicleSkidEffects.h"

#include <algorithm>
#include <cmath>

#include "engine/Audio/AudioSource.h"
#include "engine/Core/Object.h"
#include "engine/Core/Random.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Template.h"
#include "engine/Core/Time.h"
#include "engine/Physics/Rigidbody.h"
#include "engine/Physics/WheelCollider.h"
#include "engine/Rendering/TrailRenderer.h"
#include "game/Player/PlayerState.h"
#include "game/Vehicles/VehicleController_Wheel.h"

namespace game {

namespace {

float SkidTuning(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

void VehicleSkidEffects::Awake() {
    if (!controller) controller = GetComponent<VehicleController_Wheel>();
    rb_ = GetComponent<engine::Rigidbody>();
    // A source is made only when there is a clip to play. It starts at volume zero because
    // UpdateAudio moves the volume from its current value.
    if (!skidAudio && skidClip) {
        auto* src = GetObject().AddComponent<engine::AudioSource>();
        src->SetClip(skidClip);
        src->SetLoop(true);
        src->SetVolume(0.0f);
        src->SetSpatialBlend(1.0f);
        src->SetPlayOnAwake(false);
        skidAudio = src;
    }
    nextSmokeTimes_.assign(wheels.size(), 0.0f);
    for (WheelSkid& w : wheels) {
        if (engine::TrailRenderer* t = w.trail.Get()) t->emitting = false;
    }
}

// Cuts the sound at once, unlike the fade a distant car gets in FixedUpdate.
void VehicleSkidEffects::OnDisable() {
    StopTrails();
    if (engine::AudioSource* a = skidAudio.Get()) {
        a->Stop();
        a->SetVolume(0.0f);
    }
    maxIntensity_ = 0.0f;
}

void VehicleSkidEffects::StopTrails() {
    for (WheelSkid& w : wheels) {
        if (engine::TrailRenderer* t = w.trail.Get()) t->emitting = false;
    }
}

// An occupied car is active at once. Otherwise the last answer is reused until the next check is
// due, so the effects of a car just left or approached may switch up to one interval late.
bool VehicleSkidEffects::UpdateActive(float now) {
    const VehicleController_Wheel* c = controller.Get();
    if (c && c->IsOccupied()) return effectsActive_ = true;
    if (now < nextDistanceCheckTime_) return effectsActive_;
    nextDistanceCheckTime_ = now + std::max(SkidTuning(distanceCheckInterval, 0.25f), 0.05f);
    // The scene is searched only while no player is known, and at most once per check.
    if (!player_) {
        if (PlayerState* p = GetScene().FindObjectOfType<PlayerState>()) player_ = &p->GetObject();
    }
    const engine::Object* player = player_.Get();
    if (!player) return effectsActive_ = false;
    const float reach = std::max(SkidTuning(activeDistance, 10.0f), 0.0f);
    const engine::Vec3 d = player->GetTransform().Position() - GetTransform().Position();
    return effectsActive_ = glm::dot(d, d) <= reach * reach;
}

float VehicleSkidEffects::SlideIntensity(float sideways, float forward, float speedKmh) const {
    float slide = std::fabs(SkidTuning(sideways, 0.0f));
    if (speedKmh <= SkidTuning(accelSlipMaxSpeedKmh, 35.0f)) {
        slide = std::max(slide, std::fabs(SkidTuning(forward, 0.0f)) * SkidTuning(forwardSlipWeight, 0.6f));
    }
    const float lo = SkidTuning(slipStart, 0.25f), hi = SkidTuning(slipFull, 0.6f);
    // Equal limits would divide by zero below.
    if (hi == lo) return 0.0f;
    return std::clamp((slide - lo) / (hi - lo), 0.0f, 1.0f);
}

void VehicleSkidEffects::FixedUpdate() {
    const float now = engine::Time::GameTime();
    const float dt = engine::Time::DeltaTime();
    if (!UpdateActive(now)) {
        StopTrails();
        maxIntensity_ = 0.0f;
        // Still called while inactive, so a sound that was playing fades out instead of hanging at
        // its last volume.
        UpdateAudio(0.0f, dt);
        return;
    }
    const engine::Rigidbody* rb = rb_.Get();
    const float speedKmh = rb ? glm::length(rb->Velocity()) * 3.6f : 0.0f;
    const VehicleController_Wheel* c = controller.Get();
    // The wheel list is public and can change size after Awake. The timers must match it before
    // they are indexed, and a resize resets them all.
    if (nextSmokeTimes_.size() != wheels.size()) nextSmokeTimes_.assign(wheels.size(), 0.0f);
    float loudest = 0.0f;
    for (size_t i = 0; i < wheels.size(); ++i) {
        engine::WheelCollider* wc = wheels[i].collider.Get();
        engine::TrailRenderer* trail = wheels[i].trail.Get();
        if (!wc || !trail) continue;
        engine::WheelHit hit;
        float intensity = 0.0f;
        const bool onGround = wc->GetGroundHit(hit);
        if (onGround && speedKmh >= SkidTuning(minSpeedKmh, 8.0f)) {
            intensity = SlideIntensity(hit.sidewaysSlip, hit.forwardSlip, speedKmh);
            // Without a controller, the torque on this wheel alone tells whether it is braking.
            const bool braking = c ? c->IsBraking() : wc->brakeTorque > SkidTuning(brakeTorqueThreshold, 800.0f);
            // The default floor of 0.25 lays a mark under braking but stays below the 0.35 needed
            // for smoke.
            if (braking) intensity = std::max(intensity, std::clamp(SkidTuning(brakeMinIntensity, 0.25f), 0.0f, 1.0f));
        }
        if (!(intensity > 0.0f)) {
            trail->emitting = false;
            continue;
        }
        loudest = std::max(loudest, intensity);
        const engine::Vec3 at = hit.point + hit.normal * SkidTuning(trailOffset, 0.02f);
        if (anchorToContact) trail->GetTransform().SetPosition(at);
        trail->emitting = true;
        const float w0 = SkidTuning(trailWidth, 0.32f), w1 = SkidTuning(trailWidthMax, 0.42f);
        // At intensity 0.5 the default width is 0.32 + 0.5 * 0.10 = 0.37, and the alpha below is
        // 0.275.
        trail->startWidth = std::max(w0 + intensity * (w1 - w0), 0.0f);
        trail->startColor = trailColor.WithAlpha(std::clamp(SkidTuning(trailMaxAlpha, 0.55f), 0.0f, 1.0f) * intensity);
        trail->endColor = trailColor.WithAlpha(0.0f);
        if (smokePrefab && intensity >= SkidTuning(smokeIntensityThreshold, 0.35f) && now >= nextSmokeTimes_[i]) {
            const engine::Quat facing = engine::LookRotation(hit.normal);
            if (engine::Object* puff = engine::Instantiate(*smokePrefab, at, facing)) {
                const float lo = SkidTuning(smokeScaleMin, 0.55f), hi = std::max(lo, SkidTuning(smokeScaleMax, 0.9f));
                puff->GetTransform().SetLocalScale(engine::Vec3(engine::Random::Global().Range(lo, hi)));
                engine::Destroy(puff, std::max(SkidTuning(smokeLifetime, 1.25f), 0.0f));
                ++smokePuffs_;
            }
            // Set even if no puff was made, so a failed attempt also waits out the interval.
            nextSmokeTimes_[i] = now + std::max(SkidTuning(smokeSpawnInterval, 0.12f), 0.01f);
        }
    }
    maxIntensity_ = loudest;
    UpdateAudio(loudest, dt);
}

void VehicleSkidEffects::UpdateAudio(float intensity, float dt) {
    engine::AudioSource* a = skidAudio.Get();
    if (!a) return;
    const float target = std::clamp(intensity, 0.0f, 1.0f) * std::clamp(SkidTuning(skidVolume, 0.9f), 0.0f, 1.0f);
    // The volume moves by at most this much per call. At fade speed 6 and a step of 0.02 s that is
    // 0.12, so rising from 0 to 0.9 takes eight calls.
    const float step = std::max(SkidTuning(audioFadeSpeed, 6.0f), 0.0f) * dt;
    const float v = a->Volume();
    a->SetVolume(v + std::clamp(target - v, -step, step));
    a->SetPitch(skidPitchRange.x + std::clamp(intensity, 0.0f, 1.0f) * (skidPitchRange.y - skidPitchRange.x));
    // Playback starts when there is something to hear but stops only once the volume has faded to
    // almost nothing, so the tail of a skid is not cut off.
    if (target > 0.01f) {
        if (!a->IsPlaying()) a->Play();
    } else if (a->Volume() <= 0.001f && a->IsPlaying()) {
        a->Stop();
    }
}

}  // namespace game
