// Level set-up and the control panel: what a level scene becomes when it loads, and what the
// start/stop and pause buttons do to the run's shared state.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "level/LevelFixture.h"
#include "platform/render/SpriteRenderer.h"

namespace test {
namespace {

/// A level scene with the game's templates, a music object and the given level manager fields.
std::string levelScene(const std::string& managerFields, bool music = true) {
    // The extra fields are pasted straight after the last one, so a non-empty managerFields must
    // begin with a comma. A field named a second time takes the later value: "targets": 2 passed
    // in replaces the 1 written here.
    return std::string(R"J({"format": 1, "objects": [
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera", "orthographicSize": 5}]},)J") +
           (music ? R"J({"name": "BackgroundMusic", "components": [{"type": "AudioSource", "clip": "title", "loop": true, "playOnAwake": false, "mute": true}]},)J" : "") +
           R"J({"name": "UAReporting", "components": [{"type": "UAReporting"}]},
      {"name": "Level Manager", "components": [{"type": "LevelManager", "targets": 1, "goalText": "Go.",
        "canvasClear": "Level Clear", "shelf": "Parts Shelf", "cPanel": "Control Panel", "levelIntro": "Level Intro",
        "soundtrack01": "level-01", "soundtrack02": "level-02", "soundtrack03": "level-03", "soundtrack04": "level-04",
        "soundtrack05": "level-05", "soundtrack06": "level-06", "soundtrack07": "level-07")J" +
           managerFields + R"J(}]},
      {"template": "Target Ball", "position": [-4, 2, -6]},
      {"template": "Goal Basket", "position": [4, -2, -6]},
      {"template": "Coin1", "name": "Coin1(Clone)", "position": [-2, 1, 0.5]},
      {"template": "Coin2", "name": "Coin2(Clone)", "position": [0, 1, 0.5]},
      {"template": "Coin3", "name": "Coin3(Clone)", "position": [2, 1, 0.5]}]})J";
}

// Writes small scenes of its own into the test's data folder and opens them by the normal load, so
// that a case differs from the next only in the level manager's fields.
class LevelSetupTest : public LevelTest {
protected:
    // The scene's name is also its level number, so "21" is level 21. Opening the same name again
    // with other fields works because the file is rewritten before the load.
    void openLevel(const std::string& name, const std::string& fields, bool music = true) {
        vel::writeFile(data / "scenes" / (name + ".json"), levelScene(fields, music));
        open(name);
    }
    // Looked up at each call instead of being kept, so it stays valid after another level has been
    // opened.
    vel::AudioSource* music() { return object("BackgroundMusic").getComponent<vel::AudioSource>(); }
};

TEST_F(LevelSetupTest, LaysOutOnePartPerSlotAndNeverMoreThanTen) {
    struct Case {
        int parts;
        int expected;
    } cases[] = {{0, 0}, {3, 3}, {12, 10}};
    for (const Case& c : cases) {
        std::string fields = R"J(, "parts": )J" + std::to_string(c.parts);
        // All ten slots, part0 to part9, are filled in each case, so only "parts" decides the
        // count: 3 lays out three of the ten, and 12 stops at the ten there are.
        for (int i = 0; i < 10; ++i) fields += R"J(, "part)J" + std::to_string(i) + R"J(": "Crate")J";
        openLevel("21", fields);
        EXPECT_EQ(alive("Crate(Clone)"), c.expected) << c.parts << " parts";
        // The music starts whatever the number of parts.
        EXPECT_EQ(audio->count("title"), 1u) << c.parts << " parts";
        // The loop expects one start of the music per load; without clearing, the second case
        // would count two.
        audio->clear();
    }
}

TEST_F(LevelSetupTest, ChoosesTheSoundtrackOrRestartsTheClipAndLevelTwoLeavesTheMusicAlone) {
    openLevel("21", R"J(, "parts": 0, "soundtrackNumber": 3)J");
    EXPECT_EQ(music()->clip.name, "level-03");
    EXPECT_EQ(audio->count("level-03"), 1u);

    // The scene names soundtracks 1 to 7, so 0 and 8 are the nearest numbers outside on either
    // side.
    for (int outside : {0, 8}) {
        audio->clear();
        openLevel("22", R"J(, "parts": 0, "soundtrackNumber": )J" + std::to_string(outside));
        EXPECT_EQ(music()->clip.name, "title") << outside;  // the current clip, from its start
        EXPECT_EQ(audio->count("title"), 1u) << outside;
    }

    audio->clear();
    // 5 is a valid number that would choose "level-05" elsewhere, so the unchanged clip shows that
    // level 2 skips the choice, and the empty list that it does not restart the clip either.
    openLevel("2", R"J(, "parts": 0, "soundtrackNumber": 5)J");
    EXPECT_EQ(music()->clip.name, "title");
    EXPECT_EQ(audio->played().size(), 0u);
}

TEST_F(LevelSetupTest, MusicIsUnmutedOnlyWhenTheStoreSaysSo) {
    // The scene's music object starts muted.
    store->setInt(core::kMusic, 0);
    openLevel("21", R"J(, "parts": 0)J");
    EXPECT_TRUE(music()->mute);
    store->setInt(core::kMusic, 1);
    openLevel("21", R"J(, "parts": 0)J");
    // The scene file was written again with its music muted, so the unmuting can only come from
    // set-up reading the store.
    EXPECT_FALSE(music()->mute);
}

TEST_F(LevelSetupTest, RecordsWhoWeAreBeforeReportingTheStart) {
    store->setInt("21", core::kLevelCleared);
    // Two targets here against the one in the scene text, so the total below shows that the field
    // was read from this level.
    openLevel("21", R"J(, "parts": 0, "targets": 2)J");
    EXPECT_TRUE(manager().solved());
    EXPECT_EQ(LevelManager::levelNumber, 21);
    EXPECT_EQ(LevelManager::totalTargets, 2);
    EXPECT_TRUE(LevelManager::canvasDisplayed);
    EXPECT_EQ(store->getInt(core::kCurrentLevel), 21);
    EXPECT_EQ(store->getString(core::kPreviousScene), "21");
    const vel::AnalyticsEvent* started = lastEvent("levelStarted");
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(started->fields, (vel::AnalyticsFields{{"levelStarted", 21}}));
    // The intro screen shows the goal and the number.
    EXPECT_NE(alive("Level Intro(Clone)"), 0);
    EXPECT_EQ(object("Level Intro(Clone)").findDescendant("Goal Number")->getComponent<vel::UIText>()->text, "21");

    // Unlocked is not solved: only the cleared state may make solved() true.
    store->setInt("22", core::kLevelUnlocked);
    openLevel("22", R"J(, "parts": 0)J");
    EXPECT_FALSE(manager().solved());
}

TEST_F(LevelSetupTest, FitsTheControlPanelIntoTheTopRightCornerAndTheShelfToTheBottom) {
    // A panel whose picture is 2 by 1: the shipped dock (1.74 by 1.14) scaled.
    vel::writeFile(data / "templates" / "Panel Two By One.json", R"J({"format": 1, "object": {"name": "Panel Two By One",
      "scale": [1.1494253, 0.877193], "components": [{"type": "SpriteRenderer", "sprite": "cpanel-dock"}]}})J");
    struct Case {
        int width, height;
        const char* panel;
        float x, y;  // worked out by hand: half the screen's width - 1.82 + half the panel's; 5 - 1.2 + half its height
    };
    // The camera's size of 5 makes the screen 10 units high, so 1440 by 720 is 20 wide and half of
    // that is 10. The dock is 1.74 by 1.14, which gives halves of 0.87 and 0.57. The last panel is
    // scaled to 2 by 1: 10 - 1.82 + 1 = 9.18 and 5 - 1.2 + 0.5 = 4.3, which fails if the fit
    // ignores the panel's own size.
    const Case cases[] = {
        {1440, 720, "Control Panel", 10 - 1.82f + 0.87f, 5 - 1.2f + 0.57f},              // 9.05, 4.37
        {1024, 768, "Control Panel", 20.0f / 3 - 1.82f + 0.87f, 5 - 1.2f + 0.57f},       // 5.7167, 4.37
        {1440, 720, "Panel Two By One", 9.18f, 4.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + c.panel);
        // The size has to be set before the scene opens, as the panel is placed during set-up.
        vel::Screen::setSize(c.width, c.height);
        std::string scene = levelScene(R"J(, "parts": 0)J");
        // 25 is the length of the text being replaced, from the quote before cPanel to the one
        // after Panel; change both together.
        scene.replace(scene.find(R"J("cPanel": "Control Panel")J"), 25, std::string(R"J("cPanel": ")J") + c.panel + "\"");
        vel::writeFile(data / "scenes" / "21.json", scene);
        open("21");
        EXPECT_FLOAT_EQ(LevelManager::screenHeight, 10);
        EXPECT_NEAR(LevelManager::screenWidth, 10.0f * c.width / c.height, 1e-5);
        vel::Vec3 at = object(std::string(c.panel) + "(Clone)").transform().position();
        EXPECT_NEAR(at.x, c.x, 1e-4);
        EXPECT_NEAR(at.y, c.y, 1e-4);
        EXPECT_FLOAT_EQ(at.z, -4.1f);
        // The shelf's front board (0.84 high with its margin) has its top 0.6 above the screen's bottom.
        vel::Vec3 shelf = object("Parts Shelf(Clone)").transform().position();
        // The object's position is its centre, hence half of 0.84 is taken off: -5 + 0.6 - 0.42 =
        // -4.82.
        EXPECT_NEAR(shelf.y, -5 + 0.6f - 0.42f, 1e-4);
        EXPECT_FLOAT_EQ(shelf.x, -0.64f);
        EXPECT_FLOAT_EQ(shelf.z, -5);
    }
}

