// The runner against the small test scene: every command that drives the game, every expectation
// passing and failing with what was seen, bad commands found at run time, and the dump's shape.
#include "app/Runner.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/AppFrame.h"
#include "platform/Log.h"
#include "platform/audio/Audio.h"
#include "platform/input/Input.h"
#include "platform/input/PointerInput.h"
#include "platform/input/Screen.h"
#include "platform/render/Camera.h"
#include "platform/MainThreadQueue.h"
#include "platform/Prefs.h"
#include "platform/StateFields.h"
#include "platform/TempDir.h"
#include "platform/services/Services.h"
#include "support/TestEngine.h"

namespace app {
namespace {

// Logs when it starts and reports a level as completed a quarter second of game time later; its
// Count operation (bound to buttons) counts, logs and plays a click.
class Probe final : public vel::Behaviour {
public:
    // Names the two methods so they can be reached by string: start() schedules "Report" by name,
    // and the scene's button is bound to "Count", the same word the script's `click Count` looks
    // for.
    static void describe(vel::Describe<Probe>& d) {
        d.operation("Report", &Probe::Report);
        d.operation("Count", &Probe::Count);
    }
    // Leaves a gap between the two log lines. `frames 1` shows only PROBE START, while `wait 0.5`
    // runs past the 0.25 s delay and also brings the warning and the event. Several failure cases
    // below rely on that split.
    void start() override {
        vel::Log::debug("PROBE START");
        invoke("Report", 0.25f);
    }
    void Report() {
        vel::Log::warning("REPORTED");
        // The order of the fields here is the order the failure message prints them in. An
        // expectation may list them the other way round, as the first test does.
        vel::Services::analytics().customEvent("levelCompleted", {{"levelCompleted", 3}, {"coinsCollected", 2}});
    }
    void Count() {
        // Counts before logging, so the first click reads "COUNT 1" and the second "COUNT 2".
        vel::Log::debug("COUNT " + std::to_string(++count));
        vel::Audio::device().playOneShot("click", transform().position(), 0.8f);
    }
    int count = 0;
};

// A crate the pointer picks up: it logs the press and follows the pointer until the release.
class Grabber final : public vel::Behaviour {
public:
    bool handlesPointer() const override { return true; }
    void onPointerDown() override { vel::Log::debug("DOWN " + gameObject().name); }
    void onPointerDrag() override { follow(); }
    // Follows once more before logging, so the object ends at the release point even when no drag
    // frame came between the last move and the release.
    void onPointerUp() override {
        follow();
        vel::Log::debug("UP " + gameObject().name);
    }

private:
    // Puts the object's pivot under the pointer: the pointer's screen position goes through the
    // main camera into the world, and z is set to 0 whatever it was before. A tap on the middle of
    // Crate at 2 1 therefore leaves it at 2 1.
    void follow() {
        vel::Vec2 p = vel::Input::pointerPosition();
        vel::Vec3 w = vel::Camera::main()->screenToWorld({p.x, p.y, 0});
        transform().setPosition({w.x, w.y, 0});
    }
};

// One field for each type a shared state field is tested with: int, float, bool and string.
struct Shared {
    int coins = 0;
    float speed = 0;
    bool done = false;
    std::string title;
};

// The static object lives for the whole test program, so the fields bound in SetUp keep their
// addresses from one test or table case to the next.
Shared& shared() {
    static Shared s;
    return s;
}

// Builds a complete small game for each test: a scene, a preference store on disk, a recording
// audio device and a runner. The table tests call TearDown and SetUp themselves between cases, so
// the pair must work repeatedly on the same fixture object.
class RunnerTest : public testing::Test {
protected:
    // SetUp loads the scene named here, so a derived fixture changes only this to run in another
    // scene.
    virtual const char* sceneName() const { return "Runner"; }
    void SetUp() override {
        vel::Log::clear();
        vel::MainThreadQueue::clear();
        vel::Services::reset();
        // Assigns new values to the existing object instead of replacing it, so bindings made by
        // an earlier SetUp still point at live fields.
        shared() = {};
        vel::StateFields::bind("runnerTest.coins", shared().coins);
        vel::StateFields::bind("runnerTest.speed", shared().speed);
        vel::StateFields::bind("runnerTest.done", shared().done);
        vel::StateFields::bind("runnerTest.title", shared().title);
        // The folder lasts as long as the fixture object, so between table cases the files of the
        // last case are still there. Both go before the store opens; otherwise a key such as TL
        // could be carried into a case that expects a clean store.
        std::filesystem::remove(dir / "prefs.json");
        std::filesystem::remove(dir / "prefs.json.bak");
        // Starts from an empty store object, so keys held in memory by the previous case go as
        // well as those on disk.
        store = vel::PrefsStore();
        store.open(dir / "prefs.json");
        vel::Prefs::use(&store);
        vel::registry().add<Probe>("Probe");
        vel::registry().add<Grabber>("Grabber");
        vel::Audio::use(&audio);
        audio.clear();
        engine = test::makeEngine();
        engine->system<AppFrame>();
        engine->loadSceneNow(sceneName());
        // The probe is added by code and only where the scene has a Board, so a scene without one
        // still loads. The pointer tests read the probe on Counter instead.
        if (vel::GameObject* board = engine->find("Board")) board->addComponent<Probe>();
        // The runner drives this engine and does not own it, so it must be built after the engine
        // and destroyed before it.
        runner = std::make_unique<Runner>(*engine);
    }
    // Undoes SetUp from the top down: the runner goes before the engine it drives, and the engine
    // before the audio device and store it may still use. The two global pointers are then cleared
    // because they point at members of this fixture.
    void TearDown() override {
        runner.reset();
        engine.reset();
        vel::Audio::use(nullptr);
        vel::Prefs::use(nullptr);
        vel::Services::reset();
        vel::Log::clear();
    }

