#pragma once
// The text format our tunes are written in (docs/audio.md): a tempo, then tracks of notes with
// pitch names, durations in beats, rests, chords, velocities and repeat blocks.
#include <string>
#include <vector>

#include "platform/DataError.h"

namespace vel {

/// A fault in a note file, with the line it is on (1-based), so a composer can fix it.
class NoteFileError : public DataError {
public:
    NoteFileError(const std::string& file, int line, const std::string& message)
        : DataError(file + ":" + std::to_string(line), "", "", message), line_(line) {}
    int line() const { return line_; }

private:
    int line_;
};

/// One sounding note: when it starts and how long it sounds, in beats from the tune's start.
struct NoteEvent {
    double start = 0;
    double length = 0;  // the sounding part: the written duration times the gate
    int key = 60;       // MIDI key number, 60 = C4
    int velocity = 90;  // 1..127
};

struct NoteTrack {
    std::string name;
    int program = 1;   // General MIDI program as the GM list numbers it, 1..128 (on channel 10: the kit)
    int channel = 1;   // 1..16; 10 is the drum channel
    int volume = 100;  // controller 7
    int pan = 64;      // controller 10, 0 left .. 127 right
    int reverb = 40;   // controller 91
    int chorus = 0;    // controller 93
    double gate = 0.9;
    double lengthBeats = 0;
    int line = 0;                  // where the track begins
    std::vector<NoteEvent> notes;  // in start order
};

struct Tune {
    std::string name;
    double tempo = 120;  // beats per minute
    int beatsPerBar = 4;
    double tailSeconds = 3;  // release and reverb wrapped around to the start when rendered
    double lengthBeats = 0;  // the loop: every track is this long
    std::vector<NoteTrack> tracks;

    double seconds() const { return lengthBeats * 60.0 / tempo; }
    double beatSeconds() const { return 60.0 / tempo; }
};

/// Parses a note file's text; `fileName` names it in errors ("music/title.txt"). Throws NoteFileError.
Tune parseNoteFile(const std::string& text, const std::string& fileName);
/// Reads and parses a file; the tune is named after the file without its extension.
Tune loadNoteFile(const std::string& path, const std::string& shownName);

/// A pitch name ("C4", "F#3", "Bb2", "C-1") as a MIDI key number, or -1 when it is not one.
int pitchFromName(const std::string& name);
/// A drum name of General MIDI's percussion map ("kick", "snare", "hat"...) as a key, or -1.
int drumFromName(const std::string& name);

}  // namespace vel
