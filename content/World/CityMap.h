#pragma once
// The top-down picture of the city for the world map, drawn from the same layout as the city:
// roads, crosswalks, sidewalks, lots, the park, the plaza, buildings (the hospital with a red
// cross, the police station in blue) and trees. Pixels are RGBA8, row 0 is the northern edge
// (largest z) and column 0 the western edge (smallest x), so the picture shows the city as seen
// from above with north up. worldMin / worldMax are the world (x, z) of the picture's lower-left
// and upper-right corners: the bounds the map view maps positions with.
#include <cstdint>
#include <vector>

#include "content/World/CityLayout.h"

namespace content {

struct CityMapPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    engine::Vec2 worldMin{0};
    engine::Vec2 worldMax{0};

    // Colour of a pixel (transparent black outside the picture).
    engine::Color PixelAt(int x, int y) const;
    // The pixel that shows world point (x, z); false outside the picture.
    bool WorldToPixel(engine::Vec2 xz, int& px, int& py) const;
};

// Draws the city into a square picture of `size` pixels a side (clamped to 16..2048).
CityMapPicture DrawCityMap(const CityLayout& city, int size = 512);

}  // namespace content
