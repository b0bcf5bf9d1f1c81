/*
 * Finds SVG pictures by name in one directory, works out their size in world units and turns them
 * into RGBA pixels in memory. Sizes and pixels are cached separately, pixels under a key of name,
 * width and height, and failures are cached like successes. raster() fills the pixel cache one
 * picture at a time, while prepare() fills it for a whole list using worker threads. Only the
 * rasterising itself runs on those threads; the caches are read and written by the calling thread
 * alone, without a lock.
 */
#include "platform/SpriteLibrary.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <fstream>
#include <thread>

#include "platform/AtomicFile.h"

namespace vel {

namespace {
// Takes over the surface: it is freed here even when the conversion fails. A null surface gives an
// empty image, so a loader's result can be passed in unchecked.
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
    // Copied row by row because a surface's pitch may be larger than width × 4, while the image's
    // rows are packed without gaps.
    for (int y = 0; y < conv->h; ++y)
        std::memcpy(&img.rgba[static_cast<size_t>(y) * conv->w * 4],
                    static_cast<const uint8_t*>(conv->pixels) + static_cast<size_t>(y) * conv->pitch,
                    static_cast<size_t>(conv->w) * 4);
    SDL_UnlockSurface(conv);
    SDL_FreeSurface(conv);
    return img;
}
// Atomic because prepare() rasterises on several threads at once.
std::atomic<uint64_t> rasterised{0};

RasterImage rasterize(const std::filesystem::path& file, int width, int height) {
    // Counts attempts, so a file that cannot be opened or drawn is counted as well.
    ++rasterised;
    RasterImage img;
    if (SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb")) {
        img = toRaster(IMG_LoadSizedSVG_RW(rw, width, height));
        // The SVG loader leaves the stream open, so it is closed here whether or not loading
        // worked.
        SDL_RWclose(rw);
    }
    return img;
}

// A whole number of pixels written as an attribute of the root element (width="124"); 0 when it
// is missing or anything else (a fraction, a unit), which only loading the picture can tell.
int wholeAttribute(std::string_view tag, std::string_view name) {
    for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
        // The name must follow white space to count as an attribute of its own: in
        // stroke-width="3" the "width" comes after a '-', and the search goes on.
        if (at == 0 || (tag[at - 1] != ' ' && tag[at - 1] != '\n' && tag[at - 1] != '\t')) continue;
        std::string_view rest = tag.substr(at + name.size());
        if (rest.substr(0, 2) != "=\"") continue;
        rest.remove_prefix(2);
        int v = 0;
        auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), v);
        // The number must run right up to the closing quote. "12.5" stops at the '.' and "124px"
        // at the 'p', so both give 0. The test for the end of the text comes before *end is read.
        if (ec != std::errc() || end == rest.data() + rest.size() || *end != '"' || v <= 0) return 0;
        return v;
    }
    return 0;
}
}  // namespace

Vec2 declaredSvgSize(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // Cut to the bytes really read. A file that could not be opened leaves nothing, so no tag is
    // found and the result is the empty size.
    head.resize(static_cast<size_t>(in.gcount()));
    size_t open = head.find("<svg");
    // A root tag that does not close within the bytes read counts as declaring no size, since an
    // attribute might be cut off.
    size_t close = open == std::string::npos ? std::string::npos : head.find('>', open);
    if (close == std::string::npos) return {};
    std::string_view tag(head.data() + open, close - open);
    int w = wholeAttribute(tag, "width"), h = wholeAttribute(tag, "height");
    if (w <= 0 || h <= 0) return {};
    return {static_cast<float>(w), static_cast<float>(h)};
}

uint64_t SpriteLibrary::rasterisedCount() { return rasterised.load(); }

SpriteLibrary::SpriteLibrary(Engine& engine) : dir_(engine.config().dataDir / "sprites") {}
SpriteLibrary::SpriteLibrary(std::filesystem::path spritesDir) : dir_(std::move(spritesDir)) {}

// Names holding a '/' are refused before the disk is asked. size(), raster() and prepare() all go
// through this test.
bool SpriteLibrary::exists(const std::string& name) const {
    return !name.empty() && name.find('/') == std::string::npos && fileExists(path(name));
}

