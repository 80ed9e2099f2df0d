#pragma once
// Draws a mesh with a material at its object's transform, read every frame (so renderers on
// animated bones follow them). Renderers that share a mesh and a material's shader state are
// drawn together in one instanced call; colours and surface values come per instance, so a
// renderer with its own material instance still batches with its neighbours.
// GetMaterial() gives the renderer its own copy of the shared material on first use (later
// calls return the same copy); SharedMaterial() is what it draws with. Without a material the
// renderer draws with a plain grey lit one.
#include <cstdint>
#include <memory>

#include "engine/Core/Component.h"
#include "engine/Rendering/Bounds.h"
#include "engine/Rendering/Material.h"
#include "engine/Rendering/Mesh.h"

namespace engine {

namespace detail {
template <typename T>
class SlotList;
class FrameBuilder;
}  // namespace detail

class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    MeshRenderer(std::shared_ptr<const Mesh> mesh, std::shared_ptr<Material> material)
        : mesh_(std::move(mesh)), material_(std::move(material)) {}

    bool castShadows = true;
    bool receiveShadows = true;

    void OnEnable() override;
    void OnDisable() override;

    const std::shared_ptr<const Mesh>& GetMesh() const { return mesh_; }
    void SetMesh(std::shared_ptr<const Mesh> mesh) { mesh_ = std::move(mesh); }

    const std::shared_ptr<Material>& SharedMaterial() const { return material_; }
    // Replaces the material (dropping a copy made by GetMaterial).
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // This renderer's own material, copied from the shared one (or a new lit one) on first use.
    Material& GetMaterial();
    bool HasOwnMaterial() const { return ownMaterial_; }

    // World-space box around the mesh as placed now; empty at the object's position without a mesh.
    Bounds GetBounds() const;
    Bounds LocalBounds() const;

    // True when a camera drew it in the last rendered frame.
    bool WasVisible() const;

    // The material used when a renderer has none.
    static const std::shared_ptr<Material>& DefaultMaterial();

private:
    friend class detail::SlotList<MeshRenderer>;
    friend class detail::FrameBuilder;

    std::shared_ptr<const Mesh> mesh_;
    std::shared_ptr<Material> material_;
    bool ownMaterial_ = false;
    int renderSlot_ = -1;
    // World bounds cache, keyed by what they depend on.
    mutable Bounds cachedBounds_;
    mutable std::uint64_t cachedTransformVersion_ = 0;
    mutable std::uint64_t cachedMeshId_ = 0;
    mutable std::uint64_t cachedMeshVersion_ = 0;
    std::uint64_t visibleFrame_ = 0;
};

}  // namespace engine
