#pragma once
// 2D geometry drawn over the 3D scene: the UI's images, glyphs and custom meshes, the console,
// debug overlays. Positions are in pixels of the drawable from its bottom-left corner (y up),
// like screen points. Every vertex carries a texture coordinate and a tint colour (straight
// alpha); triangles are alpha blended in the order they were added, without depth. A null
// texture draws plain colour. An optional clip rectangle (pixels, bottom-left origin) limits
// what a run of triangles may touch.
// Runs with the same texture and clip are merged, so a screen of widgets sharing one atlas
// costs one draw call.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Core/Math.h"
#include "engine/Rendering/Sprite.h"
#include "engine/Rendering/Texture2D.h"

namespace engine {

struct UiVertex {
    Vec2 position;
    Vec2 uv;
    Color color;
};

struct UiClipRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const UiClipRect&, const UiClipRect&) = default;
};

struct UiDrawCommand {
    std::shared_ptr<const Texture2D> texture;  // null: white
    std::optional<UiClipRect> clip;
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
};

class UiDrawList {
public:
    // A rectangle (pixels) with the texture's uv rectangle (uvMin bottom-left, uvMax top-right).
    void AddQuad(const PixelRect& rect, const Color& color,
                 std::shared_ptr<const Texture2D> texture = nullptr, const Vec2& uvMin = Vec2(0.0f),
                 const Vec2& uvMax = Vec2(1.0f));
    void AddSprite(const PixelRect& rect, const Sprite& sprite, const Color& color = Color::White);
    // Any triangles (custom mesh graphics): indices into `vertices`, three per triangle. Lists
    // with an index out of range or a non-finite vertex are refused (false).
    bool AddTriangles(const std::vector<UiVertex>& vertices, const std::vector<std::uint32_t>& indices,
                      std::shared_ptr<const Texture2D> texture = nullptr);
    // Appends another list (its clips kept).
    void Append(const UiDrawList& other);

    // Clips what is added until the matching PopClip; nested clips intersect.
    void PushClip(const UiClipRect& rect);
    void PopClip();

    void Clear();
    bool Empty() const { return indices_.empty(); }

    const std::vector<UiVertex>& Vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& Indices() const { return indices_; }
    const std::vector<UiDrawCommand>& Commands() const { return commands_; }
    size_t TriangleCount() const { return indices_.size() / 3; }

private:
    UiDrawCommand& CommandFor(const std::shared_ptr<const Texture2D>& texture);

    std::vector<UiVertex> vertices_;
    std::vector<std::uint32_t> indices_;
    std::vector<UiDrawCommand> commands_;
    std::vector<UiClipRect> clips_;
};

}  // namespace engine
