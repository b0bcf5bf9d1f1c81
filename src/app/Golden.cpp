/*
 * Guards how levels play by comparing their solutions' runs with stored hashes. Both commands pick
 * levels through goldenLevels and play them through playSolutions, which boils each run down to
 * its clear step, coins, final hash and a trace of hashes along the way. checkGolden reads the
 * stored file with parseGolden and reports where a run first departs from it; acceptGolden writes
 * the new runs with goldenJson and tells what changed. The writer and the reader must change
 * together, since parseGolden refuses keys it does not know.
 */
#include "app/Golden.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <ostream>

#include "app/ReplayPlay.h"
#include "app/RunWatch.h"
#include "level/LevelSolution.h"
#include "platform/AtomicFile.h"
#include "platform/DataError.h"
#include "platform/DataLoader.h"
#include "platform/Engine.h"

namespace app {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Written to each file and required on reading, so raising it makes the existing files unreadable
// until they are accepted again.
constexpr int kFormat = 1;
constexpr size_t kMaxBytes = 1 << 20;
// The message in parseGolden spells this number out, so change both.
constexpr size_t kMaxSolutions = 100;

// The callers of parseGolden catch ReplayError, so a malformed file becomes a result for that one
// level and the other levels still run.
[[noreturn]] void fail(const std::string& why) { throw ReplayError(why); }

std::string note(const GoldenRun& r) { return r.note.empty() ? "" : " (" + r.note + ")"; }

GoldenRun fromReplay(const Replay& r, const std::string& noteText) {
    return {noteText, r.clear, r.coins, r.hash, r.trace};
}

std::string summary(const GoldenRun& r) {
    return "clears at step " + std::to_string(r.clear) + " with " + std::to_string(r.coins) + " coin" +
           (r.coins == 1 ? "" : "s") + ", hash " + hashText(r.hash);
}

// The first run step whose hash differs, or -1 when the runs are the same.
int firstDifference(const GoldenRun& now, const GoldenRun& was) {
    // A run that clears sooner has a shorter trace, so only the part both have is compared; the
    // clear steps settle the rest.
    const size_t common = std::min(now.trace.size(), was.trace.size());
    for (size_t i = 0; i < common; ++i)
        if (now.trace[i] != was.trace[i]) return RunWatch::kTraceEvery * static_cast<int>(i + 1);
    // The traces agree as far as both go, so the runs part where the earlier one ends: clears at
    // 470 and 500 give 470.
    if (now.clear != was.clear) return std::min(now.clear, was.clear);
    // With the clear step equal too, only the hash at the clear or the coins can differ, and that
    // shows at the clear itself. A clear is at least 1, so -1 stays free to mean no difference.
    return now.hash != was.hash || now.coins != was.coins ? now.clear : -1;
}

std::string differenceText(int step) {
    std::string s = "the run differs from step " + std::to_string(step) + " on";
    // The last traced step before this one. With K for kTraceEvery, a difference at 3K gives 2K as
    // the last step known to agree, and one at K gives 0, so nothing is added.
    const int before = (step - 1) / RunWatch::kTraceEvery * RunWatch::kTraceEvery;
    if (before > 0) s += " (step " + std::to_string(before) + " is still the same)";
    return s;
}

// Every solution of the level as it plays now; false with the reason when one cannot be played.
// With `replays`, each one's replay is played too and must be the same run, to the bit.
bool playSolutions(const fs::path& dataDir, const std::string& level, std::vector<GoldenRun>& runs, std::string& error,
                   std::vector<std::string>* replays = nullptr) {
    std::vector<level::SolutionEntry> solutions;
    try {
        // A level whose data cannot be read gives an error text, so the caller can go on to the
        // next level. The try covers this call alone: a DataError from the recording or the replay
        // below would leave the whole command and be reported by runApp.
        solutions = levelSolutions(dataDir, level);
    } catch (const vel::DataError& e) {
        error = std::string("data error: ") + e.what();
        return false;
    }
    if (solutions.empty()) {
        error = "the level has no solutions (its \"Solution\" object, docs/data-format.md)";
        return false;
    }
    for (size_t i = 0; i < solutions.size(); ++i) {
        Replay r;
        std::string why;
        if (!recordPlacements(dataDir, level, solutions[i], r, why)) {
            error = "solution " + std::to_string(i + 1) + ": " + why;
            // Runs recorded before the failure stay in `runs`; both callers ignore the list when
            // this returns false.
            return false;
        }
        // Runs are added in the order of the level's solutions, which lets the callers match them
        // to the stored ones by index.
        runs.push_back(fromReplay(r, solutions[i].note));
        // acceptGolden passes no list and skips this second playing.
        if (!replays) continue;
        try {
            ReplayVerdict v = replayHeadless(dataDir, r);
            if (!v.same(r))
                replays->push_back("solution " + std::to_string(i + 1) + ": its replay does not play the same run: " +
                                   describeVerdict(r, v));
        } catch (const ReplayError& e) {
            replays->push_back("solution " + std::to_string(i + 1) + ": its replay cannot be played: " + e.what());
        }
    }
    return true;
}

}  // namespace

