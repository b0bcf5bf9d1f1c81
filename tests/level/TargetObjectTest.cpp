// A target object counts its first touch of the goal in a run, through the Part on its object.
#include <gtest/gtest.h>

#include "level/TargetObject.h"
#include "parts/PartFixture.h"
#include "platform/physics/BoxCollider2D.h"

namespace test {
namespace {

class TargetObjectTest : public PartTest {};

TEST_F(TargetObjectTest, CountsOnlyAGoalDuringARunAndOnlyOnce) {
    open("Parts Run");
    vel::GameObject& goal = engine->createObject("Goal Area");
    goal.tag = "Goal";
    auto& goalBox = goal.addComponent<vel::BoxCollider2D>();
    vel::GameObject& other = engine->createObject("Ledge");
    auto& otherBox = other.addComponent<vel::BoxCollider2D>();
    vel::GameObject& target = object("Target Ball");
    auto* t = target.getComponent<level::TargetObject>();
    Part& p = part("Target Ball");

    t->onTriggerEnter(goalBox);  // before the start: nothing
    EXPECT_EQ(LevelManager::targetsCompleted, 0);
    LevelManager::levelStarted = true;
    t->onTriggerEnter(otherBox);  // not the goal
    EXPECT_EQ(LevelManager::targetsCompleted, 0);
    t->onTriggerEnter(goalBox);
    t->onTriggerEnter(goalBox);
    EXPECT_EQ(LevelManager::targetsCompleted, 1);
    EXPECT_TRUE(p.targetReached);
    EXPECT_EQ(loggedCount("Collided object reached Goal"), 1);
    EXPECT_EQ(loggedCount("TARGET1"), 1);
    p.targetReached = false;  // as the put-back does
    LevelManager::targetsCompleted = 4;
    t->onTriggerEnter(goalBox);
    EXPECT_TRUE(logged("TARGET5"));

    // Without a Part beside it, it counts nothing.
    vel::GameObject& bare = engine->createObject("Bare Target");
    auto& lone = bare.addComponent<level::TargetObject>();
    lone.onTriggerEnter(goalBox);
    EXPECT_EQ(LevelManager::targetsCompleted, 5);
}

}  // namespace
}  // namespace test
