/*
 * Runs the scene's agents on a Detour crowd over the current navmesh. Destinations are queued;
 * PostUpdate then takes over transforms moved by hand, refreshes parameters, watches for stalls,
 * answers queued searches within a budget, steps the crowd and writes the result back to the
 * transforms. Each agent stores the index of its crowd entry and of its filter slot, -1 for none,
 * and these must be reset or moved whenever the crowd is replaced. A serial number per agent tells
 * its latest path request from those it has overtaken.
 */
#include "engine/Navigation/NavigationWorld.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/Core/FrameZones.h"
#include "engine/Core/Log.h"
#include "engine/Core/Time.h"
#include "engine/Core/Transform.h"
#include "engine/Navigation/CrowdFilters.h"
#include "engine/Navigation/NavMeshAgent.h"
#include "engine/Navigation/NavMeshBuilder.h"
#include "engine/Navigation/NavMeshCache.h"
#include "engine/Navigation/NavMeshData.h"
#include "engine/Navigation/NavMeshInternal.h"
#include "engine/Platform/DataDirectory.h"
#include "engine/Platform/FileSystem.h"

namespace engine {

namespace {

constexpr int InitialCapacity = 128;
constexpr int MaxCapacity = 65536;
// Given to dtCrowd::init, which sizes its neighbour grid and its own search box from it.
constexpr float CrowdMaxRadius = 0.6f;
// Search iterations shared by all agents in one PostUpdate.
constexpr int DefaultPathBudget = 4096;
// An agent whose corridor stops short of its goal plans on when fewer polygons than this are left,
// so the new path arrives before it runs out of the old one.
constexpr int ExtendWhenPolysLeft = 16;
constexpr float TurnMinSpeed = 0.1f;
// Longer frames are cut to this step: after a 0.5 s hitch the crowd advances 0.1 s, so agents lose
// time instead of jumping.
constexpr float MaxStep = 0.1f;
// An agent closer than this to the end of its path has arrived even with stopping distance 0.
constexpr float ArriveDistance = 0.05f;
// An agent that should be walking but has made little headway for a while is given a fresh path
// from where it is (it may be pacing at a polygon seam or pressed into a jam).
constexpr float StallSeconds = 1.5f;
constexpr float StallDistance = 0.75f;  // metres at least, or this share of the way it could walk:
constexpr float StallShare = 0.3f;
constexpr float YieldSeconds = 0.6f;
// A straight path through n polygons crosses n - 1 edges between them; with both end points that
// makes n + 1 points at most.
constexpr int MaxRemainingCorners = nav_detail::MaxPathPolys + 1;

struct CrowdDeleter {
    void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};
using CrowdPtr = std::unique_ptr<dtCrowd, CrowdDeleter>;

// The serial is the agent's requestSerial_ at queueing time. A request whose number no longer
// matches is dropped when its turn comes.
struct Request {
    Ref<NavMeshAgent> agent;
    std::uint32_t serial;
};

Vec3 DetourVec(const float* p) { return {p[0], p[1], p[2]}; }

const float* PlacementExtents() {
    static const float ext[3] = {nav_detail::PlacementHorizontal, nav_detail::PlacementVertical,
                                 nav_detail::PlacementHorizontal};
    return ext;
}

// Half extents of 2 m sideways and 2.25 m up and down (1.0 * 2 and 1.5 * 1.5). The box is larger
// than the one for placing agents, so a target may lie further off the mesh than an agent may.
const float* DestinationExtents() {
    static const float ext[3] = {nav_detail::PlacementHorizontal * 2.0f, nav_detail::PlacementVertical * 1.5f,
                                 nav_detail::PlacementHorizontal * 2.0f};
    return ext;
}

// True while the agent has a position to walk to. An agent driven by requestMoveVelocity, as when
// stepping aside, is in another state and does not count.
bool Moving(unsigned char state) {
    return state == DT_CROWDAGENT_TARGET_VALID || state == DT_CROWDAGENT_TARGET_REQUESTING ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE || state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

}  // namespace

// The crowd and the path query point into the mesh. They are declared after it and so destroyed
// before it; keep that order.
struct NavigationWorld::Impl {
    NavigationWorld& owner;
    std::unique_ptr<NavMeshData> mesh;
    CrowdPtr crowd;
    nav_detail::QueryPtr pathQuery;
    int capacity = InitialCapacity;
    std::vector<Ref<NavMeshAgent>> agents;
    CrowdFilters filters;
    std::uint64_t costVersion = 0;
    std::deque<Request> requests;
    int pathBudget = DefaultPathBudget;

    explicit Impl(NavigationWorld& w) : owner(w) {}

    // ---- Filters ----
    void FillAgentFilter(dtQueryFilter& f, const NavMeshAgent& a) const {
        mesh->Internal().FillFilter(f, a.areaMask_, CrowdFilters::Costs(a));
    }
    void AssignFilter(NavMeshAgent& a) { filters.Assign(a, agents, crowd.get(), *mesh); }
    void ReleaseFilter(NavMeshAgent& a) { filters.Release(a, agents); }

