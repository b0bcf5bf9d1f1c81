#pragma once
// Custom analytics events: a name and integer fields in the order they were added.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/Service.h"

namespace vel {

using AnalyticsFields = std::vector<std::pair<std::string, int32_t>>;

struct AnalyticsEvent {
    std::string name;
    AnalyticsFields fields;
};

class AnalyticsService : public Service {
public:
    virtual void customEvent(std::string name, AnalyticsFields fields) = 0;
};

/// Appends one JSON line per event to a file ("analytics.jsonl" in the user folder; none when the path
/// is empty), e.g. {"event":"levelStarted","fields":{"levelStarted":3}}, and keeps every event in memory.
class LocalAnalytics final : public AnalyticsService {
public:
    explicit LocalAnalytics(std::filesystem::path file = {}) : file_(std::move(file)) {}

    void customEvent(std::string name, AnalyticsFields fields) override;

    const std::vector<AnalyticsEvent>& events() const { return events_; }
    /// The line written to the file for `event`, without the newline.
    static std::string line(const AnalyticsEvent& event);

private:
    std::filesystem::path file_;
    std::vector<AnalyticsEvent> events_;
    bool failing_ = false;
};

}  // namespace vel
