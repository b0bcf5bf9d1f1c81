/*
 * Keeps the process-wide choice of audio device and lets sound handles outlive a change of it. A
 * device registers itself on construction under a fresh serial and drops out of the list on
 * destruction. A SoundSource stores its settings together with the serial and id of the source it
 * made, and compares that serial with the device in use before it sends anything; only play()
 * creates a source or moves it to another device. The null device at the end records plays in a
 * list and works out from the engine's real clock whether a clip would still be sounding.
 */
#include "platform/audio/Audio.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/audio/ClipLibrary.h"

namespace vel {

namespace {

// Starts at 1 so that serial 0, held by a SoundSource that has never played, matches no device.
uint64_t nextSerial = 1;
AudioDevice* current = nullptr;
// A function-local static is built on first use, so a device constructed during static
// initialisation elsewhere can already register.
std::vector<AudioDevice*>& liveDevices() {
    static std::vector<AudioDevice*> devices;
    return devices;
}

// The device used when no other is: silent, and it keeps no record so it never grows.
class SilentDevice final : public AudioDevice {
public:
    void playOneShot(const std::string&, Vec3, float) override {}
    // Must not be 0, which SoundSource reads as having no source yet.
    SourceId createSource() override { return 1; }
    void releaseSource(SourceId) override {}
    void configure(SourceId, const SourceSettings&) override {}
    void play(SourceId) override {}
    void stop(SourceId) override {}
    bool isPlaying(SourceId) const override { return false; }
};

// The device's constructor calls liveDevices(), so that list is complete before this object is and
// gets destroyed after it.
SilentDevice& silent() {
    static SilentDevice d;
    return d;
}

}  // namespace

// ---------- AudioDevice and Audio ----------

AudioDevice::AudioDevice() : serial_(nextSerial++) {
    Audio::added(this);
}
AudioDevice::~AudioDevice() {
    // The derived part is already destroyed here, so removed() may compare the pointer but not
    // call the device's virtual methods.
    Audio::removed(this);
}

AudioDevice& Audio::device() {
    return current ? *current : silent();
}
void Audio::use(AudioDevice* device) {
    current = device;
}

AudioDevice* Audio::find(uint64_t serial) {
    for (AudioDevice* d : liveDevices())
        if (d->serial() == serial) return d;
    return nullptr;
}

void Audio::added(AudioDevice* d) {
    liveDevices().push_back(d);
}
void Audio::removed(AudioDevice* d) {
    std::erase(liveDevices(), d);
    // Without this, device() would go on handing out a pointer to a destroyed device.
    if (current == d) current = nullptr;
}

// ---------- SoundSource ----------

SoundSource::~SoundSource() {
    // The device that made the source may have been replaced or destroyed since, so it is looked
    // up by serial instead of by a kept pointer.
    if (AudioDevice* d = Audio::find(serial_)) d->releaseSource(id_);
}

// Leaves id_ valid on the device in use. A handle made on serial 2 and played once serial 3 is in
// use releases its id on 2, if that device still lives, then creates and configures a source on 3.
AudioDevice* SoundSource::attach() {
    AudioDevice& now = Audio::device();
    if (id_ != 0 && serial_ == now.serial()) return &now;
    if (AudioDevice* old = Audio::find(serial_)) old->releaseSource(id_);
    serial_ = now.serial();
    id_ = now.createSource();
    // Sends the whole set, because pushSettings() skipped the changes made before this device had
    // the source.
    now.configure(id_, settings_);
    return &now;
}

void SoundSource::pushSettings() {
    // A source not yet made on the device picks its settings up when it is.
    if (id_ != 0 && serial_ == Audio::device().serial()) Audio::device().configure(id_, settings_);
}

void SoundSource::setClip(const std::string& clip) {
    if (clip == settings_.clip) return;
    settings_.clip = clip;
    pushSettings();
}
void SoundSource::setLoop(bool loop) {
    if (loop == settings_.loop) return;
    settings_.loop = loop;
    pushSettings();
}
void SoundSource::setMute(bool mute) {
    if (mute == settings_.mute) return;
    settings_.mute = mute;
    pushSettings();
}
void SoundSource::setVolume(float volume) {
    // Clamping comes before the comparison, so asking for 1.5 when the volume is already 1 counts
    // as no change.
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (volume == settings_.volume) return;
    settings_.volume = volume;
    pushSettings();
}
void SoundSource::play() {
    // attach() may replace id_, and it is evaluated before the argument, so play() receives the
    // new id.
    attach()->play(id_);
}
void SoundSource::stop() {
    if (id_ != 0 && serial_ == Audio::device().serial()) Audio::device().stop(id_);
}
bool SoundSource::isPlaying() const {
    return id_ != 0 && serial_ == Audio::device().serial() && Audio::device().isPlaying(id_);
}

// ---------- NullAudioDevice ----------

namespace {
void stamp(PlayedSound& p) {
    if (Engine* e = Engine::current()) {
        p.time = e->time().time;
        p.frame = e->time().frameCount;
    }
}
// Sound runs in real time: the time scale does not slow it down or stop it.
double realTime() {
    Engine* e = Engine::current();
    return e ? e->time().realtime : 0.0;
}
}  // namespace

void NullAudioDevice::playOneShot(const std::string& clip, Vec3 point, float volume) {
    PlayedSound p;
    p.clip = clip;
    p.volume = volume;
    p.point = point;
    stamp(p);
    played_.push_back(std::move(p));
}

SourceId NullAudioDevice::createSource() {
    // Ids count up and released ones are not put back, so a stale id finds no source.
    sources_.push_back({next_, {}, false, 0});
    return next_++;
}

void NullAudioDevice::releaseSource(SourceId id) {
    std::erase_if(sources_, [id](const Source& s) { return s.id == id; });
}

void NullAudioDevice::configure(SourceId id, const SourceSettings& settings) {
    Source* s = find(id);
    if (!s) return;
    // Has to be compared before the settings are overwritten on the next line.
    if (settings.clip != s->settings.clip) s->playing = false;
    s->settings = settings;
}

void NullAudioDevice::play(SourceId id) {
    Source* s = find(id);
    if (!s || s->settings.clip.empty()) return;
    s->playing = true;
    s->startedAt = realTime();
    PlayedSound p;
    p.clip = s->settings.clip;
    p.volume = s->settings.volume;
    p.source = id;
    p.loop = s->settings.loop;
    p.mute = s->settings.mute;
    stamp(p);
    played_.push_back(std::move(p));
}

void NullAudioDevice::stop(SourceId id) {
    if (Source* s = find(id)) s->playing = false;
}

bool NullAudioDevice::isPlaying(SourceId id) const {
    const Source* s = find(id);
    if (!s || !s->playing) return false;
    // Without a library no length is known, so a started source counts as playing until it is
    // stopped or given another clip.
    if (s->settings.loop || !clips_) return true;
    double length = clips_->seconds(s->settings.clip);
    // A length of 0, as for a name the library does not know, means no end. A 2 second clip
    // started at real time 10 plays at 11.9 and is over at 12.
    return length <= 0 || realTime() - s->startedAt < length;
}

size_t NullAudioDevice::count(const std::string& clip) const {
    return static_cast<size_t>(
        std::count_if(played_.begin(), played_.end(), [&](const PlayedSound& p) { return p.clip == clip; }));
}

const SourceSettings* NullAudioDevice::source(SourceId id) const {
    const Source* s = find(id);
    return s ? &s->settings : nullptr;
}

size_t NullAudioDevice::liveSources() const {
    return sources_.size();
}

NullAudioDevice::Source* NullAudioDevice::find(SourceId id) {
    for (Source& s : sources_)
        if (s.id == id) return &s;
    return nullptr;
}
const NullAudioDevice::Source* NullAudioDevice::find(SourceId id) const {
    for (const Source& s : sources_)
        if (s.id == id) return &s;
    return nullptr;
}

}  // namespace vel
