#pragma once
// Picks a one-shot for a tiered impact sound (crashes by speed, suspension thumps by compression
// rate): the highest tier the value reaches, falling through to lower tiers whose clip lists
// are not empty, a random clip of it at the tier's volume and a random pitch in the range.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Audio/AudioClip.h"
#include "engine/Audio/AudioSource.h"
#include "engine/Core/Math.h"
#include "engine/Core/Object.h"
#include "engine/Core/Random.h"

namespace game {

struct SoundTier {
    float threshold = 0.0f;
    const std::vector<engine::AudioClipPtr>* clips = nullptr;
    float volume = 1.0f;
};

struct TierPick {
    engine::AudioClipPtr clip;
    float volume = 0.0f;
    float pitch = 1.0f;
    int tier = -1;  // 0 light, 1 medium, 2 heavy; -1 when nothing plays
};

// tiers: light, medium, heavy.
inline TierPick PickTierSound(float value, const SoundTier (&tiers)[3], const engine::Vec2& pitchRange,
                              engine::Random& rng) {
    TierPick pick;
    if (!std::isfinite(value)) return pick;
    int top = -1;
    for (int i = 2; i >= 0; --i) {
        if (value >= tiers[i].threshold) {
            top = i;
            break;
        }
    }
    for (int i = top; i >= 0; --i) {
        const auto* list = tiers[i].clips;
        if (!list || list->empty()) continue;
        pick.clip = (*list)[rng.NextBelow(static_cast<std::uint32_t>(list->size()))];
        if (!pick.clip) continue;
        pick.volume = std::isfinite(tiers[i].volume) ? std::clamp(tiers[i].volume, 0.0f, 1.0f) : 1.0f;
        const float lo = std::isfinite(pitchRange.x) ? pitchRange.x : 1.0f;
        const float hi = std::isfinite(pitchRange.y) ? std::max(pitchRange.y, lo) : lo;
        pick.pitch = std::clamp(hi > lo ? rng.Range(lo, hi) : lo, 0.01f, 3.0f);
        pick.tier = i;
        return pick;
    }
    return pick;
}

// A one-shot source of the car's own: three-dimensional, silent until asked.
inline engine::AudioSource* MakeOneShotSource(engine::Object& car) {
    auto* src = car.AddComponent<engine::AudioSource>();
    src->SetPlayOnAwake(false);
    src->SetLoop(false);
    src->SetSpatialBlend(1.0f);
    return src;
}

// Plays the pick once on the source at its pitch; false when there is nothing to play.
inline bool PlayTierSound(engine::AudioSource* source, const TierPick& pick) {
    if (!source || !pick.clip) return false;
    source->SetPitch(pick.pitch);
    source->PlayOneShot(pick.clip, pick.volume);
    return true;
}

}  // namespace game
