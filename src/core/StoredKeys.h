#pragma once
// Every key of the preferences store and its value codes: the game's only lasting data.
#include <string>

namespace core {

constexpr int kTotalLevels = 52;
constexpr int kLastLevel = 52;

// Level state, stored under the level's number ("7").
constexpr int kLevelNotUnlocked = 0;
constexpr int kLevelUnlocked = 1;
constexpr int kLevelCleared = 2;
constexpr int kLevelLocked = 9;  // shown with a lock; nothing in the game writes it

/// "7" for level 7: the level state.
inline std::string levelKey(int level) { return std::to_string(level); }
/// "7c" for level 7: the most coins taken in one clear.
inline std::string coinKey(int level) { return std::to_string(level) + "c"; }
inline std::string coinKey(const std::string& levelName) { return levelName + "c"; }
/// "7introRobotFirstRun": 1 removes the level's intro robot at set-up.
inline std::string introRobotKey(const std::string& levelName) { return levelName + "introRobotFirstRun"; }

inline constexpr const char* kFirstRunComplete = "firstRunComplete";
inline constexpr const char* kPlatform = "platform";  // 1 iOS, 2 Android, 0 other
inline constexpr const char* kVersion = "version";    // float 1.01
inline constexpr const char* kTotalLevelsKey = "TL";
inline constexpr const char* kMusic = "music";  // 1 on, 0 off
inline constexpr const char* kSound = "sound";  // 1 on, 0 off
inline constexpr const char* kDontAsk = "DontAsk";
inline constexpr const char* kInitialSkip = "initialSkip";
inline constexpr const char* kTotalSolvedLevels = "totalSolvedLevels";
inline constexpr const char* kTutorialLevelSelect = "TutorialLevelSelect";
inline constexpr const char* kCurrentLevel = "CurrentLevel";
inline constexpr const char* kCurrentScene = "CurrentScene";
inline constexpr const char* kPreviousScene = "PreviousScene";

constexpr int kPlatformOther = 0;
constexpr int kPlatformIos = 1;
constexpr int kPlatformAndroid = 2;
constexpr float kStoredVersion = 1.01f;

inline constexpr const char* kLeaderboardId = "com.tallowick.vellinorleaderboard";

}  // namespace core
