/*
 * Turns the JSON of an animator controller into plain data and evaluates that data over time. A
 * controller is reached through load, or the readField for ControllerRef, which check the name and
 * the file, and then through parse, which runs a Reader over the JSON. The Reader takes parameters
 * before layers and, within a layer, state names before state contents, because transitions are
 * stored as indices into those lists. A problem it finds ends the read with a DataError, so no
 * half-read controller is returned. Later, TweenTrack::sample and SpriteFrames::frameAt depend on
 * the ordered times the Reader has built.
 */
#include "platform/anim/AnimatorController.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/AtomicFile.h"
#include "platform/DataLoader.h"
#include "platform/JsonInput.h"
#include "platform/anim/StateBehaviour.h"

namespace vel {

namespace fs = std::filesystem;

// ---------- easing and sampling ----------

float ease(Easing e, float t) {
    // Clamping first means times outside the span give the curve's end values instead of running
    // on past them.
    t = std::clamp(t, 0.0f, 1.0f);
    constexpr float c1 = 1.70158f, c3 = c1 + 1;
    switch (e) {
        case Easing::Linear:
            return t;
        case Easing::Step:
            return t < 1 ? 0.0f : 1.0f;
        case Easing::InQuad:
            return t * t;
        case Easing::OutQuad:
            return 1 - (1 - t) * (1 - t);
        // The halves meet at 0.5, where both give 0.5; at 0.75 the second gives 1 - 0.5 * 0.5 / 2
        // = 0.875.
        case Easing::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2;
        case Easing::InCubic:
            return t * t * t;
        case Easing::OutCubic:
            return 1 - (1 - t) * (1 - t) * (1 - t);
        case Easing::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) * (2 - 2 * t) / 2;
        case Easing::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Easing::OutSine:
            return std::sin(t * kPi / 2);
        case Easing::InOutSine:
            return (1 - std::cos(kPi * t)) / 2;
        // Dips below 0 before rising: at t = 0.5 it gives about -0.088, so callers must accept
        // results outside 0..1.
        case Easing::InBack:
            return c3 * t * t * t - c1 * t * t;
        case Easing::OutBack:
            return 1 + c3 * (t - 1) * (t - 1) * (t - 1) + c1 * (t - 1) * (t - 1);
        // Four parabolas that touch 1 where they join. For t = 0.5 the second applies: t becomes
        // about -0.045, and n * t * t + 0.75 is about 0.766.
        case Easing::OutBounce: {
            constexpr float n = 7.5625f, d = 2.75f;
            if (t < 1 / d) return n * t * t;
            if (t < 2 / d) {
                t -= 1.5f / d;
                return n * t * t + 0.75f;
            }
            if (t < 2.5f / d) {
                t -= 2.25f / d;
                return n * t * t + 0.9375f;
            }
            t -= 2.625f / d;
            return n * t * t + 0.984375f;
        }
    }
    return t;
}

namespace {
// Where a looping track or frame list stands `t` seconds in: the end is shown only by a track that stops.
float wrapTime(float t, float duration, bool loop) {
    // A zero duration must not reach fmod, which would give NaN. With a duration of 2 and looping
    // on, 5 becomes 1 and exactly 2 becomes 0.
    if (!loop || duration <= 0) return t;
    return std::fmod(t, duration);
}
}  // namespace

// Needs at least one key, and writes only the first `width` entries of out, so the caller's other
// coordinates stay untouched.
void TweenTrack::sample(float t, const float entry[3], float out[3]) const {
    auto value = [&](const Key& k, int i) { return k.entry ? entry[i] : k.value[i]; };
    t = wrapTime(t, duration(), loop);
    // The first key later than t: before the first key its value holds, after the last the last's.
    auto next =
        std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
    // Outside the keys from and to are the same key, so its value simply holds. When two keys
    // share a time, the later one in the list wins from that moment, which makes a jump.
    const Key* from = next == keys.end() ? &keys.back() : next == keys.begin() ? &keys.front() : &*(next - 1);
    const Key* to = next == keys.end() || next == keys.begin() ? from : &*next;
    float span = to->time - from->time;
    // The easing belongs to the key being approached. With linear keys 0 at 0 s and 10 at 2 s, t =
    // 0.5 gives u = 0.25 and the value 2.5. A zero span means from and to are one key, so u does
    // not matter.
    float u = span > 0 ? ease(to->easing, (t - from->time) / span) : 1.0f;
    for (int i = 0; i < width; ++i) out[i] = value(*from, i) + (value(*to, i) - value(*from, i)) * u;
}

