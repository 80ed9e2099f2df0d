/*
 * Builds an arrowhead with a notched rear inside the element's rectangle, its insets being
 * fractions of the width or height.
 */
#include "game/UI/Map/MapTriangleGraphic.h"

#include <algorithm>

#include "engine/UI/RectTransform.h"

namespace game {

void MapTriangleGraphic::BuildMesh(std::vector<engine::Vec2>& outVertices, std::vector<engine::Color>& outColors,
                                   std::vector<std::uint32_t>& outTriangles) const {
    const engine::UiRect r = GetRectTransform().Rect();
    const float w = r.width;
    const float h = r.height;
    const float tipY = r.y + h - h * topInset;
    const float rearY = r.y + h * rearInset;
    const engine::Vec2 tip{r.x + w * 0.5f, tipY};
    const engine::Vec2 rearRight{r.x + w - w * sideInset, rearY};
    // With no insets, height 100 and depth 0.25 the notch lies 25 above the rear; depth 0 gives a
    // plain triangle.
    const engine::Vec2 notch{r.x + w * 0.5f, rearY + (tipY - rearY) * std::clamp(rearNotchDepth, 0.0f, 1.0f)};
    const engine::Vec2 rearLeft{r.x + w * sideInset, rearY};
    outVertices = {tip, rearRight, notch, rearLeft};
    outColors.assign(4, engine::Color::White);
    // Two triangles sharing the tip-to-notch edge.
    outTriangles = {0, 1, 2, 0, 2, 3};
}

}  // namespace game
