/*
 * Gathers 2D geometry into shared vertex and index arrays, with commands that each cover one
 * contiguous run of indices. The adding methods check their input, get a command from CommandFor,
 * append geometry and then grow that command's indexCount. The top of the clip stack is copied
 * into a command when geometry is added, so later pushes and pops don't alter earlier commands.
 */
#include "engine/Rendering/UiDrawList.h"

#include <algorithm>

namespace engine {

UiDrawCommand& UiDrawList::CommandFor(const std::shared_ptr<const Texture2D>& texture) {
    std::optional<UiClipRect> clip;
    if (!clips_.empty()) clip = clips_.back();
    std::uint32_t at = static_cast<std::uint32_t>(indices_.size());
    if (!commands_.empty()) {
        // Just the last command may grow; extending an earlier one would break its contiguous run
        // and the drawing order.
        UiDrawCommand& last = commands_.back();
        if (last.texture == texture && last.clip == clip && last.firstIndex + last.indexCount == at)
            return last;
    }
    UiDrawCommand c;
    c.texture = texture;
    c.clip = clip;
    c.firstIndex = at;
    commands_.push_back(std::move(c));
    return commands_.back();
}

void UiDrawList::AddQuad(const PixelRect& r, const Color& color, std::shared_ptr<const Texture2D> texture,
                         const Vec2& uvMin, const Vec2& uvMax) {
    if (!IsFinite(Vec4(r.x, r.y, r.width, r.height)) || !IsFinite(uvMin) || !IsFinite(uvMax) ||
        !IsFinite(color.ToVec4())) {
        return;
    }
    // Must run before the indices are appended, because CommandFor takes the current index count
    // as a new command's start.
    UiDrawCommand& cmd = CommandFor(texture);
    std::uint32_t base = static_cast<std::uint32_t>(vertices_.size());
    vertices_.push_back({{r.x, r.y}, {uvMin.x, uvMin.y}, color});
    vertices_.push_back({{r.x + r.width, r.y}, {uvMax.x, uvMin.y}, color});
    vertices_.push_back({{r.x + r.width, r.y + r.height}, {uvMax.x, uvMax.y}, color});
    vertices_.push_back({{r.x, r.y + r.height}, {uvMin.x, uvMax.y}, color});
    // Two triangles share the diagonal: with base 8 they are 8, 9, 10 and 8, 10, 11.
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    cmd.indexCount += 6;
}

void UiDrawList::AddSprite(const PixelRect& rect, const Sprite& sprite, const Color& color) {
    AddQuad(rect, color, sprite.Texture(), sprite.UvMin(), sprite.UvMax());
}

bool UiDrawList::AddTriangles(const std::vector<UiVertex>& vertices,
                              const std::vector<std::uint32_t>& indices,
                              std::shared_ptr<const Texture2D> texture) {
    if (indices.size() % 3 != 0) return false;
    // Both checks finish before anything is appended, so a refused list leaves this one unchanged.
    for (std::uint32_t i : indices) {
        if (i >= vertices.size()) return false;
    }
    for (const UiVertex& v : vertices) {
        if (!IsFinite(v.position) || !IsFinite(v.uv) || !IsFinite(v.color.ToVec4())) return false;
    }
    if (indices.empty()) return true;
    UiDrawCommand& cmd = CommandFor(texture);
    std::uint32_t base = static_cast<std::uint32_t>(vertices_.size());
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    for (std::uint32_t i : indices) indices_.push_back(base + i);
    cmd.indexCount += static_cast<std::uint32_t>(indices.size());
    return true;
}

void UiDrawList::Append(const UiDrawList& other) {
    std::uint32_t vbase = static_cast<std::uint32_t>(vertices_.size());
    std::uint32_t ibase = static_cast<std::uint32_t>(indices_.size());
    vertices_.insert(vertices_.end(), other.vertices_.begin(), other.vertices_.end());
    // Indices are shifted past the vertices already here: with 4 present, the other list's index 0
    // becomes 4.
    for (std::uint32_t i : other.indices_) indices_.push_back(vbase + i);
    for (UiDrawCommand c : other.commands_) {
        c.firstIndex += ibase;
        commands_.push_back(std::move(c));
    }
}

void UiDrawList::PushClip(const UiClipRect& rect) {
    UiClipRect r = rect;
    r.width = std::max(r.width, 0);
    r.height = std::max(r.height, 0);
    if (!clips_.empty()) {
        const UiClipRect& p = clips_.back();
        // Intersects with the enclosing clip: x 10, width 50 inside x 40, width 100 leaves x 40,
        // width 20. Rectangles that don't overlap get size 0, not a negative one.
        int x0 = std::max(r.x, p.x), y0 = std::max(r.y, p.y);
        int x1 = std::min(r.x + r.width, p.x + p.width), y1 = std::min(r.y + r.height, p.y + p.height);
        r = {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
    }
    clips_.push_back(r);
}

void UiDrawList::PopClip() {
    if (!clips_.empty()) clips_.pop_back();
}

void UiDrawList::Clear() {
    vertices_.clear();
    indices_.clear();
    commands_.clear();
    clips_.clear();
}

}  // namespace engine
