/*
 * Turns a finished city layout into coloured triangle meshes for the ground, the painted markings,
 * each block, door leaves and street props. The layout is only read, and variation comes from
 * hashes or a generator seeded from it, so the same layout gives the same picture. All but the
 * props are collected as flat quads in a MeshBuilder, which hands its arrays to a mesh in one
 * final call. A block mesh takes the solids first, then lays windows, doors and emblems slightly
 * in front of the walls, then adds sign boards. Props are assembled from ready-made shapes and
 * kept in a locked cache.
 */
#include "content/World/CityMeshes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "content/World/CityGeneration.h"
#include "engine/Core/Random.h"

namespace content {

using engine::Color;
using engine::Mesh;
using engine::Vec2;
using engine::Vec3;

namespace {

// Collects quads with a normal and a colour; triangles are oriented to their normals at the end.
class MeshBuilder {
public:
    // The corners must go round the rectangle in order, because the two triangles share the
    // diagonal from a to c. Either direction will do, since Make turns the triangles to match the
    // normal. Corners are not shared between quads, so every quad keeps its own hard-edged normal
    // and flat colour.
    void Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& normal, const Color& color) {
        auto base = static_cast<std::uint32_t>(v_.size());
        for (const Vec3& p : {a, b, c, d}) {
            v_.push_back(p);
            n_.push_back(normal);
            c_.push_back(color);
        }
        // Indices are relative to the vertex count before this quad was added: the second quad
        // starts at 4 and adds 4, 5, 6 and 4, 6, 7.
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) i_.push_back(base + i);
    }
    // A horizontal rectangle at height y facing up.
    void Flat(const RectXZ& r, float y, const Color& color) {
        Quad({r.minX, y, r.minZ}, {r.minX, y, r.maxZ}, {r.maxX, y, r.maxZ}, {r.maxX, y, r.minZ}, {0, 1, 0}, color);
    }
    // A vertical rectangle on the face of a footprint: `side` names the face, [u0, u1] runs along
    // it from its low-coordinate end, [y0, y1] up, pushed `out` metres off the face.
    void OnFace(const RectXZ& fp, Side side, float u0, float u1, float y0, float y1, float out, const Color& color) {
        // The normal is a ground-plane vector, so its y component becomes the world z. South is
        // the face at minZ and west the one at minX. On opposite faces u grows in the same world
        // direction, so seen from outside it runs left to right on one and right to left on the
        // other.
        Vec2 n = SideNormal(side);
        Vec3 normal{n.x, 0, n.y};
        Vec3 a, b;
        switch (side) {
            case Side::South: a = {fp.minX + u0, 0, fp.minZ - out}; b = {fp.minX + u1, 0, fp.minZ - out}; break;
            case Side::North: a = {fp.minX + u0, 0, fp.maxZ + out}; b = {fp.minX + u1, 0, fp.maxZ + out}; break;
            case Side::West: a = {fp.minX - out, 0, fp.minZ + u0}; b = {fp.minX - out, 0, fp.minZ + u1}; break;
            case Side::East: a = {fp.maxX + out, 0, fp.minZ + u0}; b = {fp.maxX + out, 0, fp.minZ + u1}; break;
        }
        Quad({a.x, y0, a.z}, {a.x, y1, a.z}, {b.x, y1, b.z}, {b.x, y0, b.z}, normal, color);
    }
    void Box(const Vec3& min, const Vec3& max, const Color& sides, const Color& top, bool bottom) {
        RectXZ r{min.x, min.z, max.x, max.z};
        Flat(r, max.y, top);
        // The underside is optional because a box resting on something never shows it.
        if (bottom) {
            Quad({min.x, min.y, min.z}, {max.x, min.y, min.z}, {max.x, min.y, max.z}, {min.x, min.y, max.z}, {0, -1, 0}, sides);
        }
        for (int s = 0; s < 4; ++s) {
            // This needs the Side values 0 and 2 to be the south and north faces, which run along
            // x and are as long as the width. Reordering the enum would give boxes and curbs walls
            // of the wrong length.
            float len = (s == 0 || s == 2) ? r.Width() : r.Depth();
            OnFace(r, static_cast<Side>(s), 0, len, min.y, max.y, 0, sides);
        }
    }
    // Moves the arrays out, so a builder serves for one mesh and must not be filled again
    // afterwards. The triangles can be oriented only once vertices, normals and indices are all
    // set.
    std::shared_ptr<Mesh> Make(std::string name) {
        auto mesh = Mesh::Create(std::move(name));
        mesh->SetVertices(std::move(v_));
        mesh->SetNormals(std::move(n_));
        mesh->SetColors(std::move(c_));
        mesh->SetTriangles(std::move(i_));
        mesh->OrientTrianglesToNormals();
        return mesh;
    }

private:
    // Positions, normals and colours run in parallel, one entry of each per vertex, and i_ indexes
    // all three. Quad is the only place that appends, which keeps them the same length.
    std::vector<Vec3> v_, n_;
    std::vector<Color> c_;
    std::vector<std::uint32_t> i_;
};

