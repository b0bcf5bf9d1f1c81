#pragma once
// Work handed to the main thread: outside services post their reports here, the engine drains them once
// per frame before behaviours run, so game code only ever sees them inside the frame loop.
#include <cstddef>
#include <functional>

namespace vel {

class MainThreadQueue {
public:
    /// Safe from any thread.
    static void post(std::function<void()> task);
    /// Runs every task posted before this call, in order. Tasks posted while draining wait for the
    /// next drain, so a task that posts again cannot stall the frame.
    static void drain();
    static size_t pending();
    /// Drops every pending task (tests, shutdown).
    static void clear();
};

}  // namespace vel
