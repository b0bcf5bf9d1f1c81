/*
 * Draws a list of items on an SDL renderer in order, so later items cover earlier ones. Fills and
 * polygons go straight to the renderer, while sprites, shapes and texts first become textures,
 * looked up by a string key in one shared cache and built on a miss: from the sprite library's
 * rasters, from SVG text composed here, or through SDL_ttf. Each cached texture carries the number
 * of the paint that last used it, and the stale ones are destroyed when a paint ends. The renderer
 * must outlive the painter, because the cached textures belong to it.
 */
#include "platform/device/Painter.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Log.h"
#include "platform/SpriteLibrary.h"

namespace vel {

namespace {
// Textures not drawn for this many paints are let go (a tween's passing sizes, old texts).
constexpr uint64_t kKeepFrames = 120;
// Not a hard limit: a single paint may go past it, and evict() then drops whatever that paint did
// not draw.
constexpr size_t kMaxTextures = 2000;

// Clamps before scaling, so a channel outside 0 to 1 cannot wrap around: 0.5 gives 127.5 and
// rounds to 128, 1.7 gives 255.
Uint8 byte(float c) { return static_cast<Uint8>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); }

// Two decimals for SVG coordinates, and for the unit in the shape cache key.
std::string num(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", v);
    return b;
}

// The overlays' panel, drawn like the game's screen panel (data/sprites/panel.svg) at any size:
// a cream field under a striped blue header band, 110 reference pixels high, that holds the title.
std::string panelSvg(int w, int h, float u) {
    // Strokes are centred on their path, so the body starts half a stroke in, and 6u and 8u stay
    // free at the right and bottom for the shadow. With w = 400 and u = 1, x0 is 3, bw 388 and
    // right 391; the outline ends at 394 and the shadow at 397.
    const float stroke = 6 * u, half = stroke * 0.5f;
    const float x0 = half, y0 = half, bw = w - 6 * u - stroke, bh = h - 8 * u - stroke;
    const float r = std::min({22 * u, bw * 0.5f, bh * 0.5f});
    // On a low panel the band gives way and takes at most half the body: h = 114 with u = 1 leaves
    // bh = 100, so the band is no higher than 50.
    const float band = std::min(kPanelHeader * u, bh * 0.5f);
    const float right = x0 + bw, bottom = y0 + bh, hb = y0 + band;
    // The viewBox equals the pixel size, so one SVG unit is one pixel of the texture.
    std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
                    std::to_string(h) + "\" viewBox=\"0 0 " + std::to_string(w) + " " + std::to_string(h) + "\">";
    // The ids are used below as url(#f) for the field, url(#b) for the band and url(#d) for the
    // shade under the band; rename both ends together.
    s += "<defs>"
         "<linearGradient id=\"f\" x1=\"0%\" y1=\"0%\" x2=\"0%\" y2=\"100%\"><stop offset=\"0\" stop-color=\"#FFF6E5\"/>"
         "<stop offset=\"1\" stop-color=\"#F9E6CA\"/></linearGradient>"
         "<linearGradient id=\"b\" x1=\"0%\" y1=\"0%\" x2=\"0%\" y2=\"100%\"><stop offset=\"0\" stop-color=\"#5B90E5\"/>"
         "<stop offset=\"1\" stop-color=\"#2A5BB0\"/></linearGradient>"
         "<linearGradient id=\"d\" x1=\"0%\" y1=\"0%\" x2=\"0%\" y2=\"100%\"><stop offset=\"0\" stop-color=\"#2B2340\" "
         "stop-opacity=\"0.16\"/><stop offset=\"1\" stop-color=\"#2B2340\" stop-opacity=\"0\"/></linearGradient></defs>";
    // Appends to s at once, so the order of the calls is the order of painting.
    auto rect = [&](float x, float y, float rw, float rh, float rr, const std::string& attrs) {
        s += "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(rw) + "\" height=\"" + num(rh) +
             "\" rx=\"" + num(rr) + "\" ry=\"" + num(rr) + "\" " + attrs + "/>";
    };
    rect(x0 + 6 * u, y0 + 8 * u, bw, bh, r, "fill=\"#000000\" fill-opacity=\"0.18\"");
    rect(x0, y0, bw, bh, r, "fill=\"url(#f)\"");
    // The header band: rounded at the top only, with a darker rim along its lower edge.
    s += "<path d=\"M " + num(x0 + r) + " " + num(y0) + " L " + num(right - r) + " " + num(y0) + " A " + num(r) + " " +
         num(r) + " 0 0 1 " + num(right) + " " + num(y0 + r) + " L " + num(right) + " " + num(hb) + " L " + num(x0) +
         " " + num(hb) + " L " + num(x0) + " " + num(y0 + r) + " A " + num(r) + " " + num(r) + " 0 0 1 " +
         num(x0 + r) + " " + num(y0) + " Z\" fill=\"url(#b)\"/>";
    // Inset by half a stroke on each side, so the rim ends where the outline's inner edge will
    // run.
    rect(x0 + half, hb - 10 * u, bw - stroke, 10 * u, 0, "fill=\"#2A5BB0\"");
    // Slanted stripes, each 14u wide, with the foot 30u left of the top. With w = 400 and u = 1,
    // sx runs from 43 in steps of 34 and stops before 371, which gives ten stripes, the last at
    // 349.
    for (float sx = x0 + 40 * u; sx < right - 20 * u; sx += 34 * u) {
        float top = y0 + 14 * u, low = hb - 12 * u, lean = 30 * u;
        s += "<path d=\"M " + num(sx) + " " + num(top) + " L " + num(sx + 14 * u) + " " + num(top) + " L " +
             num(sx + 14 * u - lean) + " " + num(low) + " L " + num(sx - lean) + " " + num(low) +
             " Z\" fill=\"#FFFFFF\" fill-opacity=\"0.07\"/>";
    }
    // Starts just inside the dark line drawn next, which covers hb - 2.5u to hb + 2.5u, so the
    // fade seems to fall from the line itself.
    rect(x0 + half, hb + 2 * u, bw - stroke, 16 * u, 0, "fill=\"url(#d)\"");
    s += "<line x1=\"" + num(x0 + half) + "\" y1=\"" + num(hb) + "\" x2=\"" + num(right - half) + "\" y2=\"" + num(hb) +
         "\" stroke=\"#2B2340\" stroke-width=\"" + num(5 * u) + "\"/>";
    // The light along the band's top-left edge, the two rivets and the field's pressed-in line.
    s += "<path d=\"M " + num(x0 + 9 * u) + " " + num(y0 + band * 0.55f) + " L " + num(x0 + 9 * u) + " " +
         num(y0 + 15 * u) + " A " + num(6 * u) + " " + num(6 * u) + " 0 0 1 " + num(x0 + 15 * u) + " " +
         num(y0 + 9 * u) + " L " + num(right - 20 * u) + " " + num(y0 + 9 * u) +
         "\" fill=\"none\" stroke=\"#FFFFFF\" stroke-width=\"" + num(6 * u) +
         "\" stroke-linecap=\"round\" stroke-linejoin=\"round\" stroke-opacity=\"0.35\"/>";
    for (float cx : {x0 + 26 * u, right - 26 * u})
        s += "<circle cx=\"" + num(cx) + "\" cy=\"" + num(y0 + band * 0.5f) + "\" r=\"" + num(7 * u) +
             "\" fill=\"#82AAEB\" stroke=\"#2B2340\" stroke-width=\"" + num(3 * u) + "\"/>";
    // The inset is 22u at the left, right and bottom; the 42u taken from the height is the 20u gap
    // under the band plus those 22u.
    rect(x0 + 22 * u, hb + 20 * u, bw - 44 * u, bottom - hb - 42 * u, 10 * u,
         "fill=\"none\" stroke=\"#EACFB2\" stroke-width=\"" + num(3 * u) + "\"");
    // The outline comes last because it covers the edges of the field and the band.
    rect(x0, y0, bw, bh, r, "fill=\"none\" stroke=\"#2B2340\" stroke-width=\"" + num(stroke) + "\" stroke-linejoin=\"round\"");
    return s + "</svg>";
}

// The overlays' panels, rows and buttons, in the house style (ink outline, rounded corners, soft
// shadow down-right, light from the top left), drawn to fill a w × h pixel box.
// A rank's badge: a gold disc with its dark gold rim, lit from the top left, on its soft shadow.
std::string rankBadgeSvg(int w, int h, float u) {
    // The disc sits in the top left of the box, and the shorter side, less the shadow's room, sets
    // its size. For 100 × 100 with u = 1 the radius is 92 / 2 - 3 = 43 and the centre 46, so the
    // outline ends at 92 and the shadow at 98 across and 100 down. The lower bound of 1 keeps the
    // radius positive in a tiny box.
    float stroke = 6 * u;
    float r = std::max(1.0f, std::min(w - 6 * u, h - 8 * u) * 0.5f - stroke * 0.5f);
    float cx = stroke * 0.5f + r, cy = stroke * 0.5f + r;
    std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
                    std::to_string(h) + "\" viewBox=\"0 0 " + std::to_string(w) + " " + std::to_string(h) + "\">";
    auto circle = [&](float x, float y, float rr, const std::string& attrs) {
        s += "<circle cx=\"" + num(x) + "\" cy=\"" + num(y) + "\" r=\"" + num(rr) + "\" " + attrs + "/>";
    };
    circle(cx + 6 * u, cy + 8 * u, r + stroke * 0.5f, "fill=\"#000000\" fill-opacity=\"0.18\"");
    circle(cx, cy, r, "fill=\"#E09B1A\"");
    // Smaller than the disc and shifted up and left, so more of the dark rim shows at the lower
    // right.
    circle(cx - r * 0.06f, cy - r * 0.1f, r * 0.82f, "fill=\"#FFC93C\"");
    circle(cx - r * 0.3f, cy - r * 0.38f, r * 0.16f, "fill=\"#FFFFFF\" fill-opacity=\"0.35\"");
    circle(cx, cy, r, "fill=\"none\" stroke=\"#2B2340\" stroke-width=\"" + num(stroke) + "\"");
    s += "</svg>";
    return s;
}

// Builds the SVG text for one style at exactly w × h pixels. Panel and RankBadge have their own
// builders, the three flat pills return early, and rows and buttons share the rest. The result
// depends on the arguments alone, which is what lets shapeTexture() cache it by them.
std::string shapeSvg(ShapeStyle style, bool pressed, int w, int h, float u) {
    if (style == ShapeStyle::Panel) return panelSvg(w, h, u);
    if (style == ShapeStyle::RankBadge) return rankBadgeSvg(w, h, u);
    std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
                    std::to_string(h) + "\" viewBox=\"0 0 " + std::to_string(w) + " " + std::to_string(h) + "\">";
    auto rect = [&](float x, float y, float rw, float rh, float rr, const std::string& attrs) {
        s += "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(rw) + "\" height=\"" + num(rh) +
             "\" rx=\"" + num(rr) + "\" ry=\"" + num(rr) + "\" " + attrs + "/>";
    };
    if (style == ShapeStyle::Track || style == ShapeStyle::Bar || style == ShapeStyle::Badge) {
        // Flat pills laid over the video's picture: they must not look like parts of the game.
        float r = std::min(w, h) * 0.5f;
        if (style == ShapeStyle::Track) {
            rect(0, 0, w, h, r, "fill=\"#FFFFFF\" fill-opacity=\"0.28\"");
        } else if (style == ShapeStyle::Bar) {
            rect(0, 0, w, h, r, "fill=\"#E09B1A\"");
            rect(0, 0, w, h * 0.72f, r * 0.72f, "fill=\"#FFC93C\"");
            // The gloss is drawn only when the bar is wider than high, as 2r is the shorter side.
            // At 200 × 20, r is 10 and the gloss starts at x = 6, 188 wide and 4 high.
            if (w > 2 * r) rect(r * 0.6f, h * 0.16f, w - r * 1.2f, h * 0.2f, h * 0.1f, "fill=\"#FFFFFF\" fill-opacity=\"0.45\"");
        } else {
            rect(0, 0, w, h, std::min(r, 22 * u), "fill=\"#2B2340\" fill-opacity=\"0.62\"");
        }
        return s + "</svg>";
    }
    float stroke = (style == ShapeStyle::Row ? 3 : 6) * u;
    // Room for the shadow is taken off the body in every style below, also for a row or a pressed
    // button that draws none, so pressing a button does not change its size. A button of 200 × 80
    // with u = 1 gets a body of 188 × 66.
    float sx = 6 * u, sy = 8 * u;
    float half = stroke * 0.5f;
    float bw = w - sx - stroke, bh = h - sy - stroke;
    float r = std::min({(style == ShapeStyle::Panel ? 28 : 22) * u, bw * 0.5f, bh * 0.5f});
    std::string face, dark;
    switch (style) {
        case ShapeStyle::Panel: face = "#FFF6E5"; dark = "#F3E2C4"; break;
        case ShapeStyle::Row: face = "#FFFFFF"; dark = "#EFE6D4"; break;
        case ShapeStyle::ButtonGo: face = pressed ? "#2E9D68" : "#4CC38A"; dark = "#2E9D68"; break;
        case ShapeStyle::ButtonBlue: face = pressed ? "#2A5BB0" : "#3E7CE0"; dark = "#2A5BB0"; break;
        case ShapeStyle::ButtonRed: face = pressed ? "#AD3D49" : "#E5484D"; dark = "#AD3D49"; break;
        default: break;
    }
    bool button = style == ShapeStyle::ButtonGo || style == ShapeStyle::ButtonBlue || style == ShapeStyle::ButtonRed;
    // A pressed button sinks onto its shadow.
    float px = pressed ? sx * 0.5f : 0, py = pressed ? sy * 0.5f : 0;
    // A pressed button is moved by half the shadow's offset, 3 right and 4 down at u = 1, which
    // still fits in the room kept free for the shadow.
    if (style != ShapeStyle::Row && !pressed)
        rect(half + sx, half + sy, bw, bh, r, "fill=\"#000000\" fill-opacity=\"0.18\"");
    float x = half + px, y = half + py;
    if (button) {
        // A darker base under the face gives the button its thickness.
        rect(x, y, bw, bh, r, "fill=\"" + dark + "\" stroke=\"#2B2340\" stroke-width=\"" + num(stroke) +
                                  "\" stroke-linejoin=\"round\"");
        // The face is 8u shorter than the inside of the outline, and that strip of darker base
        // stays visible below it. In the 188 × 66 body at u = 1 the face is 182 × 52.
        rect(x + half, y + half, bw - stroke, bh - stroke - 8 * u, std::max(0.0f, r - half), "fill=\"" + face + "\"");
    } else {
        rect(x, y, bw, bh, r, "fill=\"" + face + "\" stroke=\"#2B2340\" stroke-width=\"" + num(stroke) +
                                  "\" stroke-linejoin=\"round\"");
        // Shade toward the bottom right: a darker band along the inside of the lower edge.
        float band = std::min(bh * 0.25f, 14 * u);
        // Ends 2u above the outline's inner edge, leaving a thin line of the face colour below the
        // band.
        rect(x + r * 0.5f, y + bh - half - band - 2 * u, bw - r, band, band * 0.5f,
             "fill=\"" + dark + "\"");
    }
    // The highlight along the top-left edge.
    float hl = std::max(2.0f, 7 * u);
    // At least 2 pixels high, so the light does not vanish at small scales: u = 0.2 would give
    // only 1.4.
    rect(x + r * 0.6f, y + half + 3 * u, std::max(0.0f, bw * 0.62f - r), hl, hl * 0.5f,
         "fill=\"#FFFFFF\" fill-opacity=\"0.35\"");
    s += "</svg>";
    return s;
}
}  // namespace

