#pragma once
// What every outside service shares: a per-frame update and a safe way to report to the main thread.
#include <functional>
#include <memory>

#include "platform/MainThreadQueue.h"

namespace vel {

class Service {
public:
    Service() = default;
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;
    virtual ~Service() = default;

    /// Called by the engine once per frame, before behaviours, with real seconds since start.
    virtual void update(double realTime) { (void)realTime; }

protected:
    /// Runs `report` at the next drain of the main-thread queue, unless this service is gone by then.
    void postReport(std::function<void()> report) {
        MainThreadQueue::post([alive = std::weak_ptr<int>(alive_), report = std::move(report)] {
            if (!alive.expired()) report();
        });
    }

private:
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace vel
