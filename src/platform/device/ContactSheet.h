#pragma once
// A picture of every sprite in one PNG, so the art can be reviewed at a glance.
#include <string>

namespace vel {

/// Rasterises every .svg in `spritesDir` (sorted by name) into a grid on a light background, each picture
/// at its relative size (100 SVG units = 60 px, shrunk to fit its cell when larger) with its name and world
/// size written under it in the font at `fontPath`, and saves the grid as a PNG at `outPng`.
/// Uses software surfaces only: no window, no SDL_Init.
/// Returns false, with a reason in `error` when given, if the folder holds no SVG, the font cannot be
/// opened or the PNG cannot be written. A picture that fails to load is marked in red in its cell; the
/// sheet is still written, but the call returns false and names the failed files, so that a broken
/// picture is never reported as success.
bool writeContactSheet(const std::string& spritesDir, const std::string& fontPath, const std::string& outPng,
                       std::string* error);

}  // namespace vel
