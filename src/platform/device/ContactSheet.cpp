/*
 * Draws a folder of SVG sprites as one labelled grid and saves it. writeContactSheet lists and
 * sorts the files, opens the fonts, sizes the sheet from the file count and fills one cell per
 * file. A problem during setup ends the call at once, but a picture that fails only marks its cell
 * and joins a list that is reported after saving. The helpers draw straight into the same software
 * surface, so the order of calls decides what lies on top.
 */
#include "platform/device/ContactSheet.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/device/SdlHandles.h"

namespace vel {
namespace {

// 100 SVG units are one world unit; 60 px per world unit keeps a 1-unit crate readable and a sheet of
// eighty pictures under 2000 px wide.
constexpr float kPixelsPerSvgUnit = 0.6f;
constexpr int kColumns = 8;
constexpr int kCellWidth = 220;
constexpr int kPictureHeight = 170;  // room above the labels; larger pictures are shrunk into it
constexpr int kLabelHeight = 46;
constexpr int kCellHeight = kPictureHeight + kLabelHeight;
constexpr int kGap = 12;
constexpr int kMargin = 24;
constexpr int kHeaderHeight = 56;
constexpr int kCheckerSize = 10;

void setError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

bool readFile(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return static_cast<bool>(in) || in.eof();
}

// Width and height 0 rasterise at the picture's own size (1 px per SVG unit).
SurfacePtr rasterise(const std::string& svg, int width, int height) {
    // The stream reads svg's own memory without copying it, so the string must stay alive and
    // unchanged until the picture is loaded. An empty file gives no stream and ends up as a
    // picture that cannot load.
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    if (!rw) return nullptr;
    SurfacePtr s(IMG_LoadSizedSVG_RW(rw, width, height));
    SDL_RWclose(rw);
    return s;
}

void fillRect(SDL_Surface* dst, int x, int y, int w, int h, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Rect rect{x, y, w, h};
    SDL_FillRect(dst, &rect, SDL_MapRGB(dst->format, r, g, b));
}

// A faint checkerboard behind each picture shows what is transparent, and lets white overlays show.
void drawChecker(SDL_Surface* dst, int x, int y, int w, int h) {
    fillRect(dst, x, y, w, h, 0xE9, 0xE5, 0xDD);
    for (int cy = 0; cy < h; cy += kCheckerSize) {
        for (int cx = (cy / kCheckerSize) % 2 ? kCheckerSize : 0; cx < w; cx += 2 * kCheckerSize) {
            fillRect(dst, x + cx, y + cy, std::min(kCheckerSize, w - cx), std::min(kCheckerSize, h - cy),
                     0xDC, 0xD7, 0xCD);
        }
    }
}

// Draws `text` centred on `centreX` with its top at `top`, in `big` when it fits the cell, else in `small`.
void drawLabel(SDL_Surface* dst, TTF_Font* big, TTF_Font* small, const std::string& text, SDL_Color colour,
               int centreX, int top, int maxWidth) {
    int w = 0;
    int h = 0;
    TTF_Font* font = big;
    if (TTF_SizeUTF8(big, text.c_str(), &w, &h) == 0 && w > maxWidth) font = small;
    SurfacePtr label(TTF_RenderUTF8_Blended(font, text.c_str(), colour));
    if (!label) return;
    // A text too wide even in the small font loses the same amount on both sides: at 260 px in a
    // space of 216 it is drawn from pixel 22 on, 216 px wide, and stays centred.
    SDL_Rect src{std::max(0, (label->w - maxWidth) / 2), 0, std::min(label->w, maxWidth), label->h};
    SDL_Rect at{centreX - src.w / 2, top, src.w, src.h};
    SDL_BlitSurface(label.get(), &src, dst, &at);
}

std::string formatSize(float widthUnits, float heightUnits, bool shrunk) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f x %.2f%s", widthUnits, heightUnits, shrunk ? "  (shrunk)" : "");
    return buf;
}

}  // namespace

