// The world's drawing: camera conversions at two screen shapes, sprite bounds, draw order, mirrors
// and pictures rasterised at the size they appear.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/GameObject.h"
#include "platform/SpriteLibrary.h"
#include "platform/input/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/TempDir.h"
#include "support/TestEngine.h"

namespace {

// Puts a camera at (2, 1, -10) and sprites around it, then checks the numbers the camera, the
// sprite bounds and the draw list give for them. The camera shows 10 world units of height, so at
// 1280 × 720 a unit is 72 pixels, and most expected values come from that. Camera conversions read
// the shared Screen size, which TearDown restores, while the draw list is given its size with each
// call. The tests after the fixture need no engine: they compare the size read from an SVG's text
// with the size of the loaded picture.
class WorldDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = test::makeEngine(test::gameDataDir());
        vel::GameObject& c = engine->createObject("Main Camera");
        c.tag = "MainCamera";
        c.transform().setLocalPosition({2, 1, -10});
        cam = &c.addComponent<vel::Camera>();
    }
    void TearDown() override { vel::Screen::setSize(1280, 720); }

    // The sprite belongs to its new object, and the reference lets a test change it further. An
    // empty picture name is allowed and gives a sprite without a picture.
    vel::SpriteRenderer& sprite(const std::string& name, const std::string& picture, vel::Vec3 at) {
        vel::GameObject& o = engine->createObject(name);
        o.transform().setLocalPosition(at);
        auto& s = o.addComponent<vel::SpriteRenderer>();
        s.setSprite({picture});
        return s;
    }
    // The names come in drawing order, the farthest first. A label appears under its text.
    std::vector<std::string> drawnNames(int w = 1280, int h = 720) {
        vel::DrawList list;
        engine->system<vel::RenderWorld>().buildDrawList(w, h, list);
        std::vector<std::string> out;
        for (auto& it : list.items) out.push_back(it.name);
        return out;
    }

    std::unique_ptr<vel::Engine> engine;
    // Owned by the camera's object in the engine; SetUp fills it in for each test.
    vel::Camera* cam = nullptr;
};

TEST_F(WorldDrawingTest, ScreenToWorldAndBackAtTwoScreenShapes) {
    struct Case {
        int w, h;
        vel::Vec3 screen, world;
    };
    // Camera at (2, 1, -10), orthographic size 5: 10 world units of height on any screen.
    const Case cases[] = {
        {1280, 720, {640, 360, 10}, {2, 1, 0}},
        {1280, 720, {0, 0, 10}, {2 - 640.0f / 72, -4, 0}},
        {1280, 720, {1280, 720, 0}, {2 + 640.0f / 72, 6, -10}},
        {1000, 1000, {0, 0, 10}, {-3, -4, 0}},
        {1000, 1000, {750, 100, 4}, {4.5f, -3, -6}},
        {1440, 720, {1440, 360, 10}, {12, 1, 0}},  // twice as wide as high: 20 units across
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // Set before converting, since the camera takes the screen's shape from here.
        vel::Screen::setSize(c.w, c.h);
        vel::Vec3 w = cam->screenToWorld(c.screen);
        EXPECT_NEAR(w.x, c.world.x, 1e-4f);
        EXPECT_NEAR(w.y, c.world.y, 1e-4f);
        EXPECT_NEAR(w.z, c.world.z, 1e-4f);
        vel::Vec3 back = cam->worldToScreen(w);
        // The tolerance is wider than in world units because an error of 1e-4 units grows to 1e-2
        // pixels at 100 pixels a unit.
        EXPECT_NEAR(back.x, c.screen.x, 1e-2f);
        EXPECT_NEAR(back.y, c.screen.y, 1e-2f);
        EXPECT_NEAR(back.z, c.screen.z, 1e-4f);
    }
    vel::Screen::setSize(1440, 720);
    EXPECT_FLOAT_EQ(cam->visibleWidth(), 20.0f);
    // The camera is found through its object's MainCamera tag.
    EXPECT_EQ(vel::Camera::main(), cam);
}