// Needs a non-empty `ends`. With ends 0.25, 0.5 and 0.75, t = 0.25 already shows frame 1, since a
// frame stops at its end time; past 0.75 without looping the last frame stays.
size_t SpriteFrames::frameAt(float t) const {
    t = wrapTime(t, duration(), loop);
    auto it = std::upper_bound(ends.begin(), ends.end(), t);
    return it == ends.end() ? ends.size() - 1 : static_cast<size_t>(it - ends.begin());
}

// Linear search by exact name; -1 means there is no such parameter. The index is what
// AnimCondition stores, so the order of the list must not change after reading.
int AnimatorController::parameterIndex(const std::string& n) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == n) return static_cast<int>(i);
    return -1;
}

int AnimatorController::stateIndex(int layer, const std::string& n) const {
    // A layer number out of range gives the same -1 as an unknown state name.
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
    auto& states = layers[layer].states;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return -1;
}

// ---------- reading ----------

namespace {

// The position of a name here is the value of its Easing, so both lists must keep the same order.
// The assert below compares only the counts and would not notice two names swapped.
const char* const kEasingNames[] = {"linear",    "step",     "inQuad",     "outQuad",  "inOutQuad",
                                    "inCubic",   "outCubic", "inOutCubic", "inSine",   "outSine",
                                    "inOutSine", "inBack",   "outBack",    "outBounce"};
static_assert(std::size(kEasingNames) == static_cast<size_t>(Easing::OutBounce) + 1, "one name per easing");

// Reads one controller file; every message names the file and the path to the value inside it
// ("layers/Base/states/Spin/frames/fps").
class Reader {
public:
    Reader(AnimatorController& out, const fs::path& dataDir) : c_(out), dataDir_(dataDir) {}

    void controller(const Json& j) {
        if (!j.is_object()) fail("", "expected {\"format\": 1, \"parameters\": {...}, \"layers\": [...]}");
        keys(j, "", {"format", "parameters", "layers", "comment"});
        // The contains test comes first because operator[] on a const Json must not be given a
        // missing key.
        if (!j.contains("format") || j["format"] != AnimatorController::kFormat)
            fail("format", "unsupported or missing \"format\" (expected 1)");
        // Parameters come before layers because transitions() looks up condition names in
        // c_.parameters; the other way round, each condition would fail as undeclared.
        if (j.contains("parameters")) parameters(j["parameters"]);
        if (!j.contains("layers")) fail("layers", "a controller needs at least one layer");
        const Json& ls = j["layers"];
        if (!ls.is_array() || ls.empty()) fail("layers", "expected a list of at least one layer");
        for (size_t i = 0; i < ls.size(); ++i) c_.layers.push_back(layer(ls[i], i));
    }

private:
    // Being noreturn lets stateIn and easing end in a call to it without returning a value.
    [[noreturn]] void fail(const std::string& where, const std::string& message) const {
        throw DataError(c_.file, "", where, message);
    }
    LoadContext ctx(const std::string& where) const {
        return LoadContext{c_.file, "", where, dataDir_, nullptr};
    }
    // Joins a path for messages: "" and "format" give "format", "layers/Base" and "ik" give
    // "layers/Base/ik".
    static std::string at(const std::string& where, const std::string& key) {
        return where.empty() ? key : where + "/" + key;
    }