Color SurfaceMeshColor(SurfaceKind kind) {
    switch (kind) {
        case SurfaceKind::Road: return {0.20f, 0.20f, 0.22f, 1};
        case SurfaceKind::Intersection: return {0.22f, 0.22f, 0.24f, 1};
        case SurfaceKind::Crosswalk: return {0.21f, 0.21f, 0.23f, 1};
        case SurfaceKind::Sidewalk: return {0.60f, 0.60f, 0.58f, 1};
        case SurfaceKind::Lot: return {0.44f, 0.42f, 0.39f, 1};
        case SurfaceKind::Park: return {0.30f, 0.50f, 0.24f, 1};
        case SurfaceKind::Plaza: return {0.76f, 0.72f, 0.64f, 1};
        case SurfaceKind::Yard: return {0.36f, 0.37f, 0.39f, 1};
        case SurfaceKind::Interior: return {0.52f, 0.40f, 0.28f, 1};
    }
    // A kind without a case above comes out grey instead of leaving the function without a result.
    return Color::Gray;
}

const Color Curb{0.74f, 0.74f, 0.72f, 1};
const Color Grass{0.32f, 0.44f, 0.26f, 1};

// Mixes two keys into a repeatable number from 0 up to but not including 1. It keeps no state, so
// the result does not depend on the order in which meshes are built.
float Hash01(std::uint64_t a, std::uint64_t b) {
    std::uint64_t x = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull + (a << 6) + (a >> 2));
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    // The shift leaves the top 24 bits, which a float holds exactly. The largest result is
    // therefore just below 1 and is never rounded up to it.
    return static_cast<float>(x >> 40) / static_cast<float>(1ull << 24);
}

// Height up to which other buildings of the block cover a face of `b` at position u along it.
float CoverAt(const CityLayout& city, int self, Side side, float u) {
    const Building& b = city.buildings[static_cast<size_t>(self)];
    const RectXZ& f = b.footprint;
    float best = 0;
    for (size_t i = 0; i < city.buildings.size(); ++i) {
        const Building& o = city.buildings[i];
        // Only buildings of the same block are compared, and a building never covers itself.
        if (static_cast<int>(i) == self || o.block != b.block) continue;
        const RectXZ& g = o.footprint;
        bool touches = false;
        float along = 0;
        // A neighbour touches when its opposite face lies within 2 cm of this one, which allows
        // for rounding in the layout. `along` turns u back into a world coordinate, to be compared
        // with the neighbour's extent.
        switch (side) {
            case Side::South: touches = std::fabs(g.maxZ - f.minZ) < 0.02f; along = f.minX + u; break;
            case Side::North: touches = std::fabs(g.minZ - f.maxZ) < 0.02f; along = f.minX + u; break;
            case Side::West: touches = std::fabs(g.maxX - f.minX) < 0.02f; along = f.minZ + u; break;
            case Side::East: touches = std::fabs(g.minX - f.maxX) < 0.02f; along = f.minZ + u; break;
        }
        if (!touches) continue;
        bool alongX = side == Side::South || side == Side::North;
        float lo = alongX ? g.minX : g.minZ, hi = alongX ? g.maxX : g.maxZ;
        // The tallest neighbour at this point wins. Heights count from the curb, not from y = 0,
        // and the result stays 0 where nothing touches.
        if (along >= lo && along <= hi) best = std::max(best, o.height);
    }
    return best;
}

