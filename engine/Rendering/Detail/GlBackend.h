#pragma once
// Internal to the rendering module: the OpenGL 3.3 core / OpenGL ES 3.0 backend. It owns the
// GPU copies of meshes and textures (uploaded on first use and again when their version
// changes, released once the CPU object is gone), the shadow map, and the frame's target: a
// multisampled colour+depth framebuffer resolved into a plain one that screenshots read and
// that is copied to the window when it is presented.
#include <memory>
#include <string>

#include "engine/Rendering/Detail/RenderBackend.h"

namespace engine::detail {

struct GlBackendOptions {
    int msaaSamples = 4;       // 0 or 1: none; clamped to what the driver offers
    int shadowMapSize = 2048;  // clamped to 256..8192
    // glGetError after every frame. It waits for the GPU where GL is a remote process (the
    // browser), so it is off unless asked for; start-up is always checked.
    bool checkErrorsEachFrame = false;
};

// Null with the reason in `error` when the programs do not build or a framebuffer cannot be
// made; the window's context must be current.
std::unique_ptr<RenderBackend> CreateGlBackend(Window& window, const GlBackendOptions& options,
                                               std::string* error);

}  // namespace engine::detail
