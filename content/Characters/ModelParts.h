#pragma once
// Small helpers the content models (characters, cars, weapons) are made of: shapes on the
// shared primitive meshes with flat-coloured materials. One material per colour and shader is
// shared by every part of that colour, and parts reuse the engine's primitive meshes, so the
// renderer draws all parts of a kind in one instanced batch whatever their size. Recolour a
// single part through MeshRenderer::GetMaterial (its own copy), never the shared material.
#include <memory>
#include <string>

#include "engine/Core/Math.h"
#include "engine/Rendering/Material.h"
#include "engine/Rendering/Mesh.h"

namespace engine {
class Object;
class MeshRenderer;
class Transform;
}  // namespace engine

namespace content {

// The shared flat material of a colour (same colour and kind give the same material).
std::shared_ptr<engine::Material> FlatMaterial(const engine::Color& color,
                                               engine::ShaderKind kind = engine::ShaderKind::Lit,
                                               float smoothness = 0.15f);

enum class PartShape { Box, Sphere, Capsule, Cylinder };
const std::shared_ptr<const engine::Mesh>& PartMesh(PartShape shape);

// A child of `parent` named `name`, placed at `position` (parent space) with `rotation`, showing
// `shape` stretched to `size` metres (full extents on each axis), drawn with `material`.
engine::MeshRenderer* AddPart(engine::Object& parent, std::string name, PartShape shape,
                              const engine::Vec3& position, const engine::Vec3& size,
                              const std::shared_ptr<engine::Material>& material,
                              const engine::Quat& rotation = engine::QuatIdentity());
// The same with a flat material of `color`.
engine::MeshRenderer* AddPart(engine::Object& parent, std::string name, PartShape shape,
                              const engine::Vec3& position, const engine::Vec3& size,
                              const engine::Color& color,
                              const engine::Quat& rotation = engine::QuatIdentity());

// An empty child (a marker or a pivot) at a local pose.
engine::Object* AddPoint(engine::Object& parent, std::string name, const engine::Vec3& position,
                         const engine::Quat& rotation = engine::QuatIdentity());

// Multiplies the colour's rgb by `factor` (alpha kept), clamped to [0,1].
engine::Color Shade(const engine::Color& color, float factor);

}  // namespace content
