/*
 * Builds the scene-start fade once per HUD and drives it through the image's alpha. EnsureForHud
 * finds or assembles the object, Awake makes it opaque and Start launches FadeIn, which writes a
 * new alpha through SetAlpha every frame until it reaches zero.
 */
#include "game/UI/SceneFadeOverlay.h"

#include <algorithm>

#include "engine/Core/Object.h"
#include "engine/Core/Time.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/UiImage.h"
#include "game/UI/HUDController.h"

namespace game {

SceneFadeOverlay* SceneFadeOverlay::EnsureForHud(HUDController& hud) {
    engine::Transform* parent = nullptr;
    if (engine::Canvas* c = hud.GetComponentInParent<engine::Canvas>(true)) {
        parent = &c->GetTransform();
    } else if (engine::Canvas* below = hud.GetComponentInChildren<engine::Canvas>(true)) {
        parent = &below->GetTransform();
    } else {
        parent = &hud.GetTransform();
    }
    // The search uses the same parent as the creation below, so a repeated call returns the first
    // fade instead of stacking a second one.
    if (engine::Object* existing = parent->GetObject().FindChild(ObjectName)) {
        if (auto* fade = existing->GetComponent<SceneFadeOverlay>()) return fade;
    }
    engine::RectTransform& rt = engine::CreateUiObject(ObjectName, parent);
    rt.StretchToParent();
    rt.GetTransform().SetAsLastSibling();
    engine::Object& o = rt.GetObject();
    // Kept inactive until overlayImage is assigned, so the component comes to life with its image
    // in place.
    o.SetActive(false);
    auto* image = o.AddComponent<engine::UiImage>();
    image->raycastTarget = false;
    auto* fade = o.AddComponent<SceneFadeOverlay>();
    fade->overlayImage = image;
    o.SetActive(true);
    return fade;
}

void SceneFadeOverlay::Awake() {
    if (!overlayImage.IsSet()) overlayImage = GetComponent<engine::UiImage>();
    SetAlpha(1.0f);
}

void SceneFadeOverlay::Start() { StartRoutine(FadeIn()); }

float SceneFadeOverlay::Alpha() const {
    const engine::UiImage* image = overlayImage.Get();
    return image ? image->color.a : 0.0f;
}

void SceneFadeOverlay::SetAlpha(float alpha) {
    if (engine::UiImage* image = overlayImage.Get()) {
        engine::Color c = fadeColor;
        c.a = alpha;
        image->color = c;
    }
}

engine::Routine SceneFadeOverlay::FadeIn() {
    // The floor of 0.01 keeps the division below valid for a zero or negative duration.
    const float duration = engine::IsFinite(fadeInDuration) ? std::max(0.01f, fadeInDuration) : 0.8f;
    const float start = engine::Time::GameTime();
    while (true) {
        // Over 0.8 s, 0.2 s after the start gives k = 0.25 and alpha 0.75. The alpha is written
        // before the exit test, so the last pass leaves exactly 0.
        const float k = engine::Clamp01((engine::Time::GameTime() - start) / duration);
        SetAlpha(1.0f - k);
        if (k >= 1.0f) break;
        co_await engine::NextFrame{};
    }
}

}  // namespace game
