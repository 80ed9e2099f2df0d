#pragma once
// The boot scene's logo: fades in, holds, fades out while growing slightly, then loads the next
// scene. Runs on unscaled time so a paused clock cannot hold it; the whole show lasts at least
// minimumDuration seconds. Durations are clamped to >= 0 where they are read.
#include <string>

#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"

namespace engine {
class CanvasGroup;
}

namespace content {

class BootSplash : public engine::Component {
public:
    engine::Ref<engine::CanvasGroup> logoGroup;
    engine::Ref<engine::Object> logoTransform;
    std::string nextScene = "Menu";
    float minimumDuration = 1.5f;
    float fadeInDuration = 0.4f;
    float holdDuration = 0.8f;
    float fadeOutDuration = 0.4f;
    engine::Vec3 startScale{0.9f};
    engine::Vec3 endScale{1.0f};

    // Alpha and scale factor (0 = startScale, 1 = endScale) of the logo `t` seconds in.
    float AlphaAt(float t) const;
    float GrowthAt(float t) const;
    float TotalDuration() const;
    bool Finished() const { return loadRequested_; }

    void Update() override;

private:
    float elapsed_ = 0;
    bool loadRequested_ = false;
};

}  // namespace content
