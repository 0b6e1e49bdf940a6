// FileUtils: where the game's files are. Asset search paths, the writable
// folder, and whole-file reads and writes.
//
// Two kinds of path come in:
//  - Names: what the game (or a downloaded feed) hands over, e.g. "BT_Menu.png"
//    or "fonts/x.ttf". Read functions look them up in the search paths, in
//    order; write functions put them in the writable folder. An absolute path
//    is taken as a name too, but only when it lies inside the writable folder
//    or a search path (so `getWritablePath() + "x.json"` works). Anything with
//    a ".." component, or an absolute path elsewhere, is refused with a log line.
//  - Full paths on purpose: the *AtFullPath functions take any path as it
//    stands. Only for paths the program itself chose (command line, tests,
//    system fonts); never for names that came from outside.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils& getInstance();

    // --- search paths ------------------------------------------------------------
    /// Folders searched for names, first match wins. Starts as { "<program folder>/assets/" }.
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    void setSearchPaths(const std::vector<std::string>& folders);
    /// Adds a folder (a trailing '/' is added), at the end or in front.
    void addSearchPath(const std::string& folder, bool front = false);
    /// The folder holding the running program, ending in '/'.
    static std::string getProgramFolder();

    // --- writable folder -----------------------------------------------------------
    /// The folder for files the game writes, ending in '/'; created if missing.
    /// Defaults to "<program folder>/writable/" until the platform sets one.
    std::string getWritablePath() const;
    /// Sets (and creates) the writable folder.
    void setWritablePath(const std::string& folder);

    // --- names (checked, see above) ------------------------------------------------
    /// Full path of an existing file for a name, or "" (missing or refused).
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    /// Whole file as text; "" when missing, refused or unreadable.
    std::string getStringFromFile(const std::string& name) const;
    /// Whole file as bytes; empty when missing, refused or unreadable.
    std::vector<uint8_t> getDataFromFile(const std::string& name) const;
    /// Writes the whole file (a name goes into the writable folder). False + log on failure.
    bool writeStringToFile(const std::string& text, const std::string& name) const;
    bool writeDataToFile(const std::vector<uint8_t>& bytes, const std::string& name) const;
    /// Where a write of this name goes, or "" when the name is refused.
    std::string writablePathForFilename(const std::string& name) const;

    // --- full paths on purpose -------------------------------------------------------
    /// Largest asset read whole into memory, in bytes.
    static constexpr size_t kMaxAssetBytes = 64u << 20;

    enum class ReadStatus { Ok, Missing, NotRegular, TooLarge, Failed };
    /// Reads a regular file (a link to one counts) of at most maxBytes. A FIFO, a device,
    /// a folder or a longer file is refused before anything is read; a FIFO never blocks.
    /// On Failed, `error` holds the errno; bytes are left empty on anything but Ok.
    static ReadStatus readRegularFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes,
                                      int& error);
    /// A short reason for a status other than Ok ("not a regular file", "larger than the cap", ...).
    static std::string describe(ReadStatus status, int error);
    /// Creates path for writing, never over an existing file or through a link at that
    /// name (a leftover there is removed first). The descriptor, or -1 with errno set.
    static int createExclusively(const std::string& path);

    static bool existsAtFullPath(const std::string& path);
    /// False when the file is missing, unreadable, not a regular file or larger than
    /// kMaxAssetBytes (bytes left empty; the last three are logged).
    static bool readAtFullPath(const std::string& path, std::vector<uint8_t>& bytes);
    /// Writes via a temporary file and a rename, so a failed write leaves the old file.
    static bool writeAtFullPath(const std::string& path, const uint8_t* data, size_t size);

    // --- checks ---------------------------------------------------------------------
    /// True for a relative name with no "..", no empty component, no backslash or NUL:
    /// safe to join to a folder. Use it on names from outside before building paths.
    static bool isPlainName(const std::string& name);
    static bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

    /// Back to the start state (the default search path and writable folder); tests use it.
    void reset();

private:
    FileUtils();
    /// True when an absolute path (without "..") lies inside a search path or the writable folder.
    bool isInsideRoot(const std::string& absolutePath) const;
    static std::string withSlash(const std::string& folder);

    std::vector<std::string> searchPaths_;
    std::string writablePath_;
};

}  // namespace engine
