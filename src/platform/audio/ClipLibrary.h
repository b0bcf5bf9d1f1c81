#pragma once
// Every clip the game can name: the effects synthesized from data/sounds/*.json at start-up and the
// tunes written in data/music/*.txt (the game plays their rendered .ogg; here they are known by
// name and length). Data files reference clips by these names.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/audio/NoteFile.h"
#include "platform/audio/Synth.h"

namespace vel {

class ClipLibrary {
public:
    /// Synthesizes every recipe and reads every note file under `dataDir`. Throws DataError (naming
    /// the file and field, or the line) on a bad one, or when a sound and a tune share a name.
    void load(const std::filesystem::path& dataDir);

    bool contains(const std::string& name) const { return isEffect(name) || isTune(name); }
    bool isEffect(const std::string& name) const { return effects_.count(name) != 0; }
    bool isTune(const std::string& name) const { return tunes_.count(name) != 0; }

    /// A synthesized effect, or nullptr.
    const SoundClip* effect(const std::string& name) const;
    /// A tune's parsed notes, or nullptr.
    const Tune* tune(const std::string& name) const;
    /// A clip's length in seconds (a tune: one pass of its loop); 0 for an unknown name.
    double seconds(const std::string& name) const;

    /// Names in alphabetical order.
    std::vector<std::string> effectNames() const;
    std::vector<std::string> tuneNames() const;

    /// Throws DataError naming `file` and `field` when there is no clip of that name.
    void require(const std::string& name, const std::string& file, const std::string& field) const;

private:
    std::map<std::string, SoundClip> effects_;
    std::map<std::string, Tune> tunes_;
};

}  // namespace vel
