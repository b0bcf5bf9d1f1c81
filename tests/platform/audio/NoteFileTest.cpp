// The tune format: durations, rests, chords, velocities, repeats, and errors that name their line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/audio/NoteFile.h"

namespace {

using vel::NoteEvent;
using vel::parseNoteFile;

// Feeds short tune texts to parseNoteFile and checks either the notes that come out or the error
// that is thrown. This helper flattens a track into tuples of start, length, key and velocity, so
// a whole track can be compared at once and in order; starts and lengths are in beats. Bad input
// goes through one parameterized test, whose table gives each text with the line and the words its
// error must carry. Two of those texts are too long to write out and are built in loops.
std::vector<std::tuple<double, double, int, int>> events(const vel::NoteTrack& t) {
    std::vector<std::tuple<double, double, int, int>> out;
    for (const NoteEvent& n : t.notes) out.emplace_back(n.start, n.length, n.key, n.velocity);
    return out;
}

TEST(NoteFileTest, NotesRestsChordsAndVelocitiesLandOnTheirBeats) {
    vel::Tune t = parseNoteFile(R"(# a comment line
tempo 90
bar 4
track lead program 13 channel 2 gate 0.5   # trailing comment
| C4:1 r:0.5 F#3:0.5 v70 Bb2+D3:1 A4:1/2@100 C-1:1/2 |
)",
                                "music/demo.txt");
    // The name is the file's own, without folder or extension.
    EXPECT_EQ(t.name, "demo");
    EXPECT_DOUBLE_EQ(t.tempo, 90);
    ASSERT_EQ(t.tracks.size(), 1u);
    const vel::NoteTrack& lead = t.tracks[0];
    EXPECT_EQ(lead.program, 13);
    EXPECT_EQ(lead.channel, 2);
    EXPECT_DOUBLE_EQ(t.lengthBeats, 4);
    // Tempo is beats a minute: 4 beats at 90 last about 2.67 seconds.
    EXPECT_DOUBLE_EQ(t.seconds(), 4 * 60.0 / 90);
    // The gate shortens what sounds, not where the next note starts.
    EXPECT_THAT(events(lead), ::testing::ElementsAre(
                                  std::make_tuple(0.0, 0.5, 60, 90), std::make_tuple(1.5, 0.25, 54, 90),
                                  std::make_tuple(2.0, 0.5, 46, 70), std::make_tuple(2.0, 0.5, 50, 70),
                                  std::make_tuple(3.0, 0.25, 69, 100), std::make_tuple(3.5, 0.25, 0, 70)));
}

TEST(NoteFileTest, RepeatsNestAndSpanLinesAndDrumsHaveNames) {
    vel::Tune t = parseNoteFile(R"(tempo 120
bar 2
track drums channel 10
[
  | kick:1 [ hat:0.5 ]x2 |
]x3
| snare:2 |
)",
                                "music/d.txt");
    const vel::NoteTrack& d = t.tracks[0];
    // One outer pass is a kick of 1 beat and two hats of 0.5, so 2 beats; three passes and the
    // 2-beat snare make 8. The notes add up likewise: 3 times 3, plus 1, is 10.
    EXPECT_DOUBLE_EQ(t.lengthBeats, 8);
    ASSERT_EQ(d.notes.size(), 10u);
    EXPECT_EQ(d.notes[0].key, 36);  // kick
    EXPECT_EQ(d.notes[1].key, 42);  // closed hat
    EXPECT_EQ(d.notes[3].key, 36);  // the second pass starts on its kick
    EXPECT_DOUBLE_EQ(d.notes[3].start, 2);
    // The last hat of the second pass: 2 for the first pass, 1 for the kick, 0.5 for the hat
    // before it.
    EXPECT_DOUBLE_EQ(d.notes[5].start, 3.5);
    EXPECT_EQ(d.notes[9].key, 38);  // snare
    EXPECT_DOUBLE_EQ(d.notes[9].start, 6);
}

TEST(NoteFileTest, PitchNames) {
    EXPECT_EQ(vel::pitchFromName("C4"), 60);
    EXPECT_EQ(vel::pitchFromName("A4"), 69);
    // The octave number belongs to the letter, before the accidental: Cb4 is one below C4, not a
    // note of octave 4's upper end.
    EXPECT_EQ(vel::pitchFromName("Cb4"), 59);
    EXPECT_EQ(vel::pitchFromName("E#4"), 65);
    EXPECT_EQ(vel::pitchFromName("G9"), 127);
    // G#9 would be 128, one past the highest MIDI key. Names that cannot be read give the same -1.
    EXPECT_EQ(vel::pitchFromName("G#9"), -1);
    EXPECT_EQ(vel::pitchFromName("H4"), -1);
    EXPECT_EQ(vel::pitchFromName("c4"), -1);
    EXPECT_EQ(vel::pitchFromName("C"), -1);
}

