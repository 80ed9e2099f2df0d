#pragma once
// Builds a tiled navmesh from world-space triangles and solid boxes (one area each) and area
// volumes. Everything is rasterised into a voxel field; the walkable tops (slope, climb and head
// room permitting, then shrunk by the agent radius) become the mesh, and where surfaces meet the
// one on top gives the area. Geometry of "Not Walkable" blocks but is never walked on. Volumes are applied after that, in list order (a later volume
// wins), and re-mark the walkable surface inside them with their area; a "Not Walkable" volume
// cuts a hole.
//
// The scene path: NavMeshSource components (static geometry) and NavMeshAreaModifier components
// (volumes) are collected by CollectScene, plus whatever registered collectors add (static
// colliders later); NavMeshSurface ties that to a scene's NavigationWorld.
//
// Tiles are built on worker threads and added in a fixed order, so the result does not depend
// on the number of threads.
#include <functional>
#include <memory>
#include <vector>

#include "engine/Core/Math.h"

namespace engine {

class NavMeshData;
class Scene;

struct NavMeshBuildSettings {
    float agentRadius = 0.35f;   // m, clamped to [0.05, 5]
    float agentHeight = 1.8f;    // m, clamped to [0.2, 10]
    float agentClimb = 0.4f;     // m, clamped to [0, agentHeight]
    float agentSlope = 45.0f;    // degrees, clamped to [0, 89]
    float cellSize = 0.2f;       // m, horizontal voxel size, clamped to [0.05, 2]
    float cellHeight = 0.1f;     // m, vertical voxel size, clamped to [0.02, 1]
    float tileSize = 32.0f;      // m, clamped to [4, 512]
    float minRegionArea = 2.0f;      // m², smaller islands are dropped
    float mergeRegionArea = 20.0f;   // m², smaller regions merge into neighbours
    float maxEdgeLength = 12.0f;     // m
    float maxEdgeError = 1.3f;       // cells
    float detailSampleDistance = 6.0f;   // cells between height samples, clamped to [1, 64]
    float detailSampleError = 1.0f;      // cell heights
    int threads = 0;             // 0: as many as the platform gives (Application::WorkerThreads)
};

// Marks the walkable surface inside with an area: an oriented box, or a vertical prism over a
// convex outline (x, z; the convex hull is taken) between two heights.
struct NavMeshAreaVolume {
    enum class Shape { Box, Prism };
    Shape shape = Shape::Box;
    int area = 0;
    // Box: centre, full size along the box's own axes, rotation.
    Vec3 center{0.0f};
    Vec3 size{1.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    // Prism.
    std::vector<Vec2> outline;  // (x, z) world points
    float minY = 0.0f;
    float maxY = 0.0f;

    static NavMeshAreaVolume Box(const Vec3& center, const Vec3& size, int area, const Quat& rotation = QuatIdentity());
    static NavMeshAreaVolume Prism(std::vector<Vec2> outline, float minY, float maxY, int area);
};

// World-space input of a build. Triangles are surfaces (a closed mesh is hollow, its floor
// inside walkable if it is tall enough); boxes are solid, and only their top can be walked on.
struct NavMeshBuildInput {
    struct SolidBox {
        Mat4 toWorld;  // places the unit cube [-0.5, 0.5]^3
        int area;
    };
    std::vector<Vec3> vertices;
    std::vector<int> indices;       // three per triangle
    std::vector<int> triangleAreas; // one per triangle
    std::vector<SolidBox> boxes;
    std::vector<NavMeshAreaVolume> volumes;

    void AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c, int area);
    // Triangles given in a local space, placed by `toWorld`.
    void AddMesh(const std::vector<Vec3>& localVertices, const std::vector<int>& localIndices, int area,
                 const Mat4& toWorld = Mat4(1.0f));
    // A solid box of `size` around `center` in a local space placed by `toWorld`.
    void AddBox(const Vec3& center, const Vec3& size, int area, const Mat4& toWorld = Mat4(1.0f));
    void AddVolume(NavMeshAreaVolume volume) { volumes.push_back(std::move(volume)); }
    void Append(const NavMeshBuildInput& other);
    size_t TriangleCount() const { return triangleAreas.size(); }
    bool Empty() const { return triangleAreas.empty() && boxes.empty(); }
};

struct NavMeshBuildReport {
    int tiles = 0;            // tiles that got polygons
    int polygons = 0;
    int droppedTriangles = 0; // refused input (non-finite, bad index, area out of range)
    int droppedBoxes = 0;
    int droppedVolumes = 0;
    double milliseconds = 0.0;
    bool success = false;
    bool fromCache = false;   // loaded from a cache file (NavMeshSurface::cacheFile), not built
};

class NavMeshBuilder {
public:
    // Null when the input has no usable triangle or no walkable surface results.
    static std::unique_ptr<NavMeshData> Build(const NavMeshBuildInput& input, const NavMeshBuildSettings& settings,
                                              NavMeshBuildReport* report = nullptr);

    // Every live NavMeshSource and NavMeshAreaModifier of the scene, then the collectors.
    static void CollectScene(Scene& scene, NavMeshBuildInput& input);

    // Extra geometry for every scene build (static colliders, for instance).
    using Collector = std::function<void(Scene&, NavMeshBuildInput&)>;
    static int AddCollector(Collector collector);
    static void RemoveCollector(int id);
};

}  // namespace engine
