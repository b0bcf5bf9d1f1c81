// Replays: the file format and what it refuses, the best clear kept per level, a run recorded
// through the pointer at the window's uneven frame times replayed exactly headless, and the
// command's exit statuses, window and picture.
#include "app/Replay.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/AppFrame.h"
#include "app/SolutionPlay.h"
#include "app/ReplayPlay.h"
#include "app/ReplayRecorder.h"
#include "app/RunWatch.h"
#include "app/Runner.h"
#include "core/LevelManager.h"
#include "game/Registration.h"
#include "level/LevelSolution.h"
#include "parts/Part.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/TempDir.h"
#include "platform/input/PointerInput.h"
#include "platform/input/Screen.h"
#include "platform/render/Camera.h"
#include "support/FreshProcess.h"
#include "support/TestEngine.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using Kind = ReplayAction::Kind;
using core::LevelManager;

// Builds replays, spoils them, records them and plays them back, comparing the results down to the
// bit. This hand-made sample serves the file tests: it goes through replayJson and parseReplay,
// and the refusal cases alter its text one place at a time, so a value changed here must be
// changed in the strings they search for. The later tests get their replays from a pointer-driven
// RecordedLevel or from recordPlacements, then play them in this process or, through runGame, in
// the real program.
Replay sample() {
    Replay r;
    r.game = "0.1";
    r.level = "2";
    r.levelData = "0123456789abcdef";
    r.screenWidth = 1280;
    r.screenHeight = 720;
    // Both clock values need many digits, so a writer that rounded them would fail the equality
    // checks after reading back.
    r.time = 21.316666666666663;
    r.stepPhase = 0.0066666666666677;
    ReplayAction intro;
    intro.kind = Kind::Button;
    intro.on = "IntroPlay";
    intro.frame = 3;
    intro.up = 4;
    intro.press = intro.release = {656, 465};
    ReplayAction drag;
    drag.kind = Kind::Drag;
    drag.frame = 25;
    drag.up = 40;
    drag.slot = 0;
    drag.part = "Incline Left";
    drag.press = {221.68f, 649.44f};
    // Each entry is a pixel, the number of frames the finger stayed there and the number of
    // fingers. The frames must add up to those strictly between press and release: 1 + 12 + 1 =
    // 14, and 40 - 25 - 1 = 14.
    drag.path = {{{230.5f, 640.25f}, 1, 1}, {{0.1f, 719.99994f}, 12, 1}, {{0.1f, 719.99994f}, 1, 2}};
    drag.release = {0.1f, 719.99994f};
    drag.at = {-1.4500003f, 1.3799998f};
    ReplayAction flip;
    flip.kind = Kind::Flip;
    flip.frame = 60;
    flip.up = 60;
    flip.slot = 0;
    flip.part = "Incline Left";
    flip.press = flip.release = {600, 300};
    ReplayAction start;
    start.kind = Kind::Start;
    start.frame = 80;
    start.up = 82;
    start.path = {{{1212, 46}, 1, 1}};
    start.press = start.release = {1212, 46};
    // An action can carry a screen size of its own, here another than the 1280x720 at the head of
    // the replay.
    start.screenWidth = 2340;
    start.screenHeight = 1080;
    r.actions = {intro, drag, flip, start};
    // The clear step fixes how many hashes the trace must hold: 31 goes with the three below, 41
    // with four and 51 with five. Change one and the other has to follow, or parseReplay refuses
    // the file.
    r.clear = 31;
    r.coins = 2;
    // Uses the top bit and more digits than a double can hold, so it survives only as hex text or
    // as a full 64-bit integer.
    r.hash = 0xfedcba9876543210ull;
    r.trace = {1, 2, 0xffffffffffffffffull};
    return r;
}