    // Rejects unlisted keys so that a misspelt optional key stops the load instead of quietly
    // leaving its default. A new key must be added to the caller's list as well as read.
    void keys(const Json& j, const std::string& where, std::initializer_list<const char*> allowed) const {
        for (auto& [key, value] : j.items()) {
            bool known = false;
            for (const char* k : allowed) known = known || key == k;
            if (!known) fail(at(where, key), "unknown key");
        }
    }
    template <class T>
    void read(const Json& j, const std::string& key, T& out, const std::string& where) const {
        // A missing key leaves `out` as it was, so callers put the default there before the call.
        if (!j.contains(key)) return;
        LoadContext c = ctx(at(where, key));
        readField(j[key], out, c);
    }
    float positive(const Json& j, const std::string& key, const std::string& where, bool allowZero) const {
        float v = 0;
        read(j, key, v, where);
        // NaN gets past both comparisons and is caught by isfinite, as is infinity. A missing key
        // counts as 0, which passes only with allowZero.
        if (v < 0 || (!allowZero && v == 0) || !std::isfinite(v))
            fail(at(where, key), allowZero ? "must be 0 or more" : "must be more than 0");
        return v;
    }

    void parameters(const Json& j) {
        if (!j.is_object()) fail("parameters", "expected {\"Name\": false, ...}");
        for (auto& [key, value] : j.items()) {
            if (key.empty()) fail("parameters", "a parameter needs a name");
            AnimParameter p{key, false};
            LoadContext c = ctx("parameters/" + key);
            // Only the default value is read from the entry; its place in c_.parameters becomes
            // the parameter's index.
            readField(value, p.defaultValue, c);
            c_.parameters.push_back(std::move(p));
        }
    }

    // Builds a layer in two passes over its states, then resolves the default state and the
    // any-state transitions, which both need the full list of names.
    AnimLayer layer(const Json& j, size_t index) {
        std::string where = "layers/" + std::to_string(index);
        if (!j.is_object()) fail(where, "a layer must be a JSON object");
        AnimLayer l;
        l.name = index == 0 ? "Base Layer" : "Layer " + std::to_string(index);
        read(j, "name", l.name, where);
        // From here messages use the layer's name. An error in reading the name itself is still
        // reported under the index, as in "layers/0/name".
        if (j.contains("name")) where = "layers/" + l.name;
        keys(j, where, {"name", "defaultState", "states", "anyState", "ik", "comment"});
        read(j, "ik", l.ik, where);
        if (!j.contains("states") || !j["states"].is_array() || j["states"].empty())
            fail(at(where, "states"), "a layer needs a list of at least one state");
        const Json& ss = j["states"];
        // Names first, so transitions may lead to states further down the list.
        for (size_t i = 0; i < ss.size(); ++i) {
            std::string sw = at(where, "states/" + std::to_string(i));
            if (!ss[i].is_object() || !ss[i].contains("name")) fail(sw, "a state needs a \"name\"");
            AnimState s;
            read(ss[i], "name", s.name, sw);
            if (s.name.empty()) fail(at(sw, "name"), "a state needs a name");
            // Names must be unique within a layer because stateIn and stateIndex return the first
            // match, so a second state of that name could never be reached.
            for (auto& other : l.states)
                if (other.name == s.name)
                    fail(at(sw, "name"), "two states named \"" + s.name + "\" in one layer");
            l.states.push_back(std::move(s));
        }
        // Each state is filled in place through a reference into l.states, so nothing may be added
        // to that vector during this pass.
        for (size_t i = 0; i < ss.size(); ++i)
            state(ss[i], l, l.states[i], at(where, "states/" + l.states[i].name));
        // Without this key defaultState stays 0, the first state in the list.
        if (j.contains("defaultState")) {
            std::string name;
            read(j, "defaultState", name, where);
            l.defaultState = stateIn(l, name, at(where, "defaultState"));
        }
        if (j.contains("anyState")) transitions(j["anyState"], l, l.anyState, at(where, "anyState"));
        return l;
    }

    // Unlike stateIndex, an unknown name ends the load here, so an index stored in a transition
    // points at an existing state.
    int stateIn(const AnimLayer& l, const std::string& name, const std::string& where) const {
        for (size_t i = 0; i < l.states.size(); ++i)
            if (l.states[i].name == name) return static_cast<int>(i);
        fail(where, "no state named \"" + name + "\" in this layer");
    }

