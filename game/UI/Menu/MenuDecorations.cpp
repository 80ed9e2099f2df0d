/*
 * Independent components for the menu scene that share no state. The pulse and the sway store
 * their starting transform in Start and compute each frame afresh from it and a clock, so rounding
 * does not build up. The listener check runs once in Awake, links are handled per click, and the
 * idle variations run in a routine started by OnEnable, which waits, checks the animator and then
 * picks a trigger by weight.
 */
#include "game/UI/Menu/MenuDecorations.h"

#include <algorithm>
#include <cmath>

#include "engine/Animation/Animator.h"
#include "engine/Audio/AudioListener.h"
#include "engine/Core/Object.h"
#include "engine/Core/Random.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Time.h"
#include "engine/Platform/Application.h"
#include "engine/UI/PointerEventData.h"
#include "engine/UI/Text.h"

namespace game {

void UIPulse::Start() { startScale_ = GetTransform().LocalScale(); }

void UIPulse::Update() {
    // Follows real time, unlike the camera sway, which uses game time. With scaleAmount 0.03 the
    // scale swings between 0.97 and 1.03 of the start.
    const float s = (std::sin(engine::Time::RealtimeSinceStartup() * speed) + 1.0f) * 0.5f;
    GetTransform().SetLocalScale(startScale_ * (1.0f + scaleAmount * (2.0f * s - 1.0f)));
}

void CameraIdleSway::Start() {
    startPosition_ = GetTransform().LocalPosition();
    startRotation_ = GetTransform().LocalRotation();
}

void CameraIdleSway::Update() {
    const float t = engine::Time::GameTime();
    // The factor 0.8 keeps the two axes out of step. Because of the cosine, the sway at t = 0 is
    // already 0.075 above the start with the default amount.
    const engine::Vec3 offset{positionAmount * std::sin(t * positionSpeed),
                              0.5f * positionAmount * std::cos(0.8f * t * positionSpeed), 0.0f};
    GetTransform().SetLocalPosition(startPosition_ + offset);
    const engine::Quat sway = engine::Euler(0.5f * rotationAmount * std::cos(0.7f * t * rotationSpeed),
                                            rotationAmount * std::sin(t * rotationSpeed), 0.0f);
    // Multiplied on the right, so the sway turns about the camera's own starting axes.
    GetTransform().SetLocalRotation(startRotation_ * sway);
}

void MenuAudioListener::Awake() {
    int active = 0;
    for (engine::AudioListener* l : GetScene().FindObjectsOfType<engine::AudioListener>()) {
        if (l->Enabled() && l->GetObject().ActiveInHierarchy()) ++active;
    }
    // The count includes this object's own listener if it is active, hence more than one and not
    // more than zero.
    if (active > 1) {
        if (auto* own = GetComponent<engine::AudioListener>()) own->SetEnabled(false);
    }
}

void TmpLinkOpener::Awake() {
    if (!targetText.IsSet()) targetText = GetComponent<engine::Text>();
}

void TmpLinkOpener::OnPointerClick(engine::PointerEventData& eventData) {
    const engine::Text* text = targetText.Get();
    if (!text) return;
    const std::string link = text->FindLinkAt(eventData.position);
    if (link.empty()) return;
    // A link the platform refuses leaves the previous value in place.
    if (engine::Application::OpenUrl(link)) lastOpened_ = link;
}

int MenuIdleRandomizer::PickVariant(float u) const {
    float total = 0.0f;
    for (const Variant& v : variants) total += engine::IsFinite(v.weight) ? std::max(v.weight, 0.0f) : 0.0f;
    if (total <= 0.0f) return -1;
    // Walks the weights, subtracting each one passed. With weights 1 and 1, u = 0.6 gives pick =
    // 1.2; the first variant leaves 0.2, which is below 1, so index 1 is returned.
    float pick = engine::Clamp01(u) * total;
    int last = -1;
    for (size_t i = 0; i < variants.size(); ++i) {
        const float w = engine::IsFinite(variants[i].weight) ? std::max(variants[i].weight, 0.0f) : 0.0f;
        if (w <= 0.0f) continue;
        last = static_cast<int>(i);
        if (pick < w) return last;
        pick -= w;
    }
    return last;  // the last weighted variant absorbs rounding
}

void MenuIdleRandomizer::OnEnable() { StartRoutine(Run()); }

engine::Routine MenuIdleRandomizer::Run() {
    engine::Random& random = engine::Random::Global();
    co_await engine::WaitForSeconds(random.Range(0.2f, 1.2f));
    while (true) {
        co_await engine::WaitForSeconds(random.Range(minDelay, maxDelay));
        engine::Animator* a = animator.Get();
        // Checked after the wait, since the animator may have changed meanwhile. Each failed check
        // goes back to a new wait.
        if (!a || !a->IsActiveAndEnabled() || layerIndex < 0 || layerIndex >= a->LayerCount()) continue;
        if (!a->IsInState(layerIndex, idleStateName)) continue;
        // With playChance 0 this skips every time.
        if (random.Range(0.0f, 1.0f) >= playChance) continue;
        const int pick = PickVariant(random.Range(0.0f, 1.0f));
        if (pick < 0) continue;
        a->SetTrigger(variants[static_cast<size_t>(pick)].triggerName);
        ++fired_;
    }
}

}  // namespace game
