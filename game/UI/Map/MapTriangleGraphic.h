#pragma once
// The player's arrow on the map: a notched triangle drawn in its rectangle, tip up, in the
// graphic's colour. The insets are fractions of the rectangle; the notch is cut into the rear
// edge by rearNotchDepth (0..1) of the way towards the tip.
#include "engine/UI/CustomMeshGraphic.h"

namespace game {

class MapTriangleGraphic : public engine::CustomMeshGraphic {
public:
    float sideInset = 0.12f;
    float rearInset = 0.06f;
    float topInset = 0.02f;
    float rearNotchDepth = 0.35f;

protected:
    void BuildMesh(std::vector<engine::Vec2>& outVertices, std::vector<engine::Color>& outColors,
                   std::vector<std::uint32_t>& outTriangles) const override;
};

}  // namespace game