    void state(const Json& j, const AnimLayer& l, AnimState& s, const std::string& where) {
        keys(j, where, {"name", "loop", "frames", "tweens", "transitions", "behaviours", "comment"});
        // The state's "loop" is only the default handed to its frames and tweens; each of them may
        // override it with its own.
        bool loop = false;
        read(j, "loop", loop, where);
        if (j.contains("frames")) frames(j["frames"], s.frames, loop, at(where, "frames"));
        if (j.contains("tweens")) {
            const Json& ts = j["tweens"];
            std::string tw = at(where, "tweens");
            if (!ts.is_array()) fail(tw, "expected a list of tweens");
            for (size_t i = 0; i < ts.size(); ++i) {
                TweenTrack t = tween(ts[i], loop, tw + "/" + std::to_string(i));
                // Two tracks of one property would give it two values at the same moment, so the
                // second is refused.
                for (auto& other : s.tweens)
                    if (other.property == t.property)
                        fail(tw + "/" + std::to_string(i) + "/property",
                             "two tweens of one property in one state");
                s.tweens.push_back(std::move(t));
            }
        }
        // Must follow the reading of frames and tweens. Four sprites at 8 fps last 0.5 s and a
        // tween with delay 0.2 and duration 1 lasts 1.2 s, so the length is 1.2. A looping track
        // counts for one pass, a lone untimed picture for 0.
        s.length = s.frames.duration();
        for (auto& t : s.tweens) s.length = std::max(s.length, t.duration());
        if (j.contains("transitions"))
            transitions(j["transitions"], l, s.transitions, at(where, "transitions"));
        if (j.contains("behaviours")) behaviours(j["behaviours"], s, at(where, "behaviours"));
    }

    // Fills f.ends with one running total per sprite, the form frameAt searches; the rate or the
    // durations themselves are not kept.
    void frames(const Json& j, SpriteFrames& f, bool loop, const std::string& where) {
        if (!j.is_object()) fail(where, "expected {\"sprites\": [...], \"fps\": 12}");
        keys(j, where, {"sprites", "fps", "durations", "loop", "comment"});
        if (!j.contains("sprites")) fail(at(where, "sprites"), "frames need a list of sprites");
        read(j, "sprites", f.sprites, where);
        if (f.sprites.empty()) fail(at(where, "sprites"), "frames need at least one sprite");
        for (auto& s : f.sprites)
            if (s.empty()) fail(at(where, "sprites"), "a frame needs a sprite name");
        f.loop = loop;
        read(j, "loop", f.loop, where);
        bool fps = j.contains("fps"), durations = j.contains("durations");
        if (fps && durations) fail(where, "give \"fps\" or \"durations\", not both");
        // The sum so far, pushed as each frame's end: three sprites at 4 fps give 0.25, 0.5 and
        // 0.75, while durations of 0.1 and 0.3 give 0.1 and 0.4.
        float t = 0;
        if (fps) {
            float rate = positive(j, "fps", where, false);
            for (size_t i = 0; i < f.sprites.size(); ++i) f.ends.push_back(t += 1 / rate);
        } else if (durations) {
            std::vector<float> d;
            read(j, "durations", d, where);
            if (d.size() != f.sprites.size())
                fail(at(where, "durations"), "give one duration for each sprite");
            for (float v : d) {
                // Written as !(v > 0) so that NaN fails too. Durations above 0 keep the ends in
                // ascending order, which the binary search in frameAt requires.
                if (!(v > 0) || !std::isfinite(v))
                    fail(at(where, "durations"), "every duration must be more than 0");
                f.ends.push_back(t += v);
            }
        } else if (f.sprites.size() == 1) {
            f.ends.push_back(0);  // one picture, held for as long as the state lasts
        } else {
            fail(where, "frames of several sprites need \"fps\" or \"durations\"");
        }
    }