TEST_F(WorldDrawingTest, SpriteBoundsFollowTheTransformFromThePicturesNaturalSize) {
    vel::SpriteRenderer& s = sprite("Crate", "crate", {1, 2, -3});  // 124 × 124 SVG units
    vel::Bounds b = s.bounds();
    EXPECT_NEAR(b.center.x, 1, 1e-5f);
    EXPECT_NEAR(b.center.y, 2, 1e-5f);
    // A hundred SVG units make one world unit, so 124 become 1.24.
    EXPECT_NEAR(b.size().x, 1.24f, 1e-5f);
    EXPECT_NEAR(b.min().y, 2 - 0.62f, 1e-5f);

    vel::SpriteRenderer& p = sprite("Plank", "plank", {0, 0, 0});  // 3.24 × 0.54
    p.transform().setLocalScale({-2, 1, 1});                       // a mirror keeps the size
    EXPECT_NEAR(p.bounds().size().x, 6.48f, 1e-4f);
    EXPECT_NEAR(p.bounds().size().y, 0.54f, 1e-4f);
    // The box stays aligned to the axes, so a quarter turn swaps its width and height.
    p.transform().setLocalEulerAngles({0, 0, 90});
    EXPECT_NEAR(p.bounds().size().x, 0.54f, 1e-4f);
    EXPECT_NEAR(p.bounds().size().y, 6.48f, 1e-4f);
    p.transform().setLocalScale({1, 1, 1});
    p.transform().setLocalEulerAngles({0, 0, 45});
    // At 45 degrees both sides of the picture add to the width: half of 3.24 + 0.54 is 1.89, times
    // 0.707 is about 1.336.
    EXPECT_NEAR(p.bounds().extents.x, (3.24f + 0.54f) * 0.5f * std::sqrt(0.5f), 1e-4f);

    // A child inherits the parent's scale.
    vel::GameObject& child = engine->createObject("Child", &s.gameObject());
    child.transform().setLocalPosition({1, 0, 0});
    s.transform().setLocalScale({2, 2, 1});
    auto& cs = child.addComponent<vel::SpriteRenderer>();
    cs.setSprite({"crate"});
    // The offset of 1 is scaled along with the picture: 1 + 1 × 2 = 3 for the centre, and 1.24 × 2
    // = 2.48 for the height. The parent was scaled after the child was placed, so the bounds must
    // follow later changes.
    EXPECT_NEAR(cs.bounds().center.x, 3, 1e-5f);
    EXPECT_NEAR(cs.bounds().size().y, 2.48f, 1e-5f);

    // No picture: an empty box where the object stands.
    vel::SpriteRenderer& none = sprite("None", "", {5, 5, 0});
    EXPECT_EQ(none.bounds().size(), vel::Vec3(0, 0, 0));
    EXPECT_EQ(none.bounds().center, vel::Vec3(5, 5, 0));
}

TEST_F(WorldDrawingTest, DrawOrderIsZThenSortingOrderThenCreation) {
    // The objects are made in an order unlike the expected one, so creation order alone cannot
    // pass the test.
    sprite("a", "crate", {2, 1, 0}).sortingOrder = 0;
    sprite("b", "wheel", {2, 1, -1});            // nearer the viewer: drawn later
    sprite("c", "coin", {2, 1, 0}).sortingOrder = 5;
    sprite("d", "plank", {2, 1, 0}).sortingOrder = 0;  // same z and order as a: after it
    sprite("e", "wall", {2, 1, 3});              // farthest: first
    auto& hidden = sprite("f", "bucket", {2, 1, 0});
    hidden.setEnabled(false);
    // The view reaches 640 / 72 = 8.9 units to each side of x = 2, far short of 40.
    sprite("g", "domino", {40, 1, 0});           // off the screen: culled
    EXPECT_EQ(drawnNames(), (std::vector<std::string>{"wall", "crate", "plank", "coin", "wheel"}));

    // Text labels are ordered with the sprites.
    vel::GameObject& t = engine->createObject("Label");
    // Between the coin at z 0 and the wheel at z -1, so the label has to land between them in the
    // list.
    t.transform().setLocalPosition({2, 1, -0.5f});
    t.addComponent<vel::TextLabel>().setText("7");
    EXPECT_EQ(drawnNames(), (std::vector<std::string>{"wall", "crate", "plank", "coin", "7", "wheel"}));
}

