#pragma once
// Turns a DrawList into pixels on an SDL renderer: the window's, or a software renderer on an
// off-screen surface (screenshots). Both go through this one class, so they show the same picture.
// Pictures are rasterised at the size they appear (sharp at any window size), text is drawn with
// Comfortaa (DejaVu Sans when it is missing), the overlays' panels and buttons are drawn as SVG
// in the house style at their size. Unused pictures and texts are let go after a few seconds.
//
// What stays still is drawn once. An item (followed from frame to frame by its key) that has
// looked the same for kSettleFrames paints, and that no changing item behind it overlaps, goes
// into one screen-sized layer, composed in list order onto the background; a paint copies the
// layer and draws only the other items over it, in order. Anything that changes (moves, turns,
// is recoloured, toggled, added or removed) leaves the layer at once, and the layer is composed
// again without it, so the picture is always the one the list describes, pixel for pixel.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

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
    /// Paints an item must look the same before it may join the still layer.
    static constexpr int kSettleFrames = 20;

    Painter(SDL_Renderer* renderer, const std::filesystem::path& spritesDir);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    /// Clears to the list's background and draws its items in order. Does not present. Returns
    /// false, drawing nothing, when the list looks exactly like the last one painted and nothing
    /// asked for a repaint: what was shown is still right.
    bool paint(const DrawList& list);
    /// The next paint draws even a list like the last (the target's pixels were lost or are read).
    void invalidate() { repaint_ = true; }
    /// The renderer lost what was drawn into textures (SDL_RENDER_TARGETS_RESET): the still layer
    /// is composed again.
    void targetsLost() {
        dropLayer();
        repaint_ = true;
    }
    /// Whether still items are composed into a layer (on where the renderer can draw into a
    /// texture); off, every paint draws every item.
    void setComposing(bool on);

    /// What the painter did, for the benchmark and tests.
    struct Counters {
        uint64_t paints = 0;        // paints that drew
        uint64_t composes = 0;      // times the still layer was composed
        size_t layerItems = 0;      // items in the layer now
        size_t drawnItems = 0;      // items drawn one by one in the last paint
    };
    const Counters& counters() const { return counters_; }
    /// Counts of cached textures, for the benchmark and tests.
    size_t cachedTextures() const { return textures_.size(); }
    /// Forgets every cached texture and the layer (the next paint rasterises again).
    void clearCache();

private:
    struct Cached {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        uint64_t lastUsed = 0;
    };
    // An item ready to draw: its texture and where it lands, and the screen box it may touch.
    struct Placed {
        const DrawItem* item = nullptr;
        Cached* cached = nullptr;  // null for fills
        float x = 0, y = 0, w = 0, h = 0;
        bool turned = false;
        float pivotX = 0, pivotY = 0;  // turned text: about its anchor, relative to x, y
        float left = 0, top = 0, right = 0, bottom = 0;
    };
    // What the painter remembers of an item from paint to paint.
    struct Tracked {
        uint64_t key = 0;
        DrawItem look;
        int quiet = 0;  // paints in a row it looked the same and nothing changing lay under it
    };

    bool place(const DrawItem& item, Placed& out);
    void draw(const Placed& p);
    bool composeLayer(const std::vector<Placed>& still, int width, int height, const Color& background);
    void dropLayer();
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

    // Following items and the still layer.
    bool composing_ = false;
    bool repaint_ = true;
    DrawList last_;                  // the list painted last
    std::vector<Tracked> tracked_;   // by key, ascending
    SDL_Texture* layer_ = nullptr;
    int layerW_ = 0, layerH_ = 0;
    Color layerBackground_;
    std::vector<std::pair<uint64_t, DrawItem>> layerItems_;  // what the layer holds, in order
    Counters counters_;
};

}  // namespace vel
