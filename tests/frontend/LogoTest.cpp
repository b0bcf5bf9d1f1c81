// The logo screen: one second of real time (whatever the time scale), or a tap on the logo, then
// the title; the first-run set-up of the store happens here.
#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "core/StoredKeys.h"
#include "frontend/Company.h"
#include "frontend/FrontendFixture.h"

namespace {

using test::FrontendTest;

class LogoTest : public FrontendTest {};

TEST_F(LogoTest, TheLogoStaysOneSecondOfRealTimeEvenWithTheGameStopped) {
    for (float timeScale : {1.0f, 0.0f}) {
        SCOPED_TRACE(timeScale);
        fresh();
        load("UI01 Logo");
        engine->time().timeScale = timeScale;
        seconds(0.95);
        EXPECT_EQ(scene(), "UI01 Logo");
        seconds(0.1);
        EXPECT_EQ(scene(), "UI02 Game Title");
    }
}

TEST_F(LogoTest, ATapOnTheLogoOpensTheTitleAtOnce) {
    load("UI01 Logo");
    frames(2);
    tap("Company");
    EXPECT_EQ(scene(), "UI02 Game Title");
    seconds(1.5);  // the wait died with the logo screen: the title is not loaded again
    EXPECT_EQ(scene(), "UI02 Game Title");
    EXPECT_FALSE(engine->sceneLoadPending());
}

TEST_F(LogoTest, OnlyAButtonNamedCompanyLeaves) {
    load("UI01 Logo");
    frames(1);
    auto* company = object("Company").getComponent<frontend::Company>();
    company->OnClicked(&object("Company Name"));
    company->OnClicked(nullptr);
    frames(1);
    EXPECT_EQ(scene(), "UI01 Logo");
    company->OnClicked(&object("Company"));
    frames(1);
    EXPECT_EQ(scene(), "UI02 Game Title");
}

TEST_F(LogoTest, TheFirstSceneRunsTheFirstRunSetUpOnceAnAppStart) {
    load("UI01 Logo");
    frames(1);
    EXPECT_EQ(store->getInt(core::kFirstRunComplete), 1);
    EXPECT_EQ(store->getInt(core::kTotalLevelsKey), 52);
    EXPECT_EQ(store->getInt(core::levelKey(1)), 1);
    EXPECT_EQ(store->getInt(core::kMusic), 1);
    EXPECT_EQ(store->getInt(core::kSound), 1);

    // The app already ran it at its start: the scene's GameManager does not repeat it.
    fresh();
    core::GameManager::initialisedThisRun = true;
    load("UI01 Logo");
    frames(1);
    EXPECT_FALSE(store->hasKey(core::kTotalLevelsKey));
}

}  // namespace
