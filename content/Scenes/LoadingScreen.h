#pragma once
// The loading screen shown while a scene builds in the background: a dark backdrop, the name of
// what is loading and a bar that follows the load's progress. It lives in the persistent scene
// and removes itself one frame after the new scene has become active.
#include <memory>
#include <string>

#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"

namespace engine {
class SceneLoadOperation;
class Text;
class UiImage;
}  // namespace engine

namespace content {

class LoadingScreen : public engine::Component {
public:
    // Starts loading `scene` in the background behind a loading screen; false when the scene is
    // unknown. A load already under way is left alone (true).
    static bool LoadWithProgress(const std::string& scene, const std::string& caption);
    static bool IsShowing();

    std::shared_ptr<engine::SceneLoadOperation> operation;
    engine::Ref<engine::UiImage> fill;
    engine::Ref<engine::Text> label;
    std::string caption;

    float ShownProgress() const { return shown_; }

    void Update() override;

private:
    float shown_ = 0;
    int framesSinceDone_ = -1;
};

}  // namespace content
