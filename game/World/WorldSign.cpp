/*
 * Decides each frame whether a sign's label is drawn and how large. Retranslate keeps the label's
 * text current, on enabling, on a language change or when text is edited. LateUpdate then runs its
 * tests from cheap to costly, with the raycast last, and hides the label at the first one that
 * fails. Only a sign that passes them all gets a new size and colour.
 */
#include "game/World/WorldSign.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Object.h"
#include "engine/Physics/PhysicsWorld.h"
#include "engine/Rendering/Camera.h"
#include "engine/Rendering/WorldLabel.h"
#include "game/Localization/LocalizationService.h"

namespace game {

namespace {

float Tuned(float v, float lo, float hi, float fallback) { return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback; }

}  // namespace

void WorldSign::Awake() {
    engine::WorldLabel* label = GetComponent<engine::WorldLabel>();
    if (!label) label = GetObject().AddComponent<engine::WorldLabel>();
    label_ = label;
    Show(false);  // until a camera has looked
}

void WorldSign::OnEnable() {
    languageHandle_ = LocalizationService::LanguageChanged.Subscribe([this](GameLanguage) { Retranslate(); });
    // The language may have changed while the sign was disabled and not subscribed.
    Retranslate();
}

void WorldSign::OnDisable() {
    LocalizationService::LanguageChanged.Unsubscribe(languageHandle_);
    languageHandle_ = 0;
    Show(false);
}

void WorldSign::Retranslate() {
    translatedFrom_ = text;
    shownText_ = LocalizationService::Translate(text);
    if (engine::WorldLabel* label = label_.Get()) label->text = shownText_;
}

void WorldSign::Show(bool shown) {
    shown_ = shown;
    engine::WorldLabel* label = label_.Get();
    if (label && label->Enabled() != shown) label->SetEnabled(shown);
}

void WorldSign::LateUpdate() {
    // text is a public field that can change without notice, so it is compared each frame.
    if (text != translatedFrom_) Retranslate();
    engine::WorldLabel* label = label_.Get();
    const engine::Camera* cam = engine::Camera::Main();
    if (!label || !cam || shownText_.empty()) {
        Show(false);
        return;
    }
    const float range = Tuned(maxDistance, 1.0f, 1000.0f, 45.0f);
    const engine::Vec3 at = label->WorldPosition();
    const engine::Vec3 eye = cam->GetTransform().Position();
    const engine::Vec3 toEye = eye - at;
    const float distance = glm::length(toEye);
    // Written as a negation so that a NaN distance hides the sign too; the lower limit keeps the
    // division for the ray direction away from zero.
    if (!(distance <= range) || distance < 1e-3f) {
        Show(false);
        return;
    }
    // A camera exactly edge-on gives 0 and counts as behind.
    if (!doubleSided && glm::dot(toEye, GetTransform().Forward()) <= 0.0f) {
        Show(false);
        return;
    }
    // Anything solid between the eye and the lettering hides it (a little short of the sign, so
    // the board and the wall it hangs on never count).
    engine::RaycastHit hit;
    if (occluderMask != 0 &&
        engine::PhysicsWorld::Of(GetScene()).Raycast(eye, -toEye / distance, hit, distance - 0.1f, occluderMask,
                                                    engine::QueryTriggerInteraction::Ignore)) {
        Show(false);
        return;
    }
    // Lettering of a fixed height in metres, as many pixels tall as the camera makes it there.
    const float letters = Tuned(letterHeight, 0.01f, 10.0f, 0.42f);
    const float minPx = Tuned(minFontSize, 4.0f, 200.0f, 12.0f);
    // The upper limit is never below minPx, as the clamp below needs ordered bounds.
    const float maxPx = Tuned(maxFontSize, minPx, 200.0f, std::max(96.0f, minPx));
    // Apparent size follows depth along the view axis, not straight-line distance. The floor
    // avoids dividing by zero for a sign beside or behind the camera.
    const float depth = std::max(glm::dot(-toEye, engine::SafeNormalize(cam->GetTransform().Forward())), 0.05f);
    // At depth 10 m and a 60 degree field of view the view is about 11.5 m high, so 0.42 m letters
    // on a 1080 pixel screen come to about 39 pixels.
    const float viewHeight = 2.0f * depth * std::tan(0.5f * cam->FieldOfView() * engine::Deg2Rad);
    const float pixels = letters / viewHeight * engine::Camera::ScreenSize().y;
    label->fontSize = std::isfinite(pixels) ? std::clamp(pixels, minPx, maxPx) : minPx;
    label->maxDistance = range;
    label->color = color;
    Show(true);
}

}  // namespace game
