// Renders one of our note files (data/music/NAME.txt) into an Ogg Vorbis loop for the game, at
// build time: FluidSynth plays the notes with the General MIDI soundfont, the release and reverb
// tail is wrapped around onto the start so the loop point has no gap, the loop is normalised to
// one loudness for every tune, and libvorbisenc writes it.
//
//   music_render --soundfont FILE.sf3 [--loudness LUFS] [--quiet] IN.txt OUT.ogg
#include <fluidsynth.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/audio/Loudness.h"
#include "platform/audio/NoteFile.h"

namespace {

// The synth, the beat-to-frame conversion, the loudness measurement and the encoder all use this
// rate; a different one in any of them would shift pitch, tempo or measured level.
constexpr int kRate = 44100;
// Sample peaks stay 2 dB under full scale: the Vorbis coder overshoots a little on transients.
constexpr double kPeakCeiling = 0.794;

// Times are in sample frames from the start of the tune, and channels count from 0.
struct Event {
    int64_t frame;
    int on;  // note-offs (0) before note-ons (1) at the same frame, so a repeated key strikes again
    int channel;
    int key;
    int velocity;
};

struct Rendered {
    std::vector<float> interleaved;  // stereo, one loop long, the tail already wrapped in
    int64_t frames = 0;
};

// FluidSynth's level numbers rise as messages get less serious. Installed for the info and debug
// levels, this drops both; warnings and errors keep FluidSynth's own handler.
void quietLog(int level, const char* message, void*) {
    if (level <= FLUID_WARN) std::fprintf(stderr, "fluidsynth: %s\n", message);
}

// Plays the tune once from start to end of tail, then folds the tail into the loop. Ends the
// process with status 1 if the soundfont can't be loaded.
Rendered render(const vel::Tune& tune, const std::string& soundfont) {
    fluid_set_log_function(FLUID_INFO, quietLog, nullptr);
    fluid_set_log_function(FLUID_DBG, quietLog, nullptr);
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", kRate);
    fluid_settings_setnum(settings, "synth.gain", 0.4);
    fluid_settings_setint(settings, "synth.polyphony", 256);
    fluid_settings_setint(settings, "synth.reverb.active", 1);
    fluid_settings_setint(settings, "synth.chorus.active", 1);
    fluid_settings_setnum(settings, "synth.reverb.room-size", 0.55);
    fluid_settings_setnum(settings, "synth.reverb.damp", 0.45);
    fluid_settings_setnum(settings, "synth.reverb.width", 0.9);
    fluid_settings_setnum(settings, "synth.reverb.level", 0.7);
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    // Only the presets a tune uses are decoded from the compressed soundfont: much faster loads.
    fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (!synth || fluid_synth_sfload(synth, soundfont.c_str(), 1) == FLUID_FAILED) {
        std::cerr << "music_render: cannot load the soundfont " << soundfont << "\n";
        std::exit(1);
    }

    std::vector<Event> events;
    // Kept as a double so that each event is rounded from its own beat and errors don't add up. At
    // 0.5 s a beat this is 22050, and beat 1.5 falls on frame 33075.
    double framesPerBeat = tune.beatSeconds() * kRate;
    for (const vel::NoteTrack& t : tune.tracks) {
        // Channels and programs count from 1 in a tune and from 0 in FluidSynth. The settings
        // below are sent before any audio is rendered, so they hold from frame 0.
        int ch = t.channel - 1;
        fluid_synth_program_change(synth, ch, t.program - 1);
        fluid_synth_cc(synth, ch, 7, t.volume);
        fluid_synth_cc(synth, ch, 10, t.pan);
        fluid_synth_cc(synth, ch, 91, t.reverb);
        fluid_synth_cc(synth, ch, 93, t.chorus);
        for (const vel::NoteEvent& n : t.notes) {
            int64_t on = std::llround(n.start * framesPerBeat);
            // A note lasts at least one frame. With both events on the same frame the sort would
            // put the note-off first, and the note would then never be released.
            int64_t off = std::max<int64_t>(on + 1, std::llround((n.start + n.length) * framesPerBeat));
            events.push_back({on, 1, ch, n.key, n.velocity});
            events.push_back({off, 0, ch, n.key, 0});
        }
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.frame != b.frame ? a.frame < b.frame : a.on < b.on;
    });

