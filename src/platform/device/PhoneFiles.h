#pragma once
// Where the game's files are on each platform, through SDL's own paths:
//   the packed files (data, rendered music, the font)
//     desktop  beside the executable (SDL_GetBasePath()/data) when installed, else the source tree
//     iOS      in the app bundle: SDL_GetBasePath() is its resource folder
//     Android  in the APK's assets, which are not files: unpacked once per build into
//              SDL_AndroidGetInternalStoragePath()/bundle, listed by the bundle's index.txt
//   the player's folder
//     desktop  $XDG_DATA_HOME/tallowick/vellinor (defaultUserDir(), what SDL picks on Linux)
//     phones   SDL_GetPrefPath("tallowick", "vellinor")
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace vel {

/// The packed files' index: one line per file, "<sha256> <path>", the path relative to the bundle's
/// root with forward slashes. Written at build time (cmake/Bundle.cmake).
inline constexpr const char* kBundleIndex = "index.txt";

/// Reads a file of the packed bundle by its relative path; nothing when it cannot.
using BundleReader = std::function<std::optional<std::string>(const std::string& relativePath)>;

/// Copies every file the bundle's index lists into `into`, unless `into` already holds that very
/// index. The index is written last, so a copy cut short is made again at the next start. A listed
/// path that is absolute or climbs out with ".." is refused. False with the reason in `error`.
bool unpackBundle(const BundleReader& read, const std::filesystem::path& into, std::string* error);

/// The data folder of this installation (see above); empty, with the reason, when there is none.
std::filesystem::path packedDataDir(std::string* error);

/// The player's folder on a phone (SDL_GetPrefPath, created by SDL); empty when SDL cannot say.
std::filesystem::path phoneUserDir();

}  // namespace vel
