/*
 * Turns impact reports into one-shot sounds and remembers the last one that played. While enabled,
 * a subscription blends the two speeds of a report into one and hands it to PlayImpact, which
 * picks a tier and plays it. Without impact data PlayImpact does nothing.
 */
#include "game/Vehicles/VehicleCrashAudio.h"

#include <algorithm>
#include <cmath>

#include "engine/Audio/AudioSource.h"
#include "engine/Core/Object.h"
#include "engine/Core/Random.h"
#include "game/Vehicles/VehicleImpactReporter.h"
#include "game/Vehicles/VehicleSoundTiers.h"

namespace game {

void VehicleCrashAudio::Awake() {
    if (!reporter) reporter = GetComponent<VehicleImpactReporter>();
    if (!impactData) {
        // This relies on the reporter lookup above having run first.
        if (const VehicleImpactReporter* r = reporter.Get()) impactData = r->ImpactData();
    }
    if (!audioSource) audioSource = MakeOneShotSource(GetObject());
}

void VehicleCrashAudio::OnEnable() {
    if (VehicleImpactReporter* r = reporter.Get(); r && !sub_) {
        sub_ = r->Impacted.Subscribe([this](const VehicleImpact& i) { PlayImpact(EffectiveSpeed(i)); });
    }
}

void VehicleCrashAudio::OnDisable() {
    if (VehicleImpactReporter* r = reporter.Get(); r && sub_) r->Impacted.Unsubscribe(sub_);
    sub_ = 0;
}

float VehicleCrashAudio::EffectiveSpeed(const VehicleImpact& impact) const {
    float speed = impact.speed;
    // With speed 4, relative speed 24 and weight 0.35 the result is 4 + 20 * 0.35 = 11. If either
    // speed is zero or negative, the plain speed is returned.
    if (impact.speed > 0.0f && impact.relativeSpeed > 0.0f) {
        const float w = std::isfinite(relativeSpeedWeight) ? std::clamp(relativeSpeedWeight, 0.0f, 1.0f) : 0.35f;
        speed += (impact.relativeSpeed - impact.speed) * w;
    }
    return speed;
}

void VehicleCrashAudio::PlayImpact(float speed) {
    const VehicleImpactData* d = impactData.get();
    if (!d) return;
    const SoundTier tiers[3] = {{d->lightSpeed, &d->lightClips, d->lightVolume},
                                {d->mediumSpeed, &d->mediumClips, d->mediumVolume},
                                {d->heavySpeed, &d->heavyClips, d->heavyVolume}};
    const TierPick pick = PickTierSound(speed, tiers, d->pitchRange, engine::Random::Global());
    // A pick that did not play leaves the count and last values untouched.
    if (!PlayTierSound(audioSource.Get(), pick)) return;
    ++played_;
    lastTier_ = pick.tier;
    lastVolume_ = pick.volume;
}

}  // namespace game
