// Bad data is reported with the file, the object's path and the field, never a crash.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/DataLoader.h"
#include "support/TestEngine.h"

namespace fs = std::filesystem;

namespace {

struct BadCase {
    const char* what;
    const char* sceneJson;
    const char* file;
    const char* path;
    const char* field;
};

const BadCase kCases[] = {
    {"unknown field", R"({"format":1,"objects":[{"name":"Level Manager","components":[{"type":"Recorder","nope":1}]}]})",
     "scenes/Bad.json", "Level Manager", "nope"},
    {"wrong type", R"({"format":1,"objects":[{"name":"M","children":[{"name":"K","components":[{"type":"Recorder","label":5}]}]}]})",
     "scenes/Bad.json", "M/K", "label"},
    {"missing template", R"({"format":1,"objects":[{"name":"Holder","children":[{"name":"X","template":"Missing"}]}]})",
     "scenes/Bad.json", "Holder/X", "template"},
    {"missing template field", R"({"format":1,"objects":[{"name":"S","components":[{"type":"Recorder","spawn":"Nope"}]}]})",
     "scenes/Bad.json", "S", "spawn"},
    {"missing object", R"({"format":1,"objects":[{"name":"S","components":[{"type":"Recorder","buddy":"Ghost","label":"x"}]}]})",
     "scenes/Bad.json", "S", "buddy"},
    {"unknown component", R"({"format":1,"objects":[{"name":"S","components":[{"type":"Wobbler"}]}]})",
     "scenes/Bad.json", "S", "type"},
    {"layer out of range", R"({"format":1,"objects":[{"name":"S","layer":40}]})", "scenes/Bad.json", "S", "layer"},
    {"unknown object key", R"({"format":1,"objects":[{"name":"S","postion":[1,2]}]})", "scenes/Bad.json", "S", "postion"},
    {"bad vector", R"({"format":1,"objects":[{"name":"S","position":[1,"a"]}]})", "scenes/Bad.json", "S", "position"},
    {"missing format", R"({"objects":[]})", "scenes/Bad.json", "", ""},
    {"not JSON", R"({"format":1,"objects":[)", "scenes/Bad.json", "", ""},
    {"override of a missing child", R"({"format":1,"objects":[{"template":"Thing","overrides":{"Nope:Recorder":{"label":"x"}}}]})",
     "scenes/Bad.json", "Thing", "overrides/Nope:Recorder"},
};

class DataErrorTest : public ::testing::TestWithParam<BadCase> {};

fs::path makeDataDir(const std::string& sceneJson) {
    fs::path dir = fs::temp_directory_path() / ("vellinor-bad-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    fs::copy(test::testDataDir() / "templates", dir / "templates", fs::copy_options::recursive);
    std::ofstream(dir / "scenes" / "Bad.json") << sceneJson;
    std::ofstream(dir / "build-order.json") << R"({"format":1,"scenes":["Bad"]})";
    fs::copy_file(test::gameDataDir() / "settings.json", dir / "settings.json");
    return dir;
}

TEST_P(DataErrorTest, NamesFilePathAndField) {
    const BadCase& c = GetParam();
    fs::path dir = makeDataDir(c.sceneJson);
    auto engine = test::makeEngine(dir);
    try {
        engine->loadSceneNow("Bad");
        FAIL() << c.what << ": no error";
    } catch (const vel::DataError& e) {
        EXPECT_EQ(e.file(), c.file) << e.what();
        EXPECT_EQ(e.objectPath(), c.path) << e.what();
        EXPECT_EQ(e.field(), c.field) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos);
    }
    EXPECT_EQ(engine->activeSceneName(), "");  // nothing half-loaded
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Cases, DataErrorTest, ::testing::ValuesIn(kCases),
                         [](const auto& param) {
                             std::string n = param.param.what;
                             for (auto& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST(AppDataError, TheProgramReportsBadDataAndExitsNonZero) {
    fs::path dir = makeDataDir(R"({"format":1,"objects":[{"name":"Level Manager","components":[{"type":"Recorder","nope":1}]}]})");
    std::string cmd = std::string(VELLINOR_EXE) + " --headless --data '" + dir.string() + "' --scene Bad --seconds 0 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    int status = pclose(p);
    EXPECT_EQ(WEXITSTATUS(status), 2) << out;
    // The game binary does not know the test-only behaviour, so the type is what it names.
    EXPECT_NE(out.find("scenes/Bad.json: object \"Level Manager\": field \"type\""), std::string::npos) << out;
    fs::remove_all(dir);
}

// Data files are parsed once for the process, yet a file rewritten is read anew, even at once and
// at the same length (a designer's edit between two loads; the tests above rewrite Bad.json so).
TEST(DataFileTest, AFileRewrittenIsReadAnewEvenAtOnceAndAtTheSameLength) {
    fs::path file = fs::temp_directory_path() / ("vellinor-json-" + std::to_string(::getpid()) + ".json");
    for (int v : {1, 2, 3}) {
        std::ofstream(file) << R"({"v": )" << v << "}";
        EXPECT_EQ(vel::readJsonFile(file, "x.json")["v"], v);
        EXPECT_EQ((*vel::sharedJsonFile(file, "x.json"))["v"], v);
    }
    std::ofstream(file) << R"({"v": )";
    EXPECT_THROW(vel::readJsonFile(file, "x.json"), vel::DataError);
    fs::remove(file);
}

}  // namespace
