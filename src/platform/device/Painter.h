#pragma once
// Turns a DrawList into pixels on an SDL renderer: the window's, or a software renderer on an
// off-screen surface (screenshots). Both go through this one class, so they show the same picture.
// Pictures are rasterised at the size they appear (sharp at any window size), text is drawn with
// Comfortaa (DejaVu Sans when it is missing), the overlays' panels and buttons are drawn as SVG
// in the house style at their size. Unused pictures and texts are let go after a few seconds.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/render/DrawList.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace vel {

class SpriteLibrary;

/// The game's font file: Comfortaa Bold as the phone builds pack it, in "fonts" beside the data
/// folder `dataDir`; else the system's Comfortaa Bold, else DejaVu Sans; empty when none is there.
std::string gameFontPath(const std::filesystem::path& dataDir = {});

class Painter {
public:
    Painter(SDL_Renderer* renderer, const std::filesystem::path& spritesDir);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    /// Clears to the list's background and draws its items in order. Does not present.
    void paint(const DrawList& list);
    /// Counts of cached textures, for the benchmark and tests.
    size_t cachedTextures() const { return textures_.size(); }
    /// Forgets every cached texture (the next paint rasterises again).
    void clearCache();

private:
    struct Cached {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        uint64_t lastUsed = 0;
    };
    Cached* spriteTexture(const std::string& name, int w, int h);
    Cached* textTexture(const DrawItem& item);
    Cached* shapeTexture(const DrawItem& item);
    Cached* remember(const std::string& key, SDL_Texture* t, int w, int h);
    TTF_Font* font(int px);
    void evict();
    void fillPolygon(const std::vector<Vec2>& points, const Color& color);
    void strokePolygon(const std::vector<Vec2>& points, float width, const Color& color);

    SDL_Renderer* renderer_;
    std::unique_ptr<SpriteLibrary> sprites_;
    std::map<std::string, Cached> textures_;
    std::map<int, TTF_Font*> fonts_;
    std::string fontPath_;
    bool ttf_ = false;
    bool warnedFont_ = false;
    uint64_t frame_ = 0;
};

}  // namespace vel
