/*
 * Draws the engine's current scene into a memory surface instead of a window. RenderWorld builds a
 * draw list for the requested size and a Painter plays it through SDL's software renderer.
 * saveScreenshot writes the resulting surface as a PNG and frees it, on a failed write too.
 */
#include "platform/device/Screenshot.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/Engine.h"
#include "platform/device/Painter.h"
#include "platform/render/RenderWorld.h"

namespace vel {

namespace {
void setError(std::string* error, const std::string& text) {
    if (error) *error = text;
}
}  // namespace

SDL_Surface* renderOffscreen(Engine& engine, int width, int height, std::string* error) {
    // Both sides must lie in 1 to 16384: 16384 passes, while 0 and 16385 are refused before
    // anything is allocated.
    if (width < 1 || height < 1 || width > 16384 || height > 16384) {
        setError(error, "bad screenshot size " + std::to_string(width) + "x" + std::to_string(height));
        return nullptr;
    }
    // ARGB8888, as a window's software frame buffer is: the same blitters, the same pixels.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        setError(error, std::string("cannot make an off-screen picture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        setError(error, std::string("cannot draw off-screen: ") + SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    {
        // The painter works on this renderer, so the block ends its life before the renderer is
        // destroyed.
        DrawList list;
        engine.system<RenderWorld>().buildDrawList(width, height, list);
        Painter painter(renderer, engine.config().dataDir / "sprites");
        painter.paint(list);
    }
    // The software renderer only borrows the surface, so the picture survives this call.
    SDL_DestroyRenderer(renderer);
    return surface;
}

bool saveScreenshot(Engine& engine, const std::string& pngPath, int width, int height, std::string* error) {
    SDL_Surface* surface = renderOffscreen(engine, width, height, error);
    if (!surface) return false;
    bool ok = IMG_SavePNG(surface, pngPath.c_str()) == 0;
    if (!ok) setError(error, "cannot write " + pngPath + ": " + SDL_GetError());
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace vel
