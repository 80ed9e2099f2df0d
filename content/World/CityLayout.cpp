/*
 * Answers geometric and lookup questions about the generated city, runs the generation passes and
 * lays out the streets. Generate threads one CityLayout through four passes in a fixed order, and
 * each pass appends to its vectors. BuildStreets goes first because it creates the blocks and
 * their lots. AddSolid, AddSurface and the facade helpers turn rectangles into entries or city
 * coordinates for the passes. Once the layout is filled, FindPoint, FindBlock and GroundHeight
 * read it, and Digest condenses it into one number for comparing layouts.
 */
#include "content/World/CityLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "content/World/CityGeneration.h"

namespace content {

using engine::Vec2;
using engine::Vec3;

// The shared lengths go negative when the rectangles are apart on that axis. An edge contact needs
// facing edges within `gap` on one axis and enough shared length on the other, so two rectangles
// meeting only at a corner fail with the default minShared. Example: {0,0,10,10} and {10,4,20,8}
// share 0 in x and 4 in z, their edges meet at x = 10, and the result is true.
bool RectXZ::Touches(const RectXZ& o, float minShared, float gap) const {
    float sharedX = std::min(maxX, o.maxX) - std::max(minX, o.minX);
    float sharedZ = std::min(maxZ, o.maxZ) - std::max(minZ, o.minZ);
    if (sharedX > 0 && sharedZ > 0) return true;  // overlapping
    bool meetX = std::fabs(maxX - o.minX) <= gap || std::fabs(o.maxX - minX) <= gap;
    bool meetZ = std::fabs(maxZ - o.minZ) <= gap || std::fabs(o.maxZ - minZ) <= gap;
    return (meetX && sharedZ >= minShared) || (meetZ && sharedX >= minShared);
}

// The second component is z, as in every Vec2 used here for a ground position. SideYaw must agree
// with this table: yaw 0 is +z and yaw 90 is +x.
Vec2 SideNormal(Side side) {
    switch (side) {
        case Side::South: return {0, -1};
        case Side::East: return {1, 0};
        case Side::North: return {0, 1};
        case Side::West: return {-1, 0};
    }
    // Reached only by a value outside the enum. With no default label in the switch, a compiler
    // can warn when a new side lacks a case.
    return {0, 1};
}

float SideYaw(Side side) {
    switch (side) {
        case Side::South: return 180;
        case Side::East: return 90;
        case Side::North: return 0;
        case Side::West: return 270;
    }
    return 0;
}

// These are the three kinds BuildStreets lays at height 0 with no owning block; a new kind of
// driving surface has to be added here too.
bool IsCarriageway(SurfaceKind kind) {
    return kind == SurfaceKind::Road || kind == SurfaceKind::Intersection || kind == SurfaceKind::Crosswalk;
}

const char* SurfaceKindName(SurfaceKind kind) {
    switch (kind) {
        case SurfaceKind::Road: return "Road";
        case SurfaceKind::Intersection: return "Intersection";
        case SurfaceKind::Crosswalk: return "Crosswalk";
        case SurfaceKind::Sidewalk: return "Sidewalk";
        case SurfaceKind::Lot: return "Lot";
        case SurfaceKind::Park: return "Park";
        case SurfaceKind::Plaza: return "Plaza";
        case SurfaceKind::Yard: return "Yard";
        case SurfaceKind::Interior: return "Interior";
    }
    return "?";
}

const char* BuildingKindName(BuildingKind kind) {
    switch (kind) {
        case BuildingKind::Regular: return "Building";
        case BuildingKind::Hospital: return "Hospital";
        case BuildingKind::Clinic: return "Clinic";
        case BuildingKind::PoliceStation: return "PoliceStation";
        case BuildingKind::GunShop: return "GunShop";
        case BuildingKind::Pharmacy: return "Pharmacy";
        case BuildingKind::ArmorShop: return "ArmorShop";
        case BuildingKind::Safehouse: return "Safehouse";
    }
    return "Building";
}

const char* PropKindName(PropKind kind) {
    switch (kind) {
        case PropKind::Lamp: return "Lamp";
        case PropKind::Bench: return "Bench";
        case PropKind::Hydrant: return "Hydrant";
        case PropKind::Bin: return "Bin";
        case PropKind::Tree: return "Tree";
        case PropKind::Barrel: return "Barrel";
        case PropKind::Planter: return "Planter";
    }
    return "Prop";
}

// Sizes are width, height and depth before the prop is turned. Prop::Footprint uses x and z from
// here, so a change also alters the ground area a prop is taken to cover.
Vec3 PropSize(PropKind kind) {
    switch (kind) {
        case PropKind::Lamp: return {0.25f, 5.0f, 0.25f};
        case PropKind::Bench: return {1.8f, 0.9f, 0.6f};
        case PropKind::Hydrant: return {0.35f, 0.8f, 0.35f};
        case PropKind::Bin: return {0.6f, 1.0f, 0.6f};
        case PropKind::Tree: return {0.5f, 3.0f, 0.5f};  // the trunk; the crown does not collide
        case PropKind::Barrel: return {0.6f, 0.9f, 0.6f};
        case PropKind::Planter: return {1.2f, 0.6f, 1.2f};
    }
    return {0.5f, 0.5f, 0.5f};
}

RectXZ Prop::Footprint() const {
    Vec3 s = PropSize(kind);
    // Props stand at right angles, so a quarter turn swaps the sides.
    float turns = std::fmod(std::fabs(yaw) + 45.0f, 180.0f);
    // Adding 45 before the modulo rounds the yaw to the nearest quarter turn. Yaw 90 gives 135 and
    // 270 gives 315 mod 180 = 135, both swapped; 180 gives 45 and is not. A bench at yaw 90
    // therefore covers 0.6 by 1.8 metres.
    bool swapped = turns >= 90.0f;
    Vec2 size = swapped ? Vec2(s.z, s.x) : Vec2(s.x, s.z);
    return RectXZ::FromCenter({position.x, position.z}, size);
}

// A linear search in which the first of several equal names wins. The pointer leads into `points`
// and becomes invalid when that vector reallocates.
const NamedPoint* CityLayout::FindPoint(std::string_view name) const {
    for (const NamedPoint& p : points) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

const CityBlock* CityLayout::FindBlock(int ix, int iz) const {
    // The coordinates are checked before they are combined, because (6, 0) would otherwise give
    // index 6, which is block (0, 1).
    if (ix < 0 || iz < 0 || ix >= BlockCount || iz >= BlockCount) return nullptr;
    size_t i = static_cast<size_t>(BlockIndex(ix, iz));
    // The size check covers a layout whose blocks have not been generated yet.
    return i < blocks.size() ? &blocks[i] : nullptr;
}

// HalfExtent is 198 + 7 + 4 = 209, so with the 0.6 wall the city spans -209.6 to 209.6 on both
// axes.
RectXZ CityLayout::Bounds() const {
    float h = HalfExtent() + EdgeWallThickness;
    return {-h, -h, h, h};
}

// The highest surface wins where several contain the point. Contains includes the edges, so a
// point exactly on a curb line, where road at 0 meets sidewalk at 0.15, gets 0.15.
float CityLayout::GroundHeight(Vec2 p) const {
    float best = 0;
    bool found = false;
    for (const Surface& s : surfaces) {
        // `found` lets the first hit replace the default even if its top is below 0; comparing
        // with `best` alone would ignore such a surface.
        if (s.rect.Contains(p) && (!found || s.top > best)) {
            best = s.top;
            found = true;
        }
    }
    return best;
}

namespace {

// FNV-1a over the bytes of every generated value.
struct Hasher {
    std::uint64_t h = 1469598103934665603ull;
    void Bytes(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 1099511628211ull;
        }
    }
    // Hashes the bit pattern, not the value: the slightest rounding difference changes the digest,
    // and 0 and -0 count as different.
    void F(float v) { Bytes(&v, sizeof v); }
    void I(std::int64_t v) { Bytes(&v, sizeof v); }
    // The length follows the characters so that neighbouring strings cannot run together: "ab",
    // "c" and "a", "bc" feed different bytes.
    void S(const std::string& s) { Bytes(s.data(), s.size()); I(static_cast<std::int64_t>(s.size())); }
    void V(const Vec3& v) { F(v.x); F(v.y); F(v.z); }
    void R(const RectXZ& r) { F(r.minX); F(r.minZ); F(r.maxX); F(r.maxZ); }
    void C(const engine::Color& c) { F(c.r); F(c.g); F(c.b); F(c.a); }
};

}  // namespace

// Values are hashed member by member rather than as whole structs, which keeps padding bytes out.
// The order of the loops, of the fields and of the elements in each vector all count, so
// reordering any of them changes the digest of an otherwise equal layout.
std::uint64_t CityLayout::Digest() const {
    Hasher h;
    h.I(static_cast<std::int64_t>(seed));
    for (const CityBlock& b : blocks) { h.I(b.ix); h.I(b.iz); h.R(b.lot); h.I(static_cast<int>(b.kind)); h.I(b.gangTurf); }
    for (const Surface& s : surfaces) { h.R(s.rect); h.F(s.top); h.I(static_cast<int>(s.kind)); }
    for (const Building& b : buildings) {
        h.R(b.footprint); h.F(b.height); h.I(static_cast<int>(b.street)); h.I(static_cast<int>(b.kind));
        h.C(b.color); h.C(b.roofColor); h.I(static_cast<int>(b.windows.style)); h.F(b.windows.floorHeight);
        h.F(b.windows.bayWidth); h.F(b.windows.windowWidth); h.F(b.windows.windowHeight); h.C(b.windows.glass);
        h.F(b.windows.litFraction); h.I(b.hasRoom); h.R(b.room.floor); h.I(b.shopfront); h.S(b.name);
    }
    for (const SolidBox& s : solids) { h.V(s.center); h.V(s.size); h.I(static_cast<int>(s.kind)); }
    for (const Prop& p : props) { h.I(static_cast<int>(p.kind)); h.V(p.position); h.F(p.yaw); }
    for (const Marking& m : markings) { h.R(m.rect); h.I(static_cast<int>(m.kind)); }
    for (const NamedPoint& p : points) { h.S(p.name); h.V(p.position); h.F(p.yaw); h.S(p.parent); }
    for (const TrafficNodeData& n : trafficNodes) {
        h.V(n.position); h.F(n.speedLimitKmh); h.I(n.route);
        for (const TrafficLink& l : n.next) { h.I(l.node); h.I(l.weight); }
    }
    for (const TrafficRoute& r : trafficRoutes) { h.S(r.name); for (int n : r.nodes) h.I(n); }
    for (const PoiGroupData& g : poiGroups) { h.S(g.name); for (const Vec3& p : g.points) h.V(p); }
    for (const PedestrianZoneData& z : zones) { h.S(z.name); h.V(z.center); h.I(static_cast<int>(z.kind)); h.I(z.poiGroup); }
    for (const DoorData& d : doors) { h.S(d.name); h.V(d.hinge); h.F(d.yaw); h.F(d.width); h.F(d.openAngle); }
    for (const SignData& g : signs) { h.S(g.text); h.V(g.center); h.F(g.yaw); h.V(g.size); }
    return h.h;
}

CityLayout CityLayout::Generate(std::uint64_t seed) {
    CityLayout city;
    city.seed = seed;
    // BuildBlocks and BuildStreetLife draw from this one generator in turn. One more or one fewer
    // draw in the first shifts every number the second receives, so the street life changes for
    // the same seed.
    engine::Random rng(seed);
    detail::BuildStreets(city);
    detail::BuildBlocks(city, rng);
    detail::BuildStreetLife(city, rng);
    detail::BuildTraffic(city);
    return city;
}

namespace detail {

// Boxes thinner than a millimetre on any axis are dropped silently, as are inverted ones, whose
// extent is negative. Callers can pass a computed piece that may shrink to nothing without
// checking it first.
void AddSolid(CityLayout& city, const RectXZ& rect, float y0, float y1, SolidKind kind, int building) {
    if (rect.Width() <= 0.001f || rect.Depth() <= 0.001f || y1 - y0 <= 0.001f) return;
    SolidBox box;
    Vec2 c = rect.Center();
    // The rectangle's centre is a Vec2, so its y holds the z coordinate; the height comes from the
    // middle of y0 and y1.
    box.center = {c.x, (y0 + y1) * 0.5f, c.y};
    box.size = {rect.Width(), y1 - y0, rect.Depth()};
    box.kind = kind;
    box.building = building;
    city.solids.push_back(box);
}

// Skips empty and inverted rectangles like AddSolid, but does not look for overlaps: keeping
// walkable surfaces apart is up to the caller.
void AddSurface(CityLayout& city, const RectXZ& rect, float top, SurfaceKind kind, int block) {
    if (rect.Width() <= 0.001f || rect.Depth() <= 0.001f) return;
    city.surfaces.push_back({rect, top, kind, block});
}

// u grows towards +x or +z whatever the side, so seen from the street it runs left to right on
// south and east facades and right to left on north and west ones. Example: for footprint
// {0,0,20,10} facing east, u = 3 and v = 2 give (18, 3).
Vec2 FacadePoint(const RectXZ& fp, Side street, float u, float v) {
    switch (street) {
        case Side::South: return {fp.minX + u, fp.minZ + v};
        case Side::North: return {fp.minX + u, fp.maxZ - v};
        case Side::West: return {fp.minX + v, fp.minZ + u};
        case Side::East: return {fp.maxX - v, fp.minZ + u};
    }
    return {fp.minX + u, fp.minZ + v};
}

RectXZ FacadeRect(const RectXZ& fp, Side street, float u0, float u1, float v0, float v1) {
    Vec2 a = FacadePoint(fp, street, u0, v0);
    Vec2 b = FacadePoint(fp, street, u1, v1);
    // On north and east facades a larger v means a smaller coordinate, so the corners must be
    // sorted. Footprint {0,0,20,10} facing north with u 2..5 and v 0..3 gives the points (2,10)
    // and (5,7), hence {2,7,5,10}.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

float FacadeLength(const RectXZ& fp, Side street) {
    return (street == Side::South || street == Side::North) ? fp.Width() : fp.Depth();
}

float FacadeDepth(const RectXZ& fp, Side street) {
    return (street == Side::South || street == Side::North) ? fp.Depth() : fp.Width();
}

namespace {

constexpr float HalfRoad = CityLayout::RoadWidth * 0.5f;
constexpr float LineWidth = 0.12f;

void AddMarking(CityLayout& city, RectXZ r, MarkingKind kind) { city.markings.push_back({r, kind}); }

// Paints one road piece running along `alongX` from a to b (the stretch between crosswalks).
void PaintRoad(CityLayout& city, bool alongX, float center, float a, float b) {
    // s is a position along the road in city coordinates, t an offset from its centre line; one
    // set of numbers thus serves both road directions.
    auto rect = [&](float s0, float s1, float t0, float t1) {
        return alongX ? RectXZ{s0, center + t0, s1, center + t1} : RectXZ{center + t0, s0, center + t1, s1};
    };
    // Double centre line.
    AddMarking(city, rect(a + 1.2f, b - 1.2f, 0.1f, 0.1f + LineWidth), MarkingKind::CentreLine);
    AddMarking(city, rect(a + 1.2f, b - 1.2f, -0.1f - LineWidth, -0.1f), MarkingKind::CentreLine);
    // Dashed lines between the two lanes of each direction.
    for (float sign : {-1.0f, 1.0f}) {
        float t = sign * CityLayout::LaneWidth;
        // The condition keeps whole dashes only, ending at least 1.5 before b and so clear of the
        // stop line. On the 46 metre stretch BuildStreets passes, dashes start at 2, 11, 20, 29
        // and 38 from a, five in all.
        for (float s = a + 2.0f; s + 3.0f <= b - 1.5f; s += 9.0f) {
            AddMarking(city, rect(s, s + 3.0f, t - LineWidth * 0.5f, t + LineWidth * 0.5f), MarkingKind::LaneLine);
        }
    }
    // Stop lines where each direction meets the next crosswalk. Traffic keeps to the right: on a
    // road along x the lanes towards +x lie at lower z; on a road along z the lanes towards +z at
    // higher x.
    float lo = alongX ? -HalfRoad + 0.2f : 0.25f;
    float hi = alongX ? -0.25f : HalfRoad - 0.2f;
    // Traffic towards higher coordinates stops at the b end. Along x its lanes span -6.8 to -0.25
    // from the centre line, along z 0.25 to 6.8.
    AddMarking(city, rect(b - 0.9f, b - 0.5f, lo, hi), MarkingKind::StopLine);
    // Oncoming traffic stops at the a end. Negating and swapping lo and hi mirrors the span to the
    // other half of the road while keeping minimum before maximum.
    AddMarking(city, rect(a + 0.5f, a + 0.9f, -hi, -lo), MarkingKind::StopLine);
}

void PaintCrosswalk(CityLayout& city, const RectXZ& cw, bool roadAlongX) {
    // Zebra bars run with the traffic, spaced across the road.
    float across0 = roadAlongX ? cw.minZ : cw.minX;
    float across1 = roadAlongX ? cw.maxZ : cw.maxX;
    // Bars are 0.5 wide with 0.5 gaps. Across a 14 metre road they start at 0.5, 1.5 and so on up
    // to 12.5, which makes 13; one at 13.5 would end past the 13.75 limit.
    for (float t = across0 + 0.5f; t + 0.5f <= across1 - 0.25f; t += 1.0f) {
        RectXZ bar = roadAlongX ? RectXZ{cw.minX + 0.2f, t, cw.maxX - 0.2f, t + 0.5f}
                                : RectXZ{t, cw.minZ + 0.2f, t + 0.5f, cw.maxZ - 0.2f};
        AddMarking(city, bar, MarkingKind::CrosswalkStripe);
    }
}

}  // namespace

// Intersections take the full road width squared and road segments run only between them, so the
// carriageway pieces meet at their edges without overlapping. Blocks fill the squares left between
// the roads.
void BuildStreets(CityLayout& city) {
    const int n = CityLayout::BlockCount;
    const float top = CityLayout::CurbHeight;
    const float cw = CityLayout::CrosswalkWidth;

    // Intersections.
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            Vec2 c{CityLayout::RoadCenter(i), CityLayout::RoadCenter(j)};
            AddSurface(city, RectXZ::FromCenter(c, {CityLayout::RoadWidth, CityLayout::RoadWidth}), 0,
                       SurfaceKind::Intersection);
        }
    }
    // Road segments: a crosswalk at each end, carriageway between.
    for (int axis = 0; axis < 2; ++axis) {
        bool alongX = axis == 0;
        for (int r = 0; r <= n; ++r) {
            float c = CityLayout::RoadCenter(r);
            for (int s = 0; s < n; ++s) {
                // Segment s spans the gap between two intersections. For s = 0 that is -198 + 7 =
                // -191 to -132 - 7 = -139, the 52 metres of BlockSize; less two 3 metre
                // crosswalks, 46 metres of road remain.
                float a = CityLayout::RoadCenter(s) + HalfRoad;
                float b = CityLayout::RoadCenter(s + 1) - HalfRoad;
                auto piece = [&](float s0, float s1) {
                    return alongX ? RectXZ{s0, c - HalfRoad, s1, c + HalfRoad} : RectXZ{c - HalfRoad, s0, c + HalfRoad, s1};
                };
                RectXZ cwA = piece(a, a + cw), cwB = piece(b - cw, b);
                AddSurface(city, cwA, 0, SurfaceKind::Crosswalk);
                AddSurface(city, cwB, 0, SurfaceKind::Crosswalk);
                AddSurface(city, piece(a + cw, b - cw), 0, SurfaceKind::Road);
                PaintCrosswalk(city, cwA, alongX);
                PaintCrosswalk(city, cwB, alongX);
                PaintRoad(city, alongX, c, a + cw, b - cw);
            }
        }
    }
    // Blocks: the raised slab with its sidewalk ring; the lot inside is filled by BuildBlocks.
    const float sw = CityLayout::SidewalkWidth;
    // iz must stay the outer loop: blocks are then stored at ix + iz * BlockCount, the index that
    // BlockIndex computes and FindBlock relies on.
    for (int iz = 0; iz < n; ++iz) {
        for (int ix = 0; ix < n; ++ix) {
            CityBlock b;
            b.ix = ix;
            b.iz = iz;
            b.outer = {CityLayout::RoadCenter(ix) + HalfRoad, CityLayout::RoadCenter(iz) + HalfRoad,
                       CityLayout::RoadCenter(ix + 1) - HalfRoad, CityLayout::RoadCenter(iz + 1) - HalfRoad};
            b.lot = b.outer.Inset(sw);
            b.name = "Block_" + std::to_string(ix) + "_" + std::to_string(iz);
            // Taken before the push_back below, so it is the index this block is about to receive,
            // and the sidewalks can already refer to it.
            int index = static_cast<int>(city.blocks.size());
            const RectXZ& o = b.outer;
            AddSurface(city, {o.minX, o.minZ, o.maxX, o.minZ + sw}, top, SurfaceKind::Sidewalk, index);
            AddSurface(city, {o.minX, o.maxZ - sw, o.maxX, o.maxZ}, top, SurfaceKind::Sidewalk, index);
            // The south and north strips hold the corners, so the west and east strips are
            // shortened by the sidewalk width at both ends; at full length the corners would be
            // covered twice.
            AddSurface(city, {o.minX, o.minZ + sw, o.minX + sw, o.maxZ - sw}, top, SurfaceKind::Sidewalk, index);
            AddSurface(city, {o.maxX - sw, o.minZ + sw, o.maxX, o.maxZ - sw}, top, SurfaceKind::Sidewalk, index);
            // `o` refers into b, so the move has to come after the last use of it.
            city.blocks.push_back(std::move(b));
        }
    }
    // The city edge: a sidewalk ring outside the outer roads and a wall around it.
    const float h = CityLayout::HalfExtent();
    // h is 209 and the outer roads end at 205, which leaves exactly the 4 metre ring. The corners
    // are split as on the blocks, and the block index stays at its default of -1.
    AddSurface(city, {-h, -h, h, -h + sw}, top, SurfaceKind::Sidewalk);
    AddSurface(city, {-h, h - sw, h, h}, top, SurfaceKind::Sidewalk);
    AddSurface(city, {-h, -h + sw, -h + sw, h - sw}, top, SurfaceKind::Sidewalk);
    AddSurface(city, {h - sw, -h + sw, h, h - sw}, top, SurfaceKind::Sidewalk);
    const float t = CityLayout::EdgeWallThickness;
    // The wall starts at road level but its height counts from the sidewalk, so its top is at 0.15
    // + 2.5 = 2.65.
    const float wallTop = top + CityLayout::EdgeWallHeight;
    // The south and north walls extend by the wall thickness at both ends to close the corners;
    // the west and east walls fit between them.
    AddSolid(city, {-h - t, -h - t, h + t, -h}, 0, wallTop, SolidKind::CityEdge);
    AddSolid(city, {-h - t, h, h + t, h + t}, 0, wallTop, SolidKind::CityEdge);
    AddSolid(city, {-h - t, -h, -h, h}, 0, wallTop, SolidKind::CityEdge);
    AddSolid(city, {h, -h, h + t, h}, 0, wallTop, SolidKind::CityEdge);
}

}  // namespace detail
}  // namespace content
