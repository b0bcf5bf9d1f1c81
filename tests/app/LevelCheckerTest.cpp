// The level checker and the runner's `solve`, on a tiny level built for them: the ball drops onto
// the ground and lies there, unless a wedge under it rolls it right into the goal area.
#include "app/LevelChecker.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <array>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/LevelSheet.h"
#include "app/Replay.h"
#include "app/ReplayPlay.h"
#include "app/Runner.h"
#include "app/Script.h"
#include "app/SolutionPlay.h"
#include "core/LevelManager.h"
#include "game/Registration.h"
#include "platform/AtomicFile.h"
#include "platform/DataError.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/TempDir.h"
#include "platform/input/Screen.h"
#include "platform/physics/BoxCollider2D.h"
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
 {"template": "Coin2", "name": "Coin2(Clone)", "position": [2.15, -1.45, 0.5]},
 {"template": "Coin3", "name": "Coin3(Clone)", "position": [1.85, -0.95, 0.5]}{SOLUTION}
]})json";

// The text opens with a comma because {SOLUTION} stands right after the last object of kLevel's
// array, so an empty replacement still leaves valid JSON. The 3 in "coins" is compared with what
// the run really takes.
const char* kGoodSolution = R"(,
 {"name": "Solution", "components": [{"type": "LevelSolution", "solutions": [
   {"coins": 3, "tolerance": 0.1, "placements": [{"part": "Incline Right", "at": [0.4, 0.0]}]}]}]})";

// After each replacement the search resumes behind the inserted value, so a value that contains
// the key is not expanded again and the loop ends. The key must not be empty, since an empty key
// is found at every position. Text without the key comes back unchanged.
std::string replaced(std::string s, const std::string& key, const std::string& value) {
    for (size_t at = s.find(key); at != std::string::npos; at = s.find(key, at + value.size()))
        s.replace(at, key.size(), value);
    return s;
}

// Like kGoodSolution it begins with a comma to follow the last object in kLevel. The fields are
// pasted in as raw JSON members, so a caller may join several, such as "solutions" and "wrong",
// but has to supply valid text itself.
std::string solutionObject(const std::string& fields) {
    return ",\n {\"name\": \"Solution\", \"components\": [{\"type\": \"LevelSolution\", " + fields + "}]}";
}

// Each case works in its own data folder: the game's assets are linked in, while the scenes are
// written by the case. That lets a case break a level in one way without touching the shipped
// ones.
class LevelCheckerTest : public testing::Test {
protected:
    // The checks every level gets, without the random runs (cases that need them ask).
    static CheckOptions quick() {
        CheckOptions o;
        // Only the random runs are turned off. The four nudges around a written placement still
        // happen, which is why the first case below can expect "nudged 4/4 clear" with this set to
        // 0.
        o.jitter = 0;
        o.shortcuts = 0;
        return o;
    }

    void SetUp() override {
        namespace fs = std::filesystem;
        // The component types have to be known before any scene that names them is loaded.
        test::registerAll();
        const fs::path game = test::gameDataDir();
        // The scenes folder is left out of the links on purpose: the cases write into it, and
        // through a link they would overwrite the game's own levels.
        for (const char* link : {"sprites", "sounds", "music", "animations", "templates", "settings.json"})
            fs::create_symlink(game / link, data / link);
        fs::create_directory(data / "scenes");
        // Only level 1 is in the build order. Cases that write a second level pass both names to
        // check().
        vel::writeFile(data / "build-order.json", R"({"format": 1, "scenes": ["1"]})");
    }

    // A fixture level of tests/data/scenes as level `name`, with its text changed where asked.
    void writeFixture(const std::string& fixture, const std::string& name = "1",
                      const std::vector<std::pair<std::string, std::string>>& changes = {}) {
        // The fixture is read afresh on every call, so changes made for an earlier call do not add
        // up.
        vel::FileRead r = vel::readWholeFile(test::testDataDir() / "scenes" / (fixture + ".json"));
        // An ASSERT in this helper leaves only the helper, not the test that called it. The level
        // file then stays as it was before the call.
        ASSERT_EQ(r.status, vel::FileRead::Ok) << fixture;
        std::string text = r.content;
        // The changes apply in order, each to the result of the one before. A text to replace that
        // is no longer in the fixture fails here, since otherwise the case would go on with an
        // unchanged level and mislead.
        for (const auto& [from, to] : changes) {
            ASSERT_NE(text.find(from), std::string::npos) << fixture << " has no " << from;
            text = replaced(text, from, to);
        }
        vel::writeFile(data / "scenes" / (name + ".json"), text);
    }

