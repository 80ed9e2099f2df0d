#pragma once
// A built navmesh kept in a file, so a scene whose navigation input has not changed loads its
// mesh instead of building it again. The file carries a key: a digest of the build input (every
// triangle, box and volume with its area) and of the settings that shape the mesh, so a changed
// city or a changed builder setting never loads an old mesh. A file with another key, or one
// damaged in any way (short or too long, a count or an index out of range, a digest of the
// content that does not match), is refused with the reason and never handed to Detour; the
// caller then builds and writes the file again. Files are written atomically
// (FileSystem::WriteAtomic), read through FileSystem::ReadAll with a size cap.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class NavMeshData;
struct NavMeshBuildInput;
struct NavMeshBuildSettings;

struct NavMeshCacheKey {
    std::uint64_t input = 0;     // digest of the build input
    std::uint64_t settings = 0;  // digest of the settings (the thread count does not count)
    bool operator==(const NavMeshCacheKey&) const = default;
};

class NavMeshCache {
public:
    static constexpr std::size_t MaxFileBytes = std::size_t{64} << 20;
    // A file opens with a header of this size; its digest of everything after it (the
    // content) is the 8 bytes at ContentDigestOffset.
    static constexpr std::size_t HeaderBytes = 48;
    static constexpr std::size_t ContentDigestOffset = 32;
    static std::uint64_t ContentDigest(std::string_view content);

    static NavMeshCacheKey Key(const NavMeshBuildInput& input, const NavMeshBuildSettings& settings);

    static std::string Serialize(const NavMeshData& mesh, const NavMeshCacheKey& key);
    // The mesh in `bytes`, or null with the reason when they are not a whole, valid mesh made
    // for this key.
    static std::unique_ptr<NavMeshData> Deserialize(std::string_view bytes, const NavMeshCacheKey& key,
                                                    std::string* why = nullptr);

    static std::unique_ptr<NavMeshData> Load(const std::filesystem::path& file, const NavMeshCacheKey& key,
                                             std::string* why = nullptr);
    static bool Save(const std::filesystem::path& file, const NavMeshData& mesh, const NavMeshCacheKey& key,
                     std::string* error = nullptr);
};

}  // namespace engine
