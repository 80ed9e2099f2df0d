#pragma once
// The "NavTest" scene: a grid of city blocks (sidewalks raised by a kerb, buildings, parks and
// money plazas, roads with crosswalks at the corners) whose navmesh is built at load, and 100
// agents that walk between random points of it. Its state dump ("navTest") counts arrivals and
// agents that made no headway for more than 5 s.
#include <cstdint>

#include "engine/Navigation/NavMeshBuilder.h"

namespace content {

struct NavTestCity {
    int blocks = 6;               // per side
    float blockSize = 30.0f;      // m, kerb to kerb
    float roadWidth = 10.0f;      // m
    float sidewalkWidth = 3.0f;   // m
    float kerbHeight = 0.15f;     // m
    std::uint64_t seed = 1;

    float Extent() const { return static_cast<float>(blocks) * (blockSize + roadWidth); }
};

// The areas the city uses; SetUpNavTestAreas names them and sets their costs.
struct NavTestAreas {
    static constexpr int Sidewalk = 3;
    static constexpr int Road = 4;
    static constexpr int Crosswalk = 5;
    static constexpr int Park = 6;
    static constexpr int MoneyBlock = 7;  // "User 4 Block"
};
void SetUpNavTestAreas();

// The city as build input (what the scene's sources and modifiers add up to).
engine::NavMeshBuildInput MakeNavTestCityInput(const NavTestCity& city);

void RegisterNavTestScene();

}  // namespace content
