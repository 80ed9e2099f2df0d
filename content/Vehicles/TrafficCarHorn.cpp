/*
 * Synthesizes one looping two-tone clip and plays it from an audio source that Awake adds to the
 * component's own object. SetHornHeld starts or stops that source when the held state changes, and
 * disabling the component releases the horn.
 */
#include "content/Vehicles/TrafficCarHorn.h"

#include "engine/Audio/AudioSource.h"
#include "engine/Audio/Synth.h"
#include "engine/Core/Object.h"

namespace content {

namespace {

// Two detuned square tones a major third apart, softened, looped while the horn is held.
engine::AudioClipPtr TrafficHornClip() {
    // Built on the first call and handed to every later horn, so the synthesis runs once per
    // process.
    static const engine::AudioClipPtr clip = [] {
        using engine::Synth;
        engine::Wave low = Synth::Tone(Synth::Shape::Square, 392.0f, 0.5f, 0.5f);
        engine::Wave high = Synth::Tone(Synth::Shape::Square, 494.0f, 0.5f, 0.4f);
        engine::Wave mix = Synth::Mix(low, high);
        Synth::LowPass(mix, 2200.0f);
        Synth::Normalize(mix, 0.6f);
        Synth::LoopCrossfade(mix, 0.05f);
        return Synth::ToClip(mix, "TrafficHorn");
    }();
    return clip;
}

}  // namespace

void TrafficCarHorn::Awake() {
    auto* src = GetObject().AddComponent<engine::AudioSource>();
    src->SetClip(TrafficHornClip());
    src->SetLoop(true);
    src->SetVolume(0.8f);
    src->SetSpatialBlend(1.0f);
    src->SetMinDistance(4.0f);
    src->SetMaxDistance(70.0f);
    src->SetPlayOnAwake(false);
    source_ = src;
}

void TrafficCarHorn::SetHornHeld(bool held) {
    // Repeating the current state ends here, so a driver that keeps holding the horn does not
    // restart the loop.
    if (held == held_) return;
    held_ = held;
    engine::AudioSource* src = source_.Get();
    if (!src) return;
    if (held) {
        src->Play();
    } else {
        src->Stop();
    }
}

void TrafficCarHorn::OnDisable() { SetHornHeld(false); }

}  // namespace content
