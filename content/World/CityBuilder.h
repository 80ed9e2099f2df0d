#pragma once
// Puts a CityLayout into a scene: render meshes (one per block plus the ground, the markings and
// instanced props), static colliders on the Ground, World and Props layers, the navmesh with its
// areas, the traffic waypoints and routes, the population zones with their points of interest,
// and the named points. The work is split into stages so a loading screen can show progress
// between them (Step); BuildAll runs every stage at once.
//
// Hierarchy under the root "City" (which carries CityRoot):
//   Ground, Markings, Edge, Block_i_j (buildings mesh, "Colliders", props), Points (named
//   points), Traffic/Route_* /TrafficNode_*, Pedestrians/Block_i_j_Zone/Block_i_j_Poi/Poi_*,
//   Navigation (NavMeshSurface).
#include <memory>
#include <string>

#include "content/World/CityLayout.h"
#include "content/World/CityMap.h"
#include "engine/Core/Component.h"
#include "engine/Navigation/NavMeshBuilder.h"

namespace engine {
class Scene;
class Object;
class Material;
}  // namespace engine

namespace content {

// The city object of a scene: keeps the layout the scene was built from.
class CityRoot : public engine::Component {
public:
    std::shared_ptr<const CityLayout> layout;
    std::shared_ptr<const CityMapPicture> map;  // drawn on first use
    int navPolygons = 0;                        // polygons of the built navmesh
    double navBuildMilliseconds = 0;
    bool navFromCache = false;  // the navmesh was loaded from the data folder, not built
    const CityMapPicture& MapPicture();

    // The city of the active scene, or null.
    static CityRoot* Find();
};

struct CityBuildOptions {
    bool meshes = true;
    bool colliders = true;
    bool navMesh = true;
    bool networks = true;  // traffic and pedestrian objects
    engine::NavMeshBuildSettings navSettings = DefaultNavSettings();

    static engine::NavMeshBuildSettings DefaultNavSettings();
};

// The navmesh input of the city: every walkable surface with its area, every solid and prop as
// "Not Walkable".
engine::NavMeshBuildInput MakeCityNavInput(const CityLayout& city);

class CityBuilder {
public:
    CityBuilder(engine::Scene& scene, std::shared_ptr<const CityLayout> layout, CityBuildOptions options = {});
    ~CityBuilder();
    CityBuilder(const CityBuilder&) = delete;
    CityBuilder& operator=(const CityBuilder&) = delete;

    // Runs the next stage; false once everything is built.
    bool Step();
    void BuildAll();
    // Share of the work done, 0..1.
    float Progress() const;
    const char* StageName() const;

    engine::Object* Root() const;
    const engine::NavMeshBuildReport& NavReport() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The sun, the sky colours and the fog of the city by day.
engine::Object* AddCityDaylight(engine::Scene& scene);

}  // namespace content