TEST_F(LevelSetupTest, ANotchMovesThePanelInsideTheSafeAreaAndAResizeFitsItAgain) {
    // 2340 x 1080 is 21.67 by 10 world units at 108 pixels a unit: 90 pixels are 0.8333.
    vel::Screen::setSize(2340, 1080);
    // 54 pixels are cut from the top and 90 from the right; at 108 pixels a unit that is 0.5 and
    // 0.8333.
    vel::Screen::setSafeInsets({0, 54, 90, 0});
    openLevel("21", R"J(, "parts": 0)J");
    // The level manager's size is that of the safe area, not the screen: 2340 - 90 = 2250 pixels
    // across and 1080 - 54 = 1026 down.
    EXPECT_NEAR(LevelManager::screenWidth, 2250.0f / 108, 1e-4);
    EXPECT_NEAR(LevelManager::screenHeight, 1026.0f / 108, 1e-4);
    // The safe area's right edge is 0.8333 in from the screen's, its top 0.5 down.
    vel::Vec3 at = object("Control Panel(Clone)").transform().position();
    // 10.8333 - 0.8333 - 1.82 + 0.87 = 9.05 across, and 5 - 0.5 - 1.2 + 0.57 = 3.87 up.
    EXPECT_NEAR(at.x, 2340.0f / 216 - 90.0f / 108 - 1.82f + 0.87f, 1e-4);
    EXPECT_NEAR(at.y, 5 - 0.5f - 1.2f + 0.57f, 1e-4);
    // The shelf stays on the screen's own bottom edge.
    EXPECT_NEAR(object("Parts Shelf(Clone)").transform().position().y, -5 + 0.6f - 0.42f, 1e-4);

    // The window turned 4:3 and the notch went: the panel is in the corner again at the next frame,
    // the shelf lowered by a run stays lowered.
    object("Parts Shelf(Clone)").transform().setPosition({-0.64f, -4.82f - 2, -5});
    vel::Screen::setSafeInsets({});
    vel::Screen::setSize(1024, 768);
    // The panel is fitted again while a frame runs, not inside setSize, so one frame must pass
    // before its position is read.
    frames(1);
    at = object("Control Panel(Clone)").transform().position();
    EXPECT_NEAR(at.x, 20.0f / 3 - 1.82f + 0.87f, 1e-4);
    EXPECT_NEAR(at.y, 5 - 1.2f + 0.57f, 1e-4);
    EXPECT_NEAR(LevelManager::screenWidth, 40.0f / 3, 1e-4);
    // -4.82 - 2 = -6.82; a refit that also placed the shelf would have lifted it back to -4.82 in
    // the middle of a run.
    EXPECT_NEAR(object("Parts Shelf(Clone)").transform().position().y, -6.82f, 1e-4);
    // The screen size is static and outlives the scene, so the 4:3 window is not left behind.
    vel::Screen::setSize(1280, 720);
}

