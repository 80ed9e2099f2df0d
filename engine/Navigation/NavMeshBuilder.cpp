/*
 * Turns triangles, solid boxes and area volumes into a tiled Detour navigation mesh by way of
 * Recast. Build is the entry point: Resolve clamps the settings, Prepare validates and converts
 * the input, and the result is sorted into per-tile buckets that worker threads hand to BuildTile.
 * The prepared input, the settings and the area flag table are complete before the threads start
 * and are only read by them; each tile's result goes into its own slot. After the join, the
 * calling thread alone adds the tiles to the mesh and creates the query. CollectScene fills the
 * input beforehand from scene components and registered collectors.
 */
#include "engine/Navigation/NavMeshBuilder.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Core/Log.h"
#include "engine/Core/Scene.h"
#include "engine/Navigation/NavMesh.h"
#include "engine/Navigation/NavMeshAreaModifier.h"
#include "engine/Navigation/NavMeshData.h"
#include "engine/Navigation/NavMeshInternal.h"
#include "engine/Navigation/NavMeshSource.h"
#include "engine/Platform/Application.h"

namespace engine {

namespace {

// ---- Recast object ownership ----
struct RcDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
// Owning pointer for Recast objects: each early return in BuildTile frees whatever has been
// allocated so far.
template <typename T> using RcPtr = std::unique_ptr<T, RcDeleter>;

// Recast marks unwalkable spans with area 0, so our area i travels through Recast as i + 1.
unsigned char ToRecastArea(int area) {
    // With the shift, area 3 travels as 4, and BuildTile subtracts the 1 again before the polygons
    // go to Detour. Without it, area 0 would be read by Recast as unwalkable.
    return area == NavMesh::NotWalkableArea ? RC_NULL_AREA : static_cast<unsigned char>(area + 1);
}

// The floats radius to climb and tileWorld are world units, slope is degrees, cs and ch are the
// cell width and height. The integers are counts of cells, or of square cells for the two region
// sizes.
struct Settings {
    float radius, height, climb, slope, cs, ch, tileWorld;
    int tileCells, border, walkableHeight, walkableClimb, walkableRadius;
    int minRegion, mergeRegion, maxEdgeLen;
    float maxError, detailDist, detailError;
};

// Replaces non-finite values by defaults before clamping, since a NaN would pass through
// comparisons unpredictably. The cell sizes come first because the later lines divide by them.
Settings Resolve(const NavMeshBuildSettings& in) {
    auto fin = [](float v, float fallback) { return IsFinite(v) ? v : fallback; };
    Settings s{};
    s.cs = Clamp(fin(in.cellSize, 0.2f), 0.05f, 2.0f);
    s.ch = Clamp(fin(in.cellHeight, 0.1f), 0.02f, 1.0f);
    s.radius = Clamp(fin(in.agentRadius, 0.35f), 0.05f, 5.0f);
    s.height = Clamp(fin(in.agentHeight, 1.8f), 0.2f, 10.0f);
    s.climb = Clamp(fin(in.agentClimb, 0.4f), 0.0f, s.height);
    s.slope = Clamp(fin(in.agentSlope, 45.0f), 0.0f, 89.0f);
    // A tile is a whole number of cells, so its world size is recomputed from the count. A tile
    // size of 32 with 0.3 cells gives 106 cells and a tileWorld of 31.8. The minimum of 8 cells
    // matters for large cells: 4 / 2 would leave only 2.
    s.tileCells = std::max(8, static_cast<int>(Clamp(fin(in.tileSize, 32.0f), 4.0f, 512.0f) / s.cs));
    s.tileWorld = static_cast<float>(s.tileCells) * s.cs;
    // Rounding goes against the agent: height and radius up, climb down. A radius of 0.35 with 0.2
    // cells becomes 2 cells, and a climb of 0.45 with 0.1 cell height becomes 4.
    s.walkableHeight = static_cast<int>(std::ceil(s.height / s.ch));
    s.walkableClimb = static_cast<int>(std::floor(s.climb / s.ch));
    s.walkableRadius = static_cast<int>(std::ceil(s.radius / s.cs));
    // Erosion eats walkableRadius cells inwards from the edge of the rasterised field, so the
    // border must be at least that wide for the tile's own cells to come out right; three more
    // cells are padding.
    s.border = s.walkableRadius + 3;
    const float cellArea = s.cs * s.cs;
    // Areas are given in square world units and divided by the area of one cell: 2.0 with 0.5
    // cells gives 8 cells.
    s.minRegion = static_cast<int>(std::max(0.0f, fin(in.minRegionArea, 2.0f)) / cellArea);
    s.mergeRegion = static_cast<int>(std::max(0.0f, fin(in.mergeRegionArea, 20.0f)) / cellArea);
    s.maxEdgeLen = static_cast<int>(std::max(0.0f, fin(in.maxEdgeLength, 12.0f)) / s.cs);
    s.maxError = Clamp(fin(in.maxEdgeError, 1.3f), 0.1f, 10.0f);
    // Recast's detail pass fails on a sample distance of zero (it reads outside its height
    // patch), so the finest spacing is one cell.
    s.detailDist = Clamp(fin(in.detailSampleDistance, 6.0f), 1.0f, 64.0f) * s.cs;
    // Given in cell heights and converted to world units here, as detailDist is from cell widths.
    s.detailError = std::max(0.0f, fin(in.detailSampleError, 1.0f)) * s.ch;
    return s;
}

// The validated input as Recast wants it.
struct Prepared {
    // Holds every input vertex, even the non-finite ones, so that the triangle indices need no
    // remapping.
    std::vector<float> verts;
    // Three indices for each accepted triangle, parallel to areas.
    std::vector<int> tris;
    std::vector<unsigned char> areas;      // Recast areas of the triangles (slope applied)
    // A solid box: world to unit-cube space, and the Recast area of its top.
    struct Solid {
        // The unit cube spans -0.5 to 0.5 on each axis, which is what RasterizeSolid tests
        // against.
        Mat4 toLocal;
        unsigned char rcArea;
    };
    std::vector<Solid> solids;
    // Everything that is rasterised, lowest top first.
    struct Item {
        // World bounds: x and z choose the tiles in Build, maxY is the sort key. Exactly one of
        // the two indices below is not -1.
        float minX, maxX, minZ, maxZ, maxY;
        int triangle;  // index into tris / 3 and areas, or -1
        int solid;     // index into solids, or -1
    };
    std::vector<Item> items;
    // A validated volume with its world bounds. For a box, v carries a normalised rotation and a
    // non-negative size; hull stays empty.
    struct Volume {
        NavMeshAreaVolume v;
        unsigned char rcArea;
        Vec3 aabbMin, aabbMax;
        std::vector<float> hull;  // prism outline as (x, y, z) points
    };
    std::vector<Volume> volumes;
    // Starts inverted so that the first accepted item sets both ends. Volumes do not widen these
    // bounds, as they add no geometry.
    Vec3 bmin{Infinity}, bmax{-Infinity};
    // One bit per area that a surface or a volume may give to a polygon; AssignFlagBits hands out
    // flags from it.
    std::uint32_t usedAreas = 0;
    int droppedTriangles = 0, droppedBoxes = 0, droppedVolumes = 0;
};

// Convex hull (counter-clockwise in x, z) by the monotone chain.
std::vector<Vec2> ConvexHull(std::vector<Vec2> p) {
    // The chain needs the points ordered by x, then y, without duplicates. Fewer than three
    // distinct points are returned as they are, and Prepare refuses them.
    std::sort(p.begin(), p.end(), [](const Vec2& a, const Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    p.erase(std::unique(p.begin(), p.end()), p.end());
    if (p.size() < 3) return p;
    auto cross = [](const Vec2& o, const Vec2& a, const Vec2& b) {
        // Positive when o, a, b turn left. The loops pop on zero as well, so points in the middle
        // of a straight edge vanish, and an outline lying on one line ends up with two points.
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<Vec2> h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    // Walks back for the other half of the hull; t keeps the first half from being popped. For the
    // corners of a 2 by 2 square plus its centre (1, 1), the first pass leaves (0,0), (2,0), (2,2)
    // and this one adds (0,2) and then (0,0) again.
    for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
        h[k++] = p[i - 1];
    }
    // The last point repeats the first, so it is cut off.
    h.resize(k - 1);
    return h;
}

// Recast merges touching spans of a column into one and gives it the larger area id when the
// tops are level. Rasterising from the lowest top up, with no merge threshold, makes the
// surface on top decide the area instead (ties go to walkable over not walkable).
void SortByTop(Prepared& p) {
    // Stable, so items with equal tops keep the order in which Prepare added them: triangles in
    // input order, then boxes.
    std::stable_sort(p.items.begin(), p.items.end(),
                     [](const Prepared::Item& a, const Prepared::Item& b) { return a.maxY < b.maxY; });
}

// Converts and checks triangles, boxes and volumes in turn. A bad element is left out and counted,
// without failing the build. Volumes keep their input order because BuildTile applies them one
// after another and a later one repaints what an earlier one marked walkable.
Prepared Prepare(const NavMeshBuildInput& in, const Settings& s) {
    Prepared p;
    const size_t nv = in.vertices.size();
    p.verts.reserve(nv * 3);
    std::vector<bool> badVertex(nv, false);
    for (size_t i = 0; i < nv; ++i) {
        const Vec3& v = in.vertices[i];
        badVertex[i] = !IsFinite(v);
        p.verts.push_back(v.x);
        p.verts.push_back(v.y);
        p.verts.push_back(v.z);
    }
    const float walkableCos = std::cos(s.slope * Deg2Rad);
    // A triangle needs both an area and three indices. Areas without indices count as dropped;
    // indices without an area are ignored uncounted.
    const size_t nt = std::min(in.triangleAreas.size(), in.indices.size() / 3);
    p.droppedTriangles += static_cast<int>(in.triangleAreas.size() - nt);
    for (size_t t = 0; t < nt; ++t) {
        int ia = in.indices[t * 3], ib = in.indices[t * 3 + 1], ic = in.indices[t * 3 + 2];
        int area = in.triangleAreas[t];
        auto ok = [&](int i) { return i >= 0 && static_cast<size_t>(i) < nv && !badVertex[static_cast<size_t>(i)]; };
        if (!ok(ia) || !ok(ib) || !ok(ic) || !NavMesh::IsValidArea(area)) {
            ++p.droppedTriangles;
            continue;
        }
        const Vec3 &a = in.vertices[static_cast<size_t>(ia)], &b = in.vertices[static_cast<size_t>(ib)],
                   &c = in.vertices[static_cast<size_t>(ic)];
        // The cross product's length is twice the triangle's area, and its y over that length is
        // the cosine of the slope.
        Vec3 n = glm::cross(b - a, c - a);
        float len = glm::length(n);
        // Written as a negated comparison so that a NaN length is skipped too. These triangles are
        // not counted as dropped.
        if (!(len > 1e-12f)) continue;  // degenerate: nothing to rasterise
        // Either winding counts: a surface is walkable when it is flat enough, facing up or down.
        unsigned char rc = RC_NULL_AREA;
        // With a 45 degree limit the threshold is about 0.707: a ratio of 0.8 keeps its area, 0.6
        // becomes unwalkable. Steep triangles are still rasterised, so they act as obstacles.
        if (std::abs(n.y) / len >= walkableCos) rc = ToRecastArea(area);
        if (rc != RC_NULL_AREA) p.usedAreas |= 1u << area;
        // The item's triangle index is the size of areas before the push below, so this line must
        // stay ahead of it.
        p.items.push_back({std::min({a.x, b.x, c.x}), std::max({a.x, b.x, c.x}), std::min({a.z, b.z, c.z}),
                           std::max({a.z, b.z, c.z}), std::max({a.y, b.y, c.y}), static_cast<int>(p.areas.size()), -1});
        p.tris.push_back(ia);
        p.tris.push_back(ib);
        p.tris.push_back(ic);
        p.areas.push_back(rc);
        p.bmin = glm::min(p.bmin, glm::min(a, glm::min(b, c)));
        p.bmax = glm::max(p.bmax, glm::max(a, glm::max(b, c)));
    }
    for (const NavMeshBuildInput::SolidBox& box : in.boxes) {
        const Mat4& m = box.toWorld;
        bool ok = NavMesh::IsValidArea(box.area);
        for (int c = 0; c < 4 && ok; ++c) ok = IsFinite(m[c]);
        const glm::mat3 basis(m);
        // The matrix must be invertible for toLocal. A box with a size of zero on one axis has
        // determinant 0 and is dropped.
        ok = ok && std::abs(glm::determinant(basis)) > 1e-9f;
        if (!ok) {
            ++p.droppedBoxes;
            continue;
        }
        // The top face is the one whose outward normal points most upwards.
        const glm::mat3 normals = glm::transpose(glm::inverse(basis));
        float up = 0.0f;
        // Opposite faces have opposite normals, so the absolute value covers all six with three
        // tests. The inverse transpose keeps the normals perpendicular under uneven scale; an
        // unrotated box gives 1.
        for (int k = 0; k < 3; ++k) up = std::max(up, std::abs(glm::normalize(normals[k]).y));
        const unsigned char rc = up >= walkableCos ? ToRecastArea(box.area) : RC_NULL_AREA;
        if (rc != RC_NULL_AREA) p.usedAreas |= 1u << box.area;
        Vec3 lo(Infinity), hi(-Infinity);
        // The three low bits of k choose the sign on each axis, which visits all eight corners.
        for (int k = 0; k < 8; ++k) {
            Vec3 corner = Vec3(m * Vec4((k & 1) ? 0.5f : -0.5f, (k & 2) ? 0.5f : -0.5f, (k & 4) ? 0.5f : -0.5f, 1.0f));
            lo = glm::min(lo, corner);
            hi = glm::max(hi, corner);
        }
        p.items.push_back({lo.x, hi.x, lo.z, hi.z, hi.y, -1, static_cast<int>(p.solids.size())});
        p.solids.push_back({glm::inverse(m), rc});
        p.bmin = glm::min(p.bmin, lo);
        p.bmax = glm::max(p.bmax, hi);
    }
    // Must come before Build stores positions in items in its tile buckets; sorting later would
    // make them point at other items.
    SortByTop(p);
    for (const NavMeshAreaVolume& v : in.volumes) {
        Prepared::Volume pv{v, 0, Vec3(0.0f), Vec3(0.0f), {}};
        bool ok = NavMesh::IsValidArea(v.area);
        if (ok && v.shape == NavMeshAreaVolume::Shape::Box) {
            ok = IsFinite(v.center) && IsFinite(v.size) && IsFinite(v.rotation);
            if (ok) {
                pv.v.rotation = SafeNormalize(v.rotation);
                // A negative size means the same box, so it is made positive for the half-extent
                // comparisons in MarkOrientedBox.
                Vec3 half = glm::abs(v.size) * 0.5f;
                pv.v.size = half * 2.0f;
                glm::mat3 r = glm::mat3_cast(pv.v.rotation);
                // Each world axis gets the sum of what the rotated half axes contribute. Half
                // extents of 1 turned 45 degrees about y reach about 1.414 in x and z and still 1
                // in y.
                Vec3 ext = glm::abs(r[0]) * half.x + glm::abs(r[1]) * half.y + glm::abs(r[2]) * half.z;
                pv.aabbMin = v.center - ext;
                pv.aabbMax = v.center + ext;
            }
        } else if (ok) {
            ok = IsFinite(v.minY) && IsFinite(v.maxY) && v.maxY >= v.minY;
            for (const Vec2& q : v.outline) ok = ok && IsFinite(q);
            std::vector<Vec2> hull = ok ? ConvexHull(v.outline) : std::vector<Vec2>{};
            // Outlines that collapse to a point or a line enclose nothing and are refused.
            ok = ok && hull.size() >= 3;
            if (ok) {
                pv.aabbMin = Vec3(Infinity, v.minY, Infinity);
                pv.aabbMax = Vec3(-Infinity, v.maxY, -Infinity);
                for (const Vec2& q : hull) {
                    // The second component of an outline point is z. Three floats per point is the
                    // layout rcMarkConvexPolyArea reads.
                    pv.hull.insert(pv.hull.end(), {q.x, v.minY, q.y});
                    pv.aabbMin.x = std::min(pv.aabbMin.x, q.x);
                    pv.aabbMin.z = std::min(pv.aabbMin.z, q.y);
                    pv.aabbMax.x = std::max(pv.aabbMax.x, q.x);
                    pv.aabbMax.z = std::max(pv.aabbMax.z, q.y);
                }
            }
        }
        if (!ok) {
            ++p.droppedVolumes;
            continue;
        }
        pv.rcArea = ToRecastArea(v.area);
        // Volumes count too: an area that only a volume assigns still needs a flag bit.
        if (pv.rcArea != RC_NULL_AREA) p.usedAreas |= 1u << v.area;
        p.volumes.push_back(std::move(pv));
    }
    return p;
}

// Flag bits for the areas in use (see NavMeshInternal.h).
void AssignFlagBits(std::uint32_t used, NavMeshData::Impl& impl) {
    int count = 0;
    for (int a = 0; a < NavAreaCount; ++a) count += (used >> a) & 1u;
    // Detour polygon flags are 16 bits wide, hence one bit for each of at most 16 areas.
    if (count > 16) {
        Log::Warning("NavMeshBuilder", Str("{} areas in one mesh: masks over the areas past the 15th are shared.", count));
    }
    int bit = 0;
    for (int a = 0; a < NavAreaCount; ++a) {
        if (!((used >> a) & 1u)) continue;
        // The first 15 used areas get bits 0 to 14 for themselves, and the rest share bit 15. With
        // 17 areas in use, the 16th and 17th share it, and bitAreas lists both under that bit.
        int b = std::min(bit, 15);
        impl.areaFlags[static_cast<size_t>(a)] = static_cast<std::uint16_t>(1u << b);
        impl.bitAreas[static_cast<size_t>(b)] |= 1u << a;
        ++bit;
    }
}

// Marks walkable spans inside an oriented box (Recast only marks axis-aligned boxes).
void MarkOrientedBox(const Prepared::Volume& vol, rcCompactHeightfield& chf) {
    const Vec3 half = vol.v.size * 0.5f;
    // The conjugate is the inverse only for a unit quaternion, which Prepare ensures by
    // normalising.
    const Quat inv = glm::conjugate(vol.v.rotation);
    // The box's world bounds narrow the search to a range of cells, which is then clamped to the
    // tile. A box wholly outside yields an empty range.
    int x0 = static_cast<int>(std::floor((vol.aabbMin.x - chf.bmin[0]) / chf.cs));
    int x1 = static_cast<int>(std::floor((vol.aabbMax.x - chf.bmin[0]) / chf.cs));
    int z0 = static_cast<int>(std::floor((vol.aabbMin.z - chf.bmin[2]) / chf.cs));
    int z1 = static_cast<int>(std::floor((vol.aabbMax.z - chf.bmin[2]) / chf.cs));
    x0 = std::max(x0, 0);
    z0 = std::max(z0, 0);
    x1 = std::min(x1, chf.width - 1);
    z1 = std::min(z1, chf.height - 1);
    for (int z = z0; z <= z1; ++z) {
        for (int x = x0; x <= x1; ++x) {
            const rcCompactCell& c = chf.cells[x + z * chf.width];
            for (unsigned i = c.index, n = c.index + c.count; i < n; ++i) {
                // Unwalkable spans stay so: a volume can relabel or cut a surface but never create
                // one on a steep face or in the eroded margin.
                if (chf.areas[i] == RC_NULL_AREA) continue;
                // Tests the cell's centre at the height of the span's floor.
                Vec3 p(chf.bmin[0] + (static_cast<float>(x) + 0.5f) * chf.cs,
                       chf.bmin[1] + static_cast<float>(chf.spans[i].y) * chf.ch,
                       chf.bmin[2] + (static_cast<float>(z) + 0.5f) * chf.cs);
                Vec3 l = inv * (p - vol.v.center);
                // Surface heights are rounded up to whole cells, so ground level with the top of
                // the box can sit up to one cell above it. The extra ch keeps such ground inside.
                if (std::abs(l.x) <= half.x && std::abs(l.y) <= half.y + chf.ch && std::abs(l.z) <= half.z) {
                    chf.areas[i] = vol.rcArea;
                }
            }
        }
    }
}

// Fills every column under a solid box with one span from its bottom to its top (a box given
// as triangles would be hollow, with a walkable floor inside).
void RasterizeSolid(rcContext& ctx, const Prepared::Solid& solid, const Prepared::Item& item, rcHeightfield& hf) {
    const float cs = hf.cs, ch = hf.ch;
    // Columns the box may touch, limited to this tile's field including its border.
    const int x0 = std::max(0, static_cast<int>(std::floor((item.minX - hf.bmin[0]) / cs)));
    const int x1 = std::min(hf.width - 1, static_cast<int>(std::floor((item.maxX - hf.bmin[0]) / cs)));
    const int z0 = std::max(0, static_cast<int>(std::floor((item.minZ - hf.bmin[2]) / cs)));
    const int z1 = std::min(hf.height - 1, static_cast<int>(std::floor((item.maxZ - hf.bmin[2]) / cs)));
    // The vertical line through a cell centre is a + t * b in the cube's space, t being world y;
    // a moves by a fixed step from cell to cell.
    const Vec3 b = Vec3(solid.toLocal[1]);
    const Vec3 stepX = Vec3(solid.toLocal[0]) * cs;
    const Vec3 stepZ = Vec3(solid.toLocal[2]) * cs;
    // Taken at world y = 0, so that the t found below is a world height without any offset.
    const Vec3 origin = Vec3(solid.toLocal * Vec4(hf.bmin[0] + (static_cast<float>(x0) + 0.5f) * cs, 0.0f,
                                                  hf.bmin[2] + (static_cast<float>(z0) + 0.5f) * cs, 1.0f));
    for (int z = z0; z <= z1; ++z) {
        Vec3 a = origin + stepZ * static_cast<float>(z - z0);
        for (int x = x0; x <= x1; ++x, a += stepX) {
            // Clips the vertical line against the cube's three pairs of faces; t0 to t1 is the
            // part inside all of them. An upright box from y 0 to 2 has a.y = -0.5 and b.y = 0.5,
            // which gives t = 0 and t = 2.
            float t0 = -Infinity, t1 = Infinity;
            bool hit = true;
            for (int k = 0; k < 3 && hit; ++k) {
                // The line runs parallel to this pair of faces: it is either between them all the
                // way or misses the box, and dividing by b would blow up.
                if (std::abs(b[k]) < 1e-9f) {
                    hit = std::abs(a[k]) <= 0.5f;
                    continue;
                }
                float ta = (-0.5f - a[k]) / b[k], tb = (0.5f - a[k]) / b[k];
                // Where the box's axis points downwards, the faces are met in the opposite order.
                if (ta > tb) std::swap(ta, tb);
                t0 = std::max(t0, ta);
                t1 = std::min(t1, tb);
                hit = t0 <= t1;
            }
            if (!hit || t1 < hf.bmin[1] || t0 > hf.bmax[1]) continue;
            // The bottom rounds down and the top up, with at least one cell between them, so a
            // thin box still leaves a span. With ch 0.5 and bmin 0, heights 0.2 to 1.2 become
            // cells 0 to 3.
            const int lo = std::clamp(static_cast<int>(std::floor((t0 - hf.bmin[1]) / ch)), 0, RC_SPAN_MAX_HEIGHT);
            const int top = std::clamp(static_cast<int>(std::ceil((t1 - hf.bmin[1]) / ch)), lo + 1, RC_SPAN_MAX_HEIGHT);
            rcAddSpan(&ctx, hf, x, z, static_cast<unsigned short>(lo), static_cast<unsigned short>(top), solid.rcArea, 0);
        }
    }
}

// A null data means the tile has no mesh. Otherwise the buffer belongs to Build, which passes it
// to Detour or frees it.
struct TileOut {
    unsigned char* data = nullptr;
    int size = 0;
    int polys = 0;
};

// Runs the Recast pipeline for one tile and packs the outcome for Detour. Called from several
// threads at once, so it must write nothing but its locals. A failure, an empty tile and too many
// polygons all return null data: the tile is then missing and the rest of the mesh still gets
// built.
TileOut BuildTile(const Prepared& in, const Settings& s, const NavMeshData::Impl& impl, int tx, int tz,
                  const std::vector<int>& items, int maxPolysPerTile) {
    TileOut out;
    rcContext ctx(false);
    rcConfig cfg{};
    cfg.cs = s.cs;
    cfg.ch = s.ch;
    cfg.walkableSlopeAngle = s.slope;
    cfg.walkableHeight = s.walkableHeight;
    cfg.walkableClimb = s.walkableClimb;
    cfg.walkableRadius = s.walkableRadius;
    cfg.maxEdgeLen = s.maxEdgeLen;
    cfg.maxSimplificationError = s.maxError;
    cfg.minRegionArea = s.minRegion;
    cfg.mergeRegionArea = s.mergeRegion;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.tileSize = s.tileCells;
    cfg.borderSize = s.border;
    // The field covers the tile plus a border on both sides: 160 cells with a border of 5 make
    // 170.
    cfg.width = cfg.height = s.tileCells + s.border * 2;
    cfg.detailSampleDist = s.detailDist;
    cfg.detailSampleMaxError = s.detailError;
    // Tile corners count from the input's minimum, and the border pushes them outwards. Tile 1
    // with tileWorld 32 and 5 border cells of 0.2 starts at 31 instead of 32. Build must give
    // Detour the same origin.
    cfg.bmin[0] = in.bmin.x + static_cast<float>(tx) * s.tileWorld - static_cast<float>(s.border) * s.cs;
    cfg.bmin[1] = in.bmin.y;
    cfg.bmin[2] = in.bmin.z + static_cast<float>(tz) * s.tileWorld - static_cast<float>(s.border) * s.cs;
    cfg.bmax[0] = in.bmin.x + static_cast<float>(tx + 1) * s.tileWorld + static_cast<float>(s.border) * s.cs;
    // Leaves headroom of one agent height above the highest geometry.
    cfg.bmax[1] = in.bmax.y + s.height;
    cfg.bmax[2] = in.bmin.z + static_cast<float>(tz + 1) * s.tileWorld + static_cast<float>(s.border) * s.cs;

    RcPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) return out;
    // The bucket lists items from the lowest top up, the order SortByTop relies on. Do not reorder
    // them here.
    for (int i : items) {
        const Prepared::Item& it = in.items[static_cast<size_t>(i)];
        if (it.solid >= 0) {
            RasterizeSolid(ctx, in.solids[static_cast<size_t>(it.solid)], it, *solid);
            continue;
        }
        const int* t = &in.tris[static_cast<size_t>(it.triangle) * 3];
        if (!rcRasterizeTriangle(&ctx, &in.verts[static_cast<size_t>(t[0]) * 3], &in.verts[static_cast<size_t>(t[1]) * 3],
                                 &in.verts[static_cast<size_t>(t[2]) * 3], in.areas[static_cast<size_t>(it.triangle)],
                                 *solid, 0)) {
            return out;
        }
    }
    // The order matters: the first filter makes low obstacles such as kerbs and steps walkable
    // again, so it has to run before the ledge filter removes spans beside a drop.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    RcPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) return out;
    // The compact field replaces the span lists, so their memory goes before the costly steps.
    solid.reset();
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return out;

    // Volumes are applied after erosion, so their edges stay where they were placed: a cut by a
    // "Not Walkable" volume gets no extra margin of the agent's radius.
    for (const Prepared::Volume& vol : in.volumes) {
        // The bounds tested include the border, so neighbouring tiles mark the strip they share
        // alike.
        if (vol.aabbMax.x < cfg.bmin[0] || vol.aabbMin.x > cfg.bmax[0] || vol.aabbMax.z < cfg.bmin[2] ||
            vol.aabbMin.z > cfg.bmax[2]) {
            continue;
        }
        if (vol.v.shape == NavMeshAreaVolume::Shape::Box) {
            MarkOrientedBox(vol, *chf);
        } else {
            rcMarkConvexPolyArea(&ctx, vol.hull.data(), static_cast<int>(vol.hull.size() / 3), vol.v.minY, vol.v.maxY,
                                 vol.rcArea, *chf);
        }
    }

    // The region builder reads the distance field, and areas must be final by now because regions
    // do not cross from one area into another.
    if (!rcBuildDistanceField(&ctx, *chf)) return out;
    if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return out;
    RcPtr<rcContourSet> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) return out;
    // Normal for a tile where nothing walkable is left, so it is not logged.
    if (cset->nconts == 0) return out;
    RcPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return out;
    RcPtr<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
        return out;
    }
    if (pmesh->npolys == 0) return out;
    // maxPolysPerTile is what fits in the polygon bits of a Detour reference, and 0xffff marks an
    // unused index in Recast's meshes.
    if (pmesh->npolys > maxPolysPerTile || pmesh->nverts >= 0xffff) {
        Log::Warning("NavMeshBuilder", Str("Tile {},{} has too many polygons ({}); it is left out.", tx, tz, pmesh->npolys));
        return out;
    }
    for (int i = 0; i < pmesh->npolys; ++i) {
        // Undoes the shift of ToRecastArea, then looks up the flag that AssignFlagBits chose for
        // the area.
        int area = pmesh->areas[i] - 1;
        pmesh->areas[i] = static_cast<unsigned char>(area);
        pmesh->flags[i] = NavMesh::IsValidArea(area) ? impl.areaFlags[static_cast<size_t>(area)] : 0;
    }
    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // Detour takes the agent's sizes in world units, unlike the cell counts in cfg.
    params.walkableHeight = s.height;
    params.walkableRadius = s.radius;
    params.walkableClimb = s.climb;
    params.tileX = tx;
    params.tileY = tz;
    params.tileLayer = 0;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    if (!dtCreateNavMeshData(&params, &out.data, &out.size)) {
        out.data = nullptr;
        return out;
    }
    out.polys = pmesh->npolys;
    return out;
}

// Number of bits needed to number v things: 1 gives 0, 4 gives 2, 5 gives 3.
int Log2Ceil(unsigned v) {
    int bits = 0;
    while ((1u << bits) < v) ++bits;
    return bits;
}

// The id identifies an entry for removal, since std::function values cannot be compared.
struct CollectorEntry {
    int id;
    NavMeshBuilder::Collector fn;
};
std::vector<CollectorEntry>& Collectors() {
    // Created on first use, so registering does not depend on the order in which static objects
    // are initialised.
    static std::vector<CollectorEntry> list;
    return list;
}

}  // namespace

