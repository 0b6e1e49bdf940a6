/*
 * Turns file names into full paths and reads and writes files there, keeping access within the
 * search folders and the writable folder. Relative names must pass isPlainName and absolute ones
 * isInsideRoot before any file is touched. Reads try the search folders in order, while relative
 * writes go to the writable folder, so reading such a file back by the same name needs that folder
 * among the search paths. The static functions at the end work on full paths and do not check the
 * roots themselves.
 */
#include "engine/services/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/base/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// Compares whole components, so "a/../b" is caught but "a..b" is not. The loop also runs with i
// equal to the size, where the last part is empty after a trailing slash.
bool hasDotComponent(const std::string& path, size_t start) {
    size_t i = start;
    while (i <= path.size()) {
        size_t end = path.find('/', i);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(i, end - i);
        if (part == "." || part == "..") return true;
        i = end + 1;
    }
    return false;
}

// Gives roots one form, absolute, normalised and ending in a slash, which the duplicate test in
// addSearchPath and the prefix test in isInsideRoot rely on. If the path cannot be made absolute,
// the folder comes back unchanged.
std::string absoluteFolder(const std::string& folder) {
    std::error_code ec;
    fs::path p = fs::absolute(folder.empty() ? fs::path(".") : fs::path(folder), ec);
    if (ec) return folder;
    std::string s = p.lexically_normal().string();
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}

}  // namespace

FileUtils& FileUtils::getInstance() {
    static FileUtils instance;
    return instance;
}

FileUtils::FileUtils() { reset(); }

void FileUtils::reset() {
    searchPaths_ = {getProgramFolder() + "assets/"};
    writablePath_ = getProgramFolder() + "writable/";
}

std::string FileUtils::getProgramFolder() {
    std::error_code ec;
    // On Linux this link names the running executable, so the folders do not depend on the working
    // directory. The working directory is used only when the link cannot be read.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return absoluteFolder(".");
    return withSlash(exe.parent_path().string());
}

std::string FileUtils::withSlash(const std::string& folder) {
    if (!folder.empty() && folder.back() == '/') return folder;
    return folder + '/';
}

void FileUtils::setSearchPaths(const std::vector<std::string>& folders) {
    searchPaths_.clear();
    for (const auto& f : folders) addSearchPath(f);
}

// A folder already listed keeps its place, even when front is asked for. Order matters, because
// fullPathForFilename takes the first match.
void FileUtils::addSearchPath(const std::string& folder, bool front) {
    std::string abs = absoluteFolder(folder);
    for (const auto& existing : searchPaths_)
        if (existing == abs) return;
    if (front)
        searchPaths_.insert(searchPaths_.begin(), abs);
    else
        searchPaths_.push_back(abs);
}

// The folder is created on demand at each call. A failure is logged but the path is still
// returned, so the later write is what fails.
std::string FileUtils::getWritablePath() const {
    std::error_code ec;
    fs::create_directories(writablePath_, ec);
    if (ec) log("FileUtils: cannot create the writable folder %s: %s", writablePath_.c_str(), ec.message().c_str());
    return writablePath_;
}

void FileUtils::setWritablePath(const std::string& folder) {
    writablePath_ = absoluteFolder(folder);
    getWritablePath();
}

// Accepts relative names such as "ui/a.png". Empty parts are refused too, which rules out "a//b"
// and a trailing slash, along with backslashes and embedded null characters that would cut the
// name short in C calls.
bool FileUtils::isPlainName(const std::string& name) {
    if (name.empty() || isAbsolutePath(name)) return false;
    if (name.find('\\') != std::string::npos || name.find('\0') != std::string::npos) return false;
    size_t i = 0;
    while (i <= name.size()) {
        size_t end = name.find('/', i);
        if (end == std::string::npos) end = name.size();
        std::string part = name.substr(i, end - i);
        if (part.empty() || part == "." || part == "..") return false;
        i = end + 1;
    }
    return true;
}

bool FileUtils::isInsideRoot(const std::string& absolutePath) const {
    // Dot components are refused before normalising, since that step would resolve them and hide
    // that they were there. The search starts at 1 to skip the leading slash.
    if (!isAbsolutePath(absolutePath) || hasDotComponent(absolutePath, 1)) return false;
    if (absolutePath.find('\0') != std::string::npos) return false;
    std::string normal = fs::path(absolutePath).lexically_normal().string();
    auto under = [&](const std::string& root) {
        // The root's trailing slash makes this a match on whole folders: "/g/assets/" covers
        // "/g/assets/a.png" but not "/g/assets2/a.png". The size test excludes the root itself.
        return normal.size() > root.size() && normal.compare(0, root.size(), root) == 0;
    };
    if (under(writablePath_)) return true;
    for (const auto& root : searchPaths_)
        if (under(root)) return true;
    return false;
}

// Returns an empty string for a refused name as well as for a file that is not there; only
// refusals are logged. An absolute name is checked where it stands and the search folders are not
// tried for it.
std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (isAbsolutePath(name)) {
        if (!isInsideRoot(name)) {
            log("FileUtils: refused path outside the game folders: %s", name.c_str());
            return "";
        }
        return existsAtFullPath(name) ? name : "";
    }
    if (!isPlainName(name)) {
        if (!name.empty()) log("FileUtils: refused file name: %s", name.c_str());
        return "";
    }
    for (const auto& root : searchPaths_) {
        std::string candidate = root + name;
        if (existsAtFullPath(candidate)) return candidate;
    }
    return "";
}

