// The rating prompt ("UI06 Rate"): its three answers, their events, the six unlocked levels, the
// store page and where each answer leads.
#include <gtest/gtest.h>

#include <functional>

#include "core/GameManager.h"
#include "core/LevelManager.h"
#include "core/StoredKeys.h"
#include "level/LevelFixture.h"
#include "platform/Settings.h"

namespace {

using core::GameManager;
using core::LevelManager;

/// Analytics that also notes whether the pressed button had already scheduled its action.
class ProbeAnalytics final : public vel::AnalyticsService {
public:
    // Asked at the moment an event arrives. While it is empty, events are noted as not scheduled,
    // since calling an empty std::function would throw.
    std::function<bool()> scheduled;
    std::vector<std::pair<std::string, bool>> seen;  // event, action already scheduled
    std::vector<vel::AnalyticsEvent> events;
    // The order of the two lines matters: the first copies the name, the second moves it away.
    // Swapped, the noted name would come from a moved-from string.
    void customEvent(std::string name, vel::AnalyticsFields fields) override {
        seen.emplace_back(name, scheduled && scheduled());
        events.push_back({std::move(name), std::move(fields)});
    }
};

class RatePromptTest : public test::LevelTest {
protected:
    void openPrompt() {
        // The prompt reads static game state such as the level number and the next scene, so tests
        // set that before calling this. The frame afterwards lets the screen start before it is
        // pressed.
        engine->loadSceneNow("UI06 Rate");
        frames(1);
    }
    // Converts the button's world position to window pixels and puts the finger down there. The
    // finger stays down until release(), so a test can look at what the press alone has done.
    void press(const std::string& button) { pressAt(windowPx(object(button).transform().position())); }
    const std::vector<std::string>& opened() {
        // The cast is unchecked and holds only while the installed link service is a DesktopLinks.
        return static_cast<vel::DesktopLinks&>(vel::Services::links()).opened();
    }
    // The expected store pages come from the same settings file the game ships, so changing a page
    // there needs no change here.
    vel::Settings settings() { return vel::Settings::load(test::gameDataDir() / "settings.json"); }
};

TEST_F(RatePromptTest, RateNowUnlocksSixLevelsFromTheCurrentOneOpensTheStoreAndGoesToTheLevelSelect) {
    struct Case {
        const char* name;
        int levelNumber, platform;
        std::vector<std::pair<int, int>> before;  // level, state
        int first;                                // the six keys from here on
    };
    // The six levels start at the current level number. In the first case 11 to 16 are covered: 11
    // (state 0) and 12 (state 9) become 1, 13 stays cleared at 2, and 17 lies just outside and
    // stays 0. Near the end the run is not cut at level 52, so 53 to 55 are written too.
    const Case cases[] = {
        {"after level 10's Next", 11, 2, {{11, 0}, {12, 9}, {13, 2}, {16, 0}, {17, 0}}, 11},
        {"from level 10's intro", 10, 1, {{10, 1}, {11, 2}, {14, 9}, {16, 0}}, 10},
        {"from level 10's intro, level 10 cleared", 10, 0, {{10, 2}}, 10},
        {"near the end", 50, 2, {{50, 2}, {51, 0}, {52, 9}}, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        store->setInt(core::kPlatform, c.platform);
        for (auto [level, state] : c.before) store->setInt(std::to_string(level), state);
        LevelManager::levelNumber = c.levelNumber;
        openPrompt();
        press("Rate Button");
        ASSERT_EQ(events().size(), 1u);  // in the frame of the press
        EXPECT_EQ(events()[0].name, "rateYes");
        EXPECT_EQ(events()[0].fields, (vel::AnalyticsFields{{"rateYes", 1}}));
        EXPECT_EQ(played("click"), 1u);
        release();
        // The event and the click belong to the press, the rest to a delayed action: at this point
        // neither the scene nor the "don't ask" key has changed.
        seconds(0.1);
        EXPECT_EQ(scene(), "UI06 Rate");
        EXPECT_FALSE(store->hasKey(core::kDontAsk));

        seconds(0.1);
        EXPECT_EQ(scene(), "UI03 Levels");
        EXPECT_TRUE(logged("Rate Clicked Rate Screen"));
        EXPECT_EQ(store->getInt(core::kDontAsk), 1);
        // Checks one level on either side of the six as well. With first = 11 the loop covers 10
        // to 17, while 11 to 16 are in range.
        for (int n = c.first - 1; n <= c.first + 6; ++n) {
            bool inRange = n >= c.first && n < c.first + 6;
            int was = 0;
            bool stored = false;
            for (auto [level, state] : c.before)
                if (level == n) was = state, stored = true;
            // In range everything except a cleared level (2) ends as unlocked (1); out of range
            // the earlier value stands, with 0 for a level that had none.
            int expected = inRange && was != 2 ? 1 : was;
            EXPECT_EQ(store->getInt(std::to_string(n)), expected) << "level " << n;
            // A missing key also reads as 0, so a separate check is needed to show that the
            // neighbour was not written at all.
            if (!inRange && !stored) {
                EXPECT_FALSE(store->hasKey(std::to_string(n))) << "level " << n;
            }
        }
        ASSERT_EQ(opened().size(), 1u);
        // Platform 1 gets the iOS page; both 2 and 0 get the Android one.
        EXPECT_EQ(opened()[0], c.platform == 1 ? settings().iosStorePage : settings().androidStorePage);
    }
}

TEST_F(RatePromptTest, NoThanksAndLaterGoOnToTheLevelThePlayerWasHeadingFor) {
    struct Case {
        const char* name;
        const char* button;
        // An empty name means no level is waiting. "53" lies past the last of the 52 levels, and
        // both lead to the level select instead.
        const char* next;
        const char* event;
        const char* logLine;
        // The two answers differ here: "no thanks" stores 1 and leaves the counter at 5, while
        // "later" stores nothing lasting and sets the counter back to 0.
        int dontAsk, counterAfter;
        const char* scene;
    };
    const Case cases[] = {
        {"no thanks", "No Thanks Button", "8", "rateNo", "Rate No Thanks", 1, 5, "8"},
        {"later", "Remind Button", "8", "rateRemind", "Rate Remind", 0, 0, "8"},
        {"no thanks, nothing cleared yet", "No Thanks Button", "", "rateNo", "Rate No Thanks", 1, 5,
         "UI03 Levels"},
        {"later, nothing cleared yet", "Remind Button", "", "rateRemind", "Rate Remind", 0, 0, "UI03 Levels"},
        {"later, after the last level", "Remind Button", "53", "rateRemind", "Rate Remind", 0, 0,
         "UI03 Levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        GameManager::nextSceneName = c.next;
        GameManager::solvedCounter = 5;
        openPrompt();
        press(c.button);
        ASSERT_EQ(events().size(), 1u);
        EXPECT_EQ(events()[0].name, c.event);
        EXPECT_EQ(events()[0].fields, (vel::AnalyticsFields{{c.event, 1}}));
        release();
        seconds(0.2);
        EXPECT_EQ(scene(), c.scene);
        EXPECT_TRUE(logged(c.logLine));
        EXPECT_EQ(store->getInt(core::kDontAsk), c.dontAsk);
        EXPECT_EQ(GameManager::solvedCounter, c.counterAfter);
        // Neither answer may open the store page; that belongs to the rate button.
        EXPECT_TRUE(opened().empty());
    }
}

TEST_F(RatePromptTest, LaterReportsAfterSchedulingItsActionTheOthersBefore) {
    for (const char* button : {"Rate Button", "No Thanks Button", "Remind Button"}) {
        SCOPED_TRACE(button);
        fresh();
        auto probe = std::make_unique<ProbeAnalytics>();
        // Installing hands the probe over to the services, so this plain pointer is kept to read
        // it afterwards. It is good only while that probe stays installed.
        ProbeAnalytics* p = probe.get();
        vel::Services::install(std::move(probe));
        openPrompt();
        vel::GameObject& o = object(button);
        // Looks through the pressed button's behaviours for a pending "LoadLevels" call.
        // Components that are not behaviours fail the cast and are passed over. The button is
        // captured by reference, so it has to outlive any event that asks.
        p->scheduled = [&o] {
            for (auto& c : o.components())
                if (auto* b = dynamic_cast<vel::Behaviour*>(c.get()); b && b->isInvoking("LoadLevels"))
                    return true;
            return false;
        };
        press(button);
        ASSERT_EQ(p->seen.size(), 1u);
        EXPECT_EQ(p->seen[0].second, std::string(button) == "Remind Button");
        release();
    }
}

TEST_F(RatePromptTest, ASecondPressSendsASecondAnswerButTheActionRunsOnce) {
    GameManager::nextSceneName = "8";
    openPrompt();
    press("No Thanks Button");
    release();
    // The second press comes before the delayed action of the first has left the prompt, so both
    // presses reach the same button.
    press("No Thanks Button");
    release();
    seconds(0.5);
    int answers = 0;
    for (const auto& e : events()) answers += e.name == "rateNo";
    EXPECT_EQ(answers, 2);
    // The log line is written by the delayed action and the event by the press, so counting both
    // separates two answers from one action.
    int actions = 0;
    for (const auto& l : vel::Log::lines()) actions += l.text == "Rate No Thanks";
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(scene(), "8");
}

TEST_F(RatePromptTest, WithoutTheAnalyticsObjectTheAnswersWorkUnreported) {
    openPrompt();
    engine->destroy(find("UAReporting"));
    // Lets the destruction take effect before the button is pressed.
    frames(1);
    tap("Rate Button");
    seconds(0.2);
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(scene(), "UI03 Levels");
    EXPECT_EQ(store->getInt(core::kDontAsk), 1);
}

}  // namespace
