/*
 * Turns script text into a list of checked commands, so mistakes in form are reported before
 * anything runs. Text is cut into lines, each line into words, and the leading words are matched
 * against a table of command forms; the remaining words are then checked and stored by the rules
 * of the matched form. A mistake is thrown as a ScriptError with its line number from wherever it
 * is found, and only the file reader at the end turns it into a message and a false result. The
 * parsing keeps no state between lines.
 */
#include "app/Script.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Options.h"
#include "platform/Math.h"
#include "platform/Numbers.h"

namespace app {
namespace {

struct Token {
    std::string text;
    // Lets later steps tell "5" from 5: a quoted word never matches a keyword and is refused where
    // a number or a fixed word such as on is needed.
    bool quoted = false;
};

// Carriage return counts as space, so a line from a file with CRLF endings loses it here and not
// in its last word.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits a line into words; a double-quoted word may hold spaces, '#' and the escapes \" and \\.
// `source` receives the line without its comment, trimmed.
std::vector<Token> tokenize(std::string_view line, int n, std::string& source) {
    std::vector<Token> out;
    // end stays just past the last finished word, so the source leaves out trailing spaces and the
    // comment. For tap "Side Top" # go the words are tap and Side Top, and the source is tap "Side
    // Top".
    size_t i = 0, end = 0;
    while (true) {
        while (i < line.size() && isSpace(line[i])) ++i;
        if (i >= line.size() || line[i] == '#') break;
        Token t;
        if (line[i] == '"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // Runs after the test for a closing quote, so an escaped quote is taken as text
                // and does not end the word. A backslash before any other character stays in the
                // word as it is.
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) c = line[i++];
                t.text += c;
            }
            if (!closed) throw ScriptError(n, "a quoted name has no closing \"");
            if (i < line.size() && !isSpace(line[i]) && line[i] != '#')
                throw ScriptError(n, "a closing \" must be followed by a space");
        } else {
            // A # ends an unquoted word even without a space before it: tap A#b yields tap and A.
            // A name that holds # has to be quoted.
            while (i < line.size() && !isSpace(line[i]) && line[i] != '#') {
                if (line[i] == '"') throw ScriptError(n, "a \" may only start a name");
                t.text += line[i++];
            }
        }
        end = i;
        out.push_back(std::move(t));
    }
    size_t begin = 0;
    while (begin < end && isSpace(line[begin])) ++begin;
    source = std::string(line.substr(begin, end - begin));
    return out;
}

// Leaves out as it was when the text is not a whole number or does not fit an int.
bool parseIntText(const std::string& s, int& out) {
    auto v = vel::parseWhole(s, INT32_MIN, INT32_MAX);
    if (v) out = static_cast<int>(*v);
    return v.has_value();
}

// Decimal only, and finite as a float; read straight into a float so "0.1" is the float nearest 0.1.
bool parseFloatText(const std::string& s, float& out) {
    if (!vel::isDecimalText(s)) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

// Writes a limit for an error message in plain digits without an exponent or needless decimals:
// 0.0 becomes 0 and 2.5 becomes 2.5.
std::string shortNumber(double v) {
    char buf[32];
    auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed).ptr;
    return std::string(buf, end);
}

struct CommandForm {
    const char* words;  // the command's keywords, space separated
    Op op;
    const char* usage;
};

