/*
 * Checks where the program keeps its data and where it looks for assets. The data folder is worked
 * out from two strings alone, while making folders and searching for assets touch the disk and so
 * run inside a temporary folder. Folder results end in a slash, so a file name can be added
 * directly.
 */
#include "platform/UserFolders.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

namespace {

using platform::UserFolders;

TEST(UserFolders, DataFolderFollowsTheXdgRules) {
    EXPECT_EQ(UserFolders::dataFolderFrom("/x/data", "/home/u"), "/x/data/pellowick/");
    EXPECT_EQ(UserFolders::dataFolderFrom("/x/data/", "/home/u"), "/x/data/pellowick/");
    EXPECT_EQ(UserFolders::dataFolderFrom("", "/home/u"), "/home/u/.local/share/pellowick/");
    // A relative XDG value is to be ignored.
    EXPECT_EQ(UserFolders::dataFolderFrom("rel/data", "/home/u"), "/home/u/.local/share/pellowick/");
    // With neither value given there must still be an absolute path, so data never lands relative
    // to the current folder.
    const std::string none = UserFolders::dataFolderFrom("", "");
    EXPECT_EQ(none.front(), '/');
    EXPECT_NE(none.find("pellowick"), std::string::npos);
}

class UserFoldersOnDisk : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(mkdtemp(dir_), nullptr); }
    void TearDown() override { std::system((std::string("rm -rf '") + dir_ + "'").c_str()); }
    std::string at(const std::string& p) const { return std::string(dir_) + "/" + p; }
    char dir_[64] = "/tmp/userfolders-XXXXXX";
};

TEST_F(UserFoldersOnDisk, MakeFoldersCreatesParents) {
    EXPECT_TRUE(UserFolders::makeFolders(at("a/b/c/")));
    EXPECT_TRUE(UserFolders::makeFolders(at("a/b/c")));  // already there
    struct stat st {};
    EXPECT_EQ(stat(at("a/b/c").c_str(), &st), 0);
    // An empty path is a failure, not a folder that already exists.
    EXPECT_FALSE(UserFolders::makeFolders(""));
}

TEST_F(UserFoldersOnDisk, AssetFoldersThatExistInSearchOrderOnceEach) {
    // Layout of a source tree: <tree>/assets and the program in <tree>/build.
    UserFolders::makeFolders(at("tree/assets"));
    UserFolders::makeFolders(at("tree/build"));
    UserFolders::makeFolders(at("extra"));
    // The missing folder is dropped. "tree/assets" is both asked for and found next to the
    // program's folder, yet it is listed once, at its first place.
    auto found = UserFolders::assetFolders({at("extra"), at("missing"), at("tree/assets")}, at("tree/build"));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], at("extra/"));
    EXPECT_EQ(found[1], at("tree/assets/"));
    // Beside the program wins over the tree's.
    UserFolders::makeFolders(at("tree/build/assets"));
    found = UserFolders::assetFolders({}, at("tree/build"));
    // With no folders asked for, both come from the program's place: its own assets first, then
    // those one level up.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], at("tree/build/assets/"));
}

}  // namespace
