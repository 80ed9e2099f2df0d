// Lots of the city blocks: rows of buildings along the four street sides of each lot, alleys
// into the courtyard behind them, the special buildings of the district plan, the park, the
// plaza and the police yard.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "content/World/CityGeneration.h"

namespace content::detail {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

namespace {

// AddRoom insets the floor by this much and AddBuildingSolids builds the walls to match, so both
// must keep using the same value.
constexpr float WallThickness = 0.3f;
constexpr float AlleyWidth = 3.5f;
constexpr float MinParcel = 6.0f;

// One building of the district plan, placed centred on a street side of its block (several on
// one side are placed next to each other in list order).
struct SpecialPlan {
    // Grid indices of the block, matched against CityBlock's ix and iz.
    int ix, iz;
    Side side;
    BuildingKind kind;
    // Width runs along the street. Depth becomes the depth of the whole strip on that side, and
    // height replaces the random one.
    float width, depth, height;
    Color color;
    const char* name;
};

// Which blocks hold what. Fixed for every seed: the hospital, the police and the shops stay
// where the players know them.
constexpr int ParkX = 2, ParkZ = 3;
constexpr int PlazaX = 3, PlazaZ = 3;
constexpr int HangoutX = 4, HangoutZ = 1;
constexpr float PoliceYardWidth = 16.0f;

// Read only for blocks of ordinary buildings, so an entry on the park or plaza block would not be
// built. Specials on the same side of a block share one strip depth, that of the last one listed.
const SpecialPlan Specials[] = {
    {1, 4, Side::South, BuildingKind::Hospital, 30, 16, 19.8f, {0.92f, 0.93f, 0.94f, 1}, "Hospital"},
    {4, 4, Side::South, BuildingKind::Clinic, 14, 12, 9.6f, {0.88f, 0.9f, 0.92f, 1}, "Clinic"},
    {3, 2, Side::North, BuildingKind::PoliceStation, 22, 14, 10.2f, {0.36f, 0.42f, 0.55f, 1}, "PoliceStation"},
    {2, 2, Side::North, BuildingKind::Safehouse, 10, 12, 9.6f, {0.72f, 0.55f, 0.42f, 1}, "Safehouse"},
    {1, 2, Side::East, BuildingKind::GunShop, 10, 13, 6.6f, {0.45f, 0.4f, 0.35f, 1}, "GunShop"},
    {1, 3, Side::North, BuildingKind::Pharmacy, 10, 13, 6.6f, {0.85f, 0.9f, 0.86f, 1}, "Pharmacy"},
    {4, 3, Side::West, BuildingKind::ArmorShop, 10, 13, 6.6f, {0.5f, 0.52f, 0.46f, 1}, "ArmorShop"},
};

// The corner of the grid that includes the hangout block at (4, 1).
bool IsGangTurf(int ix, int iz) { return ix >= 4 && iz <= 1; }

const Color Facades[] = {
    {0.55f, 0.29f, 0.22f, 1}, {0.80f, 0.72f, 0.56f, 1}, {0.88f, 0.84f, 0.74f, 1}, {0.62f, 0.62f, 0.64f, 1},
    {0.44f, 0.47f, 0.52f, 1}, {0.38f, 0.56f, 0.56f, 1}, {0.76f, 0.56f, 0.32f, 1}, {0.78f, 0.60f, 0.56f, 1},
    {0.90f, 0.89f, 0.86f, 1}, {0.46f, 0.36f, 0.30f, 1}, {0.66f, 0.44f, 0.36f, 1}, {0.58f, 0.66f, 0.72f, 1},
};
const Color TurfFacades[] = {
    {0.36f, 0.24f, 0.21f, 1}, {0.40f, 0.40f, 0.42f, 1}, {0.30f, 0.31f, 0.33f, 1}, {0.47f, 0.33f, 0.27f, 1},
    {0.52f, 0.48f, 0.40f, 1},
};
const Color Glass[] = {
    {0.18f, 0.24f, 0.32f, 1}, {0.20f, 0.30f, 0.30f, 1}, {0.26f, 0.30f, 0.36f, 1}, {0.14f, 0.18f, 0.22f, 1},
};

// One factor scales the three channels, so brightness varies but the hue holds, apart from
// clamping. An amount of 0.08 gives factors from 0.92 to 1.08.
Color Vary(Color c, engine::Random& rng, float amount) {
    float k = 1.0f + rng.Range(-amount, amount);
    return {engine::Clamp01(c.r * k), engine::Clamp01(c.g * k), engine::Clamp01(c.b * k), 1};
}

// Rounds to the nearest multiple of `step`: 7.3 with a step of 0.5 is 14.6 steps, rounded to 15,
// giving 7.5.
float Snap(float v, float step = 0.5f) { return std::round(v / step) * step; }

// A stretch [u0, u1] of one street side, in metres along the strip. u grows with x on the south
// and north sides and with z on the west and east sides.
struct Parcel {
    Side side;
    float u0, u1;
    // Points into the constant Specials table; null for parcels cut at random.
    const SpecialPlan* special = nullptr;
    bool yard = false;
    enum Use { Build, Alley, Open } use = Build;
};

// The four strips of a lot: the street-facing rows of buildings.
struct Strips {
    RectXZ lot;
    // ParcelRect reads the entries as south, east, north, west, so the values of Side must keep
    // that order.
    std::array<float, 4> depth{};  // by Side

