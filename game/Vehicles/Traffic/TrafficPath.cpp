/*
 * Answers route questions over a list of references whose waypoints may be gone, so results can be
 * null. GetNextNode is the core: it tries the links, then list order, then a random waypoint, and
 * GetForwardForNode turns its answer into a heading. Each call may draw afresh, so asking twice
 * about one waypoint can give two successors.
 */
#include "game/Vehicles/Traffic/TrafficPath.h"

#include <algorithm>

#include "engine/Core/Object.h"
#include "engine/Core/Random.h"
#include "engine/Core/Transform.h"

namespace game {

void TrafficPath::Awake() {
    if (!nodes.empty()) return;
    for (TrafficNode* n : GetComponentsInChildren<TrafficNode>(true)) nodes.emplace_back(n);
}

TrafficNode* TrafficPath::GetClosestNode(const engine::Vec3& position) const {
    TrafficNode* best = nullptr;
    float bestD2 = 0.0f;
    // Squared distances suffice for comparing.
    for (const auto& ref : nodes) {
        TrafficNode* n = ref.Get();
        if (!n) continue;
        const engine::Vec3 d = n->GetTransform().Position() - position;
        const float d2 = glm::dot(d, d);
        if (!best || d2 < bestD2) best = n, bestD2 = d2;
    }
    return best;
}

TrafficNode* TrafficPath::GetRandomNode(engine::Random& rng) const {
    if (nodes.empty()) return nullptr;
    // The draw is over list slots, so a slot whose waypoint is gone gives null even on a filled
    // route.
    return nodes[rng.NextBelow(static_cast<uint32_t>(nodes.size()))].Get();
}

TrafficNode* TrafficPath::GetRandomNode() const { return GetRandomNode(engine::Random::Global()); }

// Picks r below the total weight and returns the first link whose running sum passes it. With
// weights 1, 0 and 3 the total is 4: r = 0 takes the first link, r = 1 to 3 the third.
TrafficNode* TrafficPath::DrawLink(const TrafficNode& node, engine::Random& rng) {
    long long total = 0;
    for (const TrafficNode::NextLink& l : node.next) {
        if (l.node && l.weight > 0) total += l.weight;
    }
    if (total <= 0) return nullptr;
    // The cap keeps a huge 64-bit total from wrapping in the 32-bit cast.
    const long long r = static_cast<long long>(rng.NextBelow(static_cast<uint32_t>(std::min<long long>(total, 0xFFFFFFFFll))));
    long long sum = 0;
    for (const TrafficNode::NextLink& l : node.next) {
        if (!l.node || l.weight <= 0) continue;
        sum += l.weight;
        if (sum > r) return l.node.Get();
    }
    return nullptr;
}

TrafficNode* TrafficPath::GetNextNode(const TrafficNode* current, engine::Random& rng) const {
    if (current) {
        if (TrafficNode* linked = DrawLink(*current, rng)) return linked;
        for (size_t i = 0; i < nodes.size(); ++i) {
            // A waypoint listed twice goes on from its first place.
            if (nodes[i].Get() != current) continue;
            if (i + 1 < nodes.size()) return nodes[i + 1].Get();
            return loop ? nodes.front().Get() : const_cast<TrafficNode*>(current);
        }
    }
    return GetRandomNode(rng);
}

TrafficNode* TrafficPath::GetNextNode(const TrafficNode* current) const {
    return GetNextNode(current, engine::Random::Global());
}

engine::Vec3 TrafficPath::GetForwardForNode(const TrafficNode* node, engine::Random& rng) const {
    if (!node) return engine::SafeNormalize(engine::Horizontal(GetTransform().Forward()), {0, 0, 1});
    const TrafficNode* next = GetNextNode(node, rng);
    const engine::Vec3 here = node->GetTransform().Position();
    if (next && next != node) {
        const engine::Vec3 d = engine::Horizontal(next->GetTransform().Position() - here);
        // A squared length, so waypoints within about 3 cm horizontally count as lying on top of
        // each other.
        if (glm::dot(d, d) > 0.001f) return glm::normalize(d);
    }
    return node->GetTransform().Forward();
}

engine::Vec3 TrafficPath::GetForwardForNode(const TrafficNode* node) const {
    return GetForwardForNode(node, engine::Random::Global());
}

}  // namespace game