    // Returns the fallback when the key is missing, but an unknown name is an error that lists the
    // accepted ones.
    Easing easing(const Json& j, const std::string& key, const std::string& where, Easing fallback) const {
        if (!j.contains(key)) return fallback;
        std::string name;
        read(j, key, name, where);
        for (size_t i = 0; i < std::size(kEasingNames); ++i)
            if (name == kEasingNames[i]) return static_cast<Easing>(i);
        std::string list;
        for (const char* n : kEasingNames) list += std::string(list.empty() ? "" : ", ") + n;
        fail(at(where, key), "unknown easing \"" + name + "\" (one of " + list + ")");
    }

    // A value of the track's property: position [x, y] or [x, y, z]; rotation and alpha a number;
    // scale a number (both x and y), [x, y] or [x, y, z].
    int value(const Json& j, TweenProperty p, float out[3], const std::string& where) const {
        // Returns how many coordinates were given, which becomes the track's width; that count,
        // not out[2], tells whether a z was written.
        LoadContext c = ctx(where);
        if (p == TweenProperty::Rotation || p == TweenProperty::Alpha) {
            readField(j, out[0], c);
            return 1;
        }
        // A scale of 2 gives x = 2 and y = 2 with width 2, so z is left alone just as with [2, 2].
        if (p == TweenProperty::Scale && j.is_number()) {
            readField(j, out[0], c);
            out[1] = out[0];
            return 2;
        }
        if (!j.is_array() || (j.size() != 2 && j.size() != 3))
            fail(where, p == TweenProperty::Scale
                            ? "expected a number, [x, y] or [x, y, z], found " + jsonExcerpt(j)
                            : "expected [x, y] or [x, y, z], found " + jsonExcerpt(j));
        Vec3 v;
        readField(j, v, c);
        out[0] = v.x, out[1] = v.y, out[2] = v.z;
        return static_cast<int>(j.size());
    }

    // Both ways of writing a tween, "to" with a duration or a list of "keys", end as the same
    // ordered key list, so sample needs no special cases.
    TweenTrack tween(const Json& j, bool loop, const std::string& where) {
        if (!j.is_object()) fail(where, "a tween must be a JSON object");
        keys(
            j, where,
            {"property", "from", "to", "duration", "delay", "keys", "easing", "loop", "relative", "comment"});
        TweenTrack t;
        std::string prop;
        if (!j.contains("property")) fail(at(where, "property"), "a tween needs a property");
        read(j, "property", prop, where);
        if (prop == "position")
            t.property = TweenProperty::Position;
        else if (prop == "rotation")
            t.property = TweenProperty::Rotation;
        else if (prop == "scale")
            t.property = TweenProperty::Scale;
        else if (prop == "alpha")
            t.property = TweenProperty::Alpha;
        else
            fail(at(where, "property"),
                 "unknown property \"" + prop + "\" (position, rotation, scale or alpha)");
        t.loop = loop;
        read(j, "loop", t.loop, where);
        read(j, "relative", t.relative, where);
        if (t.relative && t.property == TweenProperty::Alpha)
            fail(at(where, "relative"), "alpha is never relative");
        // In the "to" form this easing goes on the last key; in the "keys" form it is the default
        // for keys that name none.
        Easing e = easing(j, "easing", where, Easing::Linear);

        // 0 means no value has been read yet. The first value sets the width and later ones must
        // match: [0, 0] followed by [1, 2, 3] fails, while a scale of 1 followed by [2, 2] passes.
        int width = 0;
        auto take = [&](const Json& v, TweenTrack::Key& k, const std::string& w) {
            int n = value(v, t.property, k.value, w);
            if (width && n != width) fail(w, "every value of a tween gives the same coordinates");
            width = n;
        };
        bool hasKeys = j.contains("keys"), hasTo = j.contains("to");
        // Equal flags mean that both forms were given or neither was; either way the tween is
        // refused.
        if (hasKeys == hasTo) fail(where, "a tween needs either \"to\" and \"duration\", or \"keys\"");
        if (hasTo) {
            if (!j.contains("duration")) fail(at(where, "duration"), "a tween to a value needs a duration");
            // A duration of 0 is allowed: the last key then shares its time with the one before,
            // and sample jumps to the target at that moment.
            float duration = positive(j, "duration", where, true);
            float delay = positive(j, "delay", where, true);
            TweenTrack::Key first, last;
            if (j.contains("from")) {
                take(j["from"], first, at(where, "from"));
            } else {
                first.entry = true;  // from wherever the property stands when the state begins
            }
            take(j["to"], last, at(where, "to"));
            last.time = delay + duration;
            last.easing = e;
            t.keys.push_back(first);
            if (delay > 0) {
                // The extra key keeps the start value through the delay. Delay 1 and duration 2
                // give keys at 0, 1 and 3, so motion begins at 1; without the one at 1 it would
                // spread over all 3 seconds. The copy also keeps the entry mark.
                TweenTrack::Key hold = first;
                hold.time = delay;
                t.keys.push_back(hold);
            }
            t.keys.push_back(last);
        } else {
            for (const char* k : {"from", "duration", "delay"})
                if (j.contains(k)) fail(at(where, k), "not used with \"keys\" (give each key a time)");
            const Json& ks = j["keys"];
            std::string kw = at(where, "keys");
            if (!ks.is_array() || ks.empty())
                fail(kw, "expected a list of at least one {\"time\": 0, \"value\": ...}");
            for (size_t i = 0; i < ks.size(); ++i) {
                std::string w = kw + "/" + std::to_string(i);
                if (!ks[i].is_object() || !ks[i].contains("time") || !ks[i].contains("value"))
                    fail(w, "a key needs a \"time\" and a \"value\"");
                keys(ks[i], w, {"time", "value", "easing", "comment"});
                TweenTrack::Key k;
                k.time = positive(ks[i], "time", w, true);
                // Both the search in sample and duration(), which reads the last key, rely on this
                // order. Equal times pass and make a jump.
                if (!t.keys.empty() && k.time < t.keys.back().time)
                    fail(at(w, "time"), "keys must come in order of time");
                take(ks[i]["value"], k, at(w, "value"));
                // On the first key this has no effect, because sample holds that key's value
                // before its time and eases only towards later keys.
                k.easing = easing(ks[i], "easing", w, e);
                t.keys.push_back(k);
            }
        }
        // At least 1 by now, since both branches have passed at least one value through take.
        t.width = width;
        return t;
    }

