/*
 * Exports the clip library as WAV files. renderAudioTo loads the clips, hands the effects' samples
 * straight to writeWav, and runs each tune through decodeOgg first. Both kinds meet as interleaved
 * 16-bit samples, with the channel count and rate travelling beside them because the samples alone
 * don't tell. A clip that fails is counted and passed over, and that count decides the return
 * value.
 */
#include "platform/audio/RenderAudio.h"

#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <fstream>
#include <iostream>

#include "platform/DataError.h"
#include "platform/audio/ClipLibrary.h"

namespace vel {

namespace fs = std::filesystem;

namespace {
// Low byte first whatever the host's byte order, as WAV requires: 0x1234 goes out as 34 12.
void put16(std::ostream& o, uint16_t v) {
    char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    o.write(b, 2);
}
void put32(std::ostream& o, uint32_t v) {
    put16(o, static_cast<uint16_t>(v & 0xffff));
    put16(o, static_cast<uint16_t>(v >> 16));
}
}  // namespace

bool writeWav(const fs::path& path, const std::vector<int16_t>& interleaved, int channels, int sampleRate) {
    std::ofstream o(path, std::ios::binary);
    if (!o) return false;
    uint32_t bytes = static_cast<uint32_t>(interleaved.size() * 2);
    o.write("RIFF", 4);
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of format chunk, 8 of
    // data header, then the samples.
    put32(o, 36 + bytes);
    o.write("WAVEfmt ", 8);
    put32(o, 16);
    put16(o, 1);  // PCM
    put16(o, static_cast<uint16_t>(channels));
    put32(o, static_cast<uint32_t>(sampleRate));
    // Bytes per second here, bytes per frame in the next field: stereo at 44100 Hz gives 176400
    // and 4.
    put32(o, static_cast<uint32_t>(sampleRate * channels * 2));
    put16(o, static_cast<uint16_t>(channels * 2));
    put16(o, 16);
    o.write("data", 4);
    put32(o, bytes);
    for (int16_t s : interleaved) put16(o, static_cast<uint16_t>(s));
    return static_cast<bool>(o);
}

bool decodeOgg(const fs::path& path, std::vector<int16_t>& out, int& channels, int& sampleRate,
               std::string& error) {
    OggVorbis_File vf;
    if (ov_fopen(path.string().c_str(), &vf) != 0) {
        error = "cannot read " + path.string() + " as Ogg Vorbis";
        return false;
    }
    vorbis_info* info = ov_info(&vf, -1);
    channels = info->channels;
    sampleRate = static_cast<int>(info->rate);
    out.clear();
    char buffer[16384];
    int section = 0;
    while (true) {
        // The arguments ask for little-endian, 2-byte, signed samples. The result counts bytes, so
        // 4096 means 2048 samples; 0 is the end of the stream.
        long got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section);
        if (got == 0) break;
        // Samples decoded before the damage stay in `out`, so a caller must ignore them when this
        // returns false.
        if (got < 0) {
            error = "a damaged stream in " + path.string();
            ov_clear(&vf);
            return false;
        }
        const int16_t* s = reinterpret_cast<const int16_t*>(buffer);
        out.insert(out.end(), s, s + got / 2);
    }
    ov_clear(&vf);
    return true;
}

int renderAudioTo(const std::string& dataDir, const std::string& musicDir, const std::string& outDir) {
    ClipLibrary clips;
    try {
        clips.load(dataDir);
    } catch (const DataError& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    // Passing `ec` keeps these calls from throwing on a file system error; a folder that could not
    // be made shows up below as failed writes.
    std::error_code ec;
    fs::create_directories(fs::path(outDir) / "sounds", ec);
    fs::create_directories(fs::path(outDir) / "music", ec);
    int failures = 0;
    for (const std::string& name : clips.effectNames()) {
        fs::path to = fs::path(outDir) / "sounds" / (name + ".wav");
        if (!writeWav(to, clips.effect(name)->pcm16(), 1, SoundClip::kSampleRate)) {
            std::cerr << "cannot write " << to.string() << "\n";
            ++failures;
        }
    }
    for (const std::string& name : clips.tuneNames()) {
        fs::path from = fs::path(musicDir) / (name + ".ogg");
        fs::path to = fs::path(outDir) / "music" / (name + ".wav");
        std::vector<int16_t> pcm;
        int channels = 0, rate = 0;
        std::string error;
        if (!decodeOgg(from, pcm, channels, rate, error)) {
            std::cerr << error << " (build the game to render the music)\n";
            ++failures;
            continue;
        }
        if (!writeWav(to, pcm, channels, rate)) {
            std::cerr << "cannot write " << to.string() << "\n";
            ++failures;
        }
    }
    std::cout << "wrote " << clips.effectNames().size() << " sound effects and " << clips.tuneNames().size()
              << " tunes to " << outDir << (failures ? " with failures" : "") << "\n";
    return failures ? 1 : 0;
}

}  // namespace vel
