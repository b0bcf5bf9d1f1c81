#pragma once
// A scene object's sound: a clip it can play from the start, stop, loop and mute. Enabling the
// component (or activating its object) plays it when playOnAwake is set; disabling it stops it.
#include "platform/Component.h"
#include "platform/Refs.h"
#include "platform/audio/Audio.h"

namespace vel {

class AudioSource final : public Behaviour {
public:
    ClipRef clip;
    bool loop = false;
    bool mute = false;  // a muted source keeps playing, silently
    bool playOnAwake = true;
    float volume = 1;

    static void describe(Describe<AudioSource>& d) {
        d.field("clip", &AudioSource::clip);
        d.field("loop", &AudioSource::loop);
        d.field("mute", &AudioSource::mute);
        d.field("playOnAwake", &AudioSource::playOnAwake);
        d.field("volume", &AudioSource::volume);
        d.operation("Play", &AudioSource::play);
        d.operation("Stop", &AudioSource::stop);
    }

    /// Plays the clip from its start, restarting it if it plays.
    void play();
    void stop();
    bool isPlaying() const;

    // Behaviours may also write the fields directly; the change reaches the speaker by the end of
    // the frame, and at once through these.
    void setClip(const ClipRef& c);
    void setMute(bool m);
    void setLoop(bool l);
    void setVolume(float v);

    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    void sync();
    SoundSource source_;
};

}  // namespace vel
