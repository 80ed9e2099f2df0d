#pragma once
// The city as plain data, generated from a seed: a grid of 6 x 6 blocks between two-way roads
// with two lanes in each direction, sidewalks with curbs, crosswalks at every intersection arm,
// building footprints with heights, colours and window patterns, a park, a plaza, street props,
// the hospital and a clinic, the police station with its yard, shops, a safehouse with the save
// point, doors on those buildings and signs over them and at the gang's hangout, the two faction
// join spots, the gang turf, open ground floors, the traffic waypoint
// network, pedestrian points of interest, population zones and the named points the game looks
// up. Nothing here touches the engine's scene: the scene builders instantiate this data, the map
// picture draws it and tests check it.
//
// Units and axes: metres, degrees; x east, z north, y up. The city is centred on the origin.
// Roads lie at y = 0, blocks (sidewalks and lots) are raised slabs whose top is at CurbHeight.
// The district plan (which block holds the park, the hospital, ...) is fixed so that saved
// positions and faction spots stay meaningful; the seed varies buildings, props and details.
//
// Invariants (checked by the tests): the same seed gives the same layout; walkable surfaces do
// not overlap each other; no solid box intersects the carriageway (roads, intersections,
// crosswalks); every traffic node has a successor with a positive weight, every link is longer
// than MinTrafficLinkLength and the link graph is strongly connected.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Core/Math.h"

namespace content {

// An axis-aligned rectangle in the ground plane (x, z).
struct RectXZ {
    float minX = 0, minZ = 0, maxX = 0, maxZ = 0;

