/*
 * Exercises the file service against real folders on disk: the search order for relative names,
 * the names it refuses, exact storage of bytes, and the static calls that take a full path. The
 * fixture supplies root_, assets_, writable_ and the collected log lines. Input is mostly planted
 * with writeRaw, so the service is not trusted to prepare its own evidence. Search paths and the
 * writable folder are state of one shared instance, so a change made early in a test affects each
 * later lookup in it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/render/MediaTestSupport.h"
#include "engine/services/FileUtils.h"

using engine::FileUtils;

namespace {

// Parent folders come first because an ofstream does not create them. Binary mode keeps newlines
// as given, and the temporary stream closes at the end of its statement, so the file is complete
// on return.
void writeRaw(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class FileUtilsTest : public media_test::TempFolderTest {};

TEST_F(FileUtilsTest, SearchPathsAreTriedInOrder) {
    std::string second = root_ + "/extra/";
    // Registered before writeRaw creates the folder, so adding a path must not depend on it
    // existing yet.
    FileUtils::getInstance().addSearchPath(second);
    writeRaw(second + "both.txt", "second");
    // The same name lies in both folders. The assets_ copy is written last but wins by its place
    // in the search order.
    writeRaw(assets_ + "both.txt", "first");
    writeRaw(second + "only_second.txt", "second");
    writeRaw(second + "sub/nested.txt", "nested");

    auto& fu = FileUtils::getInstance();
    EXPECT_EQ(fu.getStringFromFile("both.txt"), "first");
    EXPECT_EQ(fu.getStringFromFile("only_second.txt"), "second");
    EXPECT_EQ(fu.fullPathForFilename("only_second.txt"), second + "only_second.txt");
    EXPECT_EQ(fu.getStringFromFile("sub/nested.txt"), "nested");
    EXPECT_TRUE(fu.isFileExist("both.txt"));
    EXPECT_FALSE(fu.isFileExist("nowhere.txt"));
    EXPECT_EQ(fu.fullPathForFilename("nowhere.txt"), "");
    EXPECT_EQ(fu.getStringFromFile("nowhere.txt"), "");

    // The flag puts this folder ahead of the others. "both.txt" was already resolved to "first"
    // above, so an earlier answer must not outlive the change. The path also lacks its closing
    // slash.
    fu.addSearchPath(root_ + "/front", true);
    writeRaw(root_ + "/front/both.txt", "front");
    EXPECT_EQ(fu.getStringFromFile("both.txt"), "front");
}

TEST_F(FileUtilsTest, NamesThatEscapeTheGameFoldersAreRefused) {
    writeRaw(root_ + "/secret.txt", "secret");
    writeRaw(assets_ + "sub/ok.txt", "ok");
    // Covers parent steps at the front and in the middle, absolute paths, and odd spellings of
    // sub/ok.txt. That file exists, so the last three are refused for their spelling and not for a
    // missing file.
    const std::string refused[] = {
        "../secret.txt", "sub/../../secret.txt", root_ + "/secret.txt", assets_ + "../secret.txt",
        "/etc/passwd",   "./sub/ok.txt",         "sub//ok.txt",         "sub\\ok.txt",
    };
    auto& fu = FileUtils::getInstance();
    for (const auto& name : refused) {
        SCOPED_TRACE(name);
        size_t before = logLines_.size();
        EXPECT_EQ(fu.fullPathForFilename(name), "");
        EXPECT_EQ(fu.getStringFromFile(name), "");
        EXPECT_FALSE(fu.writeStringToFile("x", name));
        // The three calls together must leave at least one new log line for each name.
        EXPECT_GT(logLines_.size(), before);
    }
    // The name itself is plain here, but root_ is not a search path, so nothing is found.
    EXPECT_EQ(fu.getStringFromFile("secret.txt"), "");
    // Read without the service, to show that the refused writes of "x" did not reach the file.
    std::ifstream kept(root_ + "/secret.txt");
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "secret");
}

TEST_F(FileUtilsTest, FullPathsInsideTheGameFoldersAreAccepted) {
    auto& fu = FileUtils::getInstance();
    ASSERT_TRUE(fu.writeStringToFile("{\"a\":1}", "feed.json"));
    std::string full = fu.getWritablePath() + "feed.json";
    EXPECT_EQ(fu.fullPathForFilename(full), full);
    EXPECT_EQ(fu.getStringFromFile(full), "{\"a\":1}");
    writeRaw(assets_ + "art.txt", "art");
    EXPECT_EQ(fu.getStringFromFile(assets_ + "art.txt"), "art");
}

TEST_F(FileUtilsTest, BytesRoundTripThroughTheWritableFolder) {
    // Zeros at the start, middle and end would expose code that stops at a terminator; 10 and 13
    // would expose newline translation.
    std::vector<uint8_t> bytes = {0, 1, 2, 255, 0, 10, 13, 0};
    auto& fu = FileUtils::getInstance();
    ASSERT_TRUE(fu.writeDataToFile(bytes, "blob.bin"));
    EXPECT_EQ(fu.getDataFromFile(fu.getWritablePath() + "blob.bin"), bytes);
    // Rewriting replaces the whole file.
    ASSERT_TRUE(fu.writeDataToFile({7}, "blob.bin"));
    EXPECT_EQ(fu.getDataFromFile(fu.getWritablePath() + "blob.bin"), std::vector<uint8_t>{7});
    ASSERT_TRUE(fu.writeStringToFile("", "empty.txt"));
    // Existence is checked separately because a missing file also reads as an empty string.
    EXPECT_TRUE(fu.isFileExist(fu.getWritablePath() + "empty.txt"));
    EXPECT_EQ(fu.getStringFromFile(fu.getWritablePath() + "empty.txt"), "");
}

TEST_F(FileUtilsTest, AWriteNeverGoesThroughALinkAtItsTemporaryName) {
    writeRaw(root_ + "/victim.txt", "the user's own file");
    const std::string target = writable_ + "shot.png";
    // The link sits at the target name plus ".tmp" and the process id. Opening that name and
    // following the link would overwrite the victim file.
    std::filesystem::create_symlink(root_ + "/victim.txt", target + ".tmp" + std::to_string(::getpid()));
    const uint8_t bytes[] = {1, 2, 3};
    ASSERT_TRUE(engine::FileUtils::writeAtFullPath(target, bytes, sizeof bytes));
    std::ifstream victim(root_ + "/victim.txt");
    // Stream buffer iterators keep the spaces; reading with >> would stop after the first word.
    std::string kept((std::istreambuf_iterator<char>(victim)), {});
    EXPECT_EQ(kept, "the user's own file");
    std::vector<uint8_t> back;
    ASSERT_TRUE(engine::FileUtils::readAtFullPath(target, back));
    EXPECT_EQ(back, std::vector<uint8_t>(bytes, bytes + 3));
}

TEST_F(FileUtilsTest, WritableFolderIsCreatedWhenMissing) {
    std::string folder = root_ + "/not/yet/there";
    FileUtils::getInstance().setWritablePath(folder);
    EXPECT_EQ(FileUtils::getInstance().getWritablePath(), folder + "/");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // The folder vanishes after it was set, so getWritablePath() has to create it again on the
    // next call.
    std::filesystem::remove_all(root_ + "/not");
    EXPECT_EQ(FileUtils::getInstance().getWritablePath(), folder + "/");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_F(FileUtilsTest, FullPathsOnPurposeAreTakenAsTheyStand) {
    std::string path = root_ + "/outside/x.bin";
    const uint8_t data[] = {1, 2, 3};
    ASSERT_TRUE(FileUtils::writeAtFullPath(path, data, sizeof data));
    std::vector<uint8_t> back;
    ASSERT_TRUE(FileUtils::readAtFullPath(path, back));
    EXPECT_EQ(back, (std::vector<uint8_t>{1, 2, 3}));
    // back still holds three bytes from the successful read, so the failed read must clear it.
    EXPECT_FALSE(FileUtils::readAtFullPath(root_ + "/outside/none.bin", back));
    EXPECT_TRUE(back.empty());
    // x.bin is a regular file and cannot serve as a folder, so creating the parent fails.
    EXPECT_FALSE(FileUtils::writeAtFullPath(root_ + "/outside/x.bin/under_a_file", data, 3));
}

// Dots are refused only as a whole path component: "..a.png" passes while "a/.." does not. An
// empty component fails too, as in "a//x.png" and "dir/".
TEST(FileUtilsNameTest, PlainNames) {
    struct Case {
        const char* name;
        bool plain;
    } cases[] = {
        {"BT_Menu.png", true}, {"fW_2.plist", true}, {"fonts/a.ttf", true}, {"..a.png", true},
        {"", false},           {"/x.png", false},    {"../x.png", false},  {"a/../x.png", false},
        {"a/..", false},       {"./x.png", false},   {"a//x.png", false},  {"a\\x.png", false},
        {"dir/", false},
    };
    for (const auto& c : cases) EXPECT_EQ(FileUtils::isPlainName(c.name), c.plain) << c.name;
}

}  // namespace
