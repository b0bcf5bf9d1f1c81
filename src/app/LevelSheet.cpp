/*
 * Builds one PNG that shows the game's numbered levels side by side, each as a captioned tile with
 * the parts of its solutions and its coins drawn on top. writeLevelSheet lists the levels with a
 * short-lived engine, then loads them one at a time in a LevelWorld, renders the level into a
 * tile, has overlay draw on that tile, and copies tile, caption and coin numbers to the sheet.
 * overlay reads the main camera and the solution holder from process-wide state, so it has to run
 * while that level's world is still alive. A level that fails leaves its reason on its tile and
 * its name in the final error, and the other levels are still drawn.
 */
#include "app/LevelSheet.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/LevelRun.h"
#include "core/LevelManager.h"
#include "level/LevelSolution.h"
#include "parts/Part.h"
#include "platform/Affine2.h"
#include "platform/DataError.h"
#include "platform/DataLoader.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/device/Painter.h"
#include "platform/device/Screenshot.h"
#include "platform/device/SdlHandles.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/render/Camera.h"

namespace app {

namespace fs = std::filesystem;
using vel::Vec2;

namespace {

using vel::FontPtr;
using vel::RendererPtr;
using vel::SurfacePtr;
using vel::TtfSession;

// A tile is the level on a 16:9 screen at half the checker's 1280 x 720, under a two-line caption.
constexpr int kTileW = 640;
constexpr int kTileH = 360;
// The caption holds the level and its idea from y + 2 and the goal from y + 30, which leaves 36
// pixels for the goal's two lines before the tile starts.
constexpr int kCaptionH = 66;
constexpr int kColumns = 4;
constexpr int kGap = 18;
constexpr int kMargin = 24;
constexpr int kHeaderH = 64;
constexpr float kCoinRing = 0.42f;  // world units around a coin's centre

struct Rgba {
    Uint8 r, g, b, a;
};
// From the palette (docs/art.md).
constexpr Rgba kInk{0x2B, 0x23, 0x40, 0xFF};
constexpr Rgba kWhite{0xFF, 0xFF, 0xFF, 0xFF};
constexpr Rgba kGold{0xFF, 0xC9, 0x3C, 0xFF};
constexpr Rgba kDarkGold{0xE0, 0x9B, 0x1A, 0xFF};
constexpr Rgba kCream{0xFF, 0xF6, 0xE5, 0xFF};
constexpr Rgba kAlert{0xF0, 0x44, 0x3A, 0xFF};

// Callers may pass null when they don't want the reason; the message is then dropped.
void setError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

SDL_Color sdl(Rgba c) { return {c.r, c.g, c.b, c.a}; }

// Strokes and fills as triangles, so lines have a width and soft-looking joins at any angle.
class Pen {
public:
    // Blending has to be on for the part fills, whose alpha is 0x50: without it they would replace
    // the level's picture instead of tinting it.
    explicit Pen(SDL_Renderer* r) : r_(r) { SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND); }

