#pragma once
// The painted parts of a car: each slot names a renderer and which of its materials is the
// paint. ApplyPaint puts one paint material on every slot whose index is valid, leaving slots
// that already carry it alone. Empty by default: a car without slots keeps its look.
#include <memory>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"

namespace engine {
class Material;
class MeshRenderer;
}  // namespace engine

namespace game {

class VehiclePaintTarget : public engine::Component {
public:
    struct PaintSlot {
        engine::Ref<engine::MeshRenderer> renderer;
        int materialIndex = 0;
    };

    std::vector<PaintSlot> targets;

    // Returns how many slots changed.
    int ApplyPaint(const std::shared_ptr<engine::Material>& material);
};

}  // namespace game