TEST(ReplayFileTest, ReadsBackWhatItWritesToTheBit) {
    const Replay r = sample();
    const Replay back = parseReplay(replayJson(r));
    EXPECT_EQ(back.game, r.game);
    EXPECT_EQ(back.level, r.level);
    EXPECT_EQ(back.levelData, r.levelData);
    EXPECT_EQ(back.time, r.time);
    EXPECT_EQ(back.stepPhase, r.stepPhase);
    ASSERT_EQ(back.actions.size(), 4u);
    EXPECT_EQ(back.actions[0].kind, Kind::Button);
    EXPECT_EQ(back.actions[0].on, "IntroPlay");
    const ReplayAction& d = back.actions[1];
    EXPECT_EQ(d.kind, Kind::Drag);
    EXPECT_EQ(d.frame, 25);
    EXPECT_EQ(d.up, 40);
    EXPECT_EQ(d.part, "Incline Left");
    ASSERT_EQ(d.path.size(), 3u);
    EXPECT_EQ(d.path[1].frames, 12);
    EXPECT_EQ(d.path[2].fingers, 2);
    // Exact floats: a replay that lands a part one bit off is another run.
    const ReplayAction& w = r.actions[1];
    // Compares bytes because == would take -0 for 0.
    EXPECT_EQ(std::memcmp(&d.press, &w.press, sizeof d.press), 0);
    EXPECT_EQ(std::memcmp(&d.path[0].px, &w.path[0].px, sizeof d.press), 0);
    EXPECT_EQ(std::memcmp(&d.release, &w.release, sizeof d.release), 0);
    EXPECT_EQ(std::memcmp(&d.at, &w.at, sizeof d.at), 0);
    EXPECT_EQ(back.actions[2].kind, Kind::Flip);
    EXPECT_EQ(back.actions[3].kind, Kind::Start);
    EXPECT_EQ(back.actions[3].screenWidth, 2340);
    EXPECT_EQ(back.clear, 31);
    EXPECT_EQ(back.coins, 2);
    EXPECT_EQ(back.hash, r.hash);
    EXPECT_EQ(back.trace, r.trace);
    // Writing the reread replay again must give the same text, which covers written fields not
    // checked above, such as the flip's slot and the button's pixels.
    EXPECT_EQ(replayJson(back), replayJson(r));
}

