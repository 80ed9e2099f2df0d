#pragma once
// What the player's weapons read from the first-person movement (spread, sway, the aim's field
// of view) without knowing the controller: its stance flags this frame, its walking speed in
// metres per second, and whether someone else (the aim) sets the field of view.
// FirstPersonController implements it.
namespace game {

class IFirstPersonMotion {
public:
    virtual ~IFirstPersonMotion() = default;
    virtual bool IsGrounded() const = 0;
    virtual bool IsSprinting() const = 0;
    virtual bool IsCrouching() const = 0;
    virtual bool IsSliding() const = 0;
    virtual float WalkSpeed() const = 0;
    // While allowed, the camera leaves the field of view to whoever sets it.
    virtual void AllowExternalFov(bool allow) = 0;
};

}  // namespace game
