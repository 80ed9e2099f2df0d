/*
 * Plays movement sounds as one-shots on a single shared AudioSource. Each Update first compares
 * the crouch and ground flags with the previous frame's, then advances a step timer whose interval
 * and clips follow the gait. PlayRandom marks startedThisFrame_, which Update reads at the end so
 * that standing still does not cut a sound begun in the same frame.
 */
#include "game/Player/PlayerMovementAudio.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Object.h"
#include "engine/Core/Time.h"
#include "game/Player/FirstPersonController.h"

namespace game {

namespace {
// Zero, negative, infinite and NaN intervals give the fallback, and long ones are capped: 0 with
// fallback 0.5 gives 0.5, while 25 gives 10.
float Interval(float v, float fallback) { return std::isfinite(v) && v > 0.0f ? std::min(v, 10.0f) : fallback; }
}  // namespace

void PlayerMovementAudio::Awake() {
    if (!controller) controller = GetComponent<FirstPersonController>();
    if (!audioSource) {
        auto* s = GetObject().AddComponent<engine::AudioSource>();
        s->SetPlayOnAwake(false);
        s->SetSpatialBlend(0.0f);
        audioSource = s;
    }
    if (FirstPersonController* c = controller.Get()) {
        // Taken from the controller so the first Update does not see a false change.
        wasGrounded_ = c->IsGrounded();
        wasCrouching_ = c->IsCrouching();
    }
}

void PlayerMovementAudio::OnDisable() {
    if (engine::AudioSource* s = audioSource.Get()) s->Stop();
    // After re-enabling, a full interval passes before the first step.
    stepTimer_ = 0.0f;
}

void PlayerMovementAudio::PlayRandom(const std::vector<engine::AudioClipPtr>& clips) {
    engine::AudioSource* s = audioSource.Get();
    const engine::AudioClipPtr* clip = rng_.Pick(clips);
    if (!s || !clip || !*clip || !audioSet) return;
    // Set only once a clip is sure to play, so an empty list does not hold off the stop at the end
    // of Update.
    startedThisFrame_ = true;
    s->SetPitch(rng_.Range(audioSet->pitchMin, audioSet->pitchMax));
    s->PlayOneShot(*clip, std::isfinite(audioSet->volume) ? std::clamp(audioSet->volume, 0.0f, 1.0f) : 0.0f);
}

void PlayerMovementAudio::Update() {
    FirstPersonController* c = controller.Get();
    if (!audioSet || !c) return;
    const PlayerMovementAudioSet& set = *audioSet;
    startedThisFrame_ = false;
    const bool grounded = c->IsGrounded();
    const bool crouching = c->IsCrouching();
    const bool sprinting = c->IsSprinting();
    const bool sliding = c->IsSliding();

    if (crouching && !wasCrouching_) PlayRandom(set.crouchStartClips);
    else if (!crouching && wasCrouching_) PlayRandom(set.crouchEndClips);
    wasCrouching_ = crouching;

    if (wasGrounded_ && !grounded) PlayRandom(set.jumpClips);
    else if (!wasGrounded_ && grounded) PlayRandom(set.landClips);
    wasGrounded_ = grounded;

    // Stays false in the air and while sliding, so neither cuts a sound short.
    bool standingStill = false;
    if (grounded && !sliding) {
        engine::Vec3 v = c->CapsuleVelocity();
        const float speed = std::sqrt(v.x * v.x + v.z * v.z);
        // Written as a negation so that a NaN speed also counts as standing still.
        if (!(speed >= minMoveSpeed)) {
            stepTimer_ = 0.0f;
            standingStill = true;
        } else {
            float interval = Interval(walkInterval, 0.5f);
            const std::vector<engine::AudioClipPtr>* clips = &set.walkClips;
            if (crouching) {
                interval = Interval(crouchInterval, 0.65f);
                // Without clips of its own a gait borrows the walk clips but keeps its own
                // interval.
                if (!set.crouchStepClips.empty()) clips = &set.crouchStepClips;
            } else if (sprinting) {
                interval = Interval(sprintInterval, 0.33f);
                if (!set.sprintClips.empty()) clips = &set.sprintClips;
            }
            if (!clips->empty()) {
                // With 0.125 s frames and an interval of 0.5 the fourth frame plays a step. A
                // paused game adds 0, so no step comes due.
                stepTimer_ += engine::Time::DeltaTime();
                if (stepTimer_ >= interval) {
                    stepTimer_ = 0.0f;
                    PlayRandom(*clips);
                    ++stepsPlayed_;
                }
            }
        }
    }
    // Only standing still cuts what is playing: a step or a landing just begun rings out.
    if (standingStill && !crouching && !sprinting && !startedThisFrame_) {
        if (engine::AudioSource* s = audioSource.Get(); s && s->IsPlaying()) s->Stop();
    }
}

}  // namespace game
