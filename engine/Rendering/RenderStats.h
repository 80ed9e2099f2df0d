#pragma once
// Figures of the last rendered frame. Draw calls count every draw the GPU is given (shadow
// map, sky, mesh batches, decals, effects, debug lines, overlay runs); the null renderer
// counts the same draws it would have made, so headless runs report real figures.
#include <cstdint>

namespace engine {

struct RenderStats {
    int drawCalls = 0;
    int shadowDrawCalls = 0;   // part of drawCalls
    long long triangles = 0;   // all passes
    int instances = 0;         // mesh and decal instances drawn by cameras
    int batches = 0;           // instanced mesh draws by cameras
    int visibleRenderers = 0;  // mesh renderers inside a camera's view (summed over cameras)
    int culledRenderers = 0;   // mesh renderers outside it
    int shadowCasters = 0;
    int cameras = 0;
    int hiddenCameras = 0;  // enabled cameras not drawn: a later one clears all of their viewport
    int particles = 0;    // particles drawn
    int effectDraws = 0;  // line, trail and particle draws
    int overlayTriangles = 0;
    std::int64_t framesRendered = 0;
};

}  // namespace engine
