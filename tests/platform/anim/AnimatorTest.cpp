// Animators: transitions and state names, game time, tweens, sprite frames, state behaviours,
// re-activation and bad controller files. Fixtures: tests/platform/anim/data.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/TempDir.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "support/TestEngine.h"

using test::journal;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace {

std::filesystem::path animData() {
    return test::testDataDir().parent_path() / "platform" / "anim" / "data";
}

/// Writes every callback into the shared journal as "label:hook@frames-in-state".
class TestJournal final : public vel::StateBehaviour {
public:
    std::string label;
    static void describe(vel::Describe<TestJournal>& d) { d.field("label", &TestJournal::label); }

    void onStateEnter(vel::Animator&, const vel::AnimatorStateInfo& s) override { note("enter", s); }
    void onStateUpdate(vel::Animator&, const vel::AnimatorStateInfo& s) override { note("update", s); }
    void onStateMove(vel::Animator&, const vel::AnimatorStateInfo& s) override { note("move", s); }
    void onStateIK(vel::Animator&, const vel::AnimatorStateInfo& s) override { note("ik", s); }
    void onStateExit(vel::Animator&, const vel::AnimatorStateInfo& s) override { note("exit", s); }

private:
    void note(const char* hook, const vel::AnimatorStateInfo& s) {
        journal().push_back(label + ":" + hook + "@" + std::to_string(std::lround(s.time * 60)));
    }
};

std::unique_ptr<vel::Engine> makeEngine(const std::filesystem::path& data) {
    vel::registerStateBehaviour<TestJournal>("TestJournal");
    return test::makeEngine(data);
}

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = makeEngine(animData());
        engine->loadSceneNow("Animators");
    }
    vel::Animator& animator(const char* name) { return *engine->find(name)->getComponent<vel::Animator>(); }
    /// Runs frames one by one, noting the layer-0 state of `a` after each.
    std::vector<std::string> states(vel::Animator& a, int frames) {
        std::vector<std::string> out;
        for (int i = 0; i < frames; ++i) {
            engine->runFrames(1);
            out.push_back(a.currentStateName());
        }
        return out;
    }
    std::unique_ptr<vel::Engine> engine;
};

std::vector<std::string> repeat(const std::string& s, int n) {
    return std::vector<std::string>(n, s);
}
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(AnimatorTest, TransitionsOnBoolsExitTimeMinimumTimeAnyStateAndPlay) {
    vel::Animator& door = animator("Door");
    EXPECT_EQ(door.currentStateName(), "Closed");  // the default state, before any pass
    door.setBool("Open", true);
    // First frame shows the default state; the 0.1 s opening lasts six 1/60 s frames.
    EXPECT_EQ(states(door, 8), repeat("Closed", 1) + repeat("Opening", 6) + repeat("Open", 1));
    EXPECT_NEAR(door.transform().localEulerAngles().z, 90, 1e-4);

    door.setBool("Open", false);  // but not before 0.05 s in "Open"
    EXPECT_THAT(states(door, 3), ElementsAre("Open", "Open", "Closed"));

    // From any state, and not again while already there: the state's time keeps running.
    door.setBool("Jammed", true);
    EXPECT_THAT(states(door, 3), ElementsAre("Jammed", "Jammed", "Jammed"));
    EXPECT_NEAR(door.currentStateInfo().time, 2 / 60.0, 1e-5);
    EXPECT_EQ(door.transform().localScale(), vel::Vec3(0.5f, 0.5f, 1));  // a tween of no duration: set at once
    door.setBool("Jammed", false);
    EXPECT_THAT(states(door, 1), ElementsAre("Closed"));

    // play() takes effect in the next animate phase; an unknown state changes nothing.
    EXPECT_TRUE(door.play("Open"));
    EXPECT_FALSE(door.play("Ajar"));
    EXPECT_EQ(door.currentStateName(), "Closed");
    EXPECT_THAT(states(door, 1), ElementsAre("Open"));
    EXPECT_FALSE(door.getBool("Nope"));
    door.setBool("Nope", true);  // ignored
    EXPECT_FALSE(door.hasParameter("Nope"));
}

