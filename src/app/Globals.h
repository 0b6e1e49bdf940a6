// Globals: the game state that outlives a single scene, shared by the screens,
// pop-ups and levels. Plain variables of the game thread: no locks, no atomics.
// The names are the ones every scene already uses, so they stay at global scope.
#pragma once
#include <string>

namespace engine {
class Texture2D;
}

// --- pop-up protocol values ------------------------------------------------------
/// RingIndex value: a pop-up has just closed; the scene below resets it to 0.
inline constexpr int PopupClosedSignal = 20;
/// AlertIndexEx modes of RingAlertExtra.
inline constexpr int ExtraLevelComplete = 1;
inline constexpr int ExtraSocialLinks = 3;
inline constexpr int ExtraStoryIntro = 31;
inline constexpr int ExtraExitPrompt = 51;
inline constexpr int ExtraVideoOffer = 52;
inline constexpr int ExtraLoadingScreen = 199;
/// AlertIndex modes of RingAlert.
inline constexpr int PosterFromFeed = 201;
inline constexpr int PosterFromCache = 202;
/// AlertIndex_MoreGame mode of RingAlert_MoreGame.
inline constexpr int MoreGamesGrid = 200;
/// isWebPosterLoaded states seen by the title screen.
inline constexpr int PosterOnScreen = 1;
inline constexpr int PosterDismissed = 2;
inline constexpr int PosterIdle = 3;

/// Size of the more-games and featured-game feed arrays.
inline constexpr int kFeedEntryCount = 100;

// --- pop-up modes and signal ------------------------------------------------------
extern int RingIndex;            ///< 20 right after a pop-up closed, else 0
extern int AlertIndexEx;         ///< mode of RingAlertExtra (1, 3, 31, 51, 52, 199)
extern int AlertIndex;           ///< mode of RingAlert (201, 202)
extern int AlertIndex_MoreGame;  ///< mode of RingAlert_MoreGame (200)

// --- where the player is ----------------------------------------------------------
extern int LevelNumber;       ///< 1..7 inside a level, 0 on the title screen and the level map
extern int indexScene;        ///< 0 while the title screen runs, 1 elsewhere
extern int loadingScreenTag;  ///< loading screen route: 0 map, 1..7 levels, 100 photo screen

// --- promotion state --------------------------------------------------------------
extern int isWebPosterLoaded;           ///< PosterOnScreen, PosterDismissed or PosterIdle
extern bool isSplash;                   ///< the title screen is up: downloaded images may be shown
extern bool isLoadChartBoost;           ///< title visits alternate: poster visit / interstitial visit
extern bool isLoadMoreGames;            ///< the more-games grid may be opened from any scene
extern int isPlayGoogleAccountIndex;    ///< 1: grid when online; else the developer store page
extern int isLoadedAllImageFromServer;  ///< 1 once the grid holds all CallCount icons
extern int CallCount;                   ///< grid slots and icons (at most kFeedEntryCount)

// --- host and device ------------------------------------------------------------
extern int requestVideoItemIndex;  ///< item (1..3) that a granted rewarded video unlocks
extern int deviceOrientation;      ///< 1 landscape, 2 portrait; set once at start
extern bool isAvail;               ///< the host has an interstitial ready
extern bool IsBannerShow;          ///< host banner state: true when no network banner is up
extern bool AdManage;              ///< banner strips keep the network banner hidden while true
extern int FoodIndex;              ///< the photo screen shows its title for 1 or 3

// --- featured game (title screen) ---------------------------------------------------
extern bool isNewGameTextureLoaded;           ///< webNewGameTexture holds the icon
extern engine::Texture2D* webNewGameTexture;  ///< featured icon, kept for the process
extern std::string webIconLink_Stable;        ///< store link of the featured game
extern std::string webStrIconURL1[kFeedEntryCount];  ///< featured feed; only entry 1 is used

// --- more-games grid --------------------------------------------------------------
extern std::string webStrIconURL[kFeedEntryCount];
extern std::string webStrMoregameURL[kFeedEntryCount];
extern std::string webStrName[kFeedEntryCount];
extern engine::Texture2D* webTexture[kFeedEntryCount];  ///< grid icons, kept for the process

// --- poster -----------------------------------------------------------------------
extern std::string webPosterURL;
extern std::string webPosterGameLink;

// --- host classes -----------------------------------------------------------------
/// JNI class path (slash form) whose static methods the host bridge calls.
extern const char* AppActivityClassName;
/// Class path used for the connection test.
extern const char* InternetClassName;

/// Puts every global back to its start value (tests). Textures held in the
/// globals are forgotten, not released: other holders may still own them.
void resetGlobals();
/// Releases the downloaded textures the globals keep (webNewGameTexture, webTexture)
/// and clears those slots. The game keeps them for the whole process; tests call this
/// before resetGlobals so nothing they downloaded is left behind.
void releasePromotionTextures();
