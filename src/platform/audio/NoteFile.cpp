/*
 * Turns the text of a note file into a Tune whose notes have a start and length in beats, a key
 * and a velocity. parse() first reads the whole text, applying the header lines and collecting
 * each track's words as tokens; play() then walks each track's tokens, writing repeats out as
 * separate notes. A State carries position, velocity and gate through that walk. Errors leave
 * through fail(), which reports the line held in line_, so line_ has to be set before a check that
 * can fail. Last, the tracks are checked to be equally long and to fill whole bars.
 */
#include "platform/audio/NoteFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <utility>

namespace vel {

namespace {

// Positions are sums of fractions such as 1/3 that a double cannot hold exactly, so beats are
// compared within this tolerance.
constexpr double kEps = 1e-6;

// Tokens are played after the whole text has been read, so each keeps its line for error messages.
struct Token {
    std::string text;
    int line;
};

struct DrumName {
    const char* name;
    int key;
};

// General MIDI's percussion map, under short names a composer can type.
constexpr DrumName kDrums[] = {
    {"kick2", 35},         {"kick", 36},         {"rim", 37},          {"snare", 38},      {"clap", 39},
    {"snare2", 40},        {"tom-floor-lo", 41}, {"hat", 42},          {"tom-floor", 43},  {"hat-pedal", 44},
    {"tom-lo", 45},        {"ohat", 46},         {"tom-mid", 47},      {"tom-mid-hi", 48}, {"crash", 49},
    {"tom-hi", 50},        {"ride", 51},         {"china", 52},        {"ride-bell", 53},  {"tambourine", 54},
    {"splash", 55},        {"cowbell", 56},      {"crash2", 57},       {"vibraslap", 58},  {"ride2", 59},
    {"bongo-hi", 60},      {"bongo-lo", 61},     {"conga-mute", 62},   {"conga-hi", 63},   {"conga-lo", 64},
    {"timbale-hi", 65},    {"timbale-lo", 66},   {"agogo-hi", 67},     {"agogo-lo", 68},   {"cabasa", 69},
    {"maracas", 70},       {"whistle", 71},      {"whistle-long", 72}, {"guiro", 73},      {"guiro-long", 74},
    {"claves", 75},        {"block-hi", 76},     {"block-lo", 77},     {"cuica-mute", 78}, {"cuica", 79},
    {"triangle-mute", 80}, {"triangle", 81},
};

// Reads a decimal or a single fraction: "3/4" is cut at the slash into 3 and 4 and gives 0.75. The
// parts contain no slash, so the recursion goes one level deep, and an empty part, as in "3/",
// fails.
bool parseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    auto slash = s.find('/');
    if (slash != std::string::npos) {
        // One fraction bar at most ("1/3"): "1/2/3" means nothing, and a long chain of them would
        // recurse once a slash.
        if (s.find('/', slash + 1) != std::string::npos) return false;
        double a = 0, b = 0;
        if (!parseNumber(s.substr(0, slash), a) || !parseNumber(s.substr(slash + 1), b) || b == 0)
            return false;
        out = a / b;
        return true;
    }
    const char* first = s.data();
    const char* last = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(first, last, out);
    // from_chars stops quietly at the first character it cannot use, so the end is checked to
    // refuse "1x". It also accepts "inf" and "nan", which isfinite turns away.
    return ec == std::errc() && ptr == last && std::isfinite(out);
}

// A minus sign is accepted, a plus sign or leading space is not, and a value too large for int
// fails through ec. On "12x" out is already 12 when false is returned, so callers must not use it
// then.
bool parseInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t from = 0;
    while (true) {
        size_t at = s.find(sep, from);
        // Empty pieces are kept: "C4++E4" gives "C4", "" and "E4", and note() then refuses the
        // empty one as a pitch. On the last piece at is npos, and substr simply stops at the end
        // of the text.
        out.push_back(s.substr(from, at - from));
        if (at == std::string::npos) return out;
        from = at + 1;
    }
}

// Good for one file: parse() moves the finished tune out of the object, so it must not be called a
// second time.
class Parser {
public:
    Parser(std::string file) : file_(std::move(file)) {}

