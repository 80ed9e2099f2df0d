#pragma once
// Switches a character model between animated and limp. Animated: the animator drives the
// bones, the bones' rigid bodies are kinematic and their colliders off. Limp: the animator, the
// character capsule and the listed behaviours are off, the bodies simulate, the colliders are on,
// and a push can be given to one body the moment the model goes limp. The generic controller
// never gets up by itself: limp lasts until DisableRagdoll.
//
// Bodies and colliders are gathered once, at creation, from everything under RagdollRoot
// (inactive objects included); character capsules are not among the colliders, so the capsule
// is on exactly while animated. Pushes are impulses in newton-seconds; a push of minImpulse or
// less is ignored. Invariant: after every switch each gathered body is kinematic exactly while
// animated, and (with disableCollidersWhenAnimated) each gathered collider is on exactly while
// limp.
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "game/Core/DamageInfo.h"
#include "game/Core/Physics/ImpulseInfo.h"

namespace engine {
class Animator;
class CharacterController;
class Collider;
class Rigidbody;
}  // namespace engine

namespace game {

class RagdollController : public engine::Component {
public:
    // The first animator on the object or below it when not set.
    engine::Ref<engine::Animator> animator;
    // The capsule on the same object when not set.
    engine::Ref<engine::CharacterController> characterController;
    // Where bodies and colliders are gathered; the component's own object when not set.
    engine::Ref<engine::Object> ragdollRoot;
    // The body pushes go to; the root body when not set.
    engine::Ref<engine::Rigidbody> impulseBody;
    // Switched off while limp, on while animated.
    std::vector<engine::Ref<engine::Component>> disableOnRagdoll;
    bool disableCollidersWhenAnimated = true;
    float impulseMultiplier = 1.0f;
    float minImpulse = 0.1f;
    bool startActive = false;

    bool IsRagdoll() const { return isRagdoll_; }
    engine::Transform& RagdollRoot() const;
    // What a camera watching this body should look at: the push body when one is set, else the
    // component's own object.
    engine::Transform& CameraTarget() const;
    // The body on the root, else the first gathered one; null without bodies.
    engine::Rigidbody* RootBody() const { return rootBody_.Get(); }
    const std::vector<engine::Ref<engine::Rigidbody>>& Bodies() const { return bodies_; }
    const std::vector<engine::Ref<engine::Collider>>& Colliders() const { return cols_; }

    // Go limp, pushed by the hit (along hitNormal with the hit's impulse at hitPoint). The three
    // forms do nothing while already limp.
    void EnableRagdoll(const DamageInfo& info);
    void EnableRagdoll(const ImpulseInfo& info);
    void EnableRagdoll(const engine::Vec3& direction, float force, const engine::Vec3& point);
    // Back to the animated pose, without a push; nothing while already animated.
    void DisableRagdoll();
    // A push on the limp body; nothing while animated.
    void ApplyImpulse(const ImpulseInfo& info);

    void Awake() override;

private:
    struct Push {
        engine::Vec3 direction;
        float force;
        engine::Vec3 point;
    };
    void Gather();
    void Switch(bool active, const Push* push);
    void ApplyPush(const Push& push);

    bool isRagdoll_ = false;
    std::vector<engine::Ref<engine::Rigidbody>> bodies_;
    std::vector<engine::Ref<engine::Collider>> cols_;
    engine::Ref<engine::Rigidbody> rootBody_;
};

}  // namespace game