TEST_F(LevelSetupTest, TheRobotHostStaysUnlessTheStoreRemovesIt) {
    std::string scene = levelScene(R"J(, "parts": 0)J");
    // The first bracket in the text opens the "objects" array, so the host becomes its first
    // entry; the comma at the end of the inserted text separates it from the camera.
    scene.insert(scene.find('[') + 1, R"J({"name": "Robot Level Intro"},)J");
    vel::writeFile(data / "scenes" / "23.json", scene);
    open("23");
    EXPECT_TRUE(LevelManager::introRobot);
    // Lowered by hand after the first load raised it, so that the last check shows the second load
    // leaving it down.
    LevelManager::introRobot = false;
    store->setInt(core::introRobotKey("23"), 1);
    open("23");
    frames(1);
    EXPECT_EQ(alive("Robot Level Intro"), 0);
    EXPECT_FALSE(LevelManager::introRobot);
}

// ---- the control panel ----

class ControlPanelTest : public LevelSetupTest {
protected:
    // Puts the level in the state that Play leaves, without pressing it, so no click has been
    // counted when a test begins. The base set-up must come first, because openLevel writes into
    // the data folder.
    void SetUp() override {
        LevelSetupTest::SetUp();
        openLevel("21", R"J(, "parts": 0)J");
        LevelManager::canvasDisplayed = false;  // as the intro screen's Play leaves it
        LevelManager::levelPaused = false;
        object("Level Intro(Clone)").setActive(false);
        // The shelf's height before any run; the tests measure its 2 units of travel from here
        // instead of from a fixed number.
        restY = object("Parts Shelf(Clone)").transform().position().y;
    }
    void pressStart() { tap("CPanel Start"); }
    float shelfY() { return object("Parts Shelf(Clone)").transform().position().y; }
    // The reference points into the start button's own component, so compare it at once and do not
    // keep it over a reload.
    const std::string& startSprite() { return object("CPanel Start").getComponent<vel::SpriteRenderer>()->sprite.name; }
    float restY = 0;
};

