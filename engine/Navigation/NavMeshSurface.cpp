/*
 * Runs a navmesh build through the scene's NavigationWorld, which is created when the scene has
 * none, then keeps the report and logs a success. Start builds when no earlier call has succeeded,
 * so a mesh built by hand is not made twice.
 */
#include "engine/Navigation/NavMeshSurface.h"

#include "engine/Core/Log.h"
#include "engine/Core/Scene.h"
#include "engine/Navigation/NavigationWorld.h"

namespace engine {

bool NavMeshSurface::BuildNavMesh() {
    NavigationWorld& world = GetScene().GetOrAddSystem<NavigationWorld>();
    const NavMeshBuildInput* extra = extraInput.Empty() && extraInput.volumes.empty() ? nullptr : &extraInput;
    bool ok = world.BuildNavMesh(GetScene(), settings, extra, &report_, cacheFile);
    // Stays true when a later build fails, because the earlier mesh is still in use.
    built_ = built_ || ok;
    if (ok && report_.fromCache) {
        Log::Info("NavMeshSurface", Str("Loaded {} polygons in {} tiles from '{}' ({} ms).", report_.polygons,
                                        report_.tiles, cacheFile, static_cast<int>(report_.milliseconds + 0.5)));
    } else if (ok) {
        Log::Info("NavMeshSurface", Str("Built {} polygons in {} tiles ({} ms).", report_.polygons, report_.tiles,
                                        static_cast<int>(report_.milliseconds + 0.5)));
    }
    return ok;
}

void NavMeshSurface::Start() {
    if (buildOnStart && !built_) BuildNavMesh();
}

}  // namespace engine
