#pragma once
// The command line of the game and of its headless runner.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/input/Screen.h"

namespace app {

/// `--stats`: a summary at exit; `--stats=live`: also every 5 s.
enum class StatsMode { Off, Summary, Live };

/// The longest headless run or script wait, in seconds of game time (over eleven days).
constexpr double kMaxSeconds = 1e6;

struct Options {
    bool help = false;
    bool headless = false;
    bool quiet = false;
    bool fullscreen = false;
    std::string dataDir;       // --data: another data folder
    std::string userDir;       // --user-dir: where the progress and service files live
    std::string platform;      // --platform ios|android|other
    std::string scene;         // --scene: start at this scene (after the app's start-up)
    std::string script;        // --script: runner script
    std::string dump;          // --dump: write what was seen as JSON
    double seconds = -1;       // --seconds: headless run length; -1 when not given
    std::string renderAudio;   // --render-audio DIR
    std::string contactSheet;  // --contact-sheet FILE
    int screenWidth = 0;       // --screen WxH: window or headless screen size in pixels (0: default)
    int screenHeight = 0;
    bool monkey = false;       // --monkey SEED: a seeded random player instead of a script
    uint32_t monkeySeed = 0;
    bool safeAreaGiven = false;  // --safe-area L,T,R,B: the strips a phone's notch or corners cover
    vel::SafeInsets safeArea;
    bool showHitAreas = false;   // --show-hit-areas: draw what each press would land on
    bool checkLevels = false;  // --check-levels [NAME ...]
    bool checkGolden = false;  // --check-golden [NAME ...]
    bool acceptGolden = false; // --accept-golden [NAME ...]
    bool checkReruns = false;  // --check-reruns [NAME ...]
    StatsMode stats = StatsMode::Off;  // --stats, --stats=live
    std::vector<std::string> levelNames;
    std::string replay;        // --replay FILE: play a replay, in the window or headless
    std::string screenshot;    // --screenshot FILE: with --replay, a picture once the clear screen settled
    int jitter = -1;         // --jitter N: jittered runs of each solution; -1: the checker's fast form
    int shortcuts = -1;      // --shortcuts N: random attempts per level; -1: the fast form
    int jobs = 0;            // --jobs N: worker processes; 0: one per processor
    long long seed = 1;      // --seed S
    std::string report;      // --report FILE.md
    std::string shortcutReplays;  // --shortcut-replays DIR
    std::string levelSheet;  // --level-sheet FILE.png
};

/// Parses the arguments; on a bad one returns false with a message.
bool parseOptions(int argc, char** argv, Options& out, std::string& error);
std::string usage();

}  // namespace app
