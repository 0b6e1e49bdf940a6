/*
 * Pins down how command line arguments become a LaunchOptions value. Parsing gives either a full
 * set of options or nothing plus a reason that mentions the offending option or the form it
 * expects. The tests go through the small parse helper, then check defaults, every accepted
 * spelling, refused values, and that the usage text keeps up with the flags. Web hosts and monkey
 * start scenes get tables of their own because they are matched against fixed sets of allowed
 * values.
 */
#include "platform/LaunchOptions.h"

#include <gtest/gtest.h>

namespace {

using platform::LaunchOptions;

// Lets a test leave out the error string when it only cares about the result. When given, it is
// overwritten after success as well as failure.
std::optional<LaunchOptions> parse(std::vector<std::string> args, std::string* error = nullptr) {
    std::string err;
    auto options = LaunchOptions::parse(args, err);
    if (error) *error = err;
    return options;
}

// The run length and the monkey seed are checked for holding no value at all, which is different
// from zero: a seed of 0 would still count as given.
TEST(LaunchOptions, DefaultsAreAWindowedOfflineRunAt1024x768) {
    auto o = parse({});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->width, 1024);
    EXPECT_EQ(o->height, 768);
    EXPECT_FALSE(o->headless);
    EXPECT_FALSE(o->seconds);
    EXPECT_FALSE(o->online);
    EXPECT_FALSE(o->openLinks);
    EXPECT_FALSE(o->monkeySeed);
    EXPECT_TRUE(o->dataDir.empty());
}

TEST(LaunchOptions, EveryOptionIsTaken) {
    // --screenshot takes two values, a time and a file. It, --dump-scene and --assets may be
    // repeated, and each use adds to a list. The monkey seed is the largest 64-bit unsigned
    // number, so parsing it through a signed or floating type would fail here.
    auto o = parse({"--size", "768x1024", "--headless", "--seconds", "2.5", "--input", "in.txt",
                    "--screenshot", "1", "a.png", "--screenshot", "0.5", "b.png", "--dump-scene", "3",
                    "--dump-scene", "4", "--monkey", "18446744073709551615", "--data-dir", "/tmp/d",
                    "--assets", "x", "--assets", "y", "--online", "--web-host", "https://feeds.test:8443/",
                    "--no-ads", "--deny-video", "--open-links"});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->width, 768);
    EXPECT_EQ(o->height, 1024);
    EXPECT_TRUE(o->headless);
    EXPECT_DOUBLE_EQ(*o->seconds, 2.5);
    EXPECT_EQ(o->inputFile, "in.txt");
    ASSERT_EQ(o->screenshots.size(), 2u);
    // The second screenshot has the earlier time, so this shows that the list keeps command line
    // order and is not sorted by time.
    EXPECT_DOUBLE_EQ(o->screenshots[1].time, 0.5);
    EXPECT_EQ(o->screenshots[1].file, "b.png");
    EXPECT_EQ(o->sceneDumps, (std::vector<double>{3.0, 4.0}));
    EXPECT_EQ(*o->monkeySeed, 18446744073709551615ull);
    EXPECT_EQ(o->dataDir, "/tmp/d");
    EXPECT_EQ(o->assetDirs, (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(o->online);
    // Only host and port are kept: the scheme and the closing slash are cut off.
    EXPECT_EQ(o->webHost, "feeds.test:8443");
    EXPECT_TRUE(o->noAds);
    EXPECT_TRUE(o->denyVideo);
    EXPECT_TRUE(o->openLinks);
}

TEST(LaunchOptions, HelpIsAnOptionAndListsEveryFlag) {
    // Asking for help is a successful parse with a flag set, so a caller has to look at help
    // itself before starting a normal run.
    for (const char* flag : {"--help", "-h"}) {
        auto o = parse({flag});
        ASSERT_TRUE(o) << flag;
        EXPECT_TRUE(o->help) << flag;
    }
    std::string text = LaunchOptions::usage("pellowick");
    for (const char* flag : {"--size", "--headless", "--seconds", "--input", "--screenshot", "--dump-scene",
                             "--monkey", "--data-dir", "--assets", "--online", "--web-host", "--no-ads",
                             "--deny-video", "--open-links", "--help", "-h"})
        EXPECT_NE(text.find(flag), std::string::npos) << flag;
}

TEST(LaunchOptions, BadArgumentsAreRefusedWithAReason) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--size"}, "--size"},
        {{"--size", "1024"}, "WxH"},
        {{"--size", "1024x"}, "WxH"},
        {{"--size", "0x768"}, "WxH"},
        {{"--size", "1024x768x2"}, "WxH"},
        {{"--size", "99999x768"}, "WxH"},
        {{"--seconds", "-1"}, "--seconds"},
        {{"--seconds", "abc"}, "--seconds"},
        {{"--seconds", "inf"}, "--seconds"},
        {{"--screenshot", "1"}, "--screenshot"},
        {{"--screenshot", "x", "a.png"}, "--screenshot"},
        {{"--dump-scene", "-0.5"}, "--dump-scene"},
        {{"--monkey", "-3"}, "--monkey"},
        {{"--monkey", "12ab"}, "--monkey"},
        {{"--web-host", "http://plain.test"}, "http"},
        {{"--web-host", "http://127.0.0.2:8080"}, "http"},
        {{"--web-host", "http://localhost.evil.test"}, "http"},
        {{"--web-host", "http://[::2]:80"}, "http"},
        {{"--web-host", "https://a.test/path"}, "--web-host"},
        {{"--web-host", ""}, "--web-host"},
        {{"--data-dir", ""}, "--data-dir"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parse(c.args, &error)) << c.args[0];
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

// A local web service for trying the promotions: plain http, loopback hosts only.
TEST(LaunchOptions, PlainHttpWebHostOnLoopback) {
    // The plain column tells which scheme the host was given with. Without a scheme, as in
    // "feeds.test", plain http stays off, and https on a loopback host does not turn it on either.
    const struct {
        const char* arg;
        const char* host;
        bool plain;
    } cases[] = {{"http://127.0.0.1:8080", "127.0.0.1:8080", true},
                 {"http://localhost/", "localhost", true},
                 {"http://[::1]:9000", "[::1]:9000", true},
                 {"https://127.0.0.1:8443", "127.0.0.1:8443", false},
                 {"feeds.test", "feeds.test", false}};
    for (const auto& c : cases) {
        auto o = parse({"--web-host", c.arg});
        ASSERT_TRUE(o) << c.arg;
        EXPECT_EQ(o->webHost, c.host) << c.arg;
        EXPECT_EQ(o->webHostPlainHttp, c.plain) << c.arg;
    }
}

TEST(LaunchOptions, AcceptedSizes) {
    // Only the first entry spells out the tuple; the other braces take their type from it. "16X16"
    // shows that a capital X separates the sides as well.
    for (auto [text, w, h] : {std::tuple{"1136x640", 1136, 640}, {"768x1024", 768, 1024}, {"16X16", 16, 16}}) {
        auto o = parse({"--size", text});
        ASSERT_TRUE(o) << text;
        EXPECT_EQ(o->width, w);
        EXPECT_EQ(o->height, h);
    }
}

}  // namespace

