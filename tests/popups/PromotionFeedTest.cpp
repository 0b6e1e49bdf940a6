// The three promotion feeds as read from their files: what counts as empty,
// which members are read, and what a damaged or hostile feed gives.
#include <gtest/gtest.h>

#include <string>

#include "popups/PromotionFeed.h"

namespace {

using Entry = PromotionFeed::Entry;

// The limit is one of length, not of content: "{}" has two bytes and counts as empty, while "{ }"
// has three and does not, although neither holds a member. The parser gives no entries for the
// two-byte text as well.
TEST(PromotionFeed, FilesShorterThanThreeBytesAreEmpty) {
    for (const char* text : {"", "{", "{}"}) EXPECT_TRUE(PromotionFeed::isEmpty(text)) << text;
    EXPECT_FALSE(PromotionFeed::isEmpty("{ }"));
    EXPECT_TRUE(PromotionFeed::parseSingleGame("{}").empty());
}

// Both elements must come back in file order, since a caller that overwrites as it goes ends up
// with "L2". The size is asserted fatally so that the indexing below stays within the vector.
TEST(PromotionFeed, EveryElementInOrderSoTheCallerCanLetTheLastWin) {
    const auto games = PromotionFeed::parseSingleGame(
        R"({"singlegame": [{"icon": "http://a/1.png", "ituneslink": "L1"}, {"icon": "http://a/2.png", "ituneslink": "L2"}]})");
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[1].image, "http://a/2.png");
    EXPECT_EQ(games[1].link, "L2");
}

TEST(PromotionFeed, TheBannerSlotAndOrientationPickTheArrayAndThePicture) {
    const std::string feed =
        R"({"banner1": [{"bannerlandscape": "L1", "bannerportrait": "P1", "ituneslink": "S1"}],
            "banner5": [{"bannerlandscape": "L5", "bannerportrait": "P5", "ituneslink": "S5"}]})";
    // Slot n selects the member "banner" plus n, and the flag selects the landscape picture when
    // true and the portrait one when false. The link does not depend on the flag. Using at() turns
    // a wrongly empty result into a test failure instead of a read past the end.
    EXPECT_EQ(PromotionFeed::parseBanner(feed, 1, true).at(0).image, "L1");
    EXPECT_EQ(PromotionFeed::parseBanner(feed, 5, false).at(0).image, "P5");
    EXPECT_EQ(PromotionFeed::parseBanner(feed, 5, false).at(0).link, "S5");
    // Slot 2 is a usable number that this feed happens to lack, while 0, 6 and -1 lie outside the
    // slots; both give an empty list.
    EXPECT_TRUE(PromotionFeed::parseBanner(feed, 2, true).empty());
    for (int slot : {0, 6, -1}) EXPECT_TRUE(PromotionFeed::parseBanner(feed, slot, true).empty()) << slot;
}

TEST(PromotionFeed, MoreGamesKeepsAtMostTheAskedNumber) {
    std::string feed = R"({"moregame": [)";
    // The comma goes before every element but the first, so i = 0 adds none and the array stays
    // valid JSON. Of the 150 elements the first 100 are kept, which makes "i99" the last.
    for (int i = 0; i < 150; ++i)
        feed += (i ? "," : "") + std::string(R"({"icon": "i)") + std::to_string(i) + R"(", "ituneslink": "l", "appname": "n"})";
    const auto games = PromotionFeed::parseMoreGames(feed + "]}", 100);
    ASSERT_EQ(games.size(), 100u);
    EXPECT_EQ(games[99].image, "i99");
    EXPECT_EQ(games[0].name, "n");
}

// Damaged feeds give no entries, or entries of empty strings; none of them may crash.
TEST(PromotionFeed, DamagedFeedsGiveNothingOrEmptyStrings) {
    struct Case {
        const char* name;
        std::string text;
        size_t entries;
    };
    // The entry count follows the array's length, not how usable its elements are: [1, "x", null,
    // []] still gives four entries with empty members. The long runs of brackets would exhaust the
    // stack of a parser that recursed once per level without a limit.
    const Case cases[] = {
        {"not JSON", "<html>503</html>", 0},
        {"cut short", R"({"moregame": [{"icon": "a")", 0},
        {"an array at the top", R"([{"icon": "a"}])", 0},
        {"the member is no array", R"({"moregame": {"icon": "a"}})", 0},
        {"the member is missing", R"({"games": []})", 0},
        {"elements that are no objects", R"({"moregame": [1, "x", null, []]})", 4},
        {"values that are no strings", R"({"moregame": [{"icon": 5, "ituneslink": null, "appname": {"a": 1}}]})", 1},
        {"deep nesting", std::string(200000, '[') + std::string(200000, ']'), 0},
        {"deep nesting inside the member", R"({"moregame": )" + std::string(100000, '[') + "]}", 0},
    };
    for (const Case& c : cases) {
        const auto games = PromotionFeed::parseMoreGames(c.text, 100);
        ASSERT_EQ(games.size(), c.entries) << c.name;
        for (const Entry& g : games) {
            EXPECT_TRUE(g.image.empty() && g.link.empty() && g.name.empty()) << c.name;
        }
    }
}

TEST(PromotionFeed, StringsKeepEmbeddedNulsAndUnicode) {
    const auto games = PromotionFeed::parseMoreGames(R"({"moregame": [{"appname": "a\u0000b \u00e9"}]})", 100);
    ASSERT_EQ(games.size(), 1u);
    // The explicit length of 6 is needed because a string built from a plain literal would stop at
    // the NUL. The bytes are a, NUL, b, space and the two UTF-8 bytes of the accented letter.
    EXPECT_EQ(games[0].name, std::string("a\0b \xc3\xa9", 6));
}

}  // namespace
