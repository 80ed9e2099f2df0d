// The settings file as the game reads it at start: any bytes may be on disk. A file that loads
// must write back as the same text twice in a row (what is read is what is kept), and a file
// that does not load must leave the store empty and be kept beside the new one as "<file>.bad".
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Platform/FileSystem.h"
#include "engine/Platform/SettingsStore.h"
#include "fuzz/FuzzSupport.h"

namespace {
std::string ReadText(const std::filesystem::path& p) {
    std::string text;
    engine::FileSystem::ReadAll(p, engine::SettingsStore::kMaxFileBytes * 2, text);
    return text;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    const fs::path dir = fuzz::ScratchDir();
    const fs::path file = dir / "settings.json";
    std::error_code ec;
    fs::remove(dir / "settings.json.bad", ec);
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (!engine::FileSystem::WriteAtomic(file, input)) return 0;

    std::string first;
    {
        engine::SettingsStore store(file);
        const bool damaged = store.LoadedDamagedFile();
        // The getters answer for any key and type.
        (void)store.GetInt("SoundVolume", 7);
        (void)store.GetFloat("MusicVolume", 0.5f);
        (void)store.GetString("Bind.Jump", "x");
        if (damaged) FUZZ_CHECK(!store.HasKey("SoundVolume") && !store.HasKey("GameLanguage"), std::string(input));
        store.SetString("FuzzProbe", "probe");
        FUZZ_CHECK(store.Flush(), "flush failed");
        if (damaged) FUZZ_CHECK(ReadText(dir / "settings.json.bad") == input, "the damaged file was not kept");
        first = ReadText(file);
    }
    {
        engine::SettingsStore again(file);
        FUZZ_CHECK(!again.LoadedDamagedFile(), "the store's own file reads as damaged:\n" + first);
        FUZZ_CHECK(again.GetString("FuzzProbe") == "probe", first);
        again.SetString("FuzzProbe", "other");
        again.SetString("FuzzProbe", "probe");
        // Set back to the value it had: nothing to write.
        FUZZ_CHECK(again.Flush(), "flush failed");
        FUZZ_CHECK(ReadText(file) == first, "the file changed on a second save:\n" + first);
    }
    return 0;
}
