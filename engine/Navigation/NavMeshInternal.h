#pragma once
// Private to engine/Navigation: what the builder, the queries and the crowd share about a built
// mesh. Detour types are only forward-declared here; the Detour headers stay in the .cpp files.
//
// Area masks become Detour polygon flags: Detour filters test 16 flag bits, and we have 32
// areas, so at build time each area that occurs in the input gets a flag bit of its own (exact
// masks for up to 16 areas in one mesh). Should a mesh use more areas, the last bit is shared
// and a filter lets it through only when every area on it is in the mask, so an agent never
// walks an area its mask excludes. Polygons keep their area as the Detour area id, which is
// what the per-area costs index.
#include <array>
#include <cstdint>
#include <memory>

#include "engine/Navigation/NavMeshData.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace engine {

namespace nav_detail {
struct DetourDeleter {
    void operator()(dtNavMesh* p) const;
    void operator()(dtNavMeshQuery* p) const;
};
using MeshPtr = std::unique_ptr<dtNavMesh, DetourDeleter>;
using QueryPtr = std::unique_ptr<dtNavMeshQuery, DetourDeleter>;
using CostTable = std::array<float, NavAreaCount>;

// Polygons per path kept by a crowd agent's corridor and by our own path searches.
inline constexpr int MaxPathPolys = 256;
// Search nodes of the query objects (paths across a city need a few thousand).
inline constexpr int QueryNodes = 16384;
// Where agents and path ends are looked for around a position (half extents, metres).
inline constexpr float PlacementHorizontal = 1.0f;
inline constexpr float PlacementVertical = 1.5f;
}  // namespace nav_detail

struct NavMeshData::Impl {
    nav_detail::MeshPtr mesh;
    nav_detail::QueryPtr query;
    std::array<std::uint16_t, NavAreaCount> areaFlags{};  // flag bit of each area (0: not in mesh)
    std::array<std::uint32_t, 16> bitAreas{};             // areas sharing each flag bit
    NavMeshStats stats;
    float agentRadius = 0.35f;
    float agentHeight = 1.8f;
    float agentClimb = 0.4f;
    mutable bool triangulated = false;
    mutable NavMeshTriangulation triangulation;

    // Detour include flags for an area mask (see the note at the top).
    std::uint16_t IncludeFlags(int areaMask) const;
    void FillFilter(dtQueryFilter& filter, int areaMask, const nav_detail::CostTable& costs) const;
    // Filter with the global costs.
    void FillFilter(dtQueryFilter& filter, int areaMask) const;
};

// The process-wide default costs, as a table.
nav_detail::CostTable GlobalAreaCosts();

}  // namespace engine
