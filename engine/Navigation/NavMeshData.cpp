/*
 * Answers questions about a built Detour navmesh: the nearest point, a path, a straight ray, the
 * closest edge, and the surface as triangles. A query refuses non-finite input, turns the area
 * mask into a Detour filter, finds the polygon to start from and translates Detour's answer into
 * engine types. The mesh, its query object, the agent sizes and the statistics sit in one Impl.
 * Path and edge searches write to the query object's node pool and Triangulation fills a cache, so
 * although the methods are const, calls on one object must not overlap between threads.
 */
#include "engine/Navigation/NavMeshData.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cfloat>
#include <cstring>
#include <unordered_map>

#include "engine/Navigation/NavMeshInternal.h"

namespace engine {

namespace nav_detail {
// Detour objects come from its own allocator, so they must go back through its free functions and
// not through `delete`.
void DetourDeleter::operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
void DetourDeleter::operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
}  // namespace nav_detail

namespace {

// A longer route is cut at this many polygons; its last polygon is then not the end one, so the
// path is reported as partial.
constexpr int MaxQueryPathPolys = 2048;
constexpr int MaxQueryCorners = 512;
constexpr float EdgeSearchRadius = 100.0f;

// Relies on x, y and z lying next to each other as floats. The pointer is valid only while `v` is.
const float* Ptr(const Vec3& v) { return &v.x; }
Vec3 ToVec(const float* p) { return {p[0], p[1], p[2]}; }

// Half sizes of the box searched for a path, ray or edge start, wider than the placement
// constants. Static, so the returned pointer stays valid.
const float* EndpointExtents() {
    static const float ext[3] = {nav_detail::PlacementHorizontal * 2.0f, nav_detail::PlacementVertical * 1.5f,
                                 nav_detail::PlacementHorizontal * 2.0f};
    return ext;
}

// Nearest polygon by true 3D distance to the closest point on its surface (Detour's own nearest
// search ranks points above a polygon by height less the climb, which is not a distance).
class NearestPolyQuery : public dtPolyQuery {
public:
    // Keeps the pointer to `center`, not a copy, so the point must outlive the search.
    NearestPolyQuery(const dtNavMeshQuery& query, const float* center) : query_(query), center_(center) {}
    // Detour may call this several times in one search, a batch of polygons each time, so the best
    // result is kept in members. Of equally near polygons the first one stays.
    void process(const dtMeshTile*, dtPoly**, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count; ++i) {
            float pt[3];
            bool over = false;
            if (dtStatusFailed(query_.closestPointOnPoly(refs[i], center_, pt, &over))) continue;
            float d2 = dtVdistSqr(center_, pt);
            if (d2 < bestD2) {
                bestD2 = d2;
                best = refs[i];
                dtVcopy(bestPoint, pt);
            }
        }
    }
    float bestD2 = FLT_MAX;
    dtPolyRef best = 0;
    float bestPoint[3] = {0, 0, 0};

private:
    const dtNavMeshQuery& query_;
    const float* center_;
};

// Returns -1 for a reference that no longer names a polygon.
int AreaOf(const dtNavMesh& mesh, dtPolyRef ref) {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(mesh.getTileAndPolyByRef(ref, &tile, &poly))) return -1;
    return poly->getArea();
}

// Area 3 gives mask 8. An area that IsValidArea refuses gives 0 and is never used as a shift
// count.
void FillHitArea(const dtNavMesh& mesh, dtPolyRef ref, NavMeshHit& hit) {
    hit.area = AreaOf(mesh, ref);
    hit.mask = NavMesh::IsValidArea(hit.area) ? static_cast<int>(1u << hit.area) : 0;
}

// Detour reports success even when the box holds no matching polygon, leaving `ref` at 0, so both
// are tested. `pt` is meaningful only when this returns true.
bool FindStart(const dtNavMeshQuery& q, const Vec3& p, const dtQueryFilter& f, dtPolyRef& ref, float* pt) {
    ref = 0;
    if (dtStatusFailed(q.findNearestPoly(Ptr(p), EndpointExtents(), &f, &ref, pt))) return false;
    return ref != 0;
}

}  // namespace