    static RectXZ FromCenter(engine::Vec2 center, engine::Vec2 size) {
        return {center.x - size.x * 0.5f, center.y - size.y * 0.5f, center.x + size.x * 0.5f,
                center.y + size.y * 0.5f};
    }
    float Width() const { return maxX - minX; }
    float Depth() const { return maxZ - minZ; }
    float Area() const { return Width() * Depth(); }
    engine::Vec2 Center() const { return {(minX + maxX) * 0.5f, (minZ + maxZ) * 0.5f}; }
    bool Contains(engine::Vec2 p, float margin = 0) const {
        return p.x >= minX + margin && p.x <= maxX - margin && p.y >= minZ + margin && p.y <= maxZ - margin;
    }
    // True when the interiors overlap by more than `tolerance` on both axes.
    bool Overlaps(const RectXZ& o, float tolerance = 0) const {
        return minX < o.maxX - tolerance && o.minX < maxX - tolerance && minZ < o.maxZ - tolerance &&
               o.minZ < maxZ - tolerance;
    }
    // True when the rectangles overlap or share a stretch of edge at least `minShared` long.
    bool Touches(const RectXZ& o, float minShared = 0.5f, float gap = 0.01f) const;
    RectXZ Inset(float d) const { return {minX + d, minZ + d, maxX - d, maxZ - d}; }
    friend bool operator==(const RectXZ&, const RectXZ&) = default;
};

// The side of a block or lot a thing faces: its outward normal.
enum class Side : std::uint8_t { South = 0, East = 1, North = 2, West = 3 };
engine::Vec2 SideNormal(Side side);
// Yaw (degrees) of a thing whose forward axis points out of that side.
float SideYaw(Side side);

// What a walkable surface is; each maps to a navigation area.
enum class SurfaceKind : std::uint8_t {
    Road,         // carriageway between intersections
    Intersection, // carriageway where roads cross
    Crosswalk,    // carriageway painted for pedestrians
    Sidewalk,     // raised walkway around blocks and along the city edge
    Lot,          // open ground inside a block (courtyards, alleys, empty parcels): "User 4 Block"
    Park,
    Plaza,
    Yard,         // the police station's fenced yard
    Interior,     // ground-floor rooms behind open doors
};
bool IsCarriageway(SurfaceKind kind);
const char* SurfaceKindName(SurfaceKind kind);

struct Surface {
    RectXZ rect;
    float top = 0;  // height of the walkable face
    SurfaceKind kind = SurfaceKind::Sidewalk;
    int block = -1;  // owning block, -1 for roads and the city edge
};

enum class BlockKind : std::uint8_t { Buildings, Park, Plaza };

struct CityBlock {
    int ix = 0, iz = 0;  // grid position, 0..BlockCount-1 west to east and south to north
    RectXZ outer;        // the raised slab: sidewalk ring and lot
    RectXZ lot;          // inside the sidewalk ring
    BlockKind kind = BlockKind::Buildings;
    bool gangTurf = false;
    std::string name;    // "Block_3_2"
};

enum class WindowStyle : std::uint8_t { Grid, Bands, Tall, None };

struct WindowPattern {
    WindowStyle style = WindowStyle::Grid;
    float floorHeight = 3.2f;
    float bayWidth = 3.0f;     // distance between window centres along a facade
    float windowWidth = 1.3f;
    float windowHeight = 1.6f;
    float sillHeight = 0.9f;   // above the floor
    engine::Color glass{0.2f, 0.26f, 0.33f, 1};
    engine::Color frame{0.85f, 0.85f, 0.82f, 1};
    float litFraction = 0.15f; // share of windows drawn lit (warm glass)
};

enum class BuildingKind : std::uint8_t {
    Regular, Hospital, Clinic, PoliceStation, GunShop, Pharmacy, ArmorShop, Safehouse
};
const char* BuildingKindName(BuildingKind kind);

// A ground-floor room behind an open door in the street facade.
struct GroundRoom {
    RectXZ floor;          // walkable floor inside the walls
    float height = 3.6f;   // floor to ceiling
    engine::Vec2 doorCenter{0};  // middle of the door opening, on the facade line
    float doorWidth = 2.2f;
    float doorHeight = 2.7f;
};

struct Building {
    RectXZ footprint;
    float height = 10;     // above the slab top
    Side street = Side::South;  // the facade that faces the street
    BuildingKind kind = BuildingKind::Regular;
    engine::Color color{0.7f, 0.65f, 0.6f, 1};
    engine::Color roofColor{0.3f, 0.3f, 0.32f, 1};
    WindowPattern windows;
    bool hasRoom = false;
    GroundRoom room;
    bool shopfront = false;  // a glazed ground floor
    int block = -1;
    std::string name;
};

// A static solid box (walls, building volumes, fences, trunks, the fountain, counters).
enum class SolidKind : std::uint8_t { Building, Wall, Fence, Tree, Fountain, Furniture, CityEdge };
struct SolidBox {
    engine::Vec3 center{0};
    engine::Vec3 size{1};
    SolidKind kind = SolidKind::Building;
    int building = -1;  // index into buildings for building parts
    RectXZ Footprint() const {
        return RectXZ::FromCenter({center.x, center.z}, {size.x, size.z});
    }
};

enum class PropKind : std::uint8_t { Lamp, Bench, Hydrant, Bin, Tree, Barrel, Planter };
const char* PropKindName(PropKind kind);
// Collider size of a prop (its base sits on the ground at the prop position).
engine::Vec3 PropSize(PropKind kind);

struct Prop {
    PropKind kind = PropKind::Lamp;
    engine::Vec3 position{0};  // base centre
    float yaw = 0;
    int block = -1;
    RectXZ Footprint() const;
};

enum class MarkingKind : std::uint8_t { CentreLine, LaneLine, StopLine, CrosswalkStripe, ParkPath };
struct Marking {
    RectXZ rect;
    MarkingKind kind = MarkingKind::LaneLine;
};

// A named point the game or the content finds by name. `parent` names another point for child
// points (several hospitals under "HospitalRespawnPoint").
struct NamedPoint {
    std::string name;
    engine::Vec3 position{0};
    float yaw = 0;
    std::string parent;
};

// One lane waypoint of the traffic network.
struct TrafficLink {
    int node = -1;
    int weight = 1;
};
struct TrafficNodeData {
    engine::Vec3 position{0};
    engine::Vec2 direction{0, 1};  // driving direction at the node (x, z), unit length
    float speedLimitKmh = 40;
    int route = -1;
    std::vector<TrafficLink> next;
};
struct TrafficRoute {
    std::string name;
    std::vector<int> nodes;  // in hierarchy order
};
struct TrafficZoneData {
    std::string name;
    engine::Vec3 center{0};
    std::vector<int> routes;
};

enum class ShopKind : std::uint8_t { Weapons, Health, Armor };
struct ShopData {
    std::string name;     // also the name of its named point
    ShopKind kind = ShopKind::Weapons;
    int building = -1;
    engine::Vec3 counter{0};  // top centre of the sales counter
};

// A hinged door in the doorway of a special building (shops, hospital, clinic, police station,
// safehouse). The pivot stands at the bottom of the hinge line turned by `yaw`, so that its
// local +z points into the building and the leaf runs from the hinge along local +x across the
// opening; opening turns it `openAngle` degrees about its vertical axis, into the room.
struct DoorData {
    std::string name;  // "Door_GunShop"
    int building = -1;
    engine::Vec3 hinge{0};
    float yaw = 0;
    float width = 2, height = 2.6f, thickness = 0.08f;  // the leaf
    float openAngle = 90;
    engine::Color color{0.4f, 0.3f, 0.22f, 1};
};

// A sign board on a facade or over an alley, with its lettering. `text` is English (its own
// translation key); the board faces along `yaw`; a double-sided sign reads from both sides.
struct SignData {
    std::string text;
    engine::Vec3 center{0};  // centre of the board
    float yaw = 0;
    engine::Vec3 size{3, 0.8f, 0.14f};  // width, height, thickness
    engine::Color board{0.1f, 0.1f, 0.12f, 1};
    engine::Color lettering{1, 1, 1, 1};
    bool doubleSided = false;
    int block = -1;
};

struct PoiGroupData {
    std::string name;
    std::vector<engine::Vec3> points;
};

enum class ZoneKind : std::uint8_t { Civilian, Gang, Police };
struct PedestrianZoneData {
    std::string name;
    engine::Vec3 center{0};
    ZoneKind kind = ZoneKind::Civilian;
    int poiGroup = -1;
    float spawnRadius = 30;
    int maxPopulation = 8;
};

class CityLayout {
public:
    // Fixed plan.
    static constexpr int BlockCount = 6;
    static constexpr int LanesPerDirection = 2;
    static constexpr float LaneWidth = 3.5f;
    static constexpr float RoadWidth = LaneWidth * LanesPerDirection * 2;  // 14
    static constexpr float SidewalkWidth = 4.0f;
    static constexpr float LotSize = 44.0f;
    static constexpr float BlockSize = LotSize + 2 * SidewalkWidth;      // 52
    static constexpr float Pitch = BlockSize + RoadWidth;                 // 66
    static constexpr float CurbHeight = 0.15f;
    static constexpr float LowestFloor = 0.0f;  // the roads: nothing walkable lies lower
    static constexpr float CrosswalkWidth = 3.0f;
    static constexpr float EdgeWallHeight = 2.5f;
    static constexpr float EdgeWallThickness = 0.6f;
    static constexpr float MinTrafficLinkLength = 6.0f;
    static constexpr std::uint64_t DefaultSeed = 1930;

