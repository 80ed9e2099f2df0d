/*
 * Places a flat decal at a raycast hit, returning null when the material is missing or the hit's
 * point or normal is not finite. Other bad numbers are replaced, not refused. The object is
 * created in the struck collider's scene, or the active scene without one, and is posed in world
 * space before any parenting.
 */
#include "game/World/DecalUtility.h"

#include <algorithm>

#include "engine/Core/Math.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/Physics.h"
#include "engine/Rendering/Decal.h"
#include "engine/Rendering/Material.h"

namespace game {

engine::Object* DecalUtility::SpawnQuadDecal(const engine::RaycastHit& hit,
                                             const std::shared_ptr<engine::Material>& decalMat, float size,
                                             float lifetime, bool parentToHit, float normalOffset, float yawDegrees) {
    if (!decalMat) return nullptr;
    if (!engine::IsFinite(hit.point) || !engine::IsFinite(hit.normal)) return nullptr;
    const engine::Vec3 normal = engine::SafeNormalize(hit.normal, engine::Vec3Up());
    const float offset = engine::IsFinite(normalOffset) ? normalOffset : 0.0f;
    // A size of 0 becomes 0.001, while NaN or infinity becomes 0.1.
    const float edge = engine::IsFinite(size) ? std::clamp(size, 0.001f, 100.0f) : 0.1f;

    engine::Collider* struck = hit.collider.Get();
    engine::Scene& scene = struck ? struck->GetScene() : engine::SceneManager::Active();
    engine::Object* o = scene.CreateObject("Decal");
    engine::Transform& t = o->GetTransform();
    const engine::Quat facing = engine::LookRotation(-normal);
    const float yaw = engine::IsFinite(yawDegrees) ? yawDegrees : 0.0f;
    // The yaw turns about the facing axis, so it spins the decal on the surface without tilting
    // it.
    t.SetPositionAndRotation(hit.point + normal * offset, engine::AngleAxis(yaw, -normal) * facing);
    o->AddComponent<engine::Decal>(decalMat, engine::Vec2(edge));
    if (parentToHit && struck) t.SetParent(&struck->GetTransform(), true);
    // A zero, negative or non-finite lifetime schedules no removal.
    if (engine::IsFinite(lifetime) && lifetime > 0.0f) engine::Destroy(o, lifetime);
    return o;
}

}  // namespace game
