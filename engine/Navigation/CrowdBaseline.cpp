/*
 * Runs a plain Detour crowd on a navmesh that belongs to the caller. The constructor prepares
 * avoidance set 0 and filter 0, which all agents share. AddAgent returns the index that the other
 * methods take, and agents move only in Update.
 */
#include "engine/Navigation/CrowdBaseline.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include "engine/Navigation/NavMeshData.h"
#include "engine/Navigation/NavMeshInternal.h"

namespace engine {

struct CrowdBaseline::Impl {
    // Held by reference, so the mesh must outlive this object.
    NavMeshData& mesh;
    dtCrowd* crowd = nullptr;
    explicit Impl(NavMeshData& m) : mesh(m) {}
    ~Impl() { dtFreeCrowd(crowd); }
};

CrowdBaseline::CrowdBaseline(NavMeshData& mesh, int capacity) : impl_(std::make_unique<Impl>(mesh)) {
    impl_->crowd = dtAllocCrowd();
    impl_->crowd->init(capacity, 0.6f, mesh.Internal().mesh.get());
    // Starts from Detour's defaults and replaces just four values.
    dtObstacleAvoidanceParams p = *impl_->crowd->getObstacleAvoidanceParams(0);
    p.velBias = 0.5f;
    p.adaptiveDivs = 5;
    p.adaptiveRings = 2;
    p.adaptiveDepth = 2;
    impl_->crowd->setObstacleAvoidanceParams(0, &p);
    // A mask of -1 has every bit set, so no area is excluded.
    mesh.Internal().FillFilter(*impl_->crowd->getEditableFilter(0), -1);
}

CrowdBaseline::~CrowdBaseline() = default;

int CrowdBaseline::AddAgent(const Vec3& position, float radius, float speed) {
    dtCrowdAgentParams ap{};
    ap.radius = radius;
    ap.height = 1.8f;
    ap.maxAcceleration = 8.0f;
    ap.maxSpeed = speed;
    ap.collisionQueryRange = radius * 12.0f;
    ap.pathOptimizationRange = radius * 30.0f;
    ap.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                     DT_CROWD_OBSTACLE_AVOIDANCE;
    ap.obstacleAvoidanceType = 0;
    const float p[3] = {position.x, position.y, position.z};
    return impl_->crowd->addAgent(p, &ap);
}

bool CrowdBaseline::RequestMove(int agent, const Vec3& target) {
    // Half sizes of the search box: the target may be up to 2 units off the mesh sideways and 2.25
    // vertically.
    const float ext[3] = {2.0f, 2.25f, 2.0f};
    const float p[3] = {target.x, target.y, target.z};
    dtPolyRef ref = 0;
    float pt[3];
    impl_->mesh.Internal().query->findNearestPoly(p, ext, impl_->crowd->getFilter(0), &ref, pt);
    // A zero ref means no polygon was found, and the agent keeps its previous target.
    return ref && impl_->crowd->requestMoveTarget(agent, ref, pt);
}

void CrowdBaseline::Update(float dt) { impl_->crowd->update(dt, nullptr); }

Vec3 CrowdBaseline::Position(int agent) const {
    const dtCrowdAgent* ag = impl_->crowd->getAgent(agent);
    return {ag->npos[0], ag->npos[1], ag->npos[2]};
}

bool CrowdBaseline::Idle(int agent, float distance) const {
    const dtCrowdAgent* ag = impl_->crowd->getAgent(agent);
    // A failed request counts as idle, while one still being planned does not.
    if (ag->targetState == DT_CROWDAGENT_TARGET_NONE || ag->targetState == DT_CROWDAGENT_TARGET_FAILED) return true;
    return ag->targetState == DT_CROWDAGENT_TARGET_VALID && dtVdist(ag->npos, ag->targetPos) <= distance;
}

}  // namespace engine