bool FileUtils::isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

// A missing, refused or unreadable file gives an empty result, the same as a file with no bytes.
// Use isFileExist to tell a missing file from an empty one.
std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& name) const {
    std::vector<uint8_t> bytes;
    std::string path = fullPathForFilename(name);
    if (!path.empty()) readAtFullPath(path, bytes);
    return bytes;
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::vector<uint8_t> bytes = getDataFromFile(name);
    return std::string(bytes.begin(), bytes.end());
}

// An absolute name is returned as it is when it lies under a root. Only the relative case calls
// getWritablePath and so creates the writable folder.
std::string FileUtils::writablePathForFilename(const std::string& name) const {
    if (isAbsolutePath(name)) {
        if (isInsideRoot(name)) return name;
        log("FileUtils: refused to write outside the game folders: %s", name.c_str());
        return "";
    }
    if (!isPlainName(name)) {
        log("FileUtils: refused file name for writing: %s", name.c_str());
        return "";
    }
    return getWritablePath() + name;
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& name) const {
    std::string path = writablePathForFilename(name);
    if (path.empty()) return false;
    return writeAtFullPath(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

bool FileUtils::writeDataToFile(const std::vector<uint8_t>& bytes, const std::string& name) const {
    std::string path = writablePathForFilename(name);
    if (path.empty()) return false;
    return writeAtFullPath(path, bytes.data(), bytes.size());
}

bool FileUtils::existsAtFullPath(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

// Opens first and then inspects the descriptor, so the type and size checked belong to the very
// file that is read. error holds an errno value only for Missing and Failed, and bytes is left
// empty for every status except Ok.
FileUtils::ReadStatus FileUtils::readRegularFile(const std::string& path, size_t maxBytes,
                                                 std::vector<uint8_t>& bytes, int& error) {
    bytes.clear();
    error = 0;
    // Non-blocking so that a FIFO cannot hold the open; fstat then tells what it is.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = errno;
        return error == ENOENT || error == ENOTDIR ? ReadStatus::Missing : ReadStatus::Failed;
    }
    struct stat st {};
    ReadStatus status = ReadStatus::Ok;
    if (::fstat(fd, &st) != 0) {
        error = errno;
        status = ReadStatus::Failed;
    } else if (!S_ISREG(st.st_mode)) {
        status = ReadStatus::NotRegular;
    } else if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        status = ReadStatus::TooLarge;
    }
    if (status == ReadStatus::Ok) {
        // The size from fstat only sets the reservation. Reading goes on until read returns 0, so
        // a file that grew or shrank meanwhile is still taken to its actual end.
        bytes.reserve(static_cast<size_t>(st.st_size));
        uint8_t buffer[64 * 1024];
        for (;;) {
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = errno;
                status = ReadStatus::Failed;
                break;
            }
            if (n == 0) break;
            // The file may grow while it is read: the cap holds for what is read, not for the stat.
            if (bytes.size() + static_cast<size_t>(n) > maxBytes) {
                status = ReadStatus::TooLarge;
                break;
            }
            bytes.insert(bytes.end(), buffer, buffer + n);
        }
    }
    ::close(fd);
    if (status != ReadStatus::Ok) bytes.clear();
    return status;
}

std::string FileUtils::describe(ReadStatus status, int error) {
    switch (status) {
        case ReadStatus::Ok: return "read";
        case ReadStatus::Missing: return "missing";
        case ReadStatus::NotRegular: return "not a regular file";
        case ReadStatus::TooLarge: return "larger than the size allowed";
        case ReadStatus::Failed: break;
    }
    return std::string("cannot read: ") + std::strerror(error);
}

// Returns a descriptor the caller must close, or -1 with errno set. A failed unlink is ignored,
// because an entry still there makes the open fail.
int FileUtils::createExclusively(const std::string& path) {
    // Unlinking removes a link itself, never its target; O_EXCL then refuses whatever
    // appears at the name in between instead of following it.
    ::unlink(path.c_str());
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

bool FileUtils::readAtFullPath(const std::string& path, std::vector<uint8_t>& bytes) {
    int error = 0;
    ReadStatus status = readRegularFile(path, kMaxAssetBytes, bytes, error);
    if (status == ReadStatus::Ok) return true;
    if (status != ReadStatus::Missing) log("FileUtils: refused %s: %s", path.c_str(), describe(status, error).c_str());
    return false;
}

// Writes a temporary file beside the target and renames it over the target at the end, so a failed
// write leaves the old file untouched. Both names share a folder because a rename cannot cross
// file systems. An error in creating the parent folder is not checked here; it shows up when the
// temporary file cannot be opened.
bool FileUtils::writeAtFullPath(const std::string& path, const uint8_t* data, size_t size) {
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    std::string temp = path + ".tmp" + std::to_string(::getpid());
    int fd = createExclusively(temp);
    if (fd < 0) {
        log("FileUtils: cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = true;
    for (size_t done = 0; ok && done < size;) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        // write may take fewer bytes than asked, so done advances by what was taken. A result of 0
        // counts as failure, or the loop could spin without progress.
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    // close comes first in the expression so that it runs even after a failed write. Its own error
    // counts too, as some file systems report a failed write only then.
    ok = (::close(fd) == 0) && ok;
    if (ok) {
        fs::rename(temp, path, ec);
        ok = !ec;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        log("FileUtils: cannot write %s", path.c_str());
    }
    return ok;
}

}  // namespace engine