    // South and north rows take the corners and run the full width; east and west rows fit between
    // them, so no two strips overlap. A lot 60 m deep with rows of 14 and 16 m leaves 30 m for the
    // sides.
    float Length(Side s) const {
        return (s == Side::South || s == Side::North)
                   ? lot.Width()
                   : lot.Depth() - depth[static_cast<int>(Side::South)] - depth[static_cast<int>(Side::North)];
    }
    // On the west and east sides u starts behind the south row, which is why dS is added to z
    // there.
    RectXZ ParcelRect(Side s, float u0, float u1) const {
        float dS = depth[0], dE = depth[1], dN = depth[2], dW = depth[3];
        switch (s) {
            case Side::South: return {lot.minX + u0, lot.minZ, lot.minX + u1, lot.minZ + dS};
            case Side::North: return {lot.minX + u0, lot.maxZ - dN, lot.minX + u1, lot.maxZ};
            case Side::West: return {lot.minX, lot.minZ + dS + u0, lot.minX + dW, lot.minZ + dS + u1};
            case Side::East: return {lot.maxX - dE, lot.minZ + dS + u0, lot.maxX, lot.minZ + dS + u1};
        }
        return {};
    }
    // Stretch of the strip whose parcels reach the courtyard (not the corners of S and N).
    Vec2 CourtyardReach(Side s) const {
        // A passage from a corner parcel would end in the back of the west or east row. With a 60
        // m wide lot, 12 m west and 15 m east, only 12 to 45 opens onto the courtyard.
        if (s == Side::South || s == Side::North) return {depth[3], lot.Width() - depth[1]};
        return {0, Length(s)};
    }
    RectXZ Courtyard() const {
        return {lot.minX + depth[3], lot.minZ + depth[0], lot.maxX - depth[1], lot.maxZ - depth[2]};
    }
};

// Cuts [a, b] into parcels 8 to 15 m wide; a remainder too small for a building joins the last.
void CutInterval(std::vector<Parcel>& out, Side side, float a, float b, engine::Random& rng) {
    // Marks where this interval's parcels begin, so a merge cannot widen a parcel belonging to
    // another interval or side.
    size_t first = out.size();
    float pos = a;
    // The tolerance stops a rounding remainder from becoming a parcel of almost no width.
    while (b - pos > 0.01f) {
        float rem = b - pos;
        // Less than 16 m is taken whole. Above that, the cut leaves about 8 m or more for the next
        // parcel: with 20 m left the width is 8 to 12. An interval that is short to begin with
        // becomes one parcel whatever its size, as there is no earlier one to widen.
        float w = rem < 16.0f ? rem : Snap(rng.Range(8.0f, std::min(15.0f, rem - 8.0f)));
        if (w < MinParcel && out.size() > first) {
            out.back().u1 = b;
            break;
        }
        out.push_back({side, pos, pos + w});
        pos += w;
    }
}

// Block-wide settings, computed once and passed to StyleBuilding for each building of the block.
struct BuildingStyle {
    float downtown = 0;  // 0 at the city edge, 1 at the centre
    bool turf = false;
};

// Draws a building's random look. The city depends on the order of draws from the shared
// generator, so adding, removing or moving one here changes what is generated afterwards for the
// same seed. Special buildings pass through here too and keep their roof and window sizes from it.
void StyleBuilding(Building& b, const BuildingStyle& st, engine::Random& rng) {
    WindowPattern& w = b.windows;
    w.floorHeight = Snap(rng.Range(3.0f, 3.6f), 0.1f);
    // Gives 3 at the city edge, 12 at the centre and 8 halfway, where 4.5 rounds up to 5.
    int maxFloors = 3 + static_cast<int>(std::lround(9.0f * st.downtown));
    if (st.turf) maxFloors = 4;
    int floors = rng.Range(2, maxFloors + 1);
    // Rare towers: an 8 percent chance at the centre that shrinks to nothing at the edge, and none
    // on gang turf.
    if (!st.turf && rng.Chance(0.08f * st.downtown)) floors += rng.Range(5, 12);
    // The 0.6 m is wall above the top floor: four floors of 3.2 m make 13.4 m.
    b.height = static_cast<float>(floors) * w.floorHeight + 0.6f;
    const Color* palette = st.turf ? TurfFacades : Facades;
    // Must use the same condition as the palette choice above, or the index below could run past
    // the shorter turf list.
    size_t count = st.turf ? std::size(TurfFacades) : std::size(Facades);
    b.color = Vary(palette[rng.NextBelow(static_cast<uint32_t>(count))], rng, 0.08f);
    // Tar, gravel and weathered tiles: greys with a slight warm or cool cast.
    float roof = rng.Range(0.26f, 0.42f);
    float tint = rng.Range(-0.04f, 0.04f);
    // Adding the tint to red and taking it from blue warms or cools the grey. The channels stay
    // within 0.22 and 0.46, so no clamping is needed.
    b.roofColor = {roof + tint, roof, roof - tint, 1};
    float pick = rng.NextFloat01();
    if (st.turf) {
        w.style = pick < 0.3f ? WindowStyle::None : WindowStyle::Grid;
    } else if (floors >= 8) {
        // One draw is compared with running totals, so the shares are 45 percent bands, 35 percent
        // grid and 20 percent tall. Lower buildings get 65 percent grid, 25 percent tall and 10
        // percent bands.
        w.style = pick < 0.45f ? WindowStyle::Bands : (pick < 0.8f ? WindowStyle::Grid : WindowStyle::Tall);
    } else {
        w.style = pick < 0.65f ? WindowStyle::Grid : (pick < 0.9f ? WindowStyle::Tall : WindowStyle::Bands);
    }
    w.bayWidth = Snap(rng.Range(2.6f, 3.6f), 0.1f);
    // Tall windows have fixed proportions and skip the two random draws the other styles make.
    w.windowWidth = w.style == WindowStyle::Tall ? w.bayWidth * 0.4f : w.bayWidth * rng.Range(0.42f, 0.6f);
    w.windowHeight = w.style == WindowStyle::Tall ? w.floorHeight * 0.7f : w.floorHeight * rng.Range(0.42f, 0.55f);
    // Of the wall height left over, 55 percent goes below the window: a 3.2 m floor with a 2.24 m
    // window has a sill at about 0.53 m.
    w.sillHeight = (w.floorHeight - w.windowHeight) * 0.55f;
    w.glass = Vary(Glass[rng.NextBelow(static_cast<uint32_t>(std::size(Glass)))], rng, 0.1f);
    float f = rng.Range(0.78f, 0.92f);
    w.frame = {f, f, f * 0.97f, 1};
    w.litFraction = rng.Range(0.08f, 0.3f);
    // Off the turf the chance rises from 30 percent at the edge to 60 percent at the centre. On
    // turf the draw is skipped.
    b.shopfront = !st.turf && rng.Chance(0.3f + 0.3f * st.downtown);
}

// Solid parts of a building. With a ground-floor room, the walls around it leave a door open
// in the street facade; above and behind the room the building is solid.
void AddBuildingSolids(CityLayout& city, int index) {
    // The building must already be in the list, with its room set if it has one: this looks it up
    // by index and tags its solids with that index.
    const Building& b = city.buildings[static_cast<size_t>(index)];
    const float y0 = CityLayout::CurbHeight;
    const float yt = y0 + b.height;
    if (!b.hasRoom) {
        AddSolid(city, b.footprint, y0, yt, SolidKind::Building, index);
        return;
    }
    const RectXZ& fp = b.footprint;
    const Side s = b.street;
    const float len = FacadeLength(fp, s);
    const float depth = FacadeDepth(fp, s);
    const float wt = WallThickness;
    const GroundRoom& r = b.room;
    const float yr = y0 + r.height;
    const float roomDepth = FacadeDepth(r.floor, s);
    // Door position along the facade.
    Vec2 corner = FacadePoint(fp, s, 0, 0);
    // Turns the door's world position into a distance along the facade. The Vec2 holds z in y, and
    // the subtraction counts on u growing toward +x or +z.
    float du = (s == Side::South || s == Side::North) ? r.doorCenter.x - corner.x : r.doorCenter.y - corner.y;
    float d0 = du - r.doorWidth * 0.5f, d1 = du + r.doorWidth * 0.5f;
    // Boxes are given in facade terms: u along the street, v inward from the outer face, then
    // bottom and top.
    auto box = [&](float u0, float u1, float v0, float v1, float ya, float yb) {
        AddSolid(city, FacadeRect(fp, s, u0, u1, v0, v1), ya, yb, SolidKind::Building, index);
    };
    // The facade in three pieces: wall on either side of the door and a lintel above it. A 10 m
    // facade with a centred 2.4 m door has its opening from 3.8 to 6.2.
    box(0, d0, 0, wt, y0, yr);
    box(d1, len, 0, wt, y0, yr);
    box(d0, d1, 0, wt, y0 + r.doorHeight, yr);
    // The side walls start behind the facade wall, so the boxes meet without overlapping.
    box(0, wt, wt, wt + roomDepth, y0, yr);
    box(len - wt, len, wt, wt + roomDepth, y0, yr);
    box(0, len, wt + roomDepth, std::min(depth, 2 * wt + roomDepth), y0, yr);
    // Fills what is behind the back wall. In a building 16 m deep with a 10 m room, the back wall
    // spans 10.3 to 10.6 and this box the rest.
    if (depth - (2 * wt + roomDepth) > 0.01f) box(0, len, 2 * wt + roomDepth, depth, y0, yr);
    // The storeys above the room as one block, kept at least 0.3 m thick so the room has a roof.
    box(0, len, 0, depth, yr, std::max(yt, yr + 0.3f));
}

// Gives the building a room behind an open door `doorU` along its facade.
void AddRoom(Building& b, float doorU, float doorWidth) {
    // Footprint, street and final height must be set before this call, because the room is sized
    // from them.
    const float len = FacadeLength(b.footprint, b.street);
    const float depth = FacadeDepth(b.footprint, b.street);
    const float wt = WallThickness;
    // Leaves a wall front and back, and caps the room at 10 m: a building 16 m deep gets 10 m, one
    // 9 m deep gets 8.4 m.
    float roomDepth = std::min(depth - 2 * wt, 10.0f);
    // Keeps 0.4 m of facade between the opening and each side wall. For a 10 m facade and a 2.4 m
    // door the centre is held within 1.9 to 8.1.
    doorU = engine::Clamp(doorU, wt + doorWidth * 0.5f + 0.4f, len - wt - doorWidth * 0.5f - 0.4f);
    b.hasRoom = true;
    b.room.floor = FacadeRect(b.footprint, b.street, wt, len - wt, wt, wt + roomDepth);
    // Leaves at least 0.4 m of building above the room; the door height below leaves at least 0.3
    // m of lintel in the same way.
    b.room.height = std::min(3.6f, b.height - 0.4f);
    b.room.doorWidth = doorWidth;
    b.room.doorHeight = std::min(2.7f, b.room.height - 0.3f);
    b.room.doorCenter = FacadePoint(b.footprint, b.street, doorU, 0);
}

// A point in front of (v < 0) or inside (v > 0) a building, on the line through its door.
Vec3 DoorPoint(const Building& b, float v) {
    // The normal points out to the street, so subtracting it moves inward for positive v.
    // Distances count from the facade's outer face, and AddRoom must have set the door first.
    Vec2 n = SideNormal(b.street);
    Vec2 p = b.room.doorCenter - n * v;
    return {p.x, CityLayout::CurbHeight, p.y};
}

void AddPoint(CityLayout& city, std::string name, Vec3 p, float yaw, std::string parent = {}) {
    city.points.push_back({std::move(name), p, yaw, std::move(parent)});
}

// A sales desk at the back of a room and the spot in front of it where the customer stands.
Vec3 AddCounter(CityLayout& city, const Building& b, int index) {
    const RectXZ& f = b.room.floor;
    float len = FacadeLength(f, b.street), depth = FacadeDepth(f, b.street);
    // At most 3 m wide, with at least 1 m free at both ends to walk around it.
    float w = std::min(3.0f, len - 2.0f);
    float u0 = (len - w) * 0.5f;
    RectXZ desk = FacadeRect(f, b.street, u0, u0 + w, depth - 1.9f, depth - 1.2f);
    // FinishSpecial takes the desk from the end of city.solids, so this must stay the last solid
    // added here.
    AddSolid(city, desk, CityLayout::CurbHeight, CityLayout::CurbHeight + 1.05f, SolidKind::Furniture, index);
    // The customer stands 1.2 m in front of the desk. In a 10 m deep room the desk spans 8.1 to
    // 8.8 and this spot is at 6.9.
    Vec2 spot = FacadePoint(f, b.street, len * 0.5f, depth - 3.1f);
    return {spot.x, CityLayout::CurbHeight, spot.y};
}

// A hinged door in the room's doorway: the leaf stands at the inner face of the facade wall,
// hinged just inside one jamb, and swings into the room, away from whoever opens it from the
// street. The named point "<building>Door" is in front of it, facing it, within reach.
void AddDoor(CityLayout& city, int index, Color color) {
    const Building& b = city.buildings[static_cast<size_t>(index)];
    const GroundRoom& r = b.room;
    const Vec2 n = SideNormal(b.street);
    constexpr float Thickness = 0.08f, HingeInset = 0.05f, Gap = 0.06f;
    DoorData d;
    d.name = "Door_" + b.name;
    d.building = index;
    // Turned to face into the building, and wrapped: a street yaw of 270 gives 450, stored as 90.
    d.yaw = std::fmod(SideYaw(b.street) + 180.0f, 360.0f);
    const Vec3 right3 = engine::Euler(0, d.yaw, 0) * Vec3(1, 0, 0);
    const Vec2 right{right3.x, right3.z};
    // Centre line of the leaf, 0.25 m in from the outer face. At 0.08 m thick it spans 0.21 to
    // 0.29, just short of the wall's inner face at 0.3.
    const Vec2 plane = r.doorCenter - n * (WallThickness - Thickness * 0.5f - 0.01f);
    const Vec2 hinge = plane - right * (r.doorWidth * 0.5f - HingeInset);
    d.hinge = {hinge.x, CityLayout::CurbHeight, hinge.y};
    // For a 2.4 m opening the hinge is 1.15 m to one side of the centre and the leaf 2.34 m wide,
    // so its free edge reaches 1.19 m and clears the jamb at 1.2.
    d.width = r.doorWidth - Gap;
    d.height = r.doorHeight - 0.03f;
    d.thickness = Thickness;
    // Whichever turn takes the leaf's free end (local +x) into the building (local +z).
    const Vec3 swung = engine::AngleAxis(90.0f, Vec3(0, 1, 0)) * Vec3(1, 0, 0);
    // Worked out in the door's local frame, so the same sign holds for every street side.
    d.openAngle = swung.z > 0.0f ? 90.0f : -90.0f;
    d.color = color;
    city.doors.push_back(d);
    AddPoint(city, b.name + "Door", DoorPoint(b, -1.2f), d.yaw);
}

// A sign board on the facade above the door.
void AddFacadeSign(CityLayout& city, const Building& b, const char* text, Color board, Color lettering) {
    const GroundRoom& r = b.room;
    const Vec2 n = SideNormal(b.street);
    SignData sign;
    sign.text = text;
    sign.size = {std::min(FacadeLength(b.footprint, b.street) - 1.0f, 6.0f), 0.8f, 0.14f};
    // Moved out by half its thickness, so the back of the board touches the wall.
    const Vec2 c = r.doorCenter + n * (sign.size.z * 0.5f);
    // The lower edge is 0.2 m above the door: over a 2.7 m door the board spans 2.9 to 3.7 m above
    // the curb.
    sign.center = {c.x, CityLayout::CurbHeight + r.doorHeight + 0.2f + sign.size.y * 0.5f, c.y};
    sign.yaw = SideYaw(b.street);
    sign.board = board;
    sign.lettering = lettering;
    sign.block = b.block;
    city.signs.push_back(sign);
}

// The hangout's sign hangs across the mouth of a passage into its courtyard, readable from the
// street and from the courtyard.
void AddHangoutSign(CityLayout& city, const RectXZ& passage, Side street, int blockIndex) {
    const float width = FacadeLength(passage, street);
    SignData sign;
    sign.text = "Gang Hangout";
    sign.size = {std::min(width - 0.2f, 5.0f), 0.8f, 0.14f};
    const Vec2 c = FacadePoint(passage, street, width * 0.5f, 0.3f);
    // The board's lower edge is 3 m above the ground, so people can walk beneath it.
    sign.center = {c.x, CityLayout::CurbHeight + 3.4f, c.y};
    sign.yaw = SideYaw(street);
    sign.board = {0.32f, 0.06f, 0.06f, 1};
    sign.lettering = {1.0f, 0.82f, 0.25f, 1};
    sign.doubleSided = true;
    sign.block = blockIndex;
    city.signs.push_back(sign);
}

// Adds the sign, door, named points and shop entry that go with a special building's kind. The
// building must already be in the list with its room made. `b` refers into city.buildings, so
// nothing here may add to that list.
void FinishSpecial(CityLayout& city, int index) {
    const Building& b = city.buildings[static_cast<size_t>(index)];
    float outYaw = SideYaw(b.street);
    float inYaw = std::fmod(outYaw + 180.0f, 360.0f);
    const Color white{0.95f, 0.95f, 0.96f, 1}, wood{0.36f, 0.24f, 0.15f, 1};
    switch (b.kind) {
        case BuildingKind::Hospital: AddFacadeSign(city, b, "Hospital", white, {0.8f, 0.1f, 0.12f, 1}); break;
        case BuildingKind::Clinic: AddFacadeSign(city, b, "Clinic", white, {0.1f, 0.55f, 0.3f, 1}); break;
        case BuildingKind::PoliceStation: AddFacadeSign(city, b, "Police", {0.1f, 0.18f, 0.45f, 1}, {1, 1, 1, 1}); break;
        case BuildingKind::GunShop: AddFacadeSign(city, b, "Gun Shop", {0.08f, 0.08f, 0.09f, 1}, {1.0f, 0.6f, 0.15f, 1}); break;
        case BuildingKind::Pharmacy: AddFacadeSign(city, b, "Pharmacy", {0.1f, 0.48f, 0.25f, 1}, {1, 1, 1, 1}); break;
        case BuildingKind::ArmorShop: AddFacadeSign(city, b, "Armor Shop", {0.24f, 0.26f, 0.18f, 1}, {1.0f, 0.9f, 0.3f, 1}); break;
        case BuildingKind::Safehouse:
        case BuildingKind::Regular: break;
    }
    if (b.kind != BuildingKind::Regular && b.hasRoom) {
        const bool care = b.kind == BuildingKind::Hospital || b.kind == BuildingKind::Clinic;
        AddDoor(city, index, care ? Color{0.86f, 0.88f, 0.9f, 1}
                             : b.kind == BuildingKind::PoliceStation ? Color{0.16f, 0.2f, 0.3f, 1} : wood);
    }
    switch (b.kind) {
        case BuildingKind::Hospital:
        case BuildingKind::Clinic: {
            // Patients come out onto the sidewalk in front of the door.
            Vec3 p = DoorPoint(b, -2.0f);
            // The hospital adds two points at one spot, the respawn point and a child named
            // "Hospital"; the clinic adds just a child of the same parent.
            if (b.kind == BuildingKind::Hospital) AddPoint(city, "HospitalRespawnPoint", p, outYaw);
            AddPoint(city, b.kind == BuildingKind::Hospital ? "Hospital" : "Clinic", p, outYaw, "HospitalRespawnPoint");
            break;
        }
        case BuildingKind::PoliceStation:
            AddPoint(city, "ArrestPoint", DoorPoint(b, -2.0f), outYaw);
            AddPoint(city, "PoliceJoinPoint", AddCounter(city, b, index), inYaw);
            break;
        case BuildingKind::Safehouse:
            // The middle of the room. DoorPoint measures from the outer face, so the wall is
            // added: 5.3 m in for a 10 m deep room.
            AddPoint(city, "SavePoint", DoorPoint(b, 0.5f * FacadeDepth(b.room.floor, b.street) + WallThickness), inYaw);
            AddPoint(city, "PlayerStart", DoorPoint(b, -2.0f), outYaw);
            break;
        case BuildingKind::GunShop:
        case BuildingKind::Pharmacy:
        case BuildingKind::ArmorShop: {
            ShopKind kind = b.kind == BuildingKind::GunShop ? ShopKind::Weapons
                            : b.kind == BuildingKind::Pharmacy ? ShopKind::Health
                                                               : ShopKind::Armor;
            const char* name = kind == ShopKind::Weapons ? "Shop_Weapons" : kind == ShopKind::Health ? "Shop_Health" : "Shop_Armor";
            Vec3 spot = AddCounter(city, b, index);
            // AddCounter has just added the desk; any solid added between that call and this line
            // would be mistaken for it. The shop's position is the centre of the desk top.
            const SolidBox& desk = city.solids.back();
            city.shops.push_back({name, kind, index, {desk.center.x, desk.center.y + desk.size.y * 0.5f, desk.center.z}});
            AddPoint(city, name, spot, inYaw);
            break;
        }
        case BuildingKind::Regular: break;
    }
}

void AddFence(CityLayout& city, const RectXZ& r) {
    AddSolid(city, r, CityLayout::CurbHeight, CityLayout::CurbHeight + 2.2f, SolidKind::Fence);
}

// The police yard: fenced on every side, with a gate to the street.
void BuildYard(CityLayout& city, const RectXZ& yard, Side street, int block) {
    AddSurface(city, yard, CityLayout::CurbHeight, SurfaceKind::Yard, block);
    const float t = 0.15f, gate = 4.0f;
    float len = FacadeLength(yard, street), depth = FacadeDepth(yard, street);
    // The gate is centred: a 16 m yard is fenced from 0 to 6 and from 10 to 16 along the street.
    float g0 = (len - gate) * 0.5f, g1 = (len + gate) * 0.5f;
    AddFence(city, FacadeRect(yard, street, 0, g0, 0, t));
    AddFence(city, FacadeRect(yard, street, g1, len, 0, t));
    AddFence(city, FacadeRect(yard, street, 0, len, depth - t, depth));
    // The side fences stop short of the front and back ones by their thickness, so the corners do
    // not overlap.
    AddFence(city, FacadeRect(yard, street, 0, t, t, depth - t));
    AddFence(city, FacadeRect(yard, street, len - t, len, t, depth - t));
    Vec2 c = yard.Center();
    AddPoint(city, "PoliceArrestPoint", {c.x, CityLayout::CurbHeight, c.y}, SideYaw(street));
}

void DecorateHangout(CityLayout& city, int blockIndex, const RectXZ& court);

// Fills one lot in stages: strip depths, parcels along the four sides, alleys cut from those
// parcels, then ground, buildings and their solids. Parcels stay plain intervals until the last
// stage, so earlier stages can still reshape them.
void BuildBuildingBlock(CityLayout& city, int blockIndex, engine::Random& rng) {
    const CityBlock& block = city.blocks[static_cast<size_t>(blockIndex)];
    Strips st;
    st.lot = block.lot;
    // Drawn for all four sides before specials replace any, so the number of draws here is the
    // same for every block.
    for (float& d : st.depth) d = Snap(rng.Range(12.0f, 16.0f));
    std::vector<const SpecialPlan*> specials;
    for (const SpecialPlan& sp : Specials) {
        if (sp.ix == block.ix && sp.iz == block.iz) {
            specials.push_back(&sp);
            st.depth[static_cast<size_t>(sp.side)] = sp.depth;
        }
    }

    // Parcels along each side: the specials centred, the rest cut at random.
    std::vector<Parcel> parcels;
    for (int si = 0; si < 4; ++si) {
        Side side = static_cast<Side>(si);
        float len = st.Length(side);
        std::vector<Parcel> reserved;
        float total = 0;
        for (const SpecialPlan* sp : specials) {
            if (sp->side != side) continue;
            // Until the placing loop below runs, u1 holds the parcel's width rather than its end.
            reserved.push_back({side, 0, sp->width, sp});
            total += sp->width;
            if (sp->kind == BuildingKind::PoliceStation) {
                Parcel yard{side, 0, PoliceYardWidth};
                yard.yard = true;
                reserved.push_back(yard);
                total += PoliceYardWidth;
            }
        }
        // What is left beside the specials must hold whole buildings: a sliver widens the last
        // special, a short stretch goes to one end, a long one is split between both ends.
        float leftover = len - total;
        float start = 0;
        if (!reserved.empty() && leftover < MinParcel) {
            // The widened parcel is the last reserved one, which beside the police station is the
            // yard, not the building. The max covers specials wider than the side, where the
            // leftover is negative.
            reserved.back().u1 += std::max(0.0f, leftover);
        } else if (leftover >= 2 * MinParcel) {
            // A 60 m side with the 30 m hospital starts it at 15, with 15 m on both ends. With 6
            // to 12 m left, start stays 0 and the whole stretch follows the specials.
            start = Snap(leftover * 0.5f);
        }
        float pos = start;
        for (Parcel& p : reserved) {
            float w = p.u1;
            p.u0 = pos;
            // Clipped to the side's end, so specials that do not fit are narrowed instead of
            // leaving the lot.
            p.u1 = std::min(len, pos + w);
            pos = p.u1;
        }
        if (reserved.empty()) {
            CutInterval(parcels, side, 0, len, rng);
        } else {
            if (start > 0.01f) CutInterval(parcels, side, 0, start, rng);
            parcels.insert(parcels.end(), reserved.begin(), reserved.end());
            if (len - pos > 0.01f) CutInterval(parcels, side, pos, len, rng);
        }
    }

    // Alleys to the courtyard: at least one per block (two around the gang hangout), turning a
    // parcel that reaches the courtyard into a passage beside a narrower building.
    auto eligible = [&](const Parcel& p) {
        // Only ordinary parcels still marked for building qualify, and they must lie wholly where
        // the courtyard is behind them.
        Vec2 reach = st.CourtyardReach(p.side);
        return !p.special && !p.yard && p.use == Parcel::Build && p.u0 >= reach.x - 0.01f && p.u1 <= reach.y + 0.01f;
    };
    auto makeAlley = [&](Parcel& p) {
        // A 12 m parcel becomes a 3.5 m alley and an 8.5 m building plot. One too narrow to split
        // is opened completely, and the zero-length parcel returned tells the caller there is
        // nothing to add.
        if (p.u1 - p.u0 - AlleyWidth >= MinParcel) {
            Parcel rest = p;
            p.u1 = p.u0 + AlleyWidth;
            rest.u0 = p.u1;
            p.use = Parcel::Alley;
            return rest;
        }
        p.use = Parcel::Open;
        return Parcel{p.side, 0, 0};
    };
    const bool hangout = block.ix == HangoutX && block.iz == HangoutZ;
    int required = hangout ? 2 : 1;
    // The split-off plots wait here because adding them to `parcels` at once could move the vector
    // under the references and indices in use. It also keeps them from being split again.
    std::vector<Parcel> extra;
    for (int k = 0; k < required; ++k) {
        std::vector<size_t> candidates;
        for (size_t i = 0; i < parcels.size(); ++i) {
            if (eligible(parcels[i])) candidates.push_back(i);
        }
        // The list is rebuilt each round, since a parcel already opened no longer qualifies. When
        // none is left the block gets fewer passages.
        if (candidates.empty()) break;
        size_t pick = candidates[rng.NextBelow(static_cast<uint32_t>(candidates.size()))];
        Parcel rest = makeAlley(parcels[pick]);
        if (rest.u1 > rest.u0) extra.push_back(rest);
    }
    for (size_t i = 0, n = parcels.size(); i < n; ++i) {
        if (!eligible(parcels[i])) continue;
        // Beyond the required alleys, a qualifying parcel has a 10 percent chance of one. If that
        // fails, a 5 percent chance leaves the plot open, so about 4.5 percent end up that way.
        if (rng.Chance(0.1f)) {
            Parcel rest = makeAlley(parcels[i]);
            if (rest.u1 > rest.u0) extra.push_back(rest);
        } else if (rng.Chance(0.05f)) {
            parcels[i].use = Parcel::Open;
        }
    }
    parcels.insert(parcels.end(), extra.begin(), extra.end());

    // Courtyard and open ground.
    const float top = CityLayout::CurbHeight;
    AddSurface(city, st.Courtyard(), top, SurfaceKind::Lot, blockIndex);
    BuildingStyle style;
    Vec2 c = block.lot.Center();
    // Falls from 1 at the world origin to 0 at 230 m: a lot centred 115 m out gets 0.5.
    style.downtown = 1.0f - engine::Clamp01(std::sqrt(c.x * c.x + c.y * c.y) / 230.0f);
    style.turf = block.gangTurf;
    int serial = 0;
    bool hangoutSign = false;
    for (const Parcel& p : parcels) {
        RectXZ rect = st.ParcelRect(p.side, p.u0, p.u1);
        // Yards carry the default use, Build, so they have to be caught before the building code
        // below.
        if (p.yard) {
            BuildYard(city, rect, p.side, blockIndex);
            continue;
        }
        if (p.use != Parcel::Build) {
            AddSurface(city, rect, top, SurfaceKind::Lot, blockIndex);
            // The first passage reached gets the sign; the flag keeps a second one from getting
            // another.
            if (hangout && !hangoutSign) {
                AddHangoutSign(city, rect, p.side, blockIndex);
                hangoutSign = true;
            }
            continue;
        }
        Building b;
        b.footprint = rect;
        b.street = p.side;
        b.block = blockIndex;
        // Runs before the special values are applied, which then replace the random height and
        // colour. AddRoom comes later still, as it needs the final height.
        StyleBuilding(b, style, rng);
        float len = FacadeLength(rect, p.side), depth = FacadeDepth(rect, p.side);
        if (p.special) {
            b.kind = p.special->kind;
            b.height = p.special->height;
            b.color = p.special->color;
            b.name = p.special->name;
            b.shopfront = b.kind != BuildingKind::Hospital && b.kind != BuildingKind::Clinic;
            if (b.kind == BuildingKind::PoliceStation || b.kind == BuildingKind::Hospital) b.windows.style = WindowStyle::Bands;
            AddRoom(b, len * 0.5f, b.kind == BuildingKind::Hospital ? 3.0f : 2.4f);
        } else {
            b.name = block.name + "_" + BuildingKindName(b.kind) + "_" + std::to_string(serial);
            // Some larger ordinary buildings get a room as well. Their doorway stays open, since
            // AddDoor is reached only through FinishSpecial.
            if (len >= 7.0f && depth >= 8.0f && rng.Chance(0.15f)) {
                AddRoom(b, len * rng.Range(0.35f, 0.65f), 2.2f);
            }
        }
        ++serial;
        int index = static_cast<int>(city.buildings.size());
        if (b.hasRoom) AddSurface(city, b.room.floor, top, SurfaceKind::Interior, blockIndex);
        // The list takes a copy, so later changes to `b` would be lost. The two calls below find
        // the building by index and therefore need it stored first.
        city.buildings.push_back(b);
        AddBuildingSolids(city, index);
        if (p.special) FinishSpecial(city, index);
    }
    if (hangout) {
        DecorateHangout(city, blockIndex, st.Courtyard());
        // No passage to hang it over: the sign stands over the spot where members sign up.
        if (!hangoutSign) AddHangoutSign(city, RectXZ::FromCenter(st.Courtyard().Center(), {4, 4}), Side::South, blockIndex);
    }
}

void BuildPark(CityLayout& city, int blockIndex, engine::Random& rng) {
    const CityBlock& block = city.blocks[static_cast<size_t>(blockIndex)];
    const RectXZ lot = block.lot;
    const float top = CityLayout::CurbHeight;
    AddSurface(city, lot, top, SurfaceKind::Park, blockIndex);
    Vec2 c = lot.Center();
    const float half = lot.Width() * 0.5f;
    // Paths: a cross through the middle and a ring around it.
    std::vector<RectXZ> paths = {
        {lot.minX, c.y - 1.5f, lot.maxX, c.y + 1.5f},
        {c.x - 1.5f, lot.minZ, c.x + 1.5f, lot.maxZ},
    };
    // The ring's centre line is 9 m inside the lot's edge: 21 m from the middle of a 60 m lot. It
    // is measured from the width alone, so the ring is square.
    const float ring = half - 9.0f;
    paths.push_back({c.x - ring, c.y - ring - 1.25f, c.x + ring, c.y - ring + 1.25f});
    paths.push_back({c.x - ring, c.y + ring - 1.25f, c.x + ring, c.y + ring + 1.25f});
    paths.push_back({c.x - ring - 1.25f, c.y - ring, c.x - ring + 1.25f, c.y + ring});
    paths.push_back({c.x + ring - 1.25f, c.y - ring, c.x + ring + 1.25f, c.y + ring});
    for (const RectXZ& p : paths) city.markings.push_back({p, MarkingKind::ParkPath});
    // A low railing along the lot edge, open where the paths meet the sidewalk.
    const float t = 0.08f, in = 0.3f, gate = 2.5f, railTop = top + 0.7f;
    // The railing stands 0.3 m inside the lot. Its openings reach 2.5 m to both sides of the
    // centre, 5 m in all for a 3 m path.
    const RectXZ rail = lot.Inset(in);
    AddSolid(city, {rail.minX, rail.minZ, c.x - gate, rail.minZ + t}, top, railTop, SolidKind::Fence);
    AddSolid(city, {c.x + gate, rail.minZ, rail.maxX, rail.minZ + t}, top, railTop, SolidKind::Fence);
    AddSolid(city, {rail.minX, rail.maxZ - t, c.x - gate, rail.maxZ}, top, railTop, SolidKind::Fence);
    AddSolid(city, {c.x + gate, rail.maxZ - t, rail.maxX, rail.maxZ}, top, railTop, SolidKind::Fence);
    AddSolid(city, {rail.minX, rail.minZ + t, rail.minX + t, c.y - gate}, top, railTop, SolidKind::Fence);
    AddSolid(city, {rail.minX, c.y + gate, rail.minX + t, rail.maxZ - t}, top, railTop, SolidKind::Fence);
    AddSolid(city, {rail.maxX - t, rail.minZ + t, rail.maxX, c.y - gate}, top, railTop, SolidKind::Fence);
    AddSolid(city, {rail.maxX - t, c.y + gate, rail.maxX, rail.maxZ - t}, top, railTop, SolidKind::Fence);
    // Trees on a jittered grid, off the paths.
    for (float z = lot.minZ + 3.0f; z < lot.maxZ - 2.0f; z += 5.5f) {
        for (float x = lot.minX + 3.0f; x < lot.maxX - 2.0f; x += 5.5f) {
            // The shift is at most 1.4 m against a spacing of 5.5 m, so neighbours stay at least
            // 2.7 m apart.
            Vec2 p{x + rng.Range(-1.4f, 1.4f), z + rng.Range(-1.4f, 1.4f)};
            bool clear = lot.Contains(p, 1.5f);
            // A negative inset grows the path by 2.2 m, keeping trunks that far from its edges.
            for (const RectXZ& path : paths) clear = clear && !path.Inset(-2.2f).Contains(p);
            // A quarter of the usable spots are left empty. That draw is made only for spots that
            // passed the test.
            if (!clear || rng.Chance(0.25f)) continue;
            city.props.push_back({PropKind::Tree, {p.x, top, p.y}, Snap(rng.Range(0.0f, 360.0f), 90.0f), blockIndex});
        }
    }
    // Benches beside the cross paths, facing the path, and lamps at the ring corners.
    const float off = 1.5f + 0.3f + 0.4f;
    for (float d : {-6.0f, 6.0f}) {
        // Yaw 180 looks toward -z, so a bench on the +z side faces the path; the other three are
        // turned by the same rule.
        city.props.push_back({PropKind::Bench, {c.x + d, top, c.y + off}, 180, blockIndex});
        city.props.push_back({PropKind::Bench, {c.x + d, top, c.y - off}, 0, blockIndex});
        city.props.push_back({PropKind::Bench, {c.x + off, top, c.y + d}, 270, blockIndex});
        city.props.push_back({PropKind::Bench, {c.x - off, top, c.y + d}, 90, blockIndex});
    }
    for (float sx : {-1.0f, 1.0f}) {
        for (float sz : {-1.0f, 1.0f}) {
            // Two metres outside the ring's corners on both axes, which puts the lamps beyond the
            // paved strips.
            city.props.push_back({PropKind::Lamp, {c.x + sx * (ring + 2.0f), top, c.y + sz * (ring + 2.0f)}, 0, blockIndex});
            city.props.push_back({PropKind::Bin, {c.x + sx * 3.2f, top, c.y + sz * 3.2f}, 0, blockIndex});
        }
    }
}

// Uses no random numbers, so the plaza looks the same for every seed and does not shift the draws
// of later blocks.
void BuildPlaza(CityLayout& city, int blockIndex) {
    const CityBlock& block = city.blocks[static_cast<size_t>(blockIndex)];
    const float top = CityLayout::CurbHeight;
    AddSurface(city, block.lot, top, SurfaceKind::Plaza, blockIndex);
    Vec2 c = block.lot.Center();
    AddSolid(city, RectXZ::FromCenter(c, {7, 7}), top, top + 0.7f, SolidKind::Fountain);
    // The column starts at the top of the 0.7 m basin, so the two solids are stacked and do not
    // overlap.
    AddSolid(city, RectXZ::FromCenter(c, {1.2f, 1.2f}), top + 0.7f, top + 3.2f, SolidKind::Fountain);
    // Benches on the four axes facing the fountain, planters between them, lamps further out.
    const float r = 8.5f;
    city.props.push_back({PropKind::Bench, {c.x, top, c.y + r}, 180, blockIndex});
    city.props.push_back({PropKind::Bench, {c.x, top, c.y - r}, 0, blockIndex});
    city.props.push_back({PropKind::Bench, {c.x + r, top, c.y}, 270, blockIndex});
    city.props.push_back({PropKind::Bench, {c.x - r, top, c.y}, 90, blockIndex});
    for (float sx : {-1.0f, 1.0f}) {
        for (float sz : {-1.0f, 1.0f}) {
            city.props.push_back({PropKind::Planter, {c.x + sx * 7.5f, top, c.y + sz * 7.5f}, 0, blockIndex});
            city.props.push_back({PropKind::Lamp, {c.x + sx * 14.0f, top, c.y + sz * 14.0f}, 0, blockIndex});
            city.props.push_back({PropKind::Bin, {c.x + sx * 14.0f + sx * 1.2f, top, c.y + sz * 14.0f}, 0, blockIndex});
        }
    }
}

// The gang's hangout: the courtyard of its home block with barrels and benches around the spot
// where new members sign up.
void DecorateHangout(CityLayout& city, int blockIndex, const RectXZ& r) {
    const float top = CityLayout::CurbHeight;
    Vec2 c = r.Center();
    AddPoint(city, "GangJoinPoint", {c.x, top, c.y}, 0);
    // Barrels stand 1.2 m in from the courtyard's corners. In a courtyard narrower than 2.4 m the
    // offset is held at 0, since a negative one would swap the sides.
    float ax = std::max(0.0f, r.Width() * 0.5f - 1.2f), az = std::max(0.0f, r.Depth() * 0.5f - 1.2f);
    city.props.push_back({PropKind::Barrel, {c.x - ax, top, c.y - az}, 0, blockIndex});
    city.props.push_back({PropKind::Barrel, {c.x + ax, top, c.y - az}, 0, blockIndex});
    city.props.push_back({PropKind::Barrel, {c.x - ax, top, c.y + az}, 0, blockIndex});
    city.props.push_back({PropKind::Barrel, {c.x + ax, top, c.y + az}, 0, blockIndex});
    // The benches sit 3 m from the centre, so they are left out unless at least 4 m is free on
    // both sides.
    if (r.Depth() > 8.0f) {
        city.props.push_back({PropKind::Bench, {c.x, top, c.y + 3.0f}, 180, blockIndex});
        city.props.push_back({PropKind::Bench, {c.x, top, c.y - 3.0f}, 0, blockIndex});
    }
}

}  // namespace

// Works in two passes over the blocks. The first sets kinds and turf flags, which
// BuildBuildingBlock reads for its styles; the second builds. One generator runs through the
// blocks in list order, so changing that order changes the city for a given seed.
void BuildBlocks(CityLayout& city, engine::Random& rng) {
    city.gangTurfBlocks.clear();
    bool turfStarted = false;
    for (size_t i = 0; i < city.blocks.size(); ++i) {
        CityBlock& b = city.blocks[i];
        b.gangTurf = IsGangTurf(b.ix, b.iz);
        if (b.ix == ParkX && b.iz == ParkZ) b.kind = BlockKind::Park;
        else if (b.ix == PlazaX && b.iz == PlazaZ) b.kind = BlockKind::Plaza;
        if (b.gangTurf) {
            city.gangTurfBlocks.push_back(static_cast<int>(i));
            if (!turfStarted) {
                // Starts the bounds from the first turf block; growing them from the rectangle's
                // previous value could take in area that is not turf.
                city.gangTurf = b.outer;
                turfStarted = true;
            }
            // Widens the bounds to cover this block too, so gangTurf ends as the smallest
            // rectangle around the turf blocks.
            city.gangTurf = {std::min(city.gangTurf.minX, b.outer.minX), std::min(city.gangTurf.minZ, b.outer.minZ),
                             std::max(city.gangTurf.maxX, b.outer.maxX), std::max(city.gangTurf.maxZ, b.outer.maxZ)};
        }
    }
    for (size_t i = 0; i < city.blocks.size(); ++i) {
        int index = static_cast<int>(i);
        switch (city.blocks[i].kind) {
            case BlockKind::Park: BuildPark(city, index, rng); break;
            case BlockKind::Plaza: BuildPlaza(city, index); break;
            case BlockKind::Buildings: BuildBuildingBlock(city, index, rng); break;
        }
    }
}

}  // namespace content::detail
