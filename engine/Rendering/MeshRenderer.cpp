/*
 * Connects a renderer to the render registry while it is enabled, and manages its material and its
 * cached world bounds. The material is shared until GetMaterial clones it, and ownMaterial_
 * records which of the two material_ holds.
 */
#include "engine/Rendering/MeshRenderer.h"

#include "engine/Core/Transform.h"
#include "engine/Rendering/Detail/RenderRegistry.h"
#include "engine/Rendering/Renderer.h"

namespace engine {

void MeshRenderer::OnEnable() {
    detail::RenderRegistry::Get().meshRenderers.Add(this);
}
void MeshRenderer::OnDisable() {
    detail::RenderRegistry::Get().meshRenderers.Remove(this);
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    material_ = std::move(material);
    // Makes the next GetMaterial clone again instead of editing the shared material.
    ownMaterial_ = false;
}

Material& MeshRenderer::GetMaterial() {
    if (!ownMaterial_) {
        material_ =
            material_ ? material_->Clone() : Material::Create(ShaderKind::Lit, Color::Gray, "Default");
        material_->name += " (Instance)";
        ownMaterial_ = true;
    }
    return *material_;
}

const std::shared_ptr<Material>& MeshRenderer::DefaultMaterial() {
    static const std::shared_ptr<Material> m =
        Material::Create(ShaderKind::Lit, Color{0.7f, 0.7f, 0.7f, 1.0f}, "Default");
    return m;
}

Bounds MeshRenderer::LocalBounds() const {
    return mesh_ ? mesh_->LocalBounds() : Bounds();
}

Bounds MeshRenderer::GetBounds() const {
    const Transform& t = GetTransform();
    std::uint64_t meshId = mesh_ ? mesh_->Id() : 0;
    std::uint64_t meshVersion = mesh_ ? mesh_->Version() : 0;
    // The id is compared as well as the version because different meshes can have equal version
    // numbers; each starts at 1.
    if (t.Version() != cachedTransformVersion_ || meshId != cachedMeshId_ ||
        meshVersion != cachedMeshVersion_) {
        cachedBounds_ = mesh_ ? mesh_->LocalBounds().Transformed(t.LocalToWorldMatrix())
                              : Bounds(t.Position(), Vec3(0.0f));
        cachedTransformVersion_ = t.Version();
        cachedMeshId_ = meshId;
        cachedMeshVersion_ = meshVersion;
    }
    return cachedBounds_;
}

// False without a current renderer. Frame 0 stands for not drawn yet, so a new renderer does not
// match a frame index of 0.
bool MeshRenderer::WasVisible() const {
    Renderer* r = Renderer::Current();
    return r && visibleFrame_ != 0 && visibleFrame_ == r->FrameIndex();
}

}  // namespace engine