// The words column drives the matching and the usage column ends the error messages about
// arguments. A new row also needs its own case in parseLine unless it takes exactly one non-empty
// name, which is what the default case there checks.
const CommandForm kCommandForms[] = {
    {"wait", Op::Wait, "wait SECONDS"},
    {"frames", Op::Frames, "frames N"},
    {"scene", Op::Scene, "scene NAME"},
    {"set pref", Op::SetPref, "set pref KEY VALUE"},
    {"set state", Op::SetState, "set state FIELD VALUE"},
    {"press", Op::Press, "press X Y"},
    {"move", Op::Move, "move X Y"},
    {"release", Op::Release, "release"},
    {"tap", Op::Tap, "tap NAME"},
    {"drag", Op::Drag, "drag NAME X Y"},
    {"click", Op::Click, "click NAME"},
    {"touches", Op::Touches, "touches N"},
    {"key", Op::Key, "key Escape|Back"},
    {"solve", Op::Solve, "solve [N]"},
    {"network", Op::Network, "network on|off"},
    {"mark", Op::Mark, "mark"},
    {"stats", Op::Stats, "stats"},
    {"expect scene", Op::ExpectScene, "expect scene NAME"},
    {"expect pref", Op::ExpectPref, "expect pref KEY VALUE"},
    {"expect state", Op::ExpectState, "expect state FIELD VALUE"},
    {"expect exists", Op::ExpectExists, "expect exists NAME"},
    {"expect missing", Op::ExpectMissing, "expect missing NAME"},
    {"expect active", Op::ExpectActive, "expect active NAME"},
    {"expect inactive", Op::ExpectInactive, "expect inactive NAME"},
    {"expect position", Op::ExpectPosition, "expect position NAME X Y [TOLERANCE]"},
    {"expect angle", Op::ExpectAngle, "expect angle NAME DEGREES [TOLERANCE]"},
    {"expect log", Op::ExpectLog, "expect log TEXT (quote text with spaces)"},
    {"expect event", Op::ExpectEvent, "expect event NAME [FIELD VALUE]..."},
    {"expect sound", Op::ExpectSound, "expect sound CLIP"},
    {"expect overlay", Op::ExpectOverlay, "expect overlay none|dialog|video|leaderboard [TEXT]"},
    {"screenshot", Op::Screenshot, "screenshot FILE"},
    {"dump", Op::Dump, "dump FILE"},
};

// How many leading words a command form's keywords take, or 0 when the tokens do not start with them.
size_t matchKeywords(const CommandForm& s, const std::vector<Token>& t) {
    std::string_view w = s.words;
    size_t k = 0;
    while (!w.empty()) {
        size_t sp = w.find(' ');
        std::string_view word = w.substr(0, sp);
        // Running out of words counts as no match, so a lone expect matches none of the two-word
        // forms.
        if (k >= t.size() || t[k].quoted || t[k].text != word) return 0;
        ++k;
        // Steps to the next keyword. For expect scene the first pass leaves scene, the second
        // leaves nothing, and the result is 2.
        w = sp == std::string_view::npos ? std::string_view() : w.substr(sp + 1);
    }
    return k;
}

}  // namespace

// The order of the attempts decides the type: 5 becomes an int, 5.0 a float, and a whole number
// too large for an int is still tried as a float. What fits none of these stays a string, as does
// true when allowBool is false.
ScriptValue parseValue(const std::string& text, bool quoted, bool allowBool) {
    if (quoted) return text;
    if (allowBool && text == "true") return true;
    if (allowBool && text == "false") return false;
    int i = 0;
    if (parseIntText(text, i)) return i;
    float f = 0;
    if (parseFloatText(text, f)) return f;
    return text;
}

// Puts the type first because the digits alone can be the same: int 1 and float 1 would otherwise
// read alike in a message.
std::string describeValue(const ScriptValue& v) {
    if (auto* b = std::get_if<bool>(&v)) return std::string("bool ") + (*b ? "true" : "false");
    if (auto* i = std::get_if<int>(&v)) return "int " + std::to_string(*i);
    if (auto* f = std::get_if<float>(&v)) {
        char buf[32];
        auto end = std::to_chars(buf, buf + sizeof buf, *f).ptr;
        return "float " + std::string(buf, end);
    }
    return "string \"" + std::get<std::string>(v) + "\"";
}

