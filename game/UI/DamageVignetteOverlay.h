#pragma once
// The red flash at the screen edges when the player is hurt: a full-screen image whose mask
// (made here: transparent in the middle, opaque in the corners) is tinted `color` with an alpha
// that rises quickly after a hit, holds for holdTime and fades out. A hit's alpha is its share
// of the player's maximum health times maxAlpha; a second hit never lowers what a bigger one
// set, but restarts the hold. Alphas are 0..1, speeds alpha units per second of game time.
#include <memory>

#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"

namespace engine {
class Sprite;
class UiImage;
}  // namespace engine

namespace game {

class IPlayerStatus;
struct DamageInfo;

class DamageVignetteOverlay : public engine::Component {
public:
    static constexpr const char* ObjectName = "DamageVignette";

    // The overlay beside a HUD object: the child "DamageVignette" of the HUD's canvas root,
    // made when missing. Null without a HUD.
    static DamageVignetteOverlay* EnsureForHud(engine::Object* hud);
    // The mask: size x size, white, alpha rising from 0 inside innerRadius to 1 beyond
    // outerRadius (radii as fractions of the centre-to-corner distance).
    static std::shared_ptr<engine::Sprite> CreateVignetteSprite(int size, float innerRadius, float outerRadius);

    engine::Ref<engine::UiImage> vignetteImage;
    engine::Color color{0.8f, 0.0f, 0.0f, 1.0f};
    float maxAlpha = 1.0f;         // 0..1
    float fadeInSpeed = 8.0f;      // 0.01..1000
    float fadeOutSpeed = 1.5f;     // 0.01..1000
    float holdTime = 0.1f;         // 0..10 s
    float minDamageToShow = 0.5f;  // 0..1000
    engine::Ref<IPlayerStatus> playerState;

    float CurrentAlpha() const { return currentAlpha_; }
    float TargetAlpha() const { return targetAlpha_; }
    float HoldTimer() const { return holdTimer_; }

    void OnDamaged(float amount, float maxHealth);
    // One animation step of dt seconds.
    void Step(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void ApplyAlpha();

    float currentAlpha_ = 0.0f;
    float targetAlpha_ = 0.0f;
    float holdTimer_ = 0.0f;
    engine::EventHandle subscription_ = 0;
    engine::Ref<IPlayerStatus> subscribedTo_;
};

}  // namespace game
