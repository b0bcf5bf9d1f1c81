#include "platform/Log.h"

#include <cstdio>

namespace vel {
namespace {

struct LogState {
    std::vector<LogLine> lines;
    bool echo = false;
};

LogState& state() {
    static LogState s;
    return s;
}

void add(LogLevel level, std::string_view text) {
    LogState& s = state();
    s.lines.push_back({level, std::string(text)});
    if (s.echo) {
        std::fprintf(stderr, "%s%.*s\n", level == LogLevel::Warning ? "warning: " : "",
                     static_cast<int>(text.size()), text.data());
    }
}

}  // namespace

void Log::debug(std::string_view text) {
    add(LogLevel::Debug, text);
}
void Log::warning(std::string_view text) {
    add(LogLevel::Warning, text);
}
const std::vector<LogLine>& Log::lines() {
    return state().lines;
}
void Log::clear() {
    state().lines.clear();
}
void Log::setEcho(bool toStderr) {
    state().echo = toStderr;
}

}  // namespace vel
