#pragma once
// The navigation areas of the city and their default costs for people on foot. Sidewalks,
// crosswalks and the plaza cost the walked length; the park a little more; the road ten times
// its length, so pedestrians cross at the crosswalks; open ground inside the blocks ("User 4
// Block", where world money lies) costs 45 so nobody cuts through courtyards. Apply() names the
// areas and sets the costs; it is process-wide and may run again at every scene load.
#include "content/World/CityLayout.h"

namespace content {

struct NavAreas {
    static constexpr int Sidewalk = 3;
    static constexpr int Block = 4;  // "User 4 Block"
    static constexpr int Crosswalk = 5;
    static constexpr int Road = 6;
    static constexpr int Park = 7;
    static constexpr int Plaza = 8;
    static constexpr int Interior = 9;
    static constexpr int Yard = 10;

    static constexpr float BlockCost = 45.0f;
    static constexpr float RoadCost = 10.0f;

    static constexpr int Bit(int area) { return 1 << area; }
    // Where pedestrians may spawn: walkways, the park, the plaza.
    static constexpr int PedestrianSpawnMask = (1 << Sidewalk) | (1 << Crosswalk) | (1 << Park) | (1 << Plaza);

    static void Apply();
    static int ForSurface(SurfaceKind kind);
};

}  // namespace content
