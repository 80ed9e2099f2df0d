#pragma once
// A flat mark laid on a surface: blood, scorch marks, bullet holes. The decal is a square in
// its object's x-y plane, `size` metres across (times the object's scale), facing back along
// the object's forward axis: point forward into the surface. It is drawn after opaque
// geometry, blended by its alpha and pulled slightly towards the camera so it never fights
// the surface it lies on; a lit material takes the sun, shadows and ambient light of the spot.
// Decals cast no shadows. Decals sharing a material are drawn in one instanced call.
#include <memory>

#include "engine/Core/Component.h"
#include "engine/Rendering/Bounds.h"
#include "engine/Rendering/Material.h"

namespace engine {

namespace detail {
template <typename T>
class SlotList;
}

class Decal : public Component {
public:
    Decal() = default;
    explicit Decal(std::shared_ptr<Material> mat, const Vec2& sz = Vec2(1.0f))
        : material(std::move(mat)), size(sz) {}

    // A decal without a material is not drawn.
    std::shared_ptr<Material> material;
    Vec2 size{1.0f, 1.0f};

    void OnEnable() override;
    void OnDisable() override;

    // The quad's placement: object transform times the size (clamped to 0..1000 m).
    Mat4 QuadMatrix() const;
    Bounds GetBounds() const;

private:
    friend class detail::SlotList<Decal>;
    int renderSlot_ = -1;
};

}  // namespace engine