    // Cuts the polygon into a fan of triangles that all share p[0], so 5 points give 3 triangles.
    // That only covers the right area when the outline is convex; a concave one has to come in as
    // convex pieces. Fewer than 3 points draw nothing.
    void fillConvex(const std::vector<Vec2>& p, Rgba c) {
        if (p.size() < 3) return;
        std::vector<SDL_Vertex> v;
        for (size_t i = 1; i + 1 < p.size(); ++i)
            for (Vec2 q : {p[0], p[i], p[i + 1]}) v.push_back(vertex(q, c));
        draw(v);
    }
    // The circle is a polygon of 16 corners, enough for the few pixels of radius that joins and
    // badges need.
    void disc(Vec2 centre, float radius, Rgba c) {
        std::vector<Vec2> p;
        for (int i = 0; i < 16; ++i) {
            float a = static_cast<float>(i) * 6.2831853f / 16;
            p.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
        }
        fillConvex(p, c);
    }
    // Each segment becomes a rectangle of two triangles, and a disc of the same width on every
    // point rounds the ends and fills the wedge that two rectangles leave open at a corner. The
    // discs overlap the rectangles, so a see-through colour would show darker spots there; the
    // callers pass opaque ones.
    void stroke(const std::vector<Vec2>& p, bool closed, float width, Rgba c) {
        std::vector<SDL_Vertex> v;
        const size_t n = p.size();
        // A closed line has as many segments as points, the last one wrapping round to p[0]; an
        // open one has one fewer. The 1 is added to i rather than taken from n because n is
        // unsigned and may be 0.
        for (size_t i = 0; i + (closed ? 0 : 1) < n; ++i) {
            Vec2 a = p[i], b = p[(i + 1) % n];
            Vec2 d = b - a;
            float len = std::sqrt(d.x * d.x + d.y * d.y);
            // Two points on the same spot have no direction, and the next line would divide by
            // zero.
            if (len < 1e-3f) continue;
            // The segment's normal, half the width long. For a width of 5 and a segment going
            // right by 10, it is (0, 2.5), so the rectangle reaches 2.5 pixels to either side.
            Vec2 nrm{-d.y / len * width * 0.5f, d.x / len * width * 0.5f};
            for (Vec2 q : {a + nrm, b + nrm, b - nrm, a + nrm, b - nrm, a - nrm}) v.push_back(vertex(q, c));
        }
        draw(v);
        for (Vec2 q : p) disc(q, width * 0.5f, c);
    }

private:
    // The texture coordinate stays zero because draw passes no texture.
    static SDL_Vertex vertex(Vec2 q, Rgba c) { return {{q.x, q.y}, sdl(c), {0, 0}}; }
    void draw(const std::vector<SDL_Vertex>& v) {
        if (!v.empty()) SDL_RenderGeometry(r_, nullptr, v.data(), static_cast<int>(v.size()), nullptr, 0);
    }
    // Not owned: the renderer has to outlive the pen.
    SDL_Renderer* r_;
};

// World to the tile's pixels (origin top-left).
struct View {
    vel::Camera* camera = nullptr;
    // The camera's y grows upwards and a surface's grows downwards, hence the subtraction: a
    // screen y of 0 lands on the tile's bottom edge, 360.
    Vec2 pixel(Vec2 world) const {
        vel::Vec3 s = camera->worldToScreen({world.x, world.y, 0}, kTileW, kTileH);
        return {s.x, static_cast<float>(kTileH) - s.y};
    }
};

// The outlines and convex pieces of a part's colliders, in the world, as if it stood at `at` with
// the given flips: what the part covers when the solution puts it there.
struct Shape {
    // Outlines are for stroking and may be concave; pieces are convex, as Pen::fillConvex needs.
    std::vector<std::vector<Vec2>> outlines;
    std::vector<std::vector<Vec2>> pieces;
};

// Reads only the part's scale, shelf angle and collider and leaves the part itself where it is on
// the shelf, so one part can be drawn at several spots. The first collider found counts, in the
// order polygon, box, circle; a part with none of them gives an empty shape and nothing is drawn.
Shape placedShape(const parts::Part& part, const level::SolutionPlacement& p) {
    const float sx = part.scaleActive * (p.flipH ? -1.0f : 1.0f), sy = part.scaleActive * (p.flipV ? -1.0f : 1.0f);
    // A flip mirrors the part's angle too.
    const float angle = (p.flipH || p.flipV ? -1.0f : 1.0f) * part.shelfAngle() * 3.14159265f / 180.0f;
    vel::Affine2 m = vel::Affine2::compose(vel::Affine2::pose(p.at, angle), vel::Affine2{sx, 0, 0, sy, 0, 0});
    Shape out;
    const vel::GameObject& o = part.gameObject();
    // The collider's offset is added before the matrix, so it is scaled, flipped and turned along
    // with the shape.
    auto place = [&](const std::vector<Vec2>& local, Vec2 offset) {
        std::vector<Vec2> w;
        for (Vec2 q : local) w.push_back(m.apply(q + offset));
        return w;
    };
    if (const auto* poly = o.getComponent<vel::PolygonCollider2D>()) {
        for (const auto& path : poly->paths()) out.outlines.push_back(place(path, poly->offset()));
        for (const auto& piece : poly->pieces()) out.pieces.push_back(place(piece, poly->offset()));
        // A polygon that has pieces but no paths still gets a line: its pieces serve as outlines.
        if (poly->paths().empty()) out.outlines = out.pieces;
    } else if (const auto* box = o.getComponent<vel::BoxCollider2D>()) {
        Vec2 h = box->size() * 0.5f;
        out.outlines.push_back(place({{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}}, box->offset()));
        out.pieces = out.outlines;
    } else if (const auto* circle = o.getComponent<vel::CircleCollider2D>()) {
        std::vector<Vec2> ring;
        for (int i = 0; i < 32; ++i) {
            float a = static_cast<float>(i) * 6.2831853f / 32;
            ring.push_back({circle->radius() * std::cos(a), circle->radius() * std::sin(a)});
        }
        out.outlines.push_back(place(ring, circle->offset()));
        out.pieces = out.outlines;
    }
    return out;
}

// Draws the solutions' parts and the coins' rings over the tile; returns where each coin's
// number goes, in tile pixels.
std::vector<std::pair<int, Vec2>> overlay(vel::Engine& engine, SDL_Surface* tile) {
    std::vector<std::pair<int, Vec2>> labels;
    RendererPtr renderer(SDL_CreateSoftwareRenderer(tile));
    vel::Camera* camera = vel::Camera::main();
    if (!renderer || !camera) return labels;
    Pen pen(renderer.get());
    View view{camera};
    // Pixels per world unit: the orthographic size is half the height the camera shows. With a
    // size of 5 the 360 pixels cover 10 units, so it is 36, and a coin's ring has a radius of
    // about 15 pixels.
    const float ppu = static_cast<float>(kTileH) / (2 * camera->orthographicSize);

    vel::GameObject* manager = engine.find("Level Manager");
    core::LevelManager* lm = manager ? manager->getComponent<core::LevelManager>() : nullptr;
    vel::GameObject* holder = core::LevelManager::solution.get();
    const level::LevelSolution* data = holder ? holder->getComponent<level::LevelSolution>() : nullptr;
    // Without a manager or solution data the parts are left out, but the coins below still get
    // their rings.
    if (lm && data) {
        // The other solutions first, so the first one lies on top where they share a spot.
        for (size_t n = data->solutions.size(); n-- > 0;) {
            const level::SolutionEntry& s = data->solutions[n];
            const Rgba line = n == 0 ? kWhite : kGold;
            // Slots used up so far in this solution. It starts empty for each one, since each
            // solution is played from a full shelf.
            std::vector<int> taken;
            for (const level::SolutionPlacement& p : s.placements) {
                // A negative slot means that the placement only names its part, and the first slot
                // with that part not yet taken is used. With the same part in slots 1 and 3, the
                // first such placement gets 1 and the second 3. If none is left, the placement is
                // skipped.
                int slot = p.slot;
                if (slot < 0)
                    for (int i = 0; i < std::min(lm->parts, 10); ++i)
                        if (slotTemplate(*lm, i) == p.part && std::find(taken.begin(), taken.end(), i) == taken.end()) {
                            slot = i;
                            break;
                        }
                if (slot < 0) continue;
                taken.push_back(slot);
                const parts::Part* part = shelfPart(engine, *lm, slot);
                if (!part) continue;
                Shape shape = placedShape(*part, p);
                auto pixels = [&](const std::vector<Vec2>& w) {
                    std::vector<Vec2> px;
                    for (Vec2 q : w) px.push_back(view.pixel(q));
                    return px;
                };
                for (const auto& piece : shape.pieces) pen.fillConvex(pixels(piece), {line.r, line.g, line.b, 0x50});
                for (const auto& outline : shape.outlines) {
                    // Ink under a thinner coloured line leaves about 1.3 pixels of dark edge on
                    // each side, so the line shows on light and dark scenery alike.
                    pen.stroke(pixels(outline), true, 5.0f, kInk);
                    pen.stroke(pixels(outline), true, 2.4f, line);
                }
            }
        }
    }
    for (int i = 1; i <= 3; ++i) {
        vel::GameObject* coin = engine.find("Coin" + std::to_string(i) + "(Clone)");
        // A level may have fewer coins. The others keep their own numbers: without the second, the
        // labels are 1 and 3.
        if (!coin) continue;
        Vec2 at = view.pixel(coin->transform().position().xy());
        std::vector<Vec2> ring;
        for (int k = 0; k < 40; ++k) {
            float a = static_cast<float>(k) * 6.2831853f / 40;
            ring.push_back({at.x + kCoinRing * ppu * std::cos(a), at.y + kCoinRing * ppu * std::sin(a)});
        }
        pen.stroke(ring, true, 5.0f, kInk);
        pen.stroke(ring, true, 2.6f, kGold);
        // Up and to the right by 0.75 of the radius each way, about 1.06 radii from the centre, so
        // the number sits on the ring and leaves the coin in view.
        labels.push_back({i, {at.x + kCoinRing * ppu * 0.75f, at.y - kCoinRing * ppu * 0.75f}});
    }
    return labels;
}

// Overwrites the pixels, alpha included, with no blending.
void fillRect(SDL_Surface* dst, int x, int y, int w, int h, Rgba c) {
    SDL_Rect rect{x, y, w, h};
    SDL_FillRect(dst, &rect, SDL_MapRGBA(dst->format, c.r, c.g, c.b, c.a));
}

// One line of text with its top-left at (x, y), cut to `maxWidth`.
void text(SDL_Surface* dst, TTF_Font* font, const std::string& s, Rgba c, int x, int y, int maxWidth) {
    // SDL_ttf gives no surface for text without width, so an empty string is simply nothing to
    // draw.
    if (s.empty()) return;
    SurfacePtr label(TTF_RenderUTF8_Blended(font, s.c_str(), sdl(c)));
    if (!label) return;
    SDL_Rect src{0, 0, std::min(label->w, maxWidth), label->h};
    SDL_Rect at{x, y, src.w, src.h};
    SDL_BlitSurface(label.get(), &src, dst, &at);
}

// Text wrapped to `width`, at most two lines, with its top-left at (x, y).
void paragraph(SDL_Surface* dst, TTF_Font* font, const std::string& s, Rgba c, int x, int y, int width) {
    if (s.empty()) return;
    SurfacePtr label(TTF_RenderUTF8_Blended_Wrapped(font, s.c_str(), sdl(c), static_cast<Uint32>(width)));
    if (!label) return;
    // Wrapping sets no limit on the number of lines, so the copy stops after two line heights; a
    // longer goal would otherwise run into the tile below it.
    SDL_Rect src{0, 0, std::min(label->w, width), std::min(label->h, 2 * TTF_FontLineSkip(font))};
    SDL_Rect at{x, y, src.w, src.h};
    SDL_BlitSurface(label.get(), &src, dst, &at);
}

// A coin's number on a small gold disc, readable over any scenery.
void badge(SDL_Surface* dst, TTF_Font* font, int number, int cx, int cy) {
    RendererPtr r(SDL_CreateSoftwareRenderer(dst));
    if (r) {
        Pen pen(r.get());
        pen.disc({static_cast<float>(cx), static_cast<float>(cy)}, 10.5f, kInk);
        pen.disc({static_cast<float>(cx), static_cast<float>(cy)}, 8.5f, kDarkGold);
    }
    // Lets go of the renderer before the number is blitted straight onto the same surface.
    r.reset();
    SurfacePtr label(TTF_RenderUTF8_Blended(font, std::to_string(number).c_str(), sdl(kWhite)));
    if (!label) return;
    SDL_Rect at{cx - label->w / 2, cy - label->h / 2, label->w, label->h};
    SDL_BlitSurface(label.get(), nullptr, dst, &at);
}

// Level scenes are named by one to three digits: "7" and "042" pass, while "", "1000" and "Menu"
// do not.
bool isLevelName(const std::string& s) {
    return !s.empty() && s.size() <= 3 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Returns true only when the sheet is saved and no level had a problem. On false the PNG may still
// exist: failed levels are reported after it is written. Only vel::DataError is caught for a
// level; another exception ends the whole sheet.
bool writeLevelSheet(const fs::path& dataDir, const std::string& png, std::string* error) {
    std::vector<std::string> levels;
    {
        // The block ends this engine before the first LevelWorld sets up its own process-wide
        // state.
        vel::Engine probe({dataDir});
        for (const std::string& s : probe.buildOrder())
            if (isLevelName(s) && probe.loader().sceneExists(s)) levels.push_back(s);
    }
    if (levels.empty()) {
        setError(error, "no level scenes in " + (dataDir / "scenes").string());
        return false;
    }
    // Declared before the fonts so that it is destroyed after them: fonts have to be closed while
    // SDL_ttf is still running.
    TtfSession ttf;
    const std::string fontPath = vel::gameFontPath();
    if (!ttf.ok() || fontPath.empty()) {
        setError(error, std::string("cannot start the font system: ") + (ttf.ok() ? "no font installed" : TTF_GetError()));
        return false;
    }
    FontPtr title(TTF_OpenFont(fontPath.c_str(), 26)), big(TTF_OpenFont(fontPath.c_str(), 20)),
        small(TTF_OpenFont(fontPath.c_str(), 13)), number(TTF_OpenFont(fontPath.c_str(), 12));
    if (!title || !big || !small || !number) {
        setError(error, "cannot open the font " + fontPath + ": " + TTF_GetError());
        return false;
    }

    const int count = static_cast<int>(levels.size());
    const int columns = std::min(kColumns, count);
    // Rounds up, so 10 levels in 4 columns take (10 + 3) / 4 = 3 rows. The check for an empty list
    // above keeps columns from being 0.
    const int rows = (count + columns - 1) / columns;
    const int cellH = kCaptionH + kTileH;
    // Gaps lie only between cells, hence one fewer than the columns or rows. Ten levels give 48 +
    // 2560 + 54 = 2662 pixels across and 48 + 64 + 1278 + 36 = 1426 down.
    const int sheetW = 2 * kMargin + columns * kTileW + (columns - 1) * kGap;
    const int sheetH = 2 * kMargin + kHeaderH + rows * cellH + (rows - 1) * kGap;
    SurfacePtr sheet(SDL_CreateRGBSurfaceWithFormat(0, sheetW, sheetH, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!sheet) {
        setError(error, std::string("cannot create the sheet: ") + SDL_GetError());
        return false;
    }
    fillRect(sheet.get(), 0, 0, sheetW, sheetH, kCream);
    text(sheet.get(), title.get(), "Vellinor: " + std::to_string(count) + " levels at rest", kInk, kMargin, kMargin, sheetW);
    text(sheet.get(), small.get(),
         "White: where the first solution puts its parts. Amber: the other solutions. Gold rings: the coins, numbered.",
         kInk, kMargin, kMargin + 36, sheetW);

    std::string failed;
    for (int i = 0; i < count; ++i) {
        const int x = kMargin + (i % columns) * (kTileW + kGap);
        const int y = kMargin + kHeaderH + (i / columns) * (cellH + kGap);
        const std::string& level = levels[static_cast<size_t>(i)];
        // These outlive the world, which is gone at the end of the try block, so what the caption
        // and badges need is copied out here.
        std::string idea, goal, why;
        SurfacePtr tile;
        std::vector<std::pair<int, Vec2>> coins;
        try {
            LevelWorld world(dataDir, level);
            // A level whose intro stays closed over it is still rendered; the reason is printed
            // over its picture and the level counts as failed.
            if (!world.introError().empty()) why = world.introError();
            if (vel::GameObject* m = world.engine().find("Level Manager"))
                if (auto* lm = m->getComponent<core::LevelManager>()) goal = lm->goalText;
            if (vel::GameObject* s = core::LevelManager::solution.get())
                if (auto* ls = s->getComponent<level::LevelSolution>()) idea = ls->idea;
            std::string shotError;
            // The tile takes ownership of the returned surface. An earlier intro error is kept
            // over the screenshot's, as it came first.
            tile.reset(vel::renderOffscreen(world.engine(), kTileW, kTileH, &shotError));
            if (!tile && why.empty()) why = shotError;
            if (tile) coins = overlay(world.engine(), tile.get());
        } catch (const vel::DataError& e) {
            why = std::string("data error: ") + e.what();
        }
        text(sheet.get(), big.get(), level + (idea.empty() ? "" : "   " + idea), kInk, x, y + 2, kTileW);
        paragraph(sheet.get(), small.get(), goal, kInk, x, y + 30, kTileW);
        SDL_Rect at{x, y + kCaptionH, kTileW, kTileH};
        if (tile) {
            SDL_BlitSurface(tile.get(), nullptr, sheet.get(), &at);
            // Badges go on the sheet after the tile, so one near the tile's edge isn't cut off
            // there. Their positions are in tile pixels and need the cell's corner and the
            // caption's height added.
            for (const auto& [n, p] : coins)
                badge(sheet.get(), number.get(), n, x + static_cast<int>(std::lround(p.x)),
                      y + kCaptionH + static_cast<int>(std::lround(p.y)));
        } else {
            // A pale red block keeps the grid in place for a level without a picture.
            fillRect(sheet.get(), at.x, at.y, at.w, at.h, {0xF8, 0xC8, 0xC4, 0xFF});
        }
        if (!why.empty()) {
            text(sheet.get(), small.get(), why, kAlert, x + 8, y + kCaptionH + 8, kTileW - 16);
            failed += (failed.empty() ? "" : ", ") + level;
        }
    }
    // Saved before the failures are reported, so one bad level doesn't cost the sheet of the
    // others.
    if (IMG_SavePNG(sheet.get(), png.c_str()) != 0) {
        setError(error, "cannot write " + png + ": " + SDL_GetError());
        return false;
    }
    if (!failed.empty()) {
        setError(error, "the sheet is written, but these levels could not be drawn: " + failed);
        return false;
    }
    return true;
}

}  // namespace app
