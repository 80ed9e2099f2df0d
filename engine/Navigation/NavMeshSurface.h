#pragma once
// Builds the scene's navmesh from its NavMeshSource and NavMeshAreaModifier components (plus
// any extra input given here) and hands it to the scene's NavigationWorld. By default it builds
// at its first frame, after every object of the scene has been created; call BuildNavMesh()
// to build at once (from a scene builder) or again after the static geometry changed.
#include <string>

#include "engine/Core/Component.h"
#include "engine/Navigation/NavMeshBuilder.h"

namespace engine {

class NavMeshSurface : public Component {
public:
    NavMeshBuildSettings settings;
    bool buildOnStart = true;
    // Geometry that has no component (generated ground, colliders gathered by the caller).
    NavMeshBuildInput extraInput;
    // A plain file name in the data folder ("" for none): the mesh is loaded from there when
    // the file was made from the same input and settings (NavMeshCache), else built and
    // written there.
    std::string cacheFile;

    // False when nothing could be built (the previous mesh stays).
    bool BuildNavMesh();
    const NavMeshBuildReport& LastReport() const { return report_; }
    bool HasBuilt() const { return built_; }

    void Start() override;

private:
    NavMeshBuildReport report_;
    bool built_ = false;
};

}  // namespace engine