TEST_F(AnimatorTest, TimeScaleZeroFreezesStatesTweensAndCallbacks) {
    vel::Animator& door = animator("Door");
    door.setBool("Open", true);
    engine->runFrames(3);  // into "Opening", one frame along
    ASSERT_EQ(door.currentStateName(), "Opening");
    float angle = door.transform().localEulerAngles().z;
    float time = door.currentStateInfo().time;
    EXPECT_GT(angle, 0);

    engine->time().timeScale = 0;
    door.setBool("Jammed", true);
    journal().clear();
    engine->runFrames(30);
    EXPECT_EQ(door.currentStateName(), "Opening");
    EXPECT_EQ(door.transform().localEulerAngles().z, angle);
    EXPECT_EQ(door.currentStateInfo().time, time);
    EXPECT_TRUE(journal().empty());  // the talker's state behaviours hear nothing either

    engine->time().timeScale = 1;
    EXPECT_THAT(states(door, 1), ElementsAre("Jammed"));
    EXPECT_FALSE(journal().empty());
}

TEST_F(AnimatorTest, TweensReachTheirMidpointAndEndThenLeaveThePropertyAlone) {
    vel::GameObject* mover = engine->find("Mover");
    auto& sprite = mover->addComponent<vel::SpriteRenderer>();
    auto& t = mover->transform();
    engine->runFrames(1);  // t = 0
    EXPECT_EQ(t.localPosition(), vel::Vec3(0, 0, -1));
    EXPECT_NEAR(t.localEulerAngles().z, 10, 1e-5);  // the rotation tween starts where the object stood
    EXPECT_NEAR(sprite.color.a, 1, 1e-6);

    engine->runFrames(15);  // t = 0.25: halfway to the scale key, eased out
    EXPECT_NEAR(t.localScale().x, 1.75, 1e-3);
    EXPECT_NEAR(t.localScale().y, 1.75, 1e-3);

    engine->runFrames(15);  // t = 0.5
    EXPECT_NEAR(t.localPosition().x, 1, 1e-3);
    EXPECT_NEAR(t.localPosition().y, 2, 1e-3);
    EXPECT_EQ(t.localPosition().z, -1);  // a tween of [x, y] leaves z alone
    EXPECT_NEAR(t.localScale().x, 2, 1e-3);
    EXPECT_EQ(t.localScale().z, 1);
    EXPECT_NEAR(t.localEulerAngles().z, 10 + 80 * 0.75, 1e-2);
    EXPECT_NEAR(sprite.color.a, 0.5, 1e-3);

    engine->runFrames(30);  // t = 1: the end
    EXPECT_NEAR(t.localPosition().x, 2, 1e-5);
    EXPECT_NEAR(t.localPosition().y, 4, 1e-5);
    EXPECT_NEAR(t.localScale().x, 1, 1e-5);
    EXPECT_NEAR(t.localEulerAngles().z, 90, 1e-4);
    EXPECT_NEAR(sprite.color.a, 0, 1e-6);
    EXPECT_EQ(sprite.color.r, 1);  // alpha only

    t.setLocalPosition({5, 5, 0});
    sprite.setColor({1, 1, 1, 1});
    engine->runFrames(5);
    EXPECT_EQ(t.localPosition(), vel::Vec3(5, 5, 0));
    EXPECT_EQ(sprite.color.a, 1);
}

TEST_F(AnimatorTest, SpriteFramesSwitchAtTheirRateLoopOrHoldTheLast) {
    vel::Animator& book = animator("Flipbook");
    auto& sprite = book.gameObject().addComponent<vel::SpriteRenderer>();
    auto shown = [&](int frames) {
        std::vector<std::string> out;
        for (int i = 0; i < frames; ++i) {
            engine->runFrames(1);
            out.push_back(sprite.sprite.name);
        }
        return out;
    };
    // 12 frames a second at 60: five frames each, round and round.
    EXPECT_THAT(shown(12),
                ElementsAreArray(repeat("frame-a", 5) + repeat("frame-b", 5) + repeat("frame-a", 2)));
    // Durations of 0.05, 0.1 and 0.05 s, not looping: the last picture stays.
    book.setBool("Burst", true);
    EXPECT_THAT(shown(14),
                ElementsAreArray(repeat("frame-c", 3) + repeat("frame-b", 6) + repeat("frame-a", 5)));
    EXPECT_EQ(book.currentStateName(), "Burst");
}

TEST_F(AnimatorTest, StateBehavioursHearEnterThenUpdateMoveAndIKEachFrameThenExit) {
    vel::Animator& talker = animator("Talker");
    talker.setBool("Talk", true);
    journal().clear();
    engine->runFrames(2);  // first frame in "Idle", the second enters "Talk"
    talker.setBool("Talk", false);
    engine->runFrames(2);  // "Talk" lasts 0.03 s: left on its third frame
    // The "Face" layer has IK switched off: no onStateIK there.
    EXPECT_THAT(journal(), ElementsAre("blink:enter@0", "blink:update@0", "blink:move@0",            //
                                       "talk:enter@0", "talk:update@0", "talk:move@0", "talk:ik@0",  //
                                       "blink:update@1", "blink:move@1",                             //
                                       "talk:update@1", "talk:move@1", "talk:ik@1",                  //
                                       "blink:update@2", "blink:move@2",                             //
                                       "talk:exit@2", "blink:update@3", "blink:move@3"));
    EXPECT_EQ(talker.currentStateName(), "Idle");
    EXPECT_EQ(talker.currentStateName(1), "Blink");
    EXPECT_EQ(talker.currentStateName(2), "");
}

