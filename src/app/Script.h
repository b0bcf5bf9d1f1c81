#pragma once
// Runner scripts: one command a line, read and checked completely before anything runs, so a typo
// on the last line is reported without playing the whole script first (docs/automation.md).
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace app {

/// A value written in a script: true/false (where a bool is allowed), an int when the text parses as
/// one, else a float, else a string. A quoted value is always a string.
using ScriptValue = std::variant<bool, int, float, std::string>;

enum class Op {
    Wait,
    Frames,
    Scene,
    SetPref,
    SetState,
    Press,
    Move,
    Release,
    Tap,
    Drag,
    Click,
    Touches,
    Key,
    Solve,
    Network,
    Mark,
    ExpectScene,
    ExpectPref,
    ExpectState,
    ExpectExists,
    ExpectMissing,
    ExpectActive,
    ExpectInactive,
    ExpectPosition,
    ExpectAngle,
    ExpectLog,
    ExpectEvent,
    ExpectSound,
    ExpectOverlay,
    Screenshot,
    Dump,
};

struct EventField {
    std::string name;
    int value = 0;
};

/// One checked script line. Only the members its operation uses are filled.
struct Command {
    Op op = Op::Mark;
    int line = 0;
    std::string source;  // the line as written, without its comment, for reports
    std::string name;    // scene, object, button, pref key, state field, log text, clip, event, overlay kind or file
    ScriptValue value;   // set/expect pref and state; the text of expect overlay ("" for none)
    float x = 0, y = 0;  // a world point
    float tolerance = 0;
    double seconds = 0;
    int count = 0;  // frames, touches, the solution's number (from 1), network on (1) or off (0)
    std::vector<EventField> fields;

    bool isExpectation() const { return op >= Op::ExpectScene && op <= Op::ExpectOverlay; }
};

/// A line that is not a valid command: names the line.
class ScriptError : public std::runtime_error {
public:
    ScriptError(int line, const std::string& reason)
        : std::runtime_error("line " + std::to_string(line) + ": " + reason), line_(line), reason_(reason) {}
    int line() const { return line_; }
    /// What is wrong, without the line number.
    const std::string& reason() const { return reason_; }

private:
    int line_;
    std::string reason_;
};

/// Default distance for `expect position` without a tolerance, in world units.
constexpr float kDefaultPositionTolerance = 0.001f;
/// Default difference for `expect angle` without a tolerance, in degrees.
constexpr float kDefaultAngleTolerance = 0.01f;

/// Checks every line of a script and returns its commands; throws ScriptError at the first bad line.
std::vector<Command> parseScript(std::string_view text);
/// Parses one line; returns false for a blank or comment-only line. Throws ScriptError.
bool parseLine(std::string_view text, int lineNumber, Command& out);

/// Reads a value as a script does; `allowBool` turns true/false into a bool instead of a string.
ScriptValue parseValue(const std::string& text, bool quoted, bool allowBool);
/// The value as a reader would write it, with its type: int 3, float 0.5, bool true, string "x".
std::string describeValue(const ScriptValue& v);

}  // namespace app
