// The navmesh kept in a file: the key follows the input and the settings, a kept mesh answers
// queries as the built one does, and a foreign or damaged file, however damaged, is refused
// (under the sanitizers: without reading past anything) and the mesh is built and kept again.
#include <gtest/gtest.h>

#include <DetourCommon.h>
#include <DetourNavMesh.h>

#include <cstring>
#include <functional>
#include <string>

#include "../Platform/TempFolder.h"
#include "NavTestLayouts.h"
#include "engine/Navigation/NavMeshCache.h"
#include "engine/Navigation/NavMeshSurface.h"
#include "engine/Platform/DataDirectory.h"

using namespace engine;
using namespace navtest;

namespace {

// Serialises a mesh built from the wall layout and hands the bytes back to the cache, whole,
// altered or under another key, to see whether they are accepted and, if not, for what reason. The
// damage cases work on a string in memory; just the surface test goes through a file, which lands
// in the temporary folder because SetUp points the data directory there. Built and WallKey use the
// same layout and settings, so a mesh and its key always belong together.
class NavMeshCacheTest : public NavFixture {
protected:
    void SetUp() override {
        NavFixture::SetUp();
        DataDirectory::SetOverride(dir.Path());
    }
    void TearDown() override {
        // The folder is a member and outlives TearDown, so the override is replaced while its
        // folder object still exists.
        DataDirectory::SetOverride({});
        NavFixture::TearDown();
    }
    std::unique_ptr<NavMeshData> Built() { return NavMeshBuilder::Build(WallLayout(), TestSettings()); }
    NavMeshCacheKey WallKey() { return NavMeshCache::Key(WallLayout(), TestSettings()); }

    // Where the first tile's data begins, and its header.
    static size_t FirstTile(const std::string& file, dtMeshHeader& header) {
        const int magic = DT_NAVMESH_MAGIC;
        // Searching for the magic number's raw bytes finds the tile without knowing what the cache
        // writes before it.
        const size_t at = file.find(std::string(reinterpret_cast<const char*>(&magic), sizeof magic));
        EXPECT_NE(at, std::string::npos);
        // Copied rather than cast, since the tile may start at an offset that is not aligned for
        // the struct.
        std::memcpy(&header, file.data() + at, sizeof header);
        return at;
    }
    // Damage that keeps the content's digest right, as a careful forger would.
    static void Reseal(std::string& file) {
        // The digest covers what follows the first HeaderBytes bytes, so this must run after the
        // damage. Without it the digest check would refuse the file first and the structural
        // checks would never be reached.
        const std::uint64_t d = NavMeshCache::ContentDigest(std::string_view(file).substr(NavMeshCache::HeaderBytes));
        std::memcpy(file.data() + NavMeshCache::ContentDigestOffset, &d, sizeof d);
    }

