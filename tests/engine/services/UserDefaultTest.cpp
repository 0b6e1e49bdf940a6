/*
 * Exercises the JSON-backed settings store against real files in a temporary folder that each test
 * gets fresh and deletes at the end. Most tests write through one store, then open a second one on
 * the same path, so that what they read must have come from disk. Others plant damaged files,
 * links or special files first and check what is kept, moved aside or left alone, along with the
 * log line that reports it. The last part forks a writer process, kills it again and again, and
 * compares the file with a model of the writes that returned.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/services/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/services/UserDefault.h"

using engine::UserDefault;
namespace fs = std::filesystem;

namespace {

// mkdtemp replaces the X characters in place, so it needs a writable, nul-terminated copy of the
// pattern. An empty result means failure, which SetUp turns into a failed assertion before any
// path is built from it.
std::string makeTempDir() {
    std::string pattern = (fs::temp_directory_path() / "userdefault-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return {};
    return std::string(buf.data());
}

// A file that cannot be opened reads as an empty string, so a test that must tell missing from
// empty checks for existence as well.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = makeTempDir();
        ASSERT_FALSE(dir.empty());
        file = dir + "/UserDefault.json";
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        engine::setLogSink(nullptr);
        std::error_code ec;
        // The error_code overload reports failure without throwing, so cleanup cannot end the test
        // run with an exception.
        fs::remove_all(dir, ec);
    }
    // Looks for a fragment anywhere in the lines recorded so far. Tests that loop over cases clear
    // logLines first, or a line from an earlier case would satisfy a later one.
    bool logged(const std::string& part) const {
        for (const auto& l : logLines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    std::string dir;
    std::string file;
    std::vector<std::string> logLines;
};

TEST_F(UserDefaultTest, MissingKeysReadTheDefaults) {
    UserDefault store(file);
    EXPECT_FALSE(store.getBoolForKey("nothing"));
    EXPECT_EQ(store.getIntegerForKey("nothing"), 0);
    EXPECT_EQ(store.getFloatForKey("nothing"), 0.0f);
    EXPECT_EQ(store.getStringForKey("nothing"), "");
    EXPECT_TRUE(store.getBoolForKey("nothing", true));
    EXPECT_EQ(store.getIntegerForKey("nothing", 7), 7);
    EXPECT_EQ(store.getFloatForKey("nothing", 2.5f), 2.5f);
    EXPECT_EQ(store.getStringForKey("nothing", "x"), "x");
    EXPECT_FALSE(store.hasKey("nothing"));
    EXPECT_FALSE(fs::exists(file)) << "reading must not create the file";
}

TEST_F(UserDefaultTest, EveryTypeSurvivesARestart) {
    // The nul is appended as a separate char because a literal converted to std::string ends at
    // its first nul. The bytes C3 BC are one UTF-8 character.
    const std::string awkward = std::string("quote\" backslash\\ newline\n tab\t nul") + '\0' + " umlaut \xC3\xBC end";
    {
        // The inner scope destroys this store before the second one opens the file, so nothing
        // below can be answered from its memory.
        UserDefault store(file);
        store.setBoolForKey("V4VC_PlayVideo3", true);
        store.setBoolForKey("off", false);
        store.setIntegerForKey("getPosterTurnIndex", 5);
        store.setIntegerForKey("min", std::numeric_limits<int>::min());
        store.setIntegerForKey("max", std::numeric_limits<int>::max());
        store.setFloatForKey("volume", 0.1f);
        store.setFloatForKey("tiny", -1.0e-30f);
        store.setStringForKey("text", awkward);
        store.setStringForKey("empty", "");
        store.setStringForKey("", "empty key");
    }
    UserDefault again(file);
    EXPECT_TRUE(again.getBoolForKey("V4VC_PlayVideo3"));
    // The default is the opposite of the stored value, so a lost key would show. The empty string
    // below is read with a non-empty default for the same reason.
    EXPECT_FALSE(again.getBoolForKey("off", true));
    EXPECT_EQ(again.getIntegerForKey("getPosterTurnIndex"), 5);
    EXPECT_EQ(again.getIntegerForKey("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(again.getIntegerForKey("max"), std::numeric_limits<int>::max());
    EXPECT_EQ(again.getFloatForKey("volume"), 0.1f);
    EXPECT_EQ(again.getFloatForKey("tiny"), -1.0e-30f);
    EXPECT_EQ(again.getStringForKey("text"), awkward);
    EXPECT_TRUE(again.hasKey("empty"));
    EXPECT_EQ(again.getStringForKey("empty", "default"), "");
    EXPECT_EQ(again.getStringForKey(""), "empty key");

    rapidjson::Document doc;
    std::string text = readFile(file);
    // Parsing the raw file with a separate reader checks the JSON types on disk, which the store's
    // own converting getters would hide.
    doc.Parse(text.data(), text.size());
    ASSERT_FALSE(doc.HasParseError());
    EXPECT_TRUE(doc["V4VC_PlayVideo3"].IsBool());
    EXPECT_TRUE(doc["getPosterTurnIndex"].IsInt());
    EXPECT_TRUE(doc["volume"].IsNumber());
    EXPECT_TRUE(doc["text"].IsString());
}

TEST_F(UserDefaultTest, OverwriteAndDeleteReachTheFile) {
    {
        UserDefault store(file);
        store.setIntegerForKey("level", 1);
        store.setIntegerForKey("level", 2);
        store.setStringForKey("gone", "soon");
        store.deleteValueForKey("gone");
        store.setStringForKey("level2", "kept");
    }
    UserDefault again(file);
    EXPECT_EQ(again.getIntegerForKey("level"), 2);
    EXPECT_FALSE(again.hasKey("gone"));
    EXPECT_EQ(again.getStringForKey("level2"), "kept");
    // The data file must be the only entry: no temporary and no file moved aside may remain after
    // normal writes.
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename(), "UserDefault.json") << "left behind: " << entry.path();
}

TEST_F(UserDefaultTest, NumbersReadAcrossTypesStringsDoNot) {
    UserDefault store(file);
    store.setIntegerForKey("int", 3);
    store.setFloatForKey("float", 2.75f);
    store.setFloatForKey("huge", 1.0e20f);
    store.setBoolForKey("bool", true);
    store.setStringForKey("string", "12");
    EXPECT_EQ(store.getFloatForKey("int"), 3.0f);
    EXPECT_TRUE(store.getBoolForKey("int"));
    // Conversion to int cuts the fraction, 2.75 to 2, and a value beyond the range, such as
    // 1.0e20, is clamped to the largest int. Strings are not parsed: "12" yields the caller's
    // default.
    EXPECT_EQ(store.getIntegerForKey("float"), 2);
    EXPECT_EQ(store.getIntegerForKey("huge"), std::numeric_limits<int>::max());
    EXPECT_EQ(store.getIntegerForKey("bool"), 1);
    EXPECT_EQ(store.getIntegerForKey("string", -1), -1);
    EXPECT_FALSE(store.getBoolForKey("string"));
    EXPECT_EQ(store.getStringForKey("int", "d"), "d");
}

TEST_F(UserDefaultTest, ValuesJsonCannotHoldAreRefused) {
    UserDefault store(file);
    store.setFloatForKey("volume", 0.5f);
    store.setFloatForKey("volume", std::numeric_limits<float>::quiet_NaN());
    store.setFloatForKey("volume", std::numeric_limits<float>::infinity());
    // JSON has no form for NaN or infinity. A refused set leaves the earlier 0.5 standing both in
    // memory and, as the fresh store below shows, in the file.
    EXPECT_EQ(store.getFloatForKey("volume"), 0.5f);
    EXPECT_TRUE(logged("not finite"));
    EXPECT_EQ(UserDefault(file).getFloatForKey("volume"), 0.5f);
}

TEST_F(UserDefaultTest, CorruptFileIsMovedAsideAndTheStoreStartsEmpty) {
    const std::string cases[] = {
        "",                              // empty
        "{\"level\": 3,",                // torn in the middle
        "not json at all",
        "[1, 2, 3]",                     // valid JSON, not an object
        "\"just a string\"",
        std::string("{\"a\":1}\0garbage", 15),  // trailing bytes
    };
    for (const auto& bytes : cases) {
        SCOPED_TRACE(bytes);
        logLines.clear();
        std::error_code ec;
        // Clears what the previous case moved aside, so the file found below must come from this
        // round.
        fs::remove(file + ".corrupt", ec);
        writeFile(file, bytes);

        UserDefault store(file);
        EXPECT_FALSE(store.hasKey("level"));
        // Matters for the last case: a parser that stopped at the nul would accept the leading
        // object and load this key. The length 15 covers 7 characters of object, the nul and 7 of
        // garbage.
        EXPECT_FALSE(store.hasKey("a"));
        EXPECT_FALSE(fs::exists(file));
        ASSERT_TRUE(fs::exists(file + ".corrupt"));
        EXPECT_EQ(readFile(file + ".corrupt"), bytes) << "the damaged file is kept as it was";
        EXPECT_TRUE(logged("corrupt")) << "no log line";

        // Starting empty must not stop the store from saving; the next write creates a new file.
        store.setIntegerForKey("level", 4);
        EXPECT_EQ(UserDefault(file).getIntegerForKey("level"), 4);
        fs::remove(file, ec);
    }
}

TEST_F(UserDefaultTest, UnsupportedMembersAreSkippedOthersKept) {
    // 5000000000 does not fit an int, whose largest value is 2147483647, yet it is a number a
    // float can hold, so it is kept while the list, the object and the null are skipped.
    writeFile(file, R"({"ok": 1, "list": [1], "obj": {}, "nothing": null, "big": 5000000000, "name": "x"})");
    UserDefault store(file);
    EXPECT_EQ(store.getIntegerForKey("ok"), 1);
    EXPECT_EQ(store.getStringForKey("name"), "x");
    EXPECT_FALSE(store.hasKey("list"));
    EXPECT_FALSE(store.hasKey("nothing"));
    EXPECT_EQ(store.getFloatForKey("big"), 5.0e9f);
    EXPECT_TRUE(fs::exists(file)) << "a file that parses is not moved aside";
}

TEST_F(UserDefaultTest, AFailedWriteLogsAndKeepsTheValueInMemory) {
    // A regular file in the place of the parent folder makes the write fail for root too, which
    // permission bits would not.
    writeFile(dir + "/plainfile", "x");
    UserDefault store(dir + "/plainfile/UserDefault.json");  // its folder is a file
    store.setIntegerForKey("level", 9);
    EXPECT_FALSE(store.lastWriteSucceeded());
    EXPECT_EQ(store.getIntegerForKey("level"), 9);
    EXPECT_TRUE(logged("cannot write"));
}

TEST_F(UserDefaultTest, FolderAndReloadFollowTheDataDirectory) {
    std::string other = dir + "/profile";
    {
        UserDefault store(file);
        store.setFolder(other);
        EXPECT_EQ(store.getFilePath(), other + "/UserDefault.json");
        store.setIntegerForKey("level", 6);
    }
    EXPECT_TRUE(fs::exists(other + "/UserDefault.json")) << "a missing folder is created";
    UserDefault store(other + "/UserDefault.json");
    // Changes the file behind the open store's back; the value 6 must stay visible until reload
    // reads the file again.
    writeFile(other + "/UserDefault.json", R"({"level": 7})");
    EXPECT_EQ(store.getIntegerForKey("level"), 6) << "memory holds until reload";
    store.reload();
    EXPECT_EQ(store.getIntegerForKey("level"), 7);
}

TEST_F(UserDefaultTest, TheGameStoreLivesInTheWritableFolder) {
    auto& files = engine::FileUtils::getInstance();
    files.setWritablePath(dir + "/writable");
    UserDefault* store = UserDefault::getInstance();
    store->setFilePath("");
    EXPECT_EQ(store->getFilePath(), files.getWritablePath() + "UserDefault.json");
    store->setBoolForKey("isMusicOn", true);
    EXPECT_TRUE(UserDefault(files.getWritablePath() + "UserDefault.json").getBoolForKey("isMusicOn"));
    // Both objects are shared by the whole process and outlive the folder that TearDown deletes.
    // The writable path is reset first, then the store is told to reload.
    files.reset();
    store->reload();
}

// --- damaged and hostile files ----------------------------------------------------------

const char* const kProgress = R"({"Played_Level_1": true, "LevelNumber": 3, "volume": 0.5})";

bool parsesAsJson(const std::string& path) {
    rapidjson::Document doc;
    std::string text = readFile(path);
    doc.Parse(text.data(), text.size());
    return !doc.HasParseError() && doc.IsObject();
}

// Each case plants something at the store's path, opens a store on it, checks the log and then
// makes one write. What the file and its neighbours look like after that write decides whether the
// outcome holds.
TEST_F(UserDefaultTest, DamagedFilesNeverCostTheProgressTheyHold) {
    enum class Outcome {
        KeepsTheRest,  // the damaged member is dropped, every other key kept and written back
        MovedAside,    // the file is kept as ".corrupt", the store starts empty and writes anew
        LeftAlone,     // the file is never written over; this run's settings live in memory
    };
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* logged;
        Outcome outcome;
    };
    const bool root = ::geteuid() == 0;
    // Several of these would hang or exhaust a reader that simply opened the path and read to the
    // end: opening a FIFO for reading waits for a writer, and /dev/zero never ends.
    std::vector<Case> cases = {
        {"a number beyond float range",
         [](const std::string& f) {
             // Both numbers fit a double, so the text is valid JSON; they only exceed the float
             // limit of about 3.4e38. Only those two members may be dropped.
             writeFile(f, R"({"Played_Level_1": true, "x": 1e39, "y": -1e300, "LevelNumber": 3})");
         },
         "beyond what a float holds", Outcome::KeepsTheRest},
        {"a path that loops on itself", [](const std::string& f) { fs::create_symlink(f, f); }, "in memory only",
         Outcome::LeftAlone},
        {"a FIFO", [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }, "not a regular file",
         Outcome::MovedAside},
        {"a link to /dev/zero", [](const std::string& f) { fs::create_symlink("/dev/zero", f); },
         "not a regular file", Outcome::MovedAside},
        {"a folder", [](const std::string& f) { fs::create_directory(f); }, "not a regular file",
         Outcome::MovedAside},
        {"a 3 GB sparse file",
         [](const std::string& f) {
             writeFile(f, kProgress);
             // Extends the file to 3221225472 bytes without writing them, so it takes little disk
             // space where sparse files are supported. The ull suffix is needed because the
             // shifted value does not fit an int.
             fs::resize_file(f, 3ull << 30);
         },
         "larger than the size allowed", Outcome::MovedAside},
        {"3 MB of nested brackets", [](const std::string& f) { writeFile(f, std::string(3u << 20, '[')); },
         "corrupt", Outcome::MovedAside},
        {"50 MB of nested brackets", [](const std::string& f) { writeFile(f, std::string(50u << 20, '[')); },
         "larger than the size allowed", Outcome::MovedAside},
    };
    if (!root) {  // root reads whatever the permissions say
        cases.push_back({"no permission to read",
                         [](const std::string& f) {
                             writeFile(f, kProgress);
                             fs::permissions(f, fs::perms::none);
                         },
                         "in memory only", Outcome::LeftAlone});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        // remove_all deletes a link itself, not its target, and also handles the folder case.
        for (const auto& name : {file, file + ".corrupt", file + ".tmp"}) fs::remove_all(name, ec);
        logLines.clear();
        c.make(file);
        // symlink_status describes the entry without following it. A plain status call would
        // report the device behind the /dev/zero link and fail on the link that loops.
        const auto entryBefore = fs::symlink_status(file).type();

        UserDefault store(file);
        EXPECT_TRUE(logged(c.logged)) << "no log line with \"" << c.logged << "\"";
        store.setIntegerForKey("level", 4);
        EXPECT_EQ(store.getIntegerForKey("level"), 4);
        switch (c.outcome) {
            case Outcome::KeepsTheRest: {
                EXPECT_TRUE(store.lastWriteSucceeded());
                EXPECT_FALSE(store.hasKey("x"));
                EXPECT_TRUE(parsesAsJson(file)) << readFile(file);
                UserDefault again(file);
                EXPECT_TRUE(again.getBoolForKey("Played_Level_1"));
                EXPECT_EQ(again.getIntegerForKey("LevelNumber"), 3);
                EXPECT_EQ(again.getIntegerForKey("level"), 4);
                EXPECT_FALSE(fs::exists(file + ".corrupt"));
                break;
            }
            case Outcome::MovedAside: {
                EXPECT_FALSE(store.hasKey("Played_Level_1"));
                // The same type before and after shows that the entry itself was moved: a link is
                // still a link and a FIFO still a FIFO, not a copy of what it leads to.
                EXPECT_EQ(fs::symlink_status(file + ".corrupt").type(), entryBefore) << "kept as it was";
                EXPECT_TRUE(store.lastWriteSucceeded());
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
                EXPECT_EQ(UserDefault(file).getIntegerForKey("level"), 4);
                break;
            }
            case Outcome::LeftAlone: {
                EXPECT_FALSE(store.lastWriteSucceeded());
                EXPECT_EQ(fs::symlink_status(file).type(), entryBefore) << "the file was replaced";
                EXPECT_FALSE(fs::exists(fs::symlink_status(file + ".corrupt")));
                // Only the unreadable file gets in here, the looping link does not. Its
                // permissions must be restored before the test can read the contents back.
                if (fs::is_regular_file(fs::symlink_status(file))) {
                    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
                    EXPECT_EQ(readFile(file), kProgress) << "the progress in it was lost";
                }
                break;
            }
        }
    }
}

// Opening the temporary name with an ordinary create would follow a link there and overwrite its
// target. The first link tests the cleanup at start-up, the second the write itself.
TEST_F(UserDefaultTest, TheTemporaryIsNeverWrittenThroughALink) {
    const std::string victim = dir + "/victim.txt";
    writeFile(victim, "the user's own file");
    writeFile(file, kProgress);
    // One left from before the start, and one planted while the game runs.
    fs::create_symlink(victim, file + ".tmp");
    UserDefault store(file);
    // Asking fs::exists for the path directly would follow the link and answer for the victim
    // file.
    EXPECT_FALSE(fs::exists(fs::symlink_status(file + ".tmp"))) << "a leftover temporary stays";
    EXPECT_TRUE(logged("leftover"));
    fs::create_symlink(victim, file + ".tmp");
    store.setIntegerForKey("level", 5);
    EXPECT_TRUE(store.lastWriteSucceeded());
    EXPECT_EQ(readFile(victim), "the user's own file");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
    UserDefault again(file);
    EXPECT_EQ(again.getIntegerForKey("level"), 5);
    EXPECT_TRUE(again.getBoolForKey("Played_Level_1"));
}

// Covers the largest, smallest and subnormal floats, and 16777217, which is 2^24 + 1 and becomes
// 16777216 as a float. The default of 99 matches none of the values, so a dropped key fails the
// comparison.
TEST_F(UserDefaultTest, FloatsRoundTripAtTheEdgesOfTheirRange) {
    const float values[] = {0.1f, -0.0f, std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
                            std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(), 16777217.0f,
                            1.0f / 3.0f};
    {
        UserDefault store(file);
        for (size_t i = 0; i < std::size(values); ++i) store.setFloatForKey("f" + std::to_string(i), values[i]);
    }
    UserDefault again(file);
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(again.getFloatForKey("f" + std::to_string(i), 99.0f), values[i]) << values[i];
    EXPECT_FALSE(logged("dropped"));
}

// --- crash safety --------------------------------------------------------------------

/// Write number i of the kill test: a mix of every type over a few keys, strings of
/// changing length so that a torn file would show.
void applyWrite(UserDefault& store, int i) {
    // The slot moves on every 4 writes and wraps after 32. For i = 37 it is 9 % 8 = 1, and 37 % 4
    // = 1 picks the string case, so "s1" becomes "v37" followed by 37 x characters.
    std::string slot = std::to_string((i / 4) % 8);
    switch (i % 4) {
        case 0: store.setIntegerForKey("n" + slot, i); break;
        case 1: store.setStringForKey("s" + slot, "v" + std::to_string(i) + std::string(i % 61, 'x')); break;
        // The quarter keeps the number fractional, so readSnapshot cannot take it for an int and
        // label it "i:".
        case 2: store.setFloatForKey("f" + slot, static_cast<float>(i) + 0.25f); break;
        // The value flips each time the slots wrap: write 3 sets "b0" to true, write 35 to false.
        // Every write therefore changes the snapshot, and the states after n and n + 1 writes can
        // be told apart.
        default: store.setBoolForKey("b" + slot, (i / 32) % 2 == 0); break;
    }
}

using Snapshot = std::map<std::string, std::string>;

/// What the file holds after the first `count` writes.
Snapshot expectedAfter(int count) {
    // Replays the same choices as applyWrite into a map; the two must change together. The
    // prefixes match those of readSnapshot, so a value saved with the wrong type also counts as a
    // difference.
    Snapshot s;
    for (int i = 0; i < count; ++i) {
        std::string slot = std::to_string((i / 4) % 8);
        switch (i % 4) {
            case 0: s["n" + slot] = "i:" + std::to_string(i); break;
            case 1: s["s" + slot] = "s:v" + std::to_string(i) + std::string(i % 61, 'x'); break;
            case 2: s["f" + slot] = "f:" + std::to_string(static_cast<float>(i) + 0.25f); break;
            default: s["b" + slot] = std::string("b:") + ((i / 32) % 2 == 0 ? "1" : "0"); break;
        }
    }
    return s;
}

// Returns false only when the file exists but is not a JSON object. A missing file counts as an
// empty snapshot, which equals the state after zero writes.
bool readSnapshot(const std::string& path, Snapshot& out) {
    out.clear();
    std::string text = readFile(path);
    if (!fs::exists(path)) return true;  // no write has landed yet
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) return false;
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        const auto& v = it->value;
        std::string value;
        if (v.IsBool()) value = std::string("b:") + (v.GetBool() ? "1" : "0");
        else if (v.IsInt()) value = "i:" + std::to_string(v.GetInt());
        else if (v.IsNumber()) value = "f:" + std::to_string(static_cast<float>(v.GetDouble()));
        else if (v.IsString()) value = "s:" + std::string(v.GetString(), v.GetStringLength());
        out[it->name.GetString()] = value;
    }
    return true;
}

/// Runs in the child: loads the store and writes from `start` on until killed, reporting
/// the number of each write that has returned.
[[noreturn]] void writeUntilKilled(const std::string& path, int start, int reportFd) {
    // Drops the sink inherited through fork, which would collect lines in the child's copy of the
    // fixture.
    engine::setLogSink(nullptr);
    UserDefault store(path);
    for (int i = start; i < start + 100000; ++i) {
        applyWrite(store, i);
        uint32_t done = static_cast<uint32_t>(i);
        // The number goes out only after the store call has returned, so a report the parent
        // receives stands for a finished write.
        if (::write(reportFd, &done, sizeof done) != static_cast<ssize_t>(sizeof done)) break;
    }
    // Leaves without running destructors or exit handlers, so the child cannot run the fixture's
    // TearDown and delete the folder the parent still uses.
    _exit(0);
}

TEST_F(UserDefaultTest, AWriterKilledAtRandomMomentsNeverLosesAReturnedWrite) {
    // The fixed seed repeats the same counts and delays on every run, though where each kill lands
    // still depends on scheduling.
    std::mt19937 rng(20240611u);
    // The kill lands after a few returned writes plus a random part of the next one, so
    // it hits every step of a write (and the start-up load) however fast the machine is.
    std::uniform_int_distribution<int> writesFirst(0, 5);
    std::uniform_int_distribution<int> delayUs(0, 1500);
    int written = 0;  // writes that the file holds so far
    const int rounds = 300;
    for (int round = 0; round < rounds; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            // Never returns, so the child cannot fall through into the parent's half of the loop.
            // It starts at the number of writes the file already holds, which is also the index of
            // the next one.
            writeUntilKilled(file, written, fds[1]);
        }
        ::close(fds[1]);
        int returned = written;  // writes known to have returned
        uint32_t done = 0;
        // Each read waits for one report, so the child gets at least k writes done before the
        // delay starts. With k at 0 the kill can land while the store is still loading.
        for (int k = writesFirst(rng); k > 0; --k) {
            if (::read(fds[0], &done, sizeof done) != static_cast<ssize_t>(sizeof done)) break;
            // Writes are numbered from 0, so report 7 means that 8 writes have returned.
            returned = static_cast<int>(done) + 1;
        }
        ::usleep(static_cast<useconds_t>(delayUs(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended on its own";
        // Reports left in the pipe outlive the child and still count. The parent has closed its
        // own write end, so with the child dead the loop meets end of file instead of blocking.
        while (::read(fds[0], &done, sizeof done) == static_cast<ssize_t>(sizeof done))
            returned = static_cast<int>(done) + 1;
        ::close(fds[0]);

        Snapshot onDisk;
        ASSERT_TRUE(readSnapshot(file, onDisk)) << "round " << round << ": the file does not parse";
        // Every returned write is there; at most the one write in flight beyond it.
        if (onDisk == expectedAfter(returned)) {
            written = returned;
        } else {
            // A child killed after its write landed but before reporting it leaves one write more
            // than the parent knows of. With returned at 5, the file may hold writes 0 to 5, and
            // the next child then starts at 6.
            ASSERT_EQ(onDisk, expectedAfter(returned + 1)) << "round " << round << ": " << returned << " returned";
            written = returned + 1;
        }
    }
    EXPECT_GT(written, rounds) << "the writer hardly got to write; the test proves little";
    EXPECT_FALSE(fs::exists(file + ".corrupt"));
    UserDefault survivor(file);
    // Write 0 is the one that creates "n0", and no write deletes a key, so it must be present as
    // soon as anything was written.
    EXPECT_EQ(survivor.hasKey("n0"), written > 0);
}

}  // namespace
