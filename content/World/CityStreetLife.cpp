// Street furniture along the sidewalks, the pedestrians' points of interest and the population
// zones. Props keep the sidewalk corners (where the crosswalks land), the doors and the alley
// mouths clear, and leave a walkway of more than two metres between the curb row (lamps,
// hydrants) and the facade row (benches, bins).
#include <algorithm>
#include <cmath>
#include <string>

#include "content/World/CityGeneration.h"

namespace content::detail {

using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float CornerClear = 5.5f;
constexpr float CurbRow = 0.6f;      // distance of lamps and hydrants from the curb
constexpr float FacadeRow = 3.3f;    // distance of benches from the curb (0.7 m from the lot)

// A sidewalk side of a block in its own coordinates: t along the curb from the low corner,
// d from the curb towards the lot.
struct SidewalkSide {
    Side side;
    Vec2 corner, along, inward;
    float length;

    Vec2 At(float t, float d) const { return corner + along * t + inward * d; }
    float AlongOf(Vec2 p) const { return glm::dot(p - corner, along); }
};

SidewalkSide MakeSide(const RectXZ& o, Side s) {
    switch (s) {
        case Side::South: return {s, {o.minX, o.minZ}, {1, 0}, {0, 1}, o.Width()};
        case Side::North: return {s, {o.minX, o.maxZ}, {1, 0}, {0, -1}, o.Width()};
        case Side::West: return {s, {o.minX, o.minZ}, {0, 1}, {1, 0}, o.Depth()};
        case Side::East: return {s, {o.maxX, o.minZ}, {0, 1}, {-1, 0}, o.Depth()};
    }
    return {s, {o.minX, o.minZ}, {1, 0}, {0, 1}, o.Width()};
}

struct Interval {
    float a, b;
};

bool Clear(const std::vector<Interval>& keep, float t, float halfWidth) {
    for (const Interval& k : keep) {
        if (t + halfWidth > k.a && t - halfWidth < k.b) return false;
    }
    return true;
}

Vec3 Ground(Vec2 p) { return {p.x, CityLayout::CurbHeight, p.y}; }

// Stretches of a block's sidewalk side that props must leave free.
std::vector<Interval> KeepClear(const CityLayout& city, int blockIndex, const SidewalkSide& sw) {
    std::vector<Interval> keep = {{-1, CornerClear}, {sw.length - CornerClear, sw.length + 1}};
    const CityBlock& block = city.blocks[static_cast<size_t>(blockIndex)];
    for (const Building& b : city.buildings) {
        if (b.block != blockIndex || !b.hasRoom || b.street != sw.side) continue;
        float t = sw.AlongOf(b.room.doorCenter);
        keep.push_back({t - 2.5f, t + 2.5f});
    }
    // Alleys, open parcels and the yard gate where they meet the lot edge on this side.
    RectXZ edge = block.lot;
    for (const Surface& s : city.surfaces) {
        if (s.block != blockIndex || (s.kind != SurfaceKind::Lot && s.kind != SurfaceKind::Yard)) continue;
        bool touches = false;
        switch (sw.side) {
            case Side::South: touches = std::fabs(s.rect.minZ - edge.minZ) < 0.01f; break;
            case Side::North: touches = std::fabs(s.rect.maxZ - edge.maxZ) < 0.01f; break;
            case Side::West: touches = std::fabs(s.rect.minX - edge.minX) < 0.01f; break;
            case Side::East: touches = std::fabs(s.rect.maxX - edge.maxX) < 0.01f; break;
        }
        if (!touches) continue;
        Vec2 a{s.rect.minX, s.rect.minZ}, b{s.rect.maxX, s.rect.maxZ};
        float ta = sw.AlongOf(a), tb = sw.AlongOf(b);
        keep.push_back({std::min(ta, tb) - 1.0f, std::max(ta, tb) + 1.0f});
    }
    return keep;
}

void AddProp(CityLayout& city, PropKind kind, Vec2 p, float yaw, int block) {
    city.props.push_back({kind, Ground(p), yaw, block});
}

void FurnishSidewalk(CityLayout& city, int blockIndex, const SidewalkSide& sw, engine::Random& rng,
                     PoiGroupData& poi) {
    std::vector<Interval> keep = KeepClear(city, blockIndex, sw);
    std::vector<Interval> used;
    float outYaw = SideYaw(sw.side);
    // Lamps at a regular spacing, nudged off doors and alleys.
    for (float t0 : {sw.length * 0.18f, sw.length * 0.5f, sw.length * 0.82f}) {
        for (float nudge : {0.0f, 2.5f, -2.5f, 5.0f, -5.0f}) {
            float t = t0 + nudge;
            if (Clear(keep, t, 0.3f)) {
                AddProp(city, PropKind::Lamp, sw.At(t, CurbRow), outYaw, blockIndex);
                used.push_back({t - 1.5f, t + 1.5f});
                break;
            }
        }
    }
    // One hydrant on the curb row.
    for (int attempt = 0; attempt < 6; ++attempt) {
        float t = rng.Range(CornerClear + 2.0f, sw.length - CornerClear - 2.0f);
        if (Clear(keep, t, 0.4f) && Clear(used, t, 0.4f)) {
            AddProp(city, PropKind::Hydrant, sw.At(t, CurbRow), outYaw, blockIndex);
            used.push_back({t - 1.0f, t + 1.0f});
            break;
        }
    }
    // Sometimes a bench facing the street with a bin beside it, against the lot edge.
    if (!rng.Chance(0.45f)) return;
    for (int attempt = 0; attempt < 6; ++attempt) {
        float t = rng.Range(CornerClear + 2.0f, sw.length - CornerClear - 4.0f);
        if (!Clear(keep, t, 1.0f) || !Clear(keep, t + 1.6f, 0.4f)) continue;
        AddProp(city, PropKind::Bench, sw.At(t, FacadeRow), outYaw, blockIndex);
        AddProp(city, PropKind::Bin, sw.At(t + 1.6f, FacadeRow), outYaw, blockIndex);
        Vec2 front = sw.At(t, FacadeRow - 1.3f);
        poi.points.push_back(Ground(front));
        break;
    }
}

// Lamps along the sidewalk at the city edge, between the crosswalks of each road segment.
void LightCityEdge(CityLayout& city) {
    const float h = CityLayout::HalfExtent();
    const float curb = h - CityLayout::SidewalkWidth + CurbRow;  // distance from the centre
    for (int s = 0; s < CityLayout::BlockCount; ++s) {
        float mid = (CityLayout::RoadCenter(s) + CityLayout::RoadCenter(s + 1)) * 0.5f;
        for (float off : {-13.0f, 0.0f, 13.0f}) {
            float t = mid + off;
            AddProp(city, PropKind::Lamp, {t, -curb}, 0, -1);
            AddProp(city, PropKind::Lamp, {t, curb}, 180, -1);
            AddProp(city, PropKind::Lamp, {-curb, t}, 90, -1);
            AddProp(city, PropKind::Lamp, {curb, t}, 270, -1);
        }
    }
}

}  // namespace

