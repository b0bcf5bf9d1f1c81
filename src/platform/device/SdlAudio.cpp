/*
 * Plays effects and tunes through SDL_mixer, keeping sources apart from the mixer's channels. The
 * constructor turns each effect into a chunk held in memory, while tunes are loaded at their first
 * play and cached. A source is only an id with settings: configure() stores them, play() starts
 * the sound, and the channel number it gets back counts only while channelOwner still names that
 * source. Music has a single stream, whose holder is musicOwner. Stopping, releasing and changing
 * the clip all go through Impl::halt.
 */
#include "platform/device/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "platform/Log.h"
#include "platform/audio/ClipLibrary.h"

namespace vel {

namespace {

constexpr int kChannels = 32;

// A mono 16-bit WAV image in memory, so the mixer converts it to the output's format itself.
std::vector<uint8_t> wavImage(const std::vector<int16_t>& pcm) {
    std::vector<uint8_t> w;
    auto put16 = [&](uint32_t v) {
        w.push_back(static_cast<uint8_t>(v & 0xff));
        w.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
    };
    auto put32 = [&](uint32_t v) {
        put16(v & 0xffff);
        put16(v >> 16);
    };
    auto tag = [&](const char* t) { w.insert(w.end(), t, t + 4); };
    // Two bytes a sample: 100 samples make 200 bytes of data and a RIFF size of 236, which counts
    // the 36 header bytes after the size field plus the data.
    uint32_t bytes = static_cast<uint32_t>(pcm.size() * 2);
    tag("RIFF");
    put32(36 + bytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(SoundClip::kSampleRate);
    // Bytes per second: one channel of 16-bit samples takes two bytes for each sample.
    put32(SoundClip::kSampleRate * 2);
    put16(2);
    put16(16);
    tag("data");
    put32(bytes);
    for (int16_t s : pcm) put16(static_cast<uint16_t>(s));
    return w;
}

int mixVolume(const SourceSettings& s) {
    // Mute wins over the volume. Otherwise 0.5 becomes 64 of the mixer's 128, and values outside 0
    // to 1 are clamped first.
    return s.mute ? 0 : static_cast<int>(std::lround(std::clamp(s.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

struct SdlAudio::Impl {
    struct Source {
        SourceSettings settings;
        int channel = -1;  // the mixer channel it last played an effect on
    };

    const ClipLibrary& clips;
    std::filesystem::path musicDir;
    bool ok = false;
    bool sdlAudioUp = false;
    bool mixerOpen = false;
    std::string error;
    std::map<std::string, Mix_Chunk*> chunks;
    std::map<std::string, Mix_Music*> tunes;
    std::map<SourceId, Source> sources;
    std::vector<SourceId> channelOwner = std::vector<SourceId>(kChannels, 0);  // 0: a one-shot or free
    SourceId musicOwner = 0;
    SourceId nextId = 1;
    std::set<std::string> warned;

    Impl(const ClipLibrary& c, std::filesystem::path dir) : clips(c), musicDir(std::move(dir)) {}

    void warnOnce(const std::string& what) {
        // The whole text is the key, so the same trouble with another clip is still reported.
        if (warned.insert(what).second) Log::warning(what);
    }

    Mix_Music* tune(const std::string& name) {
        if (auto it = tunes.find(name); it != tunes.end()) return it->second;
        std::filesystem::path file = musicDir / (name + ".ogg");
        Mix_Music* m = Mix_LoadMUS(file.string().c_str());
        if (!m) warnOnce("AUDIO cannot load music " + file.string() + ": " + Mix_GetError());
        tunes[name] = m;  // a failure is remembered too, so it is tried and reported once
        return m;
    }

    int freeChannel() {
        // The tag -1 stands for all channels; a negative answer means none is free.
        int ch = Mix_GroupAvailable(-1);
        if (ch < 0) {
            // Every channel busy: the oldest sound makes way.
            ch = Mix_GroupOldest(-1);
            if (ch >= 0) Mix_HaltChannel(ch);
        }
        return ch;
    }

    // Starts a chunk on a free channel at a volume set before it sounds.
    int start(Mix_Chunk* chunk, int volume, int loops, SourceId owner) {
        int ch = freeChannel();
        if (ch < 0) return -1;
        Mix_Volume(ch, volume);
        if (Mix_PlayChannel(ch, chunk, loops) < 0) return -1;
        // Overwriting the entry is what takes the channel from a source that used it before: that
        // source keeps its old number, but owns() no longer accepts it.
        channelOwner[static_cast<size_t>(ch)] = owner;
        return ch;
    }

    bool owns(const Source& s, SourceId id) const {
        // Entries are not cleared when a sound ends by itself, so a matching owner is not enough
        // and the mixer is asked whether the channel still plays.
        return s.channel >= 0 && channelOwner[static_cast<size_t>(s.channel)] == id && Mix_Playing(s.channel);
    }

    void halt(SourceId id, Source& s) {
        // Checked first, because the channel may by now carry another source's sound, which must
        // go on.
        if (owns(s, id)) Mix_HaltChannel(s.channel);
        s.channel = -1;
        if (musicOwner == id) {
            Mix_HaltMusic();
            musicOwner = 0;
        }
    }
};

SdlAudio::SdlAudio(const ClipLibrary& clips, std::filesystem::path musicDir)
    : impl_(std::make_unique<Impl>(clips, std::move(musicDir))) {
    // Each stage that succeeds sets its own flag, so after an early return the destructor undoes
    // just the stages that were reached.
    Impl& m = *impl_;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        m.error = SDL_GetError();
        return;
    }
    m.sdlAudioUp = true;
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(SoundClip::kSampleRate, AUDIO_S16SYS, 2, 1024) != 0) {
        m.error = Mix_GetError();
        return;
    }
    m.mixerOpen = true;
    Mix_AllocateChannels(kChannels);
    for (const std::string& name : clips.effectNames()) {
        std::vector<uint8_t> image = wavImage(clips.effect(name)->pcm16());
        // The 1 makes the mixer close the memory stream. The chunk holds its own converted
        // samples, so the image may go at the end of this round.
        Mix_Chunk* c = Mix_LoadWAV_RW(SDL_RWFromConstMem(image.data(), static_cast<int>(image.size())), 1);
        if (!c) {
            m.error = "cannot make a mixer chunk of " + name + ": " + Mix_GetError();
            continue;
        }
        m.chunks[name] = c;
    }
    // One failed chunk does not stop the loop, but it leaves a text in error, so ok stays false
    // and play() starts nothing.
    m.ok = m.error.empty();
}

SdlAudio::~SdlAudio() {
    Impl& m = *impl_;
    if (m.mixerOpen) {
        // Playback stops before the music and chunks it reads are freed, and they are freed while
        // the mixer is still open.
        Mix_HaltMusic();
        Mix_HaltChannel(-1);
        for (auto& [name, music] : m.tunes)
            if (music) Mix_FreeMusic(music);
        for (auto& [name, chunk] : m.chunks) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
    }
    if (m.sdlAudioUp) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool SdlAudio::ok() const {
    return impl_->ok;
}
const std::string& SdlAudio::error() const {
    return impl_->error;
}

void SdlAudio::playOneShot(const std::string& clip, Vec3, float volume) {
    Impl& m = *impl_;
    auto it = m.chunks.find(clip);
    // A tune has no chunk, so it ends up here as well. An unknown name is reported only when the
    // device came up, since otherwise the missing chunk may be due to that failure.
    if (it == m.chunks.end()) {
        if (m.clips.isTune(clip))
            m.warnOnce("AUDIO a tune cannot play as a one-shot: " + clip);
        else if (m.ok)
            m.warnOnce("AUDIO no sound named " + clip);
        return;
    }
    // Owner 0 matches no source, as ids start at 1, so no source can stop or adjust this sound
    // later.
    m.start(it->second, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)), 0, 0);
}

SourceId SdlAudio::createSource() {
    SourceId id = impl_->nextId++;
    impl_->sources[id] = {};
    return id;
}

void SdlAudio::releaseSource(SourceId id) {
    Impl& m = *impl_;
    auto it = m.sources.find(id);
    if (it == m.sources.end()) return;
    m.halt(id, it->second);
    m.sources.erase(it);
}

void SdlAudio::configure(SourceId id, const SourceSettings& settings) {
    Impl& m = *impl_;
    auto it = m.sources.find(id);
    if (it == m.sources.end()) return;
    Impl::Source& s = it->second;
    // A new clip silences the old one and waits for play(). With the same clip the sound goes on
    // and just its volume changes; a changed loop setting counts from the next play().
    if (settings.clip != s.settings.clip) m.halt(id, s);
    s.settings = settings;
    if (m.owns(s, id)) Mix_Volume(s.channel, mixVolume(settings));
    if (m.musicOwner == id) Mix_VolumeMusic(mixVolume(settings));
}

void SdlAudio::play(SourceId id) {
    Impl& m = *impl_;
    auto it = m.sources.find(id);
    if (it == m.sources.end() || !m.ok) return;
    Impl::Source& s = it->second;
    // Playing again restarts the sound from the beginning instead of laying a second one over it.
    m.halt(id, s);
    const std::string& clip = s.settings.clip;
    if (clip.empty()) return;
    if (m.clips.isTune(clip)) {
        Mix_Music* music = m.tune(clip);
        // Leaves before the stream is touched, so a tune that cannot be loaded does not cut off
        // another source's music.
        if (!music) return;
        // One music stream: a source starting a tune takes it over from any other.
        Mix_VolumeMusic(mixVolume(s.settings));
        if (Mix_PlayMusic(music, s.settings.loop ? -1 : 0) == 0) {  // 0: once
            m.musicOwner = id;
            Mix_VolumeMusic(mixVolume(s.settings));
        }
        return;
    }
    auto c = m.chunks.find(clip);
    if (c == m.chunks.end()) {
        m.warnOnce("AUDIO no sound named " + clip);
        return;
    }
    // Becomes -1 when no channel could be had, which the other methods read as not playing.
    s.channel = m.start(c->second, mixVolume(s.settings), s.settings.loop ? -1 : 0, id);
}

void SdlAudio::stop(SourceId id) {
    Impl& m = *impl_;
    auto it = m.sources.find(id);
    if (it != m.sources.end()) m.halt(id, it->second);
}

bool SdlAudio::isPlaying(SourceId id) const {
    const Impl& m = *impl_;
    auto it = m.sources.find(id);
    if (it == m.sources.end()) return false;
    // musicOwner stays set after an unlooped tune runs out, so the mixer has the last word.
    if (m.musicOwner == id) return Mix_PlayingMusic() != 0;
    return m.owns(it->second, id);
}

}  // namespace vel
