/*
 * Checks the start values of the global variables twice: as they stand while the program loads,
 * and after resetGlobals() has had to undo changes to them. Two tables pair ints and bools with
 * their start values, and the snapshot, the loops that spoil the values and the final check all
 * run over these tables, so a further int or bool needs only a new row. Strings, textures and
 * class names are listed by hand, once where they are spoiled and once in expectStartValues().
 */
#include <gtest/gtest.h>

#include <iterator>

#include "app/AppSettings.h"
#include "app/Globals.h"

namespace {

// Holds the address, not the value, so the loops can read and write the live variable.
struct IntGlobal {
    const char* name;
    int* value;
    int initial;
};

const IntGlobal kIntGlobals[] = {
    {"RingIndex", &RingIndex, 0},
    {"AlertIndexEx", &AlertIndexEx, 0},
    {"AlertIndex", &AlertIndex, 0},
    {"AlertIndex_MoreGame", &AlertIndex_MoreGame, 0},
    {"LevelNumber", &LevelNumber, 0},
    {"indexScene", &indexScene, 0},
    {"loadingScreenTag", &loadingScreenTag, 0},
    {"isWebPosterLoaded", &isWebPosterLoaded, 3},
    {"isPlayGoogleAccountIndex", &isPlayGoogleAccountIndex, 1},
    {"isLoadedAllImageFromServer", &isLoadedAllImageFromServer, 0},
    {"CallCount", &CallCount, 16},
    {"requestVideoItemIndex", &requestVideoItemIndex, 1},
    {"deviceOrientation", &deviceOrientation, 0},
    {"FoodIndex", &FoodIndex, 1},
};

struct BoolGlobal {
    const char* name;
    bool* value;
    bool initial;
};

const BoolGlobal kBoolGlobals[] = {
    {"isSplash", &isSplash, true},
    {"isLoadChartBoost", &isLoadChartBoost, false},
    {"isLoadMoreGames", &isLoadMoreGames, false},
    {"isAvail", &isAvail, false},
    {"IsBannerShow", &IsBannerShow, false},
    {"AdManage", &AdManage, false},
    {"isNewGameTextureLoaded", &isNewGameTextureLoaded, false},
};

void expectStartValues() {
    for (const auto& g : kIntGlobals) EXPECT_EQ(*g.value, g.initial) << g.name;
    for (const auto& g : kBoolGlobals) EXPECT_EQ(*g.value, g.initial) << g.name;
    EXPECT_EQ(webNewGameTexture, nullptr);
    EXPECT_TRUE(webIconLink_Stable.empty());
    EXPECT_TRUE(webPosterURL.empty());
    EXPECT_TRUE(webPosterGameLink.empty());
    for (int i = 0; i < kFeedEntryCount; ++i) {
        EXPECT_TRUE(webStrIconURL1[i].empty()) << i;
        EXPECT_TRUE(webStrIconURL[i].empty()) << i;
        EXPECT_TRUE(webStrMoregameURL[i].empty()) << i;
        EXPECT_TRUE(webStrName[i].empty()) << i;
        EXPECT_EQ(webTexture[i], nullptr) << i;
    }
    // Compares the text, since equal C strings may sit at different addresses.
    EXPECT_STREQ(AppActivityClassName, AppSettings::kHostClassPath);
    EXPECT_STREQ(InternetClassName, AppSettings::kHostClassPath);
}

// Plain ints, bools and pointers are constant-initialised, so their values can
// be read during this file's dynamic initialisation, before any test runs.
struct LoadTimeSnapshot {
    int ints[std::size(kIntGlobals)];
    bool bools[std::size(kBoolGlobals)];
    // Strings are left out: their constructors may run after this one, as the order of dynamic
    // initialisation across source files is not fixed.
    LoadTimeSnapshot() {
        for (size_t i = 0; i < std::size(kIntGlobals); ++i) ints[i] = *kIntGlobals[i].value;
        for (size_t i = 0; i < std::size(kBoolGlobals); ++i) bools[i] = *kBoolGlobals[i].value;
    }
};
const LoadTimeSnapshot kAtLoad;

}  // namespace

TEST(GlobalsTest, StartValuesAtLoad) {
    for (size_t i = 0; i < std::size(kIntGlobals); ++i)
        EXPECT_EQ(kAtLoad.ints[i], kIntGlobals[i].initial) << kIntGlobals[i].name;
    for (size_t i = 0; i < std::size(kBoolGlobals); ++i)
        EXPECT_EQ(kAtLoad.bools[i], kBoolGlobals[i].initial) << kBoolGlobals[i].name;
}

TEST(GlobalsTest, ResetRestoresEveryStartValue) {
    // Adding 77 and inverting the bools moves each variable off its start value, so a reset that
    // forgets one is reported by name.
    for (const auto& g : kIntGlobals) *g.value = g.initial + 77;
    for (const auto& g : kBoolGlobals) *g.value = !g.initial;
    // An address that must not be dereferenced, just one that is not null. resetGlobals() may
    // therefore only clear the pointers; a reset that used the textures would read invalid memory
    // here.
    auto* fakeTexture = reinterpret_cast<engine::Texture2D*>(0x10);
    webNewGameTexture = fakeTexture;
    webIconLink_Stable = "x";
    webPosterURL = "x";
    webPosterGameLink = "x";
    for (int i = 0; i < kFeedEntryCount; ++i) {
        webStrIconURL1[i] = webStrIconURL[i] = webStrMoregameURL[i] = webStrName[i] = "x";
        webTexture[i] = fakeTexture;
    }
    AppActivityClassName = "other/Class";
    InternetClassName = "other/Class";

    resetGlobals();

    expectStartValues();
}