    // Must be above zero, as the wrap below takes a remainder by it.
    int64_t loop = std::llround(tune.lengthBeats * framesPerBeat);
    int64_t tail = std::llround(tune.tailSeconds * kRate);
    int64_t total = loop + tail;
    std::vector<float> left(static_cast<size_t>(total)), right(static_cast<size_t>(total));
    // Frames rendered so far; it only moves forward, which is why the events have to be sorted.
    int64_t cursor = 0;
    auto renderTo = [&](int64_t frame) {
        // Keeps an event beyond the end of the tail from writing past the buffers.
        frame = std::min(frame, total);
        while (cursor < frame) {
            // Blocks of at most 4096 frames: a gap of 10000 is rendered as 4096, 4096 and 1808.
            int n = static_cast<int>(std::min<int64_t>(frame - cursor, 4096));
            fluid_synth_write_float(synth, n, left.data(), static_cast<int>(cursor), 1, right.data(),
                                    static_cast<int>(cursor), 1);
            cursor += n;
        }
    };
    // Audio up to an event is rendered before the event is sent, because the synth applies it to
    // whatever is rendered next.
    for (const Event& e : events) {
        renderTo(e.frame);
        if (e.on)
            fluid_synth_noteon(synth, e.channel, e.key, e.velocity);
        else
            fluid_synth_noteoff(synth, e.channel, e.key);
    }
    renderTo(total);
    // The synth refers to the settings, so it is deleted first.
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);

    // What rings on past the loop's end belongs to the next pass's start.
    Rendered out;
    out.frames = loop;
    out.interleaved.resize(static_cast<size_t>(loop) * 2);
    // With a loop of 100 frames and a total of 130, frames 100 to 129 are added onto 0 to 29. A
    // tail longer than the loop wraps round more than once.
    for (int64_t i = 0; i < total; ++i) {
        size_t at = static_cast<size_t>(i % loop) * 2;
        out.interleaved[at] += left[static_cast<size_t>(i)];
        out.interleaved[at + 1] += right[static_cast<size_t>(i)];
    }
    return out;
}

// Scales the loop in place and returns the linear gain used. The offset is removed before
// measuring, so the peak and loudness describe the samples that get scaled. Needs at least one
// frame.
double normalise(Rendered& r, double target) {
    // Some presets leave a small offset; a constant can go without touching the loop seam.
    for (int c = 0; c < 2; ++c) {
        double sum = 0;
        for (int64_t i = 0; i < r.frames; ++i) sum += r.interleaved[static_cast<size_t>(i) * 2 + c];
        float mean = static_cast<float>(sum / static_cast<double>(r.frames));
        for (int64_t i = 0; i < r.frames; ++i) r.interleaved[static_cast<size_t>(i) * 2 + c] -= mean;
    }
    vel::Loudness l = vel::measureLoudness(r.interleaved.data(), static_cast<size_t>(r.frames), 2, kRate);
    // From -25 to a target of -19 is 6 dB, a factor of about 1.995.
    double gain = std::pow(10.0, (target - l.integrated) / 20.0);
    // The ceiling wins over the target: a peak of 0.5 times 1.995 would reach 0.998, so the gain
    // drops to 0.794 / 0.5 = 1.588 and the tune stays quieter than asked.
    if (l.peak * gain > kPeakCeiling) gain = kPeakCeiling / l.peak;
    for (float& s : r.interleaved) s = static_cast<float>(s * gain);
    return gain;
}

