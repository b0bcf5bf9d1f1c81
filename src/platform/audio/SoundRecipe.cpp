/*
 * Turns a recipe's JSON text into a SoundRecipe, checking values on the way, and evaluates the
 * sweeps such a recipe holds. loadSoundRecipe reads the file and passes its text to
 * parseSoundRecipe, which runs readRecipe; that calls layer for each entry of "layers" and numbers
 * the results. Reader does the checking and carries the file name, while the field path is passed
 * down as a string, so a fault deep in a layer still reports its full position. The first fault
 * ends the parse with a DataError, and no partial recipe comes back.
 */
#include "platform/audio/SoundRecipe.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/DataError.h"
#include "platform/JsonInput.h"
#include "platform/audio/NoteFile.h"

namespace vel {

using Json = nlohmann::json;

double Sweep::at(double t, double layerSeconds) const {
    if (from == to) return from;
    double span = time > 0 ? time : layerSeconds;
    // Progress through the glide, clamped to 0..1, so a time before the start gives `from` and one
    // past the end gives `to`. With no span at all the glide counts as finished.
    double k = span > 0 ? std::min(1.0, std::max(0.0, t / span)) : 1.0;
    // Equal times give equal ratios, which needs both ends above 0. 400 to 100 over 2 s stands at
    // 400 * 0.25^0.5 = 200 after 1 s, where a straight line would be at 250.
    if (from > 0 && to > 0) return from * std::pow(to / from, k);
    return from + (to - from) * k;  // a glide to or from 0 (an FM depth dying away) is linear
}

// Equal temperament around A4, key 69: twelve keys double the frequency, so A3 (key 57) gives 440
// * 2^-1 = 220. Key 0 is a real pitch, so only negative keys are refused.
double frequencyFromName(const std::string& name) {
    int key = pitchFromName(name);
    return key < 0 ? -1.0 : 440.0 * std::pow(2.0, (key - 69) / 12.0);
}

namespace {

// Walks the JSON with the path of the value in hand, so every error names its field.
class Reader {
public:
    explicit Reader(std::string file) : file_(std::move(file)) {}

    [[noreturn]] void fail(const std::string& field, const std::string& message) const {
        throw DataError(file_, "", field, message);
    }

    // An unknown key is an error, so a misspelt field cannot silently leave its default in force.
    // The object check comes first and lets callers look up keys in `j` afterwards without testing
    // its type again.
    void onlyKeys(const Json& j, const std::string& path, std::initializer_list<const char*> keys) const {
        if (!j.is_object()) fail(path, std::string("expected an object {...}, found ") + j.type_name());
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = false;
            for (const char* k : keys) known = known || it.key() == k;
            if (!known) fail(join(path, it.key()), "unknown field");
        }
    }

    static std::string join(const std::string& path, const std::string& key) {
        return path.empty() ? key : path + "." + key;
    }

    double number(const Json& j, const std::string& path, double lo, double hi) const {
        if (!j.is_number()) fail(path, std::string("expected a number, found ") + jsonExcerpt(j));
        double v = j.get<double>();
        // Written as a negated "inside the range" so that NaN, which fails both comparisons, is
        // refused too.
        if (!(v >= lo && v <= hi))
            fail(path, "must be " + show(lo) + " to " + show(hi) + ", found " + jsonExcerpt(j));
        return v;
    }

    double frequency(const Json& j, const std::string& path, double lo, double hi) const {
        if (j.is_string()) {
            double f = frequencyFromName(j.get<std::string>());
            if (f < 0) fail(path, "\"" + j.get<std::string>() + "\" is not a pitch name like A4 or F#3");
            return f;
        }
        return number(j, path, lo, hi);
    }