// Changes the first match only: "slot": 0 stands in both the drag and the flip, and just the
// drag's changes, which is why that case expects actions[1]. A text that is not found fails the
// test here, so a change in the writer's format cannot quietly turn a case into an undamaged file.
std::string replacedOnce(std::string s, const std::string& from, const std::string& to) {
    size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

TEST(ReplayFileTest, RefusesDamagedAndAbsurdFilesNamingWhatIsWrong) {
    const std::string good = replayJson(sample());
    // Well-formed JSON, 41 levels deep with the outer object, so that depth is the reason for
    // refusing it.
    std::string deep = "{\"format\": 1, \"x\": " + std::string(40, '[') + std::string(40, ']') + "}";
    struct Case {
        std::string text;
        // A piece of the expected message, looked for anywhere in what the exception says.
        std::string shown;
    };
    const std::string dragAt = "\"at\": [-1.4500003, 1.3799998]";
    // Where one change would break two rules, a second keeps the case to one. The drag moved to
    // frame 2 is also released at 17, so its path still fits (17 - 2 - 1 = 14) and only the
    // overlap with the intro press, released at frame 4, is left. 5 << 20 blanks make 5242880
    // bytes, above the limit of 4194304.
    const Case cases[] = {
        {good.substr(0, good.size() / 2), "not JSON (cut short or damaged?)"},
        {"", "not JSON"},
        {"[1, 2]", "expected a replay"},
        {deep, "nest deeper than 8 levels"},
        {std::string(5 << 20, ' '), "at most 4194304 bytes"},
        {replacedOnce(good, "\"format\": 1", "\"format\": 2"), "this game reads format 1, the file is format 2"},
        {replacedOnce(good, "\"level\": \"2\"", "\"level\": \"../2\""), "level: \"../2\" is not a level"},
        {replacedOnce(good, "\"level\": \"2\"", "\"level\": \"UI03 Levels\""), "is not a level"},
        {replacedOnce(good, "\"levelData\": \"0123456789abcdef\"", "\"levelData\": 12"), "levelData: expected a text"},
        {replacedOnce(good, "\"screen\": [1280, 720]", "\"screen\": [0, 720]"), "screen[0]: 0 is out of range (160 to 8192)"},
        {replacedOnce(good, "\"clock\": [21.316666666666663", "\"clock\": [-1"), "clock[0]: -1 is out of range"},
        {replacedOnce(good, "\"frame\": 25", "\"frame\": 4000000000"), "actions[1].frame: 4000000000 is out of range"},
        {replacedOnce(good, "\"frame\": 25", "\"frame\": \"25\""), "actions[1].frame: expected a whole number"},
        {replacedOnce(replacedOnce(good, "\"frame\": 25", "\"frame\": 2"), "\"up\": 40", "\"up\": 17"),
         "actions[1].frame: 2 comes before the release of the press before it (frame 4)"},
        {replacedOnce(good, "\"up\": 40", "\"up\": 41"), "actions[1].path: holds 14 frames; from frame 25 to its release at 41 the finger was held 15"},
        {replacedOnce(good, "\"up\": 40", "\"up\": 24"), "actions[1].up: 24 is out of range (25 to"},
        {replacedOnce(good, "[0.1, 719.99994, 12]", "[0.1, 719.99994, 0]"), "actions[1].path[1][2]: 0 is out of range (1 to"},
        {replacedOnce(good, "[0.1, 719.99994, 1, 2]", "[0.1, 719.99994, 1, 20]"), "actions[1].path[2][3]: 20 is out of range (1 to 10)"},
        {replacedOnce(good, "[0.1, 719.99994, 12]", "[0.1, 719.99994, 12, 1, 1]"), "actions[1].path[1]: expected [x, y]"},
        {replacedOnce(good, "\"press\": [221.68, 649.44]", "\"press\": [221.68, 1e400]"), "number overflow"},
        {replacedOnce(good, "\"press\": [221.68, 649.44]", "\"press\": [-5, 649.44]"), "actions[1].press[0]: -5 is out of range"},
        {replacedOnce(good, "[230.5, 640.25]", "[230.5, 7200]"), "actions[1].path[0][1]: 7200 is out of range"},
        {replacedOnce(good, dragAt, "\"at\": [-1.45e9, 1.3799998]"), "actions[1].at[0]"},
        {replacedOnce(good, dragAt, "\"home\": true, " + dragAt), "either \"at\""},
        {replacedOnce(good, "\"slot\": 0", "\"slot\": 12"), "actions[1].slot: 12 is out of range (0 to 9)"},
        {replacedOnce(good, "\"do\": \"flip\"", "\"do\": \"jump\""), "\"jump\" is not a press"},
        {replacedOnce(good, "\"do\": \"flip\"", "\"do\": \"flip\", \"speed\": 3"), "unknown key \"speed\""},
        {replacedOnce(good, "\"do\": \"start\"", "\"do\": \"stop\""), "a stop while the machine stands"},
        {replacedOnce(good, "\"do\": \"start\"", "\"do\": \"other\", \"on\": \"Ledge\""), "no press of the start button"},
        {replacedOnce(good, "\"coins\": 2", "\"coins\": 7"), "coins: 7 is out of range (0 to 3)"},
        {replacedOnce(good, "\"clear\": 31", "\"clear\": 51"), "a clear at run step 51 has 5 hashes on the way"},
        {replacedOnce(good, "\"hash\": \"fedcba9876543210\"", "\"hash\": \"FEDCBA9876543210\""), "hash: expected 16 hex digits"},
    };
    for (const Case& c : cases) {
        try {
            parseReplay(c.text);
            // Reached only when parseReplay accepts the text. The text is cut to 200 characters
            // because one case is megabytes long.
            ADD_FAILURE() << "taken: " << c.text.substr(0, 200);
        } catch (const ReplayError& e) {
            EXPECT_NE(std::string(e.what()).find(c.shown), std::string::npos) << "wanted \"" << c.shown << "\", said: " << e.what();
        }
    }
}

TEST(ReplayFileTest, KeepsTheBestClearOfEachLevel) {
    vel::TempDir dir;
    Replay r = sample();
    bool saved = false;
    // Returns whether the replay was stored. Losing to a better one is no error: the returned
    // message must be empty either way.
    auto keep = [&](const Replay& x) {
        EXPECT_EQ(keepBestReplay(dir.path(), x, &saved), "");
        return saved;
    };
    auto stored = [&] { return loadReplay(dir / "2.json"); };
    EXPECT_TRUE(keep(r));
    Replay slower = r;
    slower.clear = 41;
    // A clear at step 41 needs a fourth hash, or the stored file could not be loaded again.
    slower.trace.push_back(4);
    EXPECT_FALSE(keep(slower)) << "as many coins in a longer run";
    Replay richer = slower;
    richer.coins = 3;
    EXPECT_TRUE(keep(richer)) << "more coins, though slower";
    EXPECT_EQ(stored().coins, 3);
    EXPECT_FALSE(keep(r)) << "fewer coins, though faster";
    // As many coins as the stored one, 3, and ten steps fewer, so the shorter run decides.
    Replay faster = richer;
    faster.clear = 31;
    faster.trace.pop_back();
    EXPECT_TRUE(keep(faster));
    EXPECT_EQ(stored().clear, 31);
    // A replay of other level data or another version could not replay the level any more.
    Replay changed = r;
    changed.levelData = "fedcba9876543210";
    // Two coins replace three here: once the level data differs, the old score no longer counts.
    EXPECT_TRUE(keep(changed));
    EXPECT_EQ(stored().coins, 2);
    // A damaged file is kept aside, never lost.
    vel::writeFile(dir / "2.json", "{\"format\": 1, \"ga");
    EXPECT_TRUE(keep(r));
    EXPECT_EQ(vel::readFile(dir / "2.json.corrupt-1"), "{\"format\": 1, \"ga");
    EXPECT_EQ(stored().clear, 31);
}

// ---------- recorded through the pointer, replayed ----------

// A world as the app makes it for the player: the recorder watching, a fresh store and services.
class RecordedLevel {
public:
    // The recorder is created before startUp and the scene load, so it is already there when the
    // level comes up. The runner and the pointer are fetched last, from the finished engine.
    explicit RecordedLevel(const std::string& level) {
        test::registerAll();
        test::beginProcess(store_, audio_);
        engine = std::make_unique<vel::Engine>(vel::EngineConfig{test::gameDataDir()});
        engine->system<AppFrame>();
        recorder = &engine->system<ReplayRecorder>();
        game::startUp(*engine);
        engine->loadSceneNow(level);
        runner = std::make_unique<Runner>(*engine);
        input = &engine->system<vel::PointerInput>();
    }
    // The order matters. The runner was built on the engine and goes first, and the engine goes
    // before endProcess. Left to the compiler, members would be destroyed in reverse order of
    // declaration, so store_ and audio_ would go before the engine.
    ~RecordedLevel() {
        runner.reset();
        engine.reset();
        test::endProcess();
    }

    // The window's frames, as the headless runner's, are 1/60 s each.
    void frame() { engine->frame(vel::Engine::kHeadlessFrame); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Turns a world point into a pointer pixel. The camera counts y from the bottom of the screen
    // and the pointer from the top, hence the subtraction: on a screen 720 high, 700 becomes 20.
    // It needs a main camera, so a scene must be loaded.
    vel::Vec2 pixel(vel::Vec2 world) const {
        vel::Vec3 s = vel::Camera::main()->worldToScreen({world.x, world.y, 0});
        return {s.x, static_cast<float>(vel::Screen::height()) - s.y};
    }
    // Leaves the finger down after one frame; a release has to follow before the next press.
    void press(vel::Vec2 world) {
        input->pointerDown(0, pixel(world));
        frame();
    }
    // Moves in equal parts, one frame each. Counting from 1 skips the starting point, where the
    // finger already is, and ends on the target: 4 steps give a quarter, a half, three quarters
    // and the whole way.
    void moveTo(vel::Vec2 from, vel::Vec2 to, int steps) {
        for (int i = 1; i <= steps; ++i) {
            input->pointerMove(0, pixel(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps))));
            frame();
        }
    }
    // Lifts the finger where it last was, so the release itself adds no movement.
    void release() {
        input->pointerUp(0, input->pointerPixel());
        frame();
    }
    // Presses at the object's own position and takes two frames. A null object fails the test, but
    // the ASSERT leaves only this function and the caller goes on.
    void tap(vel::GameObject* o) {
        ASSERT_NE(o, nullptr);
        press(o->transform().position().xy());
        release();
    }

    std::unique_ptr<vel::Engine> engine;
    ReplayRecorder* recorder = nullptr;
    std::unique_ptr<Runner> runner;
    vel::PointerInput* input = nullptr;

private:
    std::unique_ptr<vel::PrefsStore> store_;
    std::unique_ptr<vel::NullAudioDevice> audio_;
};

