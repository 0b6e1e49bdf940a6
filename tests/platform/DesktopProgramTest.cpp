// Runs the built desktop program headless, the way a player's script or a CI
// job would, and checks what it leaves behind.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/services/FileUtils.h"
#include "engine/render/Image.h"
#include "platform/StartScenes.h"

namespace {

// What a finished run leaves: its exit code, or 128 plus the signal number if a signal ended it,
// and all it wrote to the two output streams. The -1 stands until a run has ended.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as an empty string, so a missing output shows up as a failed
// search in the test.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test has a temporary folder of its own, which holds the outputs, data folders, scripts and
// pictures of its runs. The program runs as a separate process, so tests judge it only by its exit
// code, its output and its files.
class DesktopProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's in dir_, which is why dir_ is a writable
        // array and not a string constant.
        ASSERT_NE(mkdtemp(dir_), nullptr);
        binary_ = std::string(PELLOWICK_BINARY_DIR) + "/pellowick";
        ASSERT_EQ(access(binary_.c_str(), X_OK), 0) << binary_ << " is missing: build the pellowick target";
    }
    void TearDown() override { std::system((std::string("rm -rf '") + dir_ + "'").c_str()); }

    std::string path(const std::string& name) const { return std::string(dir_) + "/" + name; }

    /// Runs the program with a fresh data folder (unless the arguments name one).
    Outcome run(std::vector<std::string> args, const std::string& tag = "run", const char* display = nullptr) {
        // The tag names the output files and the default data folder. Two runs in one test need
        // different tags if the second must not find the settings of the first or overwrite its
        // output.
        bool hasData = false;
        for (const auto& a : args) hasData = hasData || a == "--data-dir";
        if (!hasData) {
            args.push_back("--data-dir");
            args.push_back(path(tag + "-data"));
        }
        const std::string out = path(tag + ".out"), err = path(tag + ".err");
        pid_t pid = fork();
        // In the child: send both output streams to files, set up the environment, then become the
        // program.
        if (pid == 0) {
            int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(o, 1);
            dup2(e, 2);
            // execv wants pointers to writable characters and a null at the end. They point into
            // binary_ and args, which stay alive until the call.
            std::vector<char*> argv{const_cast<char*>(binary_.c_str())};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            // The display comes from the test and not from the machine it runs on: without one
            // given, the program must find none. The two variables below could otherwise still
            // lead it to a window.
            if (display) setenv("DISPLAY", display, 1);
            else unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("SDL_VIDEODRIVER");
            execv(binary_.c_str(), argv.data());
            // Reached only if execv fails. _exit leaves without running the test program's own
            // exit handlers in the child; 127 is the shell's code for a command that could not be
            // run.
            _exit(127);
        }
        Outcome r;
        int status = 0;
        // Blocks until the program has ended, so the output files are complete when they are read.
        waitpid(pid, &status, 0);
        // An ending by signal becomes a code as in the shell: signal 11 gives 139, which no test
        // here takes for success.
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }

    char dir_[64] = "/tmp/pellowick-run-XXXXXX";
    std::string binary_;
};

