// LaunchOptions: what the desktop program was asked to do on its command line.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class LaunchOptions {
public:
    struct Screenshot {
        double time = 0.0;  ///< game time in seconds
        std::string file;
    };

    int width = 1024;   ///< visible width the game lays out in (view pixels)
    int height = 768;   ///< visible height (view pixels)
    bool headless = false;
    bool drawEveryFrame = false;  ///< headless: draw frames no screenshot looks at, too
    std::optional<double> seconds;  ///< game seconds to run, then exit 0
    std::string inputFile;          ///< timed input events to replay
    std::vector<Screenshot> screenshots;
    std::vector<double> sceneDumps;  ///< game times at which to print the scene tree
    std::optional<uint64_t> monkeySeed;
    std::string startScene;  ///< monkey runs: the start scene (StartScenes) to start in; empty: the title screen
    std::string dataDir;              ///< writable folder; empty: the per-user default
    std::vector<std::string> assetDirs;  ///< extra asset folders, searched first
    bool online = false;
    std::string webHost;  ///< "name" or "name:port"; empty: the built-in host
    bool webHostPlainHttp = false;  ///< the host was given as http:// (loopback hosts only)
    bool noAds = false;
    bool denyVideo = false;
    bool openLinks = false;
    bool help = false;
    bool listScenes = false;  ///< print the start scene names and exit

    /// Parses argv[1..]. On a bad option returns nothing and fills `error` with one line.
    static std::optional<LaunchOptions> parse(const std::vector<std::string>& args, std::string& error);

    /// The --help text: every option, one a line.
    static std::string usage(const std::string& programName);
};

}  // namespace platform
