#pragma once
// The debug log: plain lines marking game events, kept in memory so tests and dumps can read them back.
#include <cstddef>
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
    /// The lines kept, oldest first: every line since start or clear(), up to the last
    /// kKeptLines or so (older lines are dropped in a block, so a long session does not grow).
    static const std::vector<LogLine>& lines();
    /// How many lines were written since start or clear(), dropped ones included; a mark taken
    /// from it stays valid when old lines are dropped (see firstKept()).
    static std::size_t written();
    /// The number, counted like written(), of lines()[0].
    static std::size_t firstKept();
    /// Lines kept at most before the oldest half is dropped.
    static constexpr std::size_t kKeptLines = 100000;
    static void clear();
    /// Echo each line to stderr as well. Off by default, so headless runs and tests stay quiet.
    static void setEcho(bool toStderr);
};

}  // namespace vel
