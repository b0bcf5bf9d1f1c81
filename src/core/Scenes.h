#pragma once
// Scene names. Level n is the scene named by its number; in the build order it comes directly
// after level n-1 (data/build-order.json).
#include <string>

namespace core {

inline constexpr const char* kLogoScene = "UI01 Logo";  // the first scene, never loaded by name
inline constexpr const char* kTitleScene = "UI02 Game Title";
inline constexpr const char* kLevelsScene = "UI03 Levels";
inline constexpr const char* kStayTunedScene = "UI05 StayTuned";
inline constexpr const char* kRateScene = "UI06 Rate";

inline std::string levelSceneName(int level) { return std::to_string(level); }

}  // namespace core
