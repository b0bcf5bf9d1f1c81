/*
 * Keeps the best score of each board in memory and mirrors the whole map to a JSON file. The
 * constructor loads that file, and submitScore() rewrites it through save() when a board gets its
 * first score or a higher one. With an empty path both loading and saving are skipped.
 */
#include "platform/services/LeaderboardService.h"

#include <climits>
#include <nlohmann/json.hpp>

#include "platform/AtomicFile.h"
#include "platform/JsonInput.h"
#include "platform/Log.h"

namespace vel {
using nlohmann::json;

namespace {

// Collects into a local map and moves it to `out` only at the end, so a bad entry halfway through
// leaves `out` untouched and `why` set.
bool readScores(const std::string& text, std::map<std::string, long>& out, std::string& why) {
    json doc;
    try {
        doc = parseJsonText(text);
    } catch (const JsonInputError& e) {
        why = e.what();
        if (!e.where().empty()) why += " at " + e.where();
        return false;
    }
    // The object test comes first because value() throws on any other type. A missing "format"
    // reads as null, which is not 1.
    if (!doc.is_object() || doc.value("format", json()) != 1 || !doc.contains("scores") ||
        !doc["scores"].is_object()) {
        why = "expected {\"format\":1,\"scores\":{...}}";
        return false;
    }
    std::map<std::string, long> scores;
    for (const auto& [board, score] : doc["scores"].items()) {
        // 12.5 fails the first test. The second stops numbers that do not fit a long: where it has
        // 64 bits, 9223372036854775808 is one too many.
        if (!score.is_number_integer() || (score.is_number_unsigned() && score.get<uint64_t>() > LONG_MAX)) {
            why = "bad score for board " + jsonExcerpt(board) + ": " + jsonExcerpt(score);
            return false;
        }
        scores[board] = score.get<long>();
    }
    out = std::move(scores);
    return true;
}

bool parseScores(const std::string& text, std::map<std::string, long>& out, std::string& why) {
    try {
        return readScores(text, out, why);
    } catch (const json::exception& e) {  // whatever the library finds wrong is a damaged file too
        why = e.what();
        return false;
    }
}

}  // namespace

LocalLeaderboard::LocalLeaderboard(std::filesystem::path file) : file_(std::move(file)) {
    if (file_.empty()) return;
    removeStaleTemps(file_);
    FileRead read = readWholeFile(file_);
    // No file yet is not damage: the scores stay empty and nothing is logged.
    if (read.status == FileRead::Missing) return;
    std::string why = read.error;
    // A failed read skips parsing and keeps its own error in `why`; a failed parse overwrites it.
    if (read.status == FileRead::Ok && parseScores(read.content, scores_, why)) return;
    std::filesystem::path kept = moveAside(file_);
    Log::warning("Leaderboard file " + file_.string() + " is damaged (" + why + "); " +
                 (kept.empty() ? "could not move it aside" : "kept it as " + kept.string()) +
                 "; starting with no scores");
}

void LocalLeaderboard::authenticate() {
    authenticated_ = true;
    Log::debug("Leaderboard: signed in as the local player");
}

void LocalLeaderboard::submitScore(const std::string& boardId, long score) {
    auto it = scores_.find(boardId);
    // With 120 stored, 90 and 120 return here without touching the file, and 121 is saved.
    if (it != scores_.end() && it->second >= score) return;
    scores_[boardId] = score;
    save();
}

void LocalLeaderboard::showBoard(const std::string& boardId) {
    wantsShow_ = true;
    shownBoard_ = boardId;
}

std::optional<long> LocalLeaderboard::bestScore(const std::string& boardId) const {
    auto it = scores_.find(boardId);
    if (it == scores_.end()) return std::nullopt;
    return it->second;
}

void LocalLeaderboard::save() {
    if (file_.empty()) return;
    json doc = {{"format", 1}, {"scores", scores_}};
    std::string error =
        writeFileAtomically(file_, doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n");
    if (!error.empty()) Log::warning("Cannot save the leaderboard: " + error);
}

}  // namespace vel
