/*
 * Holds tasks in one queue behind a mutex until drain() runs them on the calling thread. drain()
 * takes the whole queue in one swap and runs it unlocked, so a task may itself call post() without
 * deadlocking on the non-recursive mutex.
 */
#include "platform/MainThreadQueue.h"

#include <deque>
#include <mutex>

namespace vel {
namespace {

struct QueueState {
    std::mutex mutex;
    std::deque<std::function<void()>> tasks;
};

QueueState& state() {
    static QueueState s;
    return s;
}

}  // namespace

void MainThreadQueue::post(std::function<void()> task) {
    if (!task) return;
    QueueState& s = state();
    std::lock_guard lock(s.mutex);
    s.tasks.push_back(std::move(task));
}

void MainThreadQueue::drain() {
    QueueState& s = state();
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(s.mutex);
        batch.swap(s.tasks);
    }
    while (!batch.empty()) {
        // Taken off the batch before it runs, so a task that throws is not run again. If B of A,
        // B, C throws after A posted D, the queue is left as C, D.
        std::function<void()> task = std::move(batch.front());
        batch.pop_front();
        try {
            task();
        } catch (...) {
            // Keep the rest of the batch, ahead of anything posted meanwhile, then let the error through.
            std::lock_guard lock(s.mutex);
            s.tasks.insert(s.tasks.begin(), std::make_move_iterator(batch.begin()),
                           std::make_move_iterator(batch.end()));
            throw;
        }
    }
}

size_t MainThreadQueue::pending() {
    QueueState& s = state();
    std::lock_guard lock(s.mutex);
    return s.tasks.size();
}

void MainThreadQueue::clear() {
    QueueState& s = state();
    std::lock_guard lock(s.mutex);
    s.tasks.clear();
}

}  // namespace vel
