// The checker's worker processes: every job's result comes back to its own index, and a worker
// that dies costs only the job it was playing.
#include "app/Workers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace app {
namespace {

TEST(WorkersTest, ResultsComeBackToTheirJobsFromAnyNumberOfWorkers) {
    const pid_t me = getpid();
    for (int jobs : {1, 3}) {
        std::vector<std::string> results(9);
        std::vector<int> calls(9, 0);
        runJobs(
            9, jobs,
            // In a worker this runs in another process: only what it returns may come back.
            [&](size_t i) { return std::string(i * 1000, 'x') + std::to_string(i) + (jobs > 1 && getpid() == me ? " ran in the checker" : ""); },
            [&](size_t i, const std::string& r) {
                results[i] = r;
                ++calls[i];
            },
            [](size_t, const std::string& why) { return "crashed: " + why; });
        for (size_t i = 0; i < 9; ++i) {
            EXPECT_EQ(calls[i], 1) << jobs << " jobs, job " << i;
            EXPECT_EQ(results[i], std::string(i * 1000, 'x') + std::to_string(i)) << jobs << " jobs, job " << i;
        }
    }
}

TEST(WorkersTest, AWorkerThatDiesCostsOnlyItsJob) {
    std::vector<std::string> results(6);
    runJobs(
        6, 2,
        [](size_t i) {
            if (i == 2) std::_Exit(3);
            return std::to_string(i * i);
        },
        [&](size_t i, const std::string& r) { results[i] = r; },
        [](size_t, const std::string& why) { return "crashed: " + why; });
    EXPECT_EQ(results[2], "crashed: the worker exited with status 3");
    for (size_t i : {0u, 1u, 3u, 4u, 5u}) EXPECT_EQ(results[i], std::to_string(i * i)) << i;
}

}  // namespace
}  // namespace app
