#include "game/Vehicles/VehiclePaintTarget.h"

#include "engine/Rendering/MeshRenderer.h"

namespace game {

int VehiclePaintTarget::ApplyPaint(const std::shared_ptr<engine::Material>& material) {
    if (!material) return 0;
    int changed = 0;
    for (const PaintSlot& slot : targets) {
        engine::MeshRenderer* r = slot.renderer.Get();
        // Our renderers draw with one material: index 0 is the only one in the list.
        if (!r || slot.materialIndex != 0) continue;
        if (r->SharedMaterial() == material) continue;
        r->SetSharedMaterial(material);
        ++changed;
    }
    return changed;
}

}  // namespace game
