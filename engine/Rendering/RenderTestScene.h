#pragma once
// The "RenderTest" scene: a sunlit, fogged street corner that exercises the renderer — ground,
// lit boxes casting shadows, a character-sized capsule, a line, a trail on an orbiting marker,
// particles, a decal and distant blocks fading into the fog. Tests and screenshots use it; the
// layout names the world points a person would look at to judge the picture.
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"

namespace engine {

class Scene;
class Camera;

struct RenderTestLayout {
    Ref<Camera> camera;
    Color redBoxColor;
    Vec3 redBoxLitFace;     // centre of a face of the red box turned to the sun
    Vec3 redBoxShadedFace;  // centre of a face turned away from it
    Vec3 groundInShadow;    // ground the red box shades
    Vec3 groundInSun;       // ground as far from the camera, in the sun
    Vec3 linePoint;         // a point on the line, where it is opaque
    Color lineColor;
    Vec3 skyDirection;  // a direction from the camera that sees only sky
    Vec3 farGround;     // street far down the view, deep in the fog
    Vec3 fire;          // just above the sparks' emitter
    Color trailColor;
};

RenderTestLayout BuildRenderTestScene(Scene& scene);

}  // namespace engine