fs::path goldenPath(const fs::path& dataDir, const std::string& level) { return dataDir / "golden" / (level + ".json"); }

std::vector<std::string> goldenLevels(const fs::path& dataDir, const std::vector<std::string>& names, std::ostream& out,
                                    bool& bad) {
    // Built only to read the build order and ask which scenes exist; no scene is loaded in it.
    vel::Engine probe({dataDir});
    std::vector<std::string> levels;
    bad = false;
    if (names.empty()) {
        // With no names given, a level is a build order entry of one to three digits that has a
        // scene: "7" and "012" count, "1000" and "Menu" do not.
        for (const std::string& s : probe.buildOrder())
            if (!s.empty() && s.size() <= 3 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                probe.loader().sceneExists(s))
                levels.push_back(s);
        if (levels.empty()) {
            out << "vellinor: no level scenes in " << (dataDir / "scenes").string() << "\n";
            bad = true;
        }
        return levels;
    }
    // Names given by hand need a scene but not digits. One unknown name drops the whole list, so a
    // typing error stops the command before any level is played or written.
    for (const std::string& s : names) {
        if (!probe.loader().sceneExists(s)) {
            out << "vellinor: no level scene named \"" << s << "\" in " << (dataDir / "scenes").string() << "\n";
            bad = true;
            return {};
        }
    }
    return names;
}

std::string goldenJson(const GoldenFile& f) {
    // The text is put together by hand to fix its layout, with each trace hash on its own line, so
    // a diff shows from which step a run changed. Strings still go through dump() to be quoted and
    // escaped.
    std::string s = "{\n  \"format\": " + std::to_string(kFormat) + ",\n  \"level\": " + json(f.level).dump() + ",\n";
    s += "  \"comment\": " +
         json("Where every body stands while the level's solutions run: a hash every " +
              std::to_string(RunWatch::kTraceEvery) + " physics steps from the start press, and at the clear. "
              "Written by `vellinor --accept-golden " + f.level + "`; a change here is a change in how the level plays.")
             .dump() +
         ",\n";
    s += "  \"solutions\": [";
    for (size_t i = 0; i < f.solutions.size(); ++i) {
        const GoldenRun& r = f.solutions[i];
        // The comma goes in front of each run but the first, so none is left after the last.
        s += i ? ",\n    {" : "\n    {";
        s += "\"note\": " + json(r.note).dump() + ", \"clear\": " + std::to_string(r.clear) +
             ", \"coins\": " + std::to_string(r.coins) + ", \"hash\": \"" + hashText(r.hash) + "\",\n     \"trace\": [";
        for (size_t k = 0; k < r.trace.size(); ++k)
            s += std::string(k ? ",\n       " : "\n       ") + "\"" + hashText(r.trace[k]) + "\"";
        // An empty trace, from a clear too early for a first sample, closes on the same line as
        // [].
        s += r.trace.empty() ? "]}" : "\n     ]}";
    }
    s += f.solutions.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return s;
}