    // ---- Crowd membership ----
    dtCrowdAgentParams Params(const NavMeshAgent& a, float maxSpeed) const {
        dtCrowdAgentParams p{};
        p.radius = a.radius_;
        p.height = a.height_;
        p.maxAcceleration = a.acceleration_;
        p.maxSpeed = maxSpeed;
        // Both ranges grow with the agent: a radius of 0.35 m looks for neighbours within 4.2 m
        // and for shortcuts along the path within 10.5 m.
        p.collisionQueryRange = a.radius_ * 12.0f;
        p.pathOptimizationRange = a.radius_ * 30.0f;
        // Separation is left off: Detour applies it over the whole query range, which holds an
        // agent short of its goal whenever another stands a few metres away. Avoidance and the
        // crowd's overlap resolution keep agents apart.
        p.separationWeight = 0.0f;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS;
        // The visibility shortcut tests whether the straight way is walkable and not what it
        // costs, so with unequal costs it could lead an agent through an area its path was planned
        // around.
        if (a.uniformCosts_) p.updateFlags |= DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
        // A halted agent does not sample avoidance velocities (they would all be scored against
        // a top speed of zero).
        if (a.avoidance_ != NavMeshAgent::Avoidance::None && maxSpeed > 0.0f) {
            p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
            // Less one because None has no preset: the values after it select the presets 0 to 3
            // that MakeCrowd writes.
            p.obstacleAvoidanceType = static_cast<unsigned char>(static_cast<int>(a.avoidance_) - 1);
        }
        p.queryFilterType = static_cast<unsigned char>(std::max(a.filterSlot_, 0));
        // Read back within the same update only (which agent a neighbour is).
        p.userData = const_cast<NavMeshAgent*>(&a);
        return p;
    }

    // Makes an empty crowd on the current mesh, so a mesh must be set. Returns null after logging
    // when Detour cannot allocate it, and the caller keeps what it had.
    CrowdPtr MakeCrowd(int agentsCapacity) {
        CrowdPtr c(dtAllocCrowd());
        if (!c || !c->init(agentsCapacity, CrowdMaxRadius, mesh->Internal().mesh.get())) {
            Log::Error("NavigationWorld", Str("Could not make a crowd for {} agents.", agentsCapacity));
            return nullptr;
        }
        struct Quality {
            unsigned char divs, rings, depth;
        };
        const Quality q[4] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
        for (int i = 0; i < 4; ++i) {
            // Preset 0 serves as the template for the fields not set here. It has itself been
            // rewritten after the first round, but just in the four fields that each round sets
            // again.
            dtObstacleAvoidanceParams p = *c->getObstacleAvoidanceParams(0);
            p.velBias = 0.5f;
            p.adaptiveDivs = q[i].divs;
            p.adaptiveRings = q[i].rings;
            p.adaptiveDepth = q[i].depth;
            c->setObstacleAvoidanceParams(i, &p);
        }
        // A new crowd starts with Detour's default filters, while agents moved into it keep their
        // slot numbers, so the slots are written again.
        filters.WriteAll(*c, *mesh);
        return c;
    }

    // Finds the point of the mesh nearest to `pos` that the agent's area mask allows, within the
    // placement box. Use `out` just when the result is true.
    bool Place(const NavMeshAgent& a, const Vec3& pos, float* out) const {
        if (!mesh || !IsFinite(pos)) return false;
        dtQueryFilter f;
        FillAgentFilter(f, a);
        dtPolyRef ref = 0;
        const float p[3] = {pos.x, pos.y, pos.z};
        if (dtStatusFailed(mesh->Internal().query->findNearestPoly(p, PlacementExtents(), &f, &ref, out))) return false;
        // Detour reports success even when the box holds no suitable polygon; the zero reference
        // tells the two apart.
        return ref != 0;
    }

    // Moves every agent into a crowd of `newCapacity`, keeping positions, paths and speeds.
    bool Grow(int newCapacity) {
        CrowdPtr fresh = MakeCrowd(newCapacity);
        if (!fresh) return false;
        for (auto& ref : agents) {
            NavMeshAgent* a = ref.Get();
            if (!a || a->crowdIndex_ < 0) continue;
            // The old crowd stays in place until the loop is done, so this pointer and the
            // corridor behind it can be read while the new entry is filled.
            const dtCrowdAgent* old = crowd->getAgent(a->crowdIndex_);
            dtCrowdAgentParams p = old->params;
            int idx = fresh->addAgent(old->npos, &p);
            if (idx < 0) {
                a->crowdIndex_ = -1;
                ReleaseFilter(*a);
                continue;
            }
            dtCrowdAgent* na = fresh->getEditableAgent(idx);
            // addAgent gives an entry without a target, so corridor and target are copied by hand.
            // Whatever moving state the agent was in, it becomes VALID: searches waiting inside
            // the old crowd go with it, but the corridor can still be walked.
            if (Moving(old->targetState) && old->corridor.getPathCount() > 0) {
                na->corridor.setCorridor(old->corridor.getTarget(), old->corridor.getPath(), old->corridor.getPathCount());
                na->targetRef = old->targetRef;
                dtVcopy(na->targetPos, old->targetPos);
                na->targetState = DT_CROWDAGENT_TARGET_VALID;
                na->partial = old->partial;
            }
            dtVcopy(na->vel, old->vel);
            dtVcopy(na->dvel, old->dvel);
            a->crowdIndex_ = idx;
        }
        crowd = std::move(fresh);
        capacity = newCapacity;
        return true;
    }