Command clickCommand(const char* name) {
    Command c;
    c.op = Op::Click;
    c.name = name;
    return c;
}

// A hand's way through level 2, never the checker's: a wandering drag with a rest in it, a drop
// the game refuses, a flip, the part sent home by its button, placed again, flipped, a run stopped
// and started again, a press of start between the completion and the clear, and a press on
// nothing. Its replay, through the file, plays the same run to the bit.
TEST(ReplayRecordingTest, ARunPlayedByHandReplaysExactlyHeadless) {
    // Lives outside the block so that it outlasts the recording world, which is torn down before
    // the replay builds its own. The two must not overlap, since LevelManager keeps its state in
    // statics.
    Replay recorded;
    {
        RecordedLevel l("2");
        l.frames(7);
        ASSERT_TRUE(l.runner->execute(clickCommand("IntroPlay")).ok());
        l.frames(20);
        parts::Part* wedge = slotPart(*l.engine, 0);
        ASSERT_NE(wedge, nullptr);
        const vel::Vec2 spot{-0.45f, 0.62f};
        vel::Vec2 from = wedge->transform().position().xy();
        // Onto the first ledge, where the game refuses it.
        vel::GameObject* ledge = nullptr;
        // Takes the first root object that matches and ignores later ones.
        for (vel::GameObject* r : l.engine->roots())
            if (!ledge && r->layer == 13 && r->name.find("Ledge") != std::string::npos) ledge = r;
        ASSERT_NE(ledge, nullptr);
        l.press(from);
        l.moveTo(from, ledge->transform().position().xy(), 9);
        l.frames(4);
        l.release();
        l.frames(6);
        ASSERT_FALSE(wedge->isUsed());
        // The first round drops the part 0.3 right of and 0.1 above the spot and sends it home;
        // the second drops it on the spot and leaves it there.
        for (vel::Vec2 to : {spot + vel::Vec2{0.3f, 0.1f}, spot}) {
            from = wedge->transform().position().xy();
            l.press(from);
            // Goes past the target, rests, comes back and rests again: 7 + 11 + 13 + 5 = 36 frames
            // between press and release, with both standing and moving stretches for the recorder
            // to keep.
            l.moveTo(from, to + vel::Vec2{1.0f, -0.7f}, 7);
            l.frames(11);
            l.moveTo(to + vel::Vec2{1.0f, -0.7f}, to, 13);
            l.frames(5);
            l.release();
            l.frames(12);
            l.tap(wedge->gameObject().find("FlipButton"));
            l.frames(25);
            // True in the first round only. The exact comparison is sound because the second
            // target is a plain copy of spot.
            if (to.x != spot.x) {
                l.tap(wedge->gameObject().find("Back2shelfX"));
                l.frames(9);
            }
        }
        // The part was flipped once in each round. Had the first flip survived the way home, the
        // second would have turned it back.
        ASSERT_EQ(wedge->hFlip(), -1);
        l.press({0, 4.4f});  // the sky: nothing there
        l.release();
        l.tap(l.engine->find("CPanel Start"));
        l.frames(70);
        // The same button stops a running machine, as the next check confirms, and the third tap
        // starts it again.
        l.tap(l.engine->find("CPanel Start"));
        ASSERT_FALSE(LevelManager::levelStarted);
        l.frames(33);
        l.tap(l.engine->find("CPanel Start"));
        // A press of start between the completion and the clear stops nothing but takes the coins.
        for (int f = 0; f < 1200 && !LevelManager::levelCompleted; ++f) l.frame();
        l.tap(l.engine->find("CPanel Start"));
        for (int f = 0; f < 1200 && !l.recorder->hasClear(); ++f) l.frame();
        ASSERT_TRUE(l.recorder->hasClear());
        recorded = l.recorder->lastClear();
    }
    std::vector<Kind> kinds;
    for (const ReplayAction& a : recorded.actions) kinds.push_back(a.kind);
    // In order: the intro; the refused drop; drag, flip and the way home; drag and flip again; the
    // sky; start, stop, start; and the late press of the start button, which is a plain Press
    // because it neither started nor stopped anything.
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Button, Kind::Drag, Kind::Drag, Kind::Flip, Kind::Shelf, Kind::Drag, Kind::Flip,
                                        Kind::Other, Kind::Start, Kind::Stop, Kind::Start, Kind::Press}));
    EXPECT_TRUE(recorded.actions[1].home) << "the refused drop left it on the shelf";
    EXPECT_EQ(recorded.actions[5].part, "Incline Left");
    EXPECT_NEAR(recorded.actions[5].at.x, -0.45f, 0.01f);
    EXPECT_GT(recorded.actions[5].path.size(), 10u) << "the way the finger went, frame by frame";
    EXPECT_EQ(recorded.actions[7].on, "");
    EXPECT_EQ(recorded.coins, 0);
    EXPECT_EQ(recorded.level, "2");
    EXPECT_EQ(recorded.levelData, levelDataHash(test::gameDataDir(), "2"));

    // Through the file and back, then on a stage of its own.
    const Replay back = parseReplay(replayJson(recorded));
    ReplayVerdict v = replayHeadless(test::gameDataDir(), back);
    EXPECT_TRUE(v.same(back)) << describeVerdict(back, v);
    // Notes tell where a replay strayed from its recording, so an exact one leaves none, even if
    // the clear would have matched anyway.
    EXPECT_TRUE(v.notes.empty()) << describeVerdict(back, v);
    EXPECT_EQ(v.clear, recorded.clear);
}

