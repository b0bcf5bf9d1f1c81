/*
 * Fills two maps, one of rendered effects and one of parsed tunes, and answers lookups by name
 * from them. load() reads the recipes on the calling thread, renders them on several, and collects
 * the results on the calling thread again. It builds both maps as locals and moves them into the
 * members last, so an exception leaves the earlier contents in place.
 */
#include "platform/audio/ClipLibrary.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

#include "platform/DataError.h"

namespace vel {

namespace fs = std::filesystem;

namespace {
// Directory order differs between machines: sort, so loads and their errors repeat exactly.
std::vector<fs::path> filesWithExtension(const fs::path& dir, const std::string& ext) {
    std::vector<fs::path> out;
    std::error_code ec;
    // With the error code a missing directory does not throw; it yields an empty list.
    if (!fs::is_directory(dir, ec)) return out;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().extension() == ext) out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}
}  // namespace

void ClipLibrary::load(const fs::path& dataDir) {
    std::map<std::string, SoundClip> effects;
    std::map<std::string, Tune> tunes;
    std::vector<SoundRecipe> recipes;
    for (const fs::path& p : filesWithExtension(dataDir / "sounds", ".json")) {
        std::string shown = "sounds/" + p.filename().string();
        recipes.push_back(loadSoundRecipe(p.string(), shown));
    }
    // Synthesis is most of the start-up's work: the recipes are rendered side by side (each on
    // its own, so the samples are the same however many threads there are).
    std::vector<SoundClip> clips(recipes.size());
    // The calling thread is one of the workers. Three recipes on 16 hardware threads give min(3,
    // 8) = 3, so two more threads are started. hardware_concurrency() may return 0, hence the
    // lower bound of 1.
    const unsigned workers = std::min<unsigned>(static_cast<unsigned>(recipes.size()),
                                                std::max(1u, std::min(8u, std::thread::hardware_concurrency())));
    std::atomic<size_t> next{0};
    std::vector<std::exception_ptr> failed(recipes.size());
    auto work = [&] {
        // Each fetch gives an index to one thread alone, so no two threads write the same element
        // of clips or failed and neither needs a lock.
        for (size_t i = next++; i < recipes.size(); i = next++) try {
                clips[i] = Synth::render(recipes[i]);
            } catch (...) {
                // An exception escaping a thread's function would end the process, so it is kept
                // under its recipe's index.
                failed[i] = std::current_exception();
            }
    };
    std::vector<std::thread> pool;
    for (unsigned i = 1; i < workers; ++i) pool.emplace_back(work);
    work();
    // Joining comes before rethrowing, because destroying a thread that is still joinable calls
    // std::terminate.
    for (std::thread& t : pool) t.join();
    // Scanning by index reports the first bad recipe in sorted file order, whichever thread failed
    // first.
    for (const std::exception_ptr& e : failed)
        if (e) std::rethrow_exception(e);
    for (size_t i = 0; i < recipes.size(); ++i) effects.emplace(recipes[i].name, std::move(clips[i]));
    for (const fs::path& p : filesWithExtension(dataDir / "music", ".txt")) {
        std::string shown = "music/" + p.filename().string();
        Tune t = loadNoteFile(p.string(), shown);
        // Relies on the effects being stored already, so that a tune can be checked against all of
        // them.
        if (effects.count(t.name))
            throw DataError(
                shown, "", "",
                "a sound (sounds/" + t.name + ".json) has the same name: clip names must be unique");
        tunes.emplace(t.name, std::move(t));
    }
    effects_ = std::move(effects);
    tunes_ = std::move(tunes);
}

const SoundClip* ClipLibrary::effect(const std::string& name) const {
    auto it = effects_.find(name);
    return it == effects_.end() ? nullptr : &it->second;
}

const Tune* ClipLibrary::tune(const std::string& name) const {
    auto it = tunes_.find(name);
    return it == tunes_.end() ? nullptr : &it->second;
}

double ClipLibrary::seconds(const std::string& name) const {
    if (const SoundClip* c = effect(name)) return c->seconds();
    if (const Tune* t = tune(name)) return t->seconds();
    return 0;
}

std::vector<std::string> ClipLibrary::effectNames() const {
    std::vector<std::string> out;
    for (auto& [name, clip] : effects_) out.push_back(name);
    return out;
}

std::vector<std::string> ClipLibrary::tuneNames() const {
    std::vector<std::string> out;
    for (auto& [name, tune] : tunes_) out.push_back(name);
    return out;
}

void ClipLibrary::require(const std::string& name, const std::string& file, const std::string& field) const {
    if (!contains(name))
        throw DataError(
            file, "", field,
            "no sound or tune named \"" + name + "\" (sounds/" + name + ".json or music/" + name + ".txt)");
}

}  // namespace vel
