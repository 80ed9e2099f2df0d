#pragma once
// The menu scene's small decorations: a pulse of a button's scale, a slow sway of the camera,
// an audio listener that steps aside when the scene has another, a text whose links open in
// the browser, and the menu character's occasional idle variations. All of them only move what
// they sit on; none owns game state.
#include <string>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "engine/Core/Routine.h"
#include "engine/UI/EventInterfaces.h"

namespace engine {
class Animator;
class Text;
}  // namespace engine

namespace game {

// Scale = start x (1 + scaleAmount x (2s - 1)), s = (sin(real time x speed) + 1) / 2.
class UIPulse : public engine::Component {
public:
    float scaleAmount = 0.03f;
    float speed = 1.2f;

    void Start() override;
    void Update() override;

private:
    engine::Vec3 startScale_{1.0f};
};

// On game time t: position start + (a sin(t s), 0.5 a cos(0.8 t s), 0) with a = positionAmount
// (metres) and s = positionSpeed; rotation start x (pitch 0.5 r cos(0.7 t q), yaw r sin(t q))
// with r = rotationAmount (degrees) and q = rotationSpeed.
class CameraIdleSway : public engine::Component {
public:
    float positionAmount = 0.15f;
    float positionSpeed = 0.5f;
    float rotationAmount = 1.5f;
    float rotationSpeed = 0.4f;

    void Start() override;
    void Update() override;

private:
    engine::Vec3 startPosition_{0.0f};
    engine::Quat startRotation_{1, 0, 0, 0};
};

// Switches its own listener off when the scene has more than one active listener.
class MenuAudioListener : public engine::Component {
public:
    void Awake() override;
};

// A click on a text with links opens the link under the pointer (http and https only, never
// through a shell: the platform's opener refuses everything else).
class TmpLinkOpener : public engine::Component, public engine::IPointerClickHandler {
public:
    engine::Ref<engine::Text> targetText;

    // The link that was opened last ("" before any), for the state dump and tests.
    const std::string& LastOpened() const { return lastOpened_; }

    void Awake() override;
    void OnPointerClick(engine::PointerEventData& eventData) override;

private:
    std::string lastOpened_;
};

// Every 3 to 8 s (after a first 0.2 to 1.2 s), while the animator's layer is in its idle state,
// fires one of the variant triggers with probability playChance, picked by weight (negative
// weights count as 0; all zero fires nothing).
class MenuIdleRandomizer : public engine::Component {
public:
    struct Variant {
        std::string triggerName;
        float weight = 1.0f;
    };

    engine::Ref<engine::Animator> animator;
    std::string idleStateName = "Idle";
    int layerIndex = 0;
    float minDelay = 3.0f;
    float maxDelay = 8.0f;
    float playChance = 0.65f;
    std::vector<Variant> variants{{"DoCheckShoe", 1.0f}, {"DoInspect", 1.0f}};

    // The variant a uniform pick u in [0, 1) lands on, or -1 when every weight is 0.
    int PickVariant(float u) const;
    int TriggersFired() const { return fired_; }

    void OnEnable() override;

private:
    engine::Routine Run();
    int fired_ = 0;
};

}  // namespace game
