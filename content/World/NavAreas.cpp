/*
 * Gives each navigation area its name and walking cost, and tells which area a city surface
 * belongs to. Both methods use the area numbers from the header, so the cost of a surface is
 * whatever Apply() set for the number ForSurface() returns.
 */
#include "content/World/NavAreas.h"

#include "engine/Navigation/NavMesh.h"

namespace content {

void NavAreas::Apply() {
    struct Area {
        int index;
        const char* name;
        float cost;
    };
    const Area areas[] = {
        {Sidewalk, "Sidewalk", 1.0f}, {Block, "User 4 Block", BlockCost}, {Crosswalk, "Crosswalk", 1.0f},
        {Road, "Road", RoadCost},     {Park, "Park", 1.5f},               {Plaza, "Plaza", 1.0f},
        {Interior, "Interior", 2.0f}, {Yard, "Yard", 5.0f},
    };
    for (const Area& a : areas) {
        engine::NavMesh::SetAreaName(a.index, a.name);
        engine::NavMesh::SetAreaCost(a.index, a.cost);
    }
}

int NavAreas::ForSurface(SurfaceKind kind) {
    switch (kind) {
        // An intersection counts as road, so walking over it costs ten times its length.
        case SurfaceKind::Road:
        case SurfaceKind::Intersection: return Road;
        case SurfaceKind::Crosswalk: return Crosswalk;
        case SurfaceKind::Sidewalk: return Sidewalk;
        case SurfaceKind::Lot: return Block;
        case SurfaceKind::Park: return Park;
        case SurfaceKind::Plaza: return Plaza;
        case SurfaceKind::Yard: return Yard;
        case SurfaceKind::Interior: return Interior;
    }
    // Reached only by a kind with no case above.
    return engine::NavMesh::WalkableArea;
}

}  // namespace content
