#pragma once
// Internal to the rendering module: one frame described without any GL, built by the
// FrameBuilder (culling, batching, effect geometry) and carried out by a backend. The null
// backend only counts it; the GL backend draws it. Everything referenced stays alive until
// the backend has finished with the frame (the plan holds shared pointers).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Core/Math.h"
#include "engine/Rendering/Camera.h"
#include "engine/Rendering/Mesh.h"
#include "engine/Rendering/Texture2D.h"
#include "engine/Rendering/UiDrawList.h"

namespace engine::detail {

// Per-instance values of an instanced mesh draw (128 bytes, in this order in the GPU buffer).
struct InstanceData {
    Mat4 model;
    Vec4 color;
    Vec4 emission;     // rgb added after lighting
    Vec4 surface;      // smoothness, metallic, receives shadows (0/1), unused
    Vec4 uvTransform;  // scale xy, offset zw
};
static_assert(sizeof(InstanceData) == 128);

enum class BlendMode { Opaque, Alpha, Additive };

struct MeshBatch {
    std::shared_ptr<const Mesh> mesh;
    std::shared_ptr<const Texture2D> texture;  // null: white
    bool lit = true;
    BlendMode blend = BlendMode::Opaque;
    bool doubleSided = false;
    bool decal = false;  // depth-tested, no depth writes, pulled towards the camera
    std::uint32_t firstInstance = 0;
    std::uint32_t instanceCount = 0;
};

// Camera-facing geometry made on the CPU (lines, trails, particles, debug lines).
struct DynVertex {
    Vec3 position;
    Vec2 uv;
    std::uint32_t color;  // RGBA8, r in the lowest byte
};
static_assert(sizeof(DynVertex) == 24);

struct DynamicDraw {
    std::shared_ptr<const Texture2D> texture;  // null: white
    BlendMode blend = BlendMode::Alpha;
    bool lines = false;  // GL_LINES instead of triangles
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
};

struct ShadowPlan {
    bool enabled = false;
    Mat4 lightViewProj{1.0f};
    float normalBias = 0.0f;  // metres along the normal before the shadow-map look-up
    float depthBias = 0.0f;   // in shadow-map depth units (0..1)
    float strength = 1.0f;
    std::vector<MeshBatch> casters;
};

struct ViewPlan {
    Mat4 view{1.0f}, projection{1.0f}, viewProjection{1.0f};
    Vec3 cameraPosition{0.0f};
    int viewportX = 0, viewportY = 0, viewportWidth = 1, viewportHeight = 1;
    CameraClear clear = CameraClear::Sky;
    Color background = Color::Black;
    ShadowPlan shadow;
    std::vector<MeshBatch> opaque;
    std::vector<MeshBatch> decals;
    std::vector<MeshBatch> transparent;  // back to front
    std::vector<DynamicDraw> effects;    // after transparent meshes
    DynamicDraw debugLines;              // indexCount 0: none
};

struct LightingPlan {
    bool hasSun = false;
    Vec3 sunDirection{0.0f, -1.0f, 0.0f};  // the way the light travels
    Vec3 sunColor{0.0f};                   // colour x intensity
    Vec3 ambientSky{0.5f}, ambientGround{0.3f};
    Vec3 skyTop{0.3f, 0.5f, 0.84f}, skyHorizon{0.7f, 0.8f, 0.9f}, skyGround{0.36f, 0.35f, 0.33f};
    int fogMode = 0;  // 0 off, 1 linear, 2 exponential, 3 exponential squared
    Vec3 fogColor{0.7f, 0.8f, 0.9f};
    float fogStart = 0.0f, fogEnd = 1.0f, fogDensity = 0.0f;
};

struct FramePlan {
    int width = 1, height = 1;  // drawable, pixels
    std::vector<InstanceData> instances;
    std::vector<DynVertex> dynVertices;
    std::vector<std::uint32_t> dynIndices;
    std::vector<ViewPlan> views;
    LightingPlan lighting;
    std::vector<const UiDrawList*> overlays;  // valid while the backend draws

    void Clear() {
        instances.clear();
        dynVertices.clear();
        dynIndices.clear();
        views.clear();
        overlays.clear();
        lighting = LightingPlan();
    }
};

inline std::uint32_t PackColor(const Color& c) {
    auto b = [](float v) -> std::uint32_t {
        if (!(v > 0.0f)) return 0;
        if (v >= 1.0f) return 255;
        return static_cast<std::uint32_t>(v * 255.0f + 0.5f);
    };
    return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

}  // namespace engine::detail
