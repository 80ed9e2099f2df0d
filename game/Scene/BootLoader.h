#pragma once
// The boot scene's routine: applies the stored settings (frame-rate cap, volumes, language),
// fades the logo in while it grows from startScale to endScale, holds it, fades it out, and
// loads nextScene in the background once at least minimumDuration has passed since the start.
// Every wait is in real time, so a stopped clock cannot hold the boot. Durations are seconds,
// clamped to >= 0 where read; a fade of zero length jumps to its end values.
#include <memory>
#include <string>

#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "engine/Core/Routine.h"

namespace engine {
class CanvasGroup;
class SceneLoadOperation;
}  // namespace engine

namespace game {

class LocalizationConfig;

class BootLoader : public engine::Component {
public:
    engine::Ref<engine::CanvasGroup> logoGroup;
    engine::Ref<engine::Object> logoTransform;
    std::shared_ptr<const LocalizationConfig> localizationConfig;
    std::string nextScene = "Menu";
    float minimumDuration = 1.5f;
    float fadeInDuration = 0.4f;
    float holdDuration = 0.8f;
    float fadeOutDuration = 0.4f;
    engine::Vec3 startScale{0.9f};
    engine::Vec3 endScale{1.0f};

    // Real time from the start of the routine to the request to load the next scene (-1 before).
    float LoadRequestedAfter() const { return loadRequestedAfter_; }
    bool LoadRequested() const { return loadRequestedAfter_ >= 0.0f; }

    void Start() override;

private:
    engine::Routine Run();
    engine::Routine Fade(float duration, float fromAlpha, float toAlpha, engine::Vec3 fromScale, engine::Vec3 toScale);
    void Apply(float alpha, const engine::Vec3& scale);

    float loadRequestedAfter_ = -1.0f;
    std::shared_ptr<engine::SceneLoadOperation> load_;
};

}  // namespace game