    // Appends in file order and turns names into indices, so the layer's states and the
    // controller's parameters must already be listed.
    void transitions(const Json& j, const AnimLayer& l, std::vector<AnimTransition>& out,
                     const std::string& where) {
        if (!j.is_array()) fail(where, "expected a list of transitions");
        for (size_t i = 0; i < j.size(); ++i) {
            std::string w = where + "/" + std::to_string(i);
            const Json& t = j[i];
            if (!t.is_object() || !t.contains("to")) fail(w, "a transition needs \"to\"");
            keys(t, w, {"to", "conditions", "exitTime", "minTime", "comment"});
            AnimTransition tr;
            std::string to;
            read(t, "to", to, w);
            tr.to = stateIn(l, to, at(w, "to"));
            read(t, "exitTime", tr.exitTime, w);
            tr.minTime = positive(t, "minTime", w, true);
            if (t.contains("conditions")) {
                const Json& cs = t["conditions"];
                if (!cs.is_object()) fail(at(w, "conditions"), "expected {\"Parameter\": true, ...}");
                for (auto& [name, value] : cs.items()) {
                    std::string cw = at(w, "conditions/" + name);
                    AnimCondition c;
                    c.parameter = c_.parameterIndex(name);
                    if (c.parameter < 0)
                        fail(cw, "no parameter named \"" + name + "\" (declare it in \"parameters\")");
                    LoadContext lc = ctx(cw);
                    readField(value, c.value, lc);
                    tr.conditions.push_back(c);
                }
            }
            // Something must hold the transition back, otherwise it would be ready at once. A
            // "minTime" of 0 does not count, nor does "exitTime": false.
            if (tr.conditions.empty() && !tr.exitTime && tr.minTime <= 0)
                fail(w, "a transition needs \"conditions\", \"exitTime\": true or a \"minTime\"");
            out.push_back(tr);
        }
    }

