#pragma once
// The triangles a graphic draws, in its local rectangle coordinates (or, once the UI renderer
// has placed them, in screen pixels). Runs of triangles share one texture; a run without a
// texture is plain colour (drawn with a white texture). Colours are straight alpha.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Core/Math.h"
#include "engine/Rendering/Texture2D.h"
#include "engine/Rendering/UiDrawList.h"

namespace engine {

struct UiMeshRun {
    std::shared_ptr<const Texture2D> texture;  // null: plain colour
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
};

class UiMesh {
public:
    void Clear() {
        vertices_.clear();
        indices_.clear();
        runs_.clear();
    }
    // Triangles added from now on sample this texture.
    void SetTexture(std::shared_ptr<const Texture2D> texture) {
        if (!runs_.empty() && runs_.back().texture == texture) return;
        if (!runs_.empty() && runs_.back().indexCount == 0) {
            runs_.back().texture = std::move(texture);
            return;
        }
        runs_.push_back({std::move(texture), static_cast<std::uint32_t>(indices_.size()), 0});
    }
    std::uint32_t AddVertex(Vec2 position, Vec2 uv, Color color) {
        vertices_.push_back({position, uv, color});
        return static_cast<std::uint32_t>(vertices_.size() - 1);
    }
    // Indices are absolute (as returned by AddVertex).
    void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        if (runs_.empty()) runs_.push_back({nullptr, static_cast<std::uint32_t>(indices_.size()), 0});
        indices_.push_back(a);
        indices_.push_back(b);
        indices_.push_back(c);
        runs_.back().indexCount += 3;
    }
    // An axis-aligned quad.
    void AddQuad(Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, Color color) {
        std::uint32_t a = AddVertex(min, uvMin, color);
        std::uint32_t b = AddVertex({min.x, max.y}, {uvMin.x, uvMax.y}, color);
        std::uint32_t c = AddVertex(max, uvMax, color);
        std::uint32_t d = AddVertex({max.x, min.y}, {uvMax.x, uvMin.y}, color);
        AddTriangle(a, b, c);
        AddTriangle(c, d, a);
    }

    const std::vector<UiVertex>& Vertices() const { return vertices_; }
    std::vector<UiVertex>& MutableVertices() { return vertices_; }
    const std::vector<std::uint32_t>& Indices() const { return indices_; }
    const std::vector<UiMeshRun>& Runs() const { return runs_; }
    bool Empty() const { return indices_.empty(); }

private:
    std::vector<UiVertex> vertices_;
    std::vector<std::uint32_t> indices_;
    std::vector<UiMeshRun> runs_;
};

}  // namespace engine
