// The level checker's screen shapes: set-up's own panel and shelf at 4:3, 16:9, 19.5:9 and 21:9,
// against what a level's machine needs, on a shipped level and on fixtures that break one rule each.
#include "app/LevelLayout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/TempDir.h"
#include "platform/input/Screen.h"
#include "support/TestEngine.h"

namespace app {
namespace {

// Only the scenes needed are put in the folder: the shipped level 1 and two fixtures. The scenes
// folder itself is a real one, so a case can write a further level beside the links.
class LevelLayoutTest : public testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        test::registerAll();
        const fs::path game = test::gameDataDir();
        for (const char* link : {"sprites", "sounds", "music", "animations", "templates", "settings.json"})
            fs::create_symlink(game / link, data / link);
        fs::create_directory(data / "scenes");
        fs::create_symlink(game / "scenes" / "1.json", data / "scenes" / "1.json");
        for (const char* fixture : {"Layout Under Panel", "Layout Ground Low"})
            fs::create_symlink(test::testDataDir() / "scenes" / (std::string(fixture) + ".json"),
                               data / "scenes" / (std::string(fixture) + ".json"));
        vel::writeFile(data / "build-order.json", R"({"format": 1, "scenes": ["1"]})");
    }
    vel::TempDir data;
};

TEST_F(LevelLayoutTest, RefusesWhatLiesUnderThePanelOrTheShelfNamingTheObjectAndTheShapes) {
    struct Case {
        const char* level;
        int shapesPassed;
        std::vector<std::string> problems;  // the start of each line, in order
    };
    // Five shapes are tried, the fifth being 19.5:9 with a notch. A fault at 4:3 alone leaves 4
    // passed; ground under the shelf on every shape leaves 0. The problems must come in the order
    // given.
    const Case cases[] = {
        {"1", 5, {}},
        {"Layout Under Panel", 4, {"the coin \"Coin3(Clone)\" lies under the control panel at 4:3 ("}},
        {"Layout Ground Low", 0,
         {"\"Ground\" (layer 13) lies under the shelf at 4:3, 16:9, 19.5:9, 21:9 and 19.5:9 notched (",
          "\"Ground\" (layer 13) reaches below the shelf edge y -3.50 (its bottom is at -4.98"}},
    };
    // The size differs from the 1280 by 720 used elsewhere, so a screen that is not given back
    // would be noticed at the end.
    vel::Screen::setSize(800, 600);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        LayoutResult r = checkLayout(data.path(), c.level);
        EXPECT_TRUE(r.loaded);
        EXPECT_EQ(r.shapesPassed, c.shapesPassed);
        ASSERT_EQ(r.problems.size(), c.problems.size()) << (r.problems.empty() ? "" : r.problems.front());
        // Only the start of each line is compared; the measurements after it are left open.
        for (size_t i = 0; i < c.problems.size(); ++i)
            EXPECT_EQ(r.problems[i].rfind(c.problems[i], 0), 0u) << r.problems[i];
    }
    // The screen the caller had is given back.
    EXPECT_EQ(vel::Screen::width(), 800);
    EXPECT_EQ(vel::Screen::height(), 600);
}

TEST_F(LevelLayoutTest, ATargetOrAPlacementOffANarrowScreenIsRefusedThere) {
    // The fixture moved: its ball and the plank's spot beyond the left edge of a 4:3 screen (x -6.67).
    std::string scene = vel::readFile(test::testDataDir() / "scenes" / "Layout Under Panel.json");
    // A text that is not found makes replace throw, so a changed fixture fails the test instead of
    // leaving the level as it was.
    auto swap = [&](const std::string& from, const std::string& to) { scene.replace(scene.find(from), from.size(), to); };
    // The coin is moved out from under the panel first, so that the fixture's own fault does not
    // add a third problem.
    swap(R"("position": [3.0, 4.2, 0.5])", R"("position": [2.5, -1.0, 0.5])");
    // The ball is 0.3 in radius, so at -7.0 it spans -7.30 to -6.70 and lies wholly beyond the
    // edge at -6.67.
    swap(R"("position": [-3.5, 1.6, -6])", R"("position": [-7.0, 1.6, -6])");
    // With a view 5 units high on each side of the centre, 16:9 reaches to 5 * 16 / 9 = 8.89. The
    // plank is long enough to cross that edge from -7.5 too, so this spot fails on two shapes.
    swap(R"("at": [0.5, 0.0])", R"("at": [-7.5, 0.0])");
    vel::writeFile(data.path() / "scenes" / "Off Screen.json", scene);
    LayoutResult r = checkLayout(data.path(), "Off Screen");
    ASSERT_EQ(r.problems.size(), 2u);
    EXPECT_EQ(r.problems[0].rfind("the target \"Target Ball\" lies outside the view at 4:3 (it spans x -7.30 .. -6.70", 0), 0u)
        << r.problems[0];
    EXPECT_EQ(r.problems[1].rfind("solution 1's Plank at -7.50 0.00 lies outside the view at 4:3 and 16:9 (", 0), 0u)
        << r.problems[1];
    // A shape counts as failed once, however many problems it has: 4:3 has both and 16:9 only the
    // plank, so 3 of 5 remain.
    EXPECT_EQ(r.shapesPassed, 3);
}

}  // namespace
}  // namespace app
