/*
 * Copies the component's public fields into its SoundSource, which passes on just the values that
 * differ.
 */
#include "platform/audio/AudioSource.h"

namespace vel {

void AudioSource::sync() {
    source_.setClip(clip.name);
    source_.setLoop(loop);
    source_.setMute(mute);
    source_.setVolume(volume);
}

void AudioSource::play() {
    // Fields written directly since the last update must arrive before the clip starts, or the old
    // clip would play.
    sync();
    source_.play();
}

void AudioSource::stop() {
    source_.stop();
}

bool AudioSource::isPlaying() const {
    return source_.isPlaying();
}

void AudioSource::setClip(const ClipRef& c) {
    clip = c;
    sync();
}
void AudioSource::setMute(bool m) {
    mute = m;
    sync();
}
void AudioSource::setLoop(bool l) {
    loop = l;
    sync();
}
void AudioSource::setVolume(float v) {
    volume = v;
    sync();
}

void AudioSource::onEnable() {
    // Checked here so that an object without a clip attaches no source.
    if (playOnAwake && !clip.empty()) play();
}

void AudioSource::onDisable() {
    source_.stop();
}

void AudioSource::update() {
    sync();
}

}  // namespace vel