GoldenFile parseGolden(const std::string& text) {
    // Size and nesting are limited before the parser sees the text. The format itself goes four
    // deep: the file, its solutions, a run and its trace.
    if (text.size() > kMaxBytes) fail("larger than a golden file is (" + std::to_string(text.size()) + " bytes)");
    checkNesting(text, 6);
    GoldenFile f;
    try {
        json j = json::parse(text);
        // A missing format reads as 0 and is refused like a wrong one.
        if (!j.is_object() || j.value("format", 0) != kFormat) fail("not a golden file of format " + std::to_string(kFormat));
        for (const auto& [key, value] : j.items())
            if (key != "format" && key != "level" && key != "comment" && key != "solutions") fail("unknown key \"" + key + "\"");
        f.level = j.at("level").get<std::string>();
        const json& list = j.at("solutions");
        if (!list.is_array() || list.size() > kMaxSolutions) fail("\"solutions\" must be a list of at most 100 runs");
        for (size_t i = 0; i < list.size(); ++i) {
            const json& s = list[i];
            const std::string where = "solutions[" + std::to_string(i) + "]";
            if (!s.is_object()) fail(where + ": expected a run {\"clear\": ...}");
            for (const auto& [key, value] : s.items())
                if (key != "note" && key != "clear" && key != "coins" && key != "hash" && key != "trace")
                    fail(where + ": unknown key \"" + key + "\"");
            GoldenRun r;
            r.note = s.value("note", std::string());
            // at() and get() throw when a key is absent or has the wrong type, and the catch below
            // turns that into a ReplayError. In a run, only the note may be left out.
            r.clear = s.at("clear").get<int>();
            r.coins = s.at("coins").get<int>();
            // This must come before the trace check, whose sum relies on a clear of at least 1.
            if (r.clear < 1 || r.clear > 90000 || r.coins < 0 || r.coins > 3) fail(where + ": clear or coins out of range");
            if (!parseHash(s.at("hash").get<std::string>(), r.hash)) fail(where + ".hash: expected 16 hex digits");
            const json& trace = s.at("trace");
            // One hash belongs to each multiple of kTraceEvery strictly before the clear. With K
            // for that interval, a clear at 2K needs (2K - 1) / K = 1 hash, and one at 2K + 1
            // needs 2, because the clear has its own hash.
            if (!trace.is_array() || trace.size() != static_cast<size_t>((r.clear - 1) / RunWatch::kTraceEvery))
                fail(where + ".trace: expected a hash every " + std::to_string(RunWatch::kTraceEvery) + " steps before the clear");
            for (const json& h : trace) {
                uint64_t v = 0;
                if (!h.is_string() || !parseHash(h.get<std::string>(), v)) fail(where + ".trace: expected 16 hex digits");
                r.trace.push_back(v);
            }
            f.solutions.push_back(std::move(r));
        }
    } catch (const json::exception& e) {
        fail(std::string("not a golden file: ") + e.what());
    }
    return f;
}

int checkGolden(const fs::path& dataDir, const std::vector<std::string>& names, std::ostream& out) {
    bool bad = false;
    std::vector<std::string> levels = goldenLevels(dataDir, names, out, bad);
    if (bad) return 2;
    int failed = 0;
    for (const std::string& level : levels) {
        const fs::path file = goldenPath(dataDir, level);
        const std::string shown = "data/golden/" + level + ".json";
        // Each stage below runs only while this list is empty: a missing, unreadable or malformed
        // file is reported without playing the level, and runs are compared only when all of them
        // and their replays went well.
        std::vector<std::string> problems;
        GoldenFile golden;
        vel::FileRead read = vel::readWholeFile(file);
        if (read.status != vel::FileRead::Ok) {
            problems.push_back(read.status == vel::FileRead::Missing
                                   ? "no golden hashes: " + shown + " is missing (write it with `vellinor --accept-golden " + level + "`, then commit it)"
                                   : "cannot read " + file.string() + ": " + read.error);
        } else {
            try {
                golden = parseGolden(read.content);
                // The level name inside must match as well, which catches a file copied or renamed
                // from another level.
                if (golden.level != level) problems.push_back(shown + " is the golden file of level \"" + golden.level + "\"");
            } catch (const ReplayError& e) {
                problems.push_back(shown + ": " + e.what());
            }
        }
        std::vector<GoldenRun> now;
        std::string error;
        std::vector<std::string> replays;
        if (problems.empty() && !playSolutions(dataDir, level, now, error, &replays)) problems.push_back(error);
        for (const std::string& r : replays) problems.push_back(r);
        if (problems.empty()) {
            if (now.size() != golden.solutions.size())
                problems.push_back("the level has " + std::to_string(now.size()) + " solution" + (now.size() == 1 ? "" : "s") +
                                   ", " + shown + " " + std::to_string(golden.solutions.size()));
            // A different number of solutions is reported above, and the pairs both sides have are
            // still compared. They pair up by position, so a solution inserted at the front shifts
            // all the later ones.
            for (size_t i = 0; i < std::min(now.size(), golden.solutions.size()); ++i) {
                int at = firstDifference(now[i], golden.solutions[i]);
                if (at < 0) continue;
                problems.push_back("solution " + std::to_string(i + 1) + note(now[i]) + ": " + differenceText(at) + ": now it " +
                                   summary(now[i]) + "; " + shown + ": it " + summary(golden.solutions[i]));
            }
        }
        if (problems.empty()) {
            std::string clears;
            for (const GoldenRun& r : now) clears += (clears.empty() ? "" : ", ") + std::to_string(r.clear);
            out << "level " << level << ": PASS  golden: " << now.size() << " solution" << (now.size() == 1 ? "" : "s")
                << " as recorded (clear at step " << clears << ")\n";
        } else {
            ++failed;
            out << "level " << level << ": FAIL  golden hashes\n";
            for (const std::string& p : problems) out << "    " << p << "\n";
            // Shown only when a file was read; the message for a missing file already names the
            // command.
            if (read.status == vel::FileRead::Ok)
                out << "    if the change is meant to alter how the level plays: vellinor --accept-golden " << level
                    << ", and commit " << shown << "\n";
        }
        // Playing a level takes time, so each result is pushed out at once, even when the output
        // goes to a file or a pipe.
        out.flush();
    }
    out << "vellinor: " << levels.size() << " level" << (levels.size() == 1 ? "" : "s") << " checked against their golden hashes, "
        << failed << " failed\n";
    return failed == 0 ? 0 : 1;
}

