/*
 * Turns a navmesh into one flat byte string and back. The string is a Header, then a MeshInfo with
 * the mesh parameters and agent values, then for each tile a 32-bit size and the tile's raw Detour
 * bytes. Save runs Serialize and writes the result; Load reads the file and runs Deserialize.
 * Reading goes from the outside in: magic, versions, key, length and digest first, then the
 * parameters, then each tile through ValidTile before Detour gets a copy. Values are stored as
 * they lie in memory, so the struct layouts below are the file format.
 */
#include "engine/Navigation/NavMeshCache.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

#include "engine/Navigation/NavMeshBuilder.h"
#include "engine/Navigation/NavMeshData.h"
#include "engine/Navigation/NavMeshInternal.h"
#include "engine/Platform/FileSystem.h"

namespace engine {
namespace {

// Bump when the layout below changes: older files then read as foreign and are rebuilt.
constexpr std::uint32_t FormatVersion = 1;
// Eight characters with no terminating zero, so it is copied and compared by `sizeof`, not with
// string functions.
constexpr char Magic[8] = {'H', 'C', 'N', 'A', 'V', 'M', 'S', 'H'};
// 16384. Caps the tile slots a file may ask for, since Detour allocates the whole slot table in
// `init`, before a single tile is read.
constexpr int MaxTiles = 1 << 14;

// A 64-bit digest of a byte stream (change detection, not a secret).
class Digest {
public:
    // The callers use different seeds (1 for input, 2 for settings, 3 for content), so equal bytes
    // in two roles give different digests.
    explicit Digest(std::uint64_t seed) : h_(seed ^ 0x9e3779b97f4a7c15ull) {}
    // FNV-1a: xor the byte in, then multiply. The state carries over between calls, so feeding a
    // stream in pieces gives the same digest as feeding it whole.
    void Bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            h_ ^= p[i];
            h_ *= 0x100000001b3ull;
        }
        length_ += n;
    }
    // Hashes the object's raw bytes. Two floats that compare equal but differ in bits, such as
    // 0.0f and -0.0f, give different digests.
    template <typename T> void Value(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&v, sizeof v);
    }
    // The length goes in first so that the borders between arrays count: [1, 2] followed by [3]
    // must not match [1] followed by [2, 3].
    template <typename T> void Array(const std::vector<T>& v) {
        Value(static_cast<std::uint64_t>(v.size()));
        if (!v.empty()) Bytes(v.data(), v.size() * sizeof(T));
    }
    // Mixes in the length and spreads the bits over the whole word. The state is left as it was,
    // so more bytes could still be added afterwards.
    std::uint64_t Finish() const {
        std::uint64_t z = h_ ^ (length_ * 0xbf58476d1ce4e5b9ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t h_;
    std::uint64_t length_ = 0;
};

// Written and read as one raw block, so a change to the order or size of a field changes the
// format and needs a new FormatVersion.
struct Header {
    char magic[8];
    std::uint32_t format;
    std::uint32_t detourVersion;
    NavMeshCacheKey key;
    std::uint64_t payloadDigest;
    std::uint64_t payloadBytes;
};

// 8 + 4 + 4 + 16 bytes come before the digest, which puts it at 32; the digest and the byte count
// then end the header at 48. These checks keep the public constants in step with the struct.
static_assert(sizeof(Header) == NavMeshCache::HeaderBytes);
static_assert(offsetof(Header, payloadDigest) == NavMeshCache::ContentDigestOffset);

// The first record of the payload, stored raw like Header, so its layout (and with it
// NavAreaCount) is part of the format. `tiles` is a statistic carried along for the caller;
// `tileCount` is the number of tile records that follow and drives the read loop.
struct MeshInfo {
    float orig[3];
    float tileWidth, tileHeight;
    std::int32_t maxTiles, maxPolys;
    float agentRadius, agentHeight, agentClimb;
    std::array<std::uint16_t, NavAreaCount> areaFlags;
    std::array<std::uint32_t, 16> bitAreas;
    std::int32_t tiles, polygons, vertices;
    float boundsMin[3], boundsMax[3];
    std::uint32_t tileCount;
};

// Appends raw bytes with no padding or alignment between values, so whatever follows a tile may
// start at any offset.
class Writer {
public:
    std::string out;
    template <typename T> void Value(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        out.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    void Bytes(const void* p, std::size_t n) { out.append(static_cast<const char*>(p), n); }
};

// Keeps `at_` at or below the input size, so the subtraction in the checks cannot wrap. A read
// that does not fit returns false and leaves both the position and the output as they were.
class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    template <typename T> bool Value(T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (in_.size() - at_ < sizeof v) return false;
        // Copied rather than cast, because the offset need not be aligned for T.
        std::memcpy(&v, in_.data() + at_, sizeof v);
        at_ += sizeof v;
        return true;
    }
    // `out` is a view into the input, not a copy, and lives only as long as the input does.
    bool Bytes(std::size_t n, std::string_view& out) {
        if (in_.size() - at_ < n) return false;
        out = in_.substr(at_, n);
        at_ += n;
        return true;
    }
    bool AtEnd() const { return at_ == in_.size(); }

private:
    std::string_view in_;
    std::size_t at_ = 0;
};

// Returns false so that a check can store its reason and leave in one statement. `why` may be
// null.
bool Fail(std::string* why, const char* reason) {
    if (why) *why = reason;
    return false;
}

// True for n = 0, so an empty array passes.
bool Finite(const float* v, int n) {
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(v[i])) return false;
    }
    return true;
}

