// The level select's camera: the row it opens at, the drag scroll, its limits, one finger only,
// no inertia, and the same scroll at any frame rate.
#include <gtest/gtest.h>

#include "core/StoredKeys.h"
#include "frontend/CameraController.h"
#include "frontend/FrontendFixture.h"

namespace {

using frontend::CameraController;
using test::FrontendTest;

class CameraControllerTest : public FrontendTest {
protected:
    void prepare() override {
        store->setInt(core::kSound, 1);
        store->setInt(core::levelKey(1), core::kLevelUnlocked);
    }
    void open(int levelNumber = 0) {
        core::LevelManager::levelNumber = levelNumber;
        load("UI03 Levels");
        frames(1);
    }
    float cameraY() { return object("Main Camera").transform().position().y; }
    CameraController& controller() { return *object("Main Camera").getComponent<CameraController>(); }
    // A point of the page with no button under it.
    void pressEmpty() { pressAt(windowPx({-6.5f, 0.5f, 0})); }
};

TEST(CameraStartRow, OneRowPerFourLevelsAfterTheFirstEight) {
    struct Case {
        int level;
        float y;
    };
    for (Case c : {Case{0, 0}, Case{1, 0}, Case{8, 0}, Case{9, -3}, Case{12, -3}, Case{13, -5}, Case{16, -5},
                   Case{17, -7}, Case{40, -17}, Case{41, -19}, Case{44, -19}, Case{45, -21}, Case{52, -21}}) {
        EXPECT_FLOAT_EQ(CameraController::startRowY(c.level, 2), c.y) << "level " << c.level;
    }
}

TEST_F(CameraControllerTest, TheScreenOpensAtTheRowOfTheCurrentLevelAndStaysThere) {
    for (auto [level, y] : {std::pair{8, 0.0f}, std::pair{9, -3.0f}, std::pair{52, -21.0f}}) {
        SCOPED_TRACE(level);
        fresh();
        open(level);
        EXPECT_FLOAT_EQ(cameraY(), y);
        seconds(0.5);  // the limits keep it: the last start row is within the page
        EXPECT_FLOAT_EQ(cameraY(), y);
        EXPECT_EQ(object("Main Camera").transform().position(), (vel::Vec3{0, y, -10}));
    }
}

TEST_F(CameraControllerTest, ADragScrollsByTheFingersPixelsTimesSpeedAndStep) {
    open();
    object("Main Camera").transform().setPosition({0, -10, -10});
    pressEmpty();
    moveBy({0, -100});  // the finger goes up 100 pixels: the camera goes down the page
    frames(2);          // a frame without a physics step hands its movement on to the next one
    EXPECT_NEAR(cameraY(), -10 - 100 * controller().speed * 0.02f, 1e-4);
    moveBy({0, 50});
    frames(2);
    EXPECT_NEAR(cameraY(), -10 - 50 * controller().speed * 0.02f, 1e-4);
    release();
}

TEST_F(CameraControllerTest, TheScrollStopsAtTheTopAndAtTheLastRow) {
    open();
    const float deep = controller().levelDeep;
    EXPECT_FLOAT_EQ(deep, -21.0f);
    pressEmpty();
    for (int i = 0; i < 60; ++i) moveBy({0, i % 2 ? -600.0f : 200.0f});  // far past the bottom, to and fro
    frames(2);
    EXPECT_FLOAT_EQ(cameraY(), deep);
    for (int i = 0; i < 60; ++i) moveBy({0, i % 2 ? 600.0f : -200.0f});  // and past the top
    frames(2);
    EXPECT_FLOAT_EQ(cameraY(), 0.0f);
    release();
    EXPECT_EQ(object("Main Camera").transform().position(), (vel::Vec3{0, 0, -10}));
}

TEST_F(CameraControllerTest, TheLastRowIsReachableAndNothingBelowIt) {
    open();
    object("Main Camera").transform().setPosition({0, controller().levelDeep, -10});
    frames(1);
    const float bottom = cameraY() - 5;
    const float lastRow = object("052").transform().position().y;
    EXPECT_GT(lastRow - 0.86f, bottom);  // the whole last tile shows
    EXPECT_LT(lastRow - bottom, 5.0f);   // in the lower half of the screen
    EXPECT_LT(object("Footer").transform().position().y, lastRow);
    EXPECT_GT(object("Footer").transform().position().y - 0.3f, bottom);
}

TEST_F(CameraControllerTest, NoInertiaAndOnlyTheFirstFingerScrolls) {
    open();
    object("Main Camera").transform().setPosition({0, -8, -10});
    pressEmpty();
    for (int i = 0; i < 10; ++i) moveBy({0, -20});
    release();
    frames(1);
    const float after = cameraY();
    EXPECT_LT(after, -8.0f);
    seconds(1);
    EXPECT_FLOAT_EQ(cameraY(), after);

    // A resting first finger and a second one moving: nothing scrolls.
    pressEmpty();
    vel::Vec2 second = windowPx({6.5f, 0, 0});
    input->pointerDown(1, second);
    frames(1);
    for (int i = 0; i < 10; ++i) {
        second.y -= 30;
        input->pointerMove(1, second);
        frames(1);
    }
    EXPECT_FLOAT_EQ(cameraY(), after);
    input->pointerUp(1, second);
    release();
    // Simulated extra fingers rest too.
    input->setExtraTouches(2);
    seconds(0.5);
    EXPECT_FLOAT_EQ(cameraY(), after);
}

TEST_F(CameraControllerTest, ADragThatStartsOnAButtonScrollsAndOpensNothing) {
    open();
    object("Main Camera").transform().setPosition({0, -4, -10});
    frames(1);
    press("005");
    for (int i = 0; i < 5; ++i) moveBy({0, -10});
    release();
    seconds(0.3);
    EXPECT_EQ(scene(), "UI03 Levels");
    EXPECT_EQ(clicks(), 0u);
    EXPECT_LT(cameraY(), -4.0f);
}

// The same finger movement scrolls the page as far at 30, 60 or 144 frames a second.
TEST_F(CameraControllerTest, TheScrollDoesNotDependOnTheFrameRate) {
    std::vector<float> ends;
    float speed = 0;
    for (float fps : {30.0f, 60.0f, 144.0f}) {
        SCOPED_TRACE(fps);
        fresh();
        open();
        speed = controller().speed;
        object("Main Camera").transform().setPosition({0, -5, -10});
        vel::Vec2 p = windowPx({-6.5f, 0.5f, 0});
        input->pointerDown(0, p);
        engine->frame(1 / fps);
        const int moves = static_cast<int>(fps);  // one second of movement, 240 pixels up in all
        for (int i = 0; i < moves; ++i) {
            p.y -= 240.0f / moves;
            input->pointerMove(0, p);
            engine->frame(1 / fps);
        }
        input->pointerUp(0, p);
        for (int i = 0; i < 4; ++i) engine->frame(1 / fps);
        ends.push_back(cameraY());
    }
    const float expected = -5 - 240 * speed * 0.02f;
    for (float y : ends) EXPECT_NEAR(y, expected, 1e-3);
}

}  // namespace
