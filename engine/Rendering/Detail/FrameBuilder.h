#pragma once
// Internal to the rendering module: turns the live rendering components into a FramePlan for
// every enabled camera: frustum culling, instanced batches by mesh and shader state, the sun's
// shadow volume and casters, decals, transparent surfaces back to front, and the CPU-built
// geometry of lines, trails, particles and debug lines. Also fills the frame statistics.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/Rendering/Detail/FramePlan.h"
#include "engine/Rendering/RenderStats.h"

namespace engine {
class Scene;
class Material;
class MeshRenderer;
class Light;
struct RenderSettings;
}  // namespace engine

namespace engine::detail {

class FrameBuilder {
public:
    struct Input {
        Scene* active = nullptr;
        int width = 1, height = 1;
        std::uint64_t frameIndex = 0;
        int shadowMapSize = 2048;
        std::vector<const UiDrawList*> overlays;
    };

    void Build(const Input& input, FramePlan& plan, RenderStats& stats);

private:
    struct Item {
        const MeshRenderer* renderer;
        const Material* material;
        const Mesh* mesh;
        std::uint64_t textureId;
        float distance;
    };

    void BuildView(const Camera& camera, const Input& input, FramePlan& plan, RenderStats& stats);
    void BuildShadows(const Camera& camera, const RenderSettings& settings, const Light& sun,
                      int shadowMapSize, FramePlan& plan, ViewPlan& view, RenderStats& stats);
    void BuildDecals(const Camera& camera, const Frustum& frustum, FramePlan& plan, ViewPlan& view);
    void BuildEffects(const Camera& camera, const Frustum& frustum, FramePlan& plan, ViewPlan& view,
                      RenderStats& stats);
    void BuildDebugLines(FramePlan& plan, ViewPlan& view);
    bool MeshUsable(const Mesh& mesh);
    void RefreshOrder();
    void AddBatches(std::vector<Item>& items, bool sortByState, FramePlan& plan, std::vector<MeshBatch>& out);
    static const Light* FindSun(const RenderSettings& settings);
    static bool HiddenByLaterCamera(const std::vector<Camera*>& cameras, size_t index);

    // Mesh id -> (version checked, valid), so each mesh version is validated once.
    std::unordered_map<std::uint64_t, std::pair<std::uint64_t, bool>> meshValidity_;
    std::vector<Item> opaque_, lowDetail_, transparent_, casters_, lowCasters_;
    // Every registered mesh renderer, in batch order (see RefreshOrder).
    std::vector<MeshRenderer*> order_;
    std::uint64_t orderVersion_ = 0;
    bool orderValid_ = false;
};

}  // namespace engine::detail
