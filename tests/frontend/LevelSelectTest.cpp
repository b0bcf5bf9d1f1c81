// The level select: each button's look from the stored progress, click versus drag, the home and
// back-to-top buttons, the music choice, and a press on a level whose scene does not exist.
#include <gtest/gtest.h>

#include "core/StoredKeys.h"
#include "frontend/FrontendFixture.h"
#include "frontend/LevelSelectButton.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"

namespace {

using test::FrontendTest;

// Seeds the stored progress, loads the level select in a headless engine, acts through the pointer
// and then reads back the scene name, the sprites and the recorded sounds. Store values are
// written before the load, because a button takes its look from them as the screen opens. Most
// tests load the screen directly and so have no music object. The two that need the title's tune
// go through openFromTitle() instead. Where a test loops over cases with fresh(), each round
// begins from the keys that prepare() writes.
const vel::Color kOpenColour{191 / 255.0f, 75 / 255.0f, 57 / 255.0f, 1};
// A locked label differs from an open one by colour as well as by its marker, so the three label
// colours are compared separately from the sprites.
const vel::Color kLockedColour{179 / 255.0f, 156 / 255.0f, 123 / 255.0f, 1};
const vel::Color kClosedColour{0x6B / 255.0f, 0x7A / 255.0f, 0x90 / 255.0f, 1};  // the scene's look

class LevelSelectTest : public FrontendTest {
protected:
    // A fresh install: the first run's keys.
    void prepare() override {
        // Clicks are counted from recorded sounds, and with the sound key at 0 a press is silent,
        // so the click counts below rely on this 1.
        store->setInt(core::kSound, 1);
        store->setInt(core::kMusic, 1);
        store->setInt(core::levelKey(1), core::kLevelUnlocked);
    }
    // The level select as the title's play button opens it, with its music object.
    void openFromTitle() {
        // Starting at the title matters: that scene supplies the BackgroundMusic object, which
        // then survives into the level select.
        load("UI02 Game Title");
        frames(1);
        tap("Play");
        // The play button acts between 0.1 and 0.2 seconds after its press, so 0.3 is enough. The
        // fatal assertion that follows needs a function returning void, which is why this helper
        // hands nothing back.
        seconds(0.3);
        ASSERT_EQ(scene(), "UI03 Levels");
        frames(1);
    }
    // Reads the renderer's enabled flag, since a button holds the sprites of every state at once
    // and switches between them. The child must exist and carry a SpriteRenderer, as neither
    // pointer is checked.
    bool shown(const std::string& button, const char* child) {
        auto* r = object(button).find(child)->getComponent<vel::SpriteRenderer>();
        return r->enabled();
    }
    // A coin stays visible whether earned or not; the name of its picture is what tells the two
    // apart.
    std::string coinPicture(const std::string& button, const char* coin) {
        return object(button).find(coin)->getComponent<vel::SpriteRenderer>()->sprite.name;
    }
    vel::TextLabel& label(const std::string& button) {
        return *object(button).find("Label")->getComponent<vel::TextLabel>();
    }
};

// One step of an 8-bit channel is 1/255, about 0.0039, so a tolerance of 1e-4 absorbs float
// rounding but still catches a colour that is one step off.
void expectColour(vel::Color got, vel::Color want) {
    EXPECT_NEAR(got.r, want.r, 1e-4);
    EXPECT_NEAR(got.g, want.g, 1e-4);
    EXPECT_NEAR(got.b, want.b, 1e-4);
    EXPECT_NEAR(got.a, want.a, 1e-4);
}

TEST_F(LevelSelectTest, TheSceneHoldsFiftyTwoNumberedButtonsInRowsOfFourTwoApart) {
    load("UI03 Levels");
    frames(1);
    std::vector<vel::GameObject*> buttons = engine->findAllWithTag("Level Buttons");
    ASSERT_EQ(buttons.size(), 52u);
    for (int n = 1; n <= 52; ++n) {
        // Three digits and the terminator fill the four characters exactly. Button 7 is named
        // "007" while its label reads "7".
        char name[4];
        std::snprintf(name, sizeof name, "%03d", n);
        vel::GameObject& b = object(name);
        EXPECT_EQ(label(name).text, std::to_string(n));
        EXPECT_NE(b.getComponent<vel::CircleCollider2D>(), nullptr);
        for (const char* child : {"Locked", "Unlocked", "Cleared", "Coin1", "Coin2", "Coin3", "Closed"})
            EXPECT_NE(b.find(child), nullptr) << name << "/" << child;
        // Positions are measured from button 001. For n = 7, (7 - 1) / 4 = 1 row down gives y -
        // 2.0, and (7 - 1) % 4 = 2 columns across gives x + 4.4. Button 52 ends the thirteenth row
        // at y - 24 and x + 6.6.
        const vel::Vec3 first = object("001").transform().position();
        EXPECT_NEAR(b.transform().position().y, first.y - 2.0f * ((n - 1) / 4), 1e-4) << name;
        EXPECT_NEAR(b.transform().position().x, first.x + 2.2f * ((n - 1) % 4), 1e-4) << name;
    }
}

TEST_F(LevelSelectTest, EachButtonShowsItsStoredStateAndCoinRecord) {
    struct Case {
        const char* name;
        int state;
        int coins;           // -1: no record stored
        const char* marker;  // nullptr: the closed scene look
        vel::Color colour;
        // Kept apart from the stored record because the two can differ: a record of 5 lights three
        // coins and a record of 7 lights none.
        int coinsShown;
        // Whether the collider takes a press, not whether the level opens: a level not yet open is
        // pressable but leads nowhere.
        bool pressable;
    };
    const Case cases[] = {
        {"fresh install, level 1", core::kLevelUnlocked, -1, "Unlocked", kOpenColour, 0, true},
        {"not yet open", core::kLevelNotUnlocked, -1, nullptr, kClosedColour, 0, true},
        {"cleared with 2 coins", core::kLevelCleared, 2, "Cleared", kOpenColour, 2, true},
        {"cleared with 1 coin", core::kLevelCleared, 1, "Cleared", kOpenColour, 1, true},
        {"cleared, record 5 shows three", core::kLevelCleared, 5, "Cleared", kOpenColour, 3, true},
        {"unlocked, odd record 7 shows none", core::kLevelUnlocked, 7, "Unlocked", kOpenColour, 0, true},
        {"locked", core::kLevelLocked, 3, "Locked", kLockedColour, 3, false},
        {"unknown state 4 keeps the closed look", 4, -1, nullptr, kClosedColour, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case keeps a coin record from an earlier case out of one that
        // expects no record.
        fresh();
        // Progress is keyed by the plain number, "5", and its coin record by "5c", although the
        // button is called "005".
        store->setInt("5", c.state);
        if (c.coins >= 0) store->setInt("5c", c.coins);
        load("UI03 Levels");
        frames(1);
        // At most one marker may show. With a null marker the first half of the condition is
        // false, so no string is built from the null pointer and all three must be hidden.
        for (const char* marker : {"Locked", "Unlocked", "Cleared"})
            EXPECT_EQ(shown("005", marker), c.marker && std::string(c.marker) == marker) << marker;
        EXPECT_EQ(shown("005", "Closed"), c.marker == nullptr);
        expectColour(label("005").color, c.colour);
        EXPECT_EQ(label("005").text, "5");
        const char* coins[] = {"Coin1", "Coin2", "Coin3"};
        // Coins light from the left: with two to show, Coin1 and Coin2 are on and Coin3 is off.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(coinPicture("005", coins[i]), i < c.coinsShown ? "levels-coin-on" : "levels-coin-off")
                << coins[i];
        // A locked button refuses the pointer by having its collider disabled.
        EXPECT_EQ(object("005").getComponent<vel::CircleCollider2D>()->enabled(), c.pressable);
        // The fresh install's other buttons keep the closed look.
        EXPECT_TRUE(shown("002", "Closed"));
        // Level 1 was unlocked by prepare(), so it must keep its own look whatever state level 5
        // has.
        EXPECT_TRUE(shown("001", "Unlocked"));
        EXPECT_FALSE(shown("001", "Closed"));
    }
}

TEST_F(LevelSelectTest, AClickOpensAnOpenLevelAfterATenthOfASecondWithTheClick) {
    for (int state : {core::kLevelUnlocked, core::kLevelCleared}) {
        SCOPED_TRACE(state);
        fresh();
        store->setInt("1", state);
        load("UI03 Levels");
        frames(1);
        tap("001");
        EXPECT_EQ(clicks(), 1u);
        // The two waits bracket the delay: the level select is still there after 0.05 seconds and
        // level 1 is open after 0.15.
        seconds(0.05);
        EXPECT_EQ(scene(), "UI03 Levels");
        seconds(0.1);
        EXPECT_EQ(scene(), "1");
    }
}

TEST_F(LevelSelectTest, ADragOfOnePixelIsNoClick) {
    load("UI03 Levels");
    frames(1);
    for (vel::Vec2 d : {vel::Vec2{1, 0}, vel::Vec2{0, -1}}) {
        press("001");
        moveBy(d);
        release();
        // Waits well beyond the tenth of a second a click needs, so a load wrongly scheduled by
        // the drag would show up here.
        seconds(0.5);
        EXPECT_EQ(scene(), "UI03 Levels");
        EXPECT_EQ(clicks(), 0u);
    }
    tap("001");  // the same button still clicks
    EXPECT_EQ(clicks(), 1u);
}

TEST_F(LevelSelectTest, ALevelNotYetOpenTakesThePressSilentlyAndALockedOneTakesNone) {
    // Level 2 is left without a stored state, which makes it the level not yet open; level 3 is
    // explicitly locked.
    store->setInt("3", core::kLevelLocked);
    load("UI03 Levels");
    frames(1);
    for (const char* button : {"002", "003"}) {
        SCOPED_TRACE(button);
        tap(button);
        seconds(0.3);
        EXPECT_EQ(scene(), "UI03 Levels");
        EXPECT_EQ(clicks(), 0u);
    }
    // After both taps no object may be left holding the pointer.
    EXPECT_EQ(input->pressedObject(), nullptr);
}

TEST_F(LevelSelectTest, AnOpenLevelWhoseSceneIsMissingLeavesThePlayerHere) {
    store->setInt("2", core::kLevelUnlocked);  // this data folder has no scene "2"
    load("UI03 Levels");
    frames(1);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        // Emptied on each attempt so that the refusal found below belongs to this press. The click
        // count is not reset, which is why it is compared with the attempt number.
        vel::Log::clear();
        tap("002");
        seconds(0.3);
        EXPECT_EQ(scene(), "UI03 Levels");
        EXPECT_TRUE(logged("SCENE LOAD REFUSED: no scene named \"2\""));
        EXPECT_EQ(clicks(), static_cast<size_t>(attempt));
    }
    tap("001");  // the screen still works
    seconds(0.2);
    EXPECT_EQ(scene(), "1");
}

TEST_F(LevelSelectTest, HomeGoesBackToTheTitleAtOnceAndBackToTopShowsTheFirstRow) {
    openFromTitle();
    vel::Transform& cam = object("Main Camera").transform();
    for (float y : {-3.0f, -21.0f}) {
        cam.setPosition({0, y, -10});
        // The button follows the camera, so a frame must pass before it can be tapped at its new
        // place. With the camera at y = -3 it sits at -3 - 5 + 0.95 = -7.05.
        frames(1);
        tap("Levels-Bottom-Right");
        EXPECT_EQ(cam.position(), (vel::Vec3{0, 0, -10}));
        EXPECT_EQ(scene(), "UI03 Levels");
    }
    EXPECT_EQ(clicks(), 3u);  // the title's play, then two
    // The corner buttons ride on the camera, at its right edge.
    EXPECT_NEAR(object("Levels-Top-Right").transform().position().x, 8.889f - 0.95f, 1e-3);

    // Kept for its address alone: the title brings a music object of its own, so the pointer must
    // not be followed after the load.
    vel::GameObject* oldMusic = engine->find("BackgroundMusic");
    press("Levels-Top-Right");
    // The lift goes straight to the input and the frame is run by hand, so exactly one frame
    // separates the release from the checks.
    input->pointerUp(0, finger);
    engine->frame(vel::Engine::kHeadlessFrame);  // no delay: the title is there after this very frame
    EXPECT_EQ(scene(), "UI02 Game Title");
    EXPECT_EQ(clicks(), 4u);
    EXPECT_NE(engine->find("BackgroundMusic"), oldMusic);
    EXPECT_EQ(rootsNamed("BackgroundMusic"), 1);
}

TEST_F(LevelSelectTest, TheMusicRestartsWhenComingBackFromALevelAndPlaysOnFromTheTitle) {
    openFromTitle();
    // Arriving from the title leaves its tune running: one start of "title" and none of the level
    // select's own.
    EXPECT_EQ(music()->clip.name, "title");
    EXPECT_EQ(audio->count("title"), 1u);
    EXPECT_EQ(audio->count("level-select"), 0u);

    // Back from level 7 (its set-up stored its name), with the level's own tune playing.
    store->setString(core::kPreviousScene, "7");
    // A different clip stands in for the level's tune, so the check below proves that the screen
    // swaps the clip as well as starting it.
    music()->setClip({"level-3"});
    engine->loadScene("UI03 Levels");
    frames(2);  // the load at the end of the first, the screen's first frame in the second
    EXPECT_EQ(music()->clip.name, "level-select");
    EXPECT_EQ(audio->count("level-select"), 1u);
    EXPECT_TRUE(music()->isPlaying());
    // And once more: it starts from its beginning again.
    engine->loadScene("UI03 Levels");
    frames(2);
    // The clip is the same as before, so only the count of starts can show that it was restarted
    // and not left playing.
    EXPECT_EQ(audio->count("level-select"), 2u);
}

TEST_F(LevelSelectTest, WithoutAMusicObjectTheScreenOpensSilently) {
    // A level as the previous scene asks for the music to restart, here with no object to restart
    // it on.
    store->setString(core::kPreviousScene, "7");
    load("UI03 Levels");
    frames(2);
    EXPECT_EQ(music(), nullptr);
    EXPECT_EQ(audio->liveSources(), 0u);
    tap("001");
    seconds(0.2);
    EXPECT_EQ(scene(), "1");
}

}  // namespace
