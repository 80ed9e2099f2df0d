#pragma once
// Whole-file access for the game's own files (settings, save, screenshots' metadata).
// Reads are capped so a damaged or hostile file cannot exhaust memory. Writes are atomic: the
// data goes to a temporary file in the same folder, is flushed to the disk, and is renamed over
// the target, so a crash or a full disk leaves either the old file or the new one, never a mix.
// Only regular files are read or replaced: a folder, FIFO, device or socket at the path is
// refused with the reason, never opened or renamed over (a FIFO would hang a reader, and a
// rename would replace a device node such as /dev/null for the whole system).
// POSIX calls only (Linux and Android).
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class FileSystem {
public:
    // True when a regular file (or a link to one) is at the path; false for folders.
    static bool Exists(const std::filesystem::path& path);

    // Reads the whole file into `out`. Fails (and leaves `out` as it was) when the file is
    // missing, is not a regular file, cannot be read, or holds more than maxBytes bytes. The
    // error names the path and the reason ("cannot open 'x': No such file or directory").
    static bool ReadAll(const std::filesystem::path& path, std::size_t maxBytes, std::string& out,
                        std::string* error = nullptr);

    // What WriteAtomic does with a symbolic link at the path.
    enum class Links {
        Refuse,        // the game's own files: a link there is not the game's doing
        WriteThrough,  // a path the user named: replace the regular file the link leads to
    };

    // What WriteAtomic does when the folder cannot be synced after the rename.
    enum class FolderSync {
        LogFailure,  // warn and report success: the new content is in place
        Required,    // report a failure: the rename may not survive a power loss (the save)
    };

    // Replaces the file's content with `data` atomically. The folder must exist, and whatever
    // is at the path must be a regular file (or nothing). With Links::WriteThrough a link
    // (or chain of links) that leads to a regular file is followed and the link stays; a link
    // to nothing or to anything else is refused, and so is a link owned by another user than
    // the writer and the owner of its folder (the rule the kernel applies to links in shared
    // folders such as /tmp, so a link planted there cannot aim the write at someone's file).
    // On any failure before the rename the old file is untouched and the temporary file is
    // removed. A failure to sync the folder after the rename is only logged (the new content
    // is already in place) unless FolderSync::Required makes it a failure. Temporary files of this target left by processes that are gone
    // (a crash) are removed; those of running processes are left alone.
    static bool WriteAtomic(const std::filesystem::path& path, std::string_view data,
                            std::string* error = nullptr, Links links = Links::Refuse,
                            FolderSync folderSync = FolderSync::LogFailure);

    // Removes the file. True when no file is there afterwards (a missing file is fine);
    // false for folders and on errors.
    static bool Delete(const std::filesystem::path& path, std::string* error = nullptr);

    // Lets tests make WriteAtomic fail at a chosen point. Stays in effect until reset to None.
    enum class Failpoint {
        None,
        ShortWrite,    // the device takes only part of the data, then reports a full disk
        BeforeRename,  // everything is written and synced, then the write fails
        FolderSync,    // the rename is done, then syncing the folder fails
    };
    static void SetFailpointForTests(Failpoint failpoint);
};

}  // namespace engine