    // The target is always 1.json, so a second call replaces the first level. The default ball at
    // 0 2.0 falls through the default coin at 0 1.3 on its way down.
    void writeLevel(const std::string& solution, const std::string& ball = "0, 2.0", const std::string& coin1 = "0, 1.3",
                    bool ads = true) {
        std::string text = replaced(replaced(replaced(kLevel, "{BALL}", ball), "{COIN1}", coin1), "{SOLUTION}", solution);
        // The comma belongs to the replacement, not to kLevel, so the object list stays valid JSON
        // when the ad object is left out.
        text = replaced(text, "{ADS}", ads ? R"({"name": "AdsScripts", "components": [{"type": "AdsScripts"}]},)" : "");
        vel::writeFile(data / "scenes" / "1.json", text);
    }

    // The output is replaced on every call, not appended to. The status is 0 when every level
    // passes, 1 when a level fails, and 2 for bad input or a report that cannot be written. With
    // no names given, the folder's one level is checked.
    int check(std::string& output, std::vector<std::string> names = {}, CheckOptions options = quick()) {
        std::ostringstream out;
        // Levels set in the options passed in are overwritten by the names. Options come by value,
        // so the caller's own copy keeps its list as it was.
        options.levels = names;
        int status = checkLevels(data.path(), options, out);
        output = out.str();
        return status;
    }

    vel::TempDir data;
};

TEST_F(LevelCheckerTest, PassesAWinnableLevelAndNamesWhatIsWrongWithEachBrokenOne) {
    // One row is one level and what the checker must say about it. The ad flag comes last and
    // defaults to true, so only the row that drops the ad object has to write it.
    struct Case {
        const char* what;
        std::string solution;
        std::string ball = "0, 2.0";
        std::string coin1 = "0, 1.3";
        int status = 1;
        // Pieces of text that must all occur somewhere in the output; their order is not checked.
        std::vector<std::string> shown;
        bool ads = true;
    };
    // The placement of kGoodSolution without its coins and tolerance, so that a row can put its
    // own fields in front of it or reuse it as a wrong placement.
    const std::string place = R"("placements": [{"part": "Incline Right", "at": [0.4, 0.0]}])";
    // Each broken row changes one thing in the winnable level. The goal is 3 by 2 around 4.0 -1.8,
    // so it spans x 2.5 to 5.5 and y -2.8 to -0.8: a ball let go at 4.0 1.0 falls straight in and
    // the bare level clears. A drop at -3.0 0.0 hits the centre of the Block. A tolerance of 1.0
    // moves the wedge from 0.4 to 1.4, where it no longer works. The shelf holds one part, so slot
    // 4 is empty.
    const Case cases[] = {
        {"a winnable level", kGoodSolution, "0, 2.0", "0, 1.3", 0,
         {"level 1: PASS", "bare: no clear in 30 s", "shapes: 5/5 fit", "solution 1: clear ", "3 coins", "nudged 4/4 clear"}},
        {"a coin under the panel of a 4:3 screen", kGoodSolution, "0, 2.0", "3.0, 4.2", 1,
         {"level 1: FAIL", "shapes: 4/5 fit", "    layout: the coin \"Coin1(Clone)\" lies under the control panel at 4:3 ("}},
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
        // Every row overwrites the same 1.json, so a row must set all it needs here and cannot
        // lean on the one before.
        writeLevel(c.solution, c.ball, c.coin1, c.ads);
        std::string output;
        EXPECT_EQ(check(output), c.status) << c.what << "\n" << output;
        for (const std::string& s : c.shown) EXPECT_NE(output.find(s), std::string::npos) << c.what << ": no \"" << s << "\" in\n" << output;
        // The closing count is printed for failing levels too, so it shows that the check ran to
        // its end.
        EXPECT_NE(output.find("vellinor: 1 level checked"), std::string::npos) << output;
    }
}