// Stores the values unchecked; Prepare refuses bad ones and normalises the rotation at build time.
NavMeshAreaVolume NavMeshAreaVolume::Box(const Vec3& center, const Vec3& size, int area, const Quat& rotation) {
    NavMeshAreaVolume v;
    v.shape = Shape::Box;
    v.center = center;
    v.size = size;
    v.rotation = rotation;
    v.area = area;
    return v;
}

NavMeshAreaVolume NavMeshAreaVolume::Prism(std::vector<Vec2> outline, float minY, float maxY, int area) {
    NavMeshAreaVolume v;
    v.shape = Shape::Prism;
    // The points may come in any order, as Prepare takes their convex hull.
    v.outline = std::move(outline);
    v.minY = minY;
    v.maxY = maxY;
    v.area = area;
    return v;
}

void NavMeshBuildInput::AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c, int area) {
    // Each call adds three vertices of its own; nothing is shared with earlier triangles.
    int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c});
    indices.insert(indices.end(), {base, base + 1, base + 2});
    triangleAreas.push_back(area);
}

void NavMeshBuildInput::AddMesh(const std::vector<Vec3>& localVertices, const std::vector<int>& localIndices, int area,
                                const Mat4& toWorld) {
    const int base = static_cast<int>(vertices.size());
    const int n = static_cast<int>(localVertices.size());
    for (const Vec3& v : localVertices) vertices.push_back(Vec3(toWorld * Vec4(v, 1.0f)));
    int skipped = 0;
    for (size_t t = 0; t + 2 < localIndices.size(); t += 3) {
        int a = localIndices[t], b = localIndices[t + 1], c = localIndices[t + 2];
        // Checked against the mesh's own vertex count before base is added; afterwards a bad index
        // could land on a vertex of another mesh. One or two leftover indices at the end are
        // ignored.
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
            ++skipped;
            continue;
        }
        indices.insert(indices.end(), {base + a, base + b, base + c});
        triangleAreas.push_back(area);
    }
    if (skipped > 0) Log::Warning("NavMeshBuilder", Str("AddMesh: {} triangles with bad indices were skipped.", skipped));
}

