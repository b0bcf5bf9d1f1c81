/*
 * Takes LocalDialog through its life: create() and the add calls build it, show() opens it, and
 * choose() or a scripted answer closes it. The chosen action is put on MainThreadQueue and runs at
 * the next drain, so it never runs inside the call that chose it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/MainThreadQueue.h"
#include "platform/services/DialogService.h"

namespace vel {
namespace {

class DialogServiceTest : public testing::Test {
protected:
    void SetUp() override {
        MainThreadQueue::clear();
        dialog.create("Unlock Next Level", "Would you like to watch a Reward Video?");
        // Each action records its label, which shows both which one ran and when.
        dialog.addPositiveButton("YES", [this] { ran.push_back("YES"); });
        dialog.addNeutralButton("NO", [this] { ran.push_back("NO"); });
    }
    // The queued actions capture the fixture, so they must be gone before it is.
    void TearDown() override { MainThreadQueue::clear(); }

    LocalDialog dialog;
    std::vector<std::string> ran;
};

TEST_F(DialogServiceTest, ChosenActionRunsLaterFromTheQueue) {
    EXPECT_EQ(dialog.openDialog(), nullptr);  // built, not yet shown
    dialog.show();
    ASSERT_NE(dialog.openDialog(), nullptr);
    EXPECT_EQ(dialog.openDialog()->title, "Unlock Next Level");
    EXPECT_EQ(dialog.openDialog()->positive->label, "YES");
    EXPECT_EQ(dialog.openDialog()->neutral->label, "NO");

    EXPECT_TRUE(dialog.choose(DialogButton::Neutral));
    EXPECT_EQ(dialog.openDialog(), nullptr);
    EXPECT_TRUE(ran.empty());  // not inside show() or choose()
    MainThreadQueue::drain();
    EXPECT_EQ(ran, std::vector<std::string>{"NO"});
    EXPECT_FALSE(dialog.choose(DialogButton::Positive));  // nothing open any more
}

TEST_F(DialogServiceTest, ScriptedAnswerAnswersAtTheNextUpdate) {
    dialog.setScriptedAnswer(DialogButton::Positive);
    dialog.show();
    // Draining alone gives no answer: the scripted choice is made in update(), and the drain after
    // that runs its action.
    MainThreadQueue::drain();
    EXPECT_TRUE(ran.empty());
    dialog.update(0);
    MainThreadQueue::drain();
    EXPECT_EQ(ran, std::vector<std::string>{"YES"});
    EXPECT_EQ(dialog.openDialog(), nullptr);
}

TEST_F(DialogServiceTest, MissingButtonCannotBeChosen) {
    // Starts over with a new dialog; the two buttons added in SetUp do not carry over.
    dialog.create("Only one", "");
    dialog.addPositiveButton("OK", {});
    dialog.show();
    EXPECT_FALSE(dialog.choose(DialogButton::Neutral));
    // A refused choice leaves the dialog open, so a valid one can still follow.
    EXPECT_NE(dialog.openDialog(), nullptr);
    EXPECT_TRUE(dialog.choose(DialogButton::Positive));  // a button without an action just closes
    MainThreadQueue::drain();
    EXPECT_TRUE(ran.empty());
}

}  // namespace
}  // namespace vel