// Returns false for a blank or comment-only line and throws ScriptError for a bad one. In both
// cases out is untouched, since the command is built in a local and moved out at the end.
bool parseLine(std::string_view text, int n, Command& out) {
    std::string source;
    std::vector<Token> t = tokenize(text, n, source);
    if (t.empty()) return false;

    const CommandForm* form = nullptr;
    size_t k = 0;
    for (const CommandForm& s : kCommandForms) {
        size_t m = matchKeywords(s, t);
        // Keeps the form with the most matching keywords, so a longer form would win over a
        // shorter one that it starts with, whatever their order in the table.
        if (m > k) {
            form = &s;
            k = m;
        }
    }
    if (!form) {
        // The first word alone is valid here, so the message adds the second: expect foo is
        // reported as "expect foo", and a bare set as "set" alone.
        if (!t[0].quoted && (t[0].text == "set" || t[0].text == "expect")) {
            std::string what = t.size() > 1 ? "\"" + t[0].text + " " + t[1].text + "\"" : "\"" + t[0].text + "\" alone";
            throw ScriptError(n, "unknown command " + what);
        }
        throw ScriptError(n, "unknown command \"" + t[0].text + "\"");
    }
    // Only the arguments remain, so a[0] is the first word after the keywords and the counts in
    // messages leave the keywords out.
    std::vector<Token> a(t.begin() + static_cast<long>(k), t.end());
    auto bad = [&](const std::string& why) -> ScriptError {
        return ScriptError(n, why + " (usage: " + form->usage + ")");
    };
    // Has to come before number, wholeNumber and name, which index the arguments without checking
    // that they exist. Cases with optional arguments test a.size() themselves instead.
    auto need = [&](size_t count) {
        if (a.size() != count)
            throw bad(count == 0 ? "takes no arguments" : "needs " + std::to_string(count) + " argument" +
                                                              (count > 1 ? "s" : "") + ", has " +
                                                              std::to_string(a.size()));
    };
    // A number within [lo, hi]; world points and distances stay inside the physics world's range.
    auto number = [&](size_t i, const char* what, float lo = -vel::kWorldLimit, float hi = vel::kWorldLimit) {
        if (a[i].quoted || !vel::isDecimalText(a[i].text))
            throw bad(std::string(what) + " must be a number, is \"" + a[i].text + "\"");
        // Read as a double with a very wide range, so the limits are compared before rounding to
        // float; a value just above hi cannot round down onto it and pass.
        auto d = vel::parseDecimal(a[i].text, -1e300, 1e300);
        // A lower limit of 0 gets a plainer message: wait -1 says that SECONDS must not be
        // negative instead of quoting the range.
        if (d && lo == 0 && *d < 0) throw bad(std::string(what) + " must not be negative");
        if (!d || *d < lo || *d > hi)
            throw bad(std::string(what) + " must be a number from " + shortNumber(lo) + " to " + shortNumber(hi) +
                      ", is \"" + a[i].text + "\"");
        float f = 0;
        if (!parseFloatText(a[i].text, f)) f = static_cast<float>(*d);  // too small for a float: 0 or nearly
        return f;
    };
    auto wholeNumber = [&](size_t i, const char* what, int lo, int hi) {
        int v = 0;
        if (a[i].quoted || !parseIntText(a[i].text, v) || v < lo || v > hi)
            throw bad(std::string(what) + " must be a whole number from " + std::to_string(lo) + " to " +
                      std::to_string(hi) + ", is \"" + a[i].text + "\"");
        return v;
    };
    // An empty name can only come from a pair of quotes with nothing between them.
    auto name = [&](size_t i) {
        if (a[i].text.empty()) throw bad("the name is empty");
        return a[i].text;
    };

    Command c;
    c.op = form->op;
    c.line = n;
    c.source = source;
    switch (c.op) {
        case Op::Wait: {
            need(1);
            c.seconds = number(0, "SECONDS", 0, static_cast<float>(kMaxSeconds));
            break;
        }
        case Op::Frames:
            need(1);
            c.count = wholeNumber(0, "N", 0, 100000000);
            break;
        case Op::Touches:
            need(1);
            c.count = wholeNumber(0, "N", 0, 10);
            break;
        case Op::Key:
            need(1);
            if (a[0].quoted || (a[0].text != "Escape" && a[0].text != "Back"))
                throw bad("the key must be Escape or Back, is \"" + a[0].text + "\"");
            c.name = a[0].text;
            break;
        case Op::Solve:
            if (a.size() > 1) throw bad("needs at most 1 argument, has " + std::to_string(a.size()));
            // solve without a number means one; an explicit 0 is refused.
            c.count = a.empty() ? 1 : wholeNumber(0, "N", 1, 100);
            break;
        case Op::Release:
        case Op::Mark:
        case Op::Stats:
            need(0);
            break;
        case Op::Press:
        case Op::Move:
            need(2);
            c.x = number(0, "X");
            c.y = number(1, "Y");
            break;
        case Op::Drag:
            need(3);
            c.name = name(0);
            c.x = number(1, "X");
            c.y = number(2, "Y");
            break;
        case Op::SetPref:
        case Op::ExpectPref:
        case Op::SetState:
        case Op::ExpectState: {
            need(2);
            c.name = name(0);
            // Only state fields can hold a bool. With set pref KEY true the value is the string
            // true.
            bool state = c.op == Op::SetState || c.op == Op::ExpectState;
            c.value = parseValue(a[1].text, a[1].quoted, state);
            // Written as a number but no float holds it: never quietly a string instead.
            if (!a[1].quoted && std::holds_alternative<std::string>(c.value) && vel::isDecimalText(a[1].text))
                throw bad("VALUE \"" + a[1].text + "\" is a number out of range (a float is at most about 3.4e38)");
            break;
        }
        case Op::ExpectPosition:
            if (a.size() != 3 && a.size() != 4) throw bad("needs 3 or 4 arguments, has " + std::to_string(a.size()));
            c.name = name(0);
            c.x = number(1, "X");
            c.y = number(2, "Y");
            // Set first, then replaced when the fourth argument is given.
            c.tolerance = kDefaultPositionTolerance;
            if (a.size() == 4) c.tolerance = number(3, "TOLERANCE", 0, vel::kWorldLimit);
            break;
        case Op::ExpectAngle:
            if (a.size() != 2 && a.size() != 3) throw bad("needs 2 or 3 arguments, has " + std::to_string(a.size()));
            c.name = name(0);
            c.x = number(1, "DEGREES");
            c.tolerance = kDefaultAngleTolerance;
            if (a.size() == 3) {
                c.tolerance = number(2, "TOLERANCE");
                if (c.tolerance < 0) throw bad("TOLERANCE must not be negative");
            }
            break;
        case Op::ExpectEvent:
            // One name plus pairs makes an odd count, which also keeps a[i + 1] in range in the
            // loop below. For expect event win level 3 there are three arguments and one field,
            // level with 3.
            if (a.empty() || a.size() % 2 == 0) throw bad("needs an event name and FIELD VALUE pairs");
            c.name = name(0);
            for (size_t i = 1; i < a.size(); i += 2) {
                int v = 0;
                if (a[i + 1].quoted || !parseIntText(a[i + 1].text, v))
                    throw bad("the value of field \"" + a[i].text + "\" must be a whole number, is \"" +
                              a[i + 1].text + "\"");
                c.fields.push_back({a[i].text, v});
            }
            break;
        case Op::Network:
            need(1);
            if (a[0].quoted || (a[0].text != "on" && a[0].text != "off"))
                throw bad("the network is on or off, not \"" + a[0].text + "\"");
            // Stored as 1 for on and 0 for off.
            c.count = a[0].text == "on";
            break;
        case Op::ExpectOverlay:
            if (a.empty() || a.size() > 2) throw bad("needs 1 or 2 arguments, has " + std::to_string(a.size()));
            if (a[0].quoted || (a[0].text != "none" && a[0].text != "dialog" && a[0].text != "video" &&
                                a[0].text != "leaderboard"))
                throw bad("the overlay is none, dialog, video or leaderboard, not \"" + a[0].text + "\"");
            if (a[0].text == "none" && a.size() == 2) throw bad("no overlay has no text");
            if (a.size() == 2 && a[1].text.empty()) throw bad("the text is empty");
            c.name = a[0].text;
            // An empty string means that no text was given; the check above refuses an explicit
            // empty text, so the two cannot be confused.
            c.value = a.size() == 2 ? a[1].text : std::string();
            break;
        case Op::ExpectLog:
            need(1);
            if (a[0].text.empty()) throw bad("the text is empty");
            c.name = a[0].text;
            break;
        // Scene, tap, click, screenshot, dump and the expectations without a case of their own end
        // here. An Op added without a case does too, and would accept a single name.
        default:  // one name or file
            need(1);
            c.name = name(0);
            break;
    }
    out = std::move(c);
    return true;
}

