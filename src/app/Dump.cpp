/*
 * Writes the state of a run as JSON text laid out to compare well line by line. dumpJson collects
 * each section in turn into one ordered document, and layout turns that into text, so the order of
 * the blocks in dumpJson is the order in the output. Only the scene and the objects come from the
 * engine passed in; prefs, state, log, events and sounds come from process-wide holders, so the
 * call has to come while this run's store, services and audio device are still in place.
 */
#include "app/Dump.h"

#include <charconv>
#include <functional>
#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/StateFields.h"
#include "platform/services/Services.h"

namespace app {
namespace {
using Json = nlohmann::ordered_json;

// The double whose shortest text is the float's, so 0.1f reads 0.1 and not 0.10000000149011612.
double shortDouble(float f) {
    // Ample for the shortest text of any float, such as -1.1754944e-38. No terminator is written,
    // which is why `end` is carried to from_chars.
    char buf[32];
    auto end = std::to_chars(buf, buf + sizeof buf, f).ptr;
    double d = 0;
    std::from_chars(buf, end, d);
    // For 0.1f the text is 0.1, which reads back as the double 0.1 and narrows to the same float,
    // so 0.1 is returned. If the narrowing does not give the float back, its exact widened value
    // is used. NaN takes that way too, as it equals nothing; the JSON library writes it as null.
    return static_cast<float>(d) == f ? d : static_cast<double>(f);
}

Json vec3(vel::Vec3 v) { return Json::array({shortDouble(v.x), shortDouble(v.y), shortDouble(v.z)}); }

void addObjects(const vel::GameObject& o, const std::string& parentPath, Json& out) {
    // A parent comes before its children, as in "A" and then "A/B". Siblings with the same name
    // share a path and are told apart by their order alone.
    std::string path = parentPath.empty() ? o.name : parentPath + "/" + o.name;
    const vel::Transform& t = o.transform();
    out.push_back({{"path", path},
                   {"active", o.activeInHierarchy()},
                   {"position", vec3(t.position())},
                   {"angle", shortDouble(t.eulerZ())},
                   {"scale", vec3(t.lossyScale())}});
    for (const auto& c : o.children()) addObjects(*c, path, out);
}

// One top-level key a line, and inside prefs, state and the lists one entry a line: short enough to
// read, and a change shows as a changed line in a diff. Text that is not UTF-8 (an odd object name)
// is written with replacement characters, never refused.
std::string layout(const Json& doc) {
    auto compact = [](const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); };
    std::string out = "{\n";
    size_t k = 0;
    for (const auto& [key, value] : doc.items()) {
        out += "  " + compact(key) + ": ";
        // An empty object or list goes to the else branch and stays on the key's line as {} or [].
        if ((value.is_object() || value.is_array()) && !value.empty()) {
            out += value.is_object() ? "{\n" : "[\n";
            size_t i = 0;
            // For a list, items() gives the index as the name, so it is left out of the text.
            for (const auto& [name, entry] : value.items()) {
                out += "    " + (value.is_object() ? compact(name) + ": " : std::string()) + compact(entry);
                // The count goes up before the test: with two entries, 1 < 2 adds a comma and 2 <
                // 2 does not, as JSON allows none after the last.
                out += ++i < value.size() ? ",\n" : "\n";
            }
            out += value.is_object() ? "  }" : "  ]";
        } else {
            out += compact(value);
        }
        out += ++k < doc.size() ? ",\n" : "\n";
    }
    return out + "}\n";
}

}  // namespace

const std::vector<vel::AnalyticsEvent>* recordedEvents() {
    auto* local = dynamic_cast<vel::LocalAnalytics*>(&vel::Services::analytics());
    // This points into the service's own list, so it must not be kept once the service is replaced
    // or reset.
    return local ? &local->events() : nullptr;
}

std::optional<std::vector<vel::PlayedSound>> playedSounds() {
    auto* recorder = dynamic_cast<const vel::NullAudioDevice*>(&vel::Audio::device());
    // No value means nothing was recorded; an empty list means a recording device played no
    // one-shots.
    if (!recorder) return std::nullopt;
    std::vector<vel::PlayedSound> out;
    for (const vel::PlayedSound& p : recorder->played())
        if (p.source == 0) out.push_back(p);
    return out;
}

std::string dumpJson(const vel::Engine& engine) {
    Json doc = Json::object();
    doc["scene"] = engine.activeSceneName();

    Json prefs = Json::object();
    for (const auto& [key, value] : vel::Prefs::current().entries()) {
        // The last branch expects a string. A type added to the variant needs a branch of its own,
        // or std::get throws there.
        if (auto* i = std::get_if<int>(&value)) prefs[key] = *i;
        else if (auto* f = std::get_if<float>(&value)) prefs[key] = shortDouble(*f);
        else prefs[key] = std::get<std::string>(value);
    }
    doc["prefs"] = std::move(prefs);

    Json state = Json::object();
    for (const vel::StateFields::Field& f : vel::StateFields::all()) {
        vel::StateValue v = f.get();
        if (auto* b = std::get_if<bool>(&v)) state[f.name] = *b;
        else if (auto* i = std::get_if<int>(&v)) state[f.name] = *i;
        else if (auto* x = std::get_if<float>(&v)) state[f.name] = shortDouble(*x);
        else state[f.name] = std::get<std::string>(v);
    }
    doc["state"] = std::move(state);

    Json objects = Json::array();
    // Inactive objects are listed too, with "active" false.
    for (const vel::GameObject* r : engine.roots()) addObjects(*r, "", objects);
    doc["objects"] = std::move(objects);

    Json log = Json::array();
    for (const vel::LogLine& l : vel::Log::lines())
        log.push_back({{"level", l.level == vel::LogLevel::Warning ? "warning" : "debug"}, {"text", l.text}});
    doc["log"] = std::move(log);

    Json events = Json::array();
    // Without a recording service the section is still written, as an empty list, so the dump has
    // the same top-level keys in each run.
    if (const auto* recorded = recordedEvents()) {
        for (const vel::AnalyticsEvent& e : *recorded) {
            Json fields = Json::object();
            for (const auto& [name, value] : e.fields) fields[name] = value;
            events.push_back({{"name", e.name}, {"fields", std::move(fields)}});
        }
    }
    doc["events"] = std::move(events);

    Json sounds = Json::array();
    if (auto played = playedSounds()) {
        for (const vel::PlayedSound& s : *played)
            sounds.push_back({{"clip", s.clip}, {"volume", shortDouble(s.volume)}, {"frame", s.frame}});
    }
    doc["sounds"] = std::move(sounds);

    return layout(doc);
}

}  // namespace app
