// Interface canvases: layout in reference pixels, buttons bound by name and checked at load,
// override pictures, and the services' overlays (dialog, leaderboard).
#include <gtest/gtest.h>

#include "platform/DataLoader.h"
#include "platform/GameObject.h"
#include "platform/MainThreadQueue.h"
#include "platform/TempDir.h"
#include "platform/input/Input.h"
#include "platform/input/PointerInput.h"
#include "platform/input/Screen.h"
#include "platform/render/Canvas.h"
#include "platform/render/Overlay.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/UIButton.h"
#include "platform/render/UIElement.h"
#include "platform/services/Services.h"
#include "support/TestEngine.h"

namespace {

// Writes small JSON scenes and templates into a temporary data directory, loads them by name
// through a fresh engine and reads back what the loader and the renderer make of them. A scene
// file has to be written before loadSceneNow() names it. Layout is read through rectOf(), pictures
// and texts through the draw list, and bad data through the file, object path and field carried by
// DataError. The overlay test needs no scene: it installs a service, asks for the current overlay
// and clicks it through the engine's pointer input. Screen and Services are reached without the
// engine, so TearDown puts them back for the next test.
class InterfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir / "scenes");
        std::filesystem::create_directories(dir / "sprites");
        std::filesystem::create_directories(dir / "templates");
        // The scenes name this picture "dot", the file name without its extension.
        vel::writeFile(dir / "sprites" / "dot.svg",
                       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\" viewBox=\"0 0 100 50\">"
                       "<rect width=\"100\" height=\"50\" fill=\"#3E7CE0\"/></svg>");
        engine = test::makeEngine(dir.path());
    }
    void TearDown() override {
        vel::Screen::setSize(1280, 720);
        vel::Services::reset();
    }
    // The objects are pasted in as raw JSON, several separated by commas, with no escaping. The
    // name is both the file's stem and what loadSceneNow() takes. Writing the same name again
    // replaces the file, which the loops over bad scenes rely on.
    void scene(const std::string& name, const std::string& objects) {
        vel::writeFile(dir / "scenes" / (name + ".json"), "{\"format\": 1, \"objects\": [" + objects + "]}");
    }
    // Lays the interface out anew at the given size on each call, so a changed canvas setting
    // shows without a reload. The first element with the name wins, so names must be unique within
    // a scene.
    vel::ScreenRect rectOf(const std::string& name, int w, int h) {
        std::vector<vel::RenderWorld::UIEntry> entries;
        engine->system<vel::RenderWorld>().collectInterface(w, h, entries);
        for (auto& e : entries)
            if (e.element->gameObject().name == name) return e.rect;
        // An ASSERT cannot be used in a function that returns a value. The failure is recorded,
        // and the caller goes on with an empty rectangle.
        ADD_FAILURE() << "no element " << name;
        return {};
    }

    // Declared before the engine, so it is destroyed after it: the engine never outlives its data
    // directory.
    vel::TempDir dir;
    std::unique_ptr<vel::Engine> engine;
};

