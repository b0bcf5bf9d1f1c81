/*
 * Turns a played run into JSON text and back, and decides which replay of a level stays on disk.
 * replayJson writes what parseReplay reads, so a key, limit or default changed on one side has to
 * change on the other. Reading reports trouble by throwing ReplayError, saving by a returned text
 * that is empty on success. levelDataHash ties a replay to the data it was played on, and
 * recordPlacements plays a given solution in an engine of its own to get a fresh replay.
 */
#include "app/Replay.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "app/AppFrame.h"
#include "app/LevelRun.h"
#include "app/SolutionPlay.h"
#include "app/ReplayRecorder.h"
#include "app/Runner.h"
#include "app/RunWatch.h"
#include "core/LevelManager.h"
#include "game/Registration.h"
#include "level/LevelSolution.h"
#include "parts/Part.h"
#include "platform/AtomicFile.h"
#include "platform/DataError.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/input/Screen.h"
#include "platform/services/Services.h"

#ifndef VELLINOR_VERSION
// A build that defines no version makes gameVersion() answer "0".
#define VELLINOR_VERSION "0"
#endif

namespace app {

namespace fs = std::filesystem;
using nlohmann::json;
using Kind = ReplayAction::Kind;

namespace {

// parseReplay takes exactly this number. Raising it makes the files saved before unreadable, and
// keepBestReplay then moves such a file aside and writes the new replay in its place.
constexpr int kFormat = 1;
// Limits past which a file is not a replay of this game but damage or mischief.
constexpr size_t kMaxFileBytes = 4 << 20;
// A replay needs five levels: the root object, the list of actions, one action, its path and one
// hold.
constexpr int kMaxDepth = 8;
// This also bounds the recursion of collectStrings, which runs only on text that passed the check.
constexpr int kMaxDataDepth = 100;  // scenes nest objects in objects; far below what harms the parser
constexpr size_t kMaxActions = 5000;
constexpr int kMaxFrames = 30 * 60 * 60;  // half an hour of frames
constexpr int kMaxFingers = 10;
// Bounds a drag's resting place to -1000 to 1000 on both axes; pixel positions are bounded by the
// screen instead.
constexpr float kWorldReach = 1000.0f;
constexpr double kMaxTime = 1e7;  // game seconds at the set-up: months of play
constexpr int kMinScreen = 160, kMaxScreen = 8192;

// The order must follow ReplayAction::Kind: kindName indexes with the enum value, and actionIn
// casts the position found here back to it. The words themselves are part of the file format, so
// renaming one makes older files unreadable.
constexpr const char* kKindNames[] = {"drag", "flip", "shelf", "start", "stop", "press", "button", "other"};

// ---------- writing ----------

// The shortest text that reads back as exactly this float; a value whose shortest form would come
// back one bit off through a double is written in full.
std::string number(float f) {
    char buf[64];
    char* end = std::to_chars(buf, buf + sizeof buf, f).ptr;
    std::string s(buf, end);
    // Reading goes from text to double to float, which rounds twice and can miss the float that
    // to_chars meant. The same two steps are tried here and the bits compared. The fallback writes
    // the float's value as a double, which reads back exactly and loses nothing when narrowed.
    float back = static_cast<float>(std::strtod(s.c_str(), nullptr));
    if (std::memcmp(&back, &f, sizeof f) != 0) {
        end = std::to_chars(buf, buf + sizeof buf, static_cast<double>(f)).ptr;
        s.assign(buf, end);
    }
    return s;
}

std::string number(double d) {
    char buf[64];
    char* end = std::to_chars(buf, buf + sizeof buf, d).ptr;
    // An exponent alone makes JSON take the text as a double, so 1e+22 stays as it is while 3
    // becomes 3.0.
    std::string s(buf, end);
    // A whole number still reads as a number with a fraction, so it is taken as a double.
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

std::string pair(vel::Vec2 v) {
    std::string s = "[";
    s += number(v.x);
    s += ", ";
    s += number(v.y);
    return s += "]";
}

// The library adds the quotes and escapes. Its dump throws on bytes that are not UTF-8, so the
// texts handed in must be UTF-8.
std::string jsonText(const std::string& s) { return json(s).dump(); }

// The kinds that carry "slot" and "part", and that parseReplay refuses while the machine runs. A
// new kind that handles parts has to be added here to get both.
bool onPart(Kind k) { return k == Kind::Drag || k == Kind::Flip || k == Kind::Shelf; }

std::string actionJson(const ReplayAction& a) {
    std::string s = "{\"do\": \"" + std::string(kindName(a.kind)) + "\"";
    if (onPart(a.kind)) s += ", \"slot\": " + std::to_string(a.slot) + ", \"part\": " + jsonText(a.part);
    if (a.kind == Kind::Button || a.kind == Kind::Other) s += ", \"on\": " + jsonText(a.on);
    s += ", \"frame\": " + std::to_string(a.frame) + ", \"press\": " + pair(a.press) + ", \"path\": [";
    for (size_t i = 0; i < a.path.size(); ++i) {
        const ReplayHold& h = a.path[i];
        s += (i ? ", [" : "[") + number(h.px.x) + ", " + number(h.px.y);
        // Counts of 1 are left out, which is why ReplayHold must default to 1 for both. One finger
        // held for 5 frames at 120, 80 gives [120, 80, 5]. Two fingers for a single frame give
        // [120, 80, 1, 2]: the frame count has to be written there, since the reader goes by
        // position.
        if (h.frames != 1 || h.fingers != 1) s += ", " + std::to_string(h.frames);
        if (h.fingers != 1) s += ", " + std::to_string(h.fingers);
        s += "]";
    }
    s += "], \"up\": " + std::to_string(a.up) + ", \"release\": " + pair(a.release);
    // A drag gets exactly one of the two keys, and actionIn refuses a drag with both or neither.
    if (a.kind == Kind::Drag) s += a.home ? ", \"home\": true" : ", \"at\": " + pair(a.at);
    // A width of zero means the action has no screen of its own and goes by the replay's.
    if (a.screenWidth > 0)
        s += ", \"screen\": [" + std::to_string(a.screenWidth) + ", " + std::to_string(a.screenHeight) + "]";
    return s + "}";
}

// ---------- reading ----------

[[noreturn]] void fail(const std::string& where, const std::string& why) {
    throw ReplayError(where.empty() ? why : where + ": " + why);
}

// Keeps a damaged value from flooding the message: above 40 bytes it is cut to 37 and three dots,
// 40 again.
std::string brief(const json& v) {
    std::string s = v.dump();
    return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

// A misspelt key is reported instead of being passed over. Each key that the writer puts out must
// therefore stand in the list at the matching call, or the game refuses its own files.
void onlyKeys(const json& o, const std::string& where, std::initializer_list<const char*> known) {
    for (const auto& [key, value] : o.items()) {
        bool ok = false;
        for (const char* k : known) ok = ok || key == k;
        if (!ok) {
            std::string list;
            for (const char* k : known) list += (list.empty() ? "" : ", ") + std::string(k);
            fail(where, "unknown key \"" + key + "\" (it has " + list + ")");
        }
    }
}

// The reference points into o, so it is good only as long as o lives and stays unchanged.
const json& need(const json& o, const char* key, const std::string& where) {
    auto it = o.find(key);
    if (it == o.end()) fail(where, std::string("\"") + key + "\" is missing");
    return *it;
}

// Builds the place named in an error: "actions[3]" and "path" give "actions[3].path", and at the
// root the bare key is left.
std::string at(const std::string& where, const char* key) { return where.empty() ? key : where + "." + key; }

// A number written with a fraction, such as 3.0, is refused. The limits must fit an int, because
// the result is cast to one after the range check.
int wholeIn(const json& v, const std::string& where, long long lo, long long hi) {
    if (!v.is_number_integer()) fail(where, "expected a whole number, found " + brief(v));
    // The library keeps non-negative whole numbers as unsigned. One above INT64_MAX would turn
    // negative in a plain cast, so it is clamped first and then fails the upper limit like other
    // large numbers.
    long long n = v.is_number_unsigned() ? static_cast<long long>(std::min<uint64_t>(v.get<uint64_t>(), INT64_MAX))
                                         : v.get<long long>();
    if (n < lo || n > hi)
        fail(where, std::to_string(n) + " is out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + ")");
    return static_cast<int>(n);
}

double realIn(const json& v, const std::string& where, double lo, double hi) {
    if (!v.is_number()) fail(where, "expected a number, found " + brief(v));
    double d = v.get<double>();
    if (!std::isfinite(d) || d < lo || d > hi)
        fail(where, brief(v) + " is out of range (" + json(lo).dump() + " to " + json(hi).dump() + ")");
    return d;
}

// The range is checked on the double before narrowing, so 1e300 is refused and never cast to a
// float that cannot hold it.
float numberIn(const json& v, const std::string& where, double lo, double hi) {
    return static_cast<float>(realIn(v, where, lo, hi));
}

vel::Vec2 pairIn(const json& v, const std::string& where, vel::Vec2 lo, vel::Vec2 hi) {
    if (!v.is_array() || v.size() != 2) fail(where, "expected [x, y], found " + brief(v));
    return {numberIn(v[0], where + "[0]", lo.x, hi.x), numberIn(v[1], where + "[1]", lo.y, hi.y)};
}

std::string textIn(const json& v, const std::string& where, size_t maxLength) {
    if (!v.is_string()) fail(where, "expected a text, found " + brief(v));
    std::string s = v.get<std::string>();
    if (s.size() > maxLength) fail(where, "longer than " + std::to_string(maxLength) + " characters");
    // Bytes are taken as unsigned: where char is signed, the bytes of UTF-8 letters would be
    // negative and count as control characters.
    for (unsigned char c : s)
        if (c < 0x20) fail(where, "holds a control character");
    return s;
}

uint64_t hashIn(const json& v, const std::string& where) {
    uint64_t h = 0;
    // The type is asked first, since get<std::string>() on another type throws the library's error
    // instead of the message here.
    if (!v.is_string() || !parseHash(v.get<std::string>(), h))
        fail(where, "expected 16 hex digits (0-9, a-f), found " + brief(v));
    return h;
}

// Width and height are the replay's screen, used unless the action names its own. The result is
// checked by itself only; the order between actions is parseReplay's concern.
ReplayAction actionIn(const json& o, const std::string& where, int width, int height) {
    if (!o.is_object()) fail(where, "expected a press {\"do\": ..., \"frame\": ...}, found " + brief(o));
    ReplayAction a;
    std::string kind = textIn(need(o, "do", where), at(where, "do"), 16);
    auto known = std::find_if(std::begin(kKindNames), std::end(kKindNames), [&](const char* k) { return kind == k; });
    if (known == std::end(kKindNames))
        fail(at(where, "do"), "\"" + kind + "\" is not a press (drag, flip, shelf, start, stop, press, button or other)");
    a.kind = static_cast<Kind>(known - std::begin(kKindNames));
    if (a.kind == Kind::Drag)
        onlyKeys(o, where, {"do", "slot", "part", "frame", "press", "path", "up", "release", "at", "home", "screen"});
    else if (onPart(a.kind))
        onlyKeys(o, where, {"do", "slot", "part", "frame", "press", "path", "up", "release", "screen"});
    else if (a.kind == Kind::Button || a.kind == Kind::Other)
        onlyKeys(o, where, {"do", "on", "frame", "press", "path", "up", "release", "screen"});
    else
        onlyKeys(o, where, {"do", "frame", "press", "path", "up", "release", "screen"});
    // This has to come before press, path and release, because the size set here is the bound for
    // all three.
    if (auto s = o.find("screen"); s != o.end()) {
        if (!s->is_array() || s->size() != 2) fail(at(where, "screen"), "expected [width, height], found " + brief(*s));
        a.screenWidth = wholeIn((*s)[0], at(where, "screen") + "[0]", kMinScreen, kMaxScreen);
        a.screenHeight = wholeIn((*s)[1], at(where, "screen") + "[1]", kMinScreen, kMaxScreen);
        width = a.screenWidth;
        height = a.screenHeight;
    }
    const vel::Vec2 screen{static_cast<float>(width), static_cast<float>(height)};
    a.frame = wholeIn(need(o, "frame", where), at(where, "frame"), 1, kMaxFrames);
    a.press = pairIn(need(o, "press", where), at(where, "press"), {0, 0}, screen);
    const json& path = need(o, "path", where);
    if (!path.is_array()) fail(at(where, "path"), "expected a list of [x, y] or [x, y, frames] or [x, y, frames, fingers]");
    // Wider than int on purpose: a file of the largest size has room for over 300,000 holds of
    // 108,000 frames each, and the sum is compared only after the loop.
    long long held = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        const std::string w = at(where, "path") + "[" + std::to_string(i) + "]";
        const json& h = path[i];
        if (!h.is_array() || h.size() < 2 || h.size() > 4) fail(w, "expected [x, y], [x, y, frames] or [x, y, frames, fingers]");
        ReplayHold hold;
        hold.px = {numberIn(h[0], w + "[0]", 0, screen.x), numberIn(h[1], w + "[1]", 0, screen.y)};
        if (h.size() > 2) hold.frames = wholeIn(h[2], w + "[2]", 1, kMaxFrames);
        if (h.size() > 3) hold.fingers = wholeIn(h[3], w + "[3]", 1, kMaxFingers);
        held += hold.frames;
        a.path.push_back(hold);
    }
    a.up = wholeIn(need(o, "up", where), at(where, "up"), a.frame, kMaxFrames);
    // The path covers the frames strictly between press and release. Pressed at frame 10 and
    // released at 15, the finger was held on 11 to 14, so the holds must add up to 4. Released at
    // 10 or 11, they add up to 0, and as a hold lasts at least one frame the path must be empty.
    if (held != a.up - a.frame - (a.up > a.frame ? 1 : 0))
        fail(at(where, "path"), "holds " + std::to_string(held) + " frames; from frame " + std::to_string(a.frame) +
                                    " to its release at " + std::to_string(a.up) + " the finger was held " +
                                    std::to_string(std::max(0, a.up - a.frame - 1)));
    a.release = pairIn(need(o, "release", where), at(where, "release"), {0, 0}, screen);
    if (onPart(a.kind)) {
        a.slot = wholeIn(need(o, "slot", where), at(where, "slot"), 0, 9);
        a.part = textIn(need(o, "part", where), at(where, "part"), 100);
    }
    if (a.kind == Kind::Button || a.kind == Kind::Other) a.on = textIn(need(o, "on", where), at(where, "on"), 100);
    if (a.kind == Kind::Drag) {
        auto home = o.find("home");
        auto rest = o.find("at");
        // The two tests are equal when both keys are missing and also when both are present, so
        // one comparison refuses both cases.
        if ((home == o.end()) == (rest == o.end()))
            fail(where, "a drag ends with either \"at\": [x, y] (its resting place) or \"home\": true");
        if (home != o.end()) {
            if (!home->is_boolean() || !home->get<bool>()) fail(at(where, "home"), "expected true, found " + brief(*home));
            a.home = true;
        } else {
            a.at = pairIn(*rest, at(where, "at"), {-kWorldReach, -kWorldReach}, {kWorldReach, kWorldReach});
        }
    }
    return a;
}

// One to three digits with no leading zero. Each level so has one spelling, and the name holds no
// dot or separator when keepBestReplay makes a file name of it.
bool isLevelName(const std::string& s) {
    return !s.empty() && s.size() <= 3 && s[0] != '0' && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// ---------- the level's data ----------

void collectStrings(const json& j, std::vector<std::string>& out) {
    if (j.is_string()) {
        out.push_back(j.get<std::string>());
    } else if (j.is_array() || j.is_object()) {
        // Iterating an object gives its values, not its keys, so a name that stands only as a key
        // is not collected.
        for (const auto& v : j) collectStrings(v, out);
    }
}


}  // namespace

std::string gameVersion() { return VELLINOR_VERSION; }

// Counts brackets in one pass without recursion, so it can run before the parser does. Whether
// brackets match is left to the parser. With a limit of 1, "[[" throws at the second bracket.
void checkNesting(const std::string& text, int maxDepth) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                throw ReplayError("lists and objects nest deeper than " + std::to_string(maxDepth) + " levels");
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
}

const char* kindName(Kind kind) { return kKindNames[static_cast<int>(kind)]; }

// Frames strictly between press and release: 10 to 15 gives 4. A release on the frame of the press
// would give -1 and is raised to 0.
int ReplayAction::heldFrames() const { return std::max(0, up - frame - 1); }

// The text is put together by hand, which fixes the order of the keys, sets one action on a line
// and lets number() choose digits that read back exactly.
std::string replayJson(const Replay& r) {
    std::string s = "{\n  \"format\": " + std::to_string(kFormat) + ",\n";
    s += "  \"game\": " + jsonText(r.game) + ",\n";
    s += "  \"level\": " + jsonText(r.level) + ",\n";
    s += "  \"levelData\": " + jsonText(r.levelData) + ",\n";
    s += "  \"screen\": [" + std::to_string(r.screenWidth) + ", " + std::to_string(r.screenHeight) + "],\n";
    s += "  \"clock\": [" + number(r.time) + ", " + number(r.stepPhase) + "],\n";
    s += "  \"actions\": [";
    for (size_t i = 0; i < r.actions.size(); ++i) s += (i ? ",\n    " : "\n    ") + actionJson(r.actions[i]);
    s += r.actions.empty() ? "],\n" : "\n  ],\n";
    s += "  \"clear\": " + std::to_string(r.clear) + ",\n";
    s += "  \"coins\": " + std::to_string(r.coins) + ",\n";
    s += "  \"hash\": \"" + hashText(r.hash) + "\",\n";
    s += "  \"trace\": [";
    // Four hashes stand on a line: the indexes 0, 4, 8 and so on begin a new one.
    for (size_t i = 0; i < r.trace.size(); ++i)
        s += std::string(i == 0 ? "\n    " : i % 4 == 0 ? ",\n    " : ", ") + "\"" + hashText(r.trace[i]) + "\"";
    s += r.trace.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return s;
}

// Returns a replay only if the whole text passes; otherwise it throws ReplayError. It checks form,
// ranges and order but plays nothing, so clear, coins and the hashes are still only what the file
// claims.
Replay parseReplay(const std::string& text) {
    if (text.size() > kMaxFileBytes)
        fail("", "a replay is at most " + std::to_string(kMaxFileBytes) + " bytes, this one " + std::to_string(text.size()));
    checkNesting(text, kMaxDepth);
    json j;
    try {
        j = json::parse(text);
    } catch (const json::parse_error& e) {
        fail("", std::string("not JSON (cut short or damaged?): ") + e.what());
    } catch (const json::exception& e) {
        fail("", std::string("not a replay: ") + e.what());  // a number no double holds, and the like
    }
    Replay r;
    try {
        if (!j.is_object()) fail("", "expected a replay {\"format\": 1, ...}, found " + brief(j));
        onlyKeys(j, "", {"format", "game", "level", "levelData", "screen", "clock", "actions", "clear", "coins", "hash", "trace"});
        const json& format = need(j, "format", "");
        if (!format.is_number_integer()) fail("format", "expected 1, found " + brief(format));
        if (format.get<long long>() != kFormat)
            fail("format", "this game reads format " + std::to_string(kFormat) + ", the file is format " + brief(format));
        r.game = textIn(need(j, "game", ""), "game", 32);
        r.level = textIn(need(j, "level", ""), "level", 32);
        if (!isLevelName(r.level)) fail("level", "\"" + r.level + "\" is not a level (a number, \"1\" to \"52\")");
        r.levelData = textIn(need(j, "levelData", ""), "levelData", 16);
        uint64_t ignored = 0;
        if (!parseHash(r.levelData, ignored)) fail("levelData", "expected 16 hex digits, found " + jsonText(r.levelData));
        const json& screen = need(j, "screen", "");
        if (!screen.is_array() || screen.size() != 2) fail("screen", "expected [width, height], found " + brief(screen));
        r.screenWidth = wholeIn(screen[0], "screen[0]", kMinScreen, kMaxScreen);
        r.screenHeight = wholeIn(screen[1], "screen[1]", kMinScreen, kMaxScreen);
        const json& clock = need(j, "clock", "");
        if (!clock.is_array() || clock.size() != 2) fail("clock", "expected [game time, step phase], found " + brief(clock));
        r.time = realIn(clock[0], "clock[0]", 0, kMaxTime);
        r.stepPhase = realIn(clock[1], "clock[1]", 0, 1);

        const json& actions = need(j, "actions", "");
        if (!actions.is_array()) fail("actions", "expected a list of presses, found " + brief(actions));
        if (actions.size() > kMaxActions)
            fail("actions", std::to_string(actions.size()) + " presses; a replay has at most " + std::to_string(kMaxActions));
        // Follows the machine through the list: starts and stops must alternate, beginning with a
        // start. Presses, buttons and other clicks may come in either state.
        bool running = false, anyStart = false;
        int last = 0;
        for (size_t i = 0; i < actions.size(); ++i) {
            const std::string where = "actions[" + std::to_string(i) + "]";
            ReplayAction a = actionIn(actions[i], where, r.screenWidth, r.screenHeight);
            // One finger presses: a press comes once the one before it was released.
            if (i > 0 && a.frame < last)
                fail(at(where, "frame"), std::to_string(a.frame) + " comes before the release of the press before it (frame " +
                                             std::to_string(last) + ")");
            last = a.up;
            if (a.kind == Kind::Start) {
                if (running) fail(where, "a start while the machine runs (the press before it started it)");
                running = anyStart = true;
            } else if (a.kind == Kind::Stop) {
                if (!running) fail(where, "a stop while the machine stands");
                running = false;
            } else if (running && onPart(a.kind)) {
                fail(where, std::string("a ") + kindName(a.kind) + " while the machine runs (parts take no hand then)");
            }
            r.actions.push_back(std::move(a));
        }
        if (!anyStart) fail("actions", "no press of the start button: nothing ever ran");

        r.clear = wholeIn(need(j, "clear", ""), "clear", 1, kMaxFrames);
        r.coins = wholeIn(need(j, "coins", ""), "coins", 0, 3);
        r.hash = hashIn(need(j, "hash", ""), "hash");
        const json& trace = need(j, "trace", "");
        if (!trace.is_array()) fail("trace", "expected a list of hashes, found " + brief(trace));
        // Hashes count only for the steps before the clear, hence the minus one: a clear at
        // exactly twice kTraceEvery expects one hash, and a clear at step 1 none.
        const size_t want = static_cast<size_t>((r.clear - 1) / RunWatch::kTraceEvery);
        if (trace.size() != want)
            fail("trace", "a clear at run step " + std::to_string(r.clear) + " has " + std::to_string(want) +
                              " hashes on the way (one every " + std::to_string(RunWatch::kTraceEvery) + " steps), the file " +
                              std::to_string(trace.size()));
        for (size_t i = 0; i < trace.size(); ++i) r.trace.push_back(hashIn(trace[i], "trace[" + std::to_string(i) + "]"));
    } catch (const json::exception& e) {
        // Every error of the JSON library is bad input, whatever check it came from.
        fail("", std::string("not a replay: ") + e.what());
    }
    return r;
}

Replay loadReplay(const fs::path& file) {
    vel::FileRead read = vel::readWholeFile(file);
    if (read.status == vel::FileRead::Missing) throw ReplayError(file.string() + ": no such file");
    if (read.status == vel::FileRead::Failed) throw ReplayError(file.string() + ": cannot read it: " + read.error);
    try {
        return parseReplay(read.content);
    } catch (const ReplayError& e) {
        // Thrown anew so that the message names the file, which parseReplay does not know.
        throw ReplayError(file.string() + ": " + e.what());
    }
}

std::string saveReplay(const fs::path& file, const Replay& replay) {
    std::error_code ec;
    // A bare file name has no parent, and there is no folder to make then.
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    if (ec) return "cannot make the folder " + file.parent_path().string() + ": " + ec.message();
    return vel::writeFileAtomically(file, replayJson(replay));
}

// Returns one hash over the path and content of each file found, so an edit, a new file or a
// renamed one changes it. keepBestReplay compares it to tell whether a kept replay still belongs
// to the level's data.
std::string levelDataHash(const fs::path& dataDir, const std::string& level) {
    // Every file the level names, found by following its texts: a text that is the name of a
    // template, a picture or an animation brings that file in (and a template's texts, in turn).
    const std::pair<const char*, const char*> kinds[] = {
        {"templates/", ".json"}, {"sprites/", ".svg"}, {"animations/", ".json"}};
    // The sorted map makes the hash independent of the order in which files are found.
    std::map<std::string, std::string> files;  // path in the data folder -> content, in path order
    std::vector<std::string> toRead = {"scenes/" + level + ".json"};
    // Files already queued are remembered, so templates that name each other do not loop.
    std::set<std::string> seen(toRead.begin(), toRead.end());
    while (!toRead.empty()) {
        std::string rel = toRead.back();
        toRead.pop_back();
        vel::FileRead read = vel::readWholeFile(dataDir / rel);
        // A file that cannot be read still counts, by its path and an empty content.
        files[rel] = read.status == vel::FileRead::Ok ? read.content : "";
        if (read.status != vel::FileRead::Ok || rel.compare(rel.size() - 4, 4, ".svg") == 0) continue;
        std::vector<std::string> texts;
        try {
            checkNesting(read.content, kMaxDataDepth);
            collectStrings(json::parse(read.content), texts);
        } catch (const json::exception&) {
            continue;  // a broken file is hashed as it is; loading it will say what is wrong
        } catch (const ReplayError&) {
            continue;
        }
        for (const std::string& t : texts) {
            // A text with a slash or two dots could lead out of the three folders, and a long one
            // is no file name here.
            if (t.empty() || t.size() > 100 || t.find('/') != std::string::npos || t.find("..") != std::string::npos) continue;
            for (const auto& [folder, ext] : kinds) {
                std::string candidate = std::string(folder) + t + ext;
                std::error_code ec;
                // One text may bring in several files: "gear" is tried as a template, a picture
                // and an animation. Most texts name no file and end here.
                if (seen.count(candidate) || !fs::is_regular_file(dataDir / candidate, ec)) continue;
                seen.insert(candidate);
                toRead.push_back(candidate);
            }
        }
    }
    // Changing this start value, the multiplier or the order of mixing changes the hash of every
    // level, and replays kept earlier no longer count as current.
    uint64_t h = 1469598103934665603ull;
    auto add = [&](const std::string& s) {
        for (unsigned char c : s) {
            h ^= c;
            h *= 1099511628211ull;
        }
        h ^= 0xff;  // a separator no text ends with
        h *= 1099511628211ull;
    };
    for (const auto& [rel, content] : files) {
        add(rel);
        add(content);
    }
    return hashText(h);
}

// Coins come first and run steps only break a tie: 3 coins at step 900 beat 2 coins at step 300.
// Equal runs are not better, so keepBestReplay leaves the older one.
bool betterClear(const Replay& a, const Replay& b) {
    if (a.coins != b.coins) return a.coins > b.coins;
    return a.clear < b.clear;
}

// An empty return means no error, not that a file was written; saved tells the two apart. It may
// be null.
std::string keepBestReplay(const fs::path& folder, const Replay& replay, bool* saved) {
    if (saved) *saved = false;
    const fs::path file = folder / (replay.level + ".json");
    vel::FileRead read = vel::readWholeFile(file);
    if (read.status == vel::FileRead::Ok) {
        try {
            Replay old = parseReplay(read.content);
            // A replay from another game version or other level data is replaced even if its clear
            // was better.
            const bool current = old.level == replay.level && old.levelData == replay.levelData && old.game == replay.game;
            if (current && !betterClear(replay, old)) return "";
        } catch (const ReplayError&) {
            // Not ours to judge further: kept aside, never lost.
            vel::moveAside(file);
        }
    }
    vel::removeStaleTemps(file);
    std::string error = saveReplay(file, replay);
    if (saved) *saved = error.empty();
    return error;
}

// An empty name means there is no such slot in the loaded scene, or no level manager; slotPart
// relies on that.
std::string slotTemplateName(const vel::Engine& engine, int slot) {
    vel::GameObject* manager = engine.find("Level Manager");
    auto* lm = manager ? manager->getComponent<core::LevelManager>() : nullptr;
    if (!lm || slot < 0 || slot > 9 || slot >= lm->parts) return "";
    return lm->partTemplate(slot).name;
}

parts::Part* slotPart(const vel::Engine& engine, int slot) {
    const std::string templateName = slotTemplateName(engine, slot);
    if (templateName.empty()) return nullptr;
    const std::string name = templateName + "(Clone)";
    const float x = core::LevelManager::kSlotPositions[static_cast<size_t>(slot)];
    for (vel::GameObject* root : engine.roots()) {
        if (root->destroying() || root->name != name) continue;
        auto* p = root->getComponent<parts::Part>();
        // Slots can share a template, so the name alone does not settle which one a part belongs
        // to. Its shelf place does, compared without boxShift and with a small tolerance for float
        // error.
        if (p && p->isControlled() && std::fabs(p->shelfSpot().x - p->boxShift - x) < 0.01f) return p;
    }
    return nullptr;
}

// Goes by identity with what slotPart finds, so a part that is no longer controlled or is being
// destroyed gives -1.
int slotOf(const vel::Engine& engine, const parts::Part& part) {
    for (int slot = 0; slot < 10; ++slot)
        if (slotPart(engine, slot) == &part) return slot;
    return -1;
}

std::vector<level::SolutionEntry> levelSolutions(const fs::path& dataDir, const std::string& level) {
    // Declared before the engine so that it is destroyed after it.
    Sandbox sandbox;
    vel::Engine engine({dataDir});
    game::startUp(engine);
    engine.loadSceneNow(level);
    vel::GameObject* o = core::LevelManager::solution.get();
    auto* data = o ? o->getComponent<level::LevelSolution>() : nullptr;
    // The list is copied out, because the component goes away with the engine on return.
    return data ? data->solutions : std::vector<level::SolutionEntry>{};
}

// Plays the placements from the intro on and hands back the clear the recorder caught. out is
// written only on success and error only on failure. Only DataError is turned into a message;
// other exceptions pass through.
bool recordPlacements(const fs::path& dataDir, const std::string& level, const level::SolutionEntry& placements,
                      Replay& out, std::string& error) {
    Sandbox sandbox;
    try {
        vel::Engine engine({dataDir});
        engine.system<AppFrame>();
        ReplayRecorder& recorder = engine.system<ReplayRecorder>();
        game::startUp(engine);
        engine.loadSceneNow(level);
        Runner runner(engine);
        Command play;
        play.op = Op::Click;
        play.name = "IntroPlay";
        RunResult r = runner.execute(play);
        if (!r.ok()) {
            error = "the intro's Play: " + r.message;
            return false;
        }
        // As the checker: a moment before the first part is taken.
        runner.runFrames(18);
        r = playPlacements(engine, runner, placements);
        if (!r.ok()) {
            error = r.message;
            return false;
        }
        const int frames = static_cast<int>(std::lround(kCheckSeconds / static_cast<double>(vel::Engine::kHeadlessFrame)));
        // One frame at a time, so the run ends with the frame that brings the clear. If the clear
        // came while the placements were played, no frame is added.
        for (int f = 0; f < frames && !recorder.hasClear(); ++f) runner.runFrames(1);
        if (!recorder.hasClear()) {
            error = "no clear within " + std::to_string(static_cast<int>(kCheckSeconds)) + " s of the start";
            return false;
        }
        out = recorder.lastClear();
        return true;
    } catch (const vel::DataError& e) {
        error = std::string("data error: ") + e.what();
        return false;
    }
}

}  // namespace app
