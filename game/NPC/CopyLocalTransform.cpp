/*
 * Works in local space, so source and copy may hang under differently placed parents; with no
 * source, the pose is left as it is.
 */
#include "game/NPC/CopyLocalTransform.h"

#include "engine/Core/Object.h"

namespace game {

void CopyLocalTransform::LateUpdate() {
    const engine::Object* s = source.Get();
    if (!s) return;
    const engine::Transform& from = s->GetTransform();
    engine::Transform& to = GetTransform();
    if (copyLocalPosition) to.SetLocalPosition(from.LocalPosition());
    if (copyLocalRotation) to.SetLocalRotation(from.LocalRotation());
}

}  // namespace game
