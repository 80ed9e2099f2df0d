/*
 * Checks the generated city plan as plain data, without a scene: blocks, surfaces, solids, doors,
 * named points, pedestrian zones and the traffic graph. Most tests read one shared city, built on
 * first use, while the seed test generates its own. Placement tests compare footprints on the
 * ground plane, where the y of a Vec2 holds world z. Connectivity tests turn surfaces or traffic
 * links into a graph and require it to hang together. Several tests first make sure there is
 * something to check, because a loop over an empty list would pass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "content/World/CityLayout.h"

namespace {

using content::CityLayout;
using content::RectXZ;
using content::SurfaceKind;
using engine::Vec2;

// The local static is generated on the first call and then reused, so its cost is paid once. The
// const reference keeps one test from changing the city for the next.
const CityLayout& City() {
    static const CityLayout city = CityLayout::Generate();
    return city;
}

std::vector<RectXZ> Carriageway(const CityLayout& city) {
    std::vector<RectXZ> out;
    for (const auto& s : city.surfaces) {
        if (content::IsCarriageway(s.kind)) out.push_back(s.rect);
    }
    return out;
}

TEST(CityLayout, SameSeedBuildsTheSameCityAndOtherSeedsDiffer) {
    CityLayout a = CityLayout::Generate(77);
    CityLayout b = CityLayout::Generate(77);
    CityLayout c = CityLayout::Generate(78);
    EXPECT_EQ(a.Digest(), b.Digest());
    // The sizes must agree before the loop uses one index for both lists. Footprints and heights
    // are then compared exactly, without tolerance, since the same seed has to repeat the same
    // results.
    ASSERT_EQ(a.buildings.size(), b.buildings.size());
    for (size_t i = 0; i < a.buildings.size(); ++i) {
        EXPECT_EQ(a.buildings[i].footprint, b.buildings[i].footprint);
        EXPECT_EQ(a.buildings[i].height, b.buildings[i].height);
    }
    EXPECT_NE(a.Digest(), c.Digest());
    // The district plan does not move with the seed.
    for (const char* name : {"HospitalRespawnPoint", "ArrestPoint", "PoliceJoinPoint", "SavePoint"}) {
        ASSERT_NE(a.FindPoint(name), nullptr) << name;
        ASSERT_NE(c.FindPoint(name), nullptr) << name;
        // The points need not be identical between seeds; a shift of less than 40 still counts as
        // the same plan.
        EXPECT_LT(glm::distance(a.FindPoint(name)->position, c.FindPoint(name)->position), 40.0f) << name;
    }
}

TEST(CityLayout, GridHasTheSizeAndStreetsOfTheCity) {
    const CityLayout& city = City();
    EXPECT_EQ(city.blocks.size(), 36u);
    RectXZ b = city.Bounds();
    EXPECT_NEAR(b.Width(), 420.0f, 25.0f);
    EXPECT_NEAR(b.Depth(), 420.0f, 25.0f);
    int parks = 0, plazas = 0, turf = 0;
    for (const auto& blk : city.blocks) {
        // Each comparison adds 0 or 1, so these sums are counts.
        parks += blk.kind == content::BlockKind::Park;
        plazas += blk.kind == content::BlockKind::Plaza;
        turf += blk.gangTurf;
    }
    EXPECT_EQ(parks, 1);
    EXPECT_EQ(plazas, 1);
    EXPECT_GE(turf, 2);
    std::map<content::BuildingKind, int> kinds;
    // Indexing the map creates a missing kind with 0, so a kind that was never built reads as 0 in
    // the checks below.
    for (const auto& bld : city.buildings) ++kinds[bld.kind];
    EXPECT_EQ(kinds[content::BuildingKind::Hospital], 1);
    EXPECT_EQ(kinds[content::BuildingKind::PoliceStation], 1);
    EXPECT_EQ(city.shops.size(), 3u);
    EXPECT_GT(kinds[content::BuildingKind::Regular], 250);
    // Heights, colours and windows vary.
    std::set<int> heights;
    std::set<int> styles;
    for (const auto& bld : city.buildings) {
        // Cutting to whole numbers puts 12.2 and 12.9 into one entry, so tiny differences do not
        // pass as variety.
        heights.insert(static_cast<int>(bld.height));
        styles.insert(static_cast<int>(bld.windows.style));
    }
    EXPECT_GT(heights.size(), 15u);
    EXPECT_GE(styles.size(), 3u);
}

TEST(CityLayout, WalkableSurfacesDoNotOverlap) {
    const CityLayout& city = City();
    const auto& s = city.surfaces;
    // Starting the inner loop after i visits each pair once and never compares a surface with
    // itself.
    for (size_t i = 0; i < s.size(); ++i) {
        for (size_t j = i + 1; j < s.size(); ++j) {
            // Neighbours may share an edge, and the connectivity tests below rely on that; only a
            // real overlap fails. The assert stops at the first one, which keeps a broken layout
            // from flooding the output.
            ASSERT_FALSE(s[i].rect.Overlaps(s[j].rect, 0.01f))
                << content::SurfaceKindName(s[i].kind) << " " << i << " overlaps " << content::SurfaceKindName(s[j].kind) << " " << j;
        }
    }
}

TEST(CityLayout, NothingSolidOverlapsTheCarriageway) {
    const CityLayout& city = City();
    std::vector<RectXZ> road = Carriageway(city);
    // With no road at all, the loops below would pass without comparing anything.
    ASSERT_FALSE(road.empty());
    for (const auto& box : city.solids) {
        RectXZ f = box.Footprint();
        // A footprint has no height, so a solid hanging high above the road fails here just like
        // one standing on it.
        for (const RectXZ& r : road) ASSERT_FALSE(f.Overlaps(r, 0.001f)) << "solid at " << box.center.x << "," << box.center.z;
    }
    for (const auto& p : city.props) {
        RectXZ f = p.Footprint();
        for (const RectXZ& r : road) ASSERT_FALSE(f.Overlaps(r, 0.001f)) << content::PropKindName(p.kind) << " at " << p.position.x << "," << p.position.z;
    }
}

TEST(CityLayout, SolidsAndPropsDoNotBlockEachOtherOrTheDoors) {
    const CityLayout& city = City();
    // A prop never stands inside a building or a wall.
    for (const auto& p : city.props) {
        for (const auto& box : city.solids) {
            ASSERT_FALSE(p.Footprint().Overlaps(box.Footprint(), 0.001f))
                << content::PropKindName(p.kind) << " at " << p.position.x << "," << p.position.z;
        }
    }
    // Every open door leads from a walkable outside surface into its room.
    for (const auto& b : city.buildings) {
        if (!b.hasRoom) continue;
        // The normal points from the building towards its street. For a door at (10, 20) and a
        // normal of (0, -1), outside is (10, 19) and inside is (10, 21).
        Vec2 n = content::SideNormal(b.street);
        Vec2 outside = b.room.doorCenter + n * 1.0f, inside = b.room.doorCenter - n * 1.0f;
        EXPECT_TRUE(b.room.floor.Contains(inside)) << b.name;
        bool walkable = false;
        for (const auto& s : city.surfaces) walkable = walkable || s.rect.Contains(outside);
        EXPECT_TRUE(walkable) << b.name;
        for (const auto& box : city.solids) {
            // Centre minus half the height is the underside of the box, and only one below 1 m
            // blocks the way. A wall centred at 1.5 and 3 high starts at 0 and counts; a beam
            // centred at 2.5 and 0.6 high starts at 2.2 and does not.
            EXPECT_FALSE(box.Footprint().Contains(outside) && box.center.y - box.size.y * 0.5f < 1.0f) << b.name;
            EXPECT_FALSE(box.Footprint().Contains(b.room.doorCenter) && box.center.y - box.size.y * 0.5f < 1.0f) << b.name;
        }
    }
}

// Union-find over the pedestrian surfaces; two surfaces join when they share an edge.
struct Components {
    // An entry that holds its own index is the root of its set; any other entry leads towards the
    // root.
    std::vector<int> parent;
    explicit Components(size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
    // Writes the root back into every entry passed on the way, which shortens later searches. With
    // 3 leading to 2 and 2 to 1, Find(3) returns 1 and leaves 3 pointing straight at it.
    int Find(int i) { return parent[static_cast<size_t>(i)] == i ? i : parent[static_cast<size_t>(i)] = Find(parent[static_cast<size_t>(i)]); }
    // Links the two roots, not the elements themselves, so that whole sets merge. Joining two
    // members of one set makes the root point to itself again and changes nothing.
    void Join(int a, int b) { parent[static_cast<size_t>(Find(a))] = Find(b); }
};

TEST(CityLayout, SidewalksAndCrosswalksConnectEveryBlock) {
    const CityLayout& city = City();
    // Pointers into the shared city stay valid because its surface list is never changed.
    std::vector<const content::Surface*> walk;
    for (const auto& s : city.surfaces) {
        if (s.kind == SurfaceKind::Sidewalk || s.kind == SurfaceKind::Crosswalk) walk.push_back(&s);
    }
    Components c(walk.size());
    for (size_t i = 0; i < walk.size(); ++i) {
        for (size_t j = i + 1; j < walk.size(); ++j) {
            if (walk[i]->rect.Touches(walk[j]->rect, 2.0f)) c.Join(static_cast<int>(i), static_cast<int>(j));
        }
    }
    std::set<int> roots;
    std::set<int> blocksSeen;
    for (size_t i = 0; i < walk.size(); ++i) {
        // Crosswalks help to connect but are not counted as pieces here; the loop further down
        // checks them on their own.
        if (walk[i]->kind != SurfaceKind::Sidewalk) continue;
        roots.insert(c.Find(static_cast<int>(i)));
        if (walk[i]->block >= 0) blocksSeen.insert(walk[i]->block);
    }
    EXPECT_EQ(roots.size(), 1u) << "the sidewalks fall apart into " << roots.size() << " pieces";
    // A single piece alone would not prove enough, since a block without any sidewalk would go
    // unnoticed; every block has to appear at least once.
    EXPECT_EQ(blocksSeen.size(), city.blocks.size());
    // A crosswalk links the sidewalks on both sides of its road.
    for (size_t i = 0; i < walk.size(); ++i) {
        if (walk[i]->kind != SurfaceKind::Crosswalk) continue;
        int sides = 0;
        // Counts the sidewalk pieces touching this crosswalk; the product of the two conditions is
        // added as 0 or 1.
        for (const auto* s : walk) sides += s->kind == SurfaceKind::Sidewalk && s->rect.Touches(walk[i]->rect, 2.0f);
        EXPECT_GE(sides, 2);
    }
}

TEST(CityLayout, EveryCourtyardAndRoomIsReachableFromTheSidewalk) {
    const CityLayout& city = City();
    // Within a block, open ground (lots, rooms, the yard) joins the sidewalk ring through shared
    // edges or doors: nothing walkable is sealed in.
    std::vector<const content::Surface*> s;
    for (const auto& x : city.surfaces) {
        if (!content::IsCarriageway(x.kind)) s.push_back(&x);
    }
    Components c(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        for (size_t j = i + 1; j < s.size(); ++j) {
            // A room touches its surroundings along walls, so contact proves no way through, and
            // rooms are joined only by their doors below. Yards are held back as well and joined
            // only to sidewalks.
            bool bothOpen = s[i]->kind != SurfaceKind::Interior && s[j]->kind != SurfaceKind::Interior;
            bool yardGate = s[i]->kind == SurfaceKind::Yard || s[j]->kind == SurfaceKind::Yard;
            if (bothOpen && !yardGate && s[i]->rect.Touches(s[j]->rect, 2.0f)) c.Join(static_cast<int>(i), static_cast<int>(j));
        }
    }
    // Returns an index into the filtered list s, the numbering the components use, and -1 when the
    // point lies on none of its surfaces, for example on a road.
    auto surfaceAt = [&](Vec2 p) {
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i]->rect.Contains(p)) return static_cast<int>(i);
        }
        return -1;
    };
    for (const auto& b : city.buildings) {
        if (!b.hasRoom) continue;
        Vec2 n = content::SideNormal(b.street);
        int in = surfaceAt(b.room.doorCenter - n), out = surfaceAt(b.room.doorCenter + n);
        ASSERT_GE(in, 0);
        ASSERT_GE(out, 0);
        // The door is what makes room and street side one piece; both indices were checked above
        // because Join would use a -1 as an array index.
        c.Join(in, out);
    }
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i]->kind != SurfaceKind::Yard) continue;
        for (size_t j = 0; j < s.size(); ++j) {
            // Only a shared edge with a sidewalk opens a yard. One that merely borders lots stays
            // a piece of its own and is reported as sealed in below.
            if (s[j]->kind == SurfaceKind::Sidewalk && s[i]->rect.Touches(s[j]->rect, 2.0f)) c.Join(static_cast<int>(i), static_cast<int>(j));
        }
    }
    int sidewalkRoot = -1;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i]->kind == SurfaceKind::Sidewalk && s[i]->block >= 0) {
            // All sidewalks of one block share the ring; compare everything to its own ring.
            int root = c.Find(static_cast<int>(i));
            // This runs again for each sidewalk piece of a block, so in a block with other
            // surfaces all its pieces must also share one root.
            for (size_t j = 0; j < s.size(); ++j) {
                if (s[j]->block == s[i]->block && s[j]->kind != SurfaceKind::Sidewalk) {
                    EXPECT_EQ(c.Find(static_cast<int>(j)), root)
                        << content::SurfaceKindName(s[j]->kind) << " in " << city.blocks[static_cast<size_t>(s[j]->block)].name
                        << " at " << s[j]->rect.Center().x << "," << s[j]->rect.Center().y << " is sealed in";
                }
            }
            sidewalkRoot = root;
        }
    }
    // Still -1 if no sidewalk belonged to a block, in which case the loop above compared nothing.
    EXPECT_GE(sidewalkRoot, 0);
}

// Every door fills its doorway when shut and, swung open, lies inside its room, clear of every
// solid (walls, counters): the player can walk past it.
TEST(CityLayout, DoorsFillTheirDoorwaysAndSwingIntoTheirRooms) {
    const CityLayout& city = City();
    ASSERT_EQ(city.doors.size(), 7u);
    for (const content::DoorData& d : city.doors) {
        const content::Building& b = city.buildings[static_cast<size_t>(d.building)];
        ASSERT_TRUE(b.hasRoom) << d.name;
        const engine::Quat closed = engine::Euler(0, d.yaw, 0);
        // The opening turn is applied in the door's own frame, before the yaw. Both turn about the
        // vertical axis, so the angles simply add up: a yaw of 90 with an opening angle of -90
        // gives 0.
        const engine::Quat open = closed * engine::AngleAxis(d.openAngle, engine::Vec3(0, 1, 0));
        // Gives the ground position of a spot on the leaf, measured from the hinge along its local
        // x axis. With no rotation and a hinge at x = 4, 0.5 along the leaf lies at x = 4.5.
        auto point = [&](const engine::Quat& q, float along) {
            const engine::Vec3 p = d.hinge + q * engine::Vec3(along, 0, 0);
            return Vec2(p.x, p.z);
        };
        // Shut: the leaf spans the opening, its middle on the door's centre line.
        EXPECT_LT(glm::distance(point(closed, d.width * 0.5f), b.room.doorCenter), 0.3f) << d.name;
        EXPECT_NEAR(d.width, b.room.doorWidth, 0.1f) << d.name;
        // Open: inside the room, touching no solid.
        for (float along : {0.3f, d.width * 0.5f, d.width}) {
            // The samples near the hinge, in the middle and at the tip stand for the whole leaf.
            const Vec2 p = point(open, along);
            EXPECT_TRUE(b.room.floor.Contains(p)) << d.name << " at " << along;
            for (const auto& box : city.solids) {
                // Only a solid that starts below the top edge of the leaf can be hit. With the
                // hinge at height 0 and a leaf 2.1 high, a beam whose underside is at 2.2 is
                // ignored.
                const bool low = box.center.y - box.size.y * 0.5f < d.hinge.y + d.height;
                // A negative inset grows the footprint, so the leaf has to stay clear of the solid
                // by 0.02 and not just miss it.
                EXPECT_FALSE(low && box.Footprint().Inset(-0.02f).Contains(p)) << d.name << " hits a solid at " << along;
            }
        }
    }
}

TEST(CityLayout, NamedPointsExistOnOpenGround) {
    const CityLayout& city = City();
    for (const char* name : {"HospitalRespawnPoint", "ArrestPoint", "PoliceArrestPoint", "SavePoint", "PoliceJoinPoint",
                             "GangJoinPoint", "PlayerStart", "Shop_Weapons", "Shop_Health", "Shop_Armor"}) {
        const content::NamedPoint* p = city.FindPoint(name);
        ASSERT_NE(p, nullptr) << name;
        EXPECT_TRUE(p->parent.empty()) << name;
    }
    int hospitals = 0;
    for (const auto& p : city.points) {
        // Further respawn spots are tied to the main point by its name in their parent field,
        // while the points listed above must have that field empty.
        if (p.parent == "HospitalRespawnPoint") ++hospitals;
    }
    EXPECT_GE(hospitals, 2);
    // Each point stands on walkable ground at its height, at least an arm's length from any solid.
    for (const auto& p : city.points) {
        Vec2 xz{p.position.x, p.position.z};
        bool onGround = false;
        for (const auto& s : city.surfaces) {
            // Lying within the rectangle is not enough: the point's height must match the top of
            // that same surface, or it would float or sink.
            onGround = onGround || (s.rect.Contains(xz) && std::fabs(s.top - p.position.y) < 0.01f && !content::IsCarriageway(s.kind));
        }
        EXPECT_TRUE(onGround) << p.name;
        for (const auto& box : city.solids) {
            // A solid whose underside is at least 1.9 above the point leaves headroom and is
            // ignored. For a point at height 0.15 the limit is 2.05.
            bool belowHead = box.center.y - box.size.y * 0.5f < p.position.y + 1.9f;
            EXPECT_FALSE(belowHead && box.Footprint().Inset(-0.6f).Contains(xz)) << p.name << " is too close to a solid";
        }
        for (const auto& prop : city.props) {
            // Props get no headroom test, so one that only reaches over the point fails as well.
            EXPECT_FALSE(prop.Footprint().Inset(-0.6f).Contains(xz)) << p.name << " is too close to a " << content::PropKindName(prop.kind);
        }
    }
    // The gang spots lie in the gang turf, the arrest points at the police station.
    EXPECT_TRUE(city.gangTurf.Contains({city.FindPoint("GangJoinPoint")->position.x, city.FindPoint("GangJoinPoint")->position.z}));
    EXPECT_LT(glm::distance(city.FindPoint("ArrestPoint")->position, city.FindPoint("PoliceArrestPoint")->position), 40.0f);
}

TEST(CityLayout, TrafficNodesEachHaveASuccessorAndLinksAreLongEnough) {
    const CityLayout& city = City();
    const auto& nodes = city.trafficNodes;
    ASSERT_GT(nodes.size(), 1000u);
    std::vector<RectXZ> road = Carriageway(city);
    for (size_t i = 0; i < nodes.size(); ++i) {
        const auto& n = nodes[i];
        int usable = 0;
        for (const auto& l : n.next) {
            ASSERT_GE(l.node, 0);
            ASSERT_LT(static_cast<size_t>(l.node), nodes.size());
            // A link to its own node has length zero, and normalizing that below would give no
            // usable direction. The index checks before it are fatal because the value is used to
            // look up a node.
            ASSERT_NE(static_cast<size_t>(l.node), i);
            // A link of weight zero does not count as a way on, so a node that has only such links
            // fails below.
            if (l.weight > 0) ++usable;
            // Both checks below use this ground-plane line. With a unit driving direction, a dot
            // product above 0.3 allows roughly 72 degrees between link and direction.
            Vec2 a{n.position.x, n.position.z}, b{nodes[static_cast<size_t>(l.node)].position.x, nodes[static_cast<size_t>(l.node)].position.z};
            EXPECT_GT(glm::length(b - a), CityLayout::MinTrafficLinkLength) << "link " << i << " -> " << l.node;
            // Links run forwards: never more than a right angle away from the driving direction.
            EXPECT_GT(glm::dot(glm::normalize(b - a), n.direction), 0.3f) << "link " << i << " -> " << l.node;
        }
        EXPECT_GE(usable, 1) << "node " << i << " has no successor";
        // On the carriageway, on the right-hand side of the road it drives along.
        Vec2 p{n.position.x, n.position.z};
        bool onRoad = std::any_of(road.begin(), road.end(), [&](const RectXZ& r) { return r.Contains(p); });
        EXPECT_TRUE(onRoad) << "node " << i;
        EXPECT_GE(n.route, 0);
        EXPECT_GT(n.speedLimitKmh, 0);
    }
    // Segment waypoints sit on lane centres right of the road's centre line.
    for (const auto& n : nodes) {
        Vec2 p{n.position.x, n.position.z};
        // Turns the direction a quarter to the right: driving towards +z, (0, 1), gives (1, 0),
        // and driving towards +x, (1, 0), gives (0, -1).
        Vec2 right{n.direction.y, -n.direction.x};
        // The coordinate across the road is z for a node driving along x, and x otherwise.
        float across = std::fabs(n.direction.x) > 0.9f ? p.y : p.x;
        // Turns the coordinate back into the index of the nearest road. Zero falls on BlockCount /
        // 2, and each further Pitch adds one.
        float center = CityLayout::RoadCenter(static_cast<int>(std::lround(across / CityLayout::Pitch + CityLayout::BlockCount * 0.5f)));
        Vec2 fromCenter = std::fabs(n.direction.x) > 0.9f ? Vec2(0, p.y - center) : Vec2(p.x - center, 0);
        // A diagonal direction belongs to no single road, so the centre worked out above means
        // nothing for it.
        if (std::fabs(n.direction.x) < 0.9f && std::fabs(n.direction.y) < 0.9f) continue;  // turn waypoints
        float offset = glm::dot(fromCenter, right);
        // The sign carries the side. On a road centred at x = 0, a node at x = 5.25 driving
        // towards +z has offset 5.25 and passes; driving towards -z from the same spot it has
        // -5.25 and fails.
        bool onLane = std::fabs(offset - 1.75f) < 0.01f || std::fabs(offset - 5.25f) < 0.01f;
        EXPECT_TRUE(onLane) << "node at " << p.x << "," << p.y << " offset " << offset;
    }
}

// A car (1.8 m wide) on a link's line keeps its wheels off the kerbs of the blocks: turns at a
// sharp kerb corner are where a straight line from lane to lane would climb it.
TEST(CityLayout, TrafficLinksKeepCarsOffTheKerbs) {
    const CityLayout& city = City();
    constexpr float Clearance = 1.7f;  // an outer lane keeps 1.75 m; a straight right turn kept 1.59
    int checked = 0;
    for (const auto& n : city.trafficNodes) {
        const Vec2 a{n.position.x, n.position.z};
        for (const auto& l : n.next) {
            const engine::Vec3& q = city.trafficNodes[static_cast<size_t>(l.node)].position;
            const Vec2 b{q.x, q.z};
            // Samples the line in steps of a fiftieth of its length, so a link of 10 m is tested
            // about every 0.2 m.
            for (float t = 0.0f; t <= 1.0f; t += 0.02f) {
                const Vec2 p = a + (b - a) * t;
                for (const content::CityBlock& blk : city.blocks) {
                    const Vec2 lo{blk.outer.minX, blk.outer.minZ}, hi{blk.outer.maxX, blk.outer.maxZ};
                    // The clamp finds the nearest point of the block, so this is the distance to
                    // its edge, and 0 for a point inside it. With an edge at x = 10, a sample
                    // beside it at x = 11.7 has a gap of 1.7.
                    const float gap = glm::distance(p, glm::clamp(p, lo, hi));
                    ASSERT_GE(gap, Clearance) << "link from " << a.x << "," << a.y << " to " << b.x << "," << b.y;
                }
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 1000);
}

TEST(CityLayout, TrafficLinkGraphIsStronglyConnected) {
    const CityLayout& city = City();
    const auto& nodes = city.trafficNodes;
    // Counts the nodes reached from node 0, along the links or against them. If node 0 reaches
    // every node and every node reaches node 0, any node can reach any other by way of it, so two
    // searches are enough.
    auto reach = [&](bool forward) {
        std::vector<std::vector<int>> adj(nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i) {
            for (const auto& l : nodes[i].next) {
                if (l.weight <= 0) continue;
                if (forward) adj[i].push_back(l.node);
                else adj[static_cast<size_t>(l.node)].push_back(static_cast<int>(i));
            }
        }
        std::vector<char> seen(nodes.size(), 0);
        // An explicit stack instead of recursion keeps the depth of the search off the call stack.
        std::vector<int> stack{0};
        seen[0] = 1;
        size_t count = 1;
        while (!stack.empty()) {
            int v = stack.back();
            stack.pop_back();
            for (int w : adj[static_cast<size_t>(v)]) {
                // Nodes are marked when pushed, not when popped, so a node reached over several
                // links is stacked and counted once.
                if (!seen[static_cast<size_t>(w)]) {
                    seen[static_cast<size_t>(w)] = 1;
                    ++count;
                    stack.push_back(w);
                }
            }
        }
        return count;
    };
    EXPECT_EQ(reach(true), nodes.size());
    EXPECT_EQ(reach(false), nodes.size());
}

TEST(CityLayout, IntersectionsOfferWeightedChoices) {
    const CityLayout& city = City();
    // Somewhere inside the grid an approach offers a straight-on move and a turn with different
    // weights; at the corners of the city a lane still finds its way out.
    int weighted = 0;
    for (const auto& n : city.trafficNodes) {
        if (n.next.size() < 2) continue;
        std::set<int> w;
        // Equal weights collapse in the set: weights of 3 and 1 leave two entries and count as a
        // weighted choice, 2 and 2 leave one and do not.
        for (const auto& l : n.next) w.insert(l.weight);
        weighted += w.size() > 1;
    }
    EXPECT_GT(weighted, 500);
    // Routes and zones cover every node.
    std::vector<int> inRoute(city.trafficNodes.size(), 0);
    for (const auto& r : city.trafficRoutes) {
        for (int n : r.nodes) ++inRoute[static_cast<size_t>(n)];
    }
    // Exactly one is required: 0 means a node that no route covers, 2 a node shared by routes or
    // listed twice.
    EXPECT_TRUE(std::all_of(inRoute.begin(), inRoute.end(), [](int c) { return c == 1; }));
    std::set<int> zoned;
    for (const auto& z : city.trafficZones) zoned.insert(z.routes.begin(), z.routes.end());
    // A route listed in several zones counts once here, so overlapping zones cannot make up for a
    // route that is left out.
    EXPECT_EQ(zoned.size(), city.trafficRoutes.size());
}

TEST(CityLayout, PedestrianZonesAndPointsOfInterestLieOnWalkways) {
    const CityLayout& city = City();
    ASSERT_EQ(city.zones.size(), city.blocks.size());
    int gang = 0, police = 0;
    for (const auto& z : city.zones) {
        // Checked first because the value is used as an index on the next line.
        ASSERT_GE(z.poiGroup, 0);
        const auto& g = city.poiGroups[static_cast<size_t>(z.poiGroup)];
        EXPECT_GE(g.points.size(), 4u) << z.name;
        for (const auto& p : g.points) {
            Vec2 xz{p.x, p.z};
            bool walk = false;
            for (const auto& s : city.surfaces) walk = walk || (s.rect.Contains(xz) && !content::IsCarriageway(s.kind));
            EXPECT_TRUE(walk) << g.name << " point at " << p.x << "," << p.z;
            // Points of interest need 0.4 of clearance, less than the 0.6 asked of named points.
            // As there, props count at any height and solids only when they leave less than 1.9 of
            // headroom.
            for (const auto& prop : city.props) EXPECT_FALSE(prop.Footprint().Inset(-0.4f).Contains(xz)) << g.name;
            for (const auto& box : city.solids) {
                bool belowHead = box.center.y - box.size.y * 0.5f < p.y + 1.9f;
                EXPECT_FALSE(belowHead && box.Footprint().Inset(-0.4f).Contains(xz)) << g.name;
            }
        }
        gang += z.kind == content::ZoneKind::Gang;
        police += z.kind == content::ZoneKind::Police;
    }
    // Ties two lists of the plan together: there must be as many gang zones as blocks recorded as
    // gang turf.
    EXPECT_EQ(gang, static_cast<int>(city.gangTurfBlocks.size()));
    EXPECT_EQ(police, 1);
}

}  // namespace
