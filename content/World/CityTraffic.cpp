// The traffic waypoint network. Every road segment carries, per direction and lane, four
// waypoints from just past one intersection to just before the next (about 14.7 m apart), with
// links down the lane and lane changes in the first two thirds. At an intersection the inner
// lane goes straight or turns left and the outer lane goes straight or turns right; where a lane
// has none of its moves (the corners of the city) it takes whatever the junction offers. Every
// turn gets a waypoint between its ends: on the arc for long (left) turns, wide of the kerb for
// short (right) ones, and every link stays longer than 6 m.
// Traffic keeps to the right.
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "content/World/CityGeneration.h"

namespace content::detail {

using engine::Vec2;
using engine::Vec3;

namespace {

constexpr int N = CityLayout::BlockCount;
constexpr float StopOffset = CityLayout::RoadWidth * 0.5f + CityLayout::CrosswalkWidth + 1.0f;  // 11 m
constexpr float NodeStep = (CityLayout::Pitch - 2 * StopOffset) / 3.0f;
constexpr int NodesPerLane = 4;

// A road segment driven in one direction: axis 0 runs along x (rows), 1 along z (columns).
struct SegKey {
    int axis, road, seg, dir;  // dir 0: towards +, 1: towards -
};

Vec2 Right(Vec2 d) { return {d.y, -d.x}; }
Vec2 Left(Vec2 d) { return {-d.y, d.x}; }

Vec2 Direction(const SegKey& k) {
    float sign = k.dir == 0 ? 1.0f : -1.0f;
    return k.axis == 0 ? Vec2(sign, 0) : Vec2(0, sign);
}

float LaneOffset(int lane) { return (0.5f + static_cast<float>(lane)) * CityLayout::LaneWidth; }

class Network {
public:
    explicit Network(CityLayout& city) : city_(city) {}

    void Build() {
        MakeRoutes();
        MakeSegments();
        for (int j = 0; j <= N; ++j) {
            for (int i = 0; i <= N; ++i) ConnectIntersection(i, j);
        }
        MakeZones();
    }

private:
    int& Slot(const SegKey& k, int lane, int node) {
        return nodes_[static_cast<size_t>(k.axis)][static_cast<size_t>(k.road)][static_cast<size_t>(k.seg)]
                     [static_cast<size_t>(k.dir)][static_cast<size_t>(lane)][static_cast<size_t>(node)];
    }
    int RouteIndex(int axis, int road, int district) const { return (axis * (N + 1) + road) * 3 + district; }

    void MakeRoutes() {
        for (int axis = 0; axis < 2; ++axis) {
            for (int road = 0; road <= N; ++road) {
                for (int district = 0; district < 3; ++district) {
                    TrafficRoute r;
                    r.name = std::string("Route_") + (axis == 0 ? "EW" : "NS") + std::to_string(road) + "_" +
                             std::to_string(district);
                    city_.trafficRoutes.push_back(std::move(r));
                }
            }
        }
    }

    int AddNode(Vec2 p, Vec2 dir, float speed, int route) {
        TrafficNodeData n;
        n.position = {p.x, 0.0f, p.y};
        n.direction = dir;
        n.speedLimitKmh = speed;
        n.route = route;
        int index = static_cast<int>(city_.trafficNodes.size());
        city_.trafficNodes.push_back(n);
        city_.trafficRoutes[static_cast<size_t>(route)].nodes.push_back(index);
        return index;
    }

    void Link(int from, int to, int weight) {
        city_.trafficNodes[static_cast<size_t>(from)].next.push_back({to, weight});
    }

    void MakeSegments() {
        for (int axis = 0; axis < 2; ++axis) {
            for (int road = 0; road <= N; ++road) {
                const bool edge = road == 0 || road == N;
                const float cruise = edge ? 50.0f : 40.0f;
                for (int seg = 0; seg < N; ++seg) {
                    for (int dir = 0; dir < 2; ++dir) {
                        SegKey key{axis, road, seg, dir};
                        Vec2 d = Direction(key);
                        float sign = dir == 0 ? 1.0f : -1.0f;
                        float start = dir == 0 ? CityLayout::RoadCenter(seg) : CityLayout::RoadCenter(seg + 1);
                        float center = CityLayout::RoadCenter(road);
                        int route = RouteIndex(axis, road, seg / 2);
                        for (int lane = 0; lane < CityLayout::LanesPerDirection; ++lane) {
                            Vec2 side = Right(d) * LaneOffset(lane);
                            for (int k = 0; k < NodesPerLane; ++k) {
                                float along = start + sign * (StopOffset + static_cast<float>(k) * NodeStep);
                                Vec2 p = axis == 0 ? Vec2(along, center) : Vec2(center, along);
                                float speed = (k == 0 || k == NodesPerLane - 1) ? 30.0f : cruise;
                                Slot(key, lane, k) = AddNode(p + side, d, speed, route);
                            }
                        }
                        // Down the lane, with lane changes in the first two thirds.
                        for (int lane = 0; lane < 2; ++lane) {
                            for (int k = 0; k + 1 < NodesPerLane; ++k) {
                                bool change = k + 2 < NodesPerLane;
                                Link(Slot(key, lane, k), Slot(key, lane, k + 1), change ? 3 : 1);
                                if (change) Link(Slot(key, lane, k), Slot(key, 1 - lane, k + 1), 1);
                            }
                        }
                    }
                }
            }
        }
    }