    Tune parse(const std::string& text) {
        std::istringstream in(text);
        std::string raw;
        int lineNo = 0;
        bool seenTempo = false;
        while (std::getline(in, raw)) {
            ++lineNo;
            line_ = lineNo;
            if (auto hash = raw.find('#'); hash != std::string::npos) {
                // '#' also writes a sharp: a comment starts at a '#' that begins a word.
                size_t cut = std::string::npos;
                // In "F#3:1 # lead" the first '#' follows a letter and stays, while the second
                // follows a space and starts the comment.
                for (size_t i = 0; i < raw.size(); ++i)
                    if (raw[i] == '#' && (i == 0 || raw[i - 1] == ' ' || raw[i - 1] == '\t')) {
                        cut = i;
                        break;
                    }
                if (cut != std::string::npos) raw.resize(cut);
            }
            std::vector<std::string> words;
            // Extraction treats a carriage return as white space, so files with Windows line ends
            // split into the same words.
            std::istringstream ws(raw);
            for (std::string w; ws >> w;) words.push_back(w);
            if (words.empty()) continue;

            const std::string& head = words[0];
            if (head == "tempo" || head == "bar" || head == "tail") {
                if (!tracks_.empty()) fail(head + " must come before the first track");
                if (words.size() != 2) fail(head + " takes one number");
                double v = 0;
                if (!parseNumber(words[1], v)) fail("\"" + words[1] + "\" is not a number");
                if (head == "tempo") {
                    if (v < 20 || v > 400) fail("tempo must be 20 to 400 beats a minute");
                    tune_.tempo = v;
                    seenTempo = true;
                } else if (head == "bar") {
                    // parseNumber() also lets fractions through, so 7/2 is turned away by the
                    // floor test.
                    if (v < 1 || v > 16 || v != std::floor(v))
                        fail("bar must be a whole number of beats, 1 to 16");
                    tune_.beatsPerBar = static_cast<int>(v);
                } else {
                    if (v < 0 || v > 20) fail("tail must be 0 to 20 seconds");
                    tune_.tailSeconds = v;
                }
            } else if (head == "track") {
                beginTrack(words);
            } else {
                if (tracks_.empty()) fail("notes before the first track line");
                // Words join the latest track whatever line they stand on, so a bar or a repeat
                // may run over several lines.
                for (auto& w : words) tracks_.back().second.push_back({w, lineNo});
            }
        }
        if (!seenTempo) {
            // No single line is at fault, so the error points at the first.
            line_ = 1;
            fail("the file has no tempo line");
        }
        if (tracks_.empty()) {
            line_ = std::max(lineNo, 1);
            fail("the file has no track");
        }
        for (auto& [track, tokens] : tracks_) {
            play(track, tokens);
            tune_.tracks.push_back(std::move(track));
        }
        checkLengths();
        // tune_ is a member, so without the move it would be copied with all its notes.
        return std::move(tune_);
    }

private:
    // A message quotes what it found; a word as long as the whole file keeps only its two ends.
    [[noreturn]] void fail(const std::string& message) const {
        // The shortened form takes about 120 + 5 + 60 = 185 bytes, so a message up to that size is
        // left whole.
        constexpr size_t kHead = 120, kTail = 60;
        if (message.size() <= kHead + kTail + 5) throw NoteFileError(file_, line_, message);
        // In UTF-8 the later bytes of a letter have the form 10xxxxxx. Stepping back over them
        // finds its first byte, so a letter on the cut is left out of the head but kept whole in
        // the tail.
        auto letterStart = [&](size_t at) {  // never cut a letter in two
            while (at > 0 && (static_cast<unsigned char>(message[at]) & 0xC0) == 0x80) --at;
            return at;
        };
        size_t head = letterStart(kHead), tail = letterStart(message.size() - kTail);
        throw NoteFileError(file_, line_, message.substr(0, head) + " ... " + message.substr(tail));
    }

