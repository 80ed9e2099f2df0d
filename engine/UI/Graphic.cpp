/*
 * Gives drawable elements their default look and pointer area: the object's rectangle, fetched
 * through EnsureRectTransform, is both the untextured quad that gets drawn and the region HitTest
 * accepts.
 */
#include "engine/UI/Graphic.h"

#include "engine/UI/Canvas.h"
#include "engine/UI/RectTransform.h"

namespace engine {

void Graphic::Awake() {
    EnsureRectTransform(GetObject());
}

RectTransform& Graphic::GetRectTransform() const {
    return EnsureRectTransform(GetObject());
}

Canvas* Graphic::GetCanvas() const {
    return GetRectTransform().GetCanvas();
}

Color Graphic::SafeColor() const {
    // Infinity of either sign also reads as 1, while a finite -0.5 clamps to 0.
    auto channel = [](float v) { return IsFinite(v) ? Clamp01(v) : 1.0f; };
    return {channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
}

void Graphic::PopulateMesh(UiMesh& mesh, const UiMeshContext&) const {
    UiRect r = GetRectTransform().Rect();
    mesh.SetTexture(nullptr);
    mesh.AddQuad(r.Min(), r.Max(), Vec2(0.0f), Vec2(1.0f), SafeColor());
}

bool Graphic::HitTest(Vec2 localPoint) const {
    return GetRectTransform().Rect().Contains(localPoint);
}

}  // namespace engine