// The first bad line throws out of the whole parse, so no partial list is returned.
std::vector<Command> parseScript(std::string_view text) {
    std::vector<Command> out;
    int n = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        // Counts blank and comment lines too, so the number matches what an editor shows.
        ++n;
        Command c;
        if (parseLine(line, n, c)) out.push_back(std::move(c));
        // Needed before the next step: npos + 1 wraps to 0 and would start the text over without
        // end.
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    return out;
}

// On failure sets error and leaves out as it was; on success error is not touched.
bool readScript(const std::string& file, std::vector<Command>& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    std::error_code ec;
    // Opening alone is not enough, because on some platforms a directory opens as a stream. The
    // error_code form keeps the file check from throwing.
    if (!in || !std::filesystem::is_regular_file(file, ec)) {
        error = "cannot read the script " + file;
        return false;
    }
    std::ostringstream text;
    // An empty file inserts nothing and sets the fail bit of text, which does no harm: str() is
    // then empty and gives a script without commands.
    text << in.rdbuf();
    try {
        out = parseScript(text.str());
    } catch (const ScriptError& e) {
        // Gives messages the form file:line: reason, with the line number that parseScript
        // counted.
        error = file + ":" + std::to_string(e.line()) + ": " + e.reason();
        return false;
    }
    return true;
}

}  // namespace app