    void behaviours(const Json& j, AnimState& s, const std::string& where) {
        if (!j.is_array()) fail(where, "expected a list of {\"type\": \"Name\", field: value, ...}");
        for (size_t i = 0; i < j.size(); ++i) {
            std::string w = where + "/" + std::to_string(i);
            const Json& b = j[i];
            if (!b.is_object() || !b.contains("type") || !b["type"].is_string())
                fail(w, "a state behaviour needs a \"type\"");
            std::string type = b["type"].get<std::string>();
            // The pointer is kept in the state's spec, so the type must be registered before the
            // controller is read. The type tables are function statics and outlive the load.
            const StateBehaviourType* info = stateBehaviours().find(type);
            if (!info) fail(at(w, "type"), "unknown state behaviour type \"" + type + "\"");
            // Read once here so a bad field stops the load; every animator reads its own copy later.
            auto probe = info->create();
            for (auto& [key, value] : b.items()) {
                // These two keys are skipped before the field lookup, so a behaviour field named
                // "type" or "comment" could not be set from a file.
                if (key == "type" || key == "comment") continue;
                const StateBehaviourField* f = info->field(key);
                if (!f) fail(at(w, key), "unknown field of " + type);
                LoadContext c = ctx(at(w, key));
                f->read(*probe, value, c);
            }
            // The whole entry is stored, "type" and "comment" included, so code that reads it
            // again has to pass over those two. The path goes along for later messages.
            s.behaviours.push_back({info, std::make_shared<const Json>(b), w});
        }
    }

    // A reference, so the controller must outlive the Reader, and its `file` must be set before
    // reading starts because fail() puts it in messages.
    AnimatorController& c_;
    fs::path dataDir_;
};

// Accepts only a bare file name: "robot" passes, while an empty name, "..", ".robot" and
// "ui/robot" do not. This keeps the path built from it directly inside animations/.
bool safeName(const std::string& name) {
    return !name.empty() && name.front() != '.' && name.find_first_of("/\\") == std::string::npos;
}

}  // namespace

std::shared_ptr<const AnimatorController> AnimatorController::parse(const Json& j, const std::string& name,
                                                                    const std::string& file,
                                                                    const fs::path& dataDir) {
    // Filled while still mutable and handed out as const, so holders share one copy that they
    // cannot change through the pointer.
    auto c = std::make_shared<AnimatorController>();
    c->name = name;
    c->file = file;
    Reader(*c, dataDir).controller(j);
    return c;
}

std::shared_ptr<const AnimatorController> AnimatorController::load(const fs::path& dataDir,
                                                                   const std::string& name) {
    std::string shown = "animations/" + name + ".json";
    // The name is checked before a path is built from it, so a refused name never reaches the file
    // system.
    if (!safeName(name)) throw DataError(shown, "", "", "not a controller name");
    fs::path path = dataDir / "animations" / (name + ".json");
    if (!fileExists(path)) throw DataError(shown, "", "", "no such controller");
    return parse(readJsonFile(path, shown), name, shown, dataDir);
}

void readField(const Json& j, ControllerRef& out, LoadContext& ctx) {
    readField(j, out.name, ctx);
    // Cleared before the checks, so neither an empty name nor a failed read leaves data from an
    // earlier controller beside the new name.
    out.data.reset();
    // An empty name is valid and means no controller: data stays null and no error is raised.
    if (out.name.empty()) return;
    // These checks overlap with those in load, but here a failure is reported through ctx, at the
    // field that holds the name.
    if (!safeName(out.name))
        ctx.fail("not a controller name: \"" + out.name + "\" (a file name in animations/, without .json)");
    if (ctx.dataDir.empty()) ctx.fail("no data folder to read animations/" + out.name + ".json from");
    if (!fileExists(ctx.dataDir / "animations" / (out.name + ".json")))
        ctx.fail("no controller named \"" + out.name + "\" (animations/" + out.name + ".json)");
    try {
        out.data = AnimatorController::load(ctx.dataDir, out.name);
    } catch (const DataError& e) {
        // Passes the controller's own message on through the outer context, so the failure is
        // reported where the controller was named.
        ctx.fail(e.what());
    }
}

}  // namespace vel