void NavMeshBuildInput::AddBox(const Vec3& center, const Vec3& size, int area, const Mat4& toWorld) {
    // Read from right to left: the unit cube is scaled, moved to center and then taken to the
    // world. With center (0, 1, 0) and size 2, the corner (0.5, 0.5, 0.5) goes to (1, 2, 1) before
    // toWorld.
    boxes.push_back({toWorld * glm::translate(Mat4(1.0f), center) * glm::scale(Mat4(1.0f), glm::abs(size)), area});
}

void NavMeshBuildInput::Append(const NavMeshBuildInput& other) {
    const int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    // The other input's indices count from its own first vertex: with 6 vertices already here, its
    // index 2 becomes 8.
    for (int i : other.indices) indices.push_back(i + base);
    triangleAreas.insert(triangleAreas.end(), other.triangleAreas.begin(), other.triangleAreas.end());
    boxes.insert(boxes.end(), other.boxes.begin(), other.boxes.end());
    volumes.insert(volumes.end(), other.volumes.begin(), other.volumes.end());
}

// Returns null when nothing usable remains, the input is too large, no tile has polygons or Detour
// fails. Every way out passes through finish, so the report always has its time and success flag.
std::unique_ptr<NavMeshData> NavMeshBuilder::Build(const NavMeshBuildInput& input, const NavMeshBuildSettings& settings,
                                                   NavMeshBuildReport* report) {
    const auto t0 = std::chrono::steady_clock::now();
    NavMeshBuildReport local;
    NavMeshBuildReport& rep = report ? *report : local;
    rep = NavMeshBuildReport{};
    auto finish = [&](std::unique_ptr<NavMeshData> result) {
        rep.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        rep.success = result != nullptr;
        return result;
    };

    const Settings s = Resolve(settings);
    Prepared in = Prepare(input, s);
    rep.droppedTriangles = in.droppedTriangles;
    rep.droppedBoxes = in.droppedBoxes;
    rep.droppedVolumes = in.droppedVolumes;
    if (in.droppedTriangles > 0 || in.droppedBoxes > 0 || in.droppedVolumes > 0) {
        Log::Warning("NavMeshBuilder", Str("Refused {} triangles, {} boxes and {} volumes of the input.",
                                           in.droppedTriangles, in.droppedBoxes, in.droppedVolumes));
    }
    if (in.items.empty()) return finish(nullptr);

    // At least one tile each way, even for input without any width. An extent of 70 with tiles of
    // 32 takes 3.
    const int tw = std::max(1, static_cast<int>(std::ceil((in.bmax.x - in.bmin.x) / s.tileWorld)));
    const int th = std::max(1, static_cast<int>(std::ceil((in.bmax.z - in.bmin.z) / s.tileWorld)));
    const int tileBits = Log2Ceil(static_cast<unsigned>(tw * th));
    // Limits the tile count to 16384 and the height to what a Recast span can store. A larger cell
    // height or tile size brings big input back under them.
    if (tileBits > 14 || static_cast<float>(in.bmax.y - in.bmin.y + s.height) / s.ch > RC_SPAN_MAX_HEIGHT) {
        Log::Error("NavMeshBuilder", Str("The input is too large for this tile and cell size ({}x{} tiles).", tw, th));
        return finish(nullptr);
    }
    // A 32-bit Detour reference is split between salt, tile and polygon, and the salt needs at
    // least 10 bits, which leaves 22. With 3 tile bits the cap of 16 applies; with 14 there are 8,
    // so 256 polygons per tile.
    const int polyBits = std::min(22 - tileBits, 16);

    auto data = std::make_unique<NavMeshData>();
    NavMeshData::Impl& impl = data->Internal();
    impl.agentRadius = s.radius;
    impl.agentHeight = s.height;
    impl.agentClimb = s.climb;
    // Has to precede the workers, as BuildTile copies areaFlags into the polygons.
    AssignFlagBits(in.usedAreas, impl);

    // Triangles by tile, with the border each tile reads around itself.
    std::vector<std::vector<int>> buckets(static_cast<size_t>(tw * th));
    const float margin = static_cast<float>(s.border) * s.cs;
    for (size_t t = 0; t < in.items.size(); ++t) {
        const Prepared::Item& it = in.items[t];
        // An item goes to each tile whose bordered area it touches. With tiles of 32 and a margin
        // of 1, one spanning 31.5 to 31.8 lands in tiles 0 and 1. Walking items in order keeps
        // each bucket sorted by top.
        int x0 = static_cast<int>(std::floor((it.minX - margin - in.bmin.x) / s.tileWorld));
        int x1 = static_cast<int>(std::floor((it.maxX + margin - in.bmin.x) / s.tileWorld));
        int z0 = static_cast<int>(std::floor((it.minZ - margin - in.bmin.z) / s.tileWorld));
        int z1 = static_cast<int>(std::floor((it.maxZ + margin - in.bmin.z) / s.tileWorld));
        for (int z = std::max(z0, 0); z <= std::min(z1, th - 1); ++z) {
            for (int x = std::max(x0, 0); x <= std::min(x1, tw - 1); ++x) {
                buckets[static_cast<size_t>(x + z * tw)].push_back(static_cast<int>(t));
            }
        }
    }

    // Sized up front so that each worker writes only the element of the tile it took.
    std::vector<TileOut> tiles(buckets.size());
    std::atomic<int> next{0};
    auto work = [&] {
        // The atomic counter gives every index to one thread only, and quick threads simply take
        // more tiles.
        for (int i = next++; i < static_cast<int>(buckets.size()); i = next++) {
            if (buckets[static_cast<size_t>(i)].empty()) continue;
            tiles[static_cast<size_t>(i)] =
                BuildTile(in, s, impl, i % tw, i / tw, buckets[static_cast<size_t>(i)], 1 << polyBits);
        }
    };
    int threads = settings.threads > 0 ? std::min(settings.threads, 16) : Application::WorkerThreads();
    threads = std::min(threads, tw * th);
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works too, so one thread or fewer still builds
    // everything.
    for (int i = 1; i < threads; ++i) pool.emplace_back(work);
    work();
    // No tile may be read before all threads are done.
    for (auto& t : pool) t.join();

    impl.mesh.reset(dtAllocNavMesh());
    dtNavMeshParams params{};
    // The same origin and tile size as in BuildTile, so that Detour's tile lookup matches where
    // the tiles were built.
    params.orig[0] = in.bmin.x;
    params.orig[1] = in.bmin.y;
    params.orig[2] = in.bmin.z;
    params.tileWidth = s.tileWorld;
    params.tileHeight = s.tileWorld;
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << polyBits;
    bool ok = impl.mesh && dtStatusSucceed(impl.mesh->init(&params));
    // Runs even when the mesh could not be set up, so that every buffer is released.
    for (TileOut& t : tiles) {
        if (!t.data) continue;
        // DT_TILE_FREE_DATA makes the mesh the owner once the tile is added; a refused tile
        // remains ours and is freed below.
        if (ok && dtStatusSucceed(impl.mesh->addTile(t.data, t.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            ++rep.tiles;
            rep.polygons += t.polys;
        } else {
            dtFree(t.data);
        }
        t.data = nullptr;
    }
    if (!ok || rep.tiles == 0) return finish(nullptr);
    impl.query.reset(dtAllocNavMeshQuery());
    // The query keeps a pointer to the mesh, so the mesh must outlive it.
    if (!impl.query || dtStatusFailed(impl.query->init(impl.mesh.get(), nav_detail::QueryNodes))) return finish(nullptr);

    NavMeshStats& st = impl.stats;
    st.tiles = rep.tiles;
    st.polygons = rep.polygons;
    // These are the bounds of the input geometry, which may reach beyond the walkable polygons.
    st.boundsMin = in.bmin;
    st.boundsMax = in.bmax;
    const dtNavMesh& mesh = *impl.mesh;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        // The mesh has a power of two of slots, and unused ones have no header.
        if (tile && tile->header) st.vertices += tile->header->vertCount;
    }
    return finish(std::move(data));
}

// Appends to whatever input already holds. Modifiers come after sources and collectors last, so a
// collector's volumes apply on top of those from the scene.
void NavMeshBuilder::CollectScene(Scene& scene, NavMeshBuildInput& input) {
    for (NavMeshSource* src : scene.FindObjectsOfType<NavMeshSource>()) {
        if (src->IsActiveAndEnabled()) src->AppendTo(input);
    }
    for (NavMeshAreaModifier* mod : scene.FindObjectsOfType<NavMeshAreaModifier>()) {
        if (mod->IsActiveAndEnabled()) mod->AppendTo(input);
    }
    // A copy: a collector may add or remove collectors.
    std::vector<CollectorEntry> list = Collectors();
    for (auto& c : list) c.fn(scene, input);
}

int NavMeshBuilder::AddCollector(Collector collector) {
    // Ids start at 1 and are not reused, so an old id cannot remove a newer collector.
    static int nextId = 1;
    int id = nextId++;
    Collectors().push_back({id, std::move(collector)});
    return id;
}

void NavMeshBuilder::RemoveCollector(int id) {
    // An unknown id removes nothing.
    std::erase_if(Collectors(), [id](const CollectorEntry& e) { return e.id == id; });
}

}  // namespace engine
