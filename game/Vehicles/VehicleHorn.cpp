/*
 * Plays a looping horn while the key is held and a siren that is switched on and off. Input goes
 * to one or the other by mode, and the held and active flags turn repeated calls into single
 * presses and toggles. Disabling the component silences both and clears the flags.
 */
#include "game/Vehicles/VehicleHorn.h"

#include <algorithm>
#include <cmath>

#include "engine/Audio/AudioSource.h"
#include "engine/Core/Object.h"

namespace game {

namespace {

float HornVolume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.9f; }

}  // namespace

// A source already in the slot is reused and given the clip; a new one is made only when there is
// a clip.
engine::AudioSource* VehicleHorn::MakeSource(engine::Ref<engine::AudioSource>& slot, const engine::AudioClipPtr& clip) {
    engine::AudioSource* src = slot.Get();
    if (!src && clip) {
        src = GetObject().AddComponent<engine::AudioSource>();
        src->SetSpatialBlend(1.0f);
        src->SetPlayOnAwake(false);
        slot = src;
    }
    if (src) {
        src->SetClip(clip);
        src->SetLoop(true);
    }
    return src;
}

void VehicleHorn::Awake() {
    MakeSource(hornSource, hornClip);
    MakeSource(sirenSource, sirenClip);
}

void VehicleHorn::OnDisable() { StopAll(); }

bool VehicleHorn::IsHornPlaying() const {
    const engine::AudioSource* src = hornSource.Get();
    return src && src->IsPlaying();
}

void VehicleHorn::HandleHornInput(bool held, bool pressed) {
    // Without a siren clip the key sounds the horn, even in siren mode.
    if (mode == HornMode::SirenToggle && sirenClip) {
        if (pressed) ToggleSiren();
        return;
    }
    SetHornHeld(held);
}

void VehicleHorn::SetHornHeld(bool held) {
    if (!hornClip || held == hornHeld_) return;
    hornHeld_ = held;
    engine::AudioSource* src = hornSource.Get();
    if (!src) return;
    if (held) {
        ++hornPresses_;
        // An earlier release may have turned looping off, so it is set again.
        src->SetLoop(true);
        src->SetVolume(HornVolume(hornVolume));
        if (!src->IsPlaying()) src->Play();
        return;
    }
    if (!src->IsPlaying()) return;
    if (minHornPlayOnce) {
        src->SetLoop(false);  // the play in progress ends by itself
    } else {
        src->Stop();
    }
}

void VehicleHorn::SetSirenActive(bool active) {
    if (!sirenClip) return;
    // Counts changes only; a repeated call still refreshes the volume and restarts a silent siren.
    if (active != sirenActive_) ++sirenToggles_;
    sirenActive_ = active;
    engine::AudioSource* src = sirenSource.Get();
    if (!src) return;
    if (active) {
        src->SetLoop(true);
        src->SetVolume(HornVolume(sirenVolume));
        if (!src->IsPlaying()) src->Play();
    } else {
        src->Stop();
    }
}

void VehicleHorn::StopAll() {
    if (engine::AudioSource* h = hornSource.Get()) h->Stop();
    if (engine::AudioSource* s = sirenSource.Get()) s->Stop();
    // Cleared so that a key still held counts as a new press.
    hornHeld_ = false;
    sirenActive_ = false;
}

}  // namespace game
