// The player's stored files: the preferences store and the leaderboard, as the game opens them.
#include <string>

#include "FuzzTargets.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/services/LeaderboardService.h"

namespace fuzz {
namespace fs = std::filesystem;

namespace {
size_t warnings() {
    size_t n = 0;
    for (const vel::LogLine& l : vel::Log::lines()) n += l.level == vel::LogLevel::Warning;
    return n;
}
}  // namespace

// The input is prefs.json, then a NUL and prefs.json.bak when there is one; a main part of "-"
// stands for no main file at all.
int storeInput(const uint8_t* data, size_t size) {
    clearScratch();
    vel::Log::clear();
    std::string_view in(reinterpret_cast<const char*>(data), size);
    size_t nul = in.find('\0');
    std::string_view main = in.substr(0, nul);
    const bool hasMain = main != "-";
    const bool hasBackup = nul != std::string_view::npos;
    std::string_view backup = hasBackup ? in.substr(nul + 1) : std::string_view();
    const fs::path file = scratchDir() / "prefs.json", bak = scratchDir() / "prefs.json.bak";
    if (hasMain) writeBytes(file, main);
    if (hasBackup) writeBytes(bak, backup);

    vel::PrefsStore s;
    s.open(file);
    // Nothing the player had is thrown away: each file is where it was, or kept aside.
    auto keptSomewhere = [&](const fs::path& f, std::string_view bytes) {
        fs::path aside = f;
        aside += ".corrupt-1";
        return (fs::exists(f) && readBytes(f) == bytes) || (fs::exists(aside) && readBytes(aside) == bytes);
    };
    if (hasMain) FUZZ_CHECK(keptSomewhere(file, main), "the main file was lost");
    if (hasBackup) FUZZ_CHECK(keptSomewhere(bak, backup), "the backup was lost");
    // A recovery is on disk before open returns.
    if (!s.entries().empty()) FUZZ_CHECK(fs::exists(file), "a recovered store was not written back");

    // Whatever was loaded saves and loads back exactly, with the new key, and with no warning.
    const vel::PrefMap loaded = s.entries();
    s.setInt("fuzz", 1);
    FUZZ_CHECK(s.flush(), "the store could not be saved");
    vel::Log::clear();
    vel::PrefsStore back;
    back.open(file);
    FUZZ_CHECK(warnings() == 0, "a store we wrote reads as damaged");
    vel::PrefMap expected = loaded;
    expected["fuzz"] = 1;
    FUZZ_CHECK(back.entries() == expected, "a saved store did not load back the same");
    vel::Log::clear();
    return 0;
}

int leaderboardInput(const uint8_t* data, size_t size) {
    clearScratch();
    vel::Log::clear();
    const std::string in(reinterpret_cast<const char*>(data), size);
    const fs::path file = scratchDir() / "leaderboard.json";
    writeBytes(file, in);
    std::map<std::string, long> before;
    {
        vel::LocalLeaderboard lb(file);
        before = lb.scores();
        if (before.empty() && fs::exists(scratchDir() / "leaderboard.json.corrupt-1"))
            FUZZ_CHECK(readBytes(scratchDir() / "leaderboard.json.corrupt-1") == in, "a damaged file was not kept whole");
        lb.submitScore("com.tallowick.vellinorleaderboard", 7);
    }
    vel::Log::clear();
    vel::LocalLeaderboard again(file);
    FUZZ_CHECK(vel::Log::lines().empty(), "a leaderboard we wrote reads as damaged");
    for (const auto& [board, score] : before)
        FUZZ_CHECK(again.bestScore(board) >= score, "a score went down or was lost");
    FUZZ_CHECK(again.bestScore("com.tallowick.vellinorleaderboard") >= 7, "the submitted score was lost");
    vel::Log::clear();
    return 0;
}

}  // namespace fuzz
