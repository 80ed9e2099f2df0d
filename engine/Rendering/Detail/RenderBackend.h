#pragma once
// Internal to the rendering module: what carries out a FramePlan. The GL backend draws it
// into an offscreen framebuffer and presents that to the window; the null backend (headless
// runs, machines without GL) does nothing, so components and statistics work the same.
#include <string>

#include "engine/Rendering/Detail/FramePlan.h"
#include "engine/Rendering/Image.h"
#include "engine/Rendering/Window.h"

namespace engine::detail {

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual const char* Name() const = 0;
    virtual bool IsGpu() const = 0;
    // Draws the frame into the backend's own target (readable until the next frame).
    virtual void Execute(const FramePlan& plan) = 0;
    // The last frame, top row first; false without one.
    virtual bool ReadPixels(Image& out) = 0;
    // Shows the last frame on the window.
    virtual void Present() = 0;
};

class NullBackend final : public RenderBackend {
public:
    const char* Name() const override { return "null"; }
    bool IsGpu() const override { return false; }
    void Execute(const FramePlan&) override {}
    bool ReadPixels(Image&) override { return false; }
    void Present() override {}
};

}  // namespace engine::detail