std::string gameFontPath(const std::filesystem::path& dataDir) {
    if (!dataDir.empty()) {
        std::error_code ec;
        std::filesystem::path packed = dataDir.parent_path() / "fonts" / "Comfortaa-Bold.ttf";
        // The error_code form reports a path that cannot be examined as no file instead of
        // throwing, and the search goes on with the system fonts.
        if (std::filesystem::is_regular_file(packed, ec)) return packed.string();
    }
    // Tried in order, so DejaVu Sans is taken only when the system has no Comfortaa.
    for (const char* p : {"/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
                          "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"})
        if (std::filesystem::exists(p)) return p;
    return {};
}

// The sprites folder's parent counts as the data folder, so for data/sprites the packed font is
// looked for in fonts beside data. The renderer is only borrowed. If TTF_Init fails, font()
// returns null and texts are skipped while the rest is still drawn.
Painter::Painter(SDL_Renderer* renderer, const std::filesystem::path& spritesDir)
    : renderer_(renderer), sprites_(std::make_unique<SpriteLibrary>(spritesDir)), fontPath_(gameFontPath(spritesDir.parent_path())) {
    ttf_ = TTF_Init() == 0;  // reference-counted: pairs with TTF_Quit below
}

// Fonts have to be closed before TTF_Quit, which runs only if this painter's TTF_Init succeeded.
Painter::~Painter() {
    clearCache();
    for (auto& [px, f] : fonts_) TTF_CloseFont(f);
    if (ttf_) TTF_Quit();
}

