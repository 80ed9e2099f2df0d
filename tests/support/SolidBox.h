#pragma once
// A static solid box (a wall, a floor, a crate) for tests that need something in the way.
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Physics/BoxCollider.h"

namespace testing_support {

// A box collider of `size` metres centred at the world point `center`, under `parent` if given;
// turned to the world `rotation` when one is given, else keeping the parent's.
inline engine::Object* SolidBox(engine::Scene& scene, const char* name, engine::Vec3 center, engine::Vec3 size,
                                engine::Transform* parent = nullptr,
                                const engine::Quat* rotation = nullptr) {
    engine::Object* o = scene.CreateObject(name, parent);
    if (rotation) o->GetTransform().SetPositionAndRotation(center, *rotation);
    else o->GetTransform().SetPosition(center);
    o->AddComponent<engine::BoxCollider>(size);
    return o;
}

}  // namespace testing_support
