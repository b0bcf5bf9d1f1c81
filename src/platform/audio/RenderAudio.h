#pragma once
// Writes every clip the game has as a WAV file, so they can be listened to and measured
// (tools/measure_audio.py) outside the game: `vellinor --render-audio DIR`.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vel {

/// Writes OUT/sounds/NAME.wav for every effect (synthesized from dataDir/sounds) and
/// OUT/music/NAME.wav for every tune (decoded from musicDir/NAME.ogg, the build's rendering).
/// Returns 0, or 1 after saying on stderr what failed (the other files are still written).
int renderAudioTo(const std::string& dataDir, const std::string& musicDir, const std::string& outDir);

/// Writes 16-bit PCM as a WAV file; false when the file cannot be written.
bool writeWav(const std::filesystem::path& path, const std::vector<int16_t>& interleaved, int channels,
              int sampleRate);

/// Decodes an Ogg Vorbis file into 16-bit interleaved samples; false (with `error`) on failure.
bool decodeOgg(const std::filesystem::path& path, std::vector<int16_t>& out, int& channels, int& sampleRate,
               std::string& error);

}  // namespace vel
