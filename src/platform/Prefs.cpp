/*
 * Keeps typed values in a map and mirrors them to a JSON file with a backup beside it. open()
 * loads the file, or falls back to the backup and writes that back; setters change only memory and
 * mark it dirty; flush() saves the previous file text as the backup before replacing the file.
 * onDisk_ and backupHeld_ remember the text of the two files, which lets flush() skip needless
 * writes and never back up text that failed to parse. The Prefs functions forward to whichever
 * store is current.
 */
#include "platform/Prefs.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/AtomicFile.h"
#include "platform/JsonInput.h"
#include "platform/Log.h"

namespace vel {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int kFormat = 1;

fs::path backupOf(const fs::path& file) {
    fs::path p = file;
    p += ".bak";
    return p;
}

// The double whose shortest text is the float's shortest text, so 1.01f is written as 1.01.
double floatForJson(float f) {
    // Widening 1.01f directly would give a double that prints as 1.0099999904632568. Going through
    // the float's own shortest text gives 1.01, and the plain widening remains as a fallback
    // should the result not convert back to the same float.
    char buf[32];
    auto end = std::to_chars(buf, buf + sizeof buf, f).ptr;
    double d = 0;
    std::from_chars(buf, end, d);
    return static_cast<float>(d) == f ? d : static_cast<double>(f);
}

// Relies on dump(), which by default throws type_error when a string holds invalid UTF-8. Refusing
// such text in the setters keeps serialize() from throwing later during a save.
bool isUtf8(std::string_view s) {
    try {
        (void)json(std::string(s)).dump();
        return true;
    } catch (const json::type_error&) {
        return false;
    }
}

bool readValue(const json& j, PrefValue& out) {
    // Each stored value is an object with one member whose name gives the type, as in {"int": 5}.
    if (!j.is_object() || j.size() != 1) return false;
    const std::string& type = j.begin().key();
    const json& v = j.begin().value();
    if (type == "int" && v.is_number_unsigned()) {
        // The unsigned case has to come first: is_number_integer() is also true for unsigned
        // numbers, and reading 18446744073709551615 as int64_t would turn it into -1, which would
        // pass the range check.
        if (v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
        out = static_cast<int>(v.get<uint64_t>());
    } else if (type == "int" && v.is_number_integer()) {
        int64_t i = v.get<int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
        out = static_cast<int>(i);
    } else if (type == "float" && v.is_number()) {
        float f = static_cast<float>(v.get<double>());
        // A number can fit a double but not a float, such as 1e300, so finiteness is checked after
        // the conversion.
        if (!std::isfinite(f)) return false;
        out = f;
    } else if (type == "string" && v.is_string()) {
        out = v.get<std::string>();
    } else {
        return false;
    }
    return true;
}

// Fills `out` from a file's text; false with the reason when it is not a prefs file of our format.
bool parseStore(const std::string& text, PrefMap& out, std::string& why) {
    json doc;
    try {
        doc = parseJsonText(text);
    } catch (const JsonInputError& e) {
        why = e.what();
        if (!e.where().empty()) why += " at " + e.where();
        return false;
    }
    if (!doc.is_object() || doc.size() != 2 || !doc.contains("format") || !doc.contains("values")) {
        why = "expected an object with \"format\" and \"values\" only";
        return false;
    }
    if (doc["format"] != kFormat) {
        why = "unknown format " + jsonExcerpt(doc["format"]);
        return false;
    }
    if (!doc["values"].is_object()) {
        why = "\"values\" is not an object";
        return false;
    }
    // Filled aside and moved to the caller only when every entry was good, so a file that fails
    // halfway leaves `out` untouched. open() depends on this when it parses straight into values_.
    PrefMap values;
    for (const auto& [key, v] : doc["values"].items()) {
        if (!readValue(v, values[key])) {
            why = "bad value under key " + jsonExcerpt(key) + ": " + jsonExcerpt(v);
            return false;
        }
    }
    out = std::move(values);
    return true;
}

bool parse(const std::string& text, PrefMap& out, std::string& why) {
    try {
        return parseStore(text, out, why);
    } catch (const json::exception& e) {  // whatever the library finds wrong is a damaged file too
        why = e.what();
        return false;
    }
}

}  // namespace

std::string PrefsStore::serialize(const PrefMap& values) {
    // Starts as an object, not null, so an empty store writes "values": {} and parseStore()
    // accepts it again. Keys come out sorted, so equal maps give equal text, which flush() relies
    // on when comparing with onDisk_.
    json v = json::object();
    for (const auto& [key, value] : values) {
        if (const int* i = std::get_if<int>(&value))
            v[key] = {{"int", *i}};
        else if (const float* f = std::get_if<float>(&value))
            v[key] = {{"float", floatForJson(*f)}};
        else
            v[key] = {{"string", std::get<std::string>(value)}};
    }
    return json{{"format", kFormat}, {"values", std::move(v)}}.dump(2) + "\n";
}

void PrefsStore::open(fs::path file) {
    file_ = std::move(file);
    values_.clear();
    dirty_ = failing_ = false;
    onDisk_.clear();
    backupHeld_.clear();
    const fs::path backup = backupOf(file_);
    removeStaleTemps(file_);
    removeStaleTemps(backup);

    FileRead main = readWholeFile(file_);
    // Begins as the read error; if the file could be read but not parsed, parse() replaces it with
    // its own reason.
    std::string why = main.error;
    if (main.status == FileRead::Ok && parse(main.content, values_, why)) {
        onDisk_ = std::move(main.content);
        return;
    }
    FileRead bak = readWholeFile(backup);
    if (main.status == FileRead::Missing && bak.status == FileRead::Missing) return;  // a first start

    std::string msg;
    if (main.status == FileRead::Missing) {
        // Only a run killed in the middle of a recovery leaves the backup alone.
        msg = "Preferences file " + file_.string() + " is missing beside its backup";
    } else {
        // Damaged: keep it for inspection and carry on from the last good copy.
        fs::path kept = moveAside(file_);
        crashPoint("prefs.movedAside");
        msg = "Preferences file " + file_.string() + " is damaged (" + why + "); " +
              (kept.empty() ? "could not move it aside" : "kept it as " + kept.string());
    }
    std::string bakWhy = bak.error;
    PrefMap restored;
    if (bak.status == FileRead::Ok && parse(bak.content, restored, bakWhy)) {
        values_ = std::move(restored);
        // Written back before anything else runs: a run that dies before its first save must find
        // the progress in the main file, not only in a backup that the next save replaces.
        std::string error = writeFileAtomically(file_, bak.content);
        crashPoint("prefs.restored");
        if (error.empty()) {
            msg += "; restored the backup " + backup.string();
            onDisk_ = bak.content;
        } else {
            msg += "; restored the backup " + backup.string() + " but cannot write it back yet (" + error + ")";
            // Marked dirty although no value changed, so that the next flush() tries the write
            // again. onDisk_ is still empty here, so the text comparison there cannot skip it.
            // Setting failing_ as well keeps that retry from logging a second warning if it fails.
            dirty_ = failing_ = true;
        }
        // Tells flush() that the backup already holds this text. After a successful restore
        // onDisk_ equals it, so the first save leaves the backup file alone.
        backupHeld_ = std::move(bak.content);
    } else if (bak.status == FileRead::Missing) {
        msg += "; no backup, starting empty";
    } else {
        fs::path bakKept = moveAside(backup);
        crashPoint("prefs.backupMovedAside");
        msg += "; the backup is damaged too (" + bakWhy + "), " +
               (bakKept.empty() ? "could not move it aside" : "kept it as " + bakKept.string()) + "; starting empty";
    }
    Log::warning(msg);
}

int PrefsStore::getInt(std::string_view key) const {
    auto it = values_.find(key);
    // get_if gives null when the key holds another type, so a float read as an int yields 0 and is
    // not converted.
    const int* v = it == values_.end() ? nullptr : std::get_if<int>(&it->second);
    return v ? *v : 0;
}

float PrefsStore::getFloat(std::string_view key) const {
    auto it = values_.find(key);
    const float* v = it == values_.end() ? nullptr : std::get_if<float>(&it->second);
    return v ? *v : 0.0f;
}

std::string PrefsStore::getString(std::string_view key) const {
    auto it = values_.find(key);
    const std::string* v = it == values_.end() ? nullptr : std::get_if<std::string>(&it->second);
    return v ? *v : std::string();
}

void PrefsStore::setInt(std::string_view key, int value) {
    set(key, value);
}

void PrefsStore::setFloat(std::string_view key, float value) {
    if (!std::isfinite(value)) {
        Log::warning("Preferences: refused a non-finite float for key \"" + std::string(key) + "\"");
        return;
    }
    set(key, value);
}

void PrefsStore::setString(std::string_view key, std::string_view value) {
    if (!isUtf8(value)) {
        Log::warning("Preferences: refused a string that is not UTF-8 for key \"" + std::string(key) + "\"");
        return;
    }
    set(key, std::string(value));
}

void PrefsStore::set(std::string_view key, PrefValue value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        // Variants are equal only when the type matches too, so int 1 replaced by float 1.0 still
        // counts as a change, while setting the same value again does not cause a save.
        if (it->second == value) return;
        it->second = std::move(value);
    } else {
        // Only a new key needs the check, since a key already in the map passed it here or came
        // from parsed JSON.
        if (!isUtf8(key)) {
            Log::warning("Preferences: refused a key that is not UTF-8");
            return;
        }
        values_.emplace(std::string(key), std::move(value));
    }
    dirty_ = true;
}

