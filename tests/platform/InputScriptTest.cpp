/*
 * Exercises the text format for scripted touches and key releases, one event to a line, through
 * two entry points. InputScript::parse turns text into events sorted by time, and
 * InputScript::load adds the checks on the file and puts its path in front of the message. Both
 * answer with a bool and write to the caller's event list and error string, and a refused script
 * leaves the list empty. The tests that need real files each make a temporary folder and remove it
 * at the end.
 */
#include "platform/InputScript.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

using platform::InputEvent;
using platform::InputScript;
using Kind = InputEvent::Kind;

TEST(InputScript, ReadsEveryKindSkippingCommentsAndBlankLines) {
    // The text also mixes in runs of spaces, a comment after an event, a line holding only blanks
    // and a tab, a carriage return before the newline, and a last line with no newline at all.
    const std::string text =
        "# a tap and a drag\n"
        "\n"
        "0.5 down 100 200\n"
        "0.6   move 110.5 210   # half a pixel\n"
        "   \t\n"
        "0.7 up 120 220\r\n"
        "2 key\n"
        "1e0 key";
    std::vector<InputEvent> events;
    std::string error;
    ASSERT_TRUE(InputScript::parse(text, events, error)) << error;
    // Expected in time order, not file order: "1e0 key" is the last line but its time is 1.0, so
    // it comes before the key at 2.
    const std::vector<InputEvent> expected = {
        {0.5, Kind::Down, 100, 200}, {0.6, Kind::Move, 110.5f, 210}, {0.7, Kind::Up, 120, 220},
        {1.0, Kind::Key, 0, 0},      {2.0, Kind::Key, 0, 0},
    };
    EXPECT_EQ(events, expected);
}

TEST(InputScript, EventsComeBackInTimeOrderKeepingFileOrderForTies) {
    std::vector<InputEvent> events;
    std::string error;
    // The two events at time 1 must stay down, then up. A sort that is not stable could swap them
    // and lift the finger before it lands.
    ASSERT_TRUE(InputScript::parse("3 key\n1 down 1 1\n1 up 2 2\n0 move 5 5\n", events, error));
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].kind, Kind::Move);
    EXPECT_EQ(events[1].kind, Kind::Down);
    EXPECT_EQ(events[2].kind, Kind::Up);
    EXPECT_EQ(events[3].kind, Kind::Key);
}

TEST(InputScript, EmptyScriptIsGood) {
    // Starts with a leftover event, so the empty list afterwards proves that parse clears its
    // output even when there is nothing to read.
    std::vector<InputEvent> events{{1, Kind::Key, 0, 0}};
    std::string error;
    EXPECT_TRUE(InputScript::parse("", events, error));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(InputScript::parse("# nothing\n\n", events, error));
    EXPECT_TRUE(events.empty());
}

TEST(InputScript, BadLinesNameTheirLineNumber) {
    struct Case {
        const char* line;
        const char* mentions;
    };
    // Each row pairs a bad line with a piece of the message it must produce, so the rest of the
    // wording can change freely.
    const Case cases[] = {
        {"down 1 2", "not a time"},
        {"abc key", "not a time"},
        {"-1 key", "negative"},
        {"nan key", "not a time"},
        {"1", "missing event"},
        {"1 tap 3 4", "unknown event 'tap'"},
        {"1 DOWN 3 4", "unknown event"},
        {"1 down", "needs X and Y"},
        {"1 move 3", "needs X and Y"},
        {"1 up x 4", "not an X"},
        {"1 up 3 y", "not a Y"},
        {"1 down 3 4 5", "unexpected '5'"},
        {"1 key now", "unexpected 'now'"},
        {"1 down 3 inf", "not a Y"},
        // Finite as doubles, not as the floats a touch point is kept in.
        {"1 down 1e39 4", "not an X"},
        {"1 move 3 -1e39", "not a Y"},
        {"1e39 key", "not a time"},
    };
    for (const Case& c : cases) {
        std::vector<InputEvent> events;
        std::string error;
        // The bad line is always the third: the comment above it counts as a line too, so an
        // editor's line number matches the message.
        const std::string text = std::string("0 key\n# fine so far\n") + c.line + "\n4 key\n";
        EXPECT_FALSE(InputScript::parse(text, events, error)) << c.line;
        // rfind with position 0 can only match at the very start, which makes this a prefix check.
        EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << c.line << " -> " << error;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.line << " -> " << error;
        // The good "0 key" before the bad line must not survive: a script is taken whole or not at
        // all.
        EXPECT_TRUE(events.empty()) << c.line;
    }
}

TEST(InputScript, LoadNamesTheFile) {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/inputscript-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string good = std::string(dir) + "/good.txt";
    const std::string bad = std::string(dir) + "/bad.txt";
    // The unnamed stream closes at the end of the statement, so the text is on disk before load
    // opens the file.
    std::ofstream(good) << "0.25 down 1 2\n0.5 up 1 2\n";
    std::ofstream(bad) << "0.25 down 1 2\n0.5 hop\n";

    std::vector<InputEvent> events;
    std::string error;
    EXPECT_TRUE(InputScript::load(good, events, error)) << error;
    EXPECT_EQ(events.size(), 2u);
    EXPECT_FALSE(InputScript::load(bad, events, error));
    EXPECT_EQ(error, bad + ": line 2: unknown event 'hop' (down, move, up or key)");
    EXPECT_FALSE(InputScript::load(std::string(dir) + "/missing.txt", events, error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);

    unlink(good.c_str());
    unlink(bad.c_str());
    rmdir(dir);
}

TEST(InputScript, OnlyRegularFilesWithinTheCapAreRead) {
    char dir[] = "/tmp/inputscript-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string root = dir;
    const std::string sparse = root + "/sparse.txt", fifo = root + "/fifo.txt", zero = root + "/zero.txt";
    std::ofstream(sparse) << "0.25 down 1 2\n";
    // Grows the file to one byte past the cap. The added part reads as zeros and is never written
    // out here, so the test stays quick.
    std::filesystem::resize_file(sparse, InputScript::kMaxFileBytes + 1);
    // Opening a FIFO to read normally blocks until a writer appears. With no writer here, a load
    // that simply opened it would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // /dev/zero never reaches an end, so reading it until end of file would not finish.
    std::filesystem::create_symlink("/dev/zero", zero);
    struct Case {
        std::string path;
        const char* mentions;
    } cases[] = {
        {root, "not a regular file"},
        {fifo, "not a regular file"},
        {zero, "not a regular file"},
        {sparse, "larger than the size allowed"},
        {root + "/missing.txt", "cannot read"},
    };
    for (const Case& c : cases) {
        std::vector<InputEvent> events{{1, Kind::Key, 0, 0}};
        std::string error;
        EXPECT_FALSE(InputScript::load(c.path, events, error)) << c.path;
        EXPECT_EQ(error.rfind(c.path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        EXPECT_TRUE(events.empty());
    }
    // remove_all deletes the symlink itself and does not follow it to the device.
    std::filesystem::remove_all(root);
}

}  // namespace
