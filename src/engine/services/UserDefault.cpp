/*
 * Keeps typed settings in memory and mirrors them to one JSON file, rewriting the whole file when
 * a value changes. The default file is loaded at first use, an explicit one at once; a damaged
 * file is renamed aside, while one that cannot be read switches to memory-only mode, where writes
 * are skipped. Methods that touch the values take mutex_ and then call the Locked helpers, which
 * expect it held and do not lock it themselves. lastWriteOk_ remembers a failed write, so that the
 * next set or delete tries again even if it changes nothing.
 */
#include "engine/services/UserDefault.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/services/FileUtils.h"
#include "engine/services/JsonText.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

// "a.json" gives ".", "/a.json" gives "/" and "/data/a.json" gives "/data"; without the root case
// the second would give an empty string.
std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// write may take fewer bytes than asked, so data and size move on by n until nothing is left; a
// call interrupted by a signal is simply repeated.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The suffix goes on the full path, so the temporary and its target share a folder and rename can
// swap them in one atomic step.
std::string temporaryFor(const std::string& path) { return path + ".tmp"; }

/// Replaces path with bytes so that a crash at any moment leaves the old file or the new one.
bool replaceFileDurably(const std::string& path, const std::string& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(folderOf(path), ec);
    const std::string temp = temporaryFor(path);
    // Never through a link planted at the temporary's name: that would write the
    // settings into whatever file the link points at.
    int fd = FileUtils::createExclusively(temp);
    if (fd < 0) {
        log("UserDefault: cannot write %s: %s", temp.c_str(), std::strerror(errno));
        return false;
    }
    // The data must be on disk before the rename makes it the file; else a power cut
    // could leave the new name pointing at an empty or partial file.
    bool ok = writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    // Saved now because close may overwrite errno. The result of close counts too: some file
    // systems report a write error only there.
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        if (ok) err = errno;
        log("UserDefault: cannot write %s: %s", path.c_str(), std::strerror(err));
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself lives in the folder: sync it so the new name survives a power cut.
    int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace

UserDefault* UserDefault::getInstance() {
    static UserDefault instance("");
    return &instance;
}

UserDefault::UserDefault(const std::string& filePath) : explicitPath_(filePath) {
    // The default file waits for first use: the platform may still move the writable folder.
    if (!explicitPath_.empty()) {
        std::lock_guard<std::mutex> lock(mutex_);
        loadLocked();
    }
}

std::string UserDefault::resolvedPathLocked() const {
    if (!explicitPath_.empty()) return explicitPath_;
    return FileUtils::getInstance().getWritablePath() + kFileName;
}

void UserDefault::ensureLoadedLocked() const {
    if (!loaded_) loadLocked();
}

void UserDefault::loadLocked() const {
    // Set before reading, so a missing or damaged file counts as loaded and is not tried again on
    // each access. A missing file just leaves the values empty, and the first set creates it.
    loaded_ = true;
    memoryOnly_ = false;
    values_.clear();
    path_ = resolvedPathLocked();
    // A temporary left by a write that was cut short; the file itself is whole.
    if (::unlink(temporaryFor(path_).c_str()) == 0)
        log("UserDefault: removed the leftover %s", temporaryFor(path_).c_str());
    std::vector<uint8_t> bytes;
    int err = 0;
    FileUtils::ReadStatus status = FileUtils::readRegularFile(path_, kMaxFileBytes, bytes, err);
    if (status == FileUtils::ReadStatus::Missing) return;
    if (status == FileUtils::ReadStatus::Failed) {
        // It may hold a child's progress that a later run can read: never write over it.
        memoryOnly_ = true;
        log("UserDefault: %s: %s; left as it is, this run's settings are kept in memory only", path_.c_str(),
            FileUtils::describe(status, err).c_str());
        return;
    }
    if (status != FileUtils::ReadStatus::Ok) {
        moveAsideLocked(FileUtils::describe(status, err));
        return;
    }
    const std::string text(bytes.begin(), bytes.end());
    rapidjson::Document doc;
    std::string why;
    size_t offset = 0;
    if (!JsonText::parse(text, doc, why, offset)) {
        moveAsideLocked(why + " at offset " + std::to_string(offset));
        return;
    }
    if (!doc.IsObject()) {
        moveAsideLocked("not an object");
        return;
    }
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        std::string key(it->name.GetString(), it->name.GetStringLength());
        const auto& v = it->value;
        if (v.IsBool()) {
            values_[key] = v.GetBool();
        } else if (v.IsInt()) {
            // Whole numbers that fit an int stay int; 3000000000 does not fit, so it takes the
            // next branch and becomes a float.
            values_[key] = v.GetInt();
        } else if (v.IsNumber()) {
            // Only what a float holds: one kept as infinity could not be written back.
            const double d = v.GetDouble();
            if (std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))
                values_[key] = static_cast<float>(d);
            else
                log("UserDefault: %s: key \"%s\" holds %g, beyond what a float holds; dropped", path_.c_str(),
                    key.c_str(), d);
        } else if (v.IsString()) {
            values_[key] = std::string(v.GetString(), v.GetStringLength());
        } else {
            log("UserDefault: %s: key \"%s\" holds no bool, number or string; ignored", path_.c_str(), key.c_str());
        }
    }
}