    // Gives the agent a crowd entry at `pt`, a point found by Place. The crowd itself is made when
    // the first agent needs it. On failure the agent holds neither entry nor filter slot.
    bool AddToCrowd(NavMeshAgent& a, const float* pt) {
        if (!crowd) {
            crowd = MakeCrowd(capacity);
            if (!crowd) return false;
        }
        // Must come before Params, which copies the slot number into the crowd parameters.
        if (a.filterSlot_ < 0 || a.filterDirty_) AssignFilter(a);
        const float maxSpeed = a.stopped_ ? 0.0f : a.speed_;
        dtCrowdAgentParams p = Params(a, maxSpeed);
        int idx = crowd->addAgent(pt, &p);
        // A full crowd is replaced by one of twice the size, 128 to 256 and so on up to
        // MaxCapacity, and the agent is tried once more.
        if (idx < 0 && capacity < MaxCapacity && Grow(std::min(capacity * 2, MaxCapacity))) idx = crowd->addAgent(pt, &p);
        if (idx < 0) {
            ReleaseFilter(a);
            Log::Warning("NavigationWorld", Str("The crowd is full ({} agents).", capacity));
            return false;
        }
        a.crowdIndex_ = idx;
        a.appliedMaxSpeed_ = maxSpeed;
        a.paramsDirty_ = false;
        return true;
    }

    // Also works for an agent without a crowd entry; its filter slot is still given back.
    void RemoveFromCrowd(NavMeshAgent& a) {
        if (a.crowdIndex_ >= 0 && crowd) crowd->removeAgent(a.crowdIndex_);
        a.crowdIndex_ = -1;
        ReleaseFilter(a);
    }

    void WriteTransform(NavMeshAgent& a, const float* pos) {
        Transform& t = a.GetTransform();
        if (a.updatePosition_) t.SetPosition(DetourVec(pos));
        // Remembers the version after our own write. PostUpdate takes any other version as a move
        // by hand, so leaving this out would make it follow the crowd's own movement.
        a.writtenVersion_ = t.Version();
    }

    // ---- Paths ----
    void Queue(NavMeshAgent& a, bool visible) {
        // Raising the serial makes the agent's earlier requests stale, so after several calls in
        // one frame just the last one is searched.
        ++a.requestSerial_;
        requests.push_back({Ref<NavMeshAgent>(&a), a.requestSerial_});
        // Replans started by the engine leave pending_ as it is, so the owner does not see a
        // walking agent turn to waiting.
        if (visible) a.pending_ = true;
    }

    void ClearPath(NavMeshAgent& a) {
        // Drops requests still in the queue too; without this an old one could bring the cleared
        // path back.
        ++a.requestSerial_;
        a.pending_ = false;
        a.hasDestination_ = false;
        a.extendPath_ = false;
        a.status_ = NavMeshPathStatus::Invalid;
        a.remainingFrame_ = -1;
        a.yieldLeft_ = 0.0f;
        a.stalls_ = 0;
        if (a.crowdIndex_ >= 0 && crowd) crowd->resetMoveTarget(a.crowdIndex_);
    }

    void ProcessRequests() {
        int budget = pathBudget;
        dtQueryFilter filter;
        // The budget is checked between searches and not during one, so the last may overrun it:
        // with 10 iterations left, a search of 3000 still runs to its end, and the rest wait for
        // the next update.
        while (!requests.empty() && budget > 0) {
            Request r = requests.front();
            requests.pop_front();
            NavMeshAgent* a = r.agent.Get();
            // Requests can outlive their agent, its place in this world or its crowd entry.
            // Dropping them costs no budget.
            if (!a || a->world_ != &owner || a->crowdIndex_ < 0 || a->requestSerial_ != r.serial) continue;
            dtCrowdAgent* ag = crowd->getEditableAgent(a->crowdIndex_);
            FillAgentFilter(filter, *a);
            const float dest[3] = {a->destination_.x, a->destination_.y, a->destination_.z};
            dtPolyRef endRef = 0, startRef = ag->corridor.getFirstPoly();
            float endPt[3];
            const dtNavMeshQuery& q = *mesh->Internal().query;
            // The destination is looked up again, since the area mask or the mesh may have changed
            // since it was requested. If nothing is found, the agent loses its destination as
            // well.
            if (dtStatusFailed(q.findNearestPoly(dest, DestinationExtents(), &filter, &endRef, endPt)) || !endRef ||
                !startRef) {
                ClearPath(*a);
                continue;
            }
            // A search always finishes in the frame it starts, so the path begins where the agent is.
            dtStatus st = pathQuery->initSlicedFindPath(startRef, endRef, ag->npos, endPt, &filter);
            int done = 0;
            if (dtStatusInProgress(st)) st = pathQuery->updateSlicedFindPath(INT_MAX, &done);
            // A search that ends at once, such as one within a single polygon, reports no
            // iterations. Counting it as one keeps a long queue of them bounded.
            budget -= std::max(done, 1);
            dtPolyRef path[nav_detail::MaxPathPolys];
            int n = 0;
            if (dtStatusSucceed(st)) st = pathQuery->finalizeSlicedFindPath(path, &n, nav_detail::MaxPathPolys);
            if (dtStatusFailed(st) || n <= 0) {
                ClearPath(*a);
                continue;
            }
            ApplyPath(*a, *ag, path, n, st, endRef, endPt);
        }
    }

