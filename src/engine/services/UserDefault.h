// UserDefault: the settings the game keeps across runs, bool, int, float and
// string values by key.
//
// Every set is written through at once to one JSON file ("UserDefault.json" in
// the writable folder unless pointed elsewhere). The write goes to a temporary
// file that is flushed and synced, renamed over the old one, and the folder is
// synced, so a crash or power cut at any moment leaves either the old file or
// the new one; the temporary is created afresh (never through a link) and one
// left by a cut-short write is removed at load. A file that does not parse at
// start, is no regular file or is larger than kMaxFileBytes is moved aside
// (".corrupt" appended) with a log line, and the store starts empty. A file
// that exists but cannot be read (no permission, an I/O error) is left as it
// is and never written over: that run keeps its settings in memory only.
// A member the store cannot hold (a number beyond float range, a list) is
// dropped with a log line; the rest of the file is kept.
//
// Values keep the type they were set with; ints and floats read as each other
// (and bools as 0/1), strings only as strings. Thread-safe.
#pragma once
#include <map>
#include <mutex>
#include <string>
#include <variant>

namespace engine {

class UserDefault {
public:
    /// The game's store, on "<writable folder>/UserDefault.json", loaded on first use.
    static UserDefault* getInstance();

    /// A store on its own file (loaded now); tests and tools. Empty path: the default file.
    explicit UserDefault(const std::string& filePath);
    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

    bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f) const;
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "") const;

    /// Each set returns once the file on disk holds the new value (or a write error was logged).
    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    /// A value that is not finite is refused with a log line (JSON cannot hold it).
    void setFloatForKey(const std::string& key, float value);
    void setStringForKey(const std::string& key, const std::string& value);
    void deleteValueForKey(const std::string& key);
    bool hasKey(const std::string& key) const;

    /// Points the store at a file (full path) and loads it; "" goes back to the default file.
    void setFilePath(const std::string& filePath);
    /// Points the store at "<folder>/UserDefault.json" and loads it.
    void setFolder(const std::string& folder);
    /// The file in use (the default one resolved through FileUtils when none was set).
    std::string getFilePath() const;
    /// Drops what is in memory and reads the file again (a default path is resolved anew).
    void reload();
    /// Writes are immediate; kept so callers used to an explicit flush have one.
    void flush() {}
    /// False when the last write to disk failed or was held back (the value is kept in memory).
    bool lastWriteSucceeded() const;

    static constexpr const char* kFileName = "UserDefault.json";
    /// Largest settings file read or written, in bytes.
    static constexpr size_t kMaxFileBytes = 4u << 20;

private:
    using Value = std::variant<bool, int, float, std::string>;

    void ensureLoadedLocked() const;
    void loadLocked() const;
    void moveAsideLocked(const std::string& why) const;
    void setLocked(const std::string& key, Value value);
    bool writeLocked();
    std::string resolvedPathLocked() const;
    const Value* findLocked(const std::string& key) const;

    mutable std::mutex mutex_;
    std::string explicitPath_;
    mutable std::string path_;
    mutable bool loaded_ = false;
    mutable std::map<std::string, Value> values_;
    /// The file on disk could not be read or moved aside: it is never written over.
    mutable bool memoryOnly_ = false;
    bool lastWriteOk_ = true;
};

}  // namespace engine