int acceptGolden(const fs::path& dataDir, const std::vector<std::string>& names, std::ostream& out) {
    bool bad = false;
    std::vector<std::string> levels = goldenLevels(dataDir, names, out, bad);
    if (bad) return 2;
    int status = 0;
    for (const std::string& level : levels) {
        const fs::path file = goldenPath(dataDir, level);
        const std::string shown = "data/golden/" + level + ".json";
        std::vector<GoldenRun> now;
        std::string error;
        if (!playSolutions(dataDir, level, now, error)) {
            out << "level " << level << ": NOT written: " << error << "\n";
            // max keeps a 2 from an earlier level whose file could not be written, as that
            // outranks a level that could not be played.
            status = std::max(status, 1);
            continue;
        }
        // What changed, from the file as it stood.
        std::vector<std::string> changes;
        // Read before the write below replaces it, as it is needed to tell what changed.
        vel::FileRead read = vel::readWholeFile(file);
        GoldenFile old;
        bool hadOld = false;
        if (read.status == vel::FileRead::Ok) {
            try {
                old = parseGolden(read.content);
                // Reached only when the whole file parsed. A malformed old file counts as none:
                // each solution is listed as new and the file is written afresh.
                hadOld = true;
            } catch (const ReplayError&) {
            }
        }
        for (size_t i = 0; i < now.size(); ++i) {
            if (!hadOld || i >= old.solutions.size()) {
                changes.push_back("solution " + std::to_string(i + 1) + " is new");
                continue;
            }
            int at = firstDifference(now[i], old.solutions[i]);
            // firstDifference gives -1 for the same run and a step of at least 1 otherwise.
            if (at > 0) changes.push_back("solution " + std::to_string(i + 1) + ": " + differenceText(at));
        }
        if (hadOld && old.solutions.size() > now.size())
            changes.push_back(std::to_string(old.solutions.size() - now.size()) + " solution(s) fewer");
        // Unchanged means the same runs in the same order. The file is then left untouched, so
        // accepting all levels again does not rewrite those that play as before.
        if (hadOld && changes.empty()) {
            out << "level " << level << ": " << shown << " unchanged\n";
            continue;
        }
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        GoldenFile f{level, now};
        // A folder that could not be made skips the write and its message is reported instead. An
        // empty string from the write means success.
        std::string werror = ec ? ec.message() : vel::writeFileAtomically(file, goldenJson(f));
        if (!werror.empty()) {
            out << "level " << level << ": cannot write " << file.string() << ": " << werror << "\n";
            // The loop goes on, so one file that cannot be written does not keep the other levels
            // from being accepted.
            status = 2;
            continue;
        }
        out << "level " << level << ": wrote " << shown;
        for (size_t i = 0; i < changes.size(); ++i) out << (i ? "; " : " (") << changes[i];
        out << (changes.empty() ? "" : ")") << "\n";
    }
    return status;
}

}  // namespace app