    void beginTrack(const std::vector<std::string>& words) {
        if (words.size() < 2) fail("a track needs a name");
        NoteTrack t;
        t.name = words[1];
        t.line = line_;
        for (auto& [other, tokens] : tracks_)
            if (other.name == t.name) fail("a second track named \"" + t.name + "\"");
        // "track bass program 34 channel 2" has 6 words; without "track" and the name 4 remain,
        // which makes two pairs.
        if ((words.size() - 2) % 2 != 0) fail("track settings come in pairs: name value");
        for (size_t i = 2; i + 1 < words.size(); i += 2) {
            const std::string& key = words[i];
            const std::string& value = words[i + 1];
            double v = 0;
            if (!parseNumber(value, v)) fail("track setting " + key + ": \"" + value + "\" is not a number");
            auto whole = [&](int lo, int hi) {
                // The range is tested on the double before the cast, since converting a value too
                // large for int is undefined.
                if (v != std::floor(v) || v < lo || v > hi)
                    fail("track setting " + key + " must be a whole number " + std::to_string(lo) + " to " +
                         std::to_string(hi));
                return static_cast<int>(v);
            };
            if (key == "program")
                t.program = whole(1, 128);
            else if (key == "channel")
                t.channel = whole(1, 16);
            else if (key == "volume")
                t.volume = whole(0, 127);
            else if (key == "pan")
                t.pan = whole(0, 127);
            else if (key == "reverb")
                t.reverb = whole(0, 127);
            else if (key == "chorus")
                t.chorus = whole(0, 127);
            else if (key == "gate") {
                if (v <= 0 || v > 1) fail("track setting gate must be above 0 and at most 1");
                t.gate = v;
            } else
                fail("unknown track setting \"" + key + "\"");
        }
        // A MIDI channel plays one program at a time. The check waits until all settings are read
        // because channel and program may come in either order, and it also covers tracks that
        // leave them at their defaults.
        for (auto& [other, tokens] : tracks_)
            if (other.channel == t.channel && other.program != t.program)
                fail("track \"" + t.name + "\" shares channel " + std::to_string(t.channel) +
                     " with track \"" + other.name + "\" but asks for another program");
        tracks_.emplace_back(std::move(t), std::vector<Token>{});
    }

    // Nested repeats share one State by reference, so a velocity or gate set inside a repeat stays
    // in force after it.
    struct State {
        double pos = 0;
        double barStart = 0;
        int bar = 1;
        int velocity = 90;
        double gate = 0.9;
        int depth = 0;       // repeats open around the token being played
        long long played = 0;  // tokens played, repeats counted as often as they play
    };
    // Repeats multiply: a few nested ]x64 would make more notes than memory holds, and deep
    // nesting would run the stack out. Real tunes nest two deep and play a few thousand tokens.
    static constexpr int kMaxRepeatDepth = 8;
    static constexpr long long kMaxPlayed = 1000000;
    static constexpr size_t kMaxNotes = 200000;  // chords count note by note

    void play(NoteTrack& track, const std::vector<Token>& tokens) {
        // Each track starts from a fresh State, so velocity and gate do not carry over from the
        // track before, and the limit on played tokens applies to each track separately.
        State s;
        s.gate = track.gate;
        line_ = track.line;
        run(track, tokens, 0, tokens.size(), s);
        double held = s.pos - s.barStart;
        if (held > kEps && held < tune_.beatsPerBar + kEps) {
            // A track may end without a closing bar line, but its last bar must still be full.
            if (std::fabs(held - tune_.beatsPerBar) > kEps) {
                line_ = tokens.empty() ? track.line : tokens.back().line;
                fail("the last bar of track \"" + track.name + "\" holds " + beats(held) + ", expected " +
                     beats(tune_.beatsPerBar));
            }
        }
        track.lengthBeats = s.pos;
        // The sort is stable, so the notes of a chord, which share a start, keep their written
        // order.
        std::stable_sort(track.notes.begin(), track.notes.end(),
                         [](const NoteEvent& a, const NoteEvent& b) { return a.start < b.start; });
    }

    static std::string beats(double b) {
        std::ostringstream o;
        o << b << (std::fabs(b - 1) < kEps ? " beat" : " beats");
        return o.str();
    }

