#pragma once
// The navigation of one scene: its navmesh and the crowd of its NavMeshAgents. Agents register
// while enabled; after every frame's Update (PostUpdate) the world plans the requested paths
// within an iteration budget, steps the crowd and writes the agents' transforms.
//
// Crowd filters: agents with the same area mask and cost table share one of the crowd's 16
// filters (CrowdFilters.h says what happens when more tables are in use); paths are always
// planned with the agent's own mask and costs. Agents whose walkable areas do not all cost the
// same keep to their planned path: the crowd's own shortcuts ignore costs.
//
// The crowd starts with room for 128 agents and doubles when full (agents keep their
// destinations). Replacing the navmesh puts every agent back on the new mesh.
#include <memory>
#include <string_view>

#include "engine/Core/Math.h"
#include "engine/Core/Scene.h"

namespace engine {

class NavMeshAgent;
class NavMeshData;
struct NavMeshBuildInput;
struct NavMeshBuildReport;
struct NavMeshBuildSettings;

class NavigationWorld : public SceneSystem {
public:
    NavigationWorld();
    ~NavigationWorld() override;

    void SetNavMesh(std::unique_ptr<NavMeshData> mesh);
    NavMeshData* Mesh() const;
    // Builds from the scene's sources (plus `extra`) and installs the result; a failed build
    // keeps the current mesh and returns false. With a cache file (a plain name in the data
    // folder) a mesh kept there for the same input and settings is loaded instead, and a
    // fresh build is written there.
    bool BuildNavMesh(Scene& scene, const NavMeshBuildSettings& settings, const NavMeshBuildInput* extra = nullptr,
                      NavMeshBuildReport* report = nullptr, std::string_view cacheFile = {});

    void PostUpdate(float dt) override;

    int AgentCount() const;
    int AgentsOnNavMesh() const;
    int CrowdCapacity() const;
    // Room for at least this many agents from the next crowd on (clamped to [1, 65536]).
    void SetInitialCapacity(int agents);
    int FilterSlotsInUse() const;
    int PendingPathRequests() const;
    // Path search steps spent per frame on planning (clamped to [64, 1000000]).
    void SetPathBudget(int iterationsPerFrame);

private:
    friend class NavMeshAgent;
    struct Impl;

    void Register(NavMeshAgent& agent);
    void Unregister(NavMeshAgent& agent);
    bool RequestDestination(NavMeshAgent& agent, const Vec3& target);
    void ResetAgentPath(NavMeshAgent& agent);
    bool WarpAgent(NavMeshAgent& agent, const Vec3& position);
    bool AgentHasPath(const NavMeshAgent& agent) const;
    float AgentRemainingDistance(const NavMeshAgent& agent) const;
    bool AgentRemainingDistanceAtMost(const NavMeshAgent& agent, float distance) const;
    Vec3 AgentVelocity(const NavMeshAgent& agent, bool desired) const;
    Vec3 AgentPosition(const NavMeshAgent& agent) const;

    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