// Everything Detour reads from a tile's data, checked before the data is handed to it: the
// sizes of its parts against the bytes there are, and every index inside its own array.
bool ValidTile(std::string_view data, int maxPolys, std::string* why) {
    if (data.size() < sizeof(dtMeshHeader)) return Fail(why, "a tile is shorter than its header");
    dtMeshHeader h;
    std::memcpy(&h, data.data(), sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return Fail(why, "a tile is not a navmesh tile");
    const int counts[] = {h.polyCount, h.vertCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount,
                          h.detailTriCount, h.bvNodeCount, h.offMeshConCount};
    // The upper bound keeps the int products in `part` from overflowing: 2^24 polygons of 32 bytes
    // make 2^29.
    for (int c : counts) {
        if (c < 0 || c > (1 << 24)) return Fail(why, "a tile has a count out of range");
    }
    // Polygons name their vertices with 16-bit indices, hence the limit of 0xffff. `maxPolys` is
    // what the mesh was initialised with, and polygon references have only enough bits for that
    // many.
    if (h.polyCount == 0 || h.polyCount > maxPolys || h.vertCount > 0xffff) return Fail(why, "a tile has too many polygons");
    // One detail mesh per polygon is what lets the loop below pair d[i] with p[i]. With no
    // off-mesh connections, the size sum needs no term for them.
    if (h.offMeshConCount != 0 || h.detailMeshCount != h.polyCount) return Fail(why, "a tile has parts this game never builds");
    if (!Finite(h.bmin, 3) || !Finite(h.bmax, 3) || !std::isfinite(h.bvQuantFactor)) return Fail(why, "a tile has bad bounds");
    // Size of one array, rounded up to 4 bytes as Detour does when it lays out a tile. The parts
    // must be summed in Detour's own order, as the offsets below are built from the same terms.
    auto part = [](std::size_t each, int count) { return static_cast<std::size_t>(dtAlign4(static_cast<int>(each) * count)); };
    const std::size_t header = part(sizeof(dtMeshHeader), 1);
    const std::size_t verts = part(sizeof(float) * 3, h.vertCount);
    const std::size_t polys = part(sizeof(dtPoly), h.polyCount);
    const std::size_t links = part(sizeof(dtLink), h.maxLinkCount);
    const std::size_t details = part(sizeof(dtPolyDetail), h.detailMeshCount);
    const std::size_t detailVerts = part(sizeof(float) * 3, h.detailVertCount);
    const std::size_t detailTris = part(4, h.detailTriCount);
    const std::size_t bv = part(sizeof(dtBVNode), h.bvNodeCount);
    const std::size_t total = header + verts + polys + links + details + detailVerts + detailTris + bv;
    // Once the sum matches exactly, every offset used below lies inside `data`. A tile with bytes
    // left over is refused too.
    if (total != data.size()) return Fail(why, "a tile's size does not match its counts");

    const char* base = data.data();
    // The arrays are copied out before use because the tile may start at an unaligned address in
    // the file.
    std::vector<float> v(static_cast<size_t>(h.vertCount) * 3);
    if (!v.empty()) std::memcpy(v.data(), base + header, v.size() * sizeof(float));
    if (!Finite(v.data(), static_cast<int>(v.size()))) return Fail(why, "a tile has a vertex that is not a number");
    std::vector<dtPoly> p(static_cast<size_t>(h.polyCount));
    std::memcpy(p.data(), base + header + verts, p.size() * sizeof(dtPoly));
    for (const dtPoly& poly : p) {
        if (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON || poly.getType() != DT_POLYTYPE_GROUND)
            return Fail(why, "a tile has a malformed polygon");
        for (int j = 0; j < poly.vertCount; ++j) {
            if (poly.verts[j] >= h.vertCount) return Fail(why, "a polygon names a vertex out of range");
            const unsigned short n = poly.neis[j];
            // A neighbour is stored as its index plus one, with 0 for none: with 10 polygons, 10
            // names the last one and 11 is refused. Values with DT_EXT_LINK describe a tile border
            // instead and are not indices.
            if (!(n & DT_EXT_LINK) && n != 0 && n - 1 >= h.polyCount) return Fail(why, "a polygon names a neighbour out of range");
        }
    }
    std::vector<dtPolyDetail> d(static_cast<size_t>(h.detailMeshCount));
    std::memcpy(d.data(), base + header + verts + polys + links, d.size() * sizeof(dtPolyDetail));
    std::vector<float> dv(static_cast<size_t>(h.detailVertCount) * 3);
    if (!dv.empty()) std::memcpy(dv.data(), base + header + verts + polys + links + details, dv.size() * sizeof(float));
    if (!Finite(dv.data(), static_cast<int>(dv.size()))) return Fail(why, "a tile has a detail vertex that is not a number");
    const auto* tris = reinterpret_cast<const unsigned char*>(base + header + verts + polys + links + details + detailVerts);
    for (size_t i = 0; i < d.size(); ++i) {
        const dtPolyDetail& pd = d[i];
        // Summed in 64 bits, since a large 32-bit base plus a count could wrap round to a small
        // number and pass.
        if (static_cast<std::uint64_t>(pd.vertBase) + pd.vertCount > static_cast<std::uint64_t>(h.detailVertCount) ||
            static_cast<std::uint64_t>(pd.triBase) + pd.triCount > static_cast<std::uint64_t>(h.detailTriCount))
            return Fail(why, "a detail mesh reaches past its arrays");
        // Detail triangles count the polygon's own corners first, then its extra detail vertices:
        // with 4 corners and 3 extras, 0 to 6 are valid.
        const int limit = p[i].vertCount + pd.vertCount;
        for (unsigned t = 0; t < pd.triCount; ++t) {
            const unsigned char* tri = tris + (static_cast<size_t>(pd.triBase) + t) * 4;
            for (int k = 0; k < 3; ++k) {
                if (tri[k] >= limit) return Fail(why, "a detail triangle names a vertex out of range");
            }
        }
    }
    std::vector<dtBVNode> nodes(static_cast<size_t>(h.bvNodeCount));
    if (!nodes.empty())
        std::memcpy(nodes.data(), base + header + verts + polys + links + details + detailVerts + detailTris,
                    nodes.size() * sizeof(dtBVNode));
    for (size_t i = 0; i < nodes.size(); ++i) {
        const int n = nodes[i].i;
        // A node with i >= 0 is a leaf and names a polygon. A negative i is the number of nodes to
        // skip when the box is missed: node 4 with -3 continues at node 7. Landing exactly on
        // bvNodeCount is allowed, as that ends the walk.
        if (n >= 0 ? n >= h.polyCount : static_cast<std::int64_t>(i) - n > h.bvNodeCount)
            return Fail(why, "a bounding-volume node points out of range");
    }
    return true;
}

}  // namespace

