/*
 * Drives the logo from one running clock: Update adds the frame's time, derives alpha and scale
 * from the sum, and requests the next scene once TotalDuration has passed.
 */
#include "content/Scenes/BootSplash.h"

#include <algorithm>

#include "engine/Core/Object.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/Time.h"
#include "engine/UI/CanvasGroup.h"

namespace content {

namespace {
// NaN and infinity count as 0 too, so one bad duration cannot hold the splash up.
float NonNegative(float v) { return engine::IsFinite(v) ? std::max(v, 0.0f) : 0.0f; }
}  // namespace

float BootSplash::TotalDuration() const {
    float show = NonNegative(fadeInDuration) + NonNegative(holdDuration) + NonNegative(fadeOutDuration);
    return std::max(show, NonNegative(minimumDuration));
}

float BootSplash::AlphaAt(float t) const {
    float in = NonNegative(fadeInDuration), hold = NonNegative(holdDuration), out = NonNegative(fadeOutDuration);
    if (t < in) return engine::Clamp01(t / in);
    if (t < in + hold) return 1.0f;
    // Without a fade-out the logo stays opaque until the total, which minimumDuration may stretch,
    // then vanishes.
    if (out <= 0) return t < TotalDuration() ? 1.0f : 0.0f;
    // With the defaults, 1.4 s gives 1 - 0.2 / 0.4 = 0.5.
    return engine::Clamp01(1.0f - (t - in - hold) / out);
}

float BootSplash::GrowthAt(float t) const {
    float total = NonNegative(fadeInDuration) + NonNegative(holdDuration) + NonNegative(fadeOutDuration);
    return total > 0 ? engine::Clamp01(t / total) : 1.0f;
}

void BootSplash::Update() {
    elapsed_ += engine::Time::UnscaledDeltaTime();
    if (auto* g = logoGroup.Get()) g->alpha = AlphaAt(elapsed_);
    if (auto* o = logoTransform.Get()) {
        float k = GrowthAt(elapsed_);
        o->GetTransform().SetLocalScale(startScale + (endScale - startScale) * k);
    }
    // The flag keeps this to one request while later updates still run.
    if (!loadRequested_ && elapsed_ >= TotalDuration()) {
        loadRequested_ = true;
        engine::SceneManager::LoadScene(nextScene);
    }
}

}  // namespace content
