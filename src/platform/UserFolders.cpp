/*
 * Works out where data and assets live from environment values and the program's folder, and
 * checks or creates folders on disk. defaultDataFolder() reads the environment and leaves the
 * choice to dataFolderFrom(), which creates nothing; makeFolders() does that.
 */
#include "platform/UserFolders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

constexpr const char* kAppFolder = "pellowick";

std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

bool isFolder(const std::string& path) {
    struct stat st {};
    // stat() follows symbolic links, so a link to a folder counts as one.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string env(const char* name) {
    const char* v = std::getenv(name);
    // An unset variable becomes "", since a std::string must not be built from a null pointer;
    // callers see unset and empty alike.
    return v ? v : "";
}

}  // namespace

std::string UserFolders::dataFolderFrom(const std::string& xdgDataHome, const std::string& home) {
    // "/data" gives "/data/pellowick/", while "data" is relative and falls through to home.
    if (!xdgDataHome.empty() && xdgDataHome[0] == '/') return withSlash(xdgDataHome) + kAppFolder + "/";
    if (!home.empty() && home[0] == '/') return withSlash(home) + ".local/share/" + kAppFolder + "/";
    std::string tmp = env("TMPDIR");
    if (tmp.empty() || tmp[0] != '/') tmp = "/tmp";
    return withSlash(tmp) + kAppFolder + "-data/";
}

std::string UserFolders::whyNotAFolder(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return errno == ENOENT ? "does not exist" : std::string("cannot be looked at: ") + std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return "";
    const char* kind = S_ISREG(st.st_mode)    ? "a regular file"
                       : S_ISFIFO(st.st_mode) ? "a named pipe"
                       : S_ISSOCK(st.st_mode) ? "a socket"
                       : S_ISCHR(st.st_mode)  ? "a character device"
                       : S_ISBLK(st.st_mode)  ? "a block device"
                                              : "something else";
    return std::string("is ") + kind + ", not a folder";
}

std::string UserFolders::defaultDataFolder() { return dataFolderFrom(env("XDG_DATA_HOME"), env("HOME")); }

std::vector<std::string> UserFolders::assetFolders(const std::vector<std::string>& extra,
                                                   const std::string& programFolder) {
    std::vector<std::string> candidates;
    for (const auto& e : extra) candidates.push_back(withSlash(e));
    const std::string here = withSlash(programFolder);
    candidates.push_back(here + "assets/");
    // A build folder sits in the source tree (build/, build-x/): its parent's assets/.
    candidates.push_back(here + "../assets/");
    std::vector<std::string> found;
    for (const auto& c : candidates) {
        if (!isFolder(c)) continue;
        // Resolving links and ".." turns "/src/build/../assets/" into "/src/assets/", so a folder
        // reached by two routes is listed once, at its earlier place. With a null buffer
        // realpath() allocates the result, hence the free().
        char* real = realpath(c.c_str(), nullptr);
        std::string resolved = real ? withSlash(real) : c;
        std::free(real);
        bool seen = false;
        for (const auto& f : found) seen = seen || f == resolved;
        if (!seen) found.push_back(resolved);
    }
    return found;
}

bool UserFolders::makeFolders(const std::string& folder) {
    if (folder.empty()) return false;
    std::string path;
    // Runs one step past the last character so that the final part is made too: "/a/b" tries "/a"
    // at the second slash and "/a/b" at the end. The leading slash finds path still empty and is
    // skipped. EEXIST is let through because the closing isFolder() decides.
    for (size_t i = 0; i <= folder.size(); ++i) {
        if (i == folder.size() || folder[i] == '/') {
            if (!path.empty() && !isFolder(path) && mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
                return false;
        }
        if (i < folder.size()) path += folder[i];
    }
    return isFolder(folder);
}

}  // namespace platform