TEST(ReplayRecordingTest, ARunAfterAStopIsTheRunOfAFreshStart) {
    test::registerAll();
    const std::vector<level::SolutionEntry> solutions = levelSolutions(test::gameDataDir(), "2");
    ASSERT_FALSE(solutions.empty());
    // The yardstick: the same solution played with no stop in between. Its hash is what the
    // interrupted run must reach.
    Replay fresh;
    std::string error;
    ASSERT_TRUE(recordPlacements(test::gameDataDir(), "2", solutions[0], fresh, error)) << error;

    // The same placements, a run stopped half way and started again.
    Replay stage;
    // Holds nothing but the level, enough to set up a stage; the presses come from the runner
    // below, not from this replay.
    stage.level = "2";
    ReplayStage world(test::gameDataDir(), stage);
    Runner& runner = world.runner();
    ASSERT_TRUE(runner.execute(clickCommand("IntroPlay")).ok());
    runner.runFrames(18);
    ASSERT_TRUE(playPlacements(world.engine(), runner, solutions[0]).ok());
    // playPlacements has already started the machine, so these 90 frames let it move well away
    // from its resting state before the tap stops it.
    runner.runFrames(90);
    Command start;
    start.op = Op::Tap;
    start.name = "CPanel Start";
    ASSERT_TRUE(runner.execute(start).ok());
    ASSERT_FALSE(LevelManager::levelStarted);
    runner.runFrames(40);
    ASSERT_TRUE(runner.execute(start).ok());
    RunWatch& watch = *world.engine().findSystem<RunWatch>();
    // Advances one frame at a time and stops at completion, for at most 1800 frames or 30 s.
    for (int f = 0; f < 1800 && !watch.completed(); ++f) runner.runFrames(1);
    ASSERT_TRUE(watch.completed());
    EXPECT_EQ(watch.completionHash(), fresh.hash) << "the stopped machine went back to where it stood, to the bit";
}

