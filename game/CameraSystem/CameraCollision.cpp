/*
 * Finds where a camera can stand between a pivot and its wanted position by sweeping a sphere
 * along that line. The first hit that does not belong to the followed object decides the result;
 * without one, the wanted position is returned unchanged.
 */
#include "game/CameraSystem/CameraCollision.h"

#include <cmath>

#include "engine/Core/Object.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/Physics.h"
#include "engine/Physics/PhysicsWorld.h"
#include "engine/Physics/Rigidbody.h"

namespace game {

namespace {

// Tests both the collider's object and its rigidbody's object, each of which may be the followed
// object itself or lie anywhere below it.
bool BelongsTo(const engine::RaycastHit& hit, const engine::Object* followed) {
    if (!followed) return false;
    const engine::Transform& root = followed->GetTransform();
    auto under = [&](const engine::Transform& t) { return &t == &root || t.IsChildOf(&root); };
    if (engine::Object* o = hit.object.Get(); o && under(o->GetTransform())) return true;
    if (engine::Rigidbody* body = hit.rigidbody.Get(); body && under(body->GetTransform())) return true;
    return false;
}

}  // namespace

engine::Vec3 ResolveCameraCollision(const engine::Vec3& pivot, const engine::Vec3& desired, float radius,
                                    float buffer, int layerMask, const engine::Object* followed) {
    const engine::Vec3 to = desired - pivot;
    const float distance = glm::length(to);
    // Written as a negated comparison so that a NaN distance is caught too. It also keeps the
    // division by distance below away from zero.
    if (!(distance > 1e-4f) || !engine::IsFinite(to)) return desired;
    // Values that are not finite fall back to a default, others are limited: -1 becomes 0 and 9
    // becomes 5.
    const float r = std::isfinite(radius) ? engine::Clamp(radius, 0.0f, 5.0f) : 0.2f;
    const float b = std::isfinite(buffer) ? engine::Clamp(buffer, 0.0f, 5.0f) : 0.1f;
    engine::PhysicsWorld* world = followed ? &engine::PhysicsWorld::Of(followed->GetScene())
                                           : engine::Physics::ActiveWorld();
    if (!world) return desired;
    for (const engine::RaycastHit& hit :
         world->SphereCastAll(pivot, r, to / distance, distance, layerMask, engine::QueryTriggerInteraction::Ignore)) {
        if (BelongsTo(hit, followed)) continue;
        // A hit at z = -4 with normal (0, 0, 1) and a buffer of 0.1 puts the camera at z = -3.9.
        return hit.point + hit.normal * b;
    }
    return desired;
}

}  // namespace game
