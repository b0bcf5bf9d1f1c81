#pragma once
// A picture of the current frame without a window: the same drawing as the window's, on an
// off-screen surface (SDL's software renderer, no video needed).
#include <string>

struct SDL_Surface;

namespace vel {

class Engine;

/// Draws the engine's scene as it stands at width × height pixels and saves it as a PNG.
/// False, with the reason in `error` when given, if the size is bad or the file cannot be written.
bool saveScreenshot(Engine& engine, const std::string& pngPath, int width, int height, std::string* error);

/// The same drawing into a new ARGB8888 surface (the caller frees it); nullptr on failure.
SDL_Surface* renderOffscreen(Engine& engine, int width, int height, std::string* error);

}  // namespace vel