TEST_F(InterfaceTest, ElementsAreLaidOutByAnchorPivotPositionAndSizeInReferencePixels) {
    // Corner hangs by its own top-right corner from the screen's. Inner is measured from Corner's
    // rectangle, not from the screen. Bar stretches between two anchors, so its width of -100 is
    // added to the anchored span. Big has neither anchor nor pivot and is expected in the middle.
    scene("Layout", R"(
      {"name": "Screen", "components": [{"type": "Canvas", "referenceResolution": [1920, 1080]}],
       "children": [
         {"name": "Corner", "components": [{"type": "UIImage", "sprite": "dot", "anchor": [1, 1], "pivot": [1, 1],
                                            "position": [-30, -30], "size": [300, 150]}],
          "children": [{"name": "Inner", "components": [{"type": "UIText", "text": "7", "anchor": [0, 0],
                                                         "pivot": [0, 0], "size": [60, 30]}]}]},
         {"name": "Bar", "components": [{"type": "UIImage", "sprite": "dot", "anchorMin": [0, 0], "anchorMax": [1, 0],
                                         "pivot": [0.5, 0], "size": [-100, 120]}]},
         {"name": "Big", "scale": [2, 2], "components": [{"type": "UIRect", "size": [100, 100]}]}
       ]})");
    engine->loadSceneNow("Layout");
    struct Case {
        const char* name;
        int w, h;
        vel::ScreenRect rect;  // pixels, origin bottom-left
    };
    // At 1280 × 720 a reference pixel is 2/3 of a screen pixel; at 1000 × 1000 (height: 1000/1080),
    // the canvas is 1080 reference pixels high and 1080 wide.
    const float k = 1000.0f / 1080.0f;
    // Bar at 1280 × 720: the anchors span 1920 reference pixels, less 100 is 1820, times 2/3 is
    // 1213.3 wide. Its middle pivot splits the missing 100 evenly, so it starts at 50 × 2/3 =
    // 33.3. Big is 100 × 2 (its scale) × 2/3 = 133.3 wide, grown about its centre at (640, 360).
    const Case cases[] = {
        {"Corner", 1280, 720, {1280 - 20 - 200, 720 - 20 - 100, 200, 100}},
        {"Inner", 1280, 720, {1280 - 20 - 200, 720 - 20 - 100, 40, 20}},
        {"Bar", 1280, 720, {100.0f / 3, 0, 1280 - 200.0f / 3, 80}},
        {"Big", 1280, 720, {640 - 200.0f / 3, 360 - 200.0f / 3, 400.0f / 3, 400.0f / 3}},
        {"Corner", 1000, 1000, {1000 - (30 + 300) * k, 1000 - (30 + 150) * k, 300 * k, 150 * k}},
        {"Bar", 1000, 1000, {50 * k, 0, 1000 - 100 * k, 120 * k}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.w) + "x" + std::to_string(c.h));
        vel::ScreenRect r = rectOf(c.name, c.w, c.h);
        EXPECT_NEAR(r.x, c.rect.x, 0.01f);
        EXPECT_NEAR(r.y, c.rect.y, 0.01f);
        EXPECT_NEAR(r.w, c.rect.w, 0.01f);
        EXPECT_NEAR(r.h, c.rect.h, 0.01f);
    }
    // "fit" keeps the whole reference rectangle on a square screen: 1000/1920 a reference pixel.
    engine->find("Screen")->getComponent<vel::Canvas>()->scaleWith = vel::CanvasScale::Fit;
    // Fit takes the smaller of 1000/1920 and 1000/1080, so Corner is 156.25 pixels wide where
    // scaling by height gave 277.8.
    EXPECT_NEAR(rectOf("Corner", 1000, 1000).w, 300 * 1000.0f / 1920, 0.01f);
}

TEST_F(InterfaceTest, AButtonIsBoundByNameAndAMissingOperationIsAnErrorAtLoad) {
    // Play names no target and must find the operation on Screen, the canvas object above it.
    // Other names Helper, which lies outside the canvas. The two Recorder labels tell in the
    // journal which object was called.
    const std::string good = R"(
      {"name": "Screen", "components": [{"type": "Canvas"}, {"type": "Recorder", "label": "S"}],
       "children": [
         {"name": "Play", "components": [{"type": "UIImage", "sprite": "dot"},
                                         {"type": "UIButton", "operation": "Ping", "trigger": "press"}]},
         {"name": "Other", "components": [{"type": "UIImage", "sprite": "dot"},
                                          {"type": "UIButton", "target": "Helper", "operation": "Pong"}]}
       ]},
      {"name": "Helper", "components": [{"type": "Recorder", "label": "H"}]})";
    scene("Good", good);
    engine->loadSceneNow("Good");
    auto* play = engine->find("Play")->getComponent<vel::UIButton>();
    auto* other = engine->find("Other")->getComponent<vel::UIButton>();
    EXPECT_EQ(play->targetObject(), engine->find("Screen"));
    EXPECT_EQ(other->targetObject(), engine->find("Helper"));
    // The journal is shared and outlasts the load, so it is emptied to leave only what the click
    // writes.
    test::journal().clear();
    // click() runs the operation directly, without a pointer or a frame in between. The H in the
    // entry shows that Helper was called and not Screen, which has a Recorder too.
    EXPECT_TRUE(other->click());
    EXPECT_EQ(test::journal(), std::vector<std::string>{"H:Pong"});

    // The path runs from the root object down, joined by slashes. An empty field means the error
    // belongs to the component as a whole and not to one of its values.
    struct Case {
        const char* objects;
        const char* path;
        const char* field;
        const char* says;
    };
    // Each scene breaks one thing only, so the reported field can be pinned down: an unknown
    // operation, an unknown target, a button with no element beside it, and a trigger that is
    // neither of the two allowed words.
    const Case cases[] = {
        {R"({"name": "Screen", "components": [{"type": "Canvas"}, {"type": "Recorder"}],
             "children": [{"name": "Play", "components": [{"type": "UIImage"},
                                                          {"type": "UIButton", "operation": "IntroPlay"}]}]})",
         "Screen/Play", "operation", "no behaviour on \"Screen\" declares an operation named \"IntroPlay\""},
        {R"({"name": "Screen", "components": [{"type": "Canvas"}],
             "children": [{"name": "Play", "components": [{"type": "UIImage"},
                                                          {"type": "UIButton", "target": "Nobody", "operation": "Ping"}]}]})",
         "Screen/Play", "target", "no object named \"Nobody\""},
        {R"({"name": "Screen", "components": [{"type": "Canvas"}, {"type": "Recorder"}],
             "children": [{"name": "Play", "components": [{"type": "UIButton", "operation": "Ping"}]}]})",
         "Screen/Play", "", "needs a UI element"},
        {R"({"name": "Screen", "components": [{"type": "Canvas"}, {"type": "Recorder"}],
             "children": [{"name": "Play", "components": [{"type": "UIImage"},
                                                          {"type": "UIButton", "operation": "Ping", "trigger": "tap"}]}]})",
         "Screen/Play", "trigger", "expected \"press\" or \"release\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        scene("Bad", c.objects);
        try {
            engine->loadSceneNow("Bad");
            // Reached only when the load did not throw. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const vel::DataError& e) {
            // The file is named relative to the data directory, not by its full temporary path.
            EXPECT_EQ(e.file(), "scenes/Bad.json");
            EXPECT_EQ(e.objectPath(), c.path);
            EXPECT_EQ(e.field(), c.field);
            // Only a part of the message is compared, so the words around it may change; the whole
            // message is printed on failure.
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
        EXPECT_EQ(engine->activeSceneName(), "Good");  // the scene that was up stays
    }
}