    void ApplyPath(NavMeshAgent& a, dtCrowdAgent& ag, const dtPolyRef* path, int n, dtStatus st, dtPolyRef endRef,
                   const float* endPt) {
        // The search can find the goal while the path buffer is too short to hold the whole way. A
        // route of 400 polygons keeps its first 256: not reached, but goal found, so the status is
        // Complete and extendPath_ is set. If the goal cannot be reached at all, the status is
        // Partial and nothing is extended, unless the search ran out of nodes.
        const bool reached = path[n - 1] == endRef;
        const bool goalFound = !dtStatusDetail(st, DT_PARTIAL_RESULT);
        float target[3];
        dtVcopy(target, endPt);
        // A corridor's target must lie in its last polygon, so a path that stops short aims for
        // the point there nearest to the goal.
        if (!reached) mesh->Internal().query->closestPointOnPoly(path[n - 1], endPt, target, nullptr);
        ag.corridor.setCorridor(target, path, n);
        ag.boundary.reset();
        ag.partial = !reached;
        ag.targetRef = path[n - 1];
        dtVcopy(ag.targetPos, target);
        ag.targetState = DT_CROWDAGENT_TARGET_VALID;
        ag.targetPathqRef = DT_PATHQ_INVALID;
        ag.targetReplan = false;
        ag.targetReplanTime = 0.0f;
        // The stored corners belong to the old path. Until the crowd's next step finds new ones,
        // MaxSpeedFor takes zero corners to mean full speed instead of braking for the old end.
        ag.ncorners = 0;
        a.remainingFrame_ = -1;
        a.pending_ = false;
        a.status_ = goalFound ? NavMeshPathStatus::Complete : NavMeshPathStatus::Partial;
        // Too long for one corridor, or the search ran out of nodes: go on planning later.
        a.extendPath_ = !reached && (goalFound || dtStatusDetail(st, DT_OUT_OF_NODES));
    }

