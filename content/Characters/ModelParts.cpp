/*
 * Builds models out of primitive shapes: each part is a child object with a local pose, a scale
 * and a renderer on a shared mesh and material. The colour overload of AddPart takes its material
 * from FlatMaterial and passes it to the material overload. The material cache keeps its entries
 * until the program ends.
 */
#include "content/Characters/ModelParts.h"

#include <cmath>
#include <map>
#include <tuple>

#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Rendering/MeshRenderer.h"

namespace content {

using namespace engine;

std::shared_ptr<Material> FlatMaterial(const Color& color, ShaderKind kind, float smoothness) {
    // Keyed by the colour rounded to 1/1000, which is finer than any two content colours differ.
    using Key = std::tuple<int, int, int, int, int, int>;
    static std::map<Key, std::shared_ptr<Material>> cache;
    // Non-finite input counts as 0 and the range stops at 4, because lround has no dependable
    // result for a NaN or a huge value. 0.46 becomes 460.
    auto q = [](float v) {
        return static_cast<int>(std::lround(Clamp(IsFinite(v) ? v : 0.0f, 0.0f, 4.0f) * 1000.0f));
    };
    const Key key{q(color.r), q(color.g), q(color.b), q(color.a), static_cast<int>(kind), q(smoothness)};
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    // The material takes the exact colour of the first request; later ones that round to the same
    // key share it.
    auto m = Material::Create(kind, color, "Flat");
    if (kind == ShaderKind::Lit) m->SetFloat("_Smoothness", Clamp01(smoothness));
    cache.emplace(key, m);
    return m;
}

const std::shared_ptr<const Mesh>& PartMesh(PartShape shape) {
    switch (shape) {
        case PartShape::Sphere:
            return Mesh::Sphere();
        case PartShape::Capsule:
            return Mesh::Capsule();
        case PartShape::Cylinder:
            return Mesh::Cylinder();
        case PartShape::Box:
            break;
    }
    return Mesh::Cube();
}

MeshRenderer* AddPart(Object& parent, std::string name, PartShape shape, const Vec3& position,
                      const Vec3& size, const std::shared_ptr<Material>& material, const Quat& rotation) {
    Object* o = parent.GetScene().CreateObject(std::move(name), &parent.GetTransform());
    // The layer is copied once, at creation, so the parent's layer must be set before its parts
    // are added.
    o->SetLayer(parent.Layer());
    o->GetTransform().SetLocalPose(position, rotation);
    // The unit primitives: cube and sphere are 1 m across, capsule and cylinder 1 m wide, 2 m tall.
    const bool tall = shape == PartShape::Capsule || shape == PartShape::Cylinder;
    // A capsule of 1.8 m gets a y scale of 0.9.
    o->GetTransform().SetLocalScale(tall ? Vec3(size.x, size.y * 0.5f, size.z) : size);
    return o->AddComponent<MeshRenderer>(PartMesh(shape), material);
}

MeshRenderer* AddPart(Object& parent, std::string name, PartShape shape, const Vec3& position,
                      const Vec3& size, const Color& color, const Quat& rotation) {
    return AddPart(parent, std::move(name), shape, position, size, FlatMaterial(color), rotation);
}

Object* AddPoint(Object& parent, std::string name, const Vec3& position, const Quat& rotation) {
    Object* o = parent.GetScene().CreateObject(std::move(name), &parent.GetTransform());
    o->SetLayer(parent.Layer());
    o->GetTransform().SetLocalPose(position, rotation);
    return o;
}

// A factor above 1 lightens: 0.8 times 1.5 would be 1.2 and is cut to 1.
Color Shade(const Color& c, float f) {
    return {Clamp01(c.r * f), Clamp01(c.g * f), Clamp01(c.b * f), c.a};
}

}  // namespace content
