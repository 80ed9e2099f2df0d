/*
 * Plays a sound for each suspension report that arrives while the component is enabled. Awake
 * resolves the reporter, the audio data and the source; OnEnable and OnDisable open and close the
 * subscription that feeds PlayThump.
 */
#include "game/Vehicles/SuspensionImpactAudio.h"

#include "engine/Audio/AudioSource.h"
#include "engine/Core/Object.h"
#include "engine/Core/Random.h"
#include "game/Vehicles/SuspensionImpactReporter.h"
#include "game/Vehicles/VehicleSoundTiers.h"

namespace game {

void SuspensionImpactAudio::Awake() {
    if (!reporter) reporter = GetComponent<SuspensionImpactReporter>();
    // Must come after the reporter lookup, because the fallback data is read from the reporter.
    if (!audioData) {
        if (const SuspensionImpactReporter* r = reporter.Get()) audioData = r->AudioData();
    }
    if (!audioSource) audioSource = MakeOneShotSource(GetObject());
}

void SuspensionImpactAudio::OnEnable() {
    // A sub_ of 0 means not subscribed; testing it prevents a second subscription, which would
    // double every thump.
    if (SuspensionImpactReporter* r = reporter.Get(); r && !sub_) {
        sub_ = r->Impacted.Subscribe([this](const SuspensionImpact& i) { PlayThump(i.compressionSpeed); });
    }
}

void SuspensionImpactAudio::OnDisable() {
    if (SuspensionImpactReporter* r = reporter.Get(); r && sub_) r->Impacted.Unsubscribe(sub_);
    sub_ = 0;
}

void SuspensionImpactAudio::PlayThump(float compressionSpeed) {
    const VehicleSuspensionAudioData* d = audioData.get();
    if (!d) return;
    const SoundTier tiers[3] = {{d->lightCompressionSpeed, &d->lightClips, d->lightVolume},
                                {d->mediumCompressionSpeed, &d->mediumClips, d->mediumVolume},
                                {d->heavyCompressionSpeed, &d->heavyClips, d->heavyVolume}};
    // The counter rises only when PlayTierSound reports success, so reports that produce no sound
    // are not counted.
    if (PlayTierSound(audioSource.Get(), PickTierSound(compressionSpeed, tiers, d->pitchRange, engine::Random::Global()))) {
        ++played_;
    }
}

}  // namespace game