    // ---- Per-frame ----
    float MaxSpeedFor(const NavMeshAgent& a) const {
        if (a.stopped_) return 0.0f;
        if (a.yieldLeft_ > 0.0f) return a.speed_;
        const dtCrowdAgent* ag = crowd->getAgent(a.crowdIndex_);
        // Braking needs the true end in sight. A corridor that is to be extended ends at a
        // waypoint, and the crowd holds just the next few corners, the last of which is flagged
        // when it ends the path.
        if (ag->targetState != DT_CROWDAGENT_TARGET_VALID || ag->ncorners <= 0 || a.extendPath_) return a.speed_;
        if (!(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) return a.speed_;
        float rem = dtVdist(ag->npos, &ag->cornerVerts[0]);
        for (int i = 1; i < ag->ncorners; ++i) rem += dtVdist(&ag->cornerVerts[(i - 1) * 3], &ag->cornerVerts[i * 3]);
        const float stop = std::max(a.stoppingDistance_, ArriveDistance);
        if (rem <= stop) return 0.0f;
        if (!a.autoBraking_) return a.speed_;
        // The highest speed from which the agent can still stop in the distance left, v = sqrt(2 *
        // a * d). With an acceleration of 8 and 1 m to go that is 4 m/s; at 0.25 m it is 2 m/s.
        return std::min(a.speed_, std::sqrt(2.0f * a.acceleration_ * (rem - stop)));
    }

    void WriteBack(NavMeshAgent& a, float dt) {
        // The agent has moved, so a remaining distance worked out earlier in this frame no longer
        // holds.
        a.remainingFrame_ = -1;
        if (!a.updatePosition_ && !a.updateRotation_) return;
        const dtCrowdAgent* ag = crowd->getAgent(a.crowdIndex_);
        Transform& t = a.GetTransform();
        bool turn = false;
        Quat rot;
        if (a.updateRotation_ && dt > 0.0f) {
            Vec3 v = Horizontal(DetourVec(ag->vel));
            float len = glm::length(v);
            // The direction of a very small velocity is mostly noise; below this speed the agent
            // keeps its heading.
            if (len > TurnMinSpeed) {
                rot = RotateTowards(t.Rotation(), LookRotation(v / len), a.angularSpeed_ * dt);
                turn = true;
            }
        }
        if (a.updatePosition_ && turn) {
            t.SetPositionAndRotation(DetourVec(ag->npos), rot);
        } else if (a.updatePosition_) {
            t.SetPosition(DetourVec(ag->npos));
        } else if (turn) {
            t.SetRotation(rot);
        }
        a.writtenVersion_ = t.Version();
    }

    // Headway is the distance covered since the last check; pacing to and fro covers little of
    // it. A stall plans afresh (or, next to a corner it cannot reach, makes for the next corner);
    // a second stall in a row makes the agent stand still for a moment. Of two agents pressing
    // into each other the one registered later steps aside for a moment instead, so they never
    // both give way at once; afterwards it plans its path again from where it is.
    void WatchForStall(NavMeshAgent& a, dtCrowdAgent& ag, float dt) {
        const Vec3 pos = DetourVec(ag.npos);
        const float step = std::max(dt, 0.0f);
        // Covers both stepping aside and standing still. When the time is up, a fresh path is
        // queued to the destination, which was kept all along.
        if (a.yieldLeft_ > 0.0f) {
            a.yieldLeft_ -= step;
            if (a.yieldLeft_ <= 0.0f) {
                a.yieldLeft_ = 0.0f;
                a.paramsDirty_ = true;
                Queue(a, false);
            }
            a.stallTime_ = 0.0f;
            a.stallFrom_ = pos;
            return;
        }
        // Agents that are halted, braking or waiting for their first path are not expected to make
        // headway, so their measurement starts over.
        const bool walking = a.hasDestination_ && !a.pending_ && ag.targetState == DT_CROWDAGENT_TARGET_VALID &&
                             a.appliedMaxSpeed_ >= a.speed_ && a.speed_ > 0.0f;
        if (!walking) {
            a.stallTime_ = 0.0f;
            a.stallFrom_ = pos;
            return;
        }
        a.stallTime_ += step;
        if (a.stallTime_ < StallSeconds) return;
        // At 3.5 m/s over 1.5 s an agent must have covered 0.3 * 3.5 * 1.5 = 1.58 m. At 1 m/s the
        // share is just 0.45 m, so the minimum of 0.75 m applies.
        const float expected = std::max(StallDistance, StallShare * a.speed_ * a.stallTime_);
        const bool stalled = glm::length(Horizontal(pos - a.stallFrom_)) < expected;
        a.stallTime_ = 0.0f;
        a.stallFrom_ = pos;
        if (!stalled) {
            a.stalls_ = 0;
            return;
        }
        // Neighbours are kept nearest first, with squared distances.
        const float touch = a.radius_ * 2.0f + 0.3f;
        if (ag.nneis > 0 && ag.neis[0].dist < touch * touch) {
            const dtCrowdAgent* near = crowd->getAgent(ag.neis[0].idx);
            const auto* other = static_cast<const NavMeshAgent*>(near->params.userData);
            if (other && other->registryIndex_ < a.registryIndex_) {
                // Away from the other and a little to the right, at half speed.
                Vec3 away = SafeNormalize(Horizontal(pos - DetourVec(near->npos)), Vec3(1, 0, 0));
                // The added vector is perpendicular to `away` and of the same length, so the sum
                // cannot be zero and points 45 degrees off: (1, 0, 0) becomes about (0.71, 0,
                // -0.71).
                away = glm::normalize(away + Vec3(away.z, 0.0f, -away.x));
                const Vec3 v = away * (a.speed_ * 0.5f);
                const float vel[3] = {v.x, v.y, v.z};
                // Replaces the path target by a plain velocity. hasDestination_ stays set, which
                // is how AgentHasPath still answers yes and the later replan knows where to go.
                crowd->requestMoveVelocity(a.crowdIndex_, vel);
                a.yieldLeft_ = YieldSeconds;
                a.stalls_ = 0;
                return;
            }
        }
        if (++a.stalls_ >= 2) {
            a.stalls_ = 0;
            // The wait runs from 0.6 s to 1.2 s depending on the index, so agents stuck together
            // do not all set off again at once. Index 7 gives 7 % 5 = 2 and so 0.9 s.
            a.yieldLeft_ = YieldSeconds * (1.0f + 0.25f * static_cast<float>(a.registryIndex_ % 5));
            crowd->resetMoveTarget(a.crowdIndex_);
        } else if (ag.ncorners >= 2 && dtVdist2D(ag.npos, ag.cornerVerts) < a.radius_ * 4.0f) {
            // Two agents heading for one corner from either side can never reach it: make for
            // the next corner when it is in sight (costs aside, this once).
            dtQueryFilter f;
            FillAgentFilter(f, a);
            ag.corridor.optimizePathVisibility(&ag.cornerVerts[3], a.radius_ * 30.0f, mesh->Internal().query.get(), &f);
        } else {
            Queue(a, false);
        }
    }

    // The object was moved by hand: the agent follows, keeping its destination.
    void FollowTransform(NavMeshAgent& a) {
        const Vec3 p = a.GetTransform().Position();
        if (a.crowdIndex_ >= 0) {
            const dtCrowdAgent* ag = crowd->getAgent(a.crowdIndex_);
            // The version can change without a real shift. Up to 1 mm the agent keeps its crowd
            // entry and corridor.
            if (glm::length(p - DetourVec(ag->npos)) <= 1e-3f) return;
        }
        float pt[3];
        const bool keep = a.hasDestination_;
        const bool wasPending = a.pending_;
        // The corridor starts at the old place, so the agent is taken out and added anew. If the
        // new place is off the mesh, it loses its destination and stays without an entry until it
        // is moved again or the mesh is replaced.
        RemoveFromCrowd(a);
        if (!Place(a, p, pt) || !AddToCrowd(a, pt)) {
            ClearPath(a);
            return;
        }
        if (keep) {
            Queue(a, false);
            a.pending_ = wasPending;
        }
    }

    void ReplaceMesh(std::unique_ptr<NavMeshData> fresh) {
        // Slots and indices are just forgotten here, with no release one by one, because the crowd
        // and the whole filter table are cleared right below.
        for (auto& ref : agents) {
            if (NavMeshAgent* a = ref.Get()) {
                a->crowdIndex_ = -1;
                a->filterSlot_ = -1;
                a->filterExact_ = true;
                a->filterDirty_ = true;
            }
        }
        // The crowd and the path query hold pointers into the old mesh and must go before the
        // assignment below frees it.
        crowd.reset();
        filters.Clear();
        requests.clear();
        pathQuery.reset();
        mesh = std::move(fresh);
        if (!mesh) {
            for (auto& ref : agents) {
                if (NavMeshAgent* a = ref.Get()) ClearPath(*a);
            }
            return;
        }
        pathQuery.reset(dtAllocNavMeshQuery());
        if (!pathQuery || dtStatusFailed(pathQuery->init(mesh->Internal().mesh.get(), nav_detail::QueryNodes))) {
            Log::Error("NavigationWorld", "Could not make the path query.");
            pathQuery.reset();
            mesh.reset();
            return;
        }
        while (capacity < static_cast<int>(agents.size()) && capacity < MaxCapacity) capacity *= 2;
        for (auto& ref : agents) {
            NavMeshAgent* a = ref.Get();
            if (!a) continue;
            float pt[3];
            if (!Place(*a, a->GetTransform().Position(), pt) || !AddToCrowd(*a, pt)) {
                ClearPath(*a);
                continue;
            }
            // Destinations survive a change of mesh and are planned again on the new one, with
            // pending_ set because the old path is gone.
            if (a->hasDestination_) Queue(*a, true);
            WriteTransform(*a, pt);
        }
    }

    void Compact() {
        // Restores the rule that registryIndex_ is the agent's position in the list. Unregister
        // finds agents by it, and WatchForStall uses it to decide who gives way.
        std::erase_if(agents, [](const Ref<NavMeshAgent>& r) { return !r; });
        for (size_t i = 0; i < agents.size(); ++i) agents[i]->registryIndex_ = static_cast<int>(i);
    }
};

NavigationWorld::NavigationWorld() : impl_(std::make_unique<Impl>(*this)) {}

NavigationWorld::~NavigationWorld() {
    // Agents that outlive the scene (moved to another one) must not call back into it.
    for (auto& ref : impl_->agents) {
        if (NavMeshAgent* a = ref.Get()) {
            a->world_ = nullptr;
            a->crowdIndex_ = -1;
            a->filterSlot_ = -1;
            a->registryIndex_ = -1;
        }
    }
    impl_->crowd.reset();
}

void NavigationWorld::SetNavMesh(std::unique_ptr<NavMeshData> mesh) { impl_->ReplaceMesh(std::move(mesh)); }
NavMeshData* NavigationWorld::Mesh() const { return impl_->mesh.get(); }

// Returns false and leaves the current mesh in place when the build fails. A cache file that
// cannot be used or written leads to a log entry, not to a failure.
bool NavigationWorld::BuildNavMesh(Scene& scene, const NavMeshBuildSettings& settings, const NavMeshBuildInput* extra,
                                   NavMeshBuildReport* report, std::string_view cacheFile) {
    const auto t0 = std::chrono::steady_clock::now();
    NavMeshBuildInput input;
    NavMeshBuilder::CollectScene(scene, input);
    if (extra) input.Append(*extra);
    std::optional<std::filesystem::path> file;
    if (!cacheFile.empty()) {
        file = DataDirectory::Resolve(cacheFile);
        if (!file) Log::Warning("NavigationWorld", Str("'{}' is no plain file name: the navmesh is not cached.", cacheFile));
    }
    NavMeshCacheKey key;
    if (file) {
        // Made after the extra input was appended, so a change there or in the settings also makes
        // the stored mesh unusable.
        key = NavMeshCache::Key(input, settings);
        std::string why;
        if (FileSystem::Exists(*file)) {
            if (auto cached = NavMeshCache::Load(*file, key, &why)) {
                if (report) {
                    *report = NavMeshBuildReport();
                    report->tiles = cached->Stats().tiles;
                    report->polygons = cached->Stats().polygons;
                    report->success = true;
                    report->fromCache = true;
                    report->milliseconds =
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                }
                SetNavMesh(std::move(cached));
                return true;
            }
            Log::Info("NavigationWorld", Str("The navmesh kept in '{}' is not used: {}; building it.", cacheFile, why));
        }
    }
    auto mesh = NavMeshBuilder::Build(input, settings, report);
    if (!mesh) {
        Log::Warning("NavigationWorld", Str("The navmesh of '{}' could not be built ({} triangles).", scene.Name(),
                                            input.TriangleCount()));
        return false;
    }
    if (file) {
        std::string error;
        // Saved first, since SetNavMesh takes the mesh over.
        if (!NavMeshCache::Save(*file, *mesh, key, &error))
            Log::Warning("NavigationWorld", Str("The navmesh could not be kept for the next load: {}", error));
    }
    SetNavMesh(std::move(mesh));
    return true;
}

// Stalls and path extensions queue their requests in the first loop, so ProcessRequests can answer
// them in the same frame, before the crowd moves. The transforms are written last, from the new
// positions.
void NavigationWorld::PostUpdate(float dt) {
    FrameZone zone(FramePhase::Navigation);
    Impl& m = *impl_;
    if (!m.crowd || !m.mesh) return;
    // Global costs are part of the agents' filters, so a change marks each one for reassignment in
    // the loop below.
    if (NavMesh::AreaCostVersion() != m.costVersion) {
        m.costVersion = NavMesh::AreaCostVersion();
        for (auto& ref : m.agents) {
            if (NavMeshAgent* a = ref.Get()) a->filterDirty_ = true;
        }
    }
    for (size_t i = 0; i < m.agents.size(); ++i) {
        NavMeshAgent* a = m.agents[i].Get();
        if (!a) continue;
        if (a->updatePosition_ && a->GetTransform().Version() != a->writtenVersion_) {
            m.FollowTransform(*a);
            a->writtenVersion_ = a->GetTransform().Version();
        }
        if (a->crowdIndex_ < 0) continue;
        // Comes before the parameters are built, because they carry the slot number.
        if (a->filterDirty_) m.AssignFilter(*a);
        const float maxSpeed = m.MaxSpeedFor(*a);
        if (a->paramsDirty_ || maxSpeed != a->appliedMaxSpeed_) {
            dtCrowdAgentParams p = m.Params(*a, maxSpeed);
            m.crowd->updateAgentParameters(a->crowdIndex_, &p);
            a->appliedMaxSpeed_ = maxSpeed;
            a->paramsDirty_ = false;
        }
        dtCrowdAgent* ag = m.crowd->getEditableAgent(a->crowdIndex_);
        if (a->extendPath_ && a->hasDestination_ && ag->corridor.getPathCount() < ExtendWhenPolysLeft) {
            a->extendPath_ = false;
            m.Queue(*a, false);
        }
        m.WatchForStall(*a, *ag, dt);
    }
    m.ProcessRequests();
    const float step = std::min(dt, MaxStep);
    if (step > 0.0f) m.crowd->update(step, nullptr);
    for (auto& ref : m.agents) {
        NavMeshAgent* a = ref.Get();
        if (a && a->crowdIndex_ >= 0) m.WriteBack(*a, step);
    }
}

int NavigationWorld::AgentCount() const {
    return static_cast<int>(std::count_if(impl_->agents.begin(), impl_->agents.end(),
                                          [](const Ref<NavMeshAgent>& r) { return r.IsSet(); }));
}

int NavigationWorld::AgentsOnNavMesh() const {
    return static_cast<int>(std::count_if(impl_->agents.begin(), impl_->agents.end(), [](const Ref<NavMeshAgent>& r) {
        return r && r->crowdIndex_ >= 0;
    }));
}

// Zero until the crowd exists, that is, until an agent has first been placed on a mesh.
int NavigationWorld::CrowdCapacity() const { return impl_->crowd ? impl_->capacity : 0; }

// Before there is a crowd this sets the size it will be made with. Afterwards it can enlarge the
// crowd, and a smaller number has no effect.
void NavigationWorld::SetInitialCapacity(int agents) {
    int c = std::clamp(agents, 1, MaxCapacity);
    if (!impl_->crowd) {
        impl_->capacity = c;
    } else if (c > impl_->capacity) {
        impl_->Grow(c);
    }
}

int NavigationWorld::FilterSlotsInUse() const {
    return impl_->filters.InUse();
}

int NavigationWorld::PendingPathRequests() const { return static_cast<int>(impl_->requests.size()); }

void NavigationWorld::SetPathBudget(int iterationsPerFrame) {
    impl_->pathBudget = std::clamp(iterationsPerFrame, 64, 1000000);
}

void NavigationWorld::Register(NavMeshAgent& agent) {
    Impl& m = *impl_;
    if (agent.world_ == this) return;
    // Dead entries are removed first, so the list size is the right index for the newcomer.
    m.Compact();
    agent.world_ = this;
    agent.registryIndex_ = static_cast<int>(m.agents.size());
    m.agents.emplace_back(&agent);
    agent.crowdIndex_ = -1;
    agent.filterSlot_ = -1;
    agent.filterExact_ = true;
    agent.filterDirty_ = true;
    agent.paramsDirty_ = true;
    agent.pending_ = false;
    agent.hasDestination_ = false;
    agent.extendPath_ = false;
    agent.status_ = NavMeshPathStatus::Invalid;
    agent.writtenVersion_ = agent.GetTransform().Version();
    float pt[3];
    // An agent that is off the mesh, or comes before the mesh, stays registered without a crowd
    // entry. Moving it or setting a mesh tries again.
    if (m.mesh && m.Place(agent, agent.GetTransform().Position(), pt) && m.AddToCrowd(agent, pt)) {
        m.WriteTransform(agent, pt);
    }
}

void NavigationWorld::Unregister(NavMeshAgent& agent) {
    Impl& m = *impl_;
    if (agent.world_ != this) return;
    m.ClearPath(agent);
    m.RemoveFromCrowd(agent);
    const int i = agent.registryIndex_;
    if (i >= 0 && i < static_cast<int>(m.agents.size()) && m.agents[static_cast<size_t>(i)] == &agent) {
        // The last agent fills the gap, so removal does not shift the list: taking out index 1 of
        // four moves index 3 to 1, and its registryIndex_ must follow.
        m.agents[static_cast<size_t>(i)] = m.agents.back();
        m.agents.pop_back();
        if (i < static_cast<int>(m.agents.size())) {
            if (NavMeshAgent* moved = m.agents[static_cast<size_t>(i)].Get()) moved->registryIndex_ = i;
        }
    } else {
        std::erase_if(m.agents, [&](const Ref<NavMeshAgent>& r) { return r == &agent; });
        m.Compact();
    }
    agent.world_ = nullptr;
    agent.registryIndex_ = -1;
}

// True means that a point near the target was found and a search is queued, not that a path
// exists. On false the agent keeps the path it had.
bool NavigationWorld::RequestDestination(NavMeshAgent& agent, const Vec3& target) {
    Impl& m = *impl_;
    if (!m.mesh || !m.crowd || agent.crowdIndex_ < 0) return false;
    dtQueryFilter f;
    m.FillAgentFilter(f, agent);
    const float p[3] = {target.x, target.y, target.z};
    dtPolyRef ref = 0;
    float pt[3];
    if (dtStatusFailed(m.mesh->Internal().query->findNearestPoly(p, DestinationExtents(), &f, &ref, pt)) || !ref) {
        return false;
    }
    // Stores the point on the mesh, not the one asked for, so remaining distances are measured to
    // a place the agent can stand on.
    agent.destination_ = DetourVec(pt);
    agent.hasDestination_ = true;
    agent.extendPath_ = false;
    m.Queue(agent, true);
    return true;
}

void NavigationWorld::ResetAgentPath(NavMeshAgent& agent) { impl_->ClearPath(agent); }

bool NavigationWorld::WarpAgent(NavMeshAgent& agent, const Vec3& position) {
    Impl& m = *impl_;
    float pt[3];
    // Tested before anything is changed, so a warp to a place off the mesh leaves the agent and
    // its path as they were.
    if (!m.Place(agent, position, pt)) return false;
    m.ClearPath(agent);
    m.RemoveFromCrowd(agent);
    if (!m.AddToCrowd(agent, pt)) return false;
    m.WriteTransform(agent, pt);
    return true;
}

bool NavigationWorld::AgentHasPath(const NavMeshAgent& agent) const {
    const Impl& m = *impl_;
    if (agent.crowdIndex_ < 0 || !m.crowd) return false;
    // Standing aside for another agent keeps the path (it is planned again right after).
    return Moving(m.crowd->getAgent(agent.crowdIndex_)->targetState) || (agent.yieldLeft_ > 0.0f && agent.hasDestination_);
}

namespace {
// The first `maxCorners` corners of an agent's straight path: how many there are, the length
// from the agent along them, whether the last one ends the path, and that last point.
struct CornerRun {
    int count = 0;
    float length = 0.0f;
    bool reachesEnd = false;
    float last[3] = {0, 0, 0};
};

CornerRun FindCornerRun(dtCrowdAgent& ag, int maxCorners, dtNavMeshQuery* query, const dtQueryFilter& f) {
    float verts[MaxRemainingCorners * 3];
    unsigned char flags[MaxRemainingCorners];
    dtPolyRef polys[MaxRemainingCorners];
    CornerRun run;
    run.count = ag.corridor.findCorners(verts, flags, polys, std::min(maxCorners, MaxRemainingCorners), query, &f);
    const float* prev = ag.npos;
    for (int i = 0; i < run.count; ++i) {
        run.length += dtVdist(prev, &verts[i * 3]);
        prev = &verts[i * 3];
    }
    // With no corners this is the agent's own position, so the caller can still add the way to the
    // corridor's end.
    dtVcopy(run.last, prev);
    run.reachesEnd = run.count > 0 && (flags[run.count - 1] & DT_STRAIGHTPATH_END);
    return run;
}
}  // namespace

float NavigationWorld::AgentRemainingDistance(const NavMeshAgent& agent) const {
    const Impl& m = *impl_;
    if (agent.crowdIndex_ < 0 || !m.crowd) return 0.0f;
    // Infinite while a path is awaited, so a check against the stopping distance does not take the
    // agent for arrived.
    if (!AgentHasPath(agent)) return agent.pending_ ? Infinity : 0.0f;
    // The corner search is the costly part, so its result is kept for the frame. A new path or
    // WriteBack discards it.
    if (agent.remainingFrame_ == Time::FrameCount()) return agent.remaining_;
    dtCrowdAgent* ag = m.crowd->getEditableAgent(agent.crowdIndex_);
    dtQueryFilter f;
    m.FillAgentFilter(f, agent);
    const CornerRun run = FindCornerRun(*ag, MaxRemainingCorners, m.mesh->Internal().query.get(), f);
    float rem = run.length;
    if (!run.reachesEnd) rem += dtVdist(run.last, ag->corridor.getTarget());
    // The way beyond the corridor is not planned yet and counts as a straight line, so the sum can
    // be too small but gives no sudden zero at the corridor's end.
    if (agent.extendPath_) rem += glm::length(agent.destination_ - DetourVec(ag->corridor.getTarget()));
    agent.remaining_ = rem;
    agent.remainingFrame_ = Time::FrameCount();
    return rem;
}

bool NavigationWorld::AgentRemainingDistanceAtMost(const NavMeshAgent& agent, float distance) const {
    const Impl& m = *impl_;
    if (agent.crowdIndex_ < 0 || !m.crowd || !AgentHasPath(agent) || agent.remainingFrame_ == Time::FrameCount())
        return AgentRemainingDistance(agent) <= distance;
    // The first corners of the straight path: when they end the path, the sum is the whole
    // remaining distance; otherwise it is less than it, and already past `distance` is a no.
    constexpr int ShortCorners = 4;
    dtCrowdAgent* ag = m.crowd->getEditableAgent(agent.crowdIndex_);
    dtQueryFilter f;
    m.FillAgentFilter(f, agent);
    const CornerRun run = FindCornerRun(*ag, ShortCorners, m.mesh->Internal().query.get(), f);
    // Asked about 2 m when the first four corners already add up to 5 m, this answers without
    // walking the whole path.
    if (run.count > 0 && !run.reachesEnd && run.length > distance) return false;
    return AgentRemainingDistance(agent) <= distance;
}

// The desired velocity is what steering along the path asks for, before avoidance; the other is
// how the agent really moves.
Vec3 NavigationWorld::AgentVelocity(const NavMeshAgent& agent, bool desired) const {
    const Impl& m = *impl_;
    if (agent.crowdIndex_ < 0 || !m.crowd) return Vec3(0.0f);
    const dtCrowdAgent* ag = m.crowd->getAgent(agent.crowdIndex_);
    return DetourVec(desired ? ag->dvel : ag->vel);
}

// The crowd's position, which differs from the transform when updatePosition_ is off.
Vec3 NavigationWorld::AgentPosition(const NavMeshAgent& agent) const {
    const Impl& m = *impl_;
    if (agent.crowdIndex_ < 0 || !m.crowd) return agent.GetTransform().Position();
    return DetourVec(m.crowd->getAgent(agent.crowdIndex_)->npos);
}

}  // namespace engine
