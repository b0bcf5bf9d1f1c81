#include "platform/SpriteLibrary.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "platform/AtomicFile.h"

namespace vel {

namespace {
RasterImage toRaster(SDL_Surface* s) {
    RasterImage img;
    if (!s) return img;
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!conv) return img;
    img.width = conv->w;
    img.height = conv->h;
    img.rgba.resize(static_cast<size_t>(conv->w) * conv->h * 4);
    SDL_LockSurface(conv);
    for (int y = 0; y < conv->h; ++y)
        std::memcpy(&img.rgba[static_cast<size_t>(y) * conv->w * 4],
                    static_cast<const uint8_t*>(conv->pixels) + static_cast<size_t>(y) * conv->pitch,
                    static_cast<size_t>(conv->w) * 4);
    SDL_UnlockSurface(conv);
    SDL_FreeSurface(conv);
    return img;
}
}  // namespace

SpriteLibrary::SpriteLibrary(Engine& engine) : dir_(engine.config().dataDir / "sprites") {}
SpriteLibrary::SpriteLibrary(std::filesystem::path spritesDir) : dir_(std::move(spritesDir)) {}

bool SpriteLibrary::exists(const std::string& name) const {
    return !name.empty() && name.find('/') == std::string::npos && fileExists(path(name));
}

Vec2 SpriteLibrary::size(const std::string& name) {
    auto it = sizes_.find(name);
    if (it != sizes_.end()) return it->second;
    Vec2 sz;
    if (exists(name)) {
        SDL_RWops* rw = SDL_RWFromFile(path(name).c_str(), "rb");
        if (SDL_Surface* s = rw ? IMG_LoadSVG_RW(rw) : nullptr) {
            sz = {s->w / kSvgUnitsPerWorldUnit, s->h / kSvgUnitsPerWorldUnit};
            SDL_FreeSurface(s);
        }
        if (rw) SDL_RWclose(rw);
    }
    sizes_[name] = sz;
    return sz;
}

const RasterImage& SpriteLibrary::raster(const std::string& name, int width, int height) {
    std::string key = name + "@" + std::to_string(width) + "x" + std::to_string(height);
    auto it = pixels_.find(key);
    if (it != pixels_.end()) return it->second;
    RasterImage img;
    if (exists(name) && width > 0 && height > 0) {
        SDL_RWops* rw = SDL_RWFromFile(path(name).c_str(), "rb");
        if (rw) {
            img = toRaster(IMG_LoadSizedSVG_RW(rw, width, height));
            SDL_RWclose(rw);
        }
    }
    return pixels_.emplace(key, std::move(img)).first->second;
}

const RasterImage& SpriteLibrary::rasterAt(const std::string& name, float pixelsPerUnit) {
    Vec2 sz = size(name);
    int w = std::max(1, static_cast<int>(std::lround(sz.x * pixelsPerUnit)));
    int h = std::max(1, static_cast<int>(std::lround(sz.y * pixelsPerUnit)));
    return raster(name, w, h);
}

}  // namespace vel
