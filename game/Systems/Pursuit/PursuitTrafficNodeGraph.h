#pragma once
// The traffic network as the police cars search it: every TrafficNode of the scene, numbered in
// the order found, with breadth-first route search over the waypoints' links (direction as
// linked, weights ignored: the route with the fewest links; closed links optionally skipped) and closest-waypoint look-ups
// through a horizontal grid of the waypoints. One per scene (Instance); a second one warns and
// stays idle. Waypoints are taken to stand still: Rebuild after moving or adding any.
// Units: metres. Invariants: the search arrays hold at least one entry per waypoint; a node
// is in the index exactly when it is in `Nodes()`; the grid's cells hold waypoint indices in
// ascending order, so ties go to the first found.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"

namespace game {

class TrafficNode;

class PursuitTrafficNodeGraph : public engine::Component {
public:
    static constexpr float GridCellSize = 32.0f;

    bool includeInactive = true;
    // Whether the route search leaves out links of weight 0 or less. Weights never make a route
    // dearer; a content that closes a lane with weight 0 (a car parked in it) sets this so the
    // police do not drive into what the traffic drives round.
    bool skipClosedLinks = false;

    static PursuitTrafficNodeGraph* Instance();

    void Rebuild();
    const std::vector<engine::Ref<TrafficNode>>& Nodes() const { return nodes_; }
    // Index of the waypoint in Nodes(); -1 when it is not indexed.
    int IndexOf(const TrafficNode* node) const;
    // The waypoint nearest in three dimensions among those within maxDistance (no limit at 0 or
    // less); the first found on a tie; null when none qualifies.
    TrafficNode* GetClosestNode(const engine::Vec3& position, float maxDistance) const;
    // The same among the waypoints whose heading (GetForwardForNode at the last Rebuild) runs
    // along `facing` (a positive dot product): where a car can drive on from as it faces.
    // Falls back to GetClosestNode when no such waypoint qualifies.
    TrafficNode* GetClosestNodeFacing(const engine::Vec3& position, float maxDistance, const engine::Vec3& facing) const;
    // Horizontal unit direction towards the first linked waypoint (in link order) that lies
    // apart from it; else the waypoint's own forward; world forward without a waypoint.
    engine::Vec3 GetForwardForNode(const TrafficNode* node) const;
    // The route with the fewest links from start to goal, both included; false (and an empty
    // result) when either is missing or not indexed, or the goal cannot be reached.
    bool TryFindPath(const TrafficNode* start, const TrafficNode* goal, std::vector<engine::Ref<TrafficNode>>& result);
    // The route with the fewest links from start to any waypoint within `radius` (horizontally)
    // of `point`, ending at the first such waypoint the search reaches; false when none can be
    // reached. On a two-way street the waypoint nearest the point may lie in the lane of the
    // other direction, a long way round, while the near lane passes right by it.
    bool TryFindPathNear(const TrafficNode* start, const engine::Vec3& point, float radius,
                         std::vector<engine::Ref<TrafficNode>>& result);

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    TrafficNode* Closest(const engine::Vec3& position, float maxDistance, const engine::Vec3* facing) const;
    TrafficNode* ClosestByScan(const engine::Vec3& position, float maxDistance, const engine::Vec3* facing) const;
    std::int64_t CellKey(int cx, int cz) const;
    // Breadth-first from start until `isGoal` holds for a reached waypoint; the route into result.
    template <typename IsGoal>
    bool Search(int start, IsGoal isGoal, std::vector<engine::Ref<TrafficNode>>& result);

    std::vector<engine::Ref<TrafficNode>> nodes_;
    std::vector<engine::Vec3> positions_;  // where each waypoint stood at the last Rebuild
    std::vector<engine::Vec3> headings_;   // and which way its lane ran
    std::unordered_map<std::uint64_t, int> nodeIndex_;  // waypoint object id -> index
    std::unordered_map<std::int64_t, std::vector<int>> grid_;
    int minCellX_ = 0, maxCellX_ = -1, minCellZ_ = 0, maxCellZ_ = -1;
    std::vector<int> queue_;
    std::vector<int> visitedMarks_;
    std::vector<int> cameFrom_;
    int visitId_ = 0;
    bool duplicate_ = false;
};

}  // namespace game