TEST_F(ControlPanelTest, StartAndStopRaiseAndLowerTheRunFlagsMoveTheShelfAndPutFreshCoinsOut) {
    // A leftover count, so the zero after the press shows that starting a run clears it.
    LevelManager::coinsCollected = 2;
    pressStart();
    EXPECT_TRUE(LevelManager::levelStarted);
    EXPECT_FALSE(LevelManager::levelRestarted);
    EXPECT_EQ(LevelManager::coinsCollected, 0);
    EXPECT_EQ(startSprite(), "cpanel-stop");
    EXPECT_NEAR(shelfY(), restY - 2, 1e-5);
    EXPECT_EQ(played("click"), 1u);

    // A coin taken during the run; the stop puts all three back where set-up found them.
    vel::Vec3 where = object("Coin2(Clone)").transform().position();
    // Removing the object and setting the count by hand stand in for a ball taking the coin. Its
    // position was copied beforehand, since the object is gone when the new coin is compared with
    // it.
    engine->destroy(&object("Coin2(Clone)"));
    frames(1);
    LevelManager::coinsCollected = 1;
    // Keep this directly before the press. The scene has one target, so the count already equals
    // the total, and once the level is marked completed a press no longer stops the run.
    LevelManager::targetsCompleted = 1;
    pressStart();
    EXPECT_FALSE(LevelManager::levelStarted);
    EXPECT_TRUE(LevelManager::levelRestarted);
    EXPECT_EQ(LevelManager::targetsCompleted, 0);
    EXPECT_EQ(LevelManager::coinsCollected, 0);
    EXPECT_EQ(startSprite(), "cpanel-start");
    EXPECT_NEAR(shelfY(), restY, 1e-5);
    EXPECT_EQ(played("click"), 2u);
    // Exactly one of each: the taken coin is back, and the two that were still there have not been
    // doubled.
    for (const char* coin : {"Coin1(Clone)", "Coin2(Clone)", "Coin3(Clone)"}) EXPECT_EQ(alive(coin), 1) << coin;
    EXPECT_EQ(object("Coin2(Clone)").transform().position(), where);
}

TEST_F(ControlPanelTest, APressWhileTheClearIsPendingOnlyTakesTheCoinsAway) {
    pressStart();
    // Set directly, so that the second press falls between the completion and the clear screen.
    LevelManager::levelCompleted = true;
    LevelManager::coinsCollected = 3;
    pressStart();
    EXPECT_TRUE(LevelManager::levelStarted);
    EXPECT_FALSE(LevelManager::levelRestarted);
    EXPECT_EQ(LevelManager::coinsCollected, 0);
    // The shelf stays 2 units down and the click count stays at the first press's one: the second
    // press reached the coins but not the stop.
    EXPECT_NEAR(shelfY(), restY - 2, 1e-5);
    EXPECT_EQ(played("click"), 1u);
}