// Several areas can share one polygon flag, so a flag is included only if all its areas are in the
// mask. For a flag with areas 1 and 2 (0b110), mask 0b010 leaves 0b100 over and the flag stays
// out; mask 0b111 leaves nothing and it goes in. A flag with no areas is skipped, as it would
// otherwise pass for any mask.
std::uint16_t NavMeshData::Impl::IncludeFlags(int areaMask) const {
    std::uint16_t flags = 0;
    const auto mask = static_cast<std::uint32_t>(areaMask);
    for (int b = 0; b < 16; ++b) {
        std::uint32_t areas = bitAreas[static_cast<size_t>(b)];
        if (areas != 0 && (areas & ~mask) == 0) flags = static_cast<std::uint16_t>(flags | (1u << b));
    }
    return flags;
}

// Selection rests on the include flags alone, so the exclude flags are cleared. The costs only
// weigh one area against another in a path search.
void NavMeshData::Impl::FillFilter(dtQueryFilter& filter, int areaMask, const nav_detail::CostTable& costs) const {
    filter.setIncludeFlags(IncludeFlags(areaMask));
    filter.setExcludeFlags(0);
    for (int a = 0; a < NavAreaCount; ++a) filter.setAreaCost(a, costs[static_cast<size_t>(a)]);
}

void NavMeshData::Impl::FillFilter(dtQueryFilter& filter, int areaMask) const {
    FillFilter(filter, areaMask, GlobalAreaCosts());
}

// Impl exists from the start, so the accessors below need no null check on it. The mesh and query
// inside may still be empty, which is why each query tests for them.
NavMeshData::NavMeshData() : impl_(std::make_unique<Impl>()) {}
NavMeshData::~NavMeshData() = default;

const NavMeshStats& NavMeshData::Stats() const { return impl_->stats; }
float NavMeshData::AgentRadius() const { return impl_->agentRadius; }
float NavMeshData::AgentHeight() const { return impl_->agentHeight; }
float NavMeshData::AgentClimb() const { return impl_->agentClimb; }

// Returns false and a default `hit` when nothing lies within maxDistance, and also for a negative
// or non-finite distance.
bool NavMeshData::SamplePosition(const Vec3& source, NavMeshHit& hit, float maxDistance, int areaMask) const {
    hit = NavMeshHit{};
    if (!impl_->query || !IsFinite(source) || !IsFinite(maxDistance) || maxDistance < 0.0f) return false;
    dtQueryFilter filter;
    impl_->FillFilter(filter, areaMask);
    // With no flag to include, no polygon can match, so the search is skipped.
    if (filter.getIncludeFlags() == 0) return false;
    // A zero radius still finds a point lying on the surface.
    const float r = std::max(maxDistance, 1e-3f);
    const float ext[3] = {r, r, r};
    NearestPolyQuery nearest(*impl_->query, Ptr(source));
    impl_->query->queryPolygons(Ptr(source), ext, &filter, &nearest);
    // The search box reaches further than the radius at its corners: for r = 2, a point at (1.5,
    // 0, 1.5) from the source is inside the box, but its squared distance of 4.5 is more than 4.
    if (!nearest.best || nearest.bestD2 > r * r) return false;
    hit.position = ToVec(nearest.bestPoint);
    hit.distance = std::sqrt(nearest.bestD2);
    hit.normal = Vec3Up();
    hit.hit = true;
    FillHitArea(*impl_->mesh, nearest.best, hit);
    return true;
}

