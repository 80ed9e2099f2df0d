/*
 * Turns the controller's movement flags into sound. Update polls the flags once a frame, hands at
 * most one step loop to PlayOnly, then compares grounded, crouching and sliding with the values
 * kept from the previous frame to start one-shots through PlayRandom. Awake has to run first,
 * because it looks up the controller, makes the step voices loop and records the starting flags.
 * Voices gathers the assigned sources so that they can be stopped or switched together.
 */
#include "game/Player/FirstPersonMovementAudio.h"

#include <cmath>

#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Time.h"
#include "game/Player/FirstPersonController.h"

namespace game {

void FirstPersonMovementAudio::CreateVoices() {
    auto make = [this](engine::Ref<engine::AudioSource>& slot, const char* name) {
        // A slot that is already assigned is kept, so running the set-up again adds no second
        // child object.
        if (slot) return;
        engine::Object* o = GetScene().CreateObject(name, &GetTransform());
        auto* s = o->AddComponent<engine::AudioSource>();
        s->SetPlayOnAwake(false);
        s->SetLoop(false);
        s->SetSpatialBlend(0.0f);
        slot = s;
    };
    make(stepsSource, "StepsSource");
    make(runSource, "RunSource");
    make(crouchMoveSource, "CrouchMoveSource");
    make(jumpSource, "JumpSource");
    make(landingSource, "LandingSource");
    make(crouchStartSource, "CrouchStartSource");
    make(crouchEndSource, "CrouchEndSource");
    make(slideStartSource, "SlideStartSource");
    if (!controller) controller = GetComponentInParent<FirstPersonController>();
}

std::vector<engine::AudioSource*> FirstPersonMovementAudio::Voices() const {
    std::vector<engine::AudioSource*> out;
    for (const engine::Ref<engine::AudioSource>* r :
         {&stepsSource, &runSource, &crouchMoveSource, &jumpSource, &landingSource, &crouchStartSource,
          &crouchEndSource, &slideStartSource}) {
        // Unassigned slots are left out, so callers can use each pointer without a null check.
        if (engine::AudioSource* s = r->Get()) out.push_back(s);
    }
    return out;
}

void FirstPersonMovementAudio::Awake() {
    if (!controller) controller = GetComponentInParent<FirstPersonController>();
    for (engine::AudioSource* s : {stepsSource.Get(), runSource.Get(), crouchMoveSource.Get()}) {
        if (!s) continue;
        s->SetLoop(true);
        s->SetSpatialBlend(0.0f);
        s->SetPlayOnAwake(false);
        // Without a stepsLoop each voice keeps the clip it already has.
        if (stepsLoop) s->SetClip(stepsLoop);
    }
    if (FirstPersonController* c = controller.Get()) {
        // Starting from the current state keeps the first Update from reporting a landing or a
        // crouch that did not just happen.
        wasGrounded_ = c->IsGrounded();
        wasCrouching_ = c->IsCrouching();
        wasSliding_ = c->IsSliding();
    }
}

void FirstPersonMovementAudio::OnDisable() {
    for (engine::AudioSource* s : Voices()) s->Stop();
}

void FirstPersonMovementAudio::SetAudioSourcesEnabled(bool enabled) {
    std::vector<engine::AudioSource*> voices = Voices();
    if (!enabled) {
        for (engine::AudioSource* s : voices) s->Stop();
    }
    for (engine::AudioSource* s : voices) s->SetEnabled(enabled);
}

// A null choice pauses all three loops. The pitch is set on every call, so a tuning change takes
// effect while the loop runs.
void FirstPersonMovementAudio::PlayOnly(engine::AudioSource* chosen, float pitch) {
    for (engine::AudioSource* s : {stepsSource.Get(), runSource.Get(), crouchMoveSource.Get()}) {
        if (s && s != chosen && s->IsPlaying()) s->Pause();
    }
    if (!chosen) return;
    chosen->SetPitch(pitch);
    if (!chosen->IsPlaying()) chosen->Play();  // a paused loop resumes where it stopped
}

void FirstPersonMovementAudio::PlayRandom(engine::AudioSource* voice, const std::vector<engine::AudioClipPtr>& clips) {
    const engine::AudioClipPtr* clip = rng_.Pick(clips);
    // An empty clip list, a missing voice or a null clip ends here and leaves the voice as it was.
    if (!voice || !clip || !*clip) return;
    voice->SetClip(*clip);
    voice->SetLoop(false);
    voice->Play();
}

void FirstPersonMovementAudio::Update() {
    FirstPersonController* c = controller.Get();
    if (!c) return;
    const bool grounded = c->IsGrounded();
    const bool crouching = c->IsCrouching();
    const bool sliding = c->IsSliding();
    engine::Vec3 v = c->CapsuleVelocity();
    // Vertical speed is left out: a velocity of (0.1, -3, 0.1) gives about 0.14, below the default
    // minMoveSpeed of 0.15, so no steps sound.
    const float speed = std::sqrt(v.x * v.x + v.z * v.z);

    // A paused game (time scale 0) holds the step loops where they are, as standing still does.
    const bool paused = engine::Time::DeltaTime() <= 0.0f;
    if (grounded && !sliding && speed >= minMoveSpeed && !paused) {
        if (crouching) PlayOnly(crouchMoveSource.Get(), crouchPitch);
        else if (c->IsSprinting()) PlayOnly(runSource.Get(), runPitch);
        else PlayOnly(stepsSource.Get(), walkPitch);
    } else {
        PlayOnly(nullptr, 1.0f);
    }

    if (wasGrounded_ && !grounded) PlayRandom(jumpSource.Get(), jumpClips);
    else if (!wasGrounded_ && grounded) PlayRandom(landingSource.Get(), landingClips);

    if (crouching && !wasCrouching_) PlayRandom(crouchStartSource.Get(), crouchStartClips);
    else if (!crouching && wasCrouching_) PlayRandom(crouchEndSource.Get(), crouchEndClips);

    if (sliding && !wasSliding_) PlayRandom(slideStartSource.Get(), slideStartClips);
    wasSliding_ = sliding;

    // Stored only after the comparisons above; any earlier and both values would match, silencing
    // the one-shots.
    wasGrounded_ = grounded;
    wasCrouching_ = crouching;
}

}  // namespace game
