#pragma once
// A view into the scene. Cameras render in order of `depth` (lower first) into their viewport
// rectangle (normalised 0..1 of the drawable, from the bottom-left). The view looks along the
// object's forward axis (z) with y up. Field of view is vertical, in degrees.
// Screen points are in pixels from the bottom-left corner of the drawable; their z is the
// distance in front of the camera along its forward axis (negative behind it). Without a
// renderer the screen is taken to be 1280 x 720 pixels.
// Tuning fields are read through clamps: field of view 1..179, near plane at least 0.01, far
// plane beyond the near one; non-finite values fall back to the defaults.
#include <cstdint>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Rendering/Bounds.h"

namespace engine {

enum class CameraClear {
    Sky,         // sky gradient from the scene's render settings
    SolidColor,  // backgroundColor
    DepthOnly,   // keep the colour of cameras drawn before (overlays, weapon views)
    Nothing,
};

struct ViewportRect {
    float x = 0, y = 0, width = 1, height = 1;
};

class Camera : public Component {
public:
    static constexpr float DefaultFieldOfView = 60.0f;

    float fieldOfView = DefaultFieldOfView;
    float nearClipPlane = 0.1f;
    float farClipPlane = 1000.0f;
    CameraClear clearFlags = CameraClear::Sky;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    int depth = 0;
    std::uint32_t cullingMask = 0xFFFFFFFFu;  // layers drawn by this camera
    ViewportRect rect;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view height in metres
    bool renderShadows = true;
    // Marks the main camera (like a tag); a camera on an object named "MainCamera" or
    // "Main Camera" counts as marked too.
    bool isMain = false;

    void OnEnable() override;
    void OnDisable() override;

    // The marked camera that is enabled (first marked one by enable order), else the first
    // enabled camera; null when none. Only cameras of the active and persistent scenes count.
    static Camera* Main();
    // Enabled cameras of the active and persistent scenes in render order (depth, then enable order).
    static std::vector<Camera*> AllCameras();

    float FieldOfView() const;
    float NearClip() const;
    float FarClip() const;
    // Viewport size in pixels (at least 1 x 1) and its offset from the bottom-left.
    Vec2 ViewportPixelSize() const;
    Vec2 ViewportPixelOffset() const;
    float Aspect() const;

    Mat4 ViewMatrix() const;
    // OpenGL clip conventions (depth -1..1).
    Mat4 ProjectionMatrix() const;
    Mat4 ViewProjectionMatrix() const { return ProjectionMatrix() * ViewMatrix(); }
    Frustum GetFrustum() const { return Frustum::FromMatrix(ViewProjectionMatrix()); }
    bool IsVisible(const Bounds& worldBounds) const { return GetFrustum().Intersects(worldBounds); }

    Vec3 WorldToScreenPoint(const Vec3& world) const;
    // x, y in 0..1 over the viewport; z as for screen points.
    Vec3 WorldToViewportPoint(const Vec3& world) const;
    // Screen point (x, y in pixels, z = distance in front of the camera) to a world point.
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    // A ray from the near plane through the pixel, unit direction.
    Ray ScreenPointToRay(const Vec2& screen) const;
    Ray ViewportPointToRay(const Vec2& viewport) const;

    // The drawable size every camera divides (the renderer's, or 1280 x 720 without one).
    static Vec2 ScreenSize();

private:
    bool IsMarkedMain() const;
};

}  // namespace engine