void Painter::clearCache() {
    for (auto& [k, c] : textures_) SDL_DestroyTexture(c.texture);
    textures_.clear();
}

// Takes over the texture and files it under the key, stamped with the current paint so that
// evict() keeps it this time. A null texture passes through as null and leaves no entry. Callers
// have looked the key up before, so no live texture is overwritten. The returned pointer stays
// good while other entries are added, as std::map does not move its nodes, but ends when evict()
// or clearCache() removes the entry.
Painter::Cached* Painter::remember(const std::string& key, SDL_Texture* t, int w, int h) {
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    Cached& c = textures_[key];
    c = {t, w, h, frame_};
    return &c;
}

Painter::Cached* Painter::spriteTexture(const std::string& name, int w, int h) {
    // The prefixes s:, t: and p: keep sprites, texts and shapes apart in the one map. A sprite at
    // two sizes has two entries, such as s:tree@64x48 and s:tree@128x96.
    std::string key = "s:" + name + "@" + std::to_string(w) + "x" + std::to_string(h);
    if (auto it = textures_.find(key); it != textures_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    const RasterImage& img = sprites_->raster(name, w, h);
    if (img.empty()) return nullptr;
    // ARGB8888 is what SDL's software blitters are fastest with; GPU renderers take it as well.
    std::vector<uint8_t> argb(img.rgba.size());
    // Both layouts take four bytes a pixel, hence the row length of width × 4 on each side.
    SDL_ConvertPixels(img.width, img.height, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), img.width * 4,
                      SDL_PIXELFORMAT_ARGB8888, argb.data(), img.width * 4);
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, img.width, img.height);
    if (t) SDL_UpdateTexture(t, nullptr, argb.data(), img.width * 4);
    Cached* c = remember(key, t, img.width, img.height);
    // Has to come after the last use of img, which is a reference obtained from the library.
    sprites_->dropPixels();  // the texture holds them now
    return c;
}

