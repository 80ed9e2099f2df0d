/*
 * Resolves and stores what a weapon needs to know about its holder.
 */
#include "game/Weapons/WeaponBase.h"

#include "engine/Core/Object.h"
#include "engine/Rendering/Camera.h"

namespace game {

engine::Transform* WeaponBase::OwnerRoot() const {
    engine::Object* o = ownerRoot_.Get();
    return o ? &o->GetTransform() : nullptr;
}

void WeaponBase::Bind(WeaponDataPtr data, engine::Camera* camera, engine::Transform* owner) {
    data_ = std::move(data);
    if (!camera) camera = engine::Camera::Main();
    ownerCamera_ = camera;
    // Uses the camera after its own fallback, so with neither argument given the owner is the main
    // camera's root, if there is a main camera.
    if (!owner) owner = camera ? camera->GetTransform().Root() : GetTransform().Root();
    ownerRoot_ = owner ? &owner->GetObject() : nullptr;
}

}  // namespace game
