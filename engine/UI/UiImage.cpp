/*
 * Builds an image's single quad from its rectangle, sprite and fill settings. DrawRect picks the
 * area, shrunk when the aspect is kept, and PopulateMesh then cuts that area for filled images.
 * Native and preferred size share one conversion from sprite pixels to UI units.
 */
#include "engine/UI/UiImage.h"

#include "engine/UI/RectTransform.h"

namespace engine {
namespace {

// Sprite size in UI units: pixels at 100 pixels per unit, like the sprites' default.
Vec2 SpriteUiSize(const Sprite& sprite) {
    float ppu = sprite.PixelsPerUnit();
    // A 64 pixel sprite at 50 pixels per unit becomes 128 UI units; an unusable value falls back
    // to scale 1.
    float scale = IsFinite(ppu) && ppu > 0.0f ? 100.0f / ppu : 1.0f;
    return Vec2(sprite.Rect().width, sprite.Rect().height) * scale;
}

}  // namespace

float UiImage::FillAmount() const {
    return IsFinite(fillAmount) ? Clamp01(fillAmount) : 0.0f;
}

UiRect UiImage::DrawRect() const {
    RectTransform& rt = GetRectTransform();
    UiRect r = rt.Rect();
    if (!preserveAspect || !sprite) return r;
    Vec2 size = SpriteUiSize(*sprite);
    if (size.x <= 0.0f || size.y <= 0.0f || r.width <= 0.0f || r.height <= 0.0f) return r;
    float spriteRatio = size.x / size.y;
    float rectRatio = r.width / r.height;
    Vec2 pivot = rt.Pivot();
    // The sprite is relatively wider, so width stays and height shrinks. A 200 x 100 sprite in a
    // 100 x 100 rectangle becomes 50 high, and pivot.y 0.5 lifts it by 25.
    if (spriteRatio > rectRatio) {
        float oldHeight = r.height;
        r.height = r.width / spriteRatio;
        r.y += (oldHeight - r.height) * pivot.y;
    } else {
        float oldWidth = r.width;
        r.width = r.height * spriteRatio;
        r.x += (oldWidth - r.width) * pivot.x;
    }
    return r;
}

void UiImage::SetNativeSize() {
    if (!sprite) return;
    RectTransform& rt = GetRectTransform();
    // Bringing the anchors together first makes the size delta the full size, independent of the
    // parent's.
    rt.SetAnchorMax(rt.AnchorMin());
    rt.SetSizeDelta(SpriteUiSize(*sprite));
}

void UiImage::PopulateMesh(UiMesh& mesh, const UiMeshContext&) const {
    UiRect r = DrawRect();
    Vec2 uvMin(0.0f), uvMax(1.0f);
    if (sprite) {
        uvMin = sprite->UvMin();
        uvMax = sprite->UvMax();
        mesh.SetTexture(sprite->Texture());
    } else {
        mesh.SetTexture(nullptr);
    }
    Vec2 min = r.Min(), max = r.Max();
    if (type == Type::Filled) {
        float fill = FillAmount();
        if (fill <= 0.0f) return;
        int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
        float extent = (max[axis] - min[axis]) * fill;
        // Texture coordinates are cut by the same fraction as the rectangle, so the picture is
        // cropped, not squeezed. At fill 0.25, a 200 wide image from origin 1 keeps its last 50
        // units.
        float uvExtent = (uvMax[axis] - uvMin[axis]) * fill;
        if (fillOrigin == 0) {
            max[axis] = min[axis] + extent;
            uvMax[axis] = uvMin[axis] + uvExtent;
        } else {
            min[axis] = max[axis] - extent;
            uvMin[axis] = uvMax[axis] - uvExtent;
        }
    }
    mesh.AddQuad(min, max, uvMin, uvMax, SafeColor());
}

bool UiImage::HitTest(Vec2 localPoint) const {
    // Tests the full rectangle, so the empty part of a bar or the margins left by preserveAspect
    // still take hits.
    return GetRectTransform().Rect().Contains(localPoint);
}

float UiImage::PreferredSize(int axis) const {
    if (!sprite) return 0.0f;
    return SpriteUiSize(*sprite)[axis];
}

}  // namespace engine
