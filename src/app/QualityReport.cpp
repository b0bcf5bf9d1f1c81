// The level checker's report (`--report FILE.md`) and the fingerprint that dates it.
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "app/LevelChecker.h"
#include "app/SolutionPlay.h"
#include "platform/AtomicFile.h"
#include "platform/JsonInput.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// Found wins listed per level in the report; the checker's own output lists them all.
constexpr size_t kFoundInReport = 5;

bool readBytes(const fs::path& file, std::string& out) {
    vel::FileRead r = vel::readWholeFile(file);
    out = r.content;
    return r.status == vel::FileRead::Ok;
}

void strings(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_string()) {
        out.insert(j.get<std::string>());
    } else if (j.is_array() || j.is_object()) {
        for (const auto& v : j) strings(v, out);
    }
}

// Every string of a data file that names a template is taken for a use of it: template fields
// ("part0", "cPanel") and instances alike.
void templatesUsed(const fs::path& dataDir, const std::string& text, std::set<std::string>& seen,
                   std::vector<std::string>& order) {
    std::set<std::string> names;
    try {
        strings(vel::parseJsonText(text), names);  // bounded nesting: `strings` recurses
    } catch (const vel::JsonInputError&) {
        return;  // the bytes alone date a file that does not parse
    }
    for (const std::string& n : names) {
        if (n.empty() || n.find('/') != std::string::npos || seen.count(n)) continue;
        std::error_code ec;
        if (!fs::is_regular_file(dataDir / "templates" / (n + ".json"), ec)) continue;
        seen.insert(n);
        order.push_back(n);
    }
}

std::string cell(std::string s) {
    for (size_t at = s.find('|'); at != std::string::npos; at = s.find('|', at + 2)) s.replace(at, 1, "\\|");
    return s.empty() ? "-" : s;
}

}  // namespace

std::string plainGoal(const std::vector<LevelResult>& results) {
    int late = 0, plain = 0;
    for (const LevelResult& r : results)
        if (std::atoi(r.level.c_str()) >= 5) {
            ++late;
            if (r.plainCoins && *r.plainCoins <= 2) ++plain;
        }
    if (late == 0) return "no level from 5 on to need a plain solution";
    return std::to_string(plain) + " of " + std::to_string(late) + " levels from 5 on have a plain solution that clears with at most two coins (goal: half): " +
           (2 * plain >= late ? "met" : "NOT MET");
}

std::string levelFingerprint(const fs::path& dataDir, const std::string& level) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a, 64 bits
    auto add = [&h](const std::string& s) {
        for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
        h = (h ^ 0xFF) * 1099511628211ull;
    };
    std::string text;
    add("scene " + level);
    if (readBytes(dataDir / "scenes" / (level + ".json"), text)) add(text);
    std::set<std::string> seen;
    std::vector<std::string> order;
    templatesUsed(dataDir, text, seen, order);
    // Templates in other templates (a part's frames and buttons), breadth first; then in name order.
    for (size_t i = 0; i < order.size(); ++i) {
        std::string t;
        if (readBytes(dataDir / "templates" / (order[i] + ".json"), t)) templatesUsed(dataDir, t, seen, order);
    }
    for (const std::string& name : seen) {
        std::string t;
        readBytes(dataDir / "templates" / (name + ".json"), t);
        add("template " + name);
        add(t);
    }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

std::string reportCommand(const CheckOptions& o) {
    std::string s = "build/release/vellinor --check-levels";
    for (const std::string& l : o.levels) s += " " + l;
    s += " --jitter " + std::to_string(o.jitter) + " --shortcuts " + std::to_string(o.shortcuts);
    if (o.seed != 1) s += " --seed " + std::to_string(o.seed);
    return s + " --report " + o.report;
}