// True means that corners were found, whether or not they reach `to`; path.status tells Complete
// from Partial. On false the path is left cleared.
bool NavMeshData::CalculatePath(const Vec3& from, const Vec3& to, int areaMask, NavMeshPath& path,
                                int maxSearchNodes) const {
    path.Clear();
    if (!impl_->query || !IsFinite(from) || !IsFinite(to)) return false;
    dtQueryFilter filter;
    impl_->FillFilter(filter, areaMask);
    const dtNavMeshQuery& q = *impl_->query;
    dtPolyRef startRef = 0, endRef = 0;
    float startPt[3], endPt[3];
    if (!FindStart(q, from, filter, startRef, startPt) || !FindStart(q, to, filter, endRef, endPt)) return false;

    std::vector<dtPolyRef> polys(MaxQueryPathPolys);
    int n = 0;
    dtStatus st = 0;
    if (maxSearchNodes > 0) {
        // A sliced search, stopped where the bound says; it starts and ends within this call.
        dtNavMeshQuery& sliced = *impl_->query;
        // Detour keeps a pointer to `filter`, a local here, so the search could not be continued
        // by a later call.
        st = sliced.initSlicedFindPath(startRef, endRef, startPt, endPt, &filter);
        if (dtStatusInProgress(st)) st = sliced.updateSlicedFindPath(maxSearchNodes, nullptr);
        // A search that runs out of nodes counts as a failure, not as a partial path.
        if (dtStatusInProgress(st)) return false;
        if (dtStatusSucceed(st)) st = sliced.finalizeSlicedFindPath(polys.data(), &n, MaxQueryPathPolys);
    } else {
        st = q.findPath(startRef, endRef, startPt, endPt, &filter, polys.data(), &n, MaxQueryPathPolys);
    }
    if (dtStatusFailed(st) || n <= 0) return false;
    // Detour gives the route to the nearest polygon it reached when the end is cut off, so the
    // last polygon is compared with the wanted one as well.
    bool partial = dtStatusDetail(st, DT_PARTIAL_RESULT) || polys[static_cast<size_t>(n - 1)] != endRef;
    if (partial) {
        float clamped[3];
        // Pulls the end point onto the last polygon reached, so that the corners stop on the route
        // instead of heading for a place it does not get to.
        if (dtStatusSucceed(q.closestPointOnPoly(polys[static_cast<size_t>(n - 1)], endPt, clamped, nullptr))) {
            dtVcopy(endPt, clamped);
        }
    }
    std::vector<float> verts(MaxQueryCorners * 3);
    int nc = 0;
    // Turns the chain of polygons into the corners where a taut line through it bends, with the
    // start and end points included.
    st = q.findStraightPath(startPt, endPt, polys.data(), n, verts.data(), nullptr, nullptr, &nc, MaxQueryCorners);
    if (dtStatusFailed(st) || nc <= 0) return false;
    path.corners.reserve(static_cast<size_t>(nc));
    for (int i = 0; i < nc; ++i) path.corners.push_back(ToVec(&verts[static_cast<size_t>(i) * 3]));
    path.status = partial ? NavMeshPathStatus::Partial : NavMeshPathStatus::Complete;
    return true;
}

// True means that the way is blocked. False covers both a clear way, with hit.position at `to`,
// and a ray that could not start, with `hit` at its defaults.
bool NavMeshData::Raycast(const Vec3& from, const Vec3& to, NavMeshHit& hit, int areaMask) const {
    hit = NavMeshHit{};
    if (!impl_->query || !IsFinite(from) || !IsFinite(to)) return false;
    dtQueryFilter filter;
    impl_->FillFilter(filter, areaMask);
    const dtNavMeshQuery& q = *impl_->query;
    dtPolyRef startRef = 0;
    float startPt[3];
    if (!FindStart(q, from, filter, startRef, startPt)) return false;
    float t = 0.0f, normal[3] = {0, 0, 0};
    dtPolyRef visited[nav_detail::MaxPathPolys];
    int nv = 0;
    if (dtStatusFailed(q.raycast(startRef, startPt, Ptr(to), &filter, &t, normal, visited, &nv,
                                 nav_detail::MaxPathPolys))) {
        return false;
    }
    const Vec3 start = ToVec(startPt);
    // The polygons crossed are listed in order, so the last one is where the ray ended or was
    // stopped.
    const dtPolyRef last = nv > 0 ? visited[nv - 1] : startRef;
    // Detour sets t to FLT_MAX when the end is reached without touching a wall.
    if (t >= 1.0f || t == FLT_MAX) {
        // Reached the end unblocked.
        hit.position = to;
        hit.distance = glm::length(Horizontal(to - start));
        FillHitArea(*impl_->mesh, last, hit);
        return false;
    }
    // t is the fraction of the way: 0.25 of 8 m is 2 m from the start. The ray is traced in x and
    // z only, so the interpolated y need not lie on the surface and is replaced by the polygon's
    // height where that can be had.
    Vec3 p = start + (to - start) * t;
    float h = p.y;
    if (dtStatusSucceed(q.getPolyHeight(last, Ptr(p), &h))) p.y = h;
    hit.position = p;
    hit.normal = ToVec(normal);
    hit.distance = glm::length(Horizontal(p - start));
    hit.hit = true;
    FillHitArea(*impl_->mesh, last, hit);
    return true;
}