Vec2 SpriteLibrary::size(const std::string& name) {
    auto it = sizes_.find(name);
    if (it != sizes_.end()) return it->second;
    Vec2 sz;
    if (exists(name)) {
        // The size the picture declares, read from its first line; else what loading it gives.
        Vec2 px = declaredSvgSize(path(name));
        // declaredSvgSize() gives both numbers or neither, so testing x is enough. The fallback
        // loads the whole picture just to measure it.
        if (px.x <= 0) {
            SDL_RWops* rw = SDL_RWFromFile(path(name).c_str(), "rb");
            if (SDL_Surface* s = rw ? IMG_LoadSVG_RW(rw) : nullptr) {
                px = {static_cast<float>(s->w), static_cast<float>(s->h)};
                SDL_FreeSurface(s);
            }
            if (rw) SDL_RWclose(rw);
        }
        // A picture 124 wide becomes 1.24 world units.
        sz = px / kSvgUnitsPerWorldUnit;
    }
    // A missing picture is remembered as well: its size stays zero in this library even if the
    // file appears later, as dropPixels() leaves sizes alone.
    sizes_[name] = sz;
    return sz;
}

const RasterImage& SpriteLibrary::raster(const std::string& name, int width, int height) {
    std::string key = name + "@" + std::to_string(width) + "x" + std::to_string(height);
    auto it = pixels_.find(key);
    if (it != pixels_.end()) return it->second;
    RasterImage img;
    if (exists(name) && width > 0 && height > 0) img = rasterize(path(name), width, height);
    // Failures are stored as empty images and not tried again until dropPixels(). References into
    // a std::map survive later insertions, so the returned one holds until dropPixels() or the
    // library's end.
    return pixels_.emplace(key, std::move(img)).first->second;
}

void SpriteLibrary::prepare(const std::vector<RasterRequest>& wanted) {
    struct Job {
        std::string key;
        std::filesystem::path file;
        int w, h;
        RasterImage img;
    };
    std::vector<Job> jobs;
    for (const RasterRequest& r : wanted) {
        std::string key = r.name + "@" + std::to_string(r.width) + "x" + std::to_string(r.height);
        if (pixels_.count(key) || !exists(r.name) || r.width <= 0 || r.height <= 0) continue;
        // Two jobs with one key would draw the same picture twice, as the cache cannot show what
        // is still queued.
        bool twice = std::any_of(jobs.begin(), jobs.end(), [&](const Job& j) { return j.key == key; });
        if (!twice) jobs.push_back({key, path(r.name), r.width, r.height, {}});
    }
    if (jobs.empty()) return;
    // Each picture on its own: the workers share nothing but the next job's number.
    const unsigned workers = std::min<unsigned>(static_cast<unsigned>(jobs.size()),
                                                std::max(1u, std::min(8u, std::thread::hardware_concurrency())));
    // Each next++ hands out a different index, so no two workers write the same job, and the
    // vector keeps its size while they run.
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < jobs.size(); i = next++) jobs[i].img = rasterize(jobs[i].file, jobs[i].w, jobs[i].h);
    };
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread is a worker too: three jobs on eight cores make two
    // threads plus the caller. An unknown core count, reported as 0, means one worker and no
    // threads.
    for (unsigned i = 1; i < workers; ++i) pool.emplace_back(work);
    work();
    // After the joins all images are complete, and the cache can be filled from this thread.
    for (std::thread& t : pool) t.join();
    for (Job& j : jobs) pixels_.emplace(std::move(j.key), std::move(j.img));
}

const RasterImage& SpriteLibrary::rasterAt(const std::string& name, float pixelsPerUnit) {
    Vec2 sz = size(name);
    // At least one pixel each way, so a very thin picture does not vanish at a low resolution. A
    // size of 1.24 at 50 pixels per unit gives 62.
    int w = std::max(1, static_cast<int>(std::lround(sz.x * pixelsPerUnit)));
    int h = std::max(1, static_cast<int>(std::lround(sz.y * pixelsPerUnit)));
    return raster(name, w, h);
}

}  // namespace vel