TEST_F(AnimatorTest, AnInactiveAnimatorKeepsItsStateAndStartsAgainFromTheDefaultWhenBack) {
    vel::Animator& door = animator("Door");
    door.setBool("Open", true);
    engine->runFrames(8);
    ASSERT_EQ(door.currentStateName(), "Open");

    door.gameObject().setActive(false);
    engine->runFrames(10);
    EXPECT_EQ(door.currentStateName(), "Open");
    EXPECT_NEAR(door.currentStateInfo().time, 0, 1e-6);

    // Back from the default state; the parameters it was given still hold and still lead on.
    door.gameObject().setActive(true);
    EXPECT_THAT(states(door, 2), ElementsAre("Closed", "Opening"));
    EXPECT_TRUE(door.getBool("Open"));

    // Disabling the component is the same, and the state left is told it ended.
    vel::Animator& talker = animator("Talker");
    talker.setEnabled(false);
    engine->runFrames(3);
    journal().clear();
    talker.setEnabled(true);
    engine->runFrames(1);
    // "Blink" had run 19 frames (since the scene's first) when the animator was switched off.
    EXPECT_THAT(journal(), ElementsAre("blink:exit@19", "blink:enter@0", "blink:update@0", "blink:move@0"));
}

TEST(AnimatorData, TheCoinControllerRocksAndSpinsRoundWhereTheCoinIsPlaced) {
    auto engine = makeEngine(test::gameDataDir());
    vel::GameObject& coin = engine->createObject("Coin1(Clone)");
    coin.transform().setLocalEulerAngles({0, 0, 30});
    auto& anim = coin.addComponent<vel::Animator>();
    anim.setController(vel::AnimatorController::load(test::gameDataDir(), "coin-spin"));

    auto offset = [&] {  // the coin's turn from where it was placed, in -180..180
        float d = vel::wrapDegrees(coin.transform().eulerZ() - 30);
        return d > 180 ? d - 360 : d;
    };
    float widest = 0;
    for (int i = 0; i < 145; ++i) {  // 2.4 s of rocking, then the spin begins
        ASSERT_EQ(anim.currentStateName(), "Idle") << "frame " << i;
        engine->runFrames(1);
        widest = std::max(widest, std::abs(offset()));
    }
    EXPECT_LE(widest, 8.0f + 1e-3f);
    EXPECT_GT(widest, 7.5f);
    EXPECT_EQ(anim.currentStateName(), "Spin");
    engine->runFrames(18);  // halfway round
    EXPECT_NEAR(std::abs(offset()), 180, 1);
    engine->runFrames(18);
    EXPECT_EQ(anim.currentStateName(), "Idle");
    EXPECT_NEAR(offset(), 0, 1e-3);
}

TEST(AnimatorEasing, EveryEasingRunsFromZeroToOneWithItsOwnShape) {
    using E = vel::Easing;
    const std::pair<E, float> midpoints[] = {
        {E::Linear, 0.5f},      {E::Step, 0.0f},          {E::InQuad, 0.25f},    {E::OutQuad, 0.75f},
        {E::InOutQuad, 0.5f},   {E::InCubic, 0.125f},     {E::OutCubic, 0.875f}, {E::InOutCubic, 0.5f},
        {E::InSine, 0.29289f},  {E::OutSine, 0.70711f},   {E::InOutSine, 0.5f},  {E::InBack, -0.08769f},
        {E::OutBack, 1.08769f}, {E::OutBounce, 0.765625f}};
    for (auto [e, mid] : midpoints) {
        SCOPED_TRACE(static_cast<int>(e));
        EXPECT_NEAR(vel::ease(e, 0), 0, 1e-6);
        EXPECT_NEAR(vel::ease(e, 1), 1, 1e-6);
        EXPECT_NEAR(vel::ease(e, 0.5f), mid, 1e-4);
    }
}

