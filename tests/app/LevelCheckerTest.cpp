// The level checker and the runner's `solve`, on a tiny level built for them: the ball drops onto
// the ground and lies there, unless a wedge under it rolls it right into the goal area.
#include "app/LevelChecker.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/Runner.h"
#include "app/Script.h"
#include "core/LevelManager.h"
#include "game/Registration.h"
#include "platform/DataError.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/TempDir.h"
#include "platform/input/Screen.h"
#include "platform/services/Services.h"
#include "support/TestEngine.h"

namespace app {
namespace {

using core::LevelManager;

// {BALL}, {COIN1}, {ADS}, {SOLUTION} are filled in by each case.
const char* kLevel = R"json({"format": 1, "objects": [
 {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera", "orthographicSize": 5}]},
 {"name": "Level Manager", "components": [{"type": "LevelManager", "targets": 1, "goalText": "Roll the ball right.",
   "parts": 1, "part0": "Incline Right",
   "canvasClear": "Level Clear", "shelf": "Parts Shelf", "cPanel": "Control Panel", "levelIntro": "Level Intro"}]},
 {ADS}
 {"name": "Ground", "layer": 13, "position": [0, -3.9, 3], "scale": [1.3, 3],
  "components": [{"type": "SpriteRenderer", "sprite": "ground"}, {"type": "BoxCollider2D", "size": [18, 0.05], "offset": [0, 0.335]}]},
 {"name": "Block", "layer": 13, "position": [-3, 0, 1],
  "components": [{"type": "SpriteRenderer", "sprite": "block-stone"}, {"type": "BoxCollider2D", "size": [1, 1]}]},
 {"name": "Goal Area", "tag": "Goal", "position": [4.0, -1.8, 0],
  "components": [{"type": "BoxCollider2D", "isTrigger": true, "size": [3, 2]}]},
 {"template": "Target Ball", "position": [{BALL}, -6]},
 {"template": "Coin1", "name": "Coin1(Clone)", "position": [{COIN1}, 0.5]},
 {"template": "Coin2", "name": "Coin2(Clone)", "position": [2.1, -1.1, 0.5]},
 {"template": "Coin3", "name": "Coin3(Clone)", "position": [2.6, -2.2, 0.5]}{SOLUTION}
]})json";

const char* kGoodSolution = R"(,
 {"name": "Solution", "components": [{"type": "LevelSolution", "solutions": [
   {"coins": 3, "tolerance": 0.1, "placements": [{"part": "Incline Right", "at": [0.4, 0.0]}]}]}]})";

std::string replaced(std::string s, const std::string& key, const std::string& value) {
    for (size_t at = s.find(key); at != std::string::npos; at = s.find(key, at + value.size()))
        s.replace(at, key.size(), value);
    return s;
}

std::string solutionObject(const std::string& fields) {
    return ",\n {\"name\": \"Solution\", \"components\": [{\"type\": \"LevelSolution\", " + fields + "}]}";
}

class LevelCheckerTest : public testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        test::registerAll();
        const fs::path game = test::gameDataDir();
        for (const char* link : {"sprites", "sounds", "music", "animations", "templates", "settings.json"})
            fs::create_symlink(game / link, data / link);
        fs::create_directory(data / "scenes");
        vel::writeFile(data / "build-order.json", R"({"format": 1, "scenes": ["1"]})");
    }

    void writeLevel(const std::string& solution, const std::string& ball = "0, 2.0", const std::string& coin1 = "0, 1.3",
                    bool ads = true) {
        std::string text = replaced(replaced(replaced(kLevel, "{BALL}", ball), "{COIN1}", coin1), "{SOLUTION}", solution);
        text = replaced(text, "{ADS}", ads ? R"({"name": "AdsScripts", "components": [{"type": "AdsScripts"}]},)" : "");
        vel::writeFile(data / "scenes" / "1.json", text);
    }

    int check(std::string& output, std::vector<std::string> names = {}) {
        std::ostringstream out;
        int status = checkLevels(data.path(), names, out);
        output = out.str();
        return status;
    }

    vel::TempDir data;
};