// On success the path is free again, so later writes create a new file there. The rename replaces
// an earlier ".corrupt" file, so only the latest damaged one is kept.
void UserDefault::moveAsideLocked(const std::string& why) const {
    const std::string aside = path_ + ".corrupt";
    if (::rename(path_.c_str(), aside.c_str()) == 0) {
        log("UserDefault: %s is corrupt (%s); moved aside to %s, starting empty", path_.c_str(), why.c_str(),
            aside.c_str());
    } else {
        // Left in place, it must not be replaced either.
        memoryOnly_ = true;
        log("UserDefault: %s is corrupt (%s) and cannot be moved aside: %s; starting empty, in memory only",
            path_.c_str(), why.c_str(), std::strerror(errno));
    }
}

bool UserDefault::writeLocked() {
    if (memoryOnly_) {
        // Tied to lastWriteOk_ so that the line is logged at the first skipped write and not again
        // until a reload or a new path sets the flag back.
        if (lastWriteOk_) log("UserDefault: %s is kept as it was; settings of this run are not saved", path_.c_str());
        lastWriteOk_ = false;
        return false;
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    bool ok = w.StartObject();
    for (const auto& [key, value] : values_) {
        ok = ok && w.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        if (const bool* b = std::get_if<bool>(&value)) {
            ok = ok && w.Bool(*b);
        } else if (const int* i = std::get_if<int>(&value)) {
            ok = ok && w.Int(*i);
        } else if (const float* f = std::get_if<float>(&value)) {
            // The writer prints 5.0f as 5.0, so it loads again as a float and not as an int; 0.1f
            // widened to double reads back as the same float.
            ok = ok && w.Double(static_cast<double>(*f));
        } else {
            const auto& s = std::get<std::string>(value);
            ok = ok && w.String(s.data(), static_cast<rapidjson::SizeType>(s.size()));
        }
    }
    ok = ok && w.EndObject() && w.IsComplete();
    // A file that would not load again is never written: the old one is worth more.
    if (!ok || buffer.GetSize() > kMaxFileBytes) {
        log("UserDefault: %s not written: %s", path_.c_str(),
            ok ? "the settings outgrow the size allowed" : "a value JSON cannot hold");
        lastWriteOk_ = false;
        return false;
    }
    lastWriteOk_ = replaceFileDurably(path_, std::string(buffer.GetString(), buffer.GetSize()));
    return lastWriteOk_;
}

// Equality includes the stored type: true set over the int 1 is a change and is written. The new
// value stays in memory even when the write fails; the outcome is not returned here but kept for
// lastWriteSucceeded.
void UserDefault::setLocked(const std::string& key, Value value) {
    ensureLoadedLocked();
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value && lastWriteOk_) return;  // already on disk
    values_[key] = std::move(value);
    writeLocked();
}

