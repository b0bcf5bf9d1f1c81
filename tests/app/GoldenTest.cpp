// Golden hashes, on a copy of the game's level 4: a change of friction is caught, named by level,
// solution and step, and accepted on purpose; a level without its file fails.
#include "app/Golden.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/TempDir.h"
#include "support/TestEngine.h"

namespace app {
namespace {

namespace fs = std::filesystem;

class GoldenTest : public testing::Test {
protected:
    void SetUp() override {
        test::registerAll();
        const fs::path game = test::gameDataDir();
        // Links keep the set-up cheap, but a write through one would land in the source tree. Only
        // the two files the tests alter are copied below, so a test that changes another file must
        // copy it first.
        for (const char* link : {"sprites", "sounds", "music", "animations", "templates", "settings.json", "build-order.json"})
            fs::create_symlink(game / link, data / link);
        fs::create_directories(data / "scenes");
        fs::create_directories(data / "golden");
        fs::copy_file(game / "scenes" / "4.json", data / "scenes" / "4.json");
        fs::copy_file(game / "golden" / "4.json", data / "golden" / "4.json");
    }

    // Drives either command, since both share this signature, always on level 4. The output is
    // replaced on each call, so expectations see the latest run alone.
    int run(int (*command)(const fs::path&, const std::vector<std::string>&, std::ostream&), std::string& output) {
        std::ostringstream out;
        int status = command(data.path(), {"4"}, out);
        output = out.str();
        return status;
    }

    vel::TempDir data;
};

TEST_F(GoldenTest, AChangeOfFrictionIsCaughtNamingTheStepAndAcceptedOnPurpose) {
    std::string output;
    ASSERT_EQ(run(checkGolden, output), 0) << output;
    EXPECT_NE(output.find("level 4: PASS  golden: 1 solution as recorded"), std::string::npos) << output;

    // The floor of the gap, where the crate lands and slides, a little smoother. (A ball that rolls
    // does not feel friction until it slips: changes there leave a run the same to the bit.)
    std::string scene = vel::readFile(data / "scenes" / "4.json");
    // The search for the friction starts at the girder's name, so the value replaced is the first
    // 0.6 written after it. This relies on the name standing before the friction in the scene's
    // text.
    size_t girder = scene.find("\"name\": \"Gap Girder\"");
    ASSERT_NE(girder, std::string::npos) << "level 4 has no \"Gap Girder\" any more: pick another surface the crate slides on";
    const std::string rough = "\"friction\": 0.6";
    size_t at = scene.find(rough, girder);
    ASSERT_NE(at, std::string::npos);
    scene.replace(at, rough.size(), "\"friction\": 0.3");
    vel::writeFile(data / "scenes" / "4.json", scene);
    // Kept for two comparisons: the failing check must leave the file equal to this, and the
    // accepting run must make it differ.
    const std::string before = vel::readFile(data / "golden" / "4.json");

    // From here the order matters: the check fails on the changed scene, accepting records the new
    // run, and only then does the same check pass again.
    EXPECT_EQ(run(checkGolden, output), 1) << output;
    EXPECT_NE(output.find("level 4: FAIL  golden hashes"), std::string::npos) << output;
    EXPECT_NE(output.find("solution 1 (the ramp on the right shelf under the pipe, the crate above the gap): the run differs from step "),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("is still the same): now it clears at step"), std::string::npos) << output;
    EXPECT_NE(output.find("data/golden/4.json: it clears at step"), std::string::npos) << output;
    EXPECT_NE(output.find("vellinor --accept-golden 4"), std::string::npos) << output;
    EXPECT_EQ(vel::readFile(data / "golden" / "4.json"), before) << "a check never writes";

    EXPECT_EQ(run(acceptGolden, output), 0) << output;
    EXPECT_NE(output.find("level 4: wrote data/golden/4.json (solution 1: the run differs from step "), std::string::npos)
        << output;
    EXPECT_NE(vel::readFile(data / "golden" / "4.json"), before);
    EXPECT_EQ(run(checkGolden, output), 0) << output;
    // Accepting a second time with the same scene finds nothing new, which also shows that the run
    // repeats exactly.
    EXPECT_EQ(run(acceptGolden, output), 0) << output;
    EXPECT_NE(output.find("level 4: data/golden/4.json unchanged"), std::string::npos) << output;
}

TEST_F(GoldenTest, ALevelWithoutItsGoldenFileOrWithADamagedOneFails) {
    std::string output;
    fs::remove(data / "golden" / "4.json");
    EXPECT_EQ(run(checkGolden, output), 1) << output;
    EXPECT_NE(output.find("no golden hashes: data/golden/4.json is missing (write it with `vellinor --accept-golden 4`"),
              std::string::npos)
        << output;

    // JSON cut off in the middle of an object, as a half-written file would be. It must be
    // reported as damaged, not as missing.
    vel::writeFile(data / "golden" / "4.json", "{\"format\": 1, \"level\": \"4\", \"solutions\": [{\"clear\": 3");
    EXPECT_EQ(run(checkGolden, output), 1) << output;
    EXPECT_NE(output.find("data/golden/4.json: not a golden file"), std::string::npos) << output;

    // Called directly because run() is tied to level 4. A level the data does not have gives 2,
    // which keeps a wrong argument apart from a failed check, which gives 1.
    std::ostringstream out;
    EXPECT_EQ(checkGolden(data.path(), {"77"}, out), 2) << out.str();
}

}  // namespace
}  // namespace app