// Serialize and Deserialize both call this on everything after the header, so a change here makes
// existing files read as damaged.
std::uint64_t NavMeshCache::ContentDigest(std::string_view content) {
    Digest d(3);
    d.Bytes(content.data(), content.size());
    return d.Finish();
}

// The digests depend on order, so the same triangles listed in another sequence give another key
// and cause a rebuild. `threads` is left out because it does not affect the mesh.
NavMeshCacheKey NavMeshCache::Key(const NavMeshBuildInput& input, const NavMeshBuildSettings& s) {
    NavMeshCacheKey key;
    Digest in(1);
    in.Array(input.vertices);
    in.Array(input.indices);
    in.Array(input.triangleAreas);
    in.Array(input.boxes);
    in.Value(static_cast<std::uint64_t>(input.volumes.size()));
    // Volumes go in field by field because the outline is a vector: hashing the struct as a block
    // would take in its pointers and not its points.
    for (const NavMeshAreaVolume& v : input.volumes) {
        in.Value(v.shape);
        in.Value(v.area);
        in.Value(v.center);
        in.Value(v.size);
        in.Value(v.rotation);
        in.Array(v.outline);
        in.Value(v.minY);
        in.Value(v.maxY);
    }
    key.input = in.Finish();
    Digest set(2);
    // A new setting that shapes the mesh must be added to this list, or changing it would still
    // load the old mesh.
    for (float f : {s.agentRadius, s.agentHeight, s.agentClimb, s.agentSlope, s.cellSize, s.cellHeight, s.tileSize,
                    s.minRegionArea, s.mergeRegionArea, s.maxEdgeLength, s.maxEdgeError, s.detailSampleDistance,
                    s.detailSampleError})
        set.Value(f);
    // With both versions in the digest, a new file layout or Detour tile format changes the key as
    // well as the header.
    set.Value(FormatVersion);
    set.Value(DT_NAVMESH_VERSION);
    key.settings = set.Finish();
    return key;
}