void BuildStreetLife(CityLayout& city, engine::Random& rng) {
    for (size_t i = 0; i < city.blocks.size(); ++i) {
        const int index = static_cast<int>(i);
        const CityBlock& block = city.blocks[i];
        PoiGroupData poi;
        poi.name = block.name + "_Poi";
        const RectXZ& o = block.outer;
        // The sidewalk corners, where people wait to cross.
        poi.points.push_back(Ground({o.minX + 2, o.minZ + 2}));
        poi.points.push_back(Ground({o.maxX - 2, o.minZ + 2}));
        poi.points.push_back(Ground({o.maxX - 2, o.maxZ - 2}));
        poi.points.push_back(Ground({o.minX + 2, o.maxZ - 2}));
        for (int s = 0; s < 4; ++s) FurnishSidewalk(city, index, MakeSide(o, static_cast<Side>(s)), rng, poi);
        // Shop windows and open doors.
        for (const Building& b : city.buildings) {
            if (b.block != index || !b.hasRoom) continue;
            Vec2 p = b.room.doorCenter + SideNormal(b.street) * 1.6f;
            poi.points.push_back(Ground(p));
        }
        Vec2 c = block.lot.Center();
        if (block.kind == BlockKind::Plaza) {
            for (int k = 0; k < 8; ++k) {
                float a = static_cast<float>(k) * 45.0f * engine::Deg2Rad;
                poi.points.push_back(Ground(c + Vec2(std::cos(a), std::sin(a)) * 6.0f));
            }
        } else if (block.kind == BlockKind::Park) {
            for (float d : {-15.0f, -9.0f, 9.0f, 15.0f}) {
                poi.points.push_back(Ground({c.x + d, c.y}));
                poi.points.push_back(Ground({c.x, c.y + d}));
            }
        }
        PedestrianZoneData zone;
        zone.name = block.name + "_Zone";
        zone.center = Ground(c);
        zone.kind = block.gangTurf ? ZoneKind::Gang : ZoneKind::Civilian;
        for (const Building& b : city.buildings) {
            if (b.block == index && b.kind == BuildingKind::PoliceStation) zone.kind = ZoneKind::Police;
        }
        zone.maxPopulation = block.kind == BlockKind::Buildings ? (zone.kind == ZoneKind::Civilian ? 8 : 5) : 10;
        zone.poiGroup = static_cast<int>(city.poiGroups.size());
        city.poiGroups.push_back(std::move(poi));
        city.zones.push_back(std::move(zone));
    }
    LightCityEdge(city);
}

}  // namespace content::detail
