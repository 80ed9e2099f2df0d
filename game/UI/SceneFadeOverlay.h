#pragma once
// A black veil over the screen that lifts as a scene starts: opaque fadeColor at creation, then
// from its first frame the alpha falls linearly to 0 over max(0.01, fadeInDuration) seconds of
// game time and stays there. Beside the HUD it is the child "SceneFade" of the HUD's canvas,
// stretched over the screen, drawn last and letting the pointer through.
#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "engine/Core/Routine.h"

namespace engine {
class UiImage;
}

namespace game {

class HUDController;

class SceneFadeOverlay : public engine::Component {
public:
    static constexpr const char* ObjectName = "SceneFade";

    engine::Ref<engine::UiImage> overlayImage;
    float fadeInDuration = 0.8f;
    engine::Color fadeColor{0, 0, 0, 1};

    // Finds the fade beside the HUD, or creates it there.
    static SceneFadeOverlay* EnsureForHud(HUDController& hud);

    float Alpha() const;

    void Awake() override;
    void Start() override;

private:
    engine::Routine FadeIn();
    void SetAlpha(float alpha);
};

}  // namespace game
