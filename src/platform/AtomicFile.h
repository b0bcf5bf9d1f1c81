#pragma once
// Small file helpers for the player's stored files: whole reads, crash-safe replacement, keeping bad files.
#include <filesystem>
#include <string>
#include <string_view>

namespace vel {

struct FileRead {
    enum Status { Missing, Ok, Failed };
    Status status = Missing;
    std::string content;  // the bytes when Ok
    std::string error;    // why when Failed
};

/// Whether something is there. Never throws: a path that cannot be looked at (a name too long
/// for the file system, a folder without access) is not there.
bool fileExists(const std::filesystem::path& file) noexcept;

/// Reads the whole file. Missing is not an error; anything else that stops the read is Failed.
FileRead readWholeFile(const std::filesystem::path& file);

/// Replaces `file` with `content`: a new temp file in the same folder, fsync, rename over, fsync the
/// folder. A crash at any moment leaves either the old or the new file whole. Returns "" or the error.
std::string writeFileAtomically(const std::filesystem::path& file, std::string_view content);

/// Deletes temp files that an interrupted writeFileAtomically(file, ...) left behind.
void removeStaleTemps(const std::filesystem::path& file);

/// Renames a damaged file to "<name>.corrupt-N" with the first free N, so it is never lost.
/// Returns the new path, or an empty path when the rename failed.
std::filesystem::path moveAside(const std::filesystem::path& file);

/// Fault injection for the kill tests: once armed, the process kills itself (SIGKILL, as a crash or a
/// flat battery would) the `nth` time it passes the named point. Disarmed, a point costs a compare.
void crashPoint(const char* name);
void armCrashPoint(const char* name, int nth = 1);

}  // namespace vel
