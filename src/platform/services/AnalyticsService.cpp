#include "platform/services/AnalyticsService.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/Log.h"

namespace vel {

std::string LocalAnalytics::line(const AnalyticsEvent& event) {
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
    for (const auto& [key, value] : event.fields) fields[key] = value;
    nlohmann::ordered_json j = {{"event", event.name}, {"fields", std::move(fields)}};
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void LocalAnalytics::customEvent(std::string name, AnalyticsFields fields) {
    events_.push_back({std::move(name), std::move(fields)});
    if (file_.empty()) return;

    // One write() of the whole line in append mode: lines never interleave, a crash cuts only the last.
    std::string text = line(events_.back()) + "\n";
    std::string error;
    int fd = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = std::strerror(errno);
    } else {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n != static_cast<ssize_t>(text.size())) error = n < 0 ? std::strerror(errno) : "short write";
        ::close(fd);
    }
    // Events are fire-and-forget: a failure is noted once and the game goes on.
    if (!error.empty() && !failing_)
        Log::warning("Cannot write analytics to " + file_.string() + ": " + error);
    failing_ = !error.empty();
}

}  // namespace vel