// The result points into values_, so it may be used only while mutex_ is held and the map is
// unchanged.
const UserDefault::Value* UserDefault::findLocked(const std::string& key) const {
    ensureLoadedLocked();
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

// A stored number converts, zero to false and anything else to true; a stored string gives the
// default, even "true".
bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Value* v = findLocked(key);
    if (!v) return defaultValue;
    if (const bool* b = std::get_if<bool>(v)) return *b;
    if (const int* i = std::get_if<int>(v)) return *i != 0;
    if (const float* f = std::get_if<float>(v)) return *f != 0.0f;
    return defaultValue;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Value* v = findLocked(key);
    if (!v) return defaultValue;
    if (const int* i = std::get_if<int>(v)) return *i;
    if (const bool* b = std::get_if<bool>(v)) return *b ? 1 : 0;
    // The literal 2147483647.0f rounds up to 2147483648, so the first test catches the smallest
    // float too large for an int. In range the fraction is cut: 2.9 gives 2 and -2.9 gives -2.
    if (const float* f = std::get_if<float>(v)) {
        // Out-of-range floats would make the cast undefined.
        if (*f >= 2147483647.0f) return 2147483647;
        if (*f <= -2147483648.0f) return -2147483647 - 1;
        return static_cast<int>(*f);
    }
    return defaultValue;
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Value* v = findLocked(key);
    if (!v) return defaultValue;
    if (const float* f = std::get_if<float>(v)) return *f;
    // Large integers may round: 16777217 comes back as 16777216.
    if (const int* i = std::get_if<int>(v)) return static_cast<float>(*i);
    if (const bool* b = std::get_if<bool>(v)) return *b ? 1.0f : 0.0f;
    return defaultValue;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Value* v = findLocked(key);
    // Nothing is converted to text: a stored bool or number gives the default.
    if (const std::string* s = v ? std::get_if<std::string>(v) : nullptr) return *s;
    return defaultValue;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    std::lock_guard<std::mutex> lock(mutex_);
    setLocked(key, value);
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    std::lock_guard<std::mutex> lock(mutex_);
    setLocked(key, value);
}

// JSON has no form for infinity or NaN; once in values_, such a value would make each later write
// fail and keep the other settings from being saved.
void UserDefault::setFloatForKey(const std::string& key, float value) {
    if (!std::isfinite(value)) {
        log("UserDefault: refused a value that is not finite for key \"%s\"", key.c_str());
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    setLocked(key, value);
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    setLocked(key, value);
}

// Deleting an absent key writes nothing, unless an earlier write failed and the file is still
// behind memory.
void UserDefault::deleteValueForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoadedLocked();
    if (values_.erase(key) != 0 || !lastWriteOk_) writeLocked();
}

bool UserDefault::hasKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return findLocked(key) != nullptr;
}

// Loads at once, even for an empty path, which selects the default file. Values held from the
// former file are replaced, not carried over.
void UserDefault::setFilePath(const std::string& filePath) {
    std::lock_guard<std::mutex> lock(mutex_);
    explicitPath_ = filePath;
    lastWriteOk_ = true;
    loadLocked();
}

// "saves" becomes "saves/" plus kFileName. No lock is taken here because setFilePath locks mutex_,
// which one thread must not lock twice.
void UserDefault::setFolder(const std::string& folder) {
    std::string f = folder.empty() ? "." : folder;
    if (f.back() != '/') f += '/';
    setFilePath(f + kFileName);
}

// Before the first load the path is worked out but not stored, so asking for it neither loads the
// file nor settles the default folder.
std::string UserDefault::getFilePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return loaded_ ? path_ : resolvedPathLocked();
}

// Drops the values in memory, including those a failed write left unsaved, and works out the path
// and memory-only mode afresh.
void UserDefault::reload() {
    std::lock_guard<std::mutex> lock(mutex_);
    lastWriteOk_ = true;
    loadLocked();
}

bool UserDefault::lastWriteSucceeded() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastWriteOk_;
}

}  // namespace engine
