#include "engine/services/UserDefault.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/services/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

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

/// Replaces path with bytes so that a crash at any moment leaves the old file or the new one.
bool replaceFileDurably(const std::string& path, const std::string& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(folderOf(path), ec);
    const std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        log("UserDefault: cannot write %s: %s", temp.c_str(), std::strerror(errno));
        return false;
    }
    // The data must be on disk before the rename makes it the file; else a power cut
    // could leave the new name pointing at an empty or partial file.
    bool ok = writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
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

enum class ReadResult { Ok, Missing, Failed };

ReadResult readWholeFile(const std::string& path, std::string& out, int& err) {
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    err = errno;
    if (fd < 0) return err == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            ::close(fd);
            return ReadResult::Failed;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return ReadResult::Ok;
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
    loaded_ = true;
    values_.clear();
    path_ = resolvedPathLocked();
    std::string text;
    int err = 0;
    ReadResult r = readWholeFile(path_, text, err);
    if (r == ReadResult::Missing) return;
    if (r == ReadResult::Failed) {
        log("UserDefault: cannot read %s: %s; starting empty", path_.c_str(), std::strerror(err));
        return;
    }
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    // The parser takes a raw NUL for the end of the text; JSON never holds one, so a
    // file with one is damaged even when the part before it parses.
    const bool hasNul = text.find('\0') != std::string::npos;
    if (doc.HasParseError() || !doc.IsObject() || hasNul) {
        const std::string aside = path_ + ".corrupt";
        const char* why = doc.HasParseError() ? rapidjson::GetParseError_En(doc.GetParseError())
                          : hasNul            ? "a NUL byte"
                                              : "not an object";
        if (::rename(path_.c_str(), aside.c_str()) == 0) {
            log("UserDefault: %s is corrupt (%s at offset %zu); moved aside to %s, starting empty", path_.c_str(),
                why, doc.HasParseError() ? doc.GetErrorOffset() : size_t{0}, aside.c_str());
        } else {
            log("UserDefault: %s is corrupt (%s) and cannot be moved aside: %s; starting empty", path_.c_str(), why,
                std::strerror(errno));
        }
        return;
    }
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        std::string key(it->name.GetString(), it->name.GetStringLength());
        const auto& v = it->value;
        if (v.IsBool()) {
            values_[key] = v.GetBool();
        } else if (v.IsInt()) {
            values_[key] = v.GetInt();
        } else if (v.IsNumber()) {
            values_[key] = static_cast<float>(v.GetDouble());
        } else if (v.IsString()) {
            values_[key] = std::string(v.GetString(), v.GetStringLength());
        } else {
            log("UserDefault: %s: key \"%s\" holds no bool, number or string; ignored", path_.c_str(), key.c_str());
        }
    }
}

bool UserDefault::writeLocked() {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    for (const auto& [key, value] : values_) {
        w.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        if (const bool* b = std::get_if<bool>(&value)) {
            w.Bool(*b);
        } else if (const int* i = std::get_if<int>(&value)) {
            w.Int(*i);
        } else if (const float* f = std::get_if<float>(&value)) {
            w.Double(static_cast<double>(*f));
        } else {
            const auto& s = std::get<std::string>(value);
            w.String(s.data(), static_cast<rapidjson::SizeType>(s.size()));
        }
    }
    w.EndObject();
    lastWriteOk_ = replaceFileDurably(path_, std::string(buffer.GetString(), buffer.GetSize()));
    return lastWriteOk_;
}

void UserDefault::setLocked(const std::string& key, Value value) {
    ensureLoadedLocked();
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value && lastWriteOk_) return;  // already on disk
    values_[key] = std::move(value);
    writeLocked();
}

const UserDefault::Value* UserDefault::findLocked(const std::string& key) const {
    ensureLoadedLocked();
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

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
    if (const int* i = std::get_if<int>(v)) return static_cast<float>(*i);
    if (const bool* b = std::get_if<bool>(v)) return *b ? 1.0f : 0.0f;
    return defaultValue;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Value* v = findLocked(key);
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

void UserDefault::deleteValueForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoadedLocked();
    if (values_.erase(key) != 0 || !lastWriteOk_) writeLocked();
}

bool UserDefault::hasKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return findLocked(key) != nullptr;
}

void UserDefault::setFilePath(const std::string& filePath) {
    std::lock_guard<std::mutex> lock(mutex_);
    explicitPath_ = filePath;
    lastWriteOk_ = true;
    loadLocked();
}

void UserDefault::setFolder(const std::string& folder) {
    std::string f = folder.empty() ? "." : folder;
    if (f.back() != '/') f += '/';
    setFilePath(f + kFileName);
}

std::string UserDefault::getFilePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return loaded_ ? path_ : resolvedPathLocked();
}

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