// The problems the checker names under a level, without the wins it only reports.
std::vector<std::string> problemLines(const std::string& output) {
    std::vector<std::string> out;
    std::istringstream in(output);
    // rfind with position 0 can match only at the start of the line, so it is a prefix test.
    // Problems are indented by four spaces; the "found: " lines share that indent and are dropped
    // here, while the level's own summary lines are not.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("    ", 0) == 0 && line.rfind("    found: ", 0) != 0) out.push_back(line);
    return out;
}

// Each fixture fails for one reason, named in one line; the same level mended passes.
TEST_F(LevelCheckerTest, EachFixtureLevelIsRefusedWithItsOwnMessage) {
    // The message pieces must all stand in the same single line. The mend is a from and to pair
    // for writeFixture, and it should cure exactly the one fault.
    struct Case {
        const char* fixture;
        int jitter, shortcuts;
        std::vector<std::string> message;
        std::pair<std::string, std::string> mend;
    };
    // The knife edge shows only in the random runs, so it asks for 5 jitter runs; moving the wedge
    // from 0.97 to 0.7 gives it room on both sides. The coin on the basket is found from the
    // positions alone and needs no random runs.
    const Case cases[] = {
        {"Checker Knife Edge", 5, 0,
         {"solution 1: jitter: ", " runs with every drop taken clear (", "at least 90 %): the solution works only to the millimetre",
          "; with Incline Right at "},
         {"\"at\": [0.97, 0.0]", "\"at\": [0.7, 0.0]"}},
        {"Checker Coin On Basket", 0, 0,
         {"coin 3 at 3.80 -1.45 lies on the goal \"Goal Basket\"", "every clear takes it"},
         {"[3.8, -1.45, 0.5]", "[2.6, -0.75, 0.5]"}},
    };
    for (const Case& c : cases) {
        CheckOptions o;
        o.jitter = c.jitter;
        o.shortcuts = c.shortcuts;
        writeFixture(c.fixture);
        std::string output;
        EXPECT_EQ(check(output, {}, o), 1) << c.fixture << "\n" << output;
        std::vector<std::string> problems = problemLines(output);
        // Exactly one line is wanted: a second would mean the fixture breaks another rule as well.
        // Stopping here also guards the access to problems[0] below.
        ASSERT_EQ(problems.size(), 1u) << c.fixture << "\n" << output;
        for (const std::string& m : c.message)
            EXPECT_NE(problems[0].find(m), std::string::npos) << c.fixture << ": no \"" << m << "\" in\n" << output;

        // The same options are used for the mended level, so the pass proves that the change cured
        // the fault and not that fewer checks ran.
        writeFixture(c.fixture, "1", {c.mend});
        EXPECT_EQ(check(output, {}, o), 0) << c.fixture << " mended\n" << output;
    }
}

