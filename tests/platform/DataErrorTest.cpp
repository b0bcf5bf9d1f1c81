// Bad data is reported with the file, the object's path and the field, never a crash.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/DataLoader.h"
#include "support/TestEngine.h"

namespace fs = std::filesystem;

namespace {

// A name the file system cannot even look up (ENAMETOOLONG) once threw out of the loader.
const std::string kLongTemplateScene =
    R"({"format":1,"objects":[{"name":"S","template":")" + std::string(300, 'T') + R"("}]})";

// Feeds the loader broken data from a temporary folder and checks that each fault ends in a
// DataError that names the file, the object path and the field. Small faults come from a table,
// while input meant to exceed the loader's limits is built in code. Another test runs the game's
// executable on bad data and reads its output and exit status, and the last one checks that a
// rewritten file is parsed again. Tests that need a folder call makeDataDir, which always returns
// the same path within a process and empties it first, so they must not overlap.
struct BadCase {
    const char* what;
    const char* sceneJson;
    const char* file;
    const char* path;
    const char* field;
};

// An empty path marks faults found before any object is known. 1e400 is too big for a double and
// fails in parsing, so its field is a place in the document, objects/0/position/0. 1e39 is a sound
// double but above a float's limit of about 3.4e38, so it passes the parser and is reported
// against object S. The values -2e5 and 3e5 fit a float and are still refused. The key "postion"
// must stay misspelt, as it is the unknown key. The long template's text is held by a string
// defined above this table, which keeps its pointer valid.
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
    {"not JSON", R"({"format":1,"objects":[)", "scenes/Bad.json", "", "objects/0"},
    {"number beyond a double", R"({"format":1,"objects":[{"name":"S","position":[1e400,0]}]})", "scenes/Bad.json", "",
     "objects/0/position/0"},
    {"position beyond a float", R"({"format":1,"objects":[{"name":"S","position":[1e39,0]}]})", "scenes/Bad.json", "S",
     "position"},
    {"rotation beyond a float", R"({"format":1,"objects":[{"name":"S","rotation":1e39}]})", "scenes/Bad.json", "S",
     "rotation"},
    {"position beyond the world", R"({"format":1,"objects":[{"name":"S","position":[0,-2e5]}]})", "scenes/Bad.json",
     "S", "position"},
    {"scale beyond the world", R"({"format":1,"objects":[{"name":"S","scale":3e5}]})", "scenes/Bad.json", "S", "scale"},
    {"field beyond a float", R"({"format":1,"objects":[{"name":"S","components":[{"type":"Rigidbody2D","mass":1e39}]}]})",
     "scenes/Bad.json", "S", "mass"},
    {"size beyond a float", R"({"format":1,"objects":[{"name":"S","components":[{"type":"BoxCollider2D","size":[1,-1e39]}]}]})",
     "scenes/Bad.json", "S", "size"},
    {"template name too long for the file system", kLongTemplateScene.c_str(), "scenes/Bad.json", "S", "template"},
    {"override of a missing child", R"({"format":1,"objects":[{"template":"Thing","overrides":{"Nope:Recorder":{"label":"x"}}}]})",
     "scenes/Bad.json", "Thing", "overrides/Nope:Recorder"},
};

class DataErrorTest : public ::testing::TestWithParam<BadCase> {};

