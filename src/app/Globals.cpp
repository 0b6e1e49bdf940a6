/*
 * Defines the variables the scenes share and gives them their start values. resetGlobals assigns
 * the same values a second time, so adding a variable or changing a start value means editing both
 * places. The texture pointers stand for held references, which is why there is a separate
 * function that gives those up.
 */
#include "app/Globals.h"

#include "app/AdmobHelper.h"
#include "app/AppSettings.h"
#include "engine/render/Texture2D.h"

int RingIndex = 0;
int AlertIndexEx = 0;
int AlertIndex = 0;
int AlertIndex_MoreGame = 0;

int LevelNumber = 0;
int indexScene = 0;
int loadingScreenTag = 0;

int isWebPosterLoaded = PosterIdle;
bool isSplash = true;
bool isLoadChartBoost = false;
bool isLoadMoreGames = false;
int isPlayGoogleAccountIndex = 1;
int isLoadedAllImageFromServer = 0;
// At start 16 of the 100 feed slots are in use.
int CallCount = 16;

int requestVideoItemIndex = 1;
// 0 is neither landscape nor portrait; it stands until launching records the real one.
int deviceOrientation = 0;
bool isAvail = false;
bool IsBannerShow = false;
bool AdManage = false;
int FoodIndex = 1;

bool isNewGameTextureLoaded = false;
engine::Texture2D* webNewGameTexture = nullptr;
std::string webIconLink_Stable;
std::string webStrIconURL1[kFeedEntryCount];

std::string webStrIconURL[kFeedEntryCount];
std::string webStrMoregameURL[kFeedEntryCount];
std::string webStrName[kFeedEntryCount];
engine::Texture2D* webTexture[kFeedEntryCount] = {};

std::string webPosterURL;
std::string webPosterGameLink;

const char* AppActivityClassName = AppSettings::kHostClassPath;
const char* InternetClassName = AppSettings::kHostClassPath;

void resetGlobals() {
    // The item asked for lives in AdmobHelper, not here. Left alone, it would go on overriding the
    // requestVideoItemIndex set back to 1 below.
    AdmobHelper::forgetVideoRequest();
    RingIndex = 0;
    AlertIndexEx = 0;
    AlertIndex = 0;
    AlertIndex_MoreGame = 0;

    LevelNumber = 0;
    indexScene = 0;
    loadingScreenTag = 0;

    isWebPosterLoaded = PosterIdle;
    isSplash = true;
    isLoadChartBoost = false;
    isLoadMoreGames = false;
    isPlayGoogleAccountIndex = 1;
    isLoadedAllImageFromServer = 0;
    CallCount = 16;

    requestVideoItemIndex = 1;
    deviceOrientation = 0;
    isAvail = false;
    IsBannerShow = false;
    AdManage = false;
    FoodIndex = 1;

    isNewGameTextureLoaded = false;
    webNewGameTexture = nullptr;
    webIconLink_Stable.clear();
    // Runs over the full arrays rather than CallCount, so entries filled under a larger count are
    // cleared as well.
    for (int i = 0; i < kFeedEntryCount; ++i) {
        webStrIconURL1[i].clear();
        webStrIconURL[i].clear();
        webStrMoregameURL[i].clear();
        webStrName[i].clear();
        webTexture[i] = nullptr;
    }

    webPosterURL.clear();
    webPosterGameLink.clear();

    AppActivityClassName = AppSettings::kHostClassPath;
    InternetClassName = AppSettings::kHostClassPath;
}

void releasePromotionTextures() {
    if (webNewGameTexture) webNewGameTexture->release();
    webNewGameTexture = nullptr;
    isNewGameTextureLoaded = false;
    // The loop variable is a reference to the slot, so the null is written into the array itself.
    // Empty slots are skipped, so a second call releases nothing twice.
    for (engine::Texture2D*& texture : webTexture) {
        if (texture) texture->release();
        texture = nullptr;
    }
}
