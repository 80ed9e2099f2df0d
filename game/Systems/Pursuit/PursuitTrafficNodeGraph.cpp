/*
 * Finds the waypoint nearest to a position and the route with the fewest links between waypoints.
 * Rebuild takes a snapshot of the scene into arrays that share one index per node, plus a hash
 * grid of square x/z cells that holds those indices. Closest reads the snapshot, so a node moved
 * or added later counts only after another Rebuild, while Search follows the nodes' live links.
 * Searches share the scratch arrays queue_, visitedMarks_ and cameFrom_, so two must not run at
 * once on one graph.
 */
#include "game/Systems/Pursuit/PursuitTrafficNodeGraph.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "game/Vehicles/Traffic/TrafficNode.h"

namespace game {

namespace {

engine::Ref<PursuitTrafficNodeGraph>& InstanceRef() {
    static engine::Ref<PursuitTrafficNodeGraph> instance;
    return instance;
}

// Floors and does not truncate: with cells of 10, -3 belongs to cell -1, where truncation would
// put it in cell 0 together with +3.
int CellOf(float v) { return static_cast<int>(std::floor(v / PursuitTrafficNodeGraph::GridCellSize)); }

// Rounds the search disc out to whole cells, clamped to the grid so a huge radius costs no
// more than the grid itself.
int ClampCell(float v, int lo, int hi) {
    // A finite position plus or minus a huge radius can overflow to infinity, which maps to the
    // matching edge of the grid. The bounds below are compared as floats before the cast, because
    // casting a float outside the int range is undefined.
    if (!std::isfinite(v)) return v < 0 ? lo : hi;
    const float c = std::floor(v / PursuitTrafficNodeGraph::GridCellSize);
    if (c < static_cast<float>(lo)) return lo;
    if (c > static_cast<float>(hi)) return hi;
    return static_cast<int>(c);
}

}  // namespace

PursuitTrafficNodeGraph* PursuitTrafficNodeGraph::Instance() { return InstanceRef().Get(); }

void PursuitTrafficNodeGraph::Awake() {
    if (PursuitTrafficNodeGraph* other = Instance(); other && other != this) {
        engine::Log::Warning("PursuitTrafficNodeGraph", "Duplicate instance, using the first one.");
        duplicate_ = true;
        return;
    }
    InstanceRef() = engine::Ref<PursuitTrafficNodeGraph>(this);
    Rebuild();
}

void PursuitTrafficNodeGraph::OnEnable() {
    if (!Instance()) InstanceRef() = engine::Ref<PursuitTrafficNodeGraph>(this);
}

void PursuitTrafficNodeGraph::OnDestroy() {
    // A duplicate being destroyed must leave the first instance registered.
    if (Instance() == this) InstanceRef() = {};
}

std::int64_t PursuitTrafficNodeGraph::CellKey(int cx, int cz) const {
    // Puts cx in the upper 32 bits and cz in the lower. The step through uint32 stops a negative
    // cz from spreading its sign over the upper half: (1, -1) becomes 0x1FFFFFFFF, a key no other
    // pair shares.
    return (static_cast<std::int64_t>(cx) << 32) ^ static_cast<std::int64_t>(static_cast<std::uint32_t>(cz));
}

void PursuitTrafficNodeGraph::Rebuild() {
    nodes_.clear();
    positions_.clear();
    headings_.clear();
    nodeIndex_.clear();
    grid_.clear();
    minCellX_ = minCellZ_ = 0;
    maxCellX_ = maxCellZ_ = -1;
    for (TrafficNode* n : GetScene().FindObjectsOfType<TrafficNode>(includeInactive)) {
        const engine::Vec3 p = n->GetTransform().Position();
        if (!engine::IsFinite(p)) continue;  // a waypoint nowhere is no use to a route
        const int index = static_cast<int>(nodes_.size());
        nodes_.emplace_back(n);
        positions_.push_back(p);
        headings_.push_back(GetForwardForNode(n));
        nodeIndex_[n->GetObject().Id()] = index;
        const int cx = CellOf(p.x), cz = CellOf(p.z);
        if (index == 0) {
            minCellX_ = maxCellX_ = cx;
            minCellZ_ = maxCellZ_ = cz;
        } else {
            minCellX_ = std::min(minCellX_, cx), maxCellX_ = std::max(maxCellX_, cx);
            minCellZ_ = std::min(minCellZ_, cz), maxCellZ_ = std::max(maxCellZ_, cz);
        }
        grid_[CellKey(cx, cz)].push_back(index);  // ascending, as indices are handed out in order
    }
    const size_t count = nodes_.size();
    // The scratch arrays only grow. Old marks can stay, since later searches use higher stamps.
    if (queue_.size() < count) queue_.resize(count, 0);
    if (visitedMarks_.size() < count) visitedMarks_.resize(count, 0);
    if (cameFrom_.size() < count) cameFrom_.resize(count, -1);
}

int PursuitTrafficNodeGraph::IndexOf(const TrafficNode* node) const {
    if (!node) return -1;
    auto it = nodeIndex_.find(node->GetObject().Id());
    if (it == nodeIndex_.end()) return -1;
    const int i = it->second;
    // The id alone is not enough: the ref stored at the last Rebuild must still resolve to this
    // very node, or the entry is stale.
    return nodes_[static_cast<size_t>(i)].Get() == node ? i : -1;
}

TrafficNode* PursuitTrafficNodeGraph::ClosestByScan(const engine::Vec3& position, float maxDistance,
                                                    const engine::Vec3* facing) const {
    const bool limited = maxDistance > 0.0f;
    float best = limited ? maxDistance * maxDistance : std::numeric_limits<float>::infinity();
    TrafficNode* found = nullptr;
    for (size_t i = 0; i < nodes_.size(); ++i) {
        TrafficNode* n = nodes_[i].Get();
        if (!n || (facing && glm::dot(headings_[i], *facing) <= 0.0f)) continue;
        const engine::Vec3 d = positions_[i] - position;
        const float d2 = glm::dot(d, d);
        // The second test admits a first candidate exactly on the limit: for a distance of 5 the
        // limit is 25, and a node at d2 = 25 is taken. After that only a strictly nearer one
        // replaces it, so the lowest index wins a tie.
        if (d2 < best || (!found && d2 <= best)) best = d2, found = n;
    }
    return found;
}

TrafficNode* PursuitTrafficNodeGraph::GetClosestNode(const engine::Vec3& position, float maxDistance) const {
    return Closest(position, maxDistance, nullptr);
}

// Prefers a waypoint in range whose heading is less than 90 degrees from facing, even over a
// nearer one pointing the other way, and falls back to the nearest of all. Height is dropped from
// facing, and a vector with almost no horizontal part goes straight to the fallback.
TrafficNode* PursuitTrafficNodeGraph::GetClosestNodeFacing(const engine::Vec3& position, float maxDistance,
                                                           const engine::Vec3& facing) const {
    const engine::Vec3 flat = engine::Horizontal(facing);
    if (engine::IsFinite(flat) && glm::dot(flat, flat) > 1e-6f) {
        if (TrafficNode* n = Closest(position, maxDistance, &flat)) return n;
    }
    return Closest(position, maxDistance, nullptr);
}

TrafficNode* PursuitTrafficNodeGraph::Closest(const engine::Vec3& position, float maxDistance,
                                              const engine::Vec3* facing) const {
    if (nodes_.empty() || !engine::IsFinite(position)) return nullptr;
    if (!(maxDistance > 0.0f) || !std::isfinite(maxDistance)) return ClosestByScan(position, maxDistance, facing);
    // Only the cells the horizontal disc of maxDistance touches can hold a waypoint within
    // maxDistance in three dimensions.
    const int x0 = ClampCell(position.x - maxDistance, minCellX_, maxCellX_);
    const int x1 = ClampCell(position.x + maxDistance, minCellX_, maxCellX_);
    const int z0 = ClampCell(position.z - maxDistance, minCellZ_, maxCellZ_);
    const int z1 = ClampCell(position.z + maxDistance, minCellZ_, maxCellZ_);
    // ClampCell moves a disc that lies wholly outside the grid onto its border cells; returning
    // here spares that pointless walk. The upper edges use >= because they already belong to the
    // next cell.
    if (position.x + maxDistance < static_cast<float>(minCellX_) * GridCellSize ||
        position.x - maxDistance >= static_cast<float>(maxCellX_ + 1) * GridCellSize ||
        position.z + maxDistance < static_cast<float>(minCellZ_) * GridCellSize ||
        position.z - maxDistance >= static_cast<float>(maxCellZ_ + 1) * GridCellSize) {
        return nullptr;
    }
    const float limit = maxDistance * maxDistance;
    float best = limit;
    int bestIndex = -1;
    for (int cx = x0; cx <= x1; ++cx) {
        for (int cz = z0; cz <= z1; ++cz) {
            auto it = grid_.find(CellKey(cx, cz));
            if (it == grid_.end()) continue;
            for (int i : it->second) {
                if (!nodes_[static_cast<size_t>(i)]) continue;
                if (facing && glm::dot(headings_[static_cast<size_t>(i)], *facing) <= 0.0f) continue;
                const engine::Vec3 d = positions_[static_cast<size_t>(i)] - position;
                const float d2 = glm::dot(d, d);
                if (d2 > limit) continue;
                // Cells are visited out of index order: the lower index wins a tie, as a walk
                // over the whole list would have found it first.
                if (bestIndex < 0 || d2 < best || (d2 == best && i < bestIndex)) best = d2, bestIndex = i;
            }
        }
    }
    return bestIndex < 0 ? nullptr : nodes_[static_cast<size_t>(bestIndex)].Get();
}

// Uses the first link whose target lies more than about 0.03 units away horizontally (squared
// length over 0.001), so stacked nodes cause no division by zero. A target 3 along x and 4 along z
// gives (0.6, 0, 0.8).
engine::Vec3 PursuitTrafficNodeGraph::GetForwardForNode(const TrafficNode* node) const {
    if (!node) return {0, 0, 1};
    const engine::Vec3 from = node->GetTransform().Position();
    for (const TrafficNode::NextLink& link : node->next) {
        const TrafficNode* to = link.node.Get();
        if (!to) continue;
        engine::Vec3 d = engine::Horizontal(to->GetTransform().Position() - from);
        const float len2 = glm::dot(d, d);
        if (len2 > 0.001f && std::isfinite(len2)) return d / std::sqrt(len2);
    }
    return node->GetTransform().Forward();
}

bool PursuitTrafficNodeGraph::TryFindPath(const TrafficNode* start, const TrafficNode* goal,
                                          std::vector<engine::Ref<TrafficNode>>& result) {
    result.clear();
    const int s = IndexOf(start), g = IndexOf(goal);
    if (s < 0 || g < 0) return false;
    return Search(s, [g](int i) { return i == g; }, result);
}

// Ends at the waypoint within the radius that takes the fewest links to reach, which need not be
// the one closest to point. Height is ignored, and a start already inside gives a route of just
// the start.
bool PursuitTrafficNodeGraph::TryFindPathNear(const TrafficNode* start, const engine::Vec3& point, float radius,
                                              std::vector<engine::Ref<TrafficNode>>& result) {
    result.clear();
    const int s = IndexOf(start);
    if (s < 0 || !engine::IsFinite(point) || !(radius >= 0.0f) || !std::isfinite(radius)) return false;
    const float r2 = radius * radius;
    return Search(
        s,
        [this, &point, r2](int i) {
            const engine::Vec3 d = engine::Horizontal(positions_[static_cast<size_t>(i)] - point);
            return glm::dot(d, d) <= r2;
        },
        result);
}

// Breadth-first from s, so link length plays no part and weight matters only for skipping closed
// links.
template <typename IsGoal>
bool PursuitTrafficNodeGraph::Search(int s, IsGoal isGoal, std::vector<engine::Ref<TrafficNode>>& result) {
    const size_t count = nodes_.size();
    if (queue_.size() < count) queue_.resize(count, 0);
    if (visitedMarks_.size() < count) visitedMarks_.resize(count, 0);
    if (cameFrom_.size() < count) cameFrom_.resize(count, -1);
    // A fresh stamp marks this search's visits; clearing the marks is needed only at wrap-round.
    if (visitId_ >= std::numeric_limits<int>::max() - 1) {
        visitId_ = 1;
        std::fill(visitedMarks_.begin(), visitedMarks_.end(), 0);
    } else {
        ++visitId_;
    }
    size_t head = 0, tail = 0;
    queue_[tail++] = s;
    visitedMarks_[static_cast<size_t>(s)] = visitId_;
    cameFrom_[static_cast<size_t>(s)] = -1;
    int reached = isGoal(s) ? s : -1;
    while (reached < 0 && head < tail) {
        const int current = queue_[head++];
        const TrafficNode* n = nodes_[static_cast<size_t>(current)].Get();
        if (!n) continue;
        for (const TrafficNode::NextLink& link : n->next) {
            if (skipClosedLinks && link.weight <= 0) continue;
            const int next = IndexOf(link.node.Get());
            if (next < 0 || visitedMarks_[static_cast<size_t>(next)] == visitId_) continue;
            // Marked when queued and not when taken out, so a node enters the queue once and count
            // slots are enough.
            visitedMarks_[static_cast<size_t>(next)] = visitId_;
            cameFrom_[static_cast<size_t>(next)] = current;
            queue_[tail++] = next;
            if (isGoal(next)) {
                reached = next;
                break;
            }
        }
    }
    if (reached < 0) return false;
    // Walks back from the goal and then reverses: pushing 7, 5, 2 yields the route 2, 5, 7.
    // cameFrom_ keeps entries of older searches, but the chain passes only through nodes written
    // in this one.
    for (int at = reached, steps = 0; at >= 0 && steps <= static_cast<int>(count);
         at = cameFrom_[static_cast<size_t>(at)], ++steps) {
        result.push_back(nodes_[static_cast<size_t>(at)]);
        if (at == s) break;
    }
    std::reverse(result.begin(), result.end());
    return !result.empty();
}

}  // namespace game
