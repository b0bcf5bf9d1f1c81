#pragma once
// The preferences store: the player's progress and settings, kept by key across app starts.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace vel {

using PrefValue = std::variant<int, float, std::string>;
using PrefMap = std::map<std::string, PrefValue, std::less<>>;

/// Int, float and string values by key. A missing key, or one holding another type, reads 0 or "".
/// Without open() it lives in memory only.
class PrefsStore {
public:
    /// Loads `file` in place of what the store held. A damaged file is moved aside as
    /// "<file>.corrupt-N" and the backup "<file>.bak" is used instead, as it is when the file is
    /// missing beside a backup; what the backup held is written back to `file` before open returns.
    /// No file and no backup is an empty store. Any recovery logs one warning.
    void open(std::filesystem::path file);
    const std::filesystem::path& file() const { return file_; }

    int getInt(std::string_view key) const;
    float getFloat(std::string_view key) const;
    std::string getString(std::string_view key) const;
    bool hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

    /// Setting a key replaces whatever it held, of any type.
    void setInt(std::string_view key, int value);
    /// NaN and infinities cannot be stored; they are refused with a warning.
    void setFloat(std::string_view key, float value);
    /// Keys and strings must be UTF-8; anything else is refused with a warning.
    void setString(std::string_view key, std::string_view value);
    void deleteKey(std::string_view key);

    /// Writes the file when something changed since the last successful write; cheap otherwise.
    /// Returns false when the write failed (one warning per run of failures; the next flush retries).
    bool flush();
    bool dirty() const { return dirty_; }

    const PrefMap& entries() const { return values_; }

    /// The file's text for `values`, as flush() writes it.
    static std::string serialize(const PrefMap& values);

private:
    void set(std::string_view key, PrefValue value);

    std::filesystem::path file_;
    PrefMap values_;
    bool dirty_ = false;
    bool failing_ = false;
    std::string onDisk_;      // what the file holds: the backup's content at the next write
    std::string backupHeld_;  // what the backup file holds, so an unchanged backup is not rewritten
};

/// The folder for the player's files, as SDL picks it on Linux: $XDG_DATA_HOME (or ~/.local/share)
/// followed by "tallowick/vellinor/". Created when missing. Throws std::runtime_error without a home.
std::filesystem::path defaultUserDir();

/// The current store, reachable from all game code.
class Prefs {
public:
    /// Chooses the current store; nullptr goes back to a built-in in-memory store.
    static void use(PrefsStore* store);
    static PrefsStore& current();

    static int getInt(std::string_view key) { return current().getInt(key); }
    static float getFloat(std::string_view key) { return current().getFloat(key); }
    static std::string getString(std::string_view key) { return current().getString(key); }
    static void setInt(std::string_view key, int v) { current().setInt(key, v); }
    static void setFloat(std::string_view key, float v) { current().setFloat(key, v); }
    static void setString(std::string_view key, std::string_view v) { current().setString(key, v); }
    static bool hasKey(std::string_view key) { return current().hasKey(key); }
    static void deleteKey(std::string_view key) { current().deleteKey(key); }
};

}  // namespace vel