    // Plays tokens [from, to) into the track; repeat blocks are played as many times as they say.
    void run(NoteTrack& track, const std::vector<Token>& tokens, size_t from, size_t to, State& s) {
        // A repeat block is handled by calling run() again on the tokens between its brackets,
        // with the same State.
        for (size_t i = from; i < to; ++i) {
            const Token& tok = tokens[i];
            line_ = tok.line;
            const std::string& w = tok.text;
            // Counts each token as it is reached, settings and opening brackets included. Three
            // nested ]x64 around four notes would play 64 * 64 * 64 * 4 = 1048576 notes, so they
            // are stopped here before memory fills up.
            if (++s.played > kMaxPlayed)
                fail("the repeats play more than " + std::to_string(kMaxPlayed) + " notes, rests and bar lines");
            if (w == "[") {
                if (s.depth >= kMaxRepeatDepth)
                    fail("repeats nested deeper than " + std::to_string(kMaxRepeatDepth));
                // The search ends at to, so an inner repeat cannot be closed by a bracket outside
                // its enclosing block.
                size_t close = matching(tokens, i, to);
                int times = 0;
                line_ = tokens[close].line;
                // matching() has made sure that the token begins with "]x", so substr(2) is the
                // count.
                if (!parseInt(tokens[close].text.substr(2), times) || times < 1 || times > 64)
                    fail("a repeat closes with ]x2 .. ]x64, found \"" + tokens[close].text + "\"");
                ++s.depth;
                // Each pass goes on from where the last one ended: "[ C4:1 ]x3" at the start of a
                // track puts notes at beats 0, 1 and 2.
                for (int k = 0; k < times; ++k) run(track, tokens, i + 1, close, s);
                --s.depth;
                // The loop's own increment then steps past the closing bracket.
                i = close;
            } else if (w.rfind("]", 0) == 0) {
                // The closer of an open repeat is skipped together with its block, so one met here
                // has no partner.
                fail("\"" + w + "\" closes a repeat that was never opened");
            } else if (w == "|") {
                double held = s.pos - s.barStart;
                // A bar line with nothing before it, such as one that opens the track or follows
                // another, is accepted and not counted as a bar. With 4 beats to the bar, three
                // one-beat notes and a bar line give 3 and fail.
                if (held > kEps && std::fabs(held - tune_.beatsPerBar) > kEps)
                    fail("bar " + std::to_string(s.bar) + " of track \"" + track.name + "\" holds " +
                         beats(held) + ", expected " + beats(tune_.beatsPerBar));
                if (held > kEps) ++s.bar;
                // Taking the actual position, not a multiple of the bar length, keeps rounding
                // errors from adding up over many bars.
                s.barStart = s.pos;
            } else if (w[0] == 'v' && w.size() > 1 && std::isdigit(static_cast<unsigned char>(w[1]))) {
                // The digit after the v tells v90 from a drum such as vibraslap, which falls
                // through to note().
                int v = 0;
                if (!parseInt(w.substr(1), v) || v < 1 || v > 127)
                    fail("velocity must be v1 to v127, found \"" + w + "\"");
                s.velocity = v;
            } else if (w[0] == 'g' && w.size() > 1 &&
                       (std::isdigit(static_cast<unsigned char>(w[1])) || w[1] == '.')) {
                // Likewise g.8 is a gate but guiro:1 is a note. Fractions work as well: g1/2 sets
                // 0.5.
                double g = 0;
                if (!parseNumber(w.substr(1), g) || g <= 0 || g > 1)
                    fail("gate must be above 0 and at most 1, found \"" + w + "\"");
                s.gate = g;
            } else {
                note(track, w, s);
            }
        }
    }

    // Returns the index of the bracket that closes the one at open, counting nested pairs. For the
    // tokens "[ [ C4:1 ]x2 ]x3" and open 0 the depth goes 1, 2, 1, 0, and the result is index 4.
    size_t matching(const std::vector<Token>& tokens, size_t open, size_t to) {
        int depth = 0;
        for (size_t j = open; j < to; ++j) {
            if (tokens[j].text == "[")
                ++depth;
            else if (tokens[j].text.rfind("]", 0) == 0) {
                if (tokens[j].text.rfind("]x", 0) != 0) {
                    line_ = tokens[j].line;
                    fail("a repeat closes with ]x and a count, found \"" + tokens[j].text + "\"");
                }
                if (--depth == 0) return j;
            }
        }
        // The error names the line of the opening bracket, since there is no closing one to point
        // at.
        line_ = tokens[open].line;
        fail("this repeat \"[\" is never closed");
    }

    // PITCH[+PITCH...]:DURATION[@VELOCITY], or r:DURATION for a rest.
    void note(NoteTrack& track, const std::string& w, State& s) {
        // With a gate of 0.9, "C4+E4:1/2@100" becomes the pitches "C4+E4", the duration 0.5 and
        // the velocity 100: two notes of 0.45 beats at the same start, after which the position
        // moves on by 0.5.
        auto colon = w.find(':');
        if (colon == std::string::npos || colon == 0)
            fail("\"" + w + "\" is not a note: write it as PITCH:BEATS, like C4:1 or r:0.5");
        std::string pitches = w.substr(0, colon);
        std::string rest = w.substr(colon + 1);
        // An @ velocity replaces this copy alone, so the next word is back at the running
        // velocity.
        int velocity = s.velocity;
        if (auto at = rest.find('@'); at != std::string::npos) {
            if (!parseInt(rest.substr(at + 1), velocity) || velocity < 1 || velocity > 127)
                fail("the velocity in \"" + w + "\" must be @1 to @127");
            // Cuts the velocity off so that only the duration is left to parse.
            rest.resize(at);
        }
        double dur = 0;
        if (!parseNumber(rest, dur) || dur <= 0 || dur > 64)
            fail("the duration in \"" + w + "\" must be a number of beats above 0 (like 1, 0.5 or 1/3)");
        if (pitches != "r") {
            for (const std::string& p : split(pitches, '+')) {
                int key = pitchFromName(p);
                // Pitch names begin with a capital letter and the drum names are in lower case, so
                // the order of the two lookups does not matter.
                if (key < 0) key = drumFromName(p);
                if (key < 0 || key > 127)
                    fail("\"" + p + "\" is not a pitch (like C4, F#3, Bb2) or a drum name");
                // Tested for each note of a chord, because the limit on played tokens counts a
                // chord as one.
                if (track.notes.size() >= kMaxNotes)
                    fail("a track holds more than " + std::to_string(kMaxNotes) + " notes");
                // The gate shortens only the sounding part; the position advances by the full
                // duration, so the next note still starts on its beat.
                track.notes.push_back({s.pos, dur * s.gate, key, velocity});
            }
        }
        s.pos += dur;
    }