bool writeContactSheet(const std::string& spritesDir, const std::string& fontPath, const std::string& outPng,
                       std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> files;
    // Subfolders are not entered, and the extension must match in lower case. An error from
    // is_regular_file only skips that entry, because increment sets ec anew; the check after the
    // loop therefore sees failures to open or advance through the folder.
    for (fs::directory_iterator it(spritesDir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".svg") files.push_back(it->path());
    }
    if (ec) {
        setError(error, "cannot read the folder " + spritesDir + ": " + ec.message());
        return false;
    }
    if (files.empty()) {
        setError(error, "no .svg pictures in " + spritesDir);
        return false;
    }
    // The folder is listed in no fixed order, so without sorting the same sprites could land in
    // different cells from one run to the next.
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });

    TtfSession ttf;
    if (!ttf.ok()) {
        setError(error, std::string("cannot start the font system: ") + TTF_GetError());
        return false;
    }
    // The fonts are declared after ttf and so are destroyed before it. Keep that order: SDL_ttf
    // fonts have to be closed before the library shuts down.
    FontPtr nameFont(TTF_OpenFont(fontPath.c_str(), 15));
    FontPtr smallFont(TTF_OpenFont(fontPath.c_str(), 11));
    FontPtr titleFont(TTF_OpenFont(fontPath.c_str(), 22));
    if (!nameFont || !smallFont || !titleFont) {
        setError(error, "cannot open the font " + fontPath + ": " + TTF_GetError());
        return false;
    }

    const int count = static_cast<int>(files.size());
    const int rows = (count + kColumns - 1) / kColumns;
    // Eight columns give 48 + 1760 + 84 = 1892 px whatever the file count; only the height grows
    // with the rows.
    const int sheetW = 2 * kMargin + kColumns * kCellWidth + (kColumns - 1) * kGap;
    const int sheetH = 2 * kMargin + kHeaderHeight + rows * kCellHeight + (rows - 1) * kGap;
    SurfacePtr sheet(SDL_CreateRGBSurfaceWithFormat(0, sheetW, sheetH, 32, SDL_PIXELFORMAT_RGBA32));
    if (!sheet) {
        setError(error, std::string("cannot create the sheet: ") + SDL_GetError());
        return false;
    }
    fillRect(sheet.get(), 0, 0, sheetW, sheetH, 0xF6, 0xF3, 0xEC);

    const SDL_Color ink{0x2B, 0x23, 0x40, 0xFF};
    const SDL_Color muted{0x7A, 0x72, 0x86, 0xFF};
    const SDL_Color alert{0xF0, 0x44, 0x3A, 0xFF};
    char title[128];
    std::snprintf(title, sizeof title, "%d sprites   -   100 SVG units = 1 world unit = %d px", count,
                  static_cast<int>(std::lround(100 * kPixelsPerSvgUnit)));
    drawLabel(sheet.get(), titleFont.get(), titleFont.get(), title, ink, sheetW / 2, kMargin, sheetW);

    std::string failed;
    for (int i = 0; i < count; ++i) {
        const int cellX = kMargin + (i % kColumns) * (kCellWidth + kGap);
        const int cellY = kMargin + kHeaderHeight + (i / kColumns) * (kCellHeight + kGap);
        const std::string name = files[i].stem().string();
        drawChecker(sheet.get(), cellX, cellY, kCellWidth, kPictureHeight);

        std::string svg;
        SurfacePtr native;
        // This first pass only finds the picture's own size. The one that is drawn is rasterised
        // again from the SVG at its final size, which keeps edges sharper than scaling these
        // pixels.
        if (readFile(files[i], svg)) native = rasterise(svg, 0, 0);
        SurfacePtr picture;
        float fit = 1;
        if (native) {
            const float wantW = native->w * kPixelsPerSvgUnit;
            const float wantH = native->h * kPixelsPerSvgUnit;
            // The 1.0 stops small pictures from being enlarged, and the 8 leaves 4 px free on each
            // side. At 400 x 300 units a picture wants 240 x 180 px; 212 / 240 = 0.883 is the
            // smallest factor, so it is drawn at 212 x 159.
            fit = std::min({1.0f, (kCellWidth - 8) / wantW, (kPictureHeight - 8) / wantH});
            // At least 1 px, since a very thin picture could round to 0, which rasterise takes as
            // a request for the picture's own size.
            picture = rasterise(svg, std::max(1, static_cast<int>(std::lround(wantW * fit))),
                                std::max(1, static_cast<int>(std::lround(wantH * fit))));
        }
        if (!picture) {
            fillRect(sheet.get(), cellX, cellY, kCellWidth, kPictureHeight, 0xF8, 0xC8, 0xC4);
            drawLabel(sheet.get(), nameFont.get(), smallFont.get(), "cannot load", alert,
                      cellX + kCellWidth / 2, cellY + kPictureHeight / 2 - 9, kCellWidth - 8);
            failed += (failed.empty() ? "" : ", ") + files[i].filename().string();
        } else {
            SDL_Rect at{cellX + (kCellWidth - picture->w) / 2, cellY + (kPictureHeight - picture->h) / 2,
                        picture->w, picture->h};
            // Blending lets the checkerboard show through transparent parts; a plain copy would
            // overwrite it.
            SDL_SetSurfaceBlendMode(picture.get(), SDL_BLENDMODE_BLEND);
            SDL_BlitSurface(picture.get(), nullptr, sheet.get(), &at);
        }

        const int labelTop = cellY + kPictureHeight + 4;
        drawLabel(sheet.get(), nameFont.get(), smallFont.get(), name, ink, cellX + kCellWidth / 2, labelTop,
                  kCellWidth - 4);
        // Tests native rather than picture, so the size is still written when only the second
        // rasterising failed. It is the size before shrinking: 250 units read 2.50.
        if (native) {
            drawLabel(sheet.get(), smallFont.get(), smallFont.get(),
                      formatSize(native->w / 100.0f, native->h / 100.0f, fit < 1), muted,
                      cellX + kCellWidth / 2, labelTop + 22, kCellWidth - 4);
        }
    }

    // Saving comes before the check for failed pictures, so the sheet with its red cells exists
    // even when the call returns false. If saving itself fails, the error names only that.
    if (IMG_SavePNG(sheet.get(), outPng.c_str()) != 0) {
        setError(error, "cannot write " + outPng + ": " + IMG_GetError());
        return false;
    }
    if (!failed.empty()) {
        setError(error, "pictures that did not load: " + failed);
        return false;
    }
    return true;
}

}  // namespace vel
