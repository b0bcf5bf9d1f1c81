// The painter's still layer on a shipped level: what it shows is, pixel for pixel, what drawing
// every item afresh shows — at rest, while parts are dragged and the machine runs, and at once
// after a still picture is moved, hidden or recoloured. Both painters draw with SDL's software
// renderer off-screen, so the comparison is exact.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "app/LevelRun.h"
#include "app/Runner.h"
#include "app/SolutionPlay.h"
#include "level/LevelSolution.h"
#include "platform/GameObject.h"
#include "platform/device/Painter.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/SpriteRenderer.h"
#include "support/TestEngine.h"

namespace {

// Smaller than a window, for speed; the layer's rules do not depend on the size.
constexpr int kWidth = 640, kHeight = 360;

// A painter with its own off-screen picture.
struct Canvas {
    explicit Canvas(bool composing) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        painter = std::make_unique<vel::Painter>(renderer, test::gameDataDir() / "sprites");
        painter->setComposing(composing);
    }
    ~Canvas() {
        painter.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    bool samePixels(const Canvas& o) const {
        for (int y = 0; y < kHeight; ++y)
            if (std::memcmp(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch,
                            static_cast<const uint8_t*>(o.surface->pixels) + y * o.surface->pitch, kWidth * 4) != 0)
                return false;
        return true;
    }
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<vel::Painter> painter;
};

class ComposedPaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::registerAll();
        world = std::make_unique<app::LevelWorld>(test::gameDataDir(), "8");
        // Every frame of the level is painted by the composing painter, as the window does.
        world->runner().setFrameHook([this] {
            paintFrame();
            return true;
        });
    }
    void paintFrame() {
        world->engine().system<vel::RenderWorld>().buildDrawList(kWidth, kHeight, list);
        composed.painter->paint(list);
        ++frames;
        if (check && frames % 3 == 0) expectSamePicture();
    }
    void expectSamePicture() {
        reference.painter->invalidate();
        reference.painter->paint(list);
        ++compared;
        if (!composed.samePixels(reference)) {
            ++differing;
            ADD_FAILURE() << "frame " << frames << ": the composed picture differs from the one drawn whole";
        }
    }
    const level::SolutionEntry& solution() {
        const vel::GameObject* o = app::findAnyObject(world->engine(), "Solution");
        return o->getComponent<level::LevelSolution>()->solutions.front();
    }

    std::unique_ptr<app::LevelWorld> world;
    vel::DrawList list;
    Canvas composed{true}, reference{false};
    int frames = 0, compared = 0, differing = 0;
    bool check = true;
};

TEST_F(ComposedPaintTest, TheLayeredPictureIsTheWholePictureAtRestWhileDraggingAndWhileTheMachineRuns) {
    ASSERT_EQ(world->introError(), "");
    // Every part dragged into place, then the start.
    ASSERT_TRUE(app::playPlacements(world->engine(), world->runner(), solution()).ok());
    world->runner().runFrames(240);              // the machine runs to the clear
    EXPECT_GT(compared, 100);
    EXPECT_EQ(differing, 0);
    // The layer did the work: composed a few times, most items in it, few drawn one by one.
    const vel::Painter::Counters& c = composed.painter->counters();
    EXPECT_GT(c.composes, 2u);
    EXPECT_LT(c.composes, c.paints / 4);
    EXPECT_GT(c.layerItems, 10u);
}

TEST_F(ComposedPaintTest, AStillPictureThatIsMovedHiddenOrRecolouredShowsAtOnce) {
    check = false;
    world->runner().runFrames(90);  // at rest under the intro: everything settles into the layer
    ASSERT_GT(composed.painter->counters().layerItems, 10u);
    struct Change {
        const char* what;
        std::function<void(vel::GameObject&)> apply;
    };
    const Change changes[] = {
        {"moved", [](vel::GameObject& o) { o.transform().setLocalPosition(o.transform().localPosition() + vel::Vec3{0.6f, 0.3f, 0}); }},
        {"turned", [](vel::GameObject& o) { o.transform().setLocalEulerAngles({0, 0, 12}); }},
        {"hidden", [](vel::GameObject& o) { o.getComponent<vel::SpriteRenderer>()->setEnabled(false); }},
        {"recoloured", [](vel::GameObject& o) { o.getComponent<vel::SpriteRenderer>()->setColor({1, 0.4f, 0.4f, 0.7f}); }},
        {"deactivated", [](vel::GameObject& o) { o.setActive(false); }},
    };
    for (const Change& c : changes) {
        vel::GameObject* step = world->engine().find("Step");
        ASSERT_TRUE(step) << c.what;
        world->runner().runFrames(30);  // settled again after the last change
        Canvas before(false);
        before.painter->paint(list);
        c.apply(*step);
        world->engine().frame(vel::Engine::kHeadlessFrame);
        paintFrame();
        expectSamePicture();
        EXPECT_FALSE(before.samePixels(composed)) << c.what << ": the change must show";
        if (step->activeInHierarchy()) {
            step->getComponent<vel::SpriteRenderer>()->setEnabled(true);
        } else {
            step->setActive(true);
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(ComposedPaintTest, AFrameLikeTheLastIsNotPaintedAgainUnlessAskedFor) {
    check = false;
    world->runner().runFrames(90);
    vel::Painter& p = *composed.painter;
    const uint64_t paints = p.counters().paints;
    EXPECT_FALSE(p.paint(list)) << "the same list again: nothing to draw";
    EXPECT_EQ(p.counters().paints, paints);
    p.invalidate();
    EXPECT_TRUE(p.paint(list)) << "asked for (the window was uncovered)";
    vel::DrawList moved = list;
    moved.items.back().x += 1;
    EXPECT_TRUE(p.paint(moved));
}

}  // namespace
