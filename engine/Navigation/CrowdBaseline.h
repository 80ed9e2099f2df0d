#pragma once
// A bare Detour crowd on a built navmesh, with the usual demo settings and nothing of ours on
// top: the reference that benchmarks hold NavigationWorld's per-frame cost against.
#include <memory>

#include "engine/Core/Math.h"

namespace engine {

class NavMeshData;

class CrowdBaseline {
public:
    CrowdBaseline(NavMeshData& mesh, int capacity);
    ~CrowdBaseline();
    CrowdBaseline(const CrowdBaseline&) = delete;
    CrowdBaseline& operator=(const CrowdBaseline&) = delete;

    // Index of the new agent, or -1 when the crowd is full or the point is off the mesh.
    int AddAgent(const Vec3& position, float radius, float speed);
    bool RequestMove(int agent, const Vec3& target);
    void Update(float dt);
    Vec3 Position(int agent) const;
    // No target, or standing within `distance` of it.
    bool Idle(int agent, float distance) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
