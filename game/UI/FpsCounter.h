#pragma once
// The frame-rate counter in the top right corner: "FPS n", where n is the frames counted over
// the last update interval divided by that interval (rounded half to even). It is shown while
// "ShowFps" is 1 (the default). Real time, so it keeps counting while the game is paused.
// Without a label and without a canvas below it, it logs once and shows nothing.
#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"

namespace engine {
class Text;
}

namespace game {

class FpsCounter : public engine::Component {
public:
    static constexpr const char* ShowFpsKey = "ShowFps";
    static constexpr float MinUpdateInterval = 0.1f;

    engine::Ref<engine::Text> fpsText;
    float updateInterval = 0.5f;
    float fontSize = 24.0f;
    engine::Vec2 margin{20.0f, 20.0f};

    // Reads "ShowFps" again and shows or hides every counter in the loaded scenes.
    static void ApplySetting();

    bool IsVisible() const { return isVisible_; }
    int Frames() const { return frames_; }
    // The interval the counter measures over: updateInterval, at least 0.1 s.
    float Interval() const;
    void SetVisible(bool visible);

    void Awake() override;
    void Update() override;

private:
    void EnsureLabel();

    int frames_ = 0;
    float timeLeft_ = 0.5f;
    bool isVisible_ = true;
};

}  // namespace game
