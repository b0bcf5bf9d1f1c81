// Runs fuzz targets over saved inputs without libFuzzer: `vellinor_fuzz TARGET PATH...` feeds
// every file under each PATH (in name order) to TARGET. CTest runs each target over its corpus.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "FuzzTargets.h"

namespace {

// Pairs the name typed as the first argument with the function that takes one input's bytes.
struct Target {
    const char* name;
    int (*run)(const uint8_t*, size_t);
};

// Every target, in one list.
const Target kTargets[] = {
    {"store", fuzz::storeInput},       {"leaderboard", fuzz::leaderboardInput}, {"settings", fuzz::settingsInput},
    {"scene", fuzz::sceneInput},       {"script", fuzz::scriptInput},           {"notes", fuzz::notesInput},
    {"recipe", fuzz::recipeInput},     {"animation", fuzz::animationInput},     {"outline", fuzz::outlineInput},
};

}  // namespace

int main(int argc, char** argv) {
    const Target* target = nullptr;
    for (const Target& t : kTargets)
        if (argc > 1 && std::strcmp(argv[1], t.name) == 0) target = &t;
    // target is still null when the name is absent or unknown, and argc below 3 means no path was
    // given. The usage text takes its names from the table, so a new entry shows up there by
    // itself.
    if (!target || argc < 3) {
        std::fprintf(stderr, "usage: vellinor_fuzz TARGET FILE-OR-FOLDER...\ntargets:");
        for (const Target& t : kTargets) std::fprintf(stderr, " %s", t.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    namespace fs = std::filesystem;
    std::vector<fs::path> inputs;
    for (int i = 2; i < argc; ++i) {
        fs::path p = argv[i];
        if (fs::is_directory(p)) {
            // Links to files count as regular files here, but linked folders are not entered.
            for (const fs::directory_entry& e : fs::recursive_directory_iterator(p))
                if (e.is_regular_file()) inputs.push_back(e.path());
        } else if (fs::is_regular_file(p)) {
            inputs.push_back(p);
        } else {
            std::fprintf(stderr, "vellinor_fuzz: no such file or folder %s\n", argv[i]);
            return 2;
        }
    }
    // Folder iteration has no set order; sorting the joined list makes runs repeatable.
    std::sort(inputs.begin(), inputs.end());
    // An empty corpus is an error, so a wrong folder cannot pass as a run where all held.
    if (inputs.empty()) {
        std::fprintf(stderr, "vellinor_fuzz: no inputs for %s\n", target->name);
        return 2;
    }
    for (const fs::path& p : inputs) {
        std::string bytes = fuzz::readBytes(p);
        // The result is ignored: a failed check aborts inside run, so reaching the final message
        // means the inputs held.
        target->run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("vellinor_fuzz: %s: %zu inputs, all held\n", target->name, inputs.size());
    return 0;
}
