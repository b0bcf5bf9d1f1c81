/*
 * Turns the command line into an Options value, or into one message saying why it cannot. A single
 * pass over the words, left to right, stores each option and range-checks numbers as they are
 * read. Rules about which options go together wait until the pass is over, so the order in which
 * options are typed does not affect them. Options left out keep the defaults of Options, and those
 * later rules tell "given" from "not given" by the defaults: an empty string, or -1 for the
 * seconds. The help text is separate from the parser, so a new option has to be added to both by
 * hand.
 */
#include "app/Options.h"

#include <charconv>

#include "platform/Numbers.h"

namespace app {

std::string usage() {
    return
        "Usage: vellinor [options]\n"
        "  --help                 show this help\n"
        "  --fullscreen           start in full screen (F11 toggles it)\n"
        "  --quiet                do not echo debug lines to stderr\n"
        "  --screen WxH           the window's size, or the headless screen's (default 1280x720)\n"
        "  --safe-area L,T,R,B    pixels covered at each edge, as a phone's notch covers them\n"
        "  --show-hit-areas       draw over the screen where every press would land\n"
        "  --data DIR             use another data folder (default: the built one)\n"
        "  --user-dir DIR         keep progress, leaderboard and analytics files in DIR\n"
        "  --platform P           ios, android or other (default: other)\n"
        "  --scene NAME           start at scene NAME, after the app's start-up\n"
        "  --headless             run without a window, 1/60 s a frame, as fast as possible\n"
        "  --seconds S            run S seconds (headless, 0: the start-up and one frame), then quit\n"
        "  --script FILE          run a runner script (docs/automation.md); in the window, at 60 frames a second\n"
        "  --dump FILE            headless: write what was seen as JSON at the end\n"
        "  --stats[=live]         write what the frames cost at the end (live: also every 5 s)\n"
        "  --monkey SEED          headless: play at random for --seconds (default 60), repeatably by SEED\n"
        "  --render-audio DIR     write every sound effect and tune as a WAV file, then quit\n"
        "  --contact-sheet FILE   draw every picture with its name into one PNG, then quit\n"
        "  --check-levels [NAME]  prove that each level (or the named ones) can be won, fairly\n"
        "  --jitter N             check-levels: play each solution N times slightly off (default 4)\n"
        "  --shortcuts N          check-levels: try N random placements per level (default 4)\n"
        "  --jobs N               check-levels: worker processes (default: one per processor)\n"
        "  --seed S               check-levels: the seed of the jitter and the shortcuts (default 1)\n"
        "  --report FILE.md       check-levels: write the results as a Markdown table\n"
        "  --shortcut-replays DIR check-levels: where a replay of each shortcut found goes (default shortcut-replays)\n"
        "  --level-sheet FILE.png draw every level at rest with its solution in one PNG, then quit\n"
        "  --check-golden [NAME]  replay each level's solutions and compare their pose hashes with data/golden/\n"
        "  --accept-golden [NAME] write data/golden/ afresh from the solutions as they play now\n"
        "  --check-reruns [NAME]  start each level's solutions, stop and start them twice more: every run the same\n"
        "  --replay FILE          play a replay (headless with --headless) and say if it is the recorded clear\n"
        "  --screenshot FILE      with --replay: a picture of the screen once the clear screen has settled\n";
}

namespace {
// "L,T,R,B": four plain whole numbers, nothing else between or around them.
bool parseInsets(const std::string& s, vel::SafeInsets& out) {
    // The numbers collect here first and reach `out` only once the whole text has passed, so a
    // refused text leaves the caller's insets as they were.
    int v[4];
    const char* p = s.data();
    const char* end = s.data() + s.size();
    for (int k = 0; k < 4; ++k) {
        if (k > 0) {
            if (p == end || *p != ',') return false;
            ++p;
        }
        // std::from_chars would accept a minus sign, so the first character must be a digit. This
        // also catches an empty field, as in "0,,90,0", and a text that ends too early.
        if (p == end || *p < '0' || *p > '9') return false;
        auto [next, ec] = std::from_chars(p, end, v[k]);
        // A number too large for an int comes back as an error in `ec`, with v[k] not set; testing
        // `ec` first keeps that value from being read.
        if (ec != std::errc() || v[k] > 4096) return false;
        p = next;
    }
    // After the fourth number nothing may be left: "0,0,90,0" ends exactly here, while
    // "0,0,90,0,5" still has ",5" and is refused.
    if (p != end) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}
}  // namespace

// Stops at the first problem and returns false with `error` set; by then `o` may already hold the
// options read before it, so a caller should not use it after a failure. On success `error` is not
// touched.
bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
    // Takes the word after the option and moves the caller's `i` onto it, so the loop does not
    // read that word again as an option. The word is taken as it stands, even if it begins with a
    // dash.
    auto value = [&](int& i, std::string& out) {
        if (i + 1 >= argc) {
            error = std::string(argv[i]) + " needs a value";
            return false;
        }
        out = argv[++i];
        return true;
    };
    std::vector<std::string> checkOnly;  // options that mean nothing without --check-levels
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a bad option further along still fails the call.
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--data") {
            if (!value(i, o.dataDir)) return false;
        } else if (a == "--user-dir") {
            if (!value(i, o.userDir)) return false;
        } else if (a == "--platform") {
            if (!value(i, o.platform)) return false;
            // Tested only when the option is given; without it the field stays empty.
            if (o.platform != "ios" && o.platform != "android" && o.platform != "other") {
                error = "--platform must be ios, android or other";
                return false;
            }
        } else if (a == "--scene") {
            if (!value(i, o.scene)) return false;
        } else if (a == "--script") {
            if (!value(i, o.script)) return false;
        } else if (a == "--dump") {
            if (!value(i, o.dump)) return false;
        } else if (a == "--seconds") {
            std::string s;
            if (!value(i, s)) return false;
            // The lower bound of 0 keeps a given value apart from the default -1; the checks after
            // the loop read `seconds >= 0` as "given", and so `--seconds 0` counts.
            auto seconds = vel::parseDecimal(s, 0, kMaxSeconds);
            if (!seconds) {
                error = "--seconds needs a number of seconds, 0 to 1000000";
                return false;
            }
            o.seconds = *seconds;
        } else if (a == "--screen") {
            std::string s;
            if (!value(i, s)) return false;
            size_t x = s.find('x');
            // Split at the first 'x': in "1560x720" it is at index 4, giving "1560" and "720".
            // Without an 'x' both sides become nullopt and fall into the same error as a bad
            // number.
            auto w = x == std::string::npos ? std::nullopt : vel::parseWhole(s.substr(0, x), 160, 8192);
            auto h = x == std::string::npos ? std::nullopt : vel::parseWhole(s.substr(x + 1), 120, 8192);
            if (!w || !h) {
                error = "--screen needs a size such as 1560x720 (160x120 to 8192x8192)";
                return false;
            }
            o.screenWidth = static_cast<int>(*w);
            o.screenHeight = static_cast<int>(*h);
        } else if (a == "--safe-area") {
            std::string s;
            if (!value(i, s)) return false;
            if (!parseInsets(s, o.safeArea)) {
                error = "--safe-area needs four pixel counts, left,top,right,bottom, such as 0,0,90,0 (each 0 to 4096)";
                return false;
            }
            // Kept apart from the insets themselves, so that a given "0,0,0,0" differs from no
            // option at all.
            o.safeAreaGiven = true;
        } else if (a == "--show-hit-areas") {
            o.showHitAreas = true;
        } else if (a == "--monkey") {
            std::string s;
            if (!value(i, s)) return false;
            // The upper bound is the largest uint32_t, so the cast below loses nothing.
            auto seed = vel::parseWhole(s, 0, 4294967295LL);
            if (!seed) {
                error = "--monkey needs a seed, a whole number from 0 to 4294967295";
                return false;
            }
            o.monkey = true;
            o.monkeySeed = static_cast<uint32_t>(*seed);
        } else if (a == "--render-audio") {
            if (!value(i, o.renderAudio)) return false;
        } else if (a == "--contact-sheet") {
            if (!value(i, o.contactSheet)) return false;
        } else if (a == "--stats") {
            // The mode is part of the word, not a value after it; if both forms are given, the
            // last one stands.
            o.stats = StatsMode::Summary;
        } else if (a == "--stats=live") {
            o.stats = StatsMode::Live;
        } else if (a == "--jitter" || a == "--shortcuts" || a == "--jobs" || a == "--seed") {
            std::string s;
            if (!value(i, s)) return false;
            // Zero jobs is refused because 0 is the field's default, which stands for one per
            // processor.
            const long long least = a == "--jobs" ? 1 : 0;
            // long long because the seed's limit does not fit a 32-bit int; the other limits do,
            // so the casts below are exact.
            const long long most = a == "--seed" ? 4294967295LL : a == "--jobs" ? 256 : 100000;
            auto n = vel::parseWhole(s, least, most);
            if (!n) {
                error = a + " needs a whole number from " + std::to_string(least) + " to " + std::to_string(most);
                return false;
            }
            if (a == "--jitter") o.jitter = static_cast<int>(*n);
            if (a == "--shortcuts") o.shortcuts = static_cast<int>(*n);
            if (a == "--jobs") o.jobs = static_cast<int>(*n);
            if (a == "--seed") o.seed = *n;
            // Only noted here, since --check-levels may still come later on the line.
            checkOnly.push_back(a);
        } else if (a == "--report") {
            if (!value(i, o.report)) return false;
            checkOnly.push_back(a);
        } else if (a == "--shortcut-replays") {
            if (!value(i, o.shortcutReplays)) return false;
            checkOnly.push_back(a);
        } else if (a == "--level-sheet") {
            if (!value(i, o.levelSheet)) return false;
        } else if (a == "--check-levels" || a == "--check-golden" || a == "--accept-golden" || a == "--check-reruns") {
            (a == "--check-levels"   ? o.checkLevels
             : a == "--check-golden" ? o.checkGolden
             : a == "--check-reruns" ? o.checkReruns
                                     : o.acceptGolden) = true;
            while (i + 1 < argc && argv[i + 1][0] != '-') o.levelNames.push_back(argv[++i]);
        } else if (a == "--replay") {
            if (!value(i, o.replay)) return false;
        } else if (a == "--screenshot") {
            if (!value(i, o.screenshot)) return false;
        } else {
            // Stray words land here too, such as a level name that does not follow one of the
            // check options.
            error = "unknown option " + a;
            return false;
        }
    }
    // Each mode adds 1 however often it was typed, so a sum above 1 means two different modes. The
    // four check modes also share one `levelNames` list.
    if (int(o.checkLevels) + int(o.checkGolden) + int(o.acceptGolden) + int(o.checkReruns) + int(!o.replay.empty()) > 1) {
        error = "--check-levels, --check-golden, --accept-golden, --check-reruns and --replay go one at a time";
        return false;
    }
    if (!o.screenshot.empty() && o.replay.empty()) {
        error = "--screenshot needs --replay (a script takes pictures with its screenshot command)";
        return false;
    }
    if (!o.replay.empty() && (!o.script.empty() || !o.dump.empty() || o.seconds >= 0 || !o.scene.empty())) {
        error = "--replay plays the replay's level to its clear: --script, --dump, --seconds and --scene do not go with it";
        return false;
    }
    // The message names the first such option typed: `--report r.md --jobs 4` complains about
    // --report.
    if (!o.checkLevels && !checkOnly.empty()) {
        error = checkOnly.front() + " needs --check-levels";
        return false;
    }
    // The window would open and play on, ignoring it (the checker, likewise): say so instead.
    if (!o.help) {
        // The first true row gives the message. With --help the whole table is skipped, but the
        // other combination checks still apply.
        for (const auto& [given, name] :
             {std::pair{!o.dump.empty() && !o.headless, "--dump"},
              std::pair{o.monkey && !o.headless, "--monkey"},
              std::pair{o.checkLevels && !o.headless && !o.script.empty(), "--script"},
              std::pair{o.checkLevels && !o.headless && o.seconds >= 0, "--seconds"}}) {
            if (given) {
                error = std::string(name) + " needs --headless";
                return false;
            }
        }
    }
    if (o.checkLevels && o.stats != StatsMode::Off) {
        error = "--stats is for the window and --headless, not --check-levels";
        return false;
    }
    if (o.monkey && !o.script.empty()) {
        error = "--monkey plays instead of a script: give one or the other";
        return false;
    }
    return true;
}

}  // namespace app
