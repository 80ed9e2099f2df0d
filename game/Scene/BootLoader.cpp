/*
 * Runs the boot sequence as one coroutine begun by Start. Run applies the stored settings ahead of
 * the logo steps, plays the logo through Fade, which writes each frame's alpha and scale through
 * Apply, then pads the time up to the minimum and requests the next scene. When no canvas group is
 * found, the logo steps are skipped and the minimum is waited out instead.
 */
#include "game/Scene/BootLoader.h"

#include <algorithm>

#include "engine/Core/Object.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/Time.h"
#include "engine/UI/CanvasGroup.h"
#include "game/Audio/AudioSettingsService.h"
#include "game/Localization/LocalizationService.h"
#include "game/Systems/MobilePerformanceSettings.h"

namespace game {
namespace {
float NonNegative(float v) { return engine::IsFinite(v) ? std::max(v, 0.0f) : 0.0f; }
}  // namespace

void BootLoader::Start() { StartRoutine(Run()); }

void BootLoader::Apply(float alpha, const engine::Vec3& scale) {
    if (engine::CanvasGroup* g = logoGroup.Get()) g->alpha = alpha;
    if (engine::Object* o = logoTransform.Get()) o->GetTransform().SetLocalScale(scale);
}

engine::Routine BootLoader::Fade(float duration, float fromAlpha, float toAlpha, engine::Vec3 fromScale, engine::Vec3 toScale) {
    const float d = NonNegative(duration);
    const float start = engine::Time::RealtimeSinceStartup();
    while (d > 0.0f) {
        // With a duration of 0.4 s, k is 0.25 at 0.1 s after the start, so a fade-in from scale
        // 0.9 to 1 shows alpha 0.25 and scale 0.925.
        const float k = engine::Clamp01((engine::Time::RealtimeSinceStartup() - start) / d);
        Apply(fromAlpha + (toAlpha - fromAlpha) * k, fromScale + (toScale - fromScale) * k);
        if (k >= 1.0f) break;
        co_await engine::NextFrame{};
    }
    Apply(toAlpha, toScale);
}

engine::Routine BootLoader::Run() {
    const float start = engine::Time::RealtimeSinceStartup();
    MobilePerformanceSettings::ApplyFpsMode(MobilePerformanceSettings::StoredMode(MobilePerformanceSettings::Fps60));
    AudioSettingsService::Initialize();
    LocalizationService::Initialize(localizationConfig);

    if (!logoGroup.IsSet()) logoGroup = GetComponentInChildren<engine::CanvasGroup>(true);
    if (logoGroup.IsSet()) {
        if (!logoTransform.IsSet()) logoTransform = &logoGroup->GetObject();
        Apply(0.0f, startScale);
        co_await Fade(fadeInDuration, 0.0f, 1.0f, startScale, endScale);
        if (NonNegative(holdDuration) > 0.0f) co_await engine::WaitForSecondsRealtime(holdDuration);
        co_await Fade(fadeOutDuration, 1.0f, 0.0f, endScale, endScale);
    }
    const float elapsed = engine::Time::RealtimeSinceStartup() - start;
    const float minimum = NonNegative(minimumDuration);
    // The default fades and hold add up to about 1.6 s, which already exceeds the 1.5 s minimum,
    // so this wait matters for shorter settings or a missing logo.
    if (elapsed < minimum) co_await engine::WaitForSecondsRealtime(minimum - elapsed);
    loadRequestedAfter_ = engine::Time::RealtimeSinceStartup() - start;
    if (!nextScene.empty()) load_ = engine::SceneManager::LoadSceneAsync(nextScene);
}

}  // namespace game
