#pragma once
// Pictures from data/sprites: their size in world units and their pixels at any resolution.
// Rasterising happens in memory (no window), so the headless runner and the physics layer's
// outline tracing see exactly the pixels the screen shows.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Math.h"

namespace vel {

/// Straight (not premultiplied) RGBA, 8 bits a channel, rows top to bottom.
struct RasterImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    bool empty() const { return width == 0 || height == 0; }
    uint8_t alpha(int x, int y) const { return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3]; }
};

/// The size an SVG file's root element declares in whole pixels (width="124" height="124"), read
/// from the file's start; {0, 0} when it declares none that way.
Vec2 declaredSvgSize(const std::filesystem::path& file);

struct RasterRequest {
    std::string name;
    int width = 0, height = 0;
};

class SpriteLibrary final : public Subsystem {
public:
    /// SVG units per world unit: a picture 100 units wide is one world unit wide.
    static constexpr float kSvgUnitsPerWorldUnit = 100.0f;

    explicit SpriteLibrary(Engine& engine);
    explicit SpriteLibrary(std::filesystem::path spritesDir);

    bool exists(const std::string& name) const;
    /// The picture's file.
    std::filesystem::path fileOf(const std::string& name) const { return path(name); }
    /// The picture's natural size in world units; {0, 0} when it is missing or unreadable.
    Vec2 size(const std::string& name);
    /// The picture drawn `width` × `height` pixels; empty when it is missing or unreadable. Cached.
    const RasterImage& raster(const std::string& name, int width, int height);
    /// Rasterises, on several threads at once, the pictures of `wanted` not cached yet (a first
    /// frame needs dozens); raster() then finds them.
    void prepare(const std::vector<RasterRequest>& wanted);
    /// The picture at its natural size times `pixelsPerUnit` / 100.
    const RasterImage& rasterAt(const std::string& name, float pixelsPerUnit);
    /// Forgets cached pixels (sizes stay), e.g. after the window changed size.
    void dropPixels() { pixels_.clear(); }
    /// Pictures rasterised in this process so far, by every library (for --stats: a picture
    /// rasterised frame after frame shows there).
    static uint64_t rasterisedCount();

private:
    std::filesystem::path path(const std::string& name) const { return dir_ / (name + ".svg"); }
    std::filesystem::path dir_;
    std::map<std::string, Vec2> sizes_;
    std::map<std::string, RasterImage> pixels_;  // key: name@WxH
};

}  // namespace vel