// Random placements find the one-ball win of a two-ball level; the same results come back from
// several worker processes, in level order; a shortcut the level accepts is no fault.
TEST_F(LevelCheckerTest, ShortcutsAreFoundTheSameWithAnyNumberOfJobsAndMayBeAccepted) {
    // writeLevel can write only 1.json, so the good level is renamed to 2 before the fixture takes
    // the name 1. The other order would overwrite the fixture.
    writeLevel(kGoodSolution);
    std::filesystem::rename(data / "scenes" / "1.json", data / "scenes" / "2.json");
    writeFixture("Checker Shortcut", "1");
    CheckOptions o;
    o.jitter = 2;
    o.shortcuts = 6;
    // Both runs share this folder. Its path appears in the problem lines, so separate folders
    // would make the two outputs differ.
    o.shortcutReplays = (data / "replays").string();
    std::string one, three;
    // One failing level is enough for status 1, although level 2 passes.
    EXPECT_EQ(check(one, {"1", "2"}, o), 1) << one;
    // More workers than levels, so the comparison also covers a pool that cannot be filled with
    // one level each.
    o.jobs = 3;
    EXPECT_EQ(check(three, {"1", "2"}, o), 1) << three;
    // The whole text is compared, so the random placements may not depend on which process runs
    // them or on which level finishes first.
    EXPECT_EQ(one, three);
    EXPECT_LT(one.find("level 1: FAIL"), one.find("level 2: PASS")) << one;
    // No seed is set above, so this also pins the default seed of 1, which has to be printed for a
    // run to be repeatable.
    EXPECT_NE(one.find("jitter 2, shortcuts 6, seed 1"), std::string::npos) << one;

    std::vector<std::string> problems = problemLines(one);
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(problems.empty()) << one;
    // Every problem must be a shortcut; any other fault in either level fails here. The fixture's
    // written solution needs 2 parts, so a clear with 1 is the fault looked for.
    for (const std::string& p : problems) {
        EXPECT_NE(p.find("clears with 1 part: [{\"part\": \"Ball Heavy\", \"at\": ["), std::string::npos) << one;
        EXPECT_NE(p.find("fewer than the smallest solution's 2: a shortcut"), std::string::npos) << one;
        // Each one kept as a replay that plays the same shortcut again.
        const std::string watch = "watch it: vellinor --replay ";
        size_t at = p.find(watch);
        ASSERT_NE(at, std::string::npos) << p;
        // The path is taken as everything up to the end of the line, so the checker may print
        // nothing after it.
        const Replay r = loadReplay(p.substr(at + watch.size()));
        EXPECT_EQ(r.level, "1");
        // The replay is played on the level as it stands in the data folder. This has to happen
        // before 1.json is rewritten below with its accepted shortcut, or the replay would meet a
        // different level file.
        ReplayVerdict v = replayHeadless(data.path(), r);
        EXPECT_TRUE(v.same(r)) << describeVerdict(r, v);
    }

    // Any single iron ball is let through.
    writeFixture("Checker Shortcut", "1",
                 {{"\"solutions\": [", "\"shortcuts\": [{\"note\": \"one ball is enough here\", \"tolerance\": 20, "
                                       "\"placements\": [{\"part\": \"Ball Heavy\", \"at\": [0, 3]}]}],\n   \"solutions\": ["}});
    // The change puts a "shortcuts" list in front of the fixture's "solutions". Its tolerance of
    // 20 around 0 3 is so wide that the spot of a random ball hardly matters; the part and the
    // number of parts decide.
    o.jobs = 1;
    // Only level 1 is checked this time. The clear with one ball is still reported, with the note
    // of the rule that let it through, but no longer counts against the level.
    EXPECT_EQ(check(one, {"1"}, o), 0) << one;
    EXPECT_NE(one.find("(accepted: one ball is enough here)"), std::string::npos) << one;
}

TEST_F(LevelCheckerTest, TheReportHasALinePerLevelAndTheCommandThatWroteIt) {
    // Level 1 passes and level 2 fails, so both kinds of row appear in one report.
    writeLevel(kGoodSolution);
    writeFixture("Checker Coin On Basket", "2");
    CheckOptions o = quick();
    o.report = (data / "quality.md").string();
    std::string output;
    EXPECT_EQ(check(output, {"1", "2"}, o), 1) << output;
    const std::string md = vel::readFile(data / "quality.md");
    // check() fills in the level names on its own copy, so o still has none. The expected command
    // needs them, as the report names the levels it was asked for.
    CheckOptions named = o;
    named.levels = {"1", "2"};
    // The four spaces make the command a code block in Markdown.
    EXPECT_NE(md.find("    " + reportCommand(named) + "\n"), std::string::npos) << md;
    // Only the start of each row is compared; what follows the last bar here is left open.
    EXPECT_NE(md.find("| 1 | PASS | - | Incline Right | - | - | - | 0 | "), std::string::npos) << md;
    EXPECT_NE(md.find("| 2 | FAIL | A coin on the basket | Incline Right | "), std::string::npos) << md;
    EXPECT_NE(md.find("- coin 3 at 3.80 -1.45 lies on the goal"), std::string::npos) << md;
    // The fingerprint is kept in an HTML comment, which does not show on the rendered page but
    // lets the report be matched with the level later.
    EXPECT_NE(md.find("<!-- fingerprint 2 " + levelFingerprint(data.path(), "2") + " -->"), std::string::npos) << md;

    // The folder in this path is not there, so the file cannot be created. Level 1 passes its
    // check, so the status 2 can come only from the report.
    o.report = (data / "no such folder" / "quality.md").string();
    EXPECT_EQ(check(output, {"1"}, o), 2);
    EXPECT_NE(output.find("cannot write the report"), std::string::npos) << output;
}

