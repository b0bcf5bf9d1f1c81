#pragma once
// The real audio device: SDL2_mixer. Effects are mixer chunks made from the clips our synthesizer
// rendered at start-up; tunes stream from the build's music folder (NAME.ogg), one at a time.
// One listener: a one-shot's point does not pan.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/audio/Audio.h"

namespace vel {

class ClipLibrary;

class SdlAudio final : public AudioDevice {
public:
    /// Opens the audio output (44100 Hz stereo) and turns every effect into a chunk. On failure
    /// ok() is false, error() says why, and the device stays silent. `clips` must outlive it.
    SdlAudio(const ClipLibrary& clips, std::filesystem::path musicDir);
    ~SdlAudio() override;
    bool ok() const;
    const std::string& error() const;

    void playOneShot(const std::string& clip, Vec3 point, float volume) override;
    SourceId createSource() override;
    void releaseSource(SourceId id) override;
    void configure(SourceId id, const SourceSettings& settings) override;
    void play(SourceId id) override;
    void stop(SourceId id) override;
    bool isPlaying(SourceId id) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vel