// A controller file that cannot be used stops the load and says where, in the scene and in the file.
TEST(AnimatorData, ABadControllerFileIsALoadErrorNamingTheField) {
    const std::string layer =
        R"({"format": 1, "parameters": {"Go": false}, "layers": [{"name": "Base", "states": [)";
    auto file = [&](const std::string& states) { return layer + states + "]}]}"; };
    // An empty text stands for no file at all.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "no controller named \"bad\" (animations/bad.json)"},
        {R"({"format": 1, "layers": [)", "animations/bad.json: field \"layers/0\": not valid JSON"},
        {R"({"layers": [{"states": [{"name": "Idle"}]}]})", "field \"format\""},
        {file(R"({"name": "Idle", "speed": 2})"), "field \"layers/Base/states/Idle/speed\": unknown key"},
        {file(R"({"name": "Idle", "transitions": [{"to": "Nope", "exitTime": true}]})"),
         "field \"layers/Base/states/Idle/transitions/0/to\": no state named \"Nope\""},
        {file(R"({"name": "Idle", "transitions": [{"to": "Idle", "conditions": {"Open": true}}]})"),
         "field \"layers/Base/states/Idle/transitions/0/conditions/Open\": no parameter named \"Open\""},
        {file(R"({"name": "Idle", "transitions": [{"to": "Idle"}]})"),
         "field \"layers/Base/states/Idle/transitions/0\": a transition needs"},
        {file(R"({"name": "Idle", "frames": {"sprites": ["frame-a", "frame-b"], "fps": "fast"}})"),
         "field \"layers/Base/states/Idle/frames/fps\": expected a number"},
        {file(R"({"name": "Idle", "frames": {"sprites": ["nope"]}})"),
         "field \"layers/Base/states/Idle/frames/sprites\": no picture named \"nope\""},
        {file(
             R"({"name": "Idle", "tweens": [{"property": "scale", "to": 2, "duration": 1, "easing": "bouncy"}]})"),
         "field \"layers/Base/states/Idle/tweens/0/easing\": unknown easing \"bouncy\""},
        {file(R"({"name": "Idle", "tweens": [{"property": "position", "to": 2, "duration": 1}]})"),
         "field \"layers/Base/states/Idle/tweens/0/to\": expected [x, y] or [x, y, z]"},
        {file(R"({"name": "Idle", "behaviours": [{"type": "Nope"}]})"),
         "field \"layers/Base/states/Idle/behaviours/0/type\": unknown state behaviour type \"Nope\""},
        {file(R"({"name": "Idle", "behaviours": [{"type": "TestJournal", "label": 3}]})"),
         "field \"layers/Base/states/Idle/behaviours/0/label\": expected a string"},
        {R"({"format": 1, "layers": [{"name": "Base", "defaultState": "Run", "states": [{"name": "Idle"}]}]})",
         "field \"layers/Base/defaultState\": no state named \"Run\""},
        // Numbers no float holds, and nesting no reader needs, are errors too, never an abort or a crash.
        {file(R"({"name": "Idle", "tweens": [{"property": "scale", "to": 1e39, "duration": 1}]})"),
         "field \"layers/Base/states/Idle/tweens/0/to\""},
        {file(R"({"name": "Idle", "tweens": [{"property": "rotation", "to": 1e400, "duration": 1}]})"),
         "field \"layers/0/states/0/tweens/0/to\": number out of range: 1e400"},
        {file(R"({"name": "Idle", "comment": )" + std::string(100000, '[') + std::string(100000, ']') + "}"),
         "nested deeper than"},
    };
    vel::registerStateBehaviour<TestJournal>("TestJournal");
    test::registerAll();
    for (auto& [controller, expected] : cases) {
        vel::TempDir dir;
        std::filesystem::create_directories(dir / "scenes");
        std::filesystem::create_directories(dir / "animations");
        std::filesystem::copy(animData() / "sprites", dir / "sprites");
        vel::writeFile(dir / "scenes/S.json", R"({"format": 1, "objects": [{"name": "Thing", "children": [
            {"name": "Knob", "components": [{"type": "Animator", "controller": "bad"}]}]}]})");
        if (!controller.empty()) vel::writeFile(dir / "animations/bad.json", controller);
        vel::Engine engine(vel::EngineConfig{dir.path()});
        try {
            engine.loadSceneNow("S");
            ADD_FAILURE() << "loaded: " << controller;
        } catch (const vel::DataError& e) {
            EXPECT_EQ(e.file(), "scenes/S.json");
            EXPECT_EQ(e.objectPath(), "Thing/Knob");
            EXPECT_EQ(e.field(), "controller");
            EXPECT_THAT(e.what(), HasSubstr(expected)) << controller;
        }
    }
}

}  // namespace
