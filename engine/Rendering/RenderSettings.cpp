/*
 * Keeps one RenderSettings inside each scene as a scene system, added on first request, so the
 * returned reference belongs to that scene.
 */
#include "engine/Rendering/RenderSettings.h"

#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"

namespace engine {
namespace {
class RenderSettingsSystem : public SceneSystem {
public:
    RenderSettings settings;
};
}  // namespace

RenderSettings& RenderSettings::For(Scene& scene) {
    return scene.GetOrAddSystem<RenderSettingsSystem>().settings;
}
RenderSettings& RenderSettings::Active() {
    return For(SceneManager::Active());
}

}  // namespace engine