// The fingerprint follows the scene and the templates it uses, also through other templates.
TEST(LevelFingerprintTest, ChangesWithTheSceneAndTheTemplatesItUses) {
    namespace fs = std::filesystem;
    // This test edits templates, so they are copied into the folder; links would send the edits to
    // the game's data.
    vel::TempDir data;
    const fs::path game = test::gameDataDir();
    fs::create_directories(data / "scenes");
    fs::create_directories(data / "templates");
    for (const auto& t : fs::directory_iterator(game / "templates"))
        vel::writeFile(data / "templates" / t.path().filename(), vel::readFile(t.path()));
    const std::string scene = vel::readFile(test::testDataDir() / "scenes" / "Checker Coin On Basket.json");
    vel::writeFile(data / "scenes" / "1.json", scene);
    // Every later fingerprint is compared with this one, so each change below is undone before the
    // next is tried.
    const std::string before = levelFingerprint(data.path(), "1");
    // The fingerprint is a text of 16 characters.
    EXPECT_EQ(before.size(), 16u);

    vel::writeFile(data / "templates" / "Unused Thing.json", "{}");
    EXPECT_EQ(levelFingerprint(data.path(), "1"), before) << "a template the level does not use";
    // Each of these must count although the scene may reach one only through another template.
    for (const char* used : {"Incline Right.json", "Part Frame Alert.json"}) {
        const std::string t = vel::readFile(data / "templates" / used);
        // One space at the end changes nothing in the meaning of the JSON, yet the fingerprint
        // must differ: it follows the text of the file, not the values parsed from it.
        vel::writeFile(data / "templates" / used, t + " ");
        EXPECT_NE(levelFingerprint(data.path(), "1"), before) << used;
        // Put back so that the next round, and the scene change after the loop, are measured
        // alone.
        vel::writeFile(data / "templates" / used, t);
    }
    vel::writeFile(data / "scenes" / "1.json", replaced(scene, "[3.8, -1.45, 0.5]", "[2.6, -0.75, 0.5]"));
    EXPECT_NE(levelFingerprint(data.path(), "1"), before) << "the scene";
}

TEST_F(LevelCheckerTest, TheLevelSheetDrawsEachLevelWithItsSolutionAndCoinsMarked) {
    writeLevel(kGoodSolution);
    const std::string png = (data / "sheet.png").string();
    std::string error;
    ASSERT_TRUE(writeLevelSheet(data.path(), png, &error)) << error;
    // The surfaces belong to SDL and have to be released with SDL_FreeSurface, so each pointer
    // carries it as its deleter.
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> sheet(IMG_Load(png.c_str()), SDL_FreeSurface);
    ASSERT_TRUE(sheet);
    // A loaded PNG may have another pixel layout. Converting it to ARGB8888 gives 32 bits a pixel
    // with known places for red, green and blue, which the shifts in pixel() rely on.
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> rgba(SDL_ConvertSurfaceFormat(sheet.get(), SDL_PIXELFORMAT_ARGB8888, 0),
                                                              SDL_FreeSurface);
    ASSERT_TRUE(rgba);
    // One tile of 640 x 360 under its caption, at 36 pixels a world unit with the camera at 0 0.
    EXPECT_EQ(rgba->w, 2 * 24 + 640);
    // 48 + 64 + 66 + 360 gives 538 pixels: the margins, two bands of 64 and 66 above the picture,
    // and the tile.
    EXPECT_EQ(rgba->h, 2 * 24 + 64 + 66 + 360);
    // World y grows upwards and image y downwards, hence the minus. World -0.6 0.0 gives x = 24 +
    // int(320 - 21.6) = 322 and y = 154 + 180 = 334. The pitch is in bytes and may include
    // padding, so it is divided by 4 to step in 32-bit pixels instead of using the width.
    auto pixel = [&](float worldX, float worldY) {
        int x = 24 + static_cast<int>(320 + worldX * 36), y = 24 + 64 + 66 + static_cast<int>(180 - worldY * 36);
        Uint32 v = static_cast<const Uint32*>(rgba->pixels)[y * rgba->pitch / 4 + x];
        return std::array<int, 3>{static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                                  static_cast<int>(v & 0xFF)};
    };
    // The wedge of the solution at 0.4 0.0: its upright back at x -0.6, drawn white.
    EXPECT_EQ(pixel(-0.6f, 0.0f), (std::array<int, 3>{0xFF, 0xFF, 0xFF}));
    // Coin 1 at 0 1.3, ringed in gold 0.42 from its centre.
    EXPECT_EQ(pixel(-0.42f, 1.3f), (std::array<int, 3>{0xFF, 0xC9, 0x3C}));

    // The object's name is a number where text is needed, so this level cannot be loaded.
    vel::writeFile(data / "scenes" / "1.json", "{\"format\": 1, \"objects\": [{\"name\": 3}]}");
    // One level that cannot be drawn makes the whole call fail, and the error has to list it by
    // name.
    EXPECT_FALSE(writeLevelSheet(data.path(), png, &error));
    EXPECT_NE(error.find("could not be drawn: 1"), std::string::npos) << error;
}