TEST_F(ControlPanelTest, PauseOpensItsScreenAndLeavesTheRunAlone) {
    pressStart();
    tap("CPanel Pause");
    EXPECT_TRUE(LevelManager::levelPaused);
    EXPECT_TRUE(LevelManager::canvasDisplayed);
    EXPECT_TRUE(LevelManager::levelStarted);
    // The pause works through flags and the open screen; time itself goes on at full speed.
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_EQ(alive("Level Pause(Clone)"), 1);
    // With a screen up the panel ignores presses: no second pause screen, no stop.
    tap("CPanel Pause");
    pressStart();
    EXPECT_EQ(alive("Level Pause(Clone)"), 1);
    EXPECT_TRUE(LevelManager::levelStarted);
}

TEST_F(ControlPanelTest, ClicksAreSilentWhenTheSoundIsOff) {
    // Switched off after the level has loaded, so the setting must be read when the button is
    // pressed, not remembered from set-up.
    store->setInt(core::kSound, 0);
    pressStart();
    EXPECT_EQ(played("click"), 0u);
}

// ---- the stored progress at app start ----

TEST_F(LevelTest, AFreshInstallStoresTheDefaultsAndASecondStartOnlyRewritesTheLevelCount) {
    // An empty store plays the part of a new install. The assignment frees the fixture's store, so
    // Prefs must be pointed at the new one before anything reads it.
    store = std::make_unique<vel::PrefsStore>();
    vel::Prefs::use(store.get());
    vel::Services::install(std::make_unique<vel::LocalPlatform>(vel::Platform::Android));
    GameManager::initialiseStore();
    EXPECT_EQ(store->getInt(core::kTotalLevelsKey), 52);
    EXPECT_EQ(store->getInt(core::kFirstRunComplete), 1);
    EXPECT_EQ(store->getInt(core::kPlatform), 2);
    EXPECT_FLOAT_EQ(store->getFloat(core::kVersion), 1.01f);
    EXPECT_EQ(store->getInt("1"), 1);
    EXPECT_EQ(store->getInt(core::kMusic), 1);
    EXPECT_EQ(store->getInt(core::kSound), 1);
    // Seven is exactly the number of keys checked above, so a default added to the game has to be
    // added here too.
    EXPECT_EQ(store->entries().size(), 7u);  // and no other key

    // Two changes a player could make and a stale level count: the second start must keep the
    // first two and turn the 3 back into 52.
    store->setInt(core::kMusic, 0);
    store->setInt("2", 1);
    store->setInt(core::kTotalLevelsKey, 3);
    GameManager::initialiseStore();
    EXPECT_EQ(store->getInt(core::kTotalLevelsKey), 52);
    EXPECT_EQ(store->getInt(core::kMusic), 0);
    EXPECT_EQ(store->getInt("2"), 1);
}

// Runs the game as a separate process, because the static fields' starting values can no longer be
// seen in this one once other tests have written to them.
TEST(FreshProcess, TheGameStartsPausedAndSignsInOnIosOnly) {
    struct Case {
        const char* platform;
        int stored;
        bool signsIn;
    };
    for (Case c : {Case{"ios", 1, true}, Case{"android", 2, false}, Case{"other", 0, false}}) {
        SCOPED_TRACE(c.platform);
        vel::TempDir user;
        std::string dir = user.path().string();
        // The error output is joined to the normal output, so the loop below reads both from the
        // one pipe.
        std::string cmd = std::string(VELLINOR_EXE) + " --headless --user-dir '" + dir + "' --platform " + c.platform +
                          " --scene 1 --seconds 0 --dump '" + dir + "/d.json' 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        char buf[256];
        // The output is thrown away but must be read to its end: a child that filled the pipe
        // would block, and pclose would wait for it for ever.
        while (fgets(buf, sizeof buf, p)) {
        }
        // pclose returns a wait status, not the exit code itself, so the code has to be taken out
        // of it.
        EXPECT_EQ(WEXITSTATUS(pclose(p)), 0);
        nlohmann::json dump = nlohmann::json::parse(vel::readFile(std::filesystem::path(dir) / "d.json"));
        EXPECT_EQ(dump["state"]["levelPaused"], true);
        EXPECT_EQ(dump["prefs"]["platform"], c.stored);
        bool signedIn = false;
        for (const auto& line : dump["log"]) signedIn = signedIn || line["text"] == "Leaderboard: signed in as the local player";
        // Compared in both directions: the sign-in line must be in the log on iOS and absent on
        // the other two platforms.
        EXPECT_EQ(signedIn, c.signsIn);
    }
}

}  // namespace
}  // namespace test
