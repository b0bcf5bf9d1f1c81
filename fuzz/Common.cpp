/*
 * Gives the fuzz targets a scratch folder for their inputs, a data folder made of links to the
 * shipped files, whole-file reading and writing, and a way to stop on a failed check. Both folders
 * are made on first use and noted in one list, which an exit handler walks to delete them.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "FuzzTargets.h"
#include "game/Registration.h"
#include "platform/Registry.h"

namespace fuzz {
namespace fs = std::filesystem;

// abort skips the exit handlers, so the folders of a failed run stay on disk.
void broken(const std::string& what) {
    std::fprintf(stderr, "fuzz: broken promise: %s\n", what.c_str());
    std::abort();
}

namespace {
// Folders this process made, removed when it exits normally. Never freed, so they outlive every
// static destructor that might still run.
std::vector<fs::path>* madeFolders = nullptr;

void removeMadeFolders() {
    std::error_code ec;
    for (const fs::path& p : *madeFolders) fs::remove_all(p, ec);
}

// The reference points into the vector and the next call may move it, so both callers copy the
// path at once.
const fs::path& made(fs::path p) {
    if (!madeFolders) {
        madeFolders = new std::vector<fs::path>;
        std::atexit(removeMadeFolders);
    }
    madeFolders->push_back(std::move(p));
    return madeFolders->back();
}
}  // namespace

const fs::path& scratchDir() {
    static const fs::path dir = [] {
        // Memory-backed when the machine has it: the store fsyncs every write.
        fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "vellinor-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) broken("cannot make a scratch folder");
        return fs::path(made(pattern));
    }();
    return dir;
}

void clearScratch() {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(scratchDir(), ec)) fs::remove_all(e.path(), ec);
}

void writeBytes(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) broken("cannot write " + file.string());
}

// A file that cannot be opened reads as empty, like one with no bytes.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

const fs::path& fuzzDataDir() {
    static const fs::path dir = [] {
        const fs::path shipped = VELLINOR_SOURCE_DATA_DIR;
        // A sibling of the scratch folder, as vellinor-fuzz-ab12CD-data beside
        // vellinor-fuzz-ab12CD, so clearScratch leaves it alone between inputs.
        fs::path d = made(scratchDir().parent_path() / (scratchDir().filename().string() + "-data"));
        fs::create_directories(d);
        for (const char* whole : {"sprites", "sounds", "music", "settings.json", "build-order.json"})
            fs::create_symlink(shipped / whole, d / whole);
        for (const char* folder : {"scenes", "templates", "animations"}) {
            // Real folders with a link per file, so a target can add files without touching the
            // shipped folders. Writing to a linked name would go through to the shipped file.
            fs::create_directories(d / folder);
            for (const fs::directory_entry& e : fs::directory_iterator(shipped / folder))
                fs::create_symlink(e.path(), d / folder / e.path().filename());
        }
        return d;
    }();
    return dir;
}

void registerTypesOnce() {
    static const bool done = [] {
        vel::registerEngineTypes(vel::registry());
        game::registerGameTypes(vel::registry());
        return true;
    }();
    (void)done;
}

}  // namespace fuzz
