/*
 * Places a camera in front of obstacles with one shared sphere cast from the pivot to the wanted
 * position. CastCamera limits the inputs, casts and reports the first hit that is not part of the
 * followed object. ResolveCameraCollision then steps off the surface along its normal, while
 * KeepCameraOnClearLine shortens the way along the cast. Without a hit both return the wanted
 * position unchanged.
 */
#include "game/CameraSystem/CameraCollision.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Object.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/Physics.h"
#include "engine/Physics/PhysicsWorld.h"
#include "engine/Physics/Rigidbody.h"

namespace game {

namespace {

// Tests the hit object and the hit rigidbody separately; either being the followed root or one of
// its descendants is enough. With no followed object nothing is excluded.
bool BelongsTo(const engine::RaycastHit& hit, const engine::Object* followed) {
    if (!followed) return false;
    const engine::Transform& root = followed->GetTransform();
    auto under = [&](const engine::Transform& t) { return &t == &root || t.IsChildOf(&root); };
    if (engine::Object* o = hit.object.Get(); o && under(o->GetTransform())) return true;
    if (engine::Rigidbody* body = hit.rigidbody.Get(); body && under(body->GetTransform())) return true;
    return false;
}

}  // namespace

namespace {

struct CameraCast {
    bool hit = false;
    engine::Vec3 direction{0.0f};
    float distance = 0.0f;  // along the cast, to where the sphere touched
    engine::Vec3 point{0.0f}, normal{0.0f};
    float buffer = 0.0f;
};

CameraCast CastCamera(const engine::Vec3& pivot, const engine::Vec3& desired, float radius, float buffer,
                      int layerMask, const engine::Object* followed) {
    CameraCast cast;
    const engine::Vec3 to = desired - pivot;
    const float distance = glm::length(to);
    // Written as a negated comparison so a NaN length also ends here, before the division below.
    // Points closer than 0.1 mm give no usable direction.
    if (!(distance > 1e-4f) || !engine::IsFinite(to)) return cast;
    const float r = std::isfinite(radius) ? engine::Clamp(radius, 0.0f, 5.0f) : 0.2f;
    cast.buffer = std::isfinite(buffer) ? engine::Clamp(buffer, 0.0f, 5.0f) : 0.1f;
    cast.direction = to / distance;
    engine::PhysicsWorld* world = followed ? &engine::PhysicsWorld::Of(followed->GetScene())
                                           : engine::Physics::ActiveWorld();
    if (!world) return cast;
    for (const engine::RaycastHit& hit :
         world->SphereCastAll(pivot, r, cast.direction, distance, layerMask, engine::QueryTriggerInteraction::Ignore)) {
        // The loop ends at the first hit that is not skipped, so it depends on the hits arriving
        // nearest first.
        if (BelongsTo(hit, followed)) continue;
        cast.hit = true;
        cast.distance = hit.distance;
        cast.point = hit.point;
        cast.normal = hit.normal;
        break;
    }
    return cast;
}

}  // namespace

engine::Vec3 ResolveCameraCollision(const engine::Vec3& pivot, const engine::Vec3& desired, float radius,
                                    float buffer, int layerMask, const engine::Object* followed) {
    const CameraCast cast = CastCamera(pivot, desired, radius, buffer, layerMask, followed);
    return cast.hit ? cast.point + cast.normal * cast.buffer : desired;
}

engine::Vec3 KeepCameraOnClearLine(const engine::Vec3& pivot, const engine::Vec3& desired, float radius,
                                   float buffer, int layerMask, const engine::Object* followed) {
    const CameraCast cast = CastCamera(pivot, desired, radius, buffer, layerMask, followed);
    if (!cast.hit) return desired;
    // A touch at 3 m with a 0.1 m buffer puts the camera 2.9 m from the pivot. The lower bound of
    // 0 keeps a large buffer from pushing it behind the pivot.
    return pivot + cast.direction * std::max(cast.distance - cast.buffer, 0.0f);
}

}  // namespace game