Color SignColor(BuildingKind kind) {
    switch (kind) {
        case BuildingKind::GunShop: return {0.62f, 0.12f, 0.10f, 1};
        case BuildingKind::Pharmacy: return {0.12f, 0.58f, 0.25f, 1};
        case BuildingKind::ArmorShop: return {0.20f, 0.30f, 0.50f, 1};
        case BuildingKind::PoliceStation: return {0.10f, 0.22f, 0.62f, 1};
        case BuildingKind::Safehouse: return {0.85f, 0.65f, 0.20f, 1};
        default: return {0.85f, 0.15f, 0.15f, 1};
    }
}

}  // namespace

std::vector<Vec2> ShopWindowSpans(const Building& b) {
    std::vector<Vec2> spans;
    if (!b.shopfront) return spans;
    // Half a metre of wall stays free at both ends of the facade.
    const float len = detail::FacadeLength(b.footprint, b.street);
    const float a = 0.5f, e = len - 0.5f;
    if (b.hasRoom) {
        const Side side = b.street;
        // The door centre is a world (x, z) point, so its y holds z. Subtracting the low corner of
        // the footprint gives the position along the facade.
        const float doorU = (side == Side::South || side == Side::North) ? b.room.doorCenter.x - b.footprint.minX
                                                                         : b.room.doorCenter.y - b.footprint.minZ;
        // The glass keeps 0.3 m away from the door opening, and a piece of half a metre or less is
        // dropped. On a 10 m facade with a 1.2 m door in the middle, doorHalf is 0.9 and the spans
        // are 0.5 to 4.1 and 5.9 to 9.5.
        const float doorHalf = b.room.doorWidth * 0.5f + 0.3f;
        if (doorU - doorHalf > a + 0.5f) spans.emplace_back(a, doorU - doorHalf);
        if (doorU + doorHalf < e - 0.5f) spans.emplace_back(doorU + doorHalf, e);
    } else {
        // Without a room the closed door stands in the middle, so a 2 m gap is left there: a 10 m
        // facade gives 0.5 to 4 and 6 to 9.5.
        spans.emplace_back(a, len * 0.5f - 1.0f);
        spans.emplace_back(len * 0.5f + 1.0f, e);
    }
    return spans;
}

