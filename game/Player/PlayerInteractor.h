#pragma once
// The player's use of world objects. Every frame it casts a ray from the camera along its view
// up to `distance` metres (trigger colliders included) and takes the nearest hit whose object, or
// a parent of it, has an IInteractable; objects without one never block the ones behind them.
// The prompt of what is in view goes to the HUD (and to PromptChanged listeners); the interact
// input (E, or the touch interact button) uses it. Nothing happens while the player
// state says the player cannot interact (driving, dead).
#include <string>

#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Ref.h"
#include "engine/Physics/LayerMask.h"

namespace engine {
class Camera;
}

namespace game {

class HUDController;
class IInteractable;
class PlayerState;

class PlayerInteractor : public engine::Component {
public:
    float distance = 2.5f;  // reach in metres
    int interactMask = engine::LayerMask::AllLayers;
    engine::Ref<HUDController> hud;  // the first in the scene when not set

    // Raised with the new prompt whenever it changes (empty: no prompt).
    engine::Event<const std::string&> PromptChanged;

    // Where the look ray starts; without one set, the camera rig's camera, else the main camera.
    void SetCamera(engine::Camera* camera);
    engine::Camera* PlayerCamera() const;
    IInteractable* Current() const { return current_.Get(); }
    const std::string& CurrentPrompt() const { return prompt_; }

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void Update() override;

private:
    void Scan();
    void SetPrompt(const std::string& text);

    engine::Ref<engine::Camera> playerCamera_;
    engine::Ref<PlayerState> playerState_;
    engine::Ref<IInteractable> current_;
    std::string prompt_;
};

}  // namespace game