TEST(ReplayRecordingTest, AReplayOnAnotherScreenAimsThroughTheCameraAndSaysWhereItDiffers) {
    test::registerAll();
    const std::vector<level::SolutionEntry> solutions = levelSolutions(test::gameDataDir(), "1");
    ASSERT_FALSE(solutions.empty());
    Replay r;
    std::string error;
    ASSERT_TRUE(recordPlacements(test::gameDataDir(), "1", solutions[0], r, error)) << error;
    // On the recorded screen size the replay must match exactly, so any difference found below
    // comes from the wider screen.
    EXPECT_TRUE(replayHeadless(test::gameDataDir(), r).same(r));

    // The file's drop pixels mean another world point on another screen: the part lands a hair off.
    ReplayStage wide(test::gameDataDir(), r, 2340, 1080);
    ReplayVerdict v = playReplay(wide.engine(), wide.runner(), r);
    ASSERT_TRUE(v.error.empty()) << v.error;
    EXPECT_TRUE(v.cleared);
    ASSERT_EQ(v.notes.size(), 1u) << describeVerdict(r, v);
    // Presses are counted from 1 in messages: press 2 is actions[1], the drag.
    EXPECT_NE(v.notes[0].find("press 2 (drag \"Plank\", frame "), std::string::npos) << v.notes[0];
    // A part a hair off may or may not change the clear. Either is accepted, but a different clear
    // has to be reported together with the step where the runs part.
    if (!v.same(r)) {
        std::string text = describeVerdict(r, v);
        EXPECT_NE(text.find("NOT the recorded clear"), std::string::npos) << text;
        EXPECT_NE(text.find("first differ at step"), std::string::npos) << text;
    }
}