TEST_F(WorldDrawingTest, PicturesAreRasterisedAtTheirScreenSizeAndMirroredByNegativeScale) {
    vel::SpriteRenderer& s = sprite("Crate", "crate", {2, 1, 0});
    s.transform().setLocalScale({-1, 1, 1});
    // The same scene at two heights: the picture must be rasterised again for the larger one and
    // not stretched.
    for (int h : {720, 1440}) {
        vel::DrawList list;
        engine->system<vel::RenderWorld>().buildDrawList(h * 16 / 9, h, list);
        ASSERT_EQ(list.items.size(), 1u);
        const vel::DrawItem& it = list.items[0];
        // 1.24 units are 89.28 pixels at 72 a unit, rounded to 89, and 178.56 at 144 a unit,
        // rounded to 179.
        int expected = static_cast<int>(std::lround(1.24f * h / 10.0f));
        EXPECT_EQ(it.rasterW, expected);
        EXPECT_EQ(it.rasterH, expected);
        EXPECT_EQ(it.w, static_cast<float>(expected));  // drawn 1:1, on whole pixels
        EXPECT_EQ(it.x, std::round(it.x));
        EXPECT_TRUE(it.flipX);
        EXPECT_FALSE(it.flipY);
        EXPECT_EQ(it.angle, 0);
        // A whole pixel of tolerance, because the position and the size are both rounded.
        EXPECT_NEAR(it.x + it.w * 0.5f, h * 16 / 9 * 0.5f, 1.0f);  // centred under the camera
    }
    // Turned a quarter: drawn turned (clockwise on screen is negative world angle).
    s.transform().setLocalScale({1, 1, 1});
    s.transform().setLocalEulerAngles({0, 0, 30});
    vel::DrawList list;
    engine->system<vel::RenderWorld>().buildDrawList(1280, 720, list);
    EXPECT_NEAR(list.items[0].angle, -30, 1e-3f);
    EXPECT_FALSE(list.items[0].flipX);
}

// The natural size is read from the picture's first line where it declares one in whole pixels,
// instead of drawing it whole: for every shipped and test picture, the size is the one loading the
// whole picture gives.
TEST(SpriteSizeTest, EveryPicturesSizeIsTheSizeLoadingItGives) {
    int checked = 0, declared = 0;
    for (const auto& dir : {test::gameDataDir() / "sprites", test::testDataDir() / "sprites"}) {
        vel::SpriteLibrary library(dir);
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            if (e.path().extension() != ".svg") continue;
            SDL_RWops* rw = SDL_RWFromFile(e.path().c_str(), "rb");
            SDL_Surface* whole = rw ? IMG_LoadSVG_RW(rw) : nullptr;
            // IMG_LoadSVG_RW leaves the stream open, so it is closed here whether the load worked
            // or not.
            if (rw) SDL_RWclose(rw);
            ASSERT_TRUE(whole) << e.path();
            // The library answers in world units; multiplying turns them back into the SVG units
            // in which the loaded picture is measured.
            vel::Vec2 size = library.size(e.path().stem().string()) * vel::SpriteLibrary::kSvgUnitsPerWorldUnit;
            EXPECT_NEAR(size.x, static_cast<float>(whole->w), 1e-3f) << e.path();
            EXPECT_NEAR(size.y, static_cast<float>(whole->h), 1e-3f) << e.path();
            // A width of 0 means that the first line declares no usable size.
            if (vel::declaredSvgSize(e.path()).x > 0) ++declared;
            SDL_FreeSurface(whole);
            ++checked;
        }
    }
    // Without this the test would pass on empty folders, having compared nothing.
    EXPECT_GT(checked, 50);
    EXPECT_GT(declared, checked * 3 / 4) << "most pictures declare their size";
}

TEST(SpriteSizeTest, APictureWithoutWholePixelSizesIsMeasuredByLoadingIt) {
    vel::TempDir dir;
    struct Case {
        const char* svg;
        float w, h;  // the size read from the first line; 0 when loading must tell
    };
    // The second picture has stroke-width before width: the 3 must not be taken for the width. The
    // last three give a fraction, a unit other than pixels, and only a viewBox, so none of them
    // declares whole pixels.
    const Case cases[] = {
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" viewBox="0 0 40 20"></svg>)", 40, 20},
        {R"(<svg xmlns="http://www.w3.org/2000/svg" stroke-width="3" width="40" height="20"></svg>)", 40, 20},
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="40.5" height="20"></svg>)", 0, 0},
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="4cm" height="2cm"></svg>)", 0, 0},
        {R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 40 20"></svg>)", 0, 0},
    };
    for (const Case& c : cases) {
        vel::writeFile(dir / "p.svg", c.svg);
        // The same file is rewritten for each case, so the size has to be read from disk every
        // time.
        vel::Vec2 d = vel::declaredSvgSize(dir / "p.svg");
        EXPECT_EQ(d.x, c.w) << c.svg;
        EXPECT_EQ(d.y, c.h) << c.svg;
    }
}

}  // namespace