TEST_F(InterfaceTest, TemplatesCheckTheirButtonsWhenCreatedAndScenesRecheckTheirOverrides) {
    vel::writeFile(dir / "templates" / "Pause.json", R"({"format": 1, "object":
      {"name": "Pause", "components": [{"type": "Canvas"}, {"type": "Recorder", "label": "P"}],
       "children": [{"name": "Resume", "components": [{"type": "UIImage"},
                                                      {"type": "UIButton", "operation": "Ping"}]}]}})");
    // No scene is loaded at this point: instantiate() has to bind the buttons of the new object by
    // itself.
    vel::GameObject* pause = engine->instantiate("Pause", {0, 0, 0});
    EXPECT_EQ(pause->find("Resume")->getComponent<vel::UIButton>()->targetObject(), pause);

    // The key joins an object inside the template and one of its components with a colon. The
    // template is valid alone; only this override breaks its button.
    scene("Overridden", R"({"template": "Pause", "overrides": {"Resume:UIButton": {"operation": "Nope"}}})");
    try {
        engine->loadSceneNow("Overridden");
        ADD_FAILURE() << "loaded";
    } catch (const vel::DataError& e) {
        // The blame falls on the scene, where the bad value stands, and not on
        // templates/Pause.json.
        EXPECT_EQ(e.file(), "scenes/Overridden.json");
        EXPECT_EQ(e.field(), "operation");
    }
}

TEST_F(InterfaceTest, AnOverridePictureIsShownInsteadOfTheSprite) {
    scene("Switch", R"({"name": "Screen", "components": [{"type": "Canvas"}],
      "children": [{"name": "Sound", "components": [{"type": "UIImage", "sprite": "dot", "size": [200, 100]}]}]})");
    engine->loadSceneNow("Switch");
    auto* img = engine->find("Sound")->getComponent<vel::UIImage>();
    // One list serves all three builds. Each build has to start it afresh, or items[0] would keep
    // the name from the first.
    vel::DrawList list;
    engine->system<vel::RenderWorld>().buildDrawList(1280, 720, list);
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.items[0].name, "dot");
    EXPECT_EQ(list.items[0].rasterW, 133);  // 200 reference pixels at 2/3

    // The copy looks exactly like the original, so only the item's name can tell which one is
    // drawn. It is written after the scene was loaded, so the picture cannot have been needed at
    // load.
    vel::writeFile(dir / "sprites" / "dot-off.svg", vel::readFile(dir / "sprites" / "dot.svg"));
    img->setOverrideSprite({"dot-off"});
    engine->system<vel::RenderWorld>().buildDrawList(1280, 720, list);
    EXPECT_EQ(list.items[0].name, "dot-off");
    // An empty sprite name takes the override away. The image's own sprite was never changed, so
    // "dot" comes back.
    img->setOverrideSprite({});
    engine->system<vel::RenderWorld>().buildDrawList(1280, 720, list);
    EXPECT_EQ(list.items[0].name, "dot");
}

