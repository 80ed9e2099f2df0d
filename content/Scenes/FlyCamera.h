#pragma once
// The player's stand-in until the first-person controller takes over: a camera that flies with
// the keyboard (W A S D or the arrows, E / Space up, Q / Ctrl down, Shift faster) and looks with
// the mouse while the right button is held or the cursor is locked (L locks, Escape frees it).
// It never sinks below eye height over the ground. Moves on unscaled time, so it also flies
// while the game is paused. Speeds in m/s, angles in degrees.
#include "engine/Core/Component.h"
#include "engine/Core/Math.h"

namespace content {

class FlyCamera : public engine::Component {
public:
    float speed = 10.0f;
    float fastMultiplier = 5.0f;
    float lookSpeed = 2.0f;  // degrees per unit of the "Mouse X" / "Mouse Y" axes
    float minHeightAboveGround = 0.3f;

    // Puts the camera at a pose (pitch > 0 looks down).
    void SetView(const engine::Vec3& position, float yaw, float pitch);
    float Yaw() const { return yaw_; }
    float Pitch() const { return pitch_; }

    void Start() override;
    void Update() override;

private:
    float yaw_ = 0;
    float pitch_ = 0;
};

}  // namespace content
