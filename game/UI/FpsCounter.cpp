/*
 * Measures the frame rate by counting updates until a timer in unscaled time runs out, then writes
 * the rate to a label and starts again. Awake finds or builds the label, starts the timer and
 * applies the stored setting; ApplySetting repeats that last step for existing counters.
 */
#include "game/UI/FpsCounter.h"

#include <cmath>

#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/Time.h"
#include "engine/Platform/SettingsStore.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/Text.h"
#include "game/Localization/LocalizationService.h"

namespace game {

// The lower limit also keeps the division in Update away from zero.
float FpsCounter::Interval() const {
    return engine::IsFinite(updateInterval) ? std::max(updateInterval, MinUpdateInterval) : 0.5f;
}

void FpsCounter::Awake() {
    LocalizationService::Initialize(nullptr);
    EnsureLabel();
    timeLeft_ = Interval();
    // Comes after EnsureLabel, since SetVisible switches the label's object and a label made later
    // would miss it.
    SetVisible(engine::SettingsStore::Instance().GetInt(ShowFpsKey, 1) == 1);
}

void FpsCounter::EnsureLabel() {
    if (fpsText.IsSet()) return;
    engine::Canvas* canvas = GetComponentInChildren<engine::Canvas>(true);
    if (!canvas) {
        engine::Log::Info("FpsCounter", "No Canvas found for FPS text.");
        return;
    }
    engine::RectTransform& rt = engine::CreateUiObject("FpsText", &canvas->GetTransform());
    // The label hangs from the top right corner, so the margin is negated to move it inwards.
    rt.Set({1, 1}, {1, 1}, {1, 1}, {-margin.x, -margin.y}, {200, 50});
    auto* label = rt.GetObject().AddComponent<engine::Text>();
    label->fontSize = fontSize;
    label->alignment = engine::TextAnchor::UpperRight;
    label->color = engine::Color::White;
    label->raycastTarget = false;
    fpsText = label;
}

void FpsCounter::SetVisible(bool visible) {
    isVisible_ = visible;
    if (engine::Text* label = fpsText.Get()) label->GetObject().SetActive(visible);
}

void FpsCounter::ApplySetting() {
    const bool show = engine::SettingsStore::Instance().GetInt(ShowFpsKey, 1) == 1;
    for (engine::Scene* scene : {&engine::SceneManager::Active(), &engine::SceneManager::Persistent()}) {
        for (FpsCounter* counter : scene->FindObjectsOfType<FpsCounter>(true)) counter->SetVisible(show);
    }
}

void FpsCounter::Update() {
    // While hidden, the count and the timer both stand still and later resume together.
    if (!isVisible_) return;
    ++frames_;
    timeLeft_ -= engine::Time::UnscaledDeltaTime();
    if (timeLeft_ > 0.0f) return;
    // The rate is taken over the same interval the timer was set to.
    const float interval = Interval();
    // 30 frames over 0.5 s give 60.
    const int fps = static_cast<int>(std::nearbyint(static_cast<float>(frames_) / interval));
    if (engine::Text* label = fpsText.Get()) label->text = LocalizationService::Format("FPS {0}", fps);
    frames_ = 0;
    timeLeft_ = interval;
}

}  // namespace game