TEST_F(InterfaceTest, AFormatShowsTheTextThroughItsPatternAndABadPatternIsAnErrorAtLoad) {
    scene("Title", R"({"name": "Screen", "components": [{"type": "Canvas"}],
      "children": [{"name": "Number", "components": [{"type": "UIText", "text": "", "format": "Level {}"}]}]})");
    engine->loadSceneNow("Title");
    auto* number = engine->find("Number")->getComponent<vel::UIText>();
    // A text's draw item carries the shown string as its name. The empty list gets a word of its
    // own, so that items[0] is never read when nothing is drawn.
    auto drawn = [&] {
        vel::DrawList list;
        engine->system<vel::RenderWorld>().buildDrawList(1280, 720, list);
        return list.items.empty() ? std::string("(nothing)") : list.items[0].name;
    };
    EXPECT_EQ(drawn(), "(nothing)");  // no number yet: no lone "Level"
    number->setText("52");
    // The pattern is applied only for drawing; the stored text stays as it was set.
    EXPECT_EQ(number->text, "52");
    EXPECT_EQ(drawn(), "Level 52");

    // A pattern needs exactly one {}: the first has none, the second has two.
    for (const char* bad : {"Level", "{} of {}"}) {
        SCOPED_TRACE(bad);
        // The raw string stops just after the opening quote of the format's value, so the bad
        // pattern lands between the quotes.
        scene("Bad", std::string(R"({"name": "Screen", "components": [{"type": "Canvas"}],
          "children": [{"name": "Number", "components": [{"type": "UIText", "format": ")") + bad + "\"}]}]}");
        try {
            engine->loadSceneNow("Bad");
            ADD_FAILURE() << "loaded";
        } catch (const vel::DataError& e) {
            EXPECT_EQ(e.objectPath(), "Screen/Number");
            EXPECT_EQ(e.field(), "format");
        }
    }
}

TEST_F(InterfaceTest, TheDialogAndTheLeaderboardAreOverlaysAnsweredByThePointer) {
    vel::PointerInput& input = engine->system<vel::PointerInput>();
    auto dialog = std::make_unique<vel::LocalDialog>();
    // install() takes the ownership, so a plain pointer is kept to drive the dialog while it stays
    // installed.
    vel::LocalDialog* d = dialog.get();
    vel::Services::install(std::move(dialog));
    std::string answer;
    d->create("Skip this level?", "Watch a short video to skip to the next level.");
    d->addPositiveButton("Yes", [&] { answer = "yes"; });
    d->addNeutralButton("No", [&] { answer = "no"; });
    d->show();

    auto view = vel::currentOverlay(1280, 720);
    ASSERT_TRUE(view);
    ASSERT_EQ(view->buttons.size(), 2u);
    // This refers into the view, which is assigned anew for the leaderboard below, so it must not
    // be used after that. The size check above keeps index 1 in range.
    const vel::OverlayView::Button& yes = view->buttons[1];
    EXPECT_EQ(yes.label, "Yes");
    EXPECT_GT(yes.rect.x, view->buttons[0].rect.x);  // the positive answer on the right
    vel::Vec2 at = yes.rect.center();
    // Overlay rectangles count y from the bottom, the pointer from the top of the window, hence
    // 720 - y.
    vel::Vec2 window{at.x, 720 - at.y};

    // Pointer events take effect when a frame runs. Press and release get a frame each here, so
    // that the held button can be seen in between.
    input.pointerDown(0, window);
    engine->runFrames(1);
    EXPECT_TRUE(vel::Input::isPointerOverInterface());
    EXPECT_EQ(input.pressedOverlayButton(), vel::kDialogPositive);
    input.pointerUp(0, window);
    engine->runFrames(1);
    // The answer's callback goes through the main thread queue, so it is drained before the answer
    // is checked.
    vel::MainThreadQueue::drain();
    EXPECT_EQ(answer, "yes");
    EXPECT_EQ(d->openDialog(), nullptr);

    auto board = std::make_unique<vel::LocalLeaderboard>();
    vel::LocalLeaderboard* lb = board.get();
    vel::Services::install(std::move(board));
    // The score is in before the board is shown, so that it has one row to list.
    lb->submitScore("board", 12);
    lb->showBoard("board");
    view = vel::currentOverlay(1280, 720);
    ASSERT_TRUE(view);
    ASSERT_EQ(view->rows.size(), 1u);
    EXPECT_EQ(view->rows[0].score, "12");
    vel::Vec2 close = view->buttons.at(0).rect.center();
    // Press and release arrive within one frame this time, and must still count as a click.
    input.pointerDown(0, {close.x, 720 - close.y});
    input.pointerUp(0, {close.x, 720 - close.y});
    engine->runFrames(1);
    EXPECT_FALSE(lb->wantsShow());
    EXPECT_FALSE(vel::currentOverlay(1280, 720));
}

}  // namespace
