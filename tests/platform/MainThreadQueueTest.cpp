/*
 * Checks that posted tasks wait in a process-wide queue until drain() runs them in posting order.
 * The fixture empties the queue around each test, since a leftover task would refer to a fixture
 * or locals that no longer exist.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/MainThreadQueue.h"

namespace vel {
namespace {

class MainThreadQueueTest : public testing::Test {
protected:
    void SetUp() override { MainThreadQueue::clear(); }
    void TearDown() override { MainThreadQueue::clear(); }
    std::vector<std::string> ran;
};

TEST_F(MainThreadQueueTest, RunsTasksInOrderOnlyWhenDrained) {
    MainThreadQueue::post([&] { ran.push_back("a"); });
    MainThreadQueue::post([&] { ran.push_back("b"); });
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(MainThreadQueue::pending(), 2u);
    MainThreadQueue::drain();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(MainThreadQueue::pending(), 0u);
}

TEST_F(MainThreadQueueTest, TaskPostedWhileDrainingWaitsForTheNextDrain) {
    MainThreadQueue::post([&] {
        ran.push_back("first");
        // This lambda captures the fixture pointer rather than the outer closure, so it stays
        // valid once the outer task is gone.
        MainThreadQueue::post([&] { ran.push_back("second"); });
    });
    MainThreadQueue::drain();
    EXPECT_EQ(ran, std::vector<std::string>{"first"});
    MainThreadQueue::drain();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
}

TEST_F(MainThreadQueueTest, TasksPostedFromOtherThreadsAllArrive) {
    int count = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            // The tasks only run later, inside the single drain() below, so a plain int is enough
            // for the count.
            for (int i = 0; i < 1000; ++i) MainThreadQueue::post([&] { ++count; });
        });
    }
    // Joining first puts all 4 x 1000 posts in the queue before the drain; a late one would leave
    // the count short.
    for (std::thread& t : threads) t.join();
    MainThreadQueue::drain();
    EXPECT_EQ(count, 4000);
}

TEST_F(MainThreadQueueTest, ThrowingTaskKeepsTheRestForTheNextDrain) {
    MainThreadQueue::post([&] { ran.push_back("a"); });
    MainThreadQueue::post([] { throw std::runtime_error("boom"); });
    MainThreadQueue::post([&] { ran.push_back("c"); });
    EXPECT_THROW(MainThreadQueue::drain(), std::runtime_error);
    EXPECT_EQ(ran, std::vector<std::string>{"a"});
    // The throwing task was already taken off the queue, so this drain goes straight on to "c"
    // without throwing again.
    MainThreadQueue::drain();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "c"}));
}

}  // namespace
}  // namespace vel
