#pragma once
// The platform leaderboard: sign-in, score submission, showing a board.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/services/Service.h"

namespace vel {

class LeaderboardService : public Service {
public:
    virtual void authenticate() = 0;
    virtual void submitScore(const std::string& boardId, long score) = 0;
    virtual void showBoard(const std::string& boardId) = 0;
};

/// Where the platform has no leaderboard (Android): the three operations do nothing.
class NoLeaderboard final : public LeaderboardService {
public:
    void authenticate() override {}
    void submitScore(const std::string& /*boardId*/, long /*score*/) override {}
    void showBoard(const std::string& /*boardId*/) override {}
};

/// Keeps the best score per board in a JSON file ("leaderboard.json" in the user folder), or in memory
/// when the path is empty. Showing a board only raises a request that the interface layer draws.
class LocalLeaderboard final : public LeaderboardService {
public:
    /// Loads the file; a damaged one is moved aside with one warning and the scores start empty.
    explicit LocalLeaderboard(std::filesystem::path file = {});

    void authenticate() override;
    void submitScore(const std::string& boardId, long score) override;
    void showBoard(const std::string& boardId) override;

    bool authenticated() const { return authenticated_; }
    bool wantsShow() const { return wantsShow_; }
    const std::string& shownBoard() const { return shownBoard_; }
    /// The interface layer closed the board.
    void dismiss() { wantsShow_ = false; }
    std::optional<long> bestScore(const std::string& boardId) const;
    const std::map<std::string, long>& scores() const { return scores_; }

private:
    void save();

    std::filesystem::path file_;
    std::map<std::string, long> scores_;
    bool authenticated_ = false;
    bool wantsShow_ = false;
    std::string shownBoard_;
};

}  // namespace vel
