#pragma once
// Navigation: walkable surfaces built from the scene's static geometry (NavMeshBuilder), agents
// that walk them as one crowd per scene (NavMeshAgent, NavigationWorld) and queries on the
// built mesh (sampling, paths, raycasts, the triangulation).
//
// This header owns the process-wide table of the 32 navigation areas and the static queries
// against the active scene's navmesh. Areas: 0 "Walkable" (cost 1), 1 "Not Walkable" (never
// part of the mesh: geometry or volumes of this area carve it away), 2 "Jump" (cost 2); the
// content names and prices the rest ("Sidewalk", "Road", "User 4 Block", ...). An area mask
// has bit i set for area i; AllAreas (-1) lets every area through, 0 lets none.
//
// Units: metres, world axes y up. Costs multiply the length of a path across an area and are
// kept at or above 1 (lower costs would make the shortest-path search miss the best route).
// Every query rejects non-finite input and answers "nothing found"; without a built mesh every
// query answers "nothing found" as well.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Core/Math.h"

namespace engine {

class NavMeshData;

inline constexpr int NavAreaCount = 32;

// Result of a sample, raycast or edge query.
struct NavMeshHit {
    Vec3 position{0.0f};
    Vec3 normal{0.0f};
    float distance = Infinity;
    int mask = 0;    // 1 << area of the polygon the hit lies on
    int area = -1;
    bool hit = false;
};

enum class NavMeshPathStatus { Complete, Partial, Invalid };

// A path as the corners an agent walks through, first corner at the start.
struct NavMeshPath {
    std::vector<Vec3> corners;
    NavMeshPathStatus status = NavMeshPathStatus::Invalid;

    void Clear() {
        corners.clear();
        status = NavMeshPathStatus::Invalid;
    }
    float Length() const;
};

// The mesh as triangles: three indices per triangle, one area per triangle.
struct NavMeshTriangulation {
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    std::vector<int> areas;
};

class NavMesh {
public:
    static constexpr int WalkableArea = 0;
    static constexpr int NotWalkableArea = 1;
    static constexpr int JumpArea = 2;
    static constexpr int AllAreas = -1;

    // ---- Areas (process-wide) ----
    static void SetAreaName(int area, std::string name);
    static const std::string& GetAreaName(int area);
    // Index of the area with this name, or -1.
    static int GetAreaFromName(std::string_view name);
    // Default traversal cost of an area; clamped to [1, 1e6], non-finite values are refused.
    static void SetAreaCost(int area, float cost);
    static float GetAreaCost(int area);
    // Back to the three built-in areas, every other area unnamed with cost 1.
    static void ResetAreas();
    // Grows whenever a default cost changes, so crowds can refresh their filters cheaply.
    static std::uint64_t AreaCostVersion();
    static bool IsValidArea(int area) { return area >= 0 && area < NavAreaCount; }

    // ---- Queries on the active scene's navmesh ----
    // The navmesh of the active scene, or null when none was built.
    static NavMeshData* Current();
    // Nearest point of the mesh within maxDistance (true 3D distance) on the masked areas.
    static bool SamplePosition(const Vec3& source, NavMeshHit& hit, float maxDistance, int areaMask);
    // Path between two points near the mesh; true for complete and partial paths. With
    // maxSearchNodes above 0 the search gives up (false) once it has expanded that many
    // polygons without reaching the end: a bound on the cost of a path that only matters when
    // it is short (an end on an island of the mesh is otherwise only known to be unreachable
    // after the whole reachable mesh was searched).
    static bool CalculatePath(const Vec3& from, const Vec3& to, int areaMask, NavMeshPath& path,
                              int maxSearchNodes = 0);
    // Walks the mesh surface from `from` towards `to`; true when an edge stops it (hit at the edge).
    static bool Raycast(const Vec3& from, const Vec3& to, NavMeshHit& hit, int areaMask);
    // Nearest boundary edge of the mesh around a position.
    static bool FindClosestEdge(const Vec3& position, NavMeshHit& hit, int areaMask);
    static NavMeshTriangulation CalculateTriangulation();
};

}  // namespace engine
