// UserFolders: where the desktop program keeps the game's writable files and
// looks for its assets when nothing was said on the command line.
#pragma once
#include <string>
#include <vector>

namespace platform {

class UserFolders {
public:
    /// The per-user data folder: $XDG_DATA_HOME/pellowick, else $HOME/.local/share/pellowick,
    /// else a folder in the temp dir. Ends in '/'. Relative XDG values are ignored, as the
    /// XDG rules ask.
    static std::string defaultDataFolder();
    /// Same, from given values (tests): xdgDataHome and home may be empty.
    static std::string dataFolderFrom(const std::string& xdgDataHome, const std::string& home);

    /// Asset folders that exist, in search order: the given extra ones, "assets/" beside the
    /// program, and the source tree's "assets/" (when running from a build folder).
    static std::vector<std::string> assetFolders(const std::vector<std::string>& extra,
                                                 const std::string& programFolder);

    /// Why a path given as a folder is not one, as the end of a sentence: "does not exist",
    /// "is a regular file, not a folder", ...; empty when it is a folder.
    static std::string whyNotAFolder(const std::string& path);

    /// Creates a folder and its parents; true when it exists afterwards.
    static bool makeFolders(const std::string& folder);
};

}  // namespace platform