TEST_F(LevelCheckerTest, ALevelThatDoesNotExistIsBadInput) {
    writeLevel(kGoodSolution);
    std::string output;
    // Status 2 keeps a mistyped name apart from a level that was checked and failed, which gives
    // 1.
    EXPECT_EQ(check(output, {"9"}), 2);
    EXPECT_NE(output.find("no level scene named \"9\""), std::string::npos) << output;
}

// The runner's `solve`: the same placements through the pointer, in a world set up as the game's.
class SolveTest : public LevelCheckerTest {
protected:
    // The order matters: the base class makes the data folder, the level is written into it, the
    // preferences and shared state are reset, and only then is the engine created and the scene
    // loaded from that folder.
    void SetUp() override {
        LevelCheckerTest::SetUp();
        writeLevel(kGoodSolution);
        // The preferences go to this test's own store, so no progress is carried over from another
        // case.
        vel::Prefs::use(&store);
        core::resetSharedState();
        vel::Log::clear();
        vel::Services::reset();
        // Pointer positions depend on the screen, so its size is fixed before the scene is loaded.
        vel::Screen::setSize(1280, 720);
        engine = std::make_unique<vel::Engine>(vel::EngineConfig{data.path()});
        game::startUp(*engine);
        engine->loadSceneNow("1");
        runner = std::make_unique<Runner>(*engine);
    }
    // The runner holds on to the engine and goes first. The store is detached last, after the
    // engine that may still use it is gone and before the member itself is destroyed.
    void TearDown() override {
        runner.reset();
        engine.reset();
        vel::Prefs::use(nullptr);
    }
    // A command goes through the same parsing and execution as a script line. The world keeps its
    // state between calls, so a test reads as a short script.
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
    // The intro screen is still up after loading. A refused solve must report this and leave the
    // level as it was, since the same level is solved further down.
    RunResult r = run("solve");
    EXPECT_EQ(r.status, RunStatus::Failed);
    EXPECT_NE(r.message.find("a screen covers the level"), std::string::npos) << r.message;

    ASSERT_TRUE(run("click IntroPlay").ok());
    // The intro needs some frames to leave the screen; until then it would still take the presses.
    runner->runFrames(18);
    // The command counts solutions from 1, while playSolution and placePart count from 0.
    r = run("solve 2");
    EXPECT_EQ(r.status, RunStatus::Failed);
    EXPECT_NE(r.message.find("the level has 1 solution, not 2"), std::string::npos) << r.message;

    r = run("solve");
    ASSERT_TRUE(r.ok()) << r.message;
    // solve does not only place the parts, it also starts the machine.
    EXPECT_TRUE(LevelManager::levelStarted);
    // A part taken from the shelf is a copy of its template and carries "(Clone)" in its name.
    vel::GameObject* wedge = engine->find("Incline Right(Clone)");
    ASSERT_NE(wedge, nullptr);
    // The part is dropped through the pointer, so it lands near the written spot and not exactly
    // on it.
    EXPECT_NEAR(wedge->transform().position().x, 0.4f, 0.01f);
    EXPECT_NEAR(wedge->transform().position().y, 0.0f, 0.01f);
    runner->runSeconds(3);
    EXPECT_TRUE(LevelManager::levelCompleted);

    // A cleared level still counts as running, so a second solve is refused until the machine is
    // stopped.
    r = run("solve");
    EXPECT_EQ(r.status, RunStatus::Failed);
    EXPECT_NE(r.message.find("the machine is running"), std::string::npos) << r.message;
}