TEST_F(LevelCheckerTest, PassesAWinnableLevelAndNamesWhatIsWrongWithEachBrokenOne) {
    struct Case {
        const char* what;
        std::string solution;
        std::string ball = "0, 2.0";
        std::string coin1 = "0, 1.3";
        int status = 1;
        std::vector<std::string> shown;
        bool ads = true;
    };
    const std::string place = R"("placements": [{"part": "Incline Right", "at": [0.4, 0.0]}])";
    const Case cases[] = {
        {"a winnable level", kGoodSolution, "0, 2.0", "0, 1.3", 0,
         {"level 1: PASS", "bare: no clear in 30 s", "shapes: 4/4 fit", "solution 1: clear ", "3 coins", "nudged 4/4 clear"}},
        {"a coin under the panel of a 4:3 screen", kGoodSolution, "0, 2.0", "3.0, 4.2", 1,
         {"level 1: FAIL", "shapes: 3/4 fit", "    layout: the coin \"Coin1(Clone)\" lies under the control panel at 4:3 ("}},
        {"a bare level that clears", kGoodSolution, "4.0, 1.0", "0, 1.3", 1,
         {"level 1: FAIL", "bare: the level clears with nothing placed"}},
        {"a drop onto scenery", solutionObject(R"("solutions": [{"placements": [{"part": "Incline Right", "at": [-3.0, 0.0]}]}])"),
         "0, 2.0", "0, 1.3", 1, {"the drop of \"Incline Right\" (slot 0) at -3.00 0.00 was refused", "near \"Block\""}},
        {"a wrong placement that wins", solutionObject(R"("solutions": [{)" + place + R"(}], "wrong": [{"note": "the wedge", )" + place + "}]"),
         "0, 2.0", "0, 1.3", 1, {"wrong 1 (the wedge): clears at"}},
        {"coins other than written", solutionObject(R"("solutions": [{"coins": 2, )" + place + "}]"), "0, 2.0", "0, 1.3", 1,
         {"takes 3 coins, the data says 2"}},
        {"a coin off every path", solutionObject(R"("solutions": [{)" + place + "}]"), "0, 2.0", "-6, 3", 1,
         {"solution 1: clear", "2 coins", "no solution takes all three coins"}},
        {"a win only to the millimetre", solutionObject(R"("solutions": [{"tolerance": 1.0, )" + place + "}]"), "0, 2.0", "0, 1.3", 1,
         {"with Incline Right at 1.40 0.00 (1.00 off) it does not clear"}},
        {"a flip the part cannot make",
         solutionObject(R"("solutions": [{"placements": [{"part": "Incline Right", "at": [0.4, 0.0], "flipV": true}]}])"),
         "0, 2.0", "0, 1.3", 1, {"cannot flip upside down only"}},
        {"an empty shelf slot", solutionObject(R"("solutions": [{"placements": [{"part": 4, "at": [0.4, 0.0]}]}])"), "0, 2.0",
         "0, 1.3", 1, {"placement 1: the shelf has no part in slot 4"}},
        {"no solution at all", "", "0, 2.0", "0, 1.3", 1, {"the level has no \"Solution\" object"}},
        {"no ad controller", kGoodSolution, "0, 2.0", "0, 1.3", 1,
         {"level 1: FAIL", "the level has no \"AdsScripts\" object"}, false},
    };
    for (const Case& c : cases) {
        writeLevel(c.solution, c.ball, c.coin1, c.ads);
        std::string output;
        EXPECT_EQ(check(output), c.status) << c.what << "\n" << output;
        for (const std::string& s : c.shown) EXPECT_NE(output.find(s), std::string::npos) << c.what << ": no \"" << s << "\" in\n" << output;
        EXPECT_NE(output.find("vellinor: 1 level checked"), std::string::npos) << output;
    }
}

TEST_F(LevelCheckerTest, ALevelThatDoesNotExistIsBadInput) {
    writeLevel(kGoodSolution);
    std::string output;
    EXPECT_EQ(check(output, {"9"}), 2);
    EXPECT_NE(output.find("no level scene named \"9\""), std::string::npos) << output;
}

// The runner's `solve`: the same placements through the pointer, in a world set up as the game's.
class SolveTest : public LevelCheckerTest {
protected:
    void SetUp() override {
        LevelCheckerTest::SetUp();
        writeLevel(kGoodSolution);
        vel::Prefs::use(&store);
        core::resetSharedState();
        vel::Log::clear();
        vel::Services::reset();
        vel::Screen::setSize(1280, 720);
        engine = std::make_unique<vel::Engine>(vel::EngineConfig{data.path()});
        game::startUp(*engine);
        engine->loadSceneNow("1");
        runner = std::make_unique<Runner>(*engine);
    }
    void TearDown() override {
        runner.reset();
        engine.reset();
        vel::Prefs::use(nullptr);
    }
    RunResult run(const std::string& line) {
        Command c;
        EXPECT_TRUE(parseLine(line, 1, c));
        return runner->execute(c);
    }

    vel::PrefsStore store;
    std::unique_ptr<vel::Engine> engine;
    std::unique_ptr<Runner> runner;
};