bool encode(const Rendered& r, const std::string& name, const std::filesystem::path& outPath) {
    // Written beside the target and renamed, so a broken run never leaves a file that looks done.
    std::filesystem::path tmp = outPath;
    // Appended to the full name, so the temporary file sits in the same folder and the rename
    // doesn't cross file systems.
    tmp += ".part";
    FILE* f = std::fopen(tmp.string().c_str(), "wb");
    if (!f) return false;

    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 2, kRate, 0.4f) != 0) return false;
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", name.c_str());
    // SDL_mixer reads these and loops on the exact sample.
    vorbis_comment_add_tag(&vc, "LOOPSTART", "0");
    // Counted in frames, not in floats, which are twice as many.
    vorbis_comment_add_tag(&vc, "LOOPLENGTH", std::to_string(r.frames).c_str());
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x56454c4e);  // a fixed serial: the same tune gives the same bytes

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&vd, &vc, &header, &headerComment, &headerCode);
    // A Vorbis stream must open with these three packets in this order. The flush below closes
    // their last page, so audio data starts on a new one.
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &headerComment);
    ogg_stream_packetin(&os, &headerCode);
    ogg_page og;
    bool ok = true;
    // Once a write fails, ok stays false and later writes are skipped; the result is checked after
    // cleanup.
    auto writePage = [&](const ogg_page& p) {
        ok = ok && std::fwrite(p.header, 1, static_cast<size_t>(p.header_len), f) ==
                       static_cast<size_t>(p.header_len);
        ok = ok &&
             std::fwrite(p.body, 1, static_cast<size_t>(p.body_len), f) == static_cast<size_t>(p.body_len);
    };
    while (ogg_stream_flush(&os, &og) != 0) writePage(og);

    int64_t done = 0;
    bool eos = false;
    // Each pass feeds up to 4096 frames and drains the packets that are ready. When none are left,
    // the zero-length write marks the end, and the loop stops on the page that carries the
    // end-of-stream flag.
    while (!eos) {
        int64_t n = std::min<int64_t>(4096, r.frames - done);
        if (n > 0) {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (int64_t i = 0; i < n; ++i) {
                buf[0][i] = r.interleaved[static_cast<size_t>(done + i) * 2];
                buf[1][i] = r.interleaved[static_cast<size_t>(done + i) * 2 + 1];
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        } else {
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            // No packet is taken here because the bitrate manager hands them out below.
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0) {
                    writePage(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
    }
    // The block and the DSP state depend on the info structure, so that is cleared last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    // fclose stands first so that it runs even after a failed write; buffered data can also fail
    // to reach the disk at this point.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) return false;
    std::error_code ec;
    // Reached only with a complete file, so a failed write leaves any earlier output as it was.
    // The error code form returns failure instead of throwing.
    std::filesystem::rename(tmp, outPath, ec);
    return !ec;
}

}  // namespace

// Exit status is 2 for wrong usage and 1 when the notes, the soundfont or the output file fail.
int main(int argc, char** argv) {
    std::string soundfont, in, out;
    double loudness = -19;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--soundfont" && i + 1 < argc)
            soundfont = argv[++i];
        else if (a == "--loudness" && i + 1 < argc)
            loudness = std::atof(argv[++i]);
        else if (a == "--quiet")
            quiet = true;
        else if (in.empty())
            in = a;
        else if (out.empty())
            out = a;
        else {
            std::cerr
                << "usage: music_render --soundfont FILE.sf3 [--loudness LUFS] [--quiet] IN.txt OUT.ogg\n";
            return 2;
        }
    }
    if (soundfont.empty() || in.empty() || out.empty()) {
        std::cerr << "usage: music_render --soundfont FILE.sf3 [--loudness LUFS] [--quiet] IN.txt OUT.ogg\n";
        return 2;
    }
    std::filesystem::path inPath(in);
    vel::Tune tune;
    try {
        tune = vel::loadNoteFile(in, "music/" + inPath.filename().string());
    } catch (const vel::DataError& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    Rendered r = render(tune, soundfont);
    double gain = normalise(r, loudness);
    if (!encode(r, tune.name, out)) {
        std::cerr << "music_render: cannot write " << out << "\n";
        return 1;
    }
    if (!quiet) {
        // Measured again after scaling, since the peak ceiling may have kept the tune below its
        // target. These figures describe the samples before Vorbis coding.
        vel::Loudness l = vel::measureLoudness(r.interleaved.data(), static_cast<size_t>(r.frames), 2, kRate);
        std::printf("%s: %.1f s loop, %zu tracks, gain %.2f, %.1f LUFS-ish, peak %.1f dBFS\n",
                    tune.name.c_str(), tune.seconds(), tune.tracks.size(), gain, l.integrated, l.peakDb());
    }
    return 0;
}
