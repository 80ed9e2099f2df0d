/*
 * Hands the engine's own scene builder to the scene manager, so the scene can be opened by name.
 */
#include "content/TestScenes/RenderTestScene.h"

#include "engine/Core/SceneManager.h"
#include "engine/Rendering/RenderTestScene.h"

namespace content {

void RegisterRenderTestScene() {
    engine::SceneManager::Register("RenderTest",
                                   [](engine::Scene& scene) { engine::BuildRenderTestScene(scene); });
}

}  // namespace content
