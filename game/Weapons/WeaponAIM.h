#pragma once
// Aiming down the sights on the player's first-person rig. After all movement each frame it
// reads the aim input (right mouse button, or the touch aim flag), eases the weapon holder
// between its hip pose and the aim marker's pose, narrows the camera's field of view to adsFov
// while aiming and hides the crosshair.
//
// Field of view: while aiming, and until the view has widened back to hipFov afterwards, this
// component drives the camera's field of view and tells the first-person controller so
// (allowExternalFov); once it is back at hipFov it hands the field of view back to the camera
// mode (sprinting and sliding widen it again). Rates are per second; angles in degrees.
#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "game/Weapons/WeaponHudLink.h"

namespace engine {
class Camera;
class Object;
}  // namespace engine

namespace game {

class IFirstPersonMotion;
class HUDController;
class IPlayerCharacter;

class WeaponAIM : public engine::Component {
public:
    // Within this many degrees of hipFov the view counts as back at the hip.
    static constexpr float FovSettleDegrees = 0.05f;

    engine::Ref<engine::Object> weaponHolder;     // required: the transform that carries the weapon
    engine::Ref<engine::Object> weaponHolderAIM;  // required: its local pose is the aim pose
    engine::Ref<engine::Camera> cam;
    engine::Ref<IFirstPersonMotion> fps;
    engine::Ref<IPlayerCharacter> playerState;
    float posLerp = 16.0f;
    float rotLerp = 20.0f;
    float fovLerp = 12.0f;
    bool useFov = true;
    float hipFov = 60.0f;
    float adsFov = 50.0f;

    bool IsAiming() const { return aiming_; }
    bool DrivesFov() const { return drivingFov_; }
    engine::Vec3 HipLocalPosition() const { return hipLocalPos_; }
    engine::Quat HipLocalRotation() const { return hipLocalRot_; }
    // Takes weaponHolder's current local pose as the hip pose.
    void RebindHipFromCurrent();
    void SetHud(HUDController* hud) { hud_.Set(hud); }

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    bool ReadAimHeld() const;
    bool OnFoot() const;
    void SetAllowExternalFov(bool allow);
    void SendCrosshair(bool visible, bool force);

    engine::Vec3 hipLocalPos_{0.0f};
    engine::Quat hipLocalRot_{1.0f, 0.0f, 0.0f, 0.0f};
    bool aiming_ = false;
    bool drivingFov_ = false;
    bool lastCrosshairVisible_ = true;
    WeaponHudLink hud_;
};

}  // namespace game
