#pragma once
// Turns pushes on a character that moves with a character capsule (the player in particular)
// into an external velocity that its movement adds every frame. A push of force F along a
// direction adds F / mass metres per second (the vertical part scaled by upwardScale); the sum is
// capped at maxSpeed and decays straight towards zero by groundDrag or airDrag metres per second
// each second. With the defaults a push of 800 gives 10 m/s horizontally.
#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "game/Core/Physics/ImpulseInfo.h"

namespace game {

class IAliveState;

class CharacterImpulseMotor : public engine::Component {
public:
    float mass = 80.0f;         // at least 0.01
    float maxSpeed = 12.0f;     // m/s
    float airDrag = 6.0f;       // m/s per second
    float groundDrag = 14.0f;   // m/s per second
    float upwardScale = 0.35f;
    float minImpulse = 0.1f;    // pushes of this force or less are ignored

    // Ignored at or below minImpulse, for a character that is not alive, and for non-finite input.
    void ApplyImpulse(const ImpulseInfo& info);
    // Decays the external velocity for this step and returns it; called once per frame by the
    // character's movement, which adds the result x deltaTime to its move.
    engine::Vec3 ConsumeStepVelocity(float deltaTime, bool grounded);

    engine::Vec3 ExternalVelocity() const { return externalVelocity_; }
    void ResetVelocity() { externalVelocity_ = engine::Vec3(0.0f); }

    void Awake() override;

private:
    engine::Ref<IAliveState> aliveState_;
    engine::Vec3 externalVelocity_{0.0f};
};

}  // namespace game