// The value is a seed, optionally followed by a colon and a scene name. The name must match
// exactly, including case.
TEST(LaunchOptions, AMonkeyStartsInANamedStartSceneOrTheTitle) {
    struct Case {
        const char* value;
        bool ok;
        const char* startScene;
    };
    // A colon promises a name, so "5:" is refused rather than read as a bare seed. ":LevelSelect"
    // lacks the seed, and "5:LevelSelect:2" has text left after the name. "Certificate" is not
    // accepted as a start.
    const Case cases[] = {
        {"5", true, ""},
        {"5:LevelSelect", true, "LevelSelect"},
        {"5:PlasticRecycle", true, "PlasticRecycle"},
        {"5:Splash", true, "Splash"},
        {"5:Photo", true, "Photo"},
        {"5:PlasticHiting", true, "PlasticHiting"},
        {"5:PlasticItemMaking", true, "PlasticItemMaking"},
        {"5:Certificate", false, ""},
        {"5:", false, ""},
        {"5:levelselect", false, ""},
        {"5:Nowhere", false, ""},
        {":LevelSelect", false, ""},
        {"5:LevelSelect:2", false, ""},
    };
    for (const Case& c : cases) {
        std::string error;
        auto o = parse({"--monkey", c.value}, &error);
        // Stops the test on a mismatch.
        ASSERT_EQ(o.has_value(), c.ok) << c.value << ": " << error;
        // With a bare seed such as "5" the scene name stays empty.
        if (o) EXPECT_EQ(o->startScene, c.startScene) << c.value;
        else EXPECT_NE(error.find("--monkey"), std::string::npos) << error;
    }
    auto list = parse({"--list-scenes"});
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->listScenes);
    EXPECT_FALSE(parse({})->listScenes);
    EXPECT_NE(LaunchOptions::usage("p").find("--list-scenes"), std::string::npos);
    EXPECT_NE(LaunchOptions::usage("p").find("PlasticItemMaking"), std::string::npos);
    auto drawn = parse({"--headless", "--draw-every-frame"});
    ASSERT_TRUE(drawn);
    EXPECT_TRUE(drawn->drawEveryFrame);
    // Headless alone leaves this off; it has to be asked for.
    EXPECT_FALSE(parse({"--headless"})->drawEveryFrame);
    EXPECT_NE(LaunchOptions::usage("p").find("--draw-every-frame"), std::string::npos);
}
