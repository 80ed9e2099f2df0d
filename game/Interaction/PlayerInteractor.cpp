/*
 * Finds what the player is looking at, shows its prompt and uses it when interact is pressed. Each
 * Update scans along the camera's view, then spends a press, calls the target's Interact and scans
 * again. Scan leaves its result in current_ and passes the text to SetPrompt, which tells the HUD
 * and the listeners of PromptChanged. While the player state forbids interaction, or once the
 * component is disabled, both target and prompt are cleared.
 */
#include "game/Interaction/PlayerInteractor.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Object.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/PhysicsWorld.h"
#include "engine/Rendering/Camera.h"
#include "game/CameraSystem/CameraManager.h"
#include "game/Core/IInteractable.h"
#include "game/Player/PlayerState.h"
#include "game/UI/HUDController.h"
#include "game/Core/PlayerIntent.h"
#include "game/Systems/PlayerIntentSampler.h"

namespace game {

void PlayerInteractor::SetCamera(engine::Camera* camera) { playerCamera_ = camera; }

// A camera given through SetCamera wins, then the camera manager's active one, then the main
// camera.
engine::Camera* PlayerInteractor::PlayerCamera() const {
    if (engine::Camera* cam = playerCamera_.Get()) return cam;
    if (CameraManager* rig = CameraManager::Instance()) {
        if (engine::Camera* cam = rig->ActiveCamera()) return cam;
    }
    return engine::Camera::Main();
}

void PlayerInteractor::Awake() {
    PlayerIntentSampler::Install();
    if (!playerState_) playerState_ = GetComponent<PlayerState>();
    if (!hud) hud = GetScene().FindObjectOfType<HUDController>();
}

void PlayerInteractor::Start() {
    // The HUD may be built after the player; every object of the scene exists by now.
    if (!hud) hud = GetScene().FindObjectOfType<HUDController>();
    // Sent directly because SetPrompt skips unchanged text, so a HUD found only now would miss the
    // current prompt.
    if (HUDController* h = hud.Get()) h->SetInteractPrompt(prompt_);
}

void PlayerInteractor::OnDisable() {
    current_.Reset();
    SetPrompt({});
}

void PlayerInteractor::SetPrompt(const std::string& text) {
    if (text == prompt_) return;
    prompt_ = text;
    if (HUDController* h = hud.Get()) h->SetInteractPrompt(prompt_);
    PromptChanged.Raise(prompt_);
}

void PlayerInteractor::Update() {
    // Without a player state nothing forbids interaction.
    if (PlayerState* state = playerState_.Get(); state && !state->CanInteract()) {
        current_.Reset();
        SetPrompt({});
        return;
    }
    Scan();
    // A press with nothing in view is spent now, so a touch tap cannot open something seen later.
    const bool pressed = PlayerIntent::Current().Consume(IntentPress::Interact);
    if (!current_ || !pressed) return;
    if (IInteractable* target = current_.Get()) target->Interact(GetObject());
    Scan();  // the prompt shows the new state at once
}

void PlayerInteractor::Scan() {
    current_.Reset();
    engine::Camera* cam = PlayerCamera();
    if (!cam) {
        SetPrompt({});
        return;
    }
    const engine::Transform& t = cam->GetTransform();
    const engine::Vec3 origin = t.Position();
    const engine::Vec3 direction = engine::SafeNormalize(t.Forward());
    const float reach = std::isfinite(distance) ? engine::Clamp(distance, 0.0f, 100.0f) : 2.5f;
    // A normalized direction has a squared length of 1 and a zero one has 0, so 0.5 tells them
    // apart despite rounding.
    if (glm::dot(direction, direction) < 0.5f || reach <= 0.0f || !engine::IsFinite(origin)) {
        SetPrompt({});
        return;
    }
    // A millimetre more, so that a surface exactly at the reach counts despite rounding.
    std::vector<engine::RaycastHit> hits = engine::PhysicsWorld::Of(GetScene()).RaycastAll(
        origin, direction, reach + 0.001f, interactMask, engine::QueryTriggerInteraction::Collide);
    // The loop below takes the first match, so the hits must run from near to far; equal distances
    // keep their order.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const engine::RaycastHit& a, const engine::RaycastHit& b) { return a.distance < b.distance; });
    for (const engine::RaycastHit& hit : hits) {
        engine::Collider* collider = hit.collider.Get();
        if (!collider) continue;
        IInteractable* found = FindInteractable(collider->GetObject());
        if (!found) continue;
        current_ = engine::RefToInterface<IInteractable>(dynamic_cast<engine::Component*>(found));
        // An interactable with an empty prompt, such as an occupied car, still becomes the target
        // and ends the search.
        SetPrompt(found->GetPrompt());
        return;
    }
    SetPrompt({});
}

}  // namespace game
