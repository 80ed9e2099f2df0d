/*
 * Keeps enabled labels in the render registry and, on request, lists those in rendered scenes and
 * computes where each one sits.
 */
#include "engine/Rendering/WorldLabel.h"

#include "engine/Core/Transform.h"
#include "engine/Rendering/Detail/RenderRegistry.h"

namespace engine {

void WorldLabel::OnEnable() {
    detail::RenderRegistry::Get().labels.Add(this);
}
void WorldLabel::OnDisable() {
    detail::RenderRegistry::Get().labels.Remove(this);
}

Vec3 WorldLabel::WorldPosition() const {
    // A non-finite offset counts as zero, leaving the label at the object's own position.
    return GetTransform().Position() + (IsFinite(offset) ? offset : Vec3(0.0f));
}

std::vector<WorldLabel*> WorldLabel::All() {
    std::vector<WorldLabel*> out;
    for (WorldLabel* l : detail::RenderRegistry::Get().labels.Items()) {
        if (detail::RenderRegistry::InRenderedScene(*l)) out.push_back(l);
    }
    return out;
}

}  // namespace engine
