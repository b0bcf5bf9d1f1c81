#pragma once
// `vellinor --level-sheet FILE.png`: the whole game's curve on one page, for a designer.
#include <filesystem>
#include <string>

namespace app {

/// Draws every level of the build order whose scene exists as a player first sees it (intro closed,
/// on a 16:9 screen), numbered, with the parts of its solutions outlined where they go (the first
/// solution in white, the others in amber) and its coins ringed and numbered, into one PNG.
/// A level that cannot be loaded gets a red tile naming why; the sheet is still written, but the
/// call returns false naming those levels. False with the reason also when nothing can be drawn.
bool writeLevelSheet(const std::filesystem::path& dataDir, const std::string& png, std::string* error);

}  // namespace app