// Returns an empty string when there is no mesh, which Save reports as an error.
std::string NavMeshCache::Serialize(const NavMeshData& data, const NavMeshCacheKey& key) {
    const NavMeshData::Impl& impl = data.Internal();
    if (!impl.mesh) return {};
    const dtNavMesh& mesh = *impl.mesh;
    const dtNavMeshParams* params = mesh.getParams();
    MeshInfo info{};
    std::memcpy(info.orig, params->orig, sizeof info.orig);
    info.tileWidth = params->tileWidth;
    info.tileHeight = params->tileHeight;
    info.maxTiles = params->maxTiles;
    info.maxPolys = params->maxPolys;
    info.agentRadius = impl.agentRadius;
    info.agentHeight = impl.agentHeight;
    info.agentClimb = impl.agentClimb;
    info.areaFlags = impl.areaFlags;
    info.bitAreas = impl.bitAreas;
    info.tiles = impl.stats.tiles;
    info.polygons = impl.stats.polygons;
    info.vertices = impl.stats.vertices;
    for (int i = 0; i < 3; ++i) {
        info.boundsMin[i] = impl.stats.boundsMin[i];
        info.boundsMax[i] = impl.stats.boundsMax[i];
    }
    std::vector<const dtMeshTile*> tiles;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* t = mesh.getTile(i);
        // Slots that hold no tile have a null header. They are skipped, so tileCount can be well
        // below maxTiles.
        if (t && t->header && t->data && t->dataSize > 0) tiles.push_back(t);
    }
    info.tileCount = static_cast<std::uint32_t>(tiles.size());
    Writer payload;
    payload.Value(info);
    for (const dtMeshTile* t : tiles) {
        payload.Value(static_cast<std::uint32_t>(t->dataSize));
        // A tile's block holds indices and no pointers, so it can be stored as it is. The link
        // data inside it is rebuilt when addTile takes the block.
        payload.Bytes(t->data, static_cast<size_t>(t->dataSize));
    }
    Header header{};
    std::memcpy(header.magic, Magic, sizeof Magic);
    header.format = FormatVersion;
    header.detourVersion = DT_NAVMESH_VERSION;
    header.key = key;
    // Taken only once the payload is complete, as it covers the MeshInfo and all tiles.
    header.payloadDigest = NavMeshCache::ContentDigest(payload.out);
    header.payloadBytes = payload.out.size();
    Writer file;
    file.Value(header);
    file.out += payload.out;
    return file.out;
}

