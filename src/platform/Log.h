#pragma once
// The debug log: plain lines marking game events, kept in memory so tests and dumps can read them back.
#include <string>
#include <string_view>
#include <vector>

namespace vel {

enum class LogLevel { Debug, Warning };

struct LogLine {
    LogLevel level;
    std::string text;
};

/// Process-wide log. Main thread only, like all game code.
class Log {
public:
    static void debug(std::string_view text);
    static void warning(std::string_view text);
    /// Every line since start or clear(), in order.
    static const std::vector<LogLine>& lines();
    static void clear();
    /// Echo each line to stderr as well. Off by default, so headless runs and tests stay quiet.
    static void setEcho(bool toStderr);
};

}  // namespace vel
