#pragma once
// Render meshes of the city, made from the layout: the ground (roads, sidewalk slabs with their
// curbs, lots, the park, the plaza, floors of the open rooms, the grass around the city), the
// painted markings, one merged mesh per block for its buildings (walls, roofs, windows, doors,
// signs) and one shared mesh per kind of street prop. Colours are vertex colours, so the whole
// city draws with one white lit material. Metres, y up; meshes are in world space except the
// prop meshes, which stand on their own origin.
#include <memory>
#include <vector>

#include "content/World/CityLayout.h"
#include "engine/Rendering/Mesh.h"

namespace content {

std::shared_ptr<engine::Mesh> MakeGroundMesh(const CityLayout& city);
std::shared_ptr<engine::Mesh> MakeMarkingsMesh(const CityLayout& city);
// Buildings, fences, the fountain and other solids of one block (the city edge for block -1).
std::shared_ptr<engine::Mesh> MakeBlockMesh(const CityLayout& city, int block);
// The shop windows on the street facade of a building, as (u0, u1) spans along it (facade
// coordinates); they stand from ShopWindowBottom to ShopWindowTop above the curb. None for a
// building without a shopfront.
std::vector<engine::Vec2> ShopWindowSpans(const Building& building);
constexpr float ShopWindowBottom = 0.5f;
constexpr float ShopWindowTop = 2.6f;
// A prop of this kind standing on its origin, facing +z (shared by every prop of the kind).
std::shared_ptr<const engine::Mesh> PropMesh(PropKind kind);
// A door leaf in its pivot's space: from the hinge (origin) along +x, standing on y = 0, centred
// on z = 0, with handles on both faces and a glass pane for shop doors.
std::shared_ptr<engine::Mesh> MakeDoorMesh(const DoorData& door, bool glazed);

}  // namespace content
