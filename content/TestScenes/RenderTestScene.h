#pragma once
// Registers the renderer's test scene, "RenderTest" (see engine/Rendering/RenderTestScene.h).
namespace content {

void RegisterRenderTestScene();

}  // namespace content
