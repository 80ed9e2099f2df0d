// The save file as the menu reads it ("last_save.json"): any bytes may be on disk. The reader
// never throws, and the service's own read of the file agrees with it. A file it takes writes
// back as a save that reads again; from the second write on the text stays the same (the first
// may fill in members the file left out, as a save from the game always has them).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Platform/DataDirectory.h"
#include "engine/Platform/FileSystem.h"
#include "fuzz/FuzzSupport.h"
#include "game/Systems/Save/SaveGameData.h"
#include "game/Systems/Save/SaveGameService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::DataDirectory::SetOverride(fuzz::ScratchDir());
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    const std::optional<game::SaveGameData> read = game::SaveGameJson::Read(text, &why);

    if (engine::FileSystem::WriteAtomic(game::SaveGameService::GetSaveFilePath(nullptr), text)) {
        game::SaveGameData fromFile;
        std::string error;
        const bool ok = game::SaveGameService::TryRead(nullptr, fromFile, error);
        FUZZ_CHECK(ok == read.has_value() || size > game::SaveGameService::MaxFileBytes, error + " / " + why);
    }
    if (!read) return 0;

    std::string first;
    try {
        first = game::SaveGameJson::Write(*read);
    } catch (...) {
        FUZZ_CHECK(false, "a save that was read cannot be written: " + std::string(text));
    }
    const std::optional<game::SaveGameData> again = game::SaveGameJson::Read(first, &why);
    FUZZ_CHECK(again.has_value(), why + "\n" + first);
    const std::string second = game::SaveGameJson::Write(*again);
    const std::optional<game::SaveGameData> third = game::SaveGameJson::Read(second, &why);
    FUZZ_CHECK(third.has_value(), why + "\n" + second);
    FUZZ_CHECK(game::SaveGameJson::Write(*third) == second, second);
    return 0;
}