    // The segment leaving intersection (i, j) in direction d, if there is a road that way.
    static std::optional<SegKey> Outgoing(int i, int j, Vec2 d) {
        if (d.x > 0.5f && i < N) return SegKey{0, j, i, 0};
        if (d.x < -0.5f && i > 0) return SegKey{0, j, i - 1, 1};
        if (d.y > 0.5f && j < N) return SegKey{1, i, j, 0};
        if (d.y < -0.5f && j > 0) return SegKey{1, i, j - 1, 1};
        return std::nullopt;
    }
    static std::optional<SegKey> Incoming(int i, int j, Vec2 d) {
        // The segment arriving at (i, j) while driving along d.
        if (d.x > 0.5f && i > 0) return SegKey{0, j, i - 1, 0};
        if (d.x < -0.5f && i < N) return SegKey{0, j, i, 1};
        if (d.y > 0.5f && j > 0) return SegKey{1, i, j - 1, 0};
        if (d.y < -0.5f && j < N) return SegKey{1, i, j, 1};
        return std::nullopt;
    }

    void ConnectIntersection(int i, int j) {
        const Vec2 dirs[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (Vec2 d : dirs) {
            std::optional<SegKey> in = Incoming(i, j, d);
            if (!in) continue;
            struct Move {
                Vec2 dir;
                int weight;
                bool inner, outer;  // which lane may take it
            };
            const Move moves[3] = {{d, 3, true, true}, {Left(d), 1, true, false}, {Right(d), 2, false, true}};
            for (int lane = 0; lane < 2; ++lane) {
                int entry = Slot(*in, lane, NodesPerLane - 1);
                int linked = 0;
                for (int pass = 0; pass < 2 && linked == 0; ++pass) {
                    for (const Move& m : moves) {
                        bool allowed = pass == 1 || (lane == 0 ? m.inner : m.outer);
                        std::optional<SegKey> out = Outgoing(i, j, m.dir);
                        if (!allowed || !out) continue;
                        int exit = Slot(*out, lane, 0);
                        LinkThrough(entry, exit, d, m.dir, m.weight, in->axis, in->road, in->seg);
                        ++linked;
                    }
                }
            }
        }
    }

    // Links entry to exit across the junction, through a waypoint on the arc for long turns.
    void LinkThrough(int entry, int exit, Vec2 d, Vec2 d2, int weight, int axis, int road, int seg) {
        const Vec3 e3 = city_.trafficNodes[static_cast<size_t>(entry)].position;
        const Vec3 x3 = city_.trafficNodes[static_cast<size_t>(exit)].position;
        Vec2 e{e3.x, e3.z}, x{x3.x, x3.z};
        bool turn = std::fabs(glm::dot(d, d2)) < 0.5f;
        if (!turn) {
            Link(entry, exit, weight);
            return;
        }
        Vec2 corner = e + d * glm::dot(x - e, d);
        Vec2 mid;
        if (glm::length(x - e) <= 12.0f) {
            // A short (right) turn swings a little wide of the lanes' corner: the straight line
            // from lane to lane, cut further by the driver's look-ahead, crossed the kerb's corner
            // 1.75 m away, and the inner wheels climbed the kerb at every such turn. Wider than
            // this, cars missed the exit waypoint and turned back for it.
            mid = corner - (d2 - d) * (CityLayout::LaneWidth * 0.25f);
        } else {
            // Quarter circle tangent to both lanes: the corner where the lane lines meet, the
            // centre opposite it, and the middle of the arc between the two ends.
            Vec2 center = e + x - corner;
            mid = center + ((e - center) + (x - center)) / std::sqrt(2.0f);
        }
        int route = RouteIndex(axis, road, seg / 2);
        int m = AddNode(mid, engine::SafeNormalize(d + d2, d), 20.0f, route);
        Link(entry, m, weight);
        Link(m, exit, 1);
    }

    void MakeZones() {
        // Nine traffic zones over 2 x 2 blocks each, holding the routes of the roads around them.
        for (int b = 0; b < 3; ++b) {
            for (int a = 0; a < 3; ++a) {
                TrafficZoneData z;
                z.name = "TrafficZone_" + std::to_string(a) + "_" + std::to_string(b);
                z.center = {CityLayout::RoadCenter(2 * a + 1), 0.0f, CityLayout::RoadCenter(2 * b + 1)};
                for (int r = 2 * a; r <= 2 * a + 2; ++r) z.routes.push_back(RouteIndex(1, r, b));
                for (int r = 2 * b; r <= 2 * b + 2; ++r) z.routes.push_back(RouteIndex(0, r, a));
                city_.trafficZones.push_back(std::move(z));
            }
        }
    }

    CityLayout& city_;
    // [axis][road][segment][direction][lane][node]
    std::array<std::array<std::array<std::array<std::array<std::array<int, NodesPerLane>, 2>, 2>, N>, N + 1>, 2> nodes_{};
};

}  // namespace

void BuildTraffic(CityLayout& city) {
    Network net(city);
    net.Build();
}

}  // namespace content::detail