// `hit.area` is that of the polygon the search starts from, not of one at the edge.
bool NavMeshData::FindClosestEdge(const Vec3& position, NavMeshHit& hit, int areaMask) const {
    hit = NavMeshHit{};
    if (!impl_->query || !IsFinite(position)) return false;
    dtQueryFilter filter;
    impl_->FillFilter(filter, areaMask);
    const dtNavMeshQuery& q = *impl_->query;
    dtPolyRef startRef = 0;
    float startPt[3];
    if (!FindStart(q, position, filter, startRef, startPt)) return false;
    float dist = 0.0f, pos[3], normal[3];
    if (dtStatusFailed(q.findDistanceToWall(startRef, startPt, EdgeSearchRadius, &filter, &dist, pos, normal))) {
        return false;
    }
    // Detour returns the search radius itself when it meets no wall, and `pos` then holds no edge
    // point.
    if (dist >= EdgeSearchRadius) return false;
    hit.position = ToVec(pos);
    hit.normal = ToVec(normal);
    hit.distance = dist;
    hit.hit = true;
    FillHitArea(*impl_->mesh, startRef, hit);
    return true;
}

// Built on the first call and kept; the returned reference points into this object. The flag is
// set before the work, so an object without a mesh is also settled after one call, and tiles added
// later would not show up.
const NavMeshTriangulation& NavMeshData::Triangulation() const {
    if (impl_->triangulated) return impl_->triangulation;
    impl_->triangulated = true;
    NavMeshTriangulation& out = impl_->triangulation;
    if (!impl_->mesh) return out;
    // Vertices shared by neighbouring polygons (and tiles) are welded by exact position.
    struct Key {
        std::uint32_t x, y, z;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return (static_cast<size_t>(k.x) * 73856093u) ^ (static_cast<size_t>(k.y) * 19349663u) ^
                   (static_cast<size_t>(k.z) * 83492791u);
        }
    };
    std::unordered_map<Key, int, KeyHash> welded;
    // The next free index is the current vertex count, and a vertex is pushed only when its key is
    // new, so the map and the list stay in step.
    auto index = [&](const float* v) {
        Key k;
        std::memcpy(&k.x, &v[0], 4);
        std::memcpy(&k.y, &v[1], 4);
        std::memcpy(&k.z, &v[2], 4);
        auto [it, added] = welded.try_emplace(k, static_cast<int>(out.vertices.size()));
        if (added) out.vertices.push_back(ToVec(v));
        return it->second;
    };
    const dtNavMesh& mesh = *impl_->mesh;
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        if (!tile || !tile->header) continue;
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            if (poly.getType() != DT_POLYTYPE_GROUND) continue;
            const dtPolyDetail& pd = tile->detailMeshes[p];
            for (int j = 0; j < pd.triCount; ++j) {
                // Each detail triangle takes 4 bytes, three indices and one of edge flags: base 10
                // and j = 2 start at byte 48.
                const unsigned char* tri = &tile->detailTris[(pd.triBase + static_cast<unsigned>(j)) * 4];
                for (int k = 0; k < 3; ++k) {
                    // Low indices name the polygon's own corners, the rest its extra detail
                    // vertices. With 5 corners and vertBase 20, index 6 is detail vertex 21.
                    const float* v = tri[k] < poly.vertCount
                                         ? &tile->verts[poly.verts[tri[k]] * 3]
                                         : &tile->detailVerts[(pd.vertBase + tri[k] - poly.vertCount) * 3];
                    out.indices.push_back(index(v));
                }
                // One area per three indices, so triangle i has areas[i] and starts at indices[3 *
                // i].
                out.areas.push_back(poly.getArea());
            }
        }
    }
    return out;
}

}  // namespace engine