bool writeReport(const fs::path& dataDir, const CheckOptions& o, const std::vector<LevelResult>& results,
                 std::string& error) {
    std::ostringstream md;
    int passed = 0;
    double game = 0, wall = 0;
    for (const LevelResult& r : results) {
        passed += r.ok ? 1 : 0;
        game += r.gameSeconds;
        wall += r.wallSeconds;
    }
    md << "# Level quality\n\n"
       << "Written by the level checker; do not edit. After changing a level, run from the repository's root:\n\n"
       << "    " << reportCommand(o) << "\n\n"
       << "A test fails while this file is older than the levels it lists (the fingerprints at the end).\n\n"
       << "Seed " << o.seed << ". Jitter: each solution played " << o.jitter << " times with every placement moved up to "
       << formatNumber(kJitterReach) << " in x and y, and parts that turn turned up to " << formatNumber(kJitterTurn)
       << " degrees; goals: at least " << static_cast<int>(kJitterWinGoal * 100)
       << " % of the runs whose drops were all taken clear, at most " << static_cast<int>(kJitterRefusedLimit * 100)
       << " % of the runs have a drop refused. Shortcuts: " << o.shortcuts
       << " attempts per level, each a random subset of the shelf at random spots the game takes, randomly flipped;"
       << " goal: no win with fewer parts than the level's smallest solution unless the level accepts it.\n\n"
       << passed << " of " << results.size() << " levels pass; " << plainGoal(results) << "; " << static_cast<long>(game + 0.5)
       << " s of game time, " << formatNumber(wall) << " s of wall time on one job.\n\n";
    md << "| Level | Check | Idea | Parts | Jitter wins | Three-coin share | Plain solution coins | Shortcuts found |"
          " Screen shapes passed | Game s | Wall s |\n"
       << "|---|---|---|---|---|---|---|---|---|---|---|\n";
    for (const LevelResult& r : results) {
        std::string parts;
        for (size_t i = 0; i < r.parts.size(); ++i) parts += (i ? ", " : "") + r.parts[i];
        std::string shortcuts = std::to_string(r.shortcutsFound);
        if (r.shortcutsAccepted > 0) shortcuts += " (" + std::to_string(r.shortcutsAccepted) + " accepted)";
        if (r.otherWins > 0) shortcuts += "; " + std::to_string(r.otherWins) + " other wins";
        md << "| " << r.level << " | " << (r.ok ? "PASS" : "FAIL") << " | " << cell(r.idea) << " | " << cell(parts) << " | "
           << cell(r.jitterText) << " | "
           << (r.threeCoinShare ? std::to_string(static_cast<int>(*r.threeCoinShare * 100 + 0.5)) + " %" : "-") << " | "
           << (r.plainCoins ? std::to_string(*r.plainCoins) : "-") << " | " << shortcuts << " | " << cell(r.screenShapes)
           << " | " << static_cast<long>(r.gameSeconds + 0.5) << " | " << formatNumber(r.wallSeconds) << " |\n";
    }
    md << "\nJitter wins: per solution, clears among the runs whose drops were all taken, and the runs with a drop refused."
          " Three-coin share: of all jittered clears of the level. Plain solution coins: the fewest coins a solution"
          " clears with, when under three. Shortcuts found: wins with fewer parts than every solution; other wins use"
          " as many parts as a solution, or more.\n";

    bool anyNotes = false;
    for (const LevelResult& r : results) {
        if (r.problems.empty() && r.found.empty()) continue;
        if (!anyNotes) md << "\n## What the checker saw\n";
        anyNotes = true;
        md << "\nLevel " << r.level << ":\n\n";
        for (const std::string& p : r.problems) md << "- " << p << "\n";
        for (size_t i = 0; i < r.found.size() && i < kFoundInReport; ++i) md << "- found: " << r.found[i] << "\n";
        if (r.found.size() > kFoundInReport)
            md << "- and " << r.found.size() - kFoundInReport << " more wins (the checker's output lists them)\n";
    }
    md << "\n";
    for (const LevelResult& r : results)
        md << "<!-- fingerprint " << r.level << " " << levelFingerprint(dataDir, r.level) << " -->\n";

    std::string why = vel::writeFileAtomically(o.report, md.str());
    if (!why.empty()) {
        error = "cannot write the report " + o.report + ": " + why;
        return false;
    }
    return true;
}

}  // namespace app