// Something pressable in front of a placed part's flip button takes the press meant for it: that
// flip is one no finger can make at that spot (a random placement crowded at the screen's edge
// meets it), not a fault of the level, and the message names what took the press.
class PressTaker final : public vel::Behaviour {
public:
    // Answering true is all it takes to catch a press; no handler is needed.
    bool handlesPointer() const override { return true; }
};

TEST_F(SolveTest, AFlipButtonCoveredByAnotherPressableThingIsAFlipNoFingerCanMake) {
    ASSERT_TRUE(run("click IntroPlay").ok());
    runner->runFrames(18);
    // The part is placed once without a flip, only to learn where its flip button comes to stand.
    PlaceResult placed = placePart(*engine, *runner, 0, {0.4f, 0.0f}, 0, false, false);
    ASSERT_TRUE(placed.ok()) << placed.message;
    vel::GameObject* wedge = engine->find("Incline Right(Clone)");
    ASSERT_NE(wedge, nullptr);
    vel::GameObject* button = wedge->find("FlipButton");
    ASSERT_NE(button, nullptr);
    // Copied before the cover is made and the part is placed again.
    const vel::Vec2 at = button->transform().position().xy();

    vel::GameObject& cover = engine->createObject("Cover");
    // The camera is at z -10 and looks along positive z, so -9 puts the cover in front of
    // everything in the level.
    cover.transform().setPosition({at.x, at.y, -9});
    auto& box = cover.addComponent<vel::BoxCollider2D>();
    box.setSize({0.2f, 0.2f});
    // As a trigger it takes the press but pushes nothing, so the second drop itself is not
    // disturbed.
    box.setTrigger(true);
    cover.addComponent<PressTaker>();
    // One frame passes so that the new object is part of the world before the next press.
    runner->runFrames(1);

    // Same slot and spot, now with a flip asked for. The result has its own status, so a caller
    // can tell a flip that could not be pressed from a refused drop.
    placed = placePart(*engine, *runner, 0, {0.4f, 0.0f}, 0, true, false);
    EXPECT_EQ(placed.status, PlaceStatus::FlipMissed) << placed.message;
    EXPECT_NE(placed.message.find("landed on \"Cover\""), std::string::npos) << placed.message;
}

TEST_F(LevelCheckerTest, BadSolutionDataIsALoadErrorNamingTheField) {
    struct Case {
        std::string solutions;
        const char* error;
    };
    // The shelf has ten slots, 0 to 9, so 12 is out of range, and true is neither a slot nor a
    // name. Three coins exist, so 4 cannot be right. An empty list of placements and a missing one
    // give different messages.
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
        // Declared before the engine, so it is destroyed after it. Each row gets a fresh store and
        // shared state, and a load broken off by one row leaves nothing for the next.
        vel::PrefsStore store;
        vel::Prefs::use(&store);
        core::resetSharedState();
        vel::Engine engine({data.path()});
        try {
            engine.loadSceneNow("1");
            // Reached only if the load did not throw, which means the bad data was accepted.
            ADD_FAILURE() << "loaded: " << c.solutions;
        } catch (const vel::DataError& e) {
            std::string what = e.what();
            // The message must lead a designer to the spot: the file, the object, the field and
            // then what is wrong with it.
            EXPECT_NE(what.find("scenes/1.json"), std::string::npos) << what;
            EXPECT_NE(what.find("\"Solution\""), std::string::npos) << what;
            EXPECT_NE(what.find("solutions"), std::string::npos) << what;
            EXPECT_NE(what.find(c.error), std::string::npos) << what;
        }
        // The store ends with this round of the loop, so the preferences may not go on pointing at
        // it.
        vel::Prefs::use(nullptr);
    }
}

