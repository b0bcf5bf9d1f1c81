// The front end's two drawing helpers: corner buttons that keep to the screen's corners on every
// screen shape, and outlined lettering that follows its label.
#include <gtest/gtest.h>

#include "frontend/FrontendFixture.h"
#include "frontend/TextOutline.h"
#include "platform/render/TextLabel.h"

namespace {

using test::FrontendTest;

class ScreenHelpersTest : public FrontendTest {};

TEST_F(ScreenHelpersTest, CornerButtonsKeepToTheCornersOnEveryScreenShape) {
    struct Case {
        int w, h;
    };
    for (Case c : {Case{1280, 720}, Case{960, 720}, Case{2340, 1080}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        fresh();
        vel::Screen::setSize(c.w, c.h);
        load("UI02 Game Title");
        frames(1);
        const float halfWidth = 5.0f * c.w / c.h;
        EXPECT_NEAR(object("Rate").transform().position().x, -halfWidth + 0.95f, 1e-3);
        EXPECT_NEAR(object("Leaderboard").transform().position().x, halfWidth - 0.95f, 1e-3);
        EXPECT_NEAR(object("Rate").transform().position().y, 4.05f, 1e-3);
        // Even on a 4:3 screen they stay clear of the banner (4.5 either side of the middle).
        EXPECT_GT(object("Leaderboard").transform().position().x - 0.72f, 4.5f);
        EXPECT_LT(object("Rate").transform().position().x + 0.72f, -4.5f);

        // On the level select they ride on the scrolling camera, in its corners.
        engine->loadScene("UI03 Levels");
        frames(2);
        object("Main Camera").transform().setPosition({0, -13, -10});
        frames(1);
        EXPECT_NEAR(object("Levels-Bottom-Right").transform().position().x, halfWidth - 0.95f, 1e-3);
        EXPECT_NEAR(object("Levels-Bottom-Right").transform().position().y, -13 - 5 + 0.95f, 1e-3);
        EXPECT_NEAR(object("Levels-Top-Right").transform().position().y, -13 + 5 - 0.95f, 1e-3);
    }
}

TEST_F(ScreenHelpersTest, TheOutlineFollowsItsLabel) {
    load("UI05 StayTuned");
    vel::GameObject& title = object("Stay Title");
    auto copies = [&] {
        std::vector<vel::TextLabel*> out;
        for (auto& child : title.children())
            if (auto* l = child->getComponent<vel::TextLabel>()) out.push_back(l);
        return out;
    };
    ASSERT_EQ(copies().size(),
              static_cast<size_t>(frontend::TextOutline::kCopies));  // there from the load on
    auto* label = title.getComponent<vel::TextLabel>();
    frames(1);
    label->setText("Soon!");
    label->color.a = 0.5f;
    frames(1);
    for (vel::TextLabel* c : copies()) {
        EXPECT_EQ(c->text, "Soon!");
        EXPECT_NEAR(c->color.a, 0.5f, 1e-6);
        EXPECT_EQ(c->sortingOrder, label->sortingOrder - 1);
        EXPECT_LT((c->transform().position() - title.transform().position()).length(), 0.051f);
    }
    label->setEnabled(false);
    frames(1);
    for (vel::TextLabel* c : copies()) EXPECT_FALSE(c->visible());
}

}  // namespace