// Builds a complete data folder around one scene text and returns its path; the caller removes it.
// The process id in the name keeps test programs that run side by side apart, and clearing the
// folder first drops whatever an earlier test left.
fs::path makeDataDir(const std::string& sceneJson) {
    fs::path dir = fs::temp_directory_path() / ("vellinor-bad-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    // Copied rather than referred to, because the limits test writes further templates into this
    // folder.
    fs::copy(test::testDataDir() / "templates", dir / "templates", fs::copy_options::recursive);
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the loader opens it.
    std::ofstream(dir / "scenes" / "Bad.json") << sceneJson;
    std::ofstream(dir / "build-order.json") << R"({"format":1,"scenes":["Bad"]})";
    fs::copy_file(test::gameDataDir() / "settings.json", dir / "settings.json");
    return dir;
}

TEST_P(DataErrorTest, NamesFilePathAndField) {
    const BadCase& c = GetParam();
    fs::path dir = makeDataDir(c.sceneJson);
    // Created outside the try block: the settings and the build order are sound, so an error at
    // this point is not the one under test.
    auto engine = test::makeEngine(dir);
    try {
        engine->loadSceneNow("Bad");
        FAIL() << c.what << ": no error";
    } catch (const vel::DataError& e) {
        EXPECT_EQ(e.file(), c.file) << e.what();
        EXPECT_EQ(e.objectPath(), c.path) << e.what();
        EXPECT_EQ(e.field(), c.field) << e.what();
        // The text is checked as well as the accessor, since the message may be all that a user
        // gets to see.
        EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos);
    }
    EXPECT_EQ(engine->activeSceneName(), "");  // nothing half-loaded
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Cases, DataErrorTest, ::testing::ValuesIn(kCases),
                         [](const auto& param) {
                             // Test names may hold only letters, digits and underscores, so "not
                             // JSON" becomes "not_JSON". Two descriptions that differ only in
                             // punctuation would clash.
                             std::string n = param.param.what;
                             for (auto& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Files built to exhaust the loader: each must stop at once with a data error, not crash or run on.
TEST(DataErrorLimits, DeepWideAndLongFilesAreRefused) {
    // templates maps a template's name to its file text. path is compared only when that map is
    // empty; fieldStart needs to match just the beginning of the field, so an empty one accepts
    // any; message may stand anywhere in the error text.
    struct Case {
        const char* what;
        std::string scene;
        std::map<std::string, std::string> templates;
        const char* path;
        const char* fieldStart;
        const char* message;
    };
    // Appending piece by piece: GCC 12 warns wrongly about "literal" + std::string chains.
    auto cat = [](std::initializer_list<std::string> parts) {
        std::string out;
        for (const std::string& p : parts) out += p;
        return out;
    };
    std::map<std::string, std::string> fanOut;  // 17 templates, each holding four of the next: 4^16 objects
    // The files are small and only 17 levels deep, so neither the text nor the depth gives them
    // away: the object count must. The first eight levels hold 21845 objects, and the ninth adds
    // 65536, which passes 50000.
    for (int i = 0; i < 17; ++i) {
        std::string kids;
        // The test on i leaves F16 without children, as there is no F17 to name.
        for (int k = 0; k < 4 && i < 16; ++k)
            kids += cat({k ? "," : "", R"({"template":"F)", std::to_string(i + 1), R"("})"});
        fanOut[cat({"F", std::to_string(i)})] =
            cat({R"({"format":1,"object":{"name":"F)", std::to_string(i), R"(","children":[)", kids, "]}}"});
    }
    std::map<std::string, std::string> tall;  // 8 templates, each 30 objects deep, one inside the next
    // Each file nests about 62 JSON levels, under the parser's limit of 100, so only the assembled
    // tree is too deep. Two templates give 60 objects in a line, and the third crosses 64.
    for (int i = 0; i < 8; ++i) {
        std::string inner = i < 7 ? cat({R"({"template":"D)", std::to_string(i + 1), R"("})"}) : R"({"name":"End"})";
        tall[cat({"D", std::to_string(i)})] =
            cat({R"({"format":1,"object":)", repeat(R"({"name":"L","children":[)", 30), inner, repeat("]}", 30), "}"});
    }
    std::string points;
    // Points evenly spaced on a unit circle, about 0.0003 apart and so still distinct at six
    // decimals. The outline is well formed, and only its length can be refused.
    for (int i = 0; i < 20000; ++i) {
        double a = 6.283185307179586 * i / 20000;
        points += cat({i ? "," : "", "[", std::to_string(std::cos(a)), ",", std::to_string(std::sin(a)), "]"});
    }
    const Case cases[] = {
        {"a field nested 100000 deep",
         R"({"format":1,"objects":[{"name":"S","position":)" + std::string(100000, '[') + std::string(100000, ']') + "}]}",
         {}, "", "objects/0/position/0/.../0/0/0", "nested deeper than 100 levels"},
        {"children nested 15000 deep",
         R"({"format":1,"objects":[)" + repeat(R"({"name":"C","children":[)", 15000) + repeat("]}", 15000) + "]}",
         {}, "", "objects/0/children/0/.../0/children/0", "nested deeper than 100 levels"},
        {"templates nested into a tall tree", R"({"format":1,"objects":[{"template":"D0"}]})", tall, "", "",
         "objects nested deeper than 64"},
        {"templates that fan out", R"({"format":1,"objects":[{"template":"F0"}]})", fanOut, "", "",
         "more than 50000 objects"},
        {"an outline of 20000 points",
         R"({"format":1,"objects":[{"name":"S","components":[{"type":"PolygonCollider2D","paths":[[)" + points + "]]}]}]}",
         {}, "S", "paths", "at most"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path dir = makeDataDir(c.scene);
        // Written after makeDataDir, which would otherwise wipe them, and before the scene load
        // that reads them.
        for (const auto& [name, text] : c.templates) std::ofstream(dir / "templates" / (name + ".json")) << text;
        auto engine = test::makeEngine(dir);
        try {
            engine->loadSceneNow("Bad");
            ADD_FAILURE() << "no error";
        } catch (const vel::DataError& e) {
            // rfind with position 0 is a prefix test. The limit may be crossed while the scene or
            // one of its templates is being read, so either file is accepted.
            EXPECT_TRUE(e.file() == "scenes/Bad.json" || e.file().rfind("templates/", 0) == 0) << e.what();
            if (c.templates.empty()) {
                EXPECT_EQ(e.objectPath(), c.path) << e.what();
            }
            EXPECT_EQ(e.field().rfind(c.fieldStart, 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            // The path to the deepest bracket would run to many thousands of characters, so the
            // loader has to shorten it, as the "..." in the expected fields shows. The output on
            // failure is cut for the same reason.
            EXPECT_LT(std::string(e.what()).size(), 400u) << std::string(e.what()).substr(0, 400);
        }
        EXPECT_EQ(engine->activeSceneName(), "");
        fs::remove_all(dir);
    }
}

TEST(AppDataError, TheProgramReportsBadDataAndExitsNonZero) {
    fs::path dir = makeDataDir(R"({"format":1,"objects":[{"name":"Level Manager","components":[{"type":"Recorder","nope":1}]}]})");
    // 2>&1 joins the error stream to the output, because popen reads only the latter. The quotes
    // keep a folder name with spaces in one piece.
    std::string cmd = std::string(VELLINOR_EXE) + " --headless --data '" + dir.string() + "' --scene Bad --seconds 0 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    // Called once the output has been read to its end. It returns a wait status, from which
    // WEXITSTATUS takes the actual exit code.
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
    // The three texts differ in one digit and have the same length, so a cache that looked at the
    // size alone would return the old value.
    for (int v : {1, 2, 3}) {
        std::ofstream(file) << R"({"v": )" << v << "}";
        EXPECT_EQ(vel::readJsonFile(file, "x.json")["v"], v);
        // The shared form hands out a pointer to the parsed document. It runs right after the
        // plain read, so both must notice the rewrite.
        EXPECT_EQ((*vel::sharedJsonFile(file, "x.json"))["v"], v);
    }
    // Cut off in the middle, after good versions of the same file were read: the loader must
    // report this text and not fall back on the value it parsed before.
    std::ofstream(file) << R"({"v": )";
    EXPECT_THROW(vel::readJsonFile(file, "x.json"), vel::DataError);
    fs::remove(file);
}

}  // namespace
