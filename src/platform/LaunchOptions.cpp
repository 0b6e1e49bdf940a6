/*
 * Turns the argument list into a filled LaunchOptions or one line of error. parse walks the
 * arguments from left to right, finds each flag in the table from flags(), checks that enough
 * values follow and passes them to the flag's function, which validates and stores them. The first
 * failure ends the walk and drops the half-filled options, so a function may write to them before
 * it knows that its value is good. Scene names come from StartScenes, both for checking --monkey
 * and for the help text.
 */
#include "platform/LaunchOptions.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

#include "app/AppSettings.h"
#include "platform/StartScenes.h"

namespace platform {
namespace {

// Limits for either side of --size, both included; its error text is built from them too.
constexpr int kMinSide = 16;
constexpr int kMaxSide = 8192;

// The whole text must be one finite number: from_chars also reads inf and nan, which isfinite
// refuses, and 2.5s fails because ptr stops at the s. from_chars skips neither leading blanks nor
// a plus sign, so those fail as well.
bool parseDouble(const std::string& text, double& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

bool parseTime(const std::string& text, double& out) { return parseDouble(text, out) && out >= 0.0; }

// Splits at the first x and demands that each number fill its part. 1136x640 gives 1136 and 640;
// in 1136x640x2 the second number stops at the next x, short of the end, so it is refused. x640
// fails on the empty first part. w and h may have changed even when the result is false.
bool parseSize(const std::string& text, int& w, int& h) {
    auto x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    const char* begin = text.data();
    const char* mid = begin + x;
    const char* end = begin + text.size();
    auto [p1, e1] = std::from_chars(begin, mid, w);
    auto [p2, e2] = std::from_chars(mid + 1, end, h);
    return e1 == std::errc() && p1 == mid && e2 == std::errc() && p2 == end && w >= kMinSide &&
           w <= kMaxSide && h >= kMinSide && h <= kMaxSide;
}

std::string entryNames() {
    std::string names;
    for (const auto& start : StartScenes::all()) names += std::string(names.empty() ? "" : ", ") + start.name;
    return names;
}

// The start scene names for --help, wrapped under the option texts.
std::string entryNameLines() {
    const std::string indent(24, ' ');
    std::string out, line;
    for (const auto& start : StartScenes::all()) {
        std::string word = std::string(start.name) + ",";
        // The columns used are indent, line, one space and the word with its comma: 24 + 45 + 1 +
        // 10 is 80 and still fits, while a word of 11 starts a new line. The test for an empty
        // line keeps an overlong word from putting out a blank line first.
        if (!line.empty() && indent.size() + line.size() + 1 + word.size() > 80) {
            out += indent + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    // Needs at least one start scene: pop_back on an empty string is undefined.
    line.pop_back();  // the last comma
    return out + indent + line + "\n";
}

// Takes decimal digits only, up to 18446744073709551615. For an unsigned type from_chars knows no
// minus sign, so -1 is refused rather than wrapped round, and a larger number fails as out of
// range.
bool parseSeed(const std::string& text, uint64_t& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// The web service host is a name or name:port; an https:// address is taken
// for convenience. Plain http:// is only for a local test server: it is taken
// for a loopback host (127.0.0.1, [::1], localhost) and refused for any other.
bool webHostFrom(std::string url, LaunchOptions& o, std::string& err) {
    bool plain = false;
    if (url.rfind("http://", 0) == 0) {
        url.erase(0, 7);
        plain = true;
    } else if (url.rfind("https://", 0) == 0) {
        url.erase(0, 8);
    }
    // One closing slash is forgiven; a second one or a path is refused below.
    if (!url.empty() && url.back() == '/') url.pop_back();
    if (url.empty() || url.find_first_of("/?#@ ") != std::string::npos) {
        err = "--web-host wants a host name, host:port or https://host[:port]";
        return false;
    }
    if (plain && !AppSettings::isLoopbackHost(url)) {
        err = "--web-host takes plain http only for 127.0.0.1, [::1] or localhost; give an https:// address";
        return false;
    }
    // Written only once both checks have passed. The scheme is gone from webHost, so
    // webHostPlainHttp alone tells http from https.
    o.webHost = url;
    o.webHostPlainHttp = plain;
    return true;
}

// One entry of the option table. parse hands apply exactly as many strings as values says, so
// apply may index v[0] or v[1] without checking. On false it must have set the error text.
struct Flag {
    int values;  // how many arguments follow the flag
    std::function<bool(LaunchOptions&, const std::vector<std::string>&, std::string&)> apply;
};

const std::map<std::string, Flag>& flags() {
    // Built on the first call and shared after that. For flags without a value the assignment is
    // also the return value: it stores true and reports success.
    static const std::map<std::string, Flag> table = {
        {"--size", {1, [](LaunchOptions& o, const auto& v, std::string& err) {
             if (parseSize(v[0], o.width, o.height)) return true;
             err = "--size wants WxH with each side " + std::to_string(kMinSide) + ".." +
                   std::to_string(kMaxSide) + ", got '" + v[0] + "'";
             return false;
         }}},
        {"--headless", {0, [](LaunchOptions& o, const auto&, std::string&) { return o.headless = true; }}},
        {"--draw-every-frame",
         {0, [](LaunchOptions& o, const auto&, std::string&) { return o.drawEveryFrame = true; }}},
        {"--seconds", {1, [](LaunchOptions& o, const auto& v, std::string& err) {
             double s = 0.0;
             if (!parseTime(v[0], s)) {
                 err = "--seconds wants a number of seconds >= 0, got '" + v[0] + "'";
                 return false;
             }
             // An optional holding 0 differs from no --seconds at all.
             o.seconds = s;
             return true;
         }}},
        {"--input", {1, [](LaunchOptions& o, const auto& v, std::string&) {
             o.inputFile = v[0];
             return true;
         }}},
        {"--screenshot", {2, [](LaunchOptions& o, const auto& v, std::string& err) {
             double t = 0.0;
             if (!parseTime(v[0], t)) {
                 err = "--screenshot wants a time in seconds >= 0 and a file, got '" + v[0] + "'";
                 return false;
             }
             if (v[1].empty()) {
                 err = "--screenshot wants a file name";
                 return false;
             }
             o.screenshots.push_back({t, v[1]});
             return true;
         }}},
        {"--dump-scene", {1, [](LaunchOptions& o, const auto& v, std::string& err) {
             double t = 0.0;
             if (!parseTime(v[0], t)) {
                 err = "--dump-scene wants a time in seconds >= 0, got '" + v[0] + "'";
                 return false;
             }
             o.sceneDumps.push_back(t);
             return true;
         }}},
        {"--monkey", {1, [](LaunchOptions& o, const auto& v, std::string& err) {
             // 7:LevelSelect gives the seed text 7 and the scene LevelSelect. For a plain 7, colon
             // is npos: substr(0, npos) takes the whole text, but the scene needs its own case,
             // because npos + 1 wraps to 0 and would yield 7 again.
             const auto colon = v[0].find(':');
             const std::string seedText = v[0].substr(0, colon);
             const std::string scene = colon == std::string::npos ? "" : v[0].substr(colon + 1);
             uint64_t seed = 0;
             if (!parseSeed(seedText, seed)) {
                 err = "--monkey wants SEED or SEED:SCENE with a whole number seed, got '" + v[0] + "'";
                 return false;
             }
             // Tests the colon, not the scene text, so "7:" is looked up with an empty name
             // instead of passing for a plain 7.
             if (colon != std::string::npos && !StartScenes::named(scene)) {
                 err = "--monkey: no scene '" + scene + "'; one of " + entryNames();
                 return false;
             }
             // Both are overwritten, so a later --monkey 8 also clears the scene of an earlier
             // 7:LevelSelect.
             o.monkeySeed = seed;
             o.startScene = scene;
             return true;
         }}},
        {"--data-dir", {1, [](LaunchOptions& o, const auto& v, std::string& err) {
             if (v[0].empty()) {
                 err = "--data-dir wants a folder";
                 return false;
             }
             o.dataDir = v[0];
             return true;
         }}},
        {"--assets", {1, [](LaunchOptions& o, const auto& v, std::string& err) {
             if (v[0].empty()) {
                 err = "--assets wants a folder";
                 return false;
             }
             // Repeats add up here, while a second --data-dir replaces the first.
             o.assetDirs.push_back(v[0]);
             return true;
         }}},
        {"--online", {0, [](LaunchOptions& o, const auto&, std::string&) { return o.online = true; }}},
        {"--web-host", {1, [](LaunchOptions& o, const auto& v, std::string& err) {
             if (!webHostFrom(v[0], o, err)) {
                 err += ", got '" + v[0] + "'";
                 return false;
             }
             return true;
         }}},
        {"--no-ads", {0, [](LaunchOptions& o, const auto&, std::string&) { return o.noAds = true; }}},
        {"--deny-video", {0, [](LaunchOptions& o, const auto&, std::string&) { return o.denyVideo = true; }}},
        {"--open-links", {0, [](LaunchOptions& o, const auto&, std::string&) { return o.openLinks = true; }}},
        {"--list-scenes", {0, [](LaunchOptions& o, const auto&, std::string&) { return o.listScenes = true; }}},
        {"--help", {0, [](LaunchOptions& o, const auto&, std::string&) { return o.help = true; }}},
        {"-h", {0, [](LaunchOptions& o, const auto&, std::string&) { return o.help = true; }}},
    };
    return table;
}

}  // namespace

std::optional<LaunchOptions> LaunchOptions::parse(const std::vector<std::string>& args, std::string& error) {
    LaunchOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        auto it = flags().find(args[i]);
        if (it == flags().end()) {
            error = "unknown option '" + args[i] + "' (try --help)";
            return std::nullopt;
        }
        const Flag& flag = it->second;
        // i is below args.size(), so the subtraction cannot wrap. With "--screenshot 2" as the
        // whole list, 2 - 1 - 0 leaves 1 value where 2 are needed.
        if (args.size() - 1 - i < static_cast<size_t>(flag.values)) {
            error = args[i] + " needs " + std::to_string(flag.values) + " value" + (flag.values > 1 ? "s" : "");
            return std::nullopt;
        }
        // Taken by count alone, whatever they look like: the -1 in "--seconds -1" reaches
        // parseTime and gets that flag's own message, not the one for an unknown option.
        std::vector<std::string> values(args.begin() + static_cast<long>(i) + 1,
                                        args.begin() + static_cast<long>(i) + 1 + flag.values);
        if (!flag.apply(options, values, error)) return std::nullopt;
        // Skips the values; the loop's ++i then steps past the flag itself.
        i += static_cast<size_t>(flag.values);
    }
    // --help does not cut the walk short: a bad option after it still makes parse fail.
    return options;
}

// Written by hand apart from the scene names: a flag added to flags() appears here only if its
// text is added too, and the default size repeats the initial width and height of the class.
// Continuation lines are indented by 24 columns, the same as in entryNameLines.
std::string LaunchOptions::usage(const std::string& programName) {
    return "usage: " + programName + " [options]\n"
           "  --size WxH            visible size the game lays out in (default 1024x768;\n"
           "                        e.g. 1136x640, or 768x1024 for portrait)\n"
           "  --headless            no window: software renderer, as fast as possible, drawing\n"
           "                        only the frames a --screenshot takes (the default when there\n"
           "                        is no display, or when SDL offers only its offscreen or dummy\n"
           "                        video driver without being asked for it by name)\n"
           "  --draw-every-frame    headless: draw every frame all the same (drawing benchmarks)\n"
           "  --seconds S           run S seconds of game time (60*S frames), then exit 0\n"
           "  --input FILE          replay timed events: 'T down X Y', 'T move X Y', 'T up X Y',\n"
           "                        'T key' (T seconds, X Y view pixels from the top left, # comments)\n"
           "  --screenshot T FILE   write a PNG of the frame at game time T (repeatable)\n"
           "  --dump-scene T        print the running scene's node tree at game time T (repeatable)\n"
           "  --monkey SEED[:SCENE] random taps, drags and key releases for the whole run; when\n"
           "                        the game quits it starts again on the same data folder.\n"
           "                        SCENE: start in that scene instead of the title screen (and\n"
           "                        again after each restart): a router entry or a later scene\n"
           "                        of a level, one of\n" +
           entryNameLines() +
           "                        (e.g. --monkey 7:LevelSelect). Prints one summary line at\n"
           "                        the end: counts, restarts, the scenes entered, the nodes and\n"
           "                        engine objects alive; logs those two and the running scene\n"
           "                        every 10 s of game time\n"
           "  --list-scenes         print the scene names --monkey takes, one a line, and exit\n"
           "  --data-dir DIR        writable folder (default $XDG_DATA_HOME/pellowick\n"
           "                        or ~/.local/share/pellowick)\n"
           "  --assets DIR          an extra asset folder, searched first (repeatable)\n"
           "  --online              the host reports a network connection (default: offline)\n"
           "  --web-host HOST       the web service host: name, name:port or https://name[:port];\n"
           "                        http://HOST[:port] for a loopback HOST (local test servers)\n"
           "  --no-ads              the host reports no interstitial available\n"
           "  --deny-video          the host declines rewarded videos\n"
           "  --open-links          open store and web pages in the browser (default: log only)\n"
           "  -h, --help            this list\n";
}

}  // namespace platform