    // The whole script is parsed before its first command runs, so a malformed line throws with
    // nothing executed. The runner and engine are kept between calls, so a second play() in a test
    // continues from where the first one stopped.
    RunResult play(const std::string& script) { return runner->run(parseScript(script)); }

    // Members are destroyed in reverse order, so the folder, declared first, outlives the store
    // that has its file in it.
    vel::TempDir dir;
    vel::PrefsStore store;
    vel::NullAudioDevice audio;
    std::unique_ptr<vel::Engine> engine;
    std::unique_ptr<Runner> runner;
};

// Covers the holding side of each kind of check. The tolerances are used close to their limits:
// Ball stands at x -2, so -2.0004 is 0.0004 off with 0.001 allowed, and -314.995 degrees is the
// same as 45.005, which is 0.005 off with 0.01 allowed. After `mark`, only newer lines and events
// count, which is why REPORTED is waited for behind it.
TEST_F(RunnerTest, EveryExpectationHoldsOnTheSceneAsBuilt) {
    RunResult r = play(R"(
expect scene Runner
expect exists Lid               # inactive objects exist
expect exists Board/Lid/Hinge
expect inactive Lid
expect inactive Hinge           # under an inactive parent
expect active Board/Peg
expect active Twin              # the second of the two is active
expect missing Ghost
expect missing Board/Ghost
expect position Peg 1.5 2
expect position Twin 4 4        # the active one
expect position Ball -2.0004 3 0.001
expect angle Ball 45
expect angle Ball -314.995 0.01  # the same tilt, read either way
set pref TL 52
set pref Volume 0.1
set pref PreviousScene "UI02 Game Title"
set pref Digits "12"
expect pref TL 52
expect pref Volume 0.1
expect pref PreviousScene "UI02 Game Title"
expect pref Digits "12"
set state runnerTest.coins 3
set state runnerTest.done true
set state runnerTest.speed 2    # a whole number for a float field
set state runnerTest.title "Level 7"
expect state runnerTest.coins 3
expect state runnerTest.done true
expect state runnerTest.speed 2.0
expect state runnerTest.speed 2
expect state runnerTest.title "Level 7"
frames 1
expect log "PROBE START"
mark
wait 0.5
expect log REPORTED
expect event levelCompleted
expect event levelCompleted coinsCollected 2 levelCompleted 3
)");
    EXPECT_TRUE(r.ok()) << r.line << ": " << r.source << ": " << r.message;
    // One for each `expect` line in the script; setting, marking and waiting are not counted.
    // Adding or removing an `expect` line changes this number.
    EXPECT_EQ(runner->expectationsHeld(), 27);
    // One frame from `frames 1` and 30 from `wait 0.5` at 60 frames a second. Expectations and
    // `set` commands take no frame.
    EXPECT_EQ(engine->time().frameCount, 31u);
    // Reads the bound fields directly, so the script's `set state` is shown to have reached the
    // game's own variables.
    EXPECT_EQ(shared().coins, 3);
    EXPECT_EQ(shared().title, "Level 7");
    EXPECT_EQ(store.getString("PreviousScene"), "UI02 Game Title");
    EXPECT_EQ(store.getString("Digits"), "12");
    EXPECT_FALSE(store.dirty());  // the frame's end wrote it
}

// Each case ends in the line that must fail, and the message must match in full, so rewording a
// message in the runner means changing it here too.
TEST_F(RunnerTest, AFailedExpectationStopsTheRunAndSaysWhatWasSeen) {
    struct Case {
        const char* script;  // the last line is the failing one
        const char* seen;
    };
    // Preference types are strict: a stored int 52 does not match 52.0, and a stored float 1.0
    // does not match 1. A float state field does accept a whole number, as the test above shows,
    // but an int field does not accept 0.0.
    const Case cases[] = {
        {"expect scene Second", "the scene is \"Runner\""},
        {"expect pref TL 52", "no key \"TL\" is stored"},
        {"set pref TL 52\nexpect pref TL 52.0", "int 52"},
        {"set pref TL 52\nexpect pref TL 53", "int 52"},
        {"set pref Volume 1.0\nexpect pref Volume 1", "float 1"},  // the store keeps the written type
        {"set pref Volume 0.5\nexpect pref Volume 0.50001", "float 0.5"},
        {"set pref Scene 12\nexpect pref Scene \"12\"", "int 12"},
        {"expect state runnerTest.done true", "bool false"},
        {"set state runnerTest.speed 1.5\nexpect state runnerTest.speed 1.500002", "float 1.5"},
        {"expect state runnerTest.coins 0.0", "int 0"},
        {"expect exists Ghost", "no object named \"Ghost\", active or not"},
        {"expect missing Lid", "it exists (inactive)"},
        {"expect missing Board", "it exists (active)"},
        {"expect active Lid", "it is inactive"},
        {"expect active Ghost", "no object named \"Ghost\""},
        {"expect inactive Board/Peg", "it is active"},
        {"expect position Peg 1.5 2.01", "it is at 1.5 2, 0.01 away"},
        {"expect angle Ball 44.5 0.1", "it stands at 45 degrees, 0.5 off"},
        {"frames 1\nexpect log NOPE", "1 line since the mark:\n    PROBE START"},
        {"frames 1\nmark\nexpect log \"PROBE START\"", "0 lines since the mark"},
        {"wait 0.5\nexpect event levelCompleted coinsCollected 9",
         "1 event since the mark:\n    levelCompleted levelCompleted 3 coinsCollected 2"},
        {"wait 0.5\nmark\nexpect event levelCompleted", "0 events since the mark"},
    };
    for (const Case& c : cases) {
        // A new scene, store, log and mark for each case, so what one case set or logged cannot
        // appear in what the next one reports as seen.
        TearDown();
        SetUp();
        std::string script = c.script;
        int lastLine = 1 + static_cast<int>(std::count(script.begin(), script.end(), '\n'));
        // The added last line would hold. If the run carried on after the failure, the result
        // would no longer point at the line before it.
        RunResult r = play(script + "\nexpect scene Runner\n");
        EXPECT_EQ(r.status, RunStatus::Failed) << c.script;
        EXPECT_EQ(r.line, lastLine) << c.script;
        // Takes the text after the last line break. For a script of one line rfind gives npos, and
        // npos + 1 wraps to 0, so the whole script is compared.
        EXPECT_EQ(r.source, script.substr(script.rfind('\n') + 1)) << c.script;
        EXPECT_EQ(r.message, c.seen) << c.script;
    }
}

// Separates a script that asks for something impossible from a game that behaves differently than
// expected: these end as BadInput, not Failed. They pass the parser, since only the running game
// knows its scenes, fields and folders.
TEST_F(RunnerTest, CommandsThatNameWhatDoesNotExistAreBadInput) {
    struct Case {
        const char* line;
        const char* message;
    };
    // The messages are fragments, because some continue with details such as the list of known
    // fields. The byte \xff is not valid UTF-8, which makes that string unfit for the store.
    const Case cases[] = {
        {"scene Nowhere", "no scene named \"Nowhere\""},
        {"set state nope 1", "no shared field named \"nope\" (known: "},
        {"expect state nope 1", "no shared field named \"nope\""},
        {"set state runnerTest.coins 1.5", "the field \"runnerTest.coins\" holds int 0, the script gives float 1.5"},
        {"set state runnerTest.done 1", "holds bool false, the script gives int 1"},
        {"set pref Bad \"\xff\"", "the store refused string"},
        {"dump /nonexistent-folder/dump.json", "cannot write the dump to /nonexistent-folder/dump.json"},
    };
    for (const Case& c : cases) {
        RunResult r = play(std::string("frames 1\n") + c.line);
        EXPECT_EQ(r.status, RunStatus::BadInput) << c.line;
        EXPECT_EQ(r.line, 2) << c.line;
        EXPECT_NE(r.message.find(c.message), std::string::npos) << c.line << ": " << r.message;
    }
    // The cases share one engine, so this also shows that the refused `scene Nowhere` left the
    // loaded scene in place.
    EXPECT_EQ(engine->activeSceneName(), "Runner");
}

TEST_F(RunnerTest, SceneLoadsAsTheGameWouldAndWaitsEndAtTimeScaleZero) {
    RunResult r = play("scene Second\nexpect scene Second\nexpect exists Fresh\nexpect missing Board");
    EXPECT_TRUE(r.ok()) << r.message;
    // The `scene` command runs one frame for the load to happen; the expectations after it add
    // none.
    EXPECT_EQ(engine->time().frameCount, 1u);

    // With the game clock stopped, a wait measured in game time would never end. Waits are turned
    // into a number of frames, so they finish here too.
    engine->time().timeScale = 0;
    double gameTime = engine->time().time;
    r = play("wait 1\nframes 3\nwait 0.01");  // 0.01 s is still a whole frame, rounded
    EXPECT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(engine->time().frameCount, 1u + 60 + 3 + 1);
    // Exact equality is right for a double here, because at time scale 0 the 64 frames add nothing
    // to it.
    EXPECT_EQ(engine->time().time, gameTime);
}

// Sets one value of each type, waits long enough for the probe's report, and reads the dump back
// through a JSON parser, so types are checked as well as values.
TEST_F(RunnerTest, TheDumpHoldsEveryKeyWithItsType) {
    RunResult r = play(
        "set pref TL 52\nset pref Volume 0.1\nset pref Scene \"UI03 Levels\"\n"
        "set state runnerTest.done true\nset state runnerTest.speed 0.25\nwait 0.5\n"
        "dump " + (dir / "dump.json").string());
    ASSERT_TRUE(r.ok()) << r.message;
    nlohmann::json d = nlohmann::json::parse(vel::readFile(dir / "dump.json"));
    // The written file and the string come from the same state, since no frame runs between them.
    // Comparing them parsed ignores differences in layout.
    EXPECT_EQ(d, nlohmann::json::parse(runner->dumpJson()));

    std::vector<std::string> keys;
    for (auto& [k, v] : d.items()) keys.push_back(k);
    // The parser's objects keep their keys sorted, so this list is alphabetical whatever order the
    // dump was written in. A new top-level key has to be added here.
    EXPECT_EQ(keys, (std::vector<std::string>{"events", "log", "objects", "prefs", "scene", "sounds", "state"}));

    EXPECT_EQ(d["scene"], "Runner");
    EXPECT_TRUE(d["prefs"]["TL"].is_number_integer());
    EXPECT_EQ(d["prefs"]["TL"], 52);
    EXPECT_TRUE(d["prefs"]["Volume"].is_number_float());
    EXPECT_EQ(d["prefs"]["Volume"].get<double>(), 0.1);  // the float's short form, not 0.10000000149
    EXPECT_EQ(d["prefs"]["Scene"], "UI03 Levels");
    EXPECT_EQ(d["state"]["runnerTest.done"], true);
    // 0.25 is exact in binary, so unlike 0.1 above it would compare equal even without the short
    // form.
    EXPECT_EQ(d["state"]["runnerTest.speed"], 0.25);
    EXPECT_TRUE(d["state"]["runnerTest.coins"].is_number_integer());
    EXPECT_TRUE(d["state"]["runnerTest.title"].is_string());

    std::vector<std::string> paths;
    for (auto& o : d["objects"]) paths.push_back(o["path"]);
    // Parents come before their children, inactive objects are included, and the two objects named
    // Twin each have an entry under the same path. The indices 3 and 4 used below are places in
    // this list.
    EXPECT_EQ(paths, (std::vector<std::string>{"Board", "Board/Peg", "Board/Lid", "Board/Lid/Hinge", "Ball",
                                               "Start Button", "Twin", "Twin"}));
    const auto& hinge = d["objects"][3];
    EXPECT_EQ(hinge["active"], false);
    EXPECT_EQ(hinge["position"], nlohmann::json::parse("[1.0, 2.0, 0.0]"));
    const auto& ball = d["objects"][4];
    EXPECT_EQ(ball["active"], true);
    EXPECT_EQ(ball["position"], nlohmann::json::parse("[-2.0, 3.0, -1.0]"));
    // The angle is compared with a small margin, while the positions and the scale must match
    // exactly.
    EXPECT_NEAR(ball["angle"].get<double>(), 45.0, 1e-4);
    EXPECT_EQ(ball["scale"], nlohmann::json::parse("[2.0, 2.0, 2.0]"));

    // The probe's two lines, PROBE START and REPORTED. The size is asserted first, so the indexing
    // below cannot run past the end.
    ASSERT_EQ(d["log"].size(), 2u);
    EXPECT_EQ(d["log"][0], nlohmann::json({{"level", "debug"}, {"text", "PROBE START"}}));
    EXPECT_EQ(d["log"][1]["level"], "warning");
    ASSERT_EQ(d["events"].size(), 1u);
    EXPECT_EQ(d["events"][0]["name"], "levelCompleted");
    EXPECT_EQ(d["events"][0]["fields"], nlohmann::json({{"levelCompleted", 3}, {"coinsCollected", 2}}));
    // Nothing clicked Count, so no sound was played; the key is still written, as an empty array.
    EXPECT_EQ(d["sounds"], nlohmann::json::array());
}

// The same set-up on a scene with crates and buttons for the pointer to press.
class RunnerPointerTest : public RunnerTest {
protected:
    const char* sceneName() const override { return "RunnerPointer"; }
    // The result of the lookup is used unchecked, so the scene must have a Counter with a Probe on
    // it.
    int count() { return engine->find("Counter")->getComponent<Probe>()->count; }
};

// Follows one crate through every way of pressing it. Each step depends on the last: the drag
// leaves Crate at 0 -2, so the bare `press 0 -2` picks it up again, and the two moves then take it
// to -3.5 2. The later press at 4 4 hits nothing and must leave it there.
TEST_F(RunnerPointerTest, PointerCommandsPressWhereThePlayerWould) {
    RunResult r = play(R"(
frames 1
mark
tap Crate
expect log "DOWN Crate"
expect log "UP Crate"
expect position Crate 2 1
mark
tap Grabber                     # by the class of a behaviour on it
expect log "DOWN Crate"
drag Crate 0 -2
expect position Crate 0 -2
press 0 -2
move -3 -3
move -3.5 2
release
expect position Crate -3.5 2
press 4 4                       # nothing there
release
expect position Crate -3.5 2
tap "Offset Crate"              # on its collider, not at its pivot beside it
expect log "DOWN Offset Crate"
mark
click "Play Button"
expect log "COUNT 1"
expect sound click
click Count                     # by the operation it is bound to
expect log "COUNT 2"
touches 2
frames 1                        # the finger lifted by the last click is gone a frame later
)");
    EXPECT_TRUE(r.ok()) << r.line << ": " << r.source << ": " << r.message;
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(engine->system<vel::PointerInput>().touchCount(), 2);
    // Each press, move and release is a frame; a drag moves for ten.
    EXPECT_EQ(engine->time().frameCount, 1u + 2 + 2 + 12 + 4 + 2 + 2 + 2 + 2 + 1);
    // One sound for each of the two clicks on the button; taps and drags on crates play none.
    ASSERT_EQ(audio.played().size(), 2u);

    nlohmann::json d = nlohmann::json::parse(runner->dumpJson());
    ASSERT_EQ(d["sounds"].size(), 2u);
    EXPECT_EQ(d["sounds"][0]["clip"], "click");
    // The volume went in as the float 0.8f. It equals the double 0.8 only because the dump writes
    // the float's short decimal form.
    EXPECT_EQ(d["sounds"][0]["volume"].get<double>(), 0.8);
    EXPECT_TRUE(d["sounds"][0]["frame"].is_number_integer());
}

// A target the game does not offer, or that lies off the screen or under something else, is
// Failed, because the game's state decides it. A wrong order of pointer commands, such as
// `release` with nothing pressed, is BadInput.
TEST_F(RunnerPointerTest, PointerCommandsFailOnWhatAPlayerCouldNotPress) {
    struct Case {
        const char* line;
        RunStatus status;
        const char* message;
    };
    const Case cases[] = {
        {"tap Ghost", RunStatus::Failed, "no active object named \"Ghost\" and none carrying a behaviour of that name"},
        {"tap \"Far Crate\"", RunStatus::Failed, "the world point 40 0 is off the screen (pixel 3520 360)"},
        {"drag Crate 0 90", RunStatus::Failed, "the world point 0 90 is off the screen"},
        {"click Nothing", RunStatus::Failed, "no active interface button named or bound to \"Nothing\""},
        {"click \"Covered Button\"", RunStatus::Failed, "the press at the centre of \"Covered Button\" landed on something else"},
        {"release", RunStatus::BadInput, "release without a press"},
        {"press 0 0\ntap Crate", RunStatus::BadInput, "the pointer is still pressed: release it first"},
    };
    for (const Case& c : cases) {
        // Needed because a case may stop with the pointer still down, as `press 0 0` does, and the
        // next case would then be refused for that reason.
        TearDown();
        SetUp();
        RunResult r = play(c.line);
        EXPECT_EQ(r.status, c.status) << c.line;
        EXPECT_NE(r.message.find(c.message), std::string::npos) << c.line << ": " << r.message;
    }
    // None of the clicks may have reached the button's operation, not even the one aimed at the
    // covered button.
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(engine->find("Crate")->transform().position(), vel::Vec3(2, 1, 0));  // untouched by the failures
}

// An open dialog takes the screen: `click` looks only among its buttons, and the message lists
// those, so a script's author sees what can be clicked.
TEST_F(RunnerPointerTest, WhileADialogIsUpOnlyItsButtonsCanBeClicked) {
    bool answered = false;
    vel::DialogService& dialog = vel::Services::dialog();
    dialog.create("Rate Vellinor", "Do you like the game?");
    dialog.addPositiveButton("YES", [] {});
    dialog.addNeutralButton("NO", [&] { answered = true; });
    dialog.show();

    RunResult r = play("click \"Play Button\"");
    EXPECT_EQ(r.status, RunStatus::Failed);
    // The neutral button is listed first although it was added second, so the list does not follow
    // the order of the add calls.
    EXPECT_EQ(r.message, "an overlay covers the screen; its buttons are \"NO\", \"YES\"");
    r = play("click NO\nframes 1");
    EXPECT_TRUE(r.ok()) << r.message;
    EXPECT_TRUE(answered);
    // Neither the refused click nor the click on NO got through to the Play Button under the
    // dialog.
    EXPECT_EQ(count(), 0);
}

// Walks through three states in one engine: no overlay, a dialog, and a video that cannot load.
// The dialog has to be answered before the video part.
TEST_F(RunnerPointerTest, OverlaysAreExpectedByKindAndTextAndTheVideosNetworkCanBeSwitched) {
    auto ads = std::make_unique<vel::LocalAds>();
    // Ownership moves to the services on install, so this plain pointer is valid only until they
    // are reset in TearDown.
    vel::LocalAds* a = ads.get();
    vel::Services::install(std::move(ads));
    RunResult r = play("expect overlay none\nexpect overlay dialog");
    EXPECT_EQ(r.status, RunStatus::Failed);
    EXPECT_EQ(r.message, "no overlay is up");

    vel::DialogService& dialog = vel::Services::dialog();
    dialog.create("Unlock Next Level", "Internet connection is required.");
    dialog.addPositiveButton("YES", [] {});
    dialog.show();
    // The text may be part of any string on show: here it is found inside the message and then as
    // a button's label.
    r = play("expect overlay dialog\nexpect overlay dialog \"connection is required\"\nexpect overlay dialog YES");
    EXPECT_TRUE(r.ok()) << r.message;
    r = play("expect overlay video");
    EXPECT_EQ(r.status, RunStatus::Failed);
    EXPECT_EQ(r.message, "the overlay is a dialog showing \"Unlock Next Level\", \"Internet connection is required.\", \"YES\"");
    r = play("expect overlay dialog \"Rate\"");
    EXPECT_EQ(r.status, RunStatus::Failed);
    ASSERT_TRUE(play("click YES\nframes 1").ok());

    // Without a network the video only tries to load; the runner switches it back on.
    a->initialize("4812056", false);
    r = play("network off\nframes 40");
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_FALSE(a->online());
    // Shown while the network is off, so the overlay stays at "Loading video" long enough for the
    // script to see it.
    a->show("Rewarded_Android");
    r = play("expect overlay video \"Loading video\"\nnetwork on");
    EXPECT_TRUE(r.ok()) << r.message;
    EXPECT_TRUE(a->online());
}

TEST_F(RunnerPointerTest, ScreenshotsShowTheScene) {
    RunResult r = play("frames 1\nscreenshot " + (dir / "shot.png").string());
    ASSERT_TRUE(r.ok()) << r.message;
    SDL_Surface* shot = IMG_Load((dir / "shot.png").c_str());
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    // Converts to four bytes a pixel whatever format the PNG loaded in; the lambda below reads
    // pixels as 32-bit values and depends on it.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(shot);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, vel::Screen::width());
    EXPECT_EQ(rgba->h, vel::Screen::height());
    // Finds the colour of the saved image at a world point. Screen y grows upwards and image rows
    // grow downwards, so the row is flipped: in an image 720 high, screen y 0 is row 719. The
    // pitch is the length of a row in bytes, possibly padded, hence the division by 4 instead of
    // using the width.
    auto pixel = [&](vel::Vec2 world) {
        vel::Vec3 s = vel::Camera::main()->worldToScreen({world.x, world.y, 0});
        int x = static_cast<int>(s.x), y = rgba->h - 1 - static_cast<int>(s.y);
        return static_cast<const uint32_t*>(rgba->pixels)[y * (rgba->pitch / 4) + x];
    };
    // The crate's middle is painted over the sky; a point beside it is sky.
    EXPECT_NE(pixel({2.3f, 1.1f}), pixel({-4, 3}));
    SDL_FreeSurface(rgba);

    // A file that cannot be written is the script's mistake, so it is BadInput, and the message
    // names the path.
    r = play("screenshot /nonexistent-folder/shot.png");
    EXPECT_EQ(r.status, RunStatus::BadInput);
    EXPECT_NE(r.message.find("/nonexistent-folder/shot.png"), std::string::npos) << r.message;
}

}  // namespace
}  // namespace app