    // Centre line of road i (0..BlockCount), the same for x (column roads) and z (row roads).
    static float RoadCenter(int i) { return (static_cast<float>(i) - BlockCount * 0.5f) * Pitch; }
    // Outer edge of the city's edge sidewalk.
    static float HalfExtent() { return RoadCenter(BlockCount) + RoadWidth * 0.5f + SidewalkWidth; }

    static CityLayout Generate(std::uint64_t seed = DefaultSeed);

    std::uint64_t seed = 0;
    std::vector<CityBlock> blocks;
    std::vector<Surface> surfaces;
    std::vector<Building> buildings;
    std::vector<SolidBox> solids;
    std::vector<Prop> props;
    std::vector<Marking> markings;
    std::vector<NamedPoint> points;
    std::vector<TrafficNodeData> trafficNodes;
    std::vector<TrafficRoute> trafficRoutes;
    std::vector<TrafficZoneData> trafficZones;
    std::vector<ShopData> shops;
    std::vector<DoorData> doors;
    std::vector<SignData> signs;
    std::vector<PoiGroupData> poiGroups;
    std::vector<PedestrianZoneData> zones;
    std::vector<int> gangTurfBlocks;
    RectXZ gangTurf;  // bounding rectangle of the turf blocks

    const NamedPoint* FindPoint(std::string_view name) const;
    const CityBlock* FindBlock(int ix, int iz) const;
    int BlockIndex(int ix, int iz) const { return ix + iz * BlockCount; }
    // The rectangle the whole city covers (edge walls included).
    RectXZ Bounds() const;
    // Height of the walkable ground at (x, z): the top of the surface there, else 0.
    float GroundHeight(engine::Vec2 p) const;
    // A stable digest of everything generated, for determinism checks and the `seed` command.
    std::uint64_t Digest() const;
};

}  // namespace content