    engine::testing::TempFolder dir;
};

float PathLength(const NavMeshData& mesh) {
    NavMeshPath path;
    EXPECT_TRUE(mesh.CalculatePath({-6, 0, 0}, {6, 0, 0}, NavMesh::AllAreas, path));
    float length = 0;
    // Starting at 1 gives length 0 for an empty path, so a failed query also fails the callers'
    // minimum length.
    for (size_t i = 1; i < path.corners.size(); ++i) length += glm::distance(path.corners[i - 1], path.corners[i]);
    return length;
}

TEST_F(NavMeshCacheTest, AKeptMeshAnswersAsTheBuiltOne) {
    auto built = Built();
    ASSERT_TRUE(built);
    std::string why;
    auto kept = NavMeshCache::Deserialize(NavMeshCache::Serialize(*built, WallKey()), WallKey(), &why);
    ASSERT_TRUE(kept) << why;
    EXPECT_EQ(kept->Stats().tiles, built->Stats().tiles);
    EXPECT_EQ(kept->Stats().polygons, built->Stats().polygons);
    EXPECT_EQ(kept->AgentRadius(), built->AgentRadius());
    // The straight line is 12 long; two legs from x = +-6 to a wall end at z = +-8 are 2 * sqrt(36
    // + 64) = 20, so 19 tells a detour from a path through the wall.
    EXPECT_GT(PathLength(*built), 19.0f);  // round the wall
    EXPECT_FLOAT_EQ(PathLength(*kept), PathLength(*built));
    NavMeshHit a, b;
    ASSERT_TRUE(built->SamplePosition({3, 1, 3}, a, 2.0f, NavMesh::AllAreas));
    ASSERT_TRUE(kept->SamplePosition({3, 1, 3}, b, 2.0f, NavMesh::AllAreas));
    EXPECT_EQ(a.position, b.position);
}

TEST_F(NavMeshCacheTest, TheKeyFollowsTheInputAndTheSettingsButNotTheThreads) {
    const NavMeshCacheKey base = WallKey();
    NavMeshBuildInput moved = WallLayout();
    moved.vertices[0].x += 0.01f;
    EXPECT_NE(NavMeshCache::Key(moved, TestSettings()).input, base.input);
    NavMeshBuildInput areas = WallLayout();
    // The vertices stay as they were and an area volume is added, so the input half of the key
    // must cover areas too.
    areas.AddVolume(NavMeshAreaVolume::Box({0, 0, 0}, {2, 1, 2}, Road));
    EXPECT_NE(NavMeshCache::Key(areas, TestSettings()).input, base.input);
    NavMeshBuildSettings wider = TestSettings();
    wider.agentRadius = 0.5f;
    EXPECT_NE(NavMeshCache::Key(WallLayout(), wider).settings, base.settings);
    NavMeshBuildSettings threads = TestSettings();
    threads.threads = 7;
    // The whole key is compared: if either half took in the thread count, a mesh kept under one
    // count would be refused under another.
    EXPECT_EQ(NavMeshCache::Key(WallLayout(), threads), base);
}

TEST_F(NavMeshCacheTest, ForeignAndDamagedFilesAreRefused) {
    auto built = Built();
    ASSERT_TRUE(built);
    const std::string good = NavMeshCache::Serialize(*built, WallKey());
    dtMeshHeader tile{};
    const size_t tileAt = FirstTile(good, tile);
    // Detour stores the vertices right after the aligned header, three floats each, and then the
    // polygons. With 10 vertices the polygons would start 120 bytes past the header.
    const size_t polysAt = tileAt + static_cast<size_t>(dtAlign4(static_cast<int>(sizeof(dtMeshHeader)))) +
                           static_cast<size_t>(dtAlign4(static_cast<int>(sizeof(float)) * 3 * tile.vertCount));
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        bool reseal;  // the content's digest made to match the damage
        // A part of the expected message, which shows that the intended check refused the file and
        // not an earlier one.
        const char* reason;
    };
    const Case cases[] = {
        {"empty", [](std::string& f) { f.clear(); }, false, "not a navmesh file"},
        {"not ours", [](std::string& f) { f.replace(0, 8, "GARBAGE!"); }, false, "not a navmesh file"},
        {"cut short", [](std::string& f) { f.resize(f.size() / 2); }, false, "damaged"},
        {"one byte flipped", [](std::string& f) { f[f.size() - 9] ^= 0x40; }, false, "damaged"},
        {"a byte more", [](std::string& f) { f.push_back('x'); }, false, "damaged"},
        {"a byte more, resealed",
         [](std::string& f) {
             f.push_back('x');
             // The content length is a 64-bit value right after the 8-byte digest. Updating it
             // along with the digest leaves just the check for bytes left over after the mesh.
             const std::uint64_t n = f.size() - NavMeshCache::HeaderBytes;
             std::memcpy(f.data() + NavMeshCache::ContentDigestOffset + 8, &n, sizeof n);
         },
         true, "longer than its mesh"},
        {"too many polygons",
         [&](std::string& f) {
             const int n = 1 << 20;
             std::memcpy(f.data() + tileAt + offsetof(dtMeshHeader, polyCount), &n, sizeof n);
         },
         true, "polygons"},
        {"a count that does not fit",
         [&](std::string& f) {
             // One vertex more than the tile holds asks for 12 more bytes, so the size worked out
             // from the counts no longer fits the data.
             const int n = tile.vertCount + 1;
             std::memcpy(f.data() + tileAt + offsetof(dtMeshHeader, vertCount), &n, sizeof n);
         },
         true, "size does not match"},
        {"a vertex out of range",
         [&](std::string& f) {
             // Index 65520 goes into the first corner of the first polygon.
             const unsigned short v = 0xfff0;
             std::memcpy(f.data() + polysAt + offsetof(dtPoly, verts), &v, sizeof v);
         },
         true, "vertex out of range"},
        {"a neighbour out of range",
         [&](std::string& f) {
             // The top bit stays clear because Detour uses it to mark links to other tiles. The
             // value therefore reads as a neighbour in the same tile, stored as index plus one:
             // polygon 32751.
             const unsigned short v = 0x7ff0;
             std::memcpy(f.data() + polysAt + offsetof(dtPoly, neis), &v, sizeof v);
         },
         true, "neighbour out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a fresh copy, so damage does not add up and the offsets found in
        // the good file still hold.
        std::string file = good;
        c.damage(file);
        if (c.reseal) Reseal(file);
        std::string why;
        EXPECT_FALSE(NavMeshCache::Deserialize(file, WallKey(), &why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
    std::string why;
    NavMeshBuildSettings other = TestSettings();
    other.cellSize = 0.3f;
    // The file is intact here; the different cell size changes the key, and that alone must refuse
    // it.
    EXPECT_FALSE(NavMeshCache::Deserialize(good, NavMeshCache::Key(WallLayout(), other), &why));
    EXPECT_NE(why.find("other input or settings"), std::string::npos) << why;
}

// The scene's surface: built and kept on the first load, loaded on the second, built and kept
// again over a damaged file or after the input changed; a folder in the file's place only
// means no cache.
TEST_F(NavMeshCacheTest, TheSurfaceLoadsWhatItKeptAndRebuildsWhatItCannotUse) {
    auto* surface = Create("Nav")->AddComponent<NavMeshSurface>();
    // Leaves building to the explicit calls below, so each result can be tied to one state of the
    // file.
    surface->buildOnStart = false;
    surface->settings = TestSettings();
    surface->extraInput = WallLayout();
    surface->cacheFile = "nav.bin";
    // Builds, checks that the installed mesh leads round the wall wherever it came from, and
    // returns whether it was loaded from the cache.
    auto build = [&] {
        EXPECT_TRUE(surface->BuildNavMesh());
        NavMeshData* mesh = World().Mesh();
        EXPECT_TRUE(mesh && PathLength(*mesh) > 19.0f);
        return surface->LastReport().fromCache;
    };
    EXPECT_FALSE(build());
    ASSERT_TRUE(std::filesystem::exists(dir / "nav.bin"));
    EXPECT_TRUE(build());
    dir.Put("nav.bin", std::string(5000, '\x7f'));
    {
        LogCapture log;
        EXPECT_FALSE(build());
        EXPECT_TRUE(log.Contains("not a navmesh file")) << "the log says why";
    }
    EXPECT_TRUE(build()) << "the damaged file was replaced by a good one";
    // The box stays in the input, so the next build replaces the file under the new key and the
    // one after can load it.
    surface->extraInput.AddBox({5, 1, 5}, {1, 2, 1}, NavMesh::WalkableArea);
    EXPECT_FALSE(build()) << "the input changed";
    EXPECT_TRUE(build());

    // The file has to go first, as a directory cannot be created over it.
    std::filesystem::remove(dir / "nav.bin");
    std::filesystem::create_directory(dir / "nav.bin");
    {
        LogCapture log;
        EXPECT_FALSE(build());
        // Repeated because a first build that had managed to keep its mesh would show up here as a
        // load.
        EXPECT_FALSE(build());
    }
    // The failed write must leave the directory in place, neither deleted nor replaced by a file.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "nav.bin"));
}

}  // namespace