    // A number or pitch name, [from, to] or [from, to, seconds].
    Sweep sweep(const Json& j, const std::string& path, double lo, double hi, bool pitches) const {
        // Reads one end of the sweep; `pitches` decides whether a string such as "A4" is accepted
        // or only a number. FM index sweeps pass false, frequencies pass true.
        auto one = [&](const Json& v, const std::string& p) {
            return pitches ? frequency(v, p, lo, hi) : number(v, p, lo, hi);
        };
        if (j.is_array()) {
            if (j.size() != 2 && j.size() != 3)
                fail(path, "expected a value, [from, to] or [from, to, seconds]");
            // A time of -1 stands for the whole layer, as Sweep::at treats any time not above 0.
            // The 0.001 minimum for a third element keeps a written time clear of that meaning.
            Sweep s{one(j[0], path + "[0]"), one(j[1], path + "[1]"), -1};
            if (j.size() == 3) s.time = number(j[2], path + "[2]", 0.001, 60);
            return s;
        }
        double v = one(j, path);
        return {v, v, -1};
    }

    bool boolean(const Json& j, const std::string& path) const {
        if (!j.is_boolean()) fail(path, std::string("expected true or false, found ") + jsonExcerpt(j));
        return j.get<bool>();
    }

private:
    static std::string show(double v) {
        std::ostringstream o;
        o << v;
        return o.str();
    }
    std::string file_;
};

Wave waveNamed(const Reader& r, const Json& j, const std::string& path) {
    if (!j.is_string()) r.fail(path, "expected a wave name");
    std::string s = j.get<std::string>();
    if (s == "sine") return Wave::Sine;
    if (s == "square") return Wave::Square;
    if (s == "triangle") return Wave::Triangle;
    if (s == "saw") return Wave::Saw;
    if (s == "noise") return Wave::Noise;
    // fail is [[noreturn]], which is why this function may end without a return; filterNamed
    // relies on the same.
    r.fail(path, "\"" + s + "\" is not a wave: sine, square, triangle, saw or noise");
}

FilterType filterNamed(const Reader& r, const Json& j, const std::string& path) {
    if (!j.is_string()) r.fail(path, "expected a filter type");
    std::string s = j.get<std::string>();
    if (s == "lowpass") return FilterType::LowPass;
    if (s == "highpass") return FilterType::HighPass;
    if (s == "bandpass") return FilterType::BandPass;
    r.fail(path, "\"" + s + "\" is not a filter: lowpass, highpass or bandpass");
}

// Fields left out keep the Lfo defaults of 0. The caller sets `maxDepth` because the unit differs:
// 12 semitones for vibrato, 1 for tremolo.
Lfo lfo(const Reader& r, const Json& j, const std::string& path, double maxDepth) {
    r.onlyKeys(j, path, {"rate", "depth"});
    Lfo l;
    if (j.contains("rate")) l.rate = r.number(j["rate"], path + ".rate", 0, 50);
    if (j.contains("depth")) l.depth = r.number(j["depth"], path + ".depth", 0, maxDepth);
    return l;
}

// Starts from SoundLayer's defaults and overwrites only the fields present. It returns a list
// because "notes" turns one JSON layer into several; without notes the list holds exactly one. The
// wave has to be read first, since the freq and fm checks below depend on it.
std::vector<SoundLayer> layer(const Reader& r, const Json& j, const std::string& path, bool loop) {
    r.onlyKeys(j, path,
               {"wave", "freq", "duty", "start", "length", "envelope", "gain", "filter", "vibrato", "tremolo",
                "fm", "notes", "step", "about"});
    SoundLayer l;
    if (!j.contains("wave")) r.fail(path + ".wave", "every layer needs a wave");
    l.wave = waveNamed(r, j["wave"], path + ".wave");
    // Noise has no pitch and a list of notes brings its own, so only a plain tone must give a
    // freq.
    if (j.contains("freq"))
        l.freq = r.sweep(j["freq"], path + ".freq", 1, 20000, true);
    else if (l.wave != Wave::Noise && !j.contains("notes"))
        r.fail(path + ".freq", "a tone layer needs a freq (or notes)");
    if (j.contains("duty")) l.duty = r.number(j["duty"], path + ".duty", 0.05, 0.95);
    if (j.contains("start")) l.start = r.number(j["start"], path + ".start", 0, 30);
    if (j.contains("length")) l.length = r.number(j["length"], path + ".length", 0, 30);
    if (j.contains("gain")) l.gain = r.number(j["gain"], path + ".gain", 0, 4);
    if (j.contains("envelope")) {
        const Json& e = j["envelope"];
        std::string p = path + ".envelope";
        r.onlyKeys(e, p, {"attack", "decay", "sustain", "release"});
        if (e.contains("attack")) l.envelope.attack = r.number(e["attack"], p + ".attack", 0, 10);
        if (e.contains("decay")) l.envelope.decay = r.number(e["decay"], p + ".decay", 0, 10);
        if (e.contains("sustain")) l.envelope.sustain = r.number(e["sustain"], p + ".sustain", 0, 1);
        if (e.contains("release")) l.envelope.release = r.number(e["release"], p + ".release", 0, 10);
    }
    // Never start or stop a layer in a single sample: that is an audible click.
    l.envelope.attack = std::max(l.envelope.attack, 0.001);
    l.envelope.release = std::max(l.envelope.release, 0.003);
    if (j.contains("filter")) {
        const Json& f = j["filter"];
        std::string p = path + ".filter";
        r.onlyKeys(f, p, {"type", "freq", "q"});
        if (!f.contains("type")) r.fail(p + ".type", "a filter needs a type");
        l.filter.type = filterNamed(r, f["type"], p + ".type");
        if (!f.contains("freq")) r.fail(p + ".freq", "a filter needs a freq");
        l.filter.cutoff = r.sweep(f["freq"], p + ".freq", 20, 20000, true);
        if (f.contains("q")) l.filter.q = r.number(f["q"], p + ".q", 0.1, 30);
    }
    if (j.contains("vibrato")) l.vibrato = lfo(r, j["vibrato"], path + ".vibrato", 12);
    if (j.contains("tremolo")) l.tremolo = lfo(r, j["tremolo"], path + ".tremolo", 1);
    if (j.contains("fm")) {
        const Json& f = j["fm"];
        std::string p = path + ".fm";
        r.onlyKeys(f, p, {"ratio", "index"});
        if (l.wave != Wave::Sine) r.fail(p, "fm works on sine layers only");
        if (f.contains("ratio")) l.fm.ratio = r.number(f["ratio"], p + ".ratio", 0.01, 32);
        if (f.contains("index")) l.fm.index = r.sweep(f["index"], p + ".index", 0, 50, false);
    }
    if (loop) {
        if (l.start != 0) r.fail(path + ".start", "layers of a loop all start at 0");
        // Sweeps that were left out still hold their constant defaults and pass. A written [440,
        // 440] passes as well, since only the two ends are compared.
        if (!l.freq.constant() || !l.filter.cutoff.constant() || !l.fm.index.constant())
            r.fail(path, "a loop cannot sweep: it must sound the same at its end as at its start");
    }

    if (!j.contains("notes")) {
        if (j.contains("step")) r.fail(path + ".step", "step goes with notes");
        return {l};
    }
    // A list of notes plays the same layer once per note, `step` seconds apart: arpeggios, jingles.
    if (j.contains("freq")) r.fail(path + ".notes", "give either freq or notes, not both");
    if (loop) r.fail(path + ".notes", "a loop cannot play a list of notes");
    const Json& notes = j["notes"];
    if (!notes.is_array() || notes.empty()) r.fail(path + ".notes", "expected a list of pitches");
    // Without a step, each note starts as the gate of the one before closes, so the earlier note's
    // release sounds over the new note.
    double step = j.contains("step") ? r.number(j["step"], path + ".step", 0, 10) : l.length;
    std::vector<SoundLayer> out;
    for (size_t i = 0; i < notes.size(); ++i) {
        SoundLayer n = l;
        // A rest adds no layer, but the index still moves on, so it takes up its time. With start
        // 0.1, step 0.2 and ["A4", null, "C5"], the result is two layers, at 0.1 and 0.5.
        if (notes[i].is_null()) continue;  // null is a rest in the list
        double f = r.frequency(notes[i], path + ".notes[" + std::to_string(i) + "]", 1, 20000);
        n.freq = {f, f, -1};
        n.start = l.start + step * static_cast<double>(i);
        out.push_back(n);
    }
    return out;
}

// "layers/0/freq" as this reader names fields: "layers[0].freq".
std::string recipeField(const std::string& where) {
    std::string out;
    size_t from = 0;
    while (from <= where.size() && !where.empty()) {
        size_t slash = where.find('/', from);
        std::string part = where.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        bool index = !part.empty() && part.find_first_not_of("0123456789") == std::string::npos;
        // All-digit parts go in brackets and "..." is appended as it is, both without a dot. Other
        // parts get a dot in front unless they come first. An empty `where` skips the loop and
        // names no field.
        out += index || part == "..." ? (index ? "[" + part + "]" : part) : (out.empty() ? "" : ".") + part;
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    return out;
}

// Syntax errors come from parseJsonText with a slash-separated position, which is converted so
// they read like Reader's own errors. The loop flag must be known before the length, which it
// makes compulsory, and before the layers, which it restricts.
SoundRecipe readRecipe(const std::string& jsonText, const std::string& fileName) {
    Reader r(fileName);
    Json j;
    try {
        j = parseJsonText(jsonText);
    } catch (const JsonInputError& e) {
        throw DataError(fileName, "", recipeField(e.where()), e.what());
    }
    r.onlyKeys(j, "", {"version", "about", "loop", "length", "loudness", "seed", "layers"});
    if (!j.contains("version")) r.fail("version", "the recipe needs \"version\": 1");
    if (r.number(j["version"], "version", 1, 1) != 1) r.fail("version", "only version 1 is known");
    SoundRecipe rec;
    // "sounds/door.json" becomes "door". With no slash, find_last_of returns npos and adding 1
    // wraps to 0, so the whole name is kept; likewise a name without ".json" is not cut.
    std::string base = fileName.substr(fileName.find_last_of('/') + 1);
    rec.name = base.substr(0, base.rfind(".json"));
    if (j.contains("loop")) rec.loop = r.boolean(j["loop"], "loop");
    if (j.contains("length"))
        rec.length = r.number(j["length"], "length", 0.01, 30);
    else if (rec.loop)
        r.fail("length", "a loop needs its length in seconds");
    if (j.contains("loudness")) rec.loudness = r.number(j["loudness"], "loudness", -40, -6);
    // The upper bound is the largest uint32_t, so the cast cannot overflow; a fraction is dropped,
    // making 7.9 a seed of 7.
    if (j.contains("seed")) rec.seed = static_cast<uint32_t>(r.number(j["seed"], "seed", 0, 4294967295.0));
    if (!j.contains("layers") || !j["layers"].is_array() || j["layers"].empty())
        r.fail("layers", "expected a list of at least one layer");
    const Json& layers = j["layers"];
    for (size_t i = 0; i < layers.size(); ++i) {
        // Seeds count the layers after notes are expanded, rests excluded. Adding a note to one
        // layer therefore shifts the seeds of the layers after it, and changes how their noise
        // comes out.
        for (SoundLayer& l : layer(r, layers[i], "layers[" + std::to_string(i) + "]", rec.loop)) {
            // Each layer gets its own noise, fixed by the recipe's seed.
            l.seed = rec.seed * 2654435761u + static_cast<uint32_t>(rec.layers.size() + 1) * 40503u;
            // The unsigned arithmetic above wraps modulo 2^32 and can land on 0, which is replaced
            // here.
            if (l.seed == 0) l.seed = 1;
            rec.layers.push_back(l);
        }
    }
    return rec;
}

}  // namespace

// DataErrors from readRecipe pass through untouched. An exception from the JSON library itself is
// rewrapped without a field, so callers need not catch that library's types.
SoundRecipe parseSoundRecipe(const std::string& jsonText, const std::string& fileName) {
    try {
        return readRecipe(jsonText, fileName);
    } catch (const Json::exception& e) {
        throw DataError(fileName, "", "", std::string("unreadable: ") + e.what());
    }
}

SoundRecipe loadSoundRecipe(const std::string& path, const std::string& shownName) {
    // `path` is only used for opening; errors, and the sound's name, come from `shownName`. Binary
    // mode hands the bytes to the parser without newline translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DataError(shownName, "", "", "cannot open the file");
    std::ostringstream s;
    s << in.rdbuf();
    return parseSoundRecipe(s.str(), shownName);
}

}  // namespace vel