const std::string kDeepRepeats = "tempo 100\ntrack a\n" + [] {
    std::string open, close;
    for (int i = 0; i < 60000; ++i) open += "[ ", close += " ]x2";
    return open + "C4:4 |" + close + "\n";
}();

// Each slash of "1/2/2/2..." was once a level of recursion and a copy of the rest of the line.
const std::string kChainedFractions = [] {
    std::string t = "tempo 1";
    for (int i = 0; i < 200000; ++i) t += "/1";
    return t + "\ntrack a\nC4:4\n";
}();

// One row of the error table. The texts are plain pointers; those taken from the two long strings
// stay valid because the strings are constants that live as long as the program.
struct BadFile {
    const char* what;
    const char* text;
    // Counted from 1. A fault in a note names the note's line, an unclosed repeat names the line
    // that opened it, and a total that is wrong for a whole track names the line of its track
    // heading.
    int line;
    const char* message;
};

class NoteFileErrorTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(NoteFileErrorTest, NamesTheFileAndLine) {
    const BadFile& c = GetParam();
    try {
        parseNoteFile(c.text, "music/bad.txt");
        FAIL() << "no error for " << c.what;
    } catch (const vel::NoteFileError& e) {
        EXPECT_EQ(e.line(), c.line) << e.what();
        EXPECT_THAT(e.what(), ::testing::StartsWith("music/bad.txt:" + std::to_string(c.line) + ": "));
        EXPECT_THAT(e.what(), ::testing::HasSubstr(c.message));
        // The chained fraction is a single word of over 400000 characters, so quoting it whole
        // would break this limit.
        EXPECT_LT(std::string(e.what()).size(), 300u);  // a long word is quoted in part
    }
}

// A bar is 4 beats where the text sets none, so 2+1+1+1 is one too many. The six nested x64
// repeats would make 64 to the 6th, about 68.7 billion passes. Three of them around an eight-note
// chord make 262144 times 8, or 2097152 notes. Both cases expect the line of the repeated content,
// 4, not that of a closing bracket.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoteFileErrorTest,
    ::testing::Values(
        BadFile{"unknown pitch", "tempo 100\ntrack a\n| C4:2 H4:2 |\n", 3, "\"H4\" is not a pitch"},
        BadFile{"bar too long", "tempo 100\ntrack a\n| C4:4 |\n| C4:2 D4:1 E4:1 F4:1 |\n", 4,
                "bar 2 of track \"a\" holds 5 beats"},
        BadFile{"short last bar", "tempo 100\ntrack a\n| C4:4 |\nC4:3\n", 4, "last bar"},
        BadFile{"no duration", "tempo 100\ntrack a\nC4\n", 3, "PITCH:BEATS"},
        BadFile{"zero duration", "tempo 100\ntrack a\nC4:0 r:4\n", 3, "duration"},
        BadFile{"velocity", "tempo 100\ntrack a\nv200 C4:4\n", 3, "v1 to v127"},
        BadFile{"unclosed repeat", "tempo 100\ntrack a\n[ C4:4\n\n", 3, "never closed"},
        BadFile{"stray close", "tempo 100\ntrack a\nC4:4 ]x2\n", 3, "never opened"},
        BadFile{"track lengths", "tempo 100\ntrack a\nC4:4\ntrack b\nC4:8\n", 4, "track \"b\" lasts 8 beats"},
        BadFile{"notes first", "tempo 100\nC4:4\n", 2, "before the first track"},
        BadFile{"no tempo", "track a\nC4:4\n", 1, "no tempo"},
        BadFile{"bad setting", "tempo 100\ntrack a program 300\nC4:4\n", 2, "program must be"},
        BadFile{"unknown setting", "tempo 100\ntrack a colour 3\nC4:4\n", 2, "unknown track setting"},
        BadFile{"not whole bars", "tempo 100\ntrack a\nC4:6\n", 2, "not a whole number"},
        BadFile{"program clash",
                "tempo 100\ntrack a channel 3 program 1\nC4:4\ntrack b channel 3 program 2\nC4:4\n", 4,
                "shares channel 3"},
        // Repeats that multiply past any tune (memory gone) or nest past any (the stack gone).
        BadFile{"repeats that multiply", "tempo 100\ntrack a\n[ [ [ [ [ [\nr:4 |\n]x64 ]x64 ]x64 ]x64 ]x64 ]x64\n", 4,
                "more than 1000000"},
        BadFile{"repeats nested deep", kDeepRepeats.c_str(), 3, "repeats nested deeper than 8"},
        BadFile{"fraction bars chained", kChainedFractions.c_str(), 1, "is not a number"},
        BadFile{"chords that multiply", "tempo 100\ntrack a\n[ [ [\nC4+D4+E4+F4+G4+A4+B4+C5:4 |\n]x64 ]x64 ]x64\n", 4,
                "more than 200000 notes"}));

}  // namespace
