#pragma once
// The game's way to the speakers: one-shot clips and long-lived sources, through whichever
// AudioDevice is in use (the SDL mixer in the game, a recording null device in tests and
// headless runs). Clips are named as in data/sounds and data/music. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace vel {

class ClipLibrary;

/// A source on a device; 0 is no source.
using SourceId = uint32_t;

/// What a source plays and how.
struct SourceSettings {
    std::string clip;
    bool loop = false;
    bool mute = false;  // a muted source goes on playing, silently
    float volume = 1;   // 0..1
};

class AudioDevice {
public:
    AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;
    /// A device that goes away while in use is replaced by the silent default.
    virtual ~AudioDevice();

    /// Distinguishes devices over the process's life, even one made at a freed one's address.
    uint64_t serial() const { return serial_; }

    /// Plays a clip once. One listener: the point does not pan or attenuate, it is kept for tests.
    virtual void playOneShot(const std::string& clip, Vec3 point, float volume) = 0;

    virtual SourceId createSource() = 0;
    /// Stops the source and forgets it.
    virtual void releaseSource(SourceId id) = 0;
    /// Mute and volume apply at once; a new clip stops the source; loop applies from the next play.
    virtual void configure(SourceId id, const SourceSettings& settings) = 0;
    /// Plays the source's clip from its start (restarting it if it plays).
    virtual void play(SourceId id) = 0;
    virtual void stop(SourceId id) = 0;
    /// Playing (muted or not) and not yet at the end of a clip that does not loop.
    virtual bool isPlaying(SourceId id) const = 0;

private:
    uint64_t serial_;
};

/// The device in use, for the whole process.
class Audio {
public:
    /// Never null: a silent device that records nothing when no other is in use.
    static AudioDevice& device();
    /// Puts a device in use (the caller keeps owning it); nullptr goes back to the silent default.
    static void use(AudioDevice* device);
    /// A device still alive by its serial, or nullptr.
    static AudioDevice* find(uint64_t serial);

private:
    friend class AudioDevice;
    static void added(AudioDevice* d);
    static void removed(AudioDevice* d);
};

/// A handle on one source: keeps its settings, makes the device's source when first needed and
/// makes it again on the new device when the device in use changes.
class SoundSource {
public:
    SoundSource() = default;
    SoundSource(const SoundSource&) = delete;
    SoundSource& operator=(const SoundSource&) = delete;
    ~SoundSource();

    const SourceSettings& settings() const { return settings_; }
    void setClip(const std::string& clip);
    void setLoop(bool loop);
    void setMute(bool mute);
    void setVolume(float volume);
    void play();
    void stop();
    bool isPlaying() const;

private:
    AudioDevice* attach();
    void pushSettings();
    SourceSettings settings_;
    uint64_t serial_ = 0;
    SourceId id_ = 0;
};

/// One thing a NullAudioDevice was asked to play.
struct PlayedSound {
    std::string clip;
    float volume = 1;
    Vec3 point;
    double time = 0;      // game time of the engine running then (0 without one)
    uint64_t frame = 0;   // its frame count
    SourceId source = 0;  // 0 for a one-shot
    bool loop = false;
    bool mute = false;
};

/// A device without speakers: it records what was played, keeps every source's state and, given
/// a clip library, ends a source that does not loop when its clip's length has passed in real time
/// (as a speaker would: the time scale does not slow sound down).
class NullAudioDevice final : public AudioDevice {
public:
    explicit NullAudioDevice(const ClipLibrary* clips = nullptr) : clips_(clips) {}

    void playOneShot(const std::string& clip, Vec3 point, float volume) override;
    SourceId createSource() override;
    void releaseSource(SourceId id) override;
    void configure(SourceId id, const SourceSettings& settings) override;
    void play(SourceId id) override;
    void stop(SourceId id) override;
    bool isPlaying(SourceId id) const override;

    /// One-shots and source starts, in order.
    const std::vector<PlayedSound>& played() const { return played_; }
    /// How many times a clip was started.
    size_t count(const std::string& clip) const;
    void clear() { played_.clear(); }
    /// A live source's settings, or nullptr.
    const SourceSettings* source(SourceId id) const;
    size_t liveSources() const;

private:
    struct Source {
        SourceId id;
        SourceSettings settings;
        bool playing = false;
        double startedAt = 0;
    };
    Source* find(SourceId id);
    const Source* find(SourceId id) const;

    const ClipLibrary* clips_;
    std::vector<PlayedSound> played_;
    std::vector<Source> sources_;
    SourceId next_ = 1;
};

}  // namespace vel