// docs/levels.md is what a designer reads first: its shelf column must say what each level holds.
TEST(LevelsDocTest, EveryLevelHasARowNamingItsShelfParts) {
    namespace fs = std::filesystem;
    std::ifstream doc(fs::path(VELLINOR_SOURCE_DATA_DIR).parent_path() / "docs" / "levels.md");
    ASSERT_TRUE(doc) << "docs/levels.md is missing";
    // Keyed by the level's number as text. Rows are taken out as their scenes are found, so what
    // is left at the end has no scene.
    std::map<std::string, std::string> shelfColumn;
    for (std::string line; std::getline(doc, line);) {
        std::vector<std::string> cells;
        std::stringstream row(line);
        // A row begins with a bar, so cell 0 is empty: "| 1 | x | Incline Right |" gives "", "1",
        // "x" and "Incline Right", with the level in cell 1 and the shelf in cell 3.
        for (std::string cell; std::getline(row, cell, '|');) {
            // A cell of nothing but spaces has no first character to find and becomes an empty
            // text.
            size_t a = cell.find_first_not_of(' '), b = cell.find_last_not_of(' ');
            cells.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
        }
        // Only rows whose level starts with a digit count, which passes over the heading, the line
        // of dashes and ordinary text. The cast is needed because isdigit is undefined for
        // negative char values.
        if (cells.size() > 3 && !cells[1].empty() && std::isdigit(static_cast<unsigned char>(cells[1][0])))
            shelfColumn[cells[1]] = cells[3];
    }
    int levels = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(VELLINOR_SOURCE_DATA_DIR) / "scenes")) {
        std::string name = entry.path().stem().string();
        // Only scenes with a name made of digits are levels; others need no row.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        ++levels;
        std::ifstream in(entry.path());
        nlohmann::json scene = nlohmann::json::parse(in);
        std::string parts;
        // Objects made from a template may have no components of their own, so an empty list
        // stands in for them. The parts are joined in slot order with ", ", the form the table
        // must use, and at most ten slots are read.
        for (const auto& object : scene["objects"])
            for (const auto& component : object.value("components", nlohmann::json::array()))
                if (component.value("type", "") == "LevelManager")
                    for (int i = 0; i < component.value("parts", 0) && i < 10; ++i)
                        parts += (i ? ", " : "") + component.value("part" + std::to_string(i), std::string());
        // Tested with count because the [] below would add an empty row for a missing level and
        // hide the fault.
        ASSERT_TRUE(shelfColumn.count(name)) << "docs/levels.md has no row for level " << name;
        EXPECT_EQ(shelfColumn[name], parts) << "level " << name;
        shelfColumn.erase(name);
    }
    // An empty or misplaced scenes folder would otherwise pass without comparing anything.
    EXPECT_GT(levels, 0);
    for (const auto& [row, parts] : shelfColumn) ADD_FAILURE() << "docs/levels.md has a row for level " << row << ", which has no scene";
}

// docs/level-quality.md is the full check's report: it names its command, lists every level with
// every goal met, and was written from the levels as they are now.
TEST(LevelQualityDocTest, IsTheFullCheckOfTheLevelsAsTheyAre) {
    namespace fs = std::filesystem;
    const fs::path data = VELLINOR_SOURCE_DATA_DIR;
    const std::string doc = vel::readFile(data.parent_path() / "docs" / "level-quality.md");
    ASSERT_FALSE(doc.empty()) << "docs/level-quality.md is missing";
    // These numbers and the path are part of the command written in the report. A report made with
    // fewer runs names another command and is refused.
    CheckOptions full;
    full.jitter = 20;
    full.shortcuts = 200;
    full.report = "docs/level-quality.md";
    EXPECT_NE(doc.find("    " + reportCommand(full) + "\n"), std::string::npos)
        << "docs/level-quality.md is not the full check's report (" << reportCommand(full) << ")";
    EXPECT_EQ(doc.find("| FAIL |"), std::string::npos) << "a level in docs/level-quality.md fails its check";
    EXPECT_NE(doc.find("(goal: half): met"), std::string::npos) << "the levels from 5 on miss their plain solutions";
    int levels = 0;
    for (const auto& entry : fs::directory_iterator(data / "scenes")) {
        std::string name = entry.path().stem().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        ++levels;
        EXPECT_NE(doc.find("| " + name + " | PASS |"), std::string::npos) << "docs/level-quality.md has no line for level " << name;
        // After a change to a level, or to a template it uses, the fingerprint differs and the
        // report has to be written again, even if the level would still pass. The failure message
        // gives the command for it.
        EXPECT_NE(doc.find("<!-- fingerprint " + name + " " + levelFingerprint(data, name) + " -->"), std::string::npos)
            << "level " << name << " changed since docs/level-quality.md was written: run " << reportCommand(full);
    }
    // Guards against a folder without levels, for which the loop checks nothing.
    EXPECT_GT(levels, 0);
}

}  // namespace
}  // namespace app
