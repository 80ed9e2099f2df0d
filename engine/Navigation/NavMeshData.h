#pragma once
// A built navigation mesh: tiles of convex polygons carrying an area each, and the queries on
// it. Made by NavMeshBuilder::Build and owned by the scene's NavigationWorld (or by whoever
// built it). Queries are for the main thread; they keep no state between calls.
#include <memory>

#include "engine/Navigation/NavMesh.h"

namespace engine {

struct NavMeshBuildSettings;

struct NavMeshStats {
    int tiles = 0;
    int polygons = 0;
    int vertices = 0;
    Vec3 boundsMin{0.0f};
    Vec3 boundsMax{0.0f};
};

class NavMeshData {
public:
    NavMeshData();
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    bool SamplePosition(const Vec3& source, NavMeshHit& hit, float maxDistance, int areaMask) const;
    bool CalculatePath(const Vec3& from, const Vec3& to, int areaMask, NavMeshPath& path,
                       int maxSearchNodes = 0) const;
    bool Raycast(const Vec3& from, const Vec3& to, NavMeshHit& hit, int areaMask) const;
    bool FindClosestEdge(const Vec3& position, NavMeshHit& hit, int areaMask) const;
    // Built on the first call and kept: the mesh does not change after the build.
    const NavMeshTriangulation& Triangulation() const;

    const NavMeshStats& Stats() const;
    // The agent size the mesh was built for.
    float AgentRadius() const;
    float AgentHeight() const;
    float AgentClimb() const;

    // Engine side (the builder and the crowd); the definition lives in NavMeshInternal.h.
    struct Impl;
    Impl& Internal() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