// Opens one font for each pixel size and keeps it until the destructor. The missing font is
// reported once, not for every text of every paint.
TTF_Font* Painter::font(int px) {
    if (!ttf_ || fontPath_.empty()) {
        if (!warnedFont_) Log::warning("no font for text: install fonts-comfortaa (or fonts-dejavu-core)");
        warnedFont_ = true;
        return nullptr;
    }
    if (auto it = fonts_.find(px); it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(fontPath_.c_str(), px);
    // A failed open is stored as null too, so the file is not tried again for that size.
    fonts_[px] = f;
    return f;
}

Painter::Cached* Painter::textTexture(const DrawItem& item) {
    // The size is rounded and kept at 1 or more, so 17.6 becomes 18. A wrap of 0, for an item
    // without a width, makes SDL_ttf break lines at newlines only.
    int px = std::max(1, static_cast<int>(std::lround(item.fontPx)));
    int wrap = item.w > 0 ? std::max(1, static_cast<int>(item.w)) : 0;
    // The text comes last, after plain numbers, so colons inside it cannot make two keys alike.
    // The colour is left out because it is applied when painting.
    std::string key = "t:" + std::to_string(px) + ":" + std::to_string(wrap) + ":" +
                      std::to_string(static_cast<int>(item.align)) + ":" + item.name;
    if (auto it = textures_.find(key); it != textures_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    TTF_Font* f = font(px);
    if (!f) return nullptr;
    // The alignment is a setting of the font, and this font is shared by all texts of its size, so
    // it must be set before each rendering.
    TTF_SetFontWrappedAlign(f, item.align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                               : item.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                : TTF_WRAPPED_ALIGN_CENTER);
    // Drawn white and tinted when painted, so one texture serves every colour.
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, item.name.c_str(), SDL_Color{255, 255, 255, 255},
                                                    static_cast<Uint32>(wrap));
    if (!s) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
    Cached* c = remember(key, t, s->w, s->h);
    SDL_FreeSurface(s);
    return c;
}

Painter::Cached* Painter::shapeTexture(const DrawItem& item) {
    int w = std::max(1, static_cast<int>(std::lround(item.w)));
    int h = std::max(1, static_cast<int>(std::lround(item.h)));
    std::string key = "p:" + std::to_string(static_cast<int>(item.shape)) + (item.pressed ? "p" : "") + "@" +
                      std::to_string(w) + "x" + std::to_string(h) + "u" + num(item.unit);
    if (auto it = textures_.find(key); it != textures_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    std::string svg = shapeSvg(item.shape, item.pressed, w, h, item.unit);
    // The stream reads svg in place without copying, so the string must live until the picture is
    // loaded. The loader leaves the stream open, and it is closed below whether loading worked or
    // not.
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!s) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
    Cached* c = remember(key, t, s->w, s->h);
    SDL_FreeSurface(s);
    return c;
}

// Fills a fan of triangles around the first point: five points give (0,1,2), (0,2,3) and (0,3,4).
// This suits convex outlines; a concave one may be filled beyond its edges. Fewer than three
// points draw nothing.
void Painter::fillPolygon(const std::vector<Vec2>& points, const Color& color) {
    if (points.size() < 3) return;
    // Without a texture, SDL_RenderGeometry blends by the renderer's draw mode, which paint() sets
    // to none before clearing.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_Color c{byte(color.r), byte(color.g), byte(color.b), byte(color.a)};
    std::vector<SDL_Vertex> v;
    v.reserve(points.size());
    for (Vec2 p : points) v.push_back({{p.x, p.y}, c, {0, 0}});
    std::vector<int> fan;
    for (size_t i = 1; i + 1 < points.size(); ++i) fan.insert(fan.end(), {0, static_cast<int>(i), static_cast<int>(i + 1)});
    SDL_RenderGeometry(renderer_, nullptr, v.data(), static_cast<int>(v.size()), fan.data(), static_cast<int>(fan.size()));
}

void Painter::strokePolygon(const std::vector<Vec2>& points, float width, const Color& color) {
    // Each edge a quad of the line's width, so the line stays visible on large screens.
    for (size_t i = 0; i < points.size(); ++i) {
        // The modulo joins the last point to the first, so the outline is closed.
        Vec2 a = points[i], b = points[(i + 1) % points.size()];
        Vec2 d = b - a;
        float len = std::sqrt(d.x * d.x + d.y * d.y);
        // Repeated points have no direction, and the division below would be by zero.
        if (len < 1e-3f) continue;
        // The edge's normal, half the width long. For (0,0) to (10,0) and width 4, n is (0,2) and
        // the quad spans y from -2 to 2.
        Vec2 n{-d.y / len * width * 0.5f, d.x / len * width * 0.5f};
        fillPolygon({a + n, b + n, b - n, a - n}, color);
    }
}

void Painter::paint(const DrawList& list) {
    // Counted before drawing, so whatever this paint uses has age 0 in evict() and survives it.
    ++frame_;
    const Color& bg = list.background;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    // The background is painted opaque; its own alpha is not used.
    SDL_SetRenderDrawColor(renderer_, byte(bg.r), byte(bg.g), byte(bg.b), 255);
    SDL_RenderClear(renderer_);
    for (const DrawItem& it : list.items) {
        SDL_RendererFlip flip = static_cast<SDL_RendererFlip>((it.flipX ? SDL_FLIP_HORIZONTAL : 0) |
                                                              (it.flipY ? SDL_FLIP_VERTICAL : 0));
        switch (it.kind) {
            case DrawItem::Kind::Fill: {
                SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
                SDL_SetRenderDrawColor(renderer_, byte(it.color.r), byte(it.color.g), byte(it.color.b), byte(it.color.a));
                SDL_FRect r{it.x, it.y, it.w, it.h};
                SDL_RenderFillRectF(renderer_, &r);
                break;
            }
            case DrawItem::Kind::Polygon: fillPolygon(it.points, it.color); break;
            case DrawItem::Kind::Outline: strokePolygon(it.points, it.lineWidth, it.color); break;
            case DrawItem::Kind::Sprite: {
                // The raster size is separate from the size on screen, and the texture is
                // stretched to w × h when copied. An item whose texture cannot be made is skipped.
                Cached* c = spriteTexture(it.name, it.rasterW, it.rasterH);
                if (!c) break;
                // The tint stays on the texture, which several items may share, so it is set again
                // before each copy.
                SDL_SetTextureColorMod(c->texture, byte(it.color.r), byte(it.color.g), byte(it.color.b));
                SDL_SetTextureAlphaMod(c->texture, byte(it.color.a));
                SDL_FRect dst{it.x, it.y, it.w, it.h};
                SDL_RenderCopyExF(renderer_, c->texture, nullptr, &dst, it.angle, nullptr, flip);
                break;
            }
            case DrawItem::Kind::Shape: {
                Cached* c = shapeTexture(it);
                if (!c) break;
                // Drawn at the texture's own size and on whole pixels, so the outlines are not
                // resampled.
                SDL_FRect dst{std::round(it.x), std::round(it.y), static_cast<float>(c->w), static_cast<float>(c->h)};
                SDL_RenderCopyF(renderer_, c->texture, nullptr, &dst);
                break;
            }
            case DrawItem::Kind::Text: {
                Cached* c = textTexture(it);
                if (!c) break;
                float tw = static_cast<float>(c->w), th = static_cast<float>(c->h);
                float x;
                // With a width, x is the left side of a box; without one, it is the anchor itself.
                // For x = 100 and a text 80 wide, a box of 200 puts it at 100, 220 or 160 for
                // left, right or centre, and no box at 100, 20 or 60.
                if (it.w > 0)
                    x = it.align == TextAlign::Left ? it.x : it.align == TextAlign::Right ? it.x + it.w - tw : it.x + (it.w - tw) * 0.5f;
                else
                    x = it.align == TextAlign::Left ? it.x : it.align == TextAlign::Right ? it.x - tw : it.x - tw * 0.5f;
                float y = it.y + (it.h - th) * 0.5f;
                SDL_SetTextureColorMod(c->texture, byte(it.color.r), byte(it.color.g), byte(it.color.b));
                SDL_SetTextureAlphaMod(c->texture, byte(it.color.a));
                // Upright text is moved to whole pixels to stay crisp; turned text is resampled
                // anyway and keeps its fractions.
                if (it.angle == 0) {
                    SDL_FRect dst{std::round(x), std::round(y), tw, th};
                    SDL_RenderCopyF(renderer_, c->texture, nullptr, &dst);
                } else {
                    // Turned about the label's anchor, where its object stands.
                    float ax = it.w > 0 ? it.x + it.w * 0.5f : it.x;
                    // SDL takes the pivot relative to the target's top left corner, and it may lie
                    // outside the text: in the right-aligned case above, ax is 200 and x is 220,
                    // so the pivot is at -20.
                    SDL_FPoint centre{ax - x, it.y + it.h * 0.5f - y};
                    SDL_FRect dst{x, y, tw, th};
                    SDL_RenderCopyExF(renderer_, c->texture, nullptr, &dst, it.angle, &centre, SDL_FLIP_NONE);
                }
                break;
            }
        }
    }
    // SDL may hold draw calls back in a batch; flushing carries them out, so an off-screen surface
    // has the picture when paint() returns.
    SDL_RenderFlush(renderer_);
    evict();
}

// With kKeepFrames at 120, a texture last used at paint 80 is kept at paint 200, and one from
// paint 79 goes. Over the limit, everything not drawn in this paint goes at once, however recent.
// erase() returns the next entry, so the loop advances itself only when it keeps one.
void Painter::evict() {
    bool over = textures_.size() > kMaxTextures;
    for (auto it = textures_.begin(); it != textures_.end();) {
        uint64_t age = frame_ - it->second.lastUsed;
        if (age > kKeepFrames || (over && age > 0)) {
            SDL_DestroyTexture(it->second.texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace vel
