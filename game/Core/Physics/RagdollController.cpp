/*
 * Switches a character between its animated pose and limp physics. Awake fills in missing
 * references, gathers bodies and colliders and sets the starting state; after that EnableRagdoll
 * and DisableRagdoll both go through Switch, which flips animator, capsule, listed components and
 * bodies together. A push that starts the ragdoll and one that strikes it later both end in
 * ApplyPush, which fills in a missing point or direction.
 */
#include "game/Core/Physics/RagdollController.h"

#include <cmath>

#include "engine/Animation/Animator.h"
#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Physics/CharacterController.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/Physics.h"
#include "engine/Physics/Rigidbody.h"

namespace game {

engine::Transform& RagdollController::RagdollRoot() const {
    if (engine::Object* root = ragdollRoot.Get()) return root->GetTransform();
    return GetTransform();
}

engine::Transform& RagdollController::CameraTarget() const {
    if (engine::Rigidbody* body = impulseBody.Get()) return body->GetTransform();
    return GetTransform();
}

void RagdollController::Awake() {
    if (!animator) animator = GetComponentInChildren<engine::Animator>(true);
    if (!characterController) characterController = GetComponent<engine::CharacterController>();
    if (!ragdollRoot) ragdollRoot = &GetObject();
    // Must come before Switch, which works on the lists gathered here.
    Gather();
    Switch(startActive, nullptr);
}

void RagdollController::Gather() {
    engine::Object& root = RagdollRoot().GetObject();
    // Emptied first, so gathering again does not list a body twice.
    bodies_.clear();
    cols_.clear();
    for (engine::Rigidbody* b : root.GetComponentsInChildren<engine::Rigidbody>(true))
        bodies_.emplace_back(b);
    // Character capsules are the animated body's, switched with the animator and never by the
    // collider pass: a body that gets up must find its capsule on again.
    for (engine::Collider* c : root.GetComponentsInChildren<engine::Collider>(true)) {
        if (!c->IsCharacterCapsule()) cols_.emplace_back(c);
    }
    engine::Rigidbody* rootBody = root.GetComponent<engine::Rigidbody>();
    // Without a body on the root itself, the first one found below takes the pushes that have no
    // impulseBody.
    if (!rootBody && !bodies_.empty()) rootBody = bodies_.front().Get();
    rootBody_ = rootBody;
    if (bodies_.empty()) {
        engine::Log::Warning(
            "RagdollController",
            "RagdollController: No Rigidbodies found under ragdollRoot '" + root.Name() + "'.");
    }
}

void RagdollController::EnableRagdoll(const DamageInfo& info) {
    EnableRagdoll(info.hitNormal, info.impulse, info.hitPoint);
}

void RagdollController::EnableRagdoll(const ImpulseInfo& info) {
    EnableRagdoll(info.direction, info.force, info.point);
}

void RagdollController::EnableRagdoll(const engine::Vec3& direction, float force, const engine::Vec3& point) {
    // A body already limp ignores this call, push included; later pushes go through ApplyImpulse.
    if (isRagdoll_) return;
    const Push push{direction, force, point};
    Switch(true, &push);
}

void RagdollController::DisableRagdoll() {
    if (!isRagdoll_) return;
    Switch(false, nullptr);
}

void RagdollController::ApplyImpulse(const ImpulseInfo& info) {
    if (!isRagdoll_) return;
    ApplyPush({info.direction, info.force, info.point});
}

void RagdollController::Switch(bool active, const Push* push) {
    // Set before the parts are switched, so code that runs during the switching already reads the
    // new state.
    isRagdoll_ = active;
    const bool animated = !active;
    engine::Animator* anim = animator.Get();
    if (anim) anim->SetEnabled(animated);
    if (engine::CharacterController* cc = characterController.Get()) cc->SetEnabled(animated);
    for (auto& behaviour : disableOnRagdoll) {
        // Skips this component, so listing it by mistake cannot make it disable itself.
        if (engine::Component* c = behaviour.Get(); c && c != this) c->SetEnabled(animated);
    }
    // Snap the bones back to the animated pose before the bodies turn kinematic on them.
    if (animated && anim) {
        anim->Rebind();
        anim->Evaluate(0.0f);
    }
    for (auto& ref : bodies_) {
        engine::Rigidbody* body = ref.Get();
        if (!body) continue;
        // Motion is cleared while the body is still dynamic, before the line below makes it
        // kinematic.
        if (animated && !body->IsKinematic()) {
            body->SetVelocity(engine::Vec3(0.0f));
            body->SetAngularVelocity(engine::Vec3(0.0f));
        }
        body->SetKinematic(animated);
    }
    // With the flag off, the colliders are left as they are in both directions.
    if (disableCollidersWhenAnimated) {
        for (auto& ref : cols_) {
            if (engine::Collider* c = ref.Get()) c->SetEnabled(active);
        }
    }
    // Comes last because an impulse moves only bodies that are no longer kinematic.
    if (push) ApplyPush(*push);
}

void RagdollController::ApplyPush(const Push& push) {
    const float threshold = std::isfinite(minImpulse) ? minImpulse : 0.1f;
    // The threshold itself is not enough: at 0.1, a force of 0.1 is dropped.
    if (!std::isfinite(push.force) || !(push.force > threshold)) return;
    engine::Rigidbody* body = impulseBody.Get();
    if (!body) body = rootBody_.Get();
    if (!body) return;

    const engine::Vec3 centre = body->WorldCenterOfMass();
    // A point at the origin (or an unusable one) means "no point": push at the centre of mass.
    engine::Vec3 point = engine::IsFinite(push.point) ? push.point : engine::Vec3(0.0f);
    if (glm::length(point) < 1e-5f) point = centre;

    engine::Vec3 dir(0.0f);
    const engine::Vec3 given = engine::IsFinite(push.direction) ? push.direction : engine::Vec3(0.0f);
    // Compares the squared length, so a direction must be longer than 0.01 to count as given.
    if (glm::dot(given, given) > 1e-4f) {
        dir = glm::normalize(given);
    } else {
        // Pushes away from the point through the centre of mass; if the point was replaced by the
        // centre, this is zero and the upward fallback below applies.
        const engine::Vec3 away = centre - point;
        if (glm::length(away) >= 1e-5f) dir = glm::normalize(away);
    }
    if (glm::length(dir) < 0.01f) dir = engine::Vec3Up();

    const float multiplier = std::isfinite(impulseMultiplier) ? impulseMultiplier : 1.0f;
    // The direction has unit length, so force 200 with multiplier 1.5 gives an impulse of 300; off
    // the centre of mass it also spins the body.
    body->AddForceAtPosition(dir * (multiplier * push.force), point, engine::ForceMode::Impulse);
}

}  // namespace game