TEST_F(DesktopProgramTest, AHeadlessRunOfSSecondsEndsCleanlyAfterSixtyFramesASecond) {
    Outcome r = run({"--headless", "--seconds", "2"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Game time moves in steps of a sixtieth of a second, so 2 s is exactly 120 frames.
    EXPECT_NE(r.err.find("pellowick: 120 frames (2.000 s of game time), time up"), std::string::npos) << r.err;
    // The game started the way the phone starts it, and kept its settings in the data folder.
    EXPECT_NE(r.err.find("D/main: appInit"), std::string::npos) << r.err;
    EXPECT_TRUE(engine::FileUtils::existsAtFullPath(path("run-data/UserDefault.json")));
}

TEST_F(DesktopProgramTest, NoDisplayMeansHeadless) {
    // No --headless here: run() has removed the display variables, and the program has to choose
    // by itself. Half a second makes the 30 frames looked for below.
    Outcome r = run({"--seconds", "0.5"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("headless 1024x768"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("30 frames"), std::string::npos) << r.err;
}

TEST_F(DesktopProgramTest, ScreenshotsAreWrittenAndDecodeAtTheVisibleSize) {
    // The second picture is due at the very end of the run and must still be taken.
    Outcome r = run({"--headless", "--size", "768x1024", "--seconds", "1", "--screenshot", "0.5", path("a.png"),
                 "--screenshot", "1", path("b.png")});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* name : {"a.png", "b.png"}) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(engine::FileUtils::readAtFullPath(path(name), bytes)) << name;
        engine::Image image;
        ASSERT_TRUE(image.initWithImageData(bytes.data(), bytes.size())) << name;
        // Upright size in, upright picture out: width and height are not swapped.
        EXPECT_EQ(image.getWidth(), 768);
        EXPECT_EQ(image.getHeight(), 1024);
    }
}

TEST_F(DesktopProgramTest, AScreenshotThatFallsAfterTheRunFailsIt) {
    Outcome r = run({"--headless", "--seconds", "1", "--screenshot", "3", path("late.png")});
    // The run itself goes its full second, but a picture asked for at 3 s cannot be taken, and
    // that alone makes the exit code 1.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("screenshot at 3.000 s not taken"), std::string::npos) << r.err;
}

TEST_F(DesktopProgramTest, SceneDumpsPrintTheRunningTree) {
    Outcome r = run({"--headless", "--seconds", "1", "--dump-scene", "0.5"});
    ASSERT_EQ(r.status, 0) << r.err;
    // 0.5 s is frame 30.
    EXPECT_NE(r.out.find("scene at 0.500 s (frame 30):\n"), std::string::npos) << r.out;
    // Root at the margin, its children indented under it, every field present.
    auto root = r.out.find("\n", r.out.find("scene at")) + 1;
    // root is the first character after the heading line; the tree's top node has no indent.
    EXPECT_NE(r.out[root], ' ');
    EXPECT_NE(r.out.find(" pos=(0,0) scale=(1,1) rot=0 visible=1 opacity=255 tag=", root), std::string::npos);
    // A line that starts with two spaces is a child, so the dump goes below the root.
    EXPECT_NE(r.out.find("\n  ", root), std::string::npos) << r.out;
}

TEST_F(DesktopProgramTest, AMonkeyRunGivesTheSameSummaryTwiceForOneSeed) {
    // Cuts the summary out of the output, from its label to the end of the line. The two tags give
    // each run an empty data folder, since saved settings from the first could change the second.
    // The lambda returns a string, so it uses EXPECT and returns an empty one on failure; ASSERT
    // would need a void function.
    auto summary = [&](const char* seed, const std::string& tag) {
        Outcome r = run({"--headless", "--seconds", "20", "--monkey", seed}, tag);
        EXPECT_EQ(r.status, 0) << r.err;
        auto at = r.out.find("monkey: seed ");
        EXPECT_NE(at, std::string::npos) << r.out;
        return at == std::string::npos ? std::string() : r.out.substr(at, r.out.find('\n', at) - at);
    };
    const std::string first = summary("1234", "a");
    EXPECT_EQ(first, summary("1234", "b"));
    EXPECT_NE(first.find("frames "), std::string::npos) << first;
    EXPECT_NE(first.find("touches "), std::string::npos) << first;
    EXPECT_NE(first.find("key releases "), std::string::npos) << first;
    EXPECT_NE(first.find("scenes entered "), std::string::npos) << first;
    EXPECT_NE(first.find("start Splash, "), std::string::npos) << first;
    EXPECT_NE(first.find("restarts "), std::string::npos) << first;
    EXPECT_NE(first.find("(Splash "), std::string::npos) << first;
    EXPECT_NE(first.find("nodes alive "), std::string::npos) << first;
    EXPECT_NE(first.find("engine objects "), std::string::npos) << first;
}

// Gives an empty list if the file cannot be read or decoded. Two empty lists compare equal, so
// callers must check for that first.
std::vector<uint8_t> decodedPixels(const std::string& file) {
    std::vector<uint8_t> bytes;
    engine::Image image;
    if (!engine::FileUtils::readAtFullPath(file, bytes) || !image.initWithImageData(bytes.data(), bytes.size()))
        return {};
    return image.getData();
}

TEST_F(DesktopProgramTest, HeadlessScreenshotsShowTheFrameOfTheirTimeAsWhenEveryFrameIsDrawn) {
    // The title screen's loading bar moves: a picture of another frame would differ.
    for (const char* mode : {"skip", "every"}) {
        std::vector<std::string> args{"--headless", "--seconds", "3", "--screenshot", "1",
                                      path(std::string(mode) + "-1.png"), "--screenshot", "2.5",
                                      path(std::string(mode) + "-2.5.png")};
        // The mode is also the run's tag, so the two runs share neither data folder nor pictures.
        if (std::string(mode) == "every") args.push_back("--draw-every-frame");
        Outcome r = run(args, mode);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    const auto skip1 = decodedPixels(path("skip-1.png")), skip25 = decodedPixels(path("skip-2.5.png"));
    // Guards the comparisons below: if no picture had been decoded, they would pass with nothing
    // to compare.
    ASSERT_FALSE(skip1.empty());
    EXPECT_NE(skip1, skip25) << "the two times show the same picture: the test cannot tell frames apart";
    EXPECT_EQ(skip1, decodedPixels(path("every-1.png")));
    EXPECT_EQ(skip25, decodedPixels(path("every-2.5.png")));
}

// The monkey's summary line, or an empty string if there is none. Without a line end, the cut runs
// to the end of the output.
std::string monkeyLine(const Outcome& r) {
    auto at = r.out.find("monkey: seed ");
    return at == std::string::npos ? std::string() : r.out.substr(at, r.out.find('\n', at) - at);
}

// Counts the places where the text occurs; the search goes on one character after each find, so
// overlapping ones count too.
size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST_F(DesktopProgramTest, AMonkeyRunStartsTheGameAgainWhenItQuitsAndPlaysToTheEnd) {
    // Seed 7 finds Back and the exit prompt's Yes twice in 200 s.
    Outcome r = run({"--headless", "--seconds", "200", "--monkey", "7:LevelSelect"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string line = monkeyLine(r);
    // 200 s at 60 frames: starting the game again neither stops the run nor sets its frame count
    // back.
    EXPECT_NE(line.find("frames 12000,"), std::string::npos) << line;
    const size_t restarts = count(r.err, "the game quit; the monkey starts it again");
    EXPECT_GE(restarts, 1u) << r.err;
    // The summary must agree with the number of restarts in the log.
    EXPECT_NE(line.find("restarts " + std::to_string(restarts) + ","), std::string::npos) << line;
    // Each start goes to the scene asked for, on the same data folder.
    EXPECT_EQ(count(r.err, "pellowick: starting in LevelSelect"), restarts + 1) << r.err;
    EXPECT_EQ(count(r.err, "pellowick: data folder "), 1u);
    EXPECT_NE(line.find("LevelSelect "), std::string::npos) << line;
}

TEST_F(DesktopProgramTest, AMonkeyRunStartsInEveryStartScene) {
    std::string listed;
    // Goes through the program's own table of start scenes, so a scene added there is tested here
    // without a change. The names are gathered on the way for comparison with --list-scenes.
    for (const auto& start : platform::StartScenes::all()) {
        listed += std::string(start.name) + "\n";
        const std::string name = start.name;
        Outcome r = run({"--headless", "--seconds", "2", "--monkey", "3:" + name}, name);
        ASSERT_EQ(r.status, 0) << name << ": " << r.err;
        const std::string line = monkeyLine(r);
        EXPECT_NE(line.find("start " + name + ","), std::string::npos) << line;
        // The other scenes must be announced once in the log; Splash is left out of this check.
        if (name != "Splash") {
            EXPECT_EQ(count(r.err, "pellowick: starting in " + name + "\n"), 1u) << r.err;
        }
        // The summary names the scene entered by its class: the photo entry shows the certificate.
        const std::string shown = name == "Photo" ? "Certificate" : name;
        // Looks only at the part of the summary that lists entered scenes. substr throws if that
        // label is missing.
        const auto names = line.substr(line.find("scenes entered "));
        EXPECT_NE(names.find(shown + " 1"), std::string::npos) << line;
    }
    // --list-scenes prints the same names, one a line, and runs nothing.
    Outcome list = run({"--list-scenes"}, "list");
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, listed);
    EXPECT_EQ(list.err.find("appInit"), std::string::npos) << list.err;

    Outcome bad = run({"--headless", "--seconds", "1", "--monkey", "3:Nowhere"}, "bad");
    // An unknown scene is a command line mistake, so the code is 2, and the message lists the
    // names that can be used.
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("no scene 'Nowhere'; one of Splash, LevelSelect, "), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("PlasticHiting"), std::string::npos) << bad.err;
}

TEST_F(DesktopProgramTest, AMonkeyRunLogsTheNodesAliveEveryTenSecondsWithTheirScene) {
    Outcome r = run({"--headless", "--seconds", "35", "--monkey", "11:PlasticItemMaking"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Frames 600, 1200, 1800: a sample due during a fade waits for its end, so a frame may come later.
    std::vector<std::pair<unsigned long, std::string>> samples;
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);) {
        long nodes = 0, objects = 0;
        unsigned long frame = 0;
        char scene[64] = {};
        // Log lines of another form fill fewer than four values and are passed over. The width 63
        // leaves room for the closing zero in the 64 characters of scene.
        if (std::sscanf(line.c_str(), "monkey: nodes alive %ld, engine objects %ld, at frame %lu in %63s", &nodes,
                        &objects, &frame, scene) == 4) {
            EXPECT_GT(nodes, 0) << line;
            EXPECT_GE(objects, nodes) << line;
            samples.emplace_back(frame, scene);
        }
    }
    // 35 s is 2100 frames, so the samples due at 600, 1200 and 1800 fit and the one at 2400 does
    // not.
    ASSERT_EQ(samples.size(), 3u) << r.err;
    for (size_t i = 0; i < samples.size(); ++i) {
        EXPECT_GE(samples[i].first, 600 * (i + 1));
        // A sample may be up to 59 frames late: the first lies between frames 600 and 659.
        EXPECT_LT(samples[i].first, 600 * (i + 1) + 60);
    }
    // The monkey starts in the scene: the first sample is taken there.
    EXPECT_EQ(samples[0].second, "PlasticItemMaking");
    // No samples without the monkey.
    Outcome plain = run({"--headless", "--seconds", "11"}, "plain");
    EXPECT_EQ(plain.err.find("monkey: nodes alive"), std::string::npos) << plain.err;
}

TEST_F(DesktopProgramTest, AnAssetsPathThatIsAFileIsCalledOne) {
    // The unnamed stream closes at the end of the statement, so the file is written before the
    // program looks at it.
    std::ofstream(path("not-a-folder")) << "x";
    Outcome r = run({"--headless", "--seconds", "0", "--assets", path("not-a-folder"), "--assets", path("gone")});
    // Asset folders that cannot be used are reported, each with its own reason, but do not stop
    // the program.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("asset folder " + path("not-a-folder") + " is a regular file, not a folder"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("asset folder " + path("gone") + " does not exist"), std::string::npos) << r.err;
}

TEST_F(DesktopProgramTest, ADisplayNoServerAnswersEndsHeadlessNotInAnInvisibleWindow) {
    // Display :97 is named but expected to have no server, unlike the test with no display set at
    // all. The program must fall back to headless after failing to connect.
    Outcome r = run({"--seconds", "0.5"}, "nodisplay", ":97");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("pellowick: headless 1024x768"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("pellowick: window "), std::string::npos) << r.err;
}

TEST_F(DesktopProgramTest, TheHostLogsACallRepeatedUnchangedOnce) {
    Outcome r = run({"--headless", "--seconds", "20"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The title screen asks for the banner to hide many times a second.
    EXPECT_LE(count(r.err, "host: hideAd()\n"), 3u) << r.err;
    EXPECT_NE(r.err.find("host: hideAd() again, "), std::string::npos) << r.err;
}

TEST_F(DesktopProgramTest, ReplayedInputReachesTheGame) {
    std::ofstream(path("in.txt")) << "# tap the middle, then Back\n0.5 down 512 384\n0.6 up 512 384\n1 key\n"
                                     "5 key  # after the end\n";
    Outcome r = run({"--headless", "--seconds", "2", "--input", path("in.txt")});
    EXPECT_EQ(r.status, 0) << r.err;
    // Two touches and the first key fall within the 2 s; the key at 5 s does not, and the run
    // still ends with 0. The script also shows that comments may stand alone or after an event.
    EXPECT_NE(r.err.find("3 of 4 scripted events replayed"), std::string::npos) << r.err;
}

TEST_F(DesktopProgramTest, ABadInputLineStopsTheProgramBeforeItRuns) {
    std::ofstream(path("bad.txt")) << "0.5 down 1 2\n0.7 poke 3 4\n";
    Outcome r = run({"--headless", "--seconds", "1", "--input", path("bad.txt")});
    // The first line is good, yet nothing of it is played: the script is read whole before the
    // game starts, and one bad line refuses it.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("bad.txt: line 2: unknown event 'poke'"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("frames ("), std::string::npos) << "it ran: " << r.err;
    EXPECT_EQ(r.err.find("appInit"), std::string::npos) << "the game started: " << r.err;
}

TEST_F(DesktopProgramTest, AnInputThatIsNoScriptFileIsRefusedLikeAMissingOne) {
    mkdir(path("folder").c_str(), 0755);
    // A link to a device that has no end: reading it like a file would not finish, so the kind of
    // file has to be checked first.
    symlink("/dev/zero", path("zero").c_str());
    // 1e39 is a well-formed number but too large for a float, whose limit is about 3.4e38.
    std::ofstream(path("far.txt")) << "0.5 down 1e39 1\n";
    const struct {
        const char* name;
        const char* says;
    } cases[] = {
        {"missing", "cannot read"},
        {"folder", "not a regular file"},
        {"zero", "not a regular file"},
        {"far.txt", "line 1: '1e39' is not an X coordinate"},
    };
    // "missing" is not created above. Each case must give code 2, name the path, state its own
    // reason and run no frame.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome r = run({"--headless", "--seconds", "1", "--input", path(c.name)});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(path(c.name) + ": "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("frames ("), std::string::npos) << "it ran: " << r.err;
    }
}

TEST_F(DesktopProgramTest, CommandLineMistakesAndHelp) {
    Outcome bad = run({"--size", "huge"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--size"), std::string::npos) << bad.err;
    Outcome help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    // Help that was asked for goes to standard output with code 0; mistakes go to standard error
    // with code 2.
    EXPECT_NE(help.out.find("--monkey SEED"), std::string::npos) << help.out;
    // The space makes this no host name, and it is refused even though the run would last 0 s.
    Outcome host = run({"--headless", "--seconds", "0", "--web-host", "bad host"});
    EXPECT_EQ(host.status, 2);
}

}  // namespace