TEST_F(SolveTest, PlacesTheSolutionThroughThePointerAndStartsTheMachine) {
    RunResult r = run("solve");
    EXPECT_EQ(r.status, RunStatus::Failed);
    EXPECT_NE(r.message.find("a screen covers the level"), std::string::npos) << r.message;

    ASSERT_TRUE(run("click IntroPlay").ok());
    runner->runFrames(18);
    r = run("solve 2");
    EXPECT_EQ(r.status, RunStatus::Failed);
    EXPECT_NE(r.message.find("the level has 1 solution, not 2"), std::string::npos) << r.message;

    r = run("solve");
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_TRUE(LevelManager::levelStarted);
    vel::GameObject* wedge = engine->find("Incline Right(Clone)");
    ASSERT_NE(wedge, nullptr);
    EXPECT_NEAR(wedge->transform().position().x, 0.4f, 0.01f);
    EXPECT_NEAR(wedge->transform().position().y, 0.0f, 0.01f);
    runner->runSeconds(3);
    EXPECT_TRUE(LevelManager::levelCompleted);

    r = run("solve");
    EXPECT_EQ(r.status, RunStatus::Failed);
    EXPECT_NE(r.message.find("the machine is running"), std::string::npos) << r.message;
}

TEST_F(LevelCheckerTest, BadSolutionDataIsALoadErrorNamingTheField) {
    struct Case {
        std::string solutions;
        const char* error;
    };
    const Case cases[] = {
        {R"([{"placements": [{"part": 12, "at": [0, 0]}]}])", "a shelf slot is 0 to 9"},
        {R"([{"placements": [{"part": true, "at": [0, 0]}]}])", "expected a shelf slot (0 to 9) or a part template's name"},
        {R"([{"placements": [{"part": "Plank"}]}])", "a placement needs \"at\""},
        {R"([{"placements": [{"part": "Plank", "at": [0, 0], "flip": true}]}])", "unknown key of a placement"},
        {R"([{"placements": [{"part": "Plank", "at": [0, 0]}], "coins": 4}])", "expected 0 to 3"},
        {R"([{"placements": []}])", "at least one"},
        {R"([{"note": "nothing to place"}])", "a solution needs \"placements\""},
    };
    for (const Case& c : cases) {
        writeLevel(solutionObject("\"solutions\": " + c.solutions));
        vel::PrefsStore store;
        vel::Prefs::use(&store);
        core::resetSharedState();
        vel::Engine engine({data.path()});
        try {
            engine.loadSceneNow("1");
            ADD_FAILURE() << "loaded: " << c.solutions;
        } catch (const vel::DataError& e) {
            std::string what = e.what();
            EXPECT_NE(what.find("scenes/1.json"), std::string::npos) << what;
            EXPECT_NE(what.find("\"Solution\""), std::string::npos) << what;
            EXPECT_NE(what.find("solutions"), std::string::npos) << what;
            EXPECT_NE(what.find(c.error), std::string::npos) << what;
        }
        vel::Prefs::use(nullptr);
    }
}

// docs/levels.md is what a designer reads first: its shelf column must say what each level holds.
TEST(LevelsDocTest, EveryLevelHasARowNamingItsShelfParts) {
    namespace fs = std::filesystem;
    std::ifstream doc(fs::path(VELLINOR_SOURCE_DATA_DIR).parent_path() / "docs" / "levels.md");
    ASSERT_TRUE(doc) << "docs/levels.md is missing";
    std::map<std::string, std::string> shelfColumn;
    for (std::string line; std::getline(doc, line);) {
        std::vector<std::string> cells;
        std::stringstream row(line);
        for (std::string cell; std::getline(row, cell, '|');) {
            size_t a = cell.find_first_not_of(' '), b = cell.find_last_not_of(' ');
            cells.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
        }
        if (cells.size() > 3 && !cells[1].empty() && std::isdigit(static_cast<unsigned char>(cells[1][0])))
            shelfColumn[cells[1]] = cells[3];
    }
    int levels = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(VELLINOR_SOURCE_DATA_DIR) / "scenes")) {
        std::string name = entry.path().stem().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        ++levels;
        std::ifstream in(entry.path());
        nlohmann::json scene = nlohmann::json::parse(in);
        std::string parts;
        for (const auto& object : scene["objects"])
            for (const auto& component : object.value("components", nlohmann::json::array()))
                if (component.value("type", "") == "LevelManager")
                    for (int i = 0; i < component.value("parts", 0) && i < 10; ++i)
                        parts += (i ? ", " : "") + component.value("part" + std::to_string(i), std::string());
        ASSERT_TRUE(shelfColumn.count(name)) << "docs/levels.md has no row for level " << name;
        EXPECT_EQ(shelfColumn[name], parts) << "level " << name;
        shelfColumn.erase(name);
    }
    EXPECT_GT(levels, 0);
    for (const auto& [row, parts] : shelfColumn) ADD_FAILURE() << "docs/levels.md has a row for level " << row << ", which has no scene";
}

}  // namespace
}  // namespace app
