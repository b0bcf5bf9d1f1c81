/*
 * Collects log lines in one process-wide buffer. Both levels go through add(), which trims the
 * buffer when full, stores the line and echoes it if asked. The dropped count plus the buffer's
 * size is the running total, so the two must change together for a line's number to survive
 * trimming.
 */
#include "platform/Log.h"

#include <cstdio>

namespace vel {
namespace {

struct LogState {
    std::vector<LogLine> lines;
    std::size_t dropped = 0;  // lines written before lines[0]
    bool echo = false;
};

LogState& state() {
    static LogState s;
    return s;
}

void add(LogLevel level, std::string_view text) {
    LogState& s = state();
    // Devices log every frame while a level stands stopped: keep the recent past, not all of it.
    if (s.lines.size() >= Log::kKeptLines) {
        // With 100000 lines held, 50000 go and dropped rises by 50000, so written() still gives
        // 100000 until the push below makes it 100001.
        const std::size_t drop = s.lines.size() / 2;
        s.lines.erase(s.lines.begin(), s.lines.begin() + static_cast<std::ptrdiff_t>(drop));
        s.dropped += drop;
    }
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
std::size_t Log::written() {
    return state().dropped + state().lines.size();
}
std::size_t Log::firstKept() {
    return state().dropped;
}
void Log::clear() {
    state().lines.clear();
    state().dropped = 0;
}
void Log::setEcho(bool toStderr) {
    state().echo = toStderr;
}

}  // namespace vel
