#pragma once
// Weapon recoil on the camera. Each shot kicks a target (x = pitch up, y = yaw to the side, in
// degrees) that decays back to zero at returnSpeed per second; the applied kick follows the
// target with critically damped smoothing (smooth time 1 / snappiness). The kick turns the
// camera in its own axes and, when a pivot is set, the pivot's local rotation too. Once both the
// target and the applied kick are at rest the modifier switches itself off.
#include "engine/Core/Math.h"
#include "engine/Core/Object.h"
#include "engine/Core/Ref.h"
#include "game/CameraSystem/CameraModifierBase.h"

namespace game {

// The recoil figures of one weapon that the camera uses.
struct CameraRecoilKick {
    float recoilCamUp = 0.0f;          // degrees of pitch per shot
    float recoilCamSide = 0.0f;        // largest sideways kick per shot, degrees
    float adsRecoilMultiplier = 1.0f;  // factor while aiming down the sights
    float recoilReturn = 18.0f;        // return rate of the target, per second
    float recoilSnappiness = 22.0f;    // follow rate of the applied kick, per second
};

class CameraRecoilModifier : public CameraModifierBase {
public:
    float returnSpeed = 18.0f;
    float snappiness = 22.0f;

    void Kick(const CameraRecoilKick& kick, bool aiming);
    // Any weapon definition that names the fields of CameraRecoilKick.
    template <typename WeaponDataT>
    void Kick(const WeaponDataT& data, bool aiming) {
        Kick(CameraRecoilKick{data.recoilCamUp, data.recoilCamSide, data.adsRecoilMultiplier,
                              data.recoilReturn, data.recoilSnappiness},
             aiming);
    }
    void SetPivot(engine::Object* pivot) { cameraRecoilPivot_ = pivot; }

    engine::Vec2 Current() const { return camCurrent_; }
    engine::Vec2 Target() const { return camTarget_; }

    void Apply(CameraState& state, float deltaTime) override;

private:
    engine::Ref<engine::Object> cameraRecoilPivot_;
    engine::Vec2 camCurrent_{0.0f};
    engine::Vec2 camTarget_{0.0f};
    engine::Vec2 camVel_{0.0f};
};

}  // namespace game