void PrefsStore::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
}

bool PrefsStore::flush() {
    if (!dirty_) return true;
    std::string text = serialize(values_);
    // A store without a file has nothing to write. With one, a value changed and then changed back
    // gives the same text as onDisk_, so both files stay as they are.
    if (file_.empty() || text == onDisk_) {
        dirty_ = false;
        return true;
    }
    // The backup is the file as it stands now, which was read back or written by us and so is whole.
    std::string backupError;
    // The order matters: the backup is written while the main file still holds the old text, so a
    // run that dies between the two writes leaves a complete copy. An empty onDisk_ means no good
    // file text is known, and the existing backup is then kept.
    if (!onDisk_.empty() && onDisk_ != backupHeld_) {
        backupError = writeFileAtomically(backupOf(file_), onDisk_);
        if (backupError.empty()) backupHeld_ = onDisk_;
        crashPoint("prefs.backupSaved");
    }
    std::string error = writeFileAtomically(file_, text);
    crashPoint("prefs.saved");
    if (error.empty()) {
        onDisk_ = std::move(text);
        dirty_ = false;
    }
    if (error.empty() && backupError.empty()) {
        if (failing_) Log::debug("Preferences saved again");
        failing_ = false;
        return true;
    }
    // A failed backup alone also warns and sets failing_, yet the call returns true because the
    // main file was saved. Only a failed main write leaves dirty_ set for a retry.
    if (!failing_) Log::warning("Cannot save preferences: " + (error.empty() ? backupError : error));
    failing_ = true;
    return error.empty();
}

