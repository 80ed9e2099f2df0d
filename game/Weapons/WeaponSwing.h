#pragma once
// The player's first-person weapon sway, for any weapon: a walk bob that fades in with the
// horizontal speed of the character (stronger and faster while sprinting) and a slow idle
// breathing while standing. It moves its target (the weapon holder it sits on, by default)
// around the rest pose recorded at creation, after movement each frame; crouching, sliding
// and being in the air silence it (each switchable).
#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"

namespace engine {
class CharacterController;
class Object;
}  // namespace engine

namespace game {

class IFirstPersonMotion;

class WeaponSwing : public engine::Component {
public:
    engine::Ref<engine::Object> swingTarget;  // this component's own object when unset
    engine::Ref<IFirstPersonMotion> fpc;
    engine::Ref<engine::CharacterController> cc;
    float walkPosAmp = 0.02f;
    float walkRotAmp = 1.2f;
    float walkFreq = 10.0f;
    float sprintPosMul = 1.6f;
    float sprintRotMul = 1.6f;
    float sprintFreqMul = 1.35f;
    float breathPosAmp = 0.0035f;
    float breathRotAmp = 0.35f;
    float breathFreq = 1.15f;
    float speedDeadzone = 0.08f;
    float moveStartSpeed = 0.12f;
    float moveFullSpeedMul = 0.9f;
    float blendIn = 14.0f;
    float blendOut = 18.0f;
    float applyLerp = 18.0f;
    bool disableWhenCrouching = true;
    bool disableInAir = true;
    bool disableWhenSliding = true;

    // Takes the target's current local pose as the rest pose.
    void RebindBasePose();
    float Weight() const { return weight_; }
    engine::Vec3 BaseLocalPosition() const { return baseLocalPos_; }
    engine::Quat BaseLocalRotation() const { return baseLocalRot_; }

    void Awake() override;
    void LateUpdate() override;

private:
    engine::Vec3 baseLocalPos_{0.0f};
    engine::Quat baseLocalRot_{1.0f, 0.0f, 0.0f, 0.0f};
    float walkT_ = 0.0f;
    float breathT_ = 0.0f;
    float weight_ = 0.0f;
    float weightVel_ = 0.0f;
};

}  // namespace game