// Returns null with a reason on the first check that fails. The half-built mesh is owned by
// `data`, so an early return frees it along with the tiles already added.
std::unique_ptr<NavMeshData> NavMeshCache::Deserialize(std::string_view bytes, const NavMeshCacheKey& key,
                                                       std::string* why) {
    Reader r(bytes);
    Header header{};
    if (!r.Value(header) || std::memcmp(header.magic, Magic, sizeof Magic) != 0) {
        Fail(why, "not a navmesh file");
        return nullptr;
    }
    if (header.format != FormatVersion || header.detourVersion != static_cast<std::uint32_t>(DT_NAVMESH_VERSION)) {
        Fail(why, "written by another version of the game");
        return nullptr;
    }
    // Compared before the payload is digested, so an outdated file is turned away without reading
    // through its content.
    if (!(header.key == key)) {
        Fail(why, "made from other input or settings");
        return nullptr;
    }
    // `r` also stands just past the header now, so the reads below walk the same bytes that are
    // digested here.
    const std::string_view payload = bytes.substr(sizeof(Header));
    if (header.payloadBytes != payload.size() || header.payloadDigest != NavMeshCache::ContentDigest(payload)) {
        Fail(why, "damaged (its content does not match its digest)");
        return nullptr;
    }
    MeshInfo info{};
    if (!r.Value(info)) {
        Fail(why, "too short");
        return nullptr;
    }
    // x & (x - 1) is 0 only for powers of two: 64 & 63 is 0, 48 & 47 is 32. Detour splits a
    // polygon reference into bit fields sized from these two counts.
    const bool pow2Tiles = info.maxTiles > 0 && info.maxTiles <= MaxTiles && (info.maxTiles & (info.maxTiles - 1)) == 0;
    const bool pow2Polys = info.maxPolys > 0 && info.maxPolys <= (1 << 16) && (info.maxPolys & (info.maxPolys - 1)) == 0;
    // Written as !(width > 0) so that NaN fails too; infinity is caught by the isfinite tests.
    if (!pow2Tiles || !pow2Polys || info.tileCount == 0 || info.tileCount > static_cast<std::uint32_t>(info.maxTiles) ||
        !Finite(info.orig, 3) || !(info.tileWidth > 0.0f) || !(info.tileHeight > 0.0f) ||
        !std::isfinite(info.tileWidth) || !std::isfinite(info.tileHeight)) {
        Fail(why, "its mesh parameters are out of range");
        return nullptr;
    }
    auto data = std::make_unique<NavMeshData>();
    NavMeshData::Impl& impl = data->Internal();
    impl.mesh.reset(dtAllocNavMesh());
    dtNavMeshParams params{};
    std::memcpy(params.orig, info.orig, sizeof params.orig);
    params.tileWidth = info.tileWidth;
    params.tileHeight = info.tileHeight;
    params.maxTiles = info.maxTiles;
    params.maxPolys = info.maxPolys;
    if (!impl.mesh || dtStatusFailed(impl.mesh->init(&params))) {
        Fail(why, "Detour refused its mesh parameters");
        return nullptr;
    }
    for (std::uint32_t i = 0; i < info.tileCount; ++i) {
        std::uint32_t size = 0;
        std::string_view tile;
        // The size is checked against the bytes left before anything is allocated, so a wrong size
        // cannot ask for more memory than the file is long.
        if (!r.Value(size) || !r.Bytes(size, tile)) {
            Fail(why, "too short");
            return nullptr;
        }
        if (!ValidTile(tile, info.maxPolys, why)) return nullptr;
        // Has to come from dtAlloc, because with DT_TILE_FREE_DATA the mesh later releases it with
        // dtFree. A copy is needed in any case: Detour writes links into the tile, and `bytes`
        // belongs to the caller.
        auto* copy = static_cast<unsigned char*>(dtAlloc(static_cast<int>(size), DT_ALLOC_PERM));
        if (!copy) {
            Fail(why, "out of memory");
            return nullptr;
        }
        std::memcpy(copy, tile.data(), size);
        // Ownership passes to the mesh only on success, so the failure branch frees the copy
        // itself. Detour refuses a second tile at the same grid place and layer.
        if (dtStatusFailed(impl.mesh->addTile(copy, static_cast<int>(size), DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(copy);
            Fail(why, "Detour refused a tile (two at one place?)");
            return nullptr;
        }
    }
    if (!r.AtEnd()) {
        Fail(why, "longer than its mesh");
        return nullptr;
    }
    // The query keeps a pointer to the mesh, so the mesh must stay in place for as long as the
    // query is used.
    impl.query.reset(dtAllocNavMeshQuery());
    if (!impl.query || dtStatusFailed(impl.query->init(impl.mesh.get(), nav_detail::QueryNodes))) {
        Fail(why, "no query could be made for it");
        return nullptr;
    }
    // `bitAreas` is what IncludeFlags uses to turn an area mask into polygon flags, so it has to
    // travel with the tiles whose flags it describes.
    impl.agentRadius = info.agentRadius;
    impl.agentHeight = info.agentHeight;
    impl.agentClimb = info.agentClimb;
    impl.areaFlags = info.areaFlags;
    impl.bitAreas = info.bitAreas;
    impl.stats.tiles = info.tiles;
    impl.stats.polygons = info.polygons;
    impl.stats.vertices = info.vertices;
    impl.stats.boundsMin = Vec3(info.boundsMin[0], info.boundsMin[1], info.boundsMin[2]);
    impl.stats.boundsMax = Vec3(info.boundsMax[0], info.boundsMax[1], info.boundsMax[2]);
    return data;
}

// `why` receives the reason from either step, reading the file or checking it. `bytes` can go at
// the end, as the mesh holds its own copies of the tiles.
std::unique_ptr<NavMeshData> NavMeshCache::Load(const std::filesystem::path& file, const NavMeshCacheKey& key,
                                                std::string* why) {
    std::string bytes;
    if (!FileSystem::ReadAll(file, MaxFileBytes, bytes, why)) return nullptr;
    return Deserialize(bytes, key, why);
}

bool NavMeshCache::Save(const std::filesystem::path& file, const NavMeshData& mesh, const NavMeshCacheKey& key,
                        std::string* error) {
    const std::string bytes = Serialize(mesh, key);
    if (bytes.empty()) {
        if (error) *error = "the mesh is empty";
        return false;
    }
    // Load reads with the same cap of 67108864 bytes, so a larger file would be written and then
    // refused every time.
    if (bytes.size() > MaxFileBytes) {
        if (error) *error = "the mesh is larger than the cache takes";
        return false;
    }
    return FileSystem::WriteAtomic(file, bytes, error);
}

}  // namespace engine