    void checkLengths() {
        // There is a first track, because parse() has already refused a file without one.
        const NoteTrack& first = tune_.tracks.front();
        for (const NoteTrack& t : tune_.tracks) {
            if (std::fabs(t.lengthBeats - first.lengthBeats) > kEps) {
                line_ = t.line;
                fail("track \"" + t.name + "\" lasts " + beats(t.lengthBeats) + " but track \"" + first.name +
                     "\" lasts " + beats(first.lengthBeats) + ": every track must loop at the same point");
            }
        }
        if (first.lengthBeats <= kEps) {
            line_ = first.line;
            fail("the tune holds no beats");
        }
        double bars = first.lengthBeats / tune_.beatsPerBar;
        // The loop above has shown the tracks to be equally long, so the first speaks for them
        // all. In 4-beat bars, 32 beats make 8 bars and pass, while 30 make 7.5 and fail.
        if (std::fabs(bars - std::round(bars)) > kEps) {
            line_ = first.line;
            fail("the tune lasts " + beats(first.lengthBeats) + ", not a whole number of " +
                 std::to_string(tune_.beatsPerBar) + "-beat bars, so it cannot loop on a bar line");
        }
        tune_.lengthBeats = first.lengthBeats;
    }

    std::string file_;
    // The line the next error will name. It follows the reading at first, and then the token being
    // played.
    int line_ = 0;
    Tune tune_;
    std::vector<std::pair<NoteTrack, std::vector<Token>>> tracks_;
};

}  // namespace

// Returns the MIDI key number, or -1 if the name is not a pitch. C4 is (4 + 1) * 12 + 0 = 60 and
// Bb2 is 36 + 11 - 1 = 46. A flat may cross into the octave below: Cb4 is 59.
int pitchFromName(const std::string& name) {
    if (name.size() < 2) return -1;
    // Semitones above C, where octaves begin, which is why A and B have the highest values.
    static constexpr int kBase[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    char letter = name[0];
    if (letter < 'A' || letter > 'G') return -1;
    int semis = kBase[letter - 'A'];
    size_t i = 1;
    while (i < name.size() && (name[i] == '#' || name[i] == 'b')) {
        semis += name[i] == '#' ? 1 : -1;
        ++i;
    }
    // i - 1 is the number of sharps and flats read; two at most are allowed.
    if (i - 1 > 2) return -1;
    int octave = 0;
    // A name without an octave, such as "C#", leaves an empty string here, which parseInt()
    // refuses.
    if (!parseInt(name.substr(i), octave) || octave < -1 || octave > 9) return -1;
    int key = (octave + 1) * 12 + semis;
    // The highest octave does not fit whole: G9 is 127 and passes, G#9 would be 128.
    return key >= 0 && key <= 127 ? key : -1;
}

// The match is exact, capitals included. A miss gives -1, as in pitchFromName(), so note() can try
// one after the other.
int drumFromName(const std::string& name) {
    for (const DrumName& d : kDrums)
        if (name == d.name) return d.key;
    return -1;
}

Tune parseNoteFile(const std::string& text, const std::string& fileName) {
    Tune t = Parser(fileName).parse(text);
    // "music/town.txt" gives "town.txt" and then "town". Without a slash find_last_of() returns
    // npos, and npos + 1 wraps to 0, which keeps the whole name.
    std::string base = fileName.substr(fileName.find_last_of('/') + 1);
    t.name = base.substr(0, base.rfind(".txt"));
    return t;
}

Tune loadNoteFile(const std::string& path, const std::string& shownName) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw NoteFileError(shownName, 0, "cannot open the file");
    std::ostringstream s;
    s << in.rdbuf();
    return parseNoteFile(s.str(), shownName);
}

}  // namespace vel