// ---------- the command ----------

struct Outcome {
    // Stays -1 when the command could not be launched, and is -1 as well when it was ended by a
    // signal, so neither can pass for an exit status of 0 or 2.
    int status = -1;
    std::string output;
};

// Runs the built program through the shell and waits for it to end. env holds assignments placed
// before the command, so they apply to that run alone, and 2>&1 adds the error messages to the
// output the tests search. Paths in args must come quoted by the caller.
Outcome runGame(const std::string& args, const std::string& env = "") {
    std::string cmd = env + " " + VELLINOR_EXE + " " + args + " 2>&1";
    Outcome o;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return o;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) o.output += buf;
    int status = pclose(p);
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

TEST(ReplayCommandTest, PlaysInTheWindowTakesItsPictureAndLeavesThePlayersFolderAlone) {
    test::registerAll();
    vel::TempDir dir;
    const std::vector<level::SolutionEntry> solutions = levelSolutions(test::gameDataDir(), "1");
    ASSERT_FALSE(solutions.empty());
    Replay r;
    std::string error;
    ASSERT_TRUE(recordPlacements(test::gameDataDir(), "1", solutions[0], r, error)) << error;
    ASSERT_EQ(saveReplay(dir / "1.json", r), "");

    // Both folders lie inside the temporary one and are not created here, so finding either
    // afterwards would mean that the game wrote to it.
    const std::string home = "HOME='" + (dir / "home").string() + "' XDG_DATA_HOME='" + (dir / "xdg").string() + "'";
    // SDL's dummy drivers let the window mode run on a machine with no display or sound device.
    Outcome o = runGame("--replay '" + (dir / "1.json").string() + "' --screenshot '" + (dir / "clear.png").string() + "'",
                        home + " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy");
    EXPECT_EQ(o.status, 0) << o.output;
    EXPECT_NE(o.output.find("level 1: the recorded clear: cleared at step " + std::to_string(r.clear)), std::string::npos)
        << o.output;
    // A PNG file starts with one non-text byte followed by the letters PNG, hence the offset of 1.
    EXPECT_EQ(vel::readFile(dir / "clear.png").substr(1, 3), "PNG");
    EXPECT_FALSE(fs::exists(dir / "home")) << "a replay keeps no progress";
    EXPECT_FALSE(fs::exists(dir / "xdg"));

    // Another level's data: the replay says so, and still plays.
    Replay other = r;
    other.levelData = "0000000000000000";
    ASSERT_EQ(saveReplay(dir / "old.json", other), "");
    o = runGame("--headless --replay '" + (dir / "old.json").string() + "'");
    EXPECT_NE(o.output.find("level 1's data has changed since this replay was recorded (it was 0000000000000000"),
              std::string::npos)
        << o.output;

    // Refused, exit 2: damaged, another level's shelf, a level the game does not have.
    vel::writeFile(dir / "cut.json", replayJson(r).substr(0, 300));
    o = runGame("--headless --replay '" + (dir / "cut.json").string() + "'");
    EXPECT_EQ(o.status, 2) << o.output;
    EXPECT_NE(o.output.find("cut.json: not JSON (cut short or damaged?)"), std::string::npos) << o.output;
    Replay wrong = r;
    // Makes sure that the entry about to be changed is the drag, since the expected message is
    // about the part it moves.
    ASSERT_EQ(wrong.actions[1].kind, Kind::Drag);
    wrong.actions[1].part = "Anvil";
    ASSERT_EQ(saveReplay(dir / "wrong.json", wrong), "");
    o = runGame("--headless --replay '" + (dir / "wrong.json").string() + "'");
    EXPECT_EQ(o.status, 2) << o.output;
    EXPECT_NE(o.output.find("slot 0 of level 1 holds \"Plank\", the replay moves \"Anvil\""), std::string::npos) << o.output;
    // Starts again from the good replay, so that the level number is the only thing wrong and not
    // the part renamed above.
    wrong = r;
    wrong.level = "999";
    ASSERT_EQ(saveReplay(dir / "none.json", wrong), "");
    o = runGame("--headless --replay '" + (dir / "none.json").string() + "'");
    EXPECT_EQ(o.status, 2) << o.output;
    EXPECT_NE(o.output.find("level 999 is not in this game's data"), std::string::npos) << o.output;
}

}  // namespace
}  // namespace app
