/*
 * Finds the folders the game reads from and writes to, and on Android first copies the packed
 * files out of the APK. The copy is driven by an index that doubles as the mark of a finished
 * copy: it is removed first and written last, and an identical one on disk means there is nothing
 * to do. Reading goes through a callback, so the copying does not depend on where the bundle is
 * kept.
 */
#include "platform/device/PhoneFiles.h"

#include <SDL.h>

#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/AtomicFile.h"

namespace vel {

namespace fs = std::filesystem;

namespace {

// Accepts data/a.json, but refuses /a, ../a, a/./b and a/, whose trailing slash yields an empty
// last part.
bool safeRelative(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return false;
    for (const fs::path& part : fs::path(path))
        if (part == ".." || part == "." || part.empty()) return false;
    return true;
}

// Errors from creating the folder or opening the file are not checked on the spot: a stream that
// failed stays failed, so the flush at the end reports them all.
bool writeAll(const fs::path& file, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

}  // namespace

bool unpackBundle(const BundleReader& read, const fs::path& into, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::optional<std::string> index = read(kBundleIndex);
    if (!index) return fail(std::string("the packed files have no ") + kBundleIndex);
    FileRead present = readWholeFile(into / kBundleIndex);
    if (present.status == FileRead::Ok && present.content == *index) return true;  // unpacked before

    // The old index goes first: from here until the new one is written, the copy counts as unfinished.
    std::error_code ec;
    fs::remove(into / kBundleIndex, ec);
    std::istringstream lines(*index);
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
        ++n;
        if (line.empty()) continue;
        size_t space = line.find(' ');
        std::string path = space == std::string::npos ? "" : line.substr(space + 1);
        // The first space must follow exactly 64 characters. A line without a space has an empty
        // path and is refused as well.
        if (space != 64 || !safeRelative(path))
            return fail(std::string(kBundleIndex) + " line " + std::to_string(n) + " is not \"<sha256> <relative path>\"");
        std::optional<std::string> bytes = read(path);
        if (!bytes) return fail("cannot read the packed file " + path);
        if (!writeAll(into / path, *bytes)) return fail("cannot write " + (into / path).string());
    }
    // Reached only when every listed file was written; any earlier return leaves no index, so the
    // next call copies again.
    if (!writeAll(into / kBundleIndex, *index)) return fail("cannot write " + (into / kBundleIndex).string());
    return true;
}

fs::path packedDataDir(std::string* error) {
#if defined(__ANDROID__)
    const char* internal = SDL_AndroidGetInternalStoragePath();
    if (!internal) {
        if (error) *error = std::string("no internal storage: ") + SDL_GetError();
        return {};
    }
    // SDL_RWFromFile reads a relative path from the APK's assets.
    BundleReader fromAssets = [](const std::string& path) -> std::optional<std::string> {
        SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
        if (!rw) return std::nullopt;
        size_t size = 0;
        // The last argument makes SDL close the stream, also when loading fails.
        void* bytes = SDL_LoadFile_RW(rw, &size, 1);
        if (!bytes) return std::nullopt;
        // Built with the size, so zero bytes in binary files are kept.
        std::string out(static_cast<const char*>(bytes), size);
        SDL_free(bytes);
        return out;
    };
    fs::path bundle = fs::path(internal) / "bundle";
    if (!unpackBundle(fromAssets, bundle, error)) return {};
    return bundle / "data";
#else
    char* base = SDL_GetBasePath();
    fs::path dir = base ? fs::path(base) / "data" : fs::path();
    SDL_free(base);
    std::error_code ec;
    // A data folder counts only if this file is in it.
    if (!dir.empty() && fs::exists(dir / "build-order.json", ec)) return dir;
    if (error) *error = "no data folder beside the program";
    return {};
#endif
}

fs::path phoneUserDir() {
    char* pref = SDL_GetPrefPath("tallowick", "vellinor");
    fs::path dir = pref ? fs::path(pref) : fs::path();
    SDL_free(pref);
    return dir;
}

}  // namespace vel