namespace {

// Handles the four faces in turn, with the street face getting its ground floor before the regular
// window grid, and then puts boxes on the roof. Everything here is added on top of the wall boxes
// that MakeBlockMesh has already made from the solids.
void AddFacades(MeshBuilder& mb, const CityLayout& city, int index) {
    const Building& b = city.buildings[static_cast<size_t>(index)];
    const WindowPattern& w = b.windows;
    const float y0 = CityLayout::CurbHeight;
    // The top 0.6 m is kept out of the count, and a floor counts as at least 2.5 m, which also
    // rules out dividing by zero. A height of 13 m with 3 m floors gives 12.4 / 3, so 4 floors.
    const int floors = std::max(1, static_cast<int>((b.height - 0.6f) / std::max(w.floorHeight, 2.5f)));
    const Color lit{0.95f, 0.85f, 0.55f, 1};
    const Color doorColor{0.28f, 0.18f, 0.12f, 1};
    // Distance in metres between the wall and what is laid on it. At zero the two would share a
    // plane and flicker; emblems use twice this to stay in front of the windows.
    const float out = 0.04f;
    for (int s = 0; s < 4; ++s) {
        Side side = static_cast<Side>(s);
        const bool street = side == b.street;
        const float len = detail::FacadeLength(b.footprint, side);
        // The -100 is a placeholder. The position is read only for a street face with a room, the
        // case that sets it just below.
        float doorU = -100;
        if (street && b.hasRoom) {
            doorU = (side == Side::South || side == Side::North) ? b.room.doorCenter.x - b.footprint.minX
                                                                 : b.room.doorCenter.y - b.footprint.minZ;
        }
        // Ground floor on the street: a shop window, or a closed door without a room.
        if (street) {
            // Drawn from the same spans that ShopWindowSpans gives other callers, so positions
            // they work out from it match the visible glass.
            for (const Vec2& span : ShopWindowSpans(b)) {
                mb.OnFace(b.footprint, side, span.x, span.y, y0 + ShopWindowBottom, y0 + ShopWindowTop, out, w.glass);
            }
            // The door is 1.4 m wide and fits the 2 m gap that ShopWindowSpans leaves in a
            // shopfront without a room.
            if (!b.hasRoom && len >= 4.0f) {
                mb.OnFace(b.footprint, side, len * 0.5f - 0.7f, len * 0.5f + 0.7f, y0, y0 + 2.3f, out, doorColor);
            }
            if (b.kind != BuildingKind::Regular && b.hasRoom) {
                float u = doorU;
                if (b.kind == BuildingKind::Hospital || b.kind == BuildingKind::Clinic) {
                    const Color red{0.85f, 0.1f, 0.1f, 1};
                    // The two bars form a cross 2.4 m wide and high, centred 5.4 m above the curb
                    // over the door. They overlap in one plane, which does not show because their
                    // colour is the same.
                    mb.OnFace(b.footprint, side, u - 1.2f, u + 1.2f, y0 + 5.0f, y0 + 5.8f, out * 2, red);
                    mb.OnFace(b.footprint, side, u - 0.4f, u + 0.4f, y0 + 4.2f, y0 + 6.6f, out * 2, red);
                } else if (b.kind == BuildingKind::PoliceStation) {
                    // A blue band along the top of the ground floor, above the sign board.
                    mb.OnFace(b.footprint, side, 0.3f, len - 0.3f, y0 + 3.9f, y0 + 4.4f, out * 2, SignColor(b.kind));
                } else if (b.kind == BuildingKind::Safehouse) {
                    mb.OnFace(b.footprint, side, u - 1.8f, u + 1.8f, y0 + 2.85f, y0 + 3.5f, out * 2, SignColor(b.kind));
                }
            }
        }
        // Skips only the regular window grid of this face; its shop windows, door and emblem are
        // already in the mesh.
        if (w.style == WindowStyle::None) continue;
        // Whole bays are centred on the face and the remainder is split between both ends. A 10 m
        // face with 3 m bays gets 3 bays, a margin of 0.5 and window centres at 2, 5 and 8. A face
        // shorter than one bay gets a negative margin, which still puts its single window in the
        // middle.
        const int bays = std::max(1, static_cast<int>(len / w.bayWidth));
        const float margin = (len - static_cast<float>(bays) * w.bayWidth) * 0.5f;
        const float ww = w.style == WindowStyle::Bands ? w.bayWidth - 0.25f : w.windowWidth;
        for (int f = 0; f < floors; ++f) {
            // Shop glass or the open doorway already takes up this part of the street face.
            if (f == 0 && street && (b.shopfront || b.hasRoom)) continue;
            float fy = y0 + static_cast<float>(f) * w.floorHeight;
            float wy0 = fy + w.sillHeight, wy1 = wy0 + w.windowHeight;
            // Windows stop 0.3 m below the roof. Floors go upwards, so once one does not fit, the
            // ones above it cannot either.
            if (wy1 > y0 + b.height - 0.3f) break;
            for (int k = 0; k < bays; ++k) {
                float u = margin + (static_cast<float>(k) + 0.5f) * w.bayWidth;
                // Keeps glass at least 0.2 m from the corners of the building.
                if (u - ww * 0.5f < 0.2f || u + ww * 0.5f > len - 0.2f) continue;
                if (f == 0 && street && std::fabs(u - len * 0.5f) < 1.5f) continue;  // closed door
                // A window is hidden when the neighbour at its centre rises at least 5 cm above
                // its top. Both sides of the comparison count from the curb. A neighbour 6 m high
                // hides a window whose top is at 5 m but not one whose top is at 8 m.
                if (CoverAt(city, index, side, u) >= wy1 - y0 + 0.05f) continue;
                // The face number stays below 8, and k has 64 places per floor, so each window has
                // its own key as long as a face has no more than 64 bays. The same windows are lit
                // whenever the mesh is rebuilt.
                bool on = Hash01(static_cast<std::uint64_t>(index) * 8 + static_cast<std::uint64_t>(s),
                                 static_cast<std::uint64_t>(f * 64 + k)) < w.litFraction;
                mb.OnFace(b.footprint, side, u - ww * 0.5f, u + ww * 0.5f, wy0, wy1, out, on ? lit : w.glass);
            }
        }
    }
    // A few boxes on the roof (vents, stair housings) so the skyline is not flat.
    engine::Random rng(city.seed * 131 + static_cast<std::uint64_t>(index));
    // The draws from here on form one fixed sequence per building. Adding, removing or reordering
    // one changes every box value drawn after it.
    int boxes = rng.Range(0, 3);
    RectXZ roof = b.footprint.Inset(1.5f);
    float top = y0 + b.height;
    // The roof must be more than 3 m each way after the inset, so the range for the centre, 1 m in
    // from each side, is never empty.
    for (int k = 0; k < boxes && roof.Width() > 3 && roof.Depth() > 3; ++k) {
        // Braces guarantee that x is drawn before z. A call with parentheses would leave that
        // order to the compiler and could change the roofs between platforms.
        Vec2 c{rng.Range(roof.minX + 1, roof.maxX - 1), rng.Range(roof.minZ + 1, roof.maxZ - 1)};
        float sx = rng.Range(1.0f, 2.5f), sz = rng.Range(1.0f, 2.5f), sy = rng.Range(0.8f, 2.2f);
        float g = rng.Range(0.45f, 0.65f);
        mb.Box({c.x - sx * 0.5f, top, c.y - sz * 0.5f}, {c.x + sx * 0.5f, top + sy, c.y + sz * 0.5f}, {g, g, g, 1},
               {g * 0.9f, g * 0.9f, g * 0.9f, 1}, false);
    }
}

Color SolidColor(const CityLayout& city, const SolidBox& s) {
    switch (s.kind) {
        case SolidKind::Building: return city.buildings[static_cast<size_t>(s.building)].color;
        case SolidKind::Wall: return {0.6f, 0.58f, 0.55f, 1};
        case SolidKind::Fence:
            // Low railings are painted green; tall fences are bare steel.
            return s.size.y < 1.5f ? Color{0.20f, 0.36f, 0.24f, 1} : Color{0.24f, 0.26f, 0.30f, 1};
        case SolidKind::Tree: return {0.35f, 0.25f, 0.15f, 1};
        case SolidKind::Fountain: return {0.74f, 0.73f, 0.70f, 1};
        case SolidKind::Furniture: return {0.42f, 0.28f, 0.18f, 1};
        case SolidKind::CityEdge: return {0.52f, 0.52f, 0.50f, 1};
    }
    return Color::Gray;
}

// The centre alone decides, so a solid that reaches over a block's edge still belongs to one block
// as long as the outlines do not overlap. A negative block selects the solids whose centre lies in
// no block at all.
bool SolidInBlock(const CityLayout& city, const SolidBox& s, int block) {
    Vec2 c{s.center.x, s.center.z};
    if (block >= 0) return city.blocks[static_cast<size_t>(block)].outer.Contains(c);
    for (const CityBlock& b : city.blocks) {
        if (b.outer.Contains(c)) return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<Mesh> MakeGroundMesh(const CityLayout& city) {
    MeshBuilder mb;
    // Grass around the city (not under it: coplanar layers flicker from far away).
    const float g = 900.0f, b = CityLayout::HalfExtent();
    // The south and north strips run the full width and take the corners; the west and east strips
    // fill only the span between them, so no grass overlaps.
    mb.Flat({-g, -g, g, -b}, 0, Grass);
    mb.Flat({-g, b, g, g}, 0, Grass);
    mb.Flat({-g, -b, -b, b}, 0, Grass);
    mb.Flat({b, -b, g, b}, 0, Grass);
    for (const Surface& s : city.surfaces) {
        Color c = SurfaceMeshColor(s.kind);
        // A little variation between neighbouring slabs of the same kind.
        float k = 1.0f + (Hash01(static_cast<std::uint64_t>(s.rect.minX * 10 + 5000), static_cast<std::uint64_t>(s.rect.minZ * 10 + 5000)) - 0.5f) * 0.05f;
        // The factor k stays between 0.975 and 1.025. Its key is the slab's low corner in steps of
        // 10 cm, and the added 5000 keeps it from going negative down to -500 m, as converting a
        // negative float to an unsigned integer is undefined.
        mb.Flat(s.rect, s.top, {c.r * k, c.g * k, c.b * k, 1});
    }
    // Curbs: the sides of the raised blocks and of the edge sidewalk.
    const float h = CityLayout::CurbHeight;
    for (const CityBlock& b : city.blocks) {
        for (int s = 0; s < 4; ++s) {
            Side side = static_cast<Side>(s);
            float len = (s == 0 || s == 2) ? b.outer.Width() : b.outer.Depth();
            mb.OnFace(b.outer, side, 0, len, 0, h, 0, Curb);
        }
    }
    const float inner = CityLayout::HalfExtent() - CityLayout::SidewalkWidth;
    // The edge sidewalk's curb faces the city, so the faces of `ring` look inwards.
    for (int s = 0; s < 4; ++s) {
        Side side = static_cast<Side>(s);
        // Opposite sides are two apart in the enum. OnFace cannot be used for this ring because it
        // always gives the outward normal.
        Side facing = static_cast<Side>((s + 2) % 4);
        Vec2 n = SideNormal(facing);
        Vec3 normal{n.x, 0, n.y};
        Vec3 a, b;
        switch (side) {
            case Side::South: a = {-inner, 0, -inner}; b = {inner, 0, -inner}; break;
            case Side::North: a = {-inner, 0, inner}; b = {inner, 0, inner}; break;
            case Side::West: a = {-inner, 0, -inner}; b = {-inner, 0, inner}; break;
            case Side::East: a = {inner, 0, -inner}; b = {inner, 0, inner}; break;
        }
        mb.Quad(a, {a.x, h, a.z}, {b.x, h, b.z}, b, normal, Curb);
    }
    return mb.Make("CityGround");
}

std::shared_ptr<Mesh> MakeMarkingsMesh(const CityLayout& city) {
    MeshBuilder mb;
    for (const Marking& m : city.markings) {
        Color c;
        // Paint lies 3 cm above the road so the two do not flicker. Park paths need the curb
        // height added, or they would be buried in the raised block.
        float y = 0.03f;
        switch (m.kind) {
            case MarkingKind::CentreLine: c = {0.86f, 0.70f, 0.20f, 1}; break;
            case MarkingKind::LaneLine:
            case MarkingKind::StopLine:
            case MarkingKind::CrosswalkStripe: c = {0.88f, 0.88f, 0.85f, 1}; break;
            case MarkingKind::ParkPath:
                c = {0.70f, 0.64f, 0.50f, 1};
                y = CityLayout::CurbHeight + 0.03f;
                break;
        }
        mb.Flat(m.rect, y, c);
    }
    return mb.Make("CityMarkings");
}

// Block -1 collects what belongs to no block: solids outside all outlines, and buildings and signs
// that carry that number.
std::shared_ptr<Mesh> MakeBlockMesh(const CityLayout& city, int block) {
    MeshBuilder mb;
    for (const SolidBox& s : city.solids) {
        if (!SolidInBlock(city, s, block)) continue;
        Vec3 min = s.center - s.size * 0.5f, max = s.center + s.size * 0.5f;
        Color side = SolidColor(city, s);
        Color top = side;
        if (s.kind == SolidKind::Building) {
            const Building& b = city.buildings[static_cast<size_t>(s.building)];
            // Only a box that reaches the full height of its building is a roof. Lower boxes of
            // the same building keep the wall colour on top.
            if (std::fabs(max.y - (CityLayout::CurbHeight + b.height)) < 0.02f) top = b.roofColor;
        } else if (s.kind == SolidKind::Fountain && s.size.x > 3) {
            top = {0.32f, 0.52f, 0.72f, 1};
        }
        // Undersides are made only for boxes that start more than 0.5 m above the curb, where
        // someone standing below can see them.
        mb.Box(min, max, side, top, min.y > CityLayout::CurbHeight + 0.5f);
    }
    for (size_t i = 0; i < city.buildings.size(); ++i) {
        if (city.buildings[i].block == block) AddFacades(mb, city, static_cast<int>(i));
    }
    // Sign boards (their lettering is drawn by the signs' labels). Signs face a street, so the
    // boards are axis-aligned.
    for (const SignData& g : city.signs) {
        if (g.block != block) continue;
        // The sine is near 0 for boards facing along z and near 1 or -1 for those facing along x,
        // so 0.5 separates them despite rounding. In the second case length and thickness swap: a
        // 3 by 0.8 by 0.1 board at 90 degrees gets half sizes 0.05, 0.4 and 1.5.
        const bool across = std::fabs(std::sin(g.yaw * engine::Deg2Rad)) > 0.5f;
        const Vec3 half = Vec3(across ? g.size.z : g.size.x, g.size.y, across ? g.size.x : g.size.z) * 0.5f;
        mb.Box(g.center - half, g.center + half, g.board, g.board, true);
    }
    return mb.Make(block >= 0 ? city.blocks[static_cast<size_t>(block)].name : "CityEdge");
}

std::shared_ptr<Mesh> MakeDoorMesh(const DoorData& door, bool glazed) {
    MeshBuilder mb;
    const float w = door.width, h = door.height, t = door.thickness * 0.5f;
    const Color frame{door.color.r * 0.8f, door.color.g * 0.8f, door.color.b * 0.8f, 1};
    mb.Box({0, 0, -t}, {w, h, t}, door.color, frame, true);
    const Color metal{0.72f, 0.72f, 0.7f, 1};
    // One pass for each face of the leaf. The handle sits near x = w, the edge away from the
    // hinge, and spans 1 to 5 cm off the face.
    for (float z : {-1.0f, 1.0f}) {
        const float face = z * (t + 0.03f);
        mb.Box({w - 0.16f, 0.95f, face - 0.02f}, {w - 0.1f, 1.12f, face + 0.02f}, metal, metal, true);
        if (glazed) {
            const Color glass{0.22f, 0.3f, 0.36f, 1};
            // The pane spans 2 to 6 mm off the face, so it never shares a plane with the leaf. Its
            // top stays 0.2 m below the door's top: a 2.2 m door gets glass up to 2.0 m.
            const float pane = z * (t + 0.004f);
            mb.Box({w * 0.22f, 1.3f, pane - 0.002f}, {w * 0.78f, std::min(h - 0.2f, 2.3f), pane + 0.002f}, glass, glass, true);
        }
    }
    return mb.Make(door.name);
}

namespace {

// The basic shapes are centred on their own origin, so a part standing on the ground is lifted by
// half its height: the lamp's 5 m post goes up 2.5 m.
std::shared_ptr<const Mesh> BuildPropMesh(PropKind kind) {
    auto mesh = Mesh::Create(std::string(PropKindName(kind)));
    auto at = [](Vec3 p) { return engine::TRS(p, engine::QuatIdentity()); };
    switch (kind) {
        case PropKind::Lamp: {
            const Color metal{0.22f, 0.24f, 0.26f, 1};
            mesh->Append(*Mesh::MakeCylinder(0.08f, 5.0f, 10), at({0, 2.5f, 0}), metal);
            // The arm reaches out towards +z, the front of every prop, and ends inside the lamp
            // head.
            mesh->Append(*Mesh::MakeBox({0.08f, 0.08f, 1.4f}), at({0, 4.95f, 0.65f}), metal);
            mesh->Append(*Mesh::MakeBox({0.3f, 0.14f, 0.5f}), at({0, 4.85f, 1.3f}), {0.98f, 0.94f, 0.75f, 1});
            break;
        }
        case PropKind::Bench: {
            const Color wood{0.50f, 0.33f, 0.18f, 1}, iron{0.18f, 0.18f, 0.2f, 1};
            mesh->Append(*Mesh::MakeBox({1.8f, 0.07f, 0.45f}), at({0, 0.45f, 0.05f}), wood);
            // The backrest is at the -z edge, so whoever sits here looks towards +z.
            mesh->Append(*Mesh::MakeBox({1.8f, 0.4f, 0.06f}), at({0, 0.72f, -0.2f}), wood);
            for (float x : {-0.8f, 0.8f}) mesh->Append(*Mesh::MakeBox({0.08f, 0.45f, 0.5f}), at({x, 0.225f, 0.0f}), iron);
            break;
        }
        case PropKind::Hydrant: {
            const Color red{0.78f, 0.12f, 0.1f, 1};
            mesh->Append(*Mesh::MakeCylinder(0.14f, 0.65f, 12), at({0, 0.325f, 0}), red);
            mesh->Append(*Mesh::MakeSphere(0.15f, 10, 6), at({0, 0.66f, 0}), red);
            mesh->Append(*Mesh::MakeBox({0.34f, 0.1f, 0.1f}), at({0, 0.45f, 0}), {0.7f, 0.7f, 0.7f, 1});
            break;
        }
        case PropKind::Bin:
            mesh->Append(*Mesh::MakeCylinder(0.28f, 0.95f, 12), at({0, 0.475f, 0}), {0.16f, 0.32f, 0.2f, 1});
            mesh->Append(*Mesh::MakeCylinder(0.3f, 0.06f, 12), at({0, 0.97f, 0}), {0.12f, 0.12f, 0.12f, 1});
            break;
        case PropKind::Tree:
            mesh->Append(*Mesh::MakeCylinder(0.2f, 3.2f, 8), at({0, 1.6f, 0}), {0.36f, 0.25f, 0.15f, 1});
            // The crown begins at 2.2 m and the trunk ends at 3.2 m, so the trunk's top is hidden
            // inside the leaves.
            mesh->Append(*Mesh::MakeSphere(2.0f, 12, 8), at({0, 4.2f, 0}), {0.20f, 0.42f, 0.18f, 1});
            mesh->Append(*Mesh::MakeSphere(1.4f, 10, 6), at({0.7f, 5.4f, 0.3f}), {0.24f, 0.48f, 0.2f, 1});
            break;
        case PropKind::Barrel:
            mesh->Append(*Mesh::MakeCylinder(0.3f, 0.9f, 12), at({0, 0.45f, 0}), {0.55f, 0.28f, 0.12f, 1});
            break;
        case PropKind::Planter:
            mesh->Append(*Mesh::MakeBox({1.2f, 0.6f, 1.2f}), at({0, 0.3f, 0}), {0.66f, 0.64f, 0.6f, 1});
            mesh->Append(*Mesh::MakeSphere(0.6f, 10, 6), at({0, 0.85f, 0}), {0.24f, 0.46f, 0.2f, 1});
            break;
    }
    return mesh;
}

}  // namespace

std::shared_ptr<const Mesh> PropMesh(PropKind kind) {
    static std::mutex mutex;
    static std::map<PropKind, std::shared_ptr<const Mesh>> cache;
    // Held while building as well, so two threads asking for the same kind cannot both make it,
    // and the map is never changed during another lookup.
    std::lock_guard<std::mutex> lock(mutex);
    // A kind asked for the first time gets an empty slot here, which is then filled. The cache
    // keeps its own reference, so a mesh survives even when no prop uses it, and it is const
    // because all props of the kind share it.
    auto& slot = cache[kind];
    if (!slot) slot = BuildPropMesh(kind);
    return slot;
}

}  // namespace content