fs::path defaultUserDir() {
    fs::path base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;  // a relative value is ignored, as the XDG rule says, so the folder never moves with cwd
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !home[0]) {
            const passwd* pw = ::getpwuid(::getuid());
            home = pw ? pw->pw_dir : nullptr;
        }
        if (!home || !home[0]) throw std::runtime_error("no home folder for the player's files");
        base = fs::path(home) / ".local" / "share";
    }
    fs::path dir = base / "tallowick" / "vellinor" / "";
    fs::path partial;
    // Creates one level at a time, as mkdir does not make parents: for a base of /data it tries
    // "/", "/data", "/data/tallowick" and so on. Results are ignored because existing folders fail
    // too; the directory check afterwards decides. The empty last part comes from the trailing
    // slash. New folders are open to their owner only.
    for (const fs::path& part : dir) {
        partial /= part;
        if (!part.empty()) ::mkdir(partial.c_str(), 0700);
    }
    if (!fs::is_directory(dir)) {
        throw std::runtime_error("cannot create the folder " + dir.string() + ": " + std::strerror(errno));
    }
    return dir;
}

namespace {
PrefsStore& builtInStore() {
    static PrefsStore store;
    return store;
}
PrefsStore*& currentStore() {
    static PrefsStore* current = &builtInStore();
    return current;
}
}  // namespace

void Prefs::use(PrefsStore* store) {
    // Only the pointer is kept, so the caller's store must outlive its time as the current one;
    // call use(nullptr) before destroying it.
    currentStore() = store ? store : &builtInStore();
}

PrefsStore& Prefs::current() {
    return *currentStore();
}

}  // namespace vel
