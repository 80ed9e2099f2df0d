#pragma once
// The generation passes behind CityLayout::Generate, in the order they run. Private to the city
// generator and its tests.
#include "content/World/CityLayout.h"
#include "engine/Core/Random.h"

namespace content::detail {

// Roads, intersections, crosswalks, sidewalks, lane markings, the city edge and the blocks'
// outlines. Fixed by the plan; uses no random numbers.
void BuildStreets(CityLayout& city);
// Lots: buildings (with rooms, special buildings and shops), alleys, courtyards, the park, the
// plaza and the police yard.
void BuildBlocks(CityLayout& city, engine::Random& rng);
// Street furniture, pedestrian points of interest, population zones and named points.
void BuildStreetLife(CityLayout& city, engine::Random& rng);
// Lane waypoints with their links, routes and traffic zones.
void BuildTraffic(CityLayout& city);

// Adds a solid box covering `rect` from y0 to y1.
void AddSolid(CityLayout& city, const RectXZ& rect, float y0, float y1, SolidKind kind, int building = -1);
void AddSurface(CityLayout& city, const RectXZ& rect, float top, SurfaceKind kind, int block = -1);

// A rectangle inside a footprint in facade coordinates: u runs along the street facade from its
// low-coordinate end, v runs from the facade into the building.
RectXZ FacadeRect(const RectXZ& footprint, Side street, float u0, float u1, float v0, float v1);
// A point in the same coordinates (v may be negative: in front of the facade).
engine::Vec2 FacadePoint(const RectXZ& footprint, Side street, float u, float v);
// Length of the facade on the street side and depth of the footprint behind it.
float FacadeLength(const RectXZ& footprint, Side street);
float FacadeDepth(const RectXZ& footprint, Side street);

}  // namespace content::detail
