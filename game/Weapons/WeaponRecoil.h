#pragma once
// Sends each shot's kick to the camera: on the player's first-person rig, it finds the camera
// rig's recoil modifier (adding one to the rig's object when missing, and handing it the recoil
// pivot when one is set) and kicks it with the weapon's figures, scaled down while aiming.
#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"

namespace engine {
class Object;
}

namespace game {

class CameraRecoilModifier;
class WeaponAIM;
struct WeaponData;

class WeaponRecoil : public engine::Component {
public:
    engine::Ref<engine::Object> cameraRecoilPivot;
    engine::Ref<WeaponAIM> weaponAim;
    engine::Ref<CameraRecoilModifier> cameraRecoilModifier;

    void Kick(const WeaponData& data);

    void Awake() override;

private:
    CameraRecoilModifier* FindModifier();
};

}  // namespace game
