/*
 * Drives an AppDelegate by hand through the calls a platform makes, from context attributes and
 * launch to background, foreground and destruction, and checks what each leaves in the director,
 * audio engine, globals and stored settings. Launch writes the start settings on a first run and
 * then opens the title scene; the tests run one frame before they look at the scene or its music.
 * Director and audio engine are singletons, so several tests first put them in a state that
 * differs from the expected one.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/AppDelegate.h"
#include "app/Globals.h"
#include "app/AppTestFixture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {

using testing_support::runFrames;

engine::Director* director() { return engine::Director::getInstance(); }

class AppDelegateTest : public AppTestFixture {};

TEST_F(AppDelegateTest, AsksForEightBitColourDepthAndStencilWithoutMultisampling) {
    // Starts from values that all differ from the expected ones, so an attribute left untouched
    // would show.
    engine::Application::setGLContextAttrs({1, 1, 1, 1, 1, 1, 4});
    AppDelegate app;
    app.initGLContextAttrs();
    const engine::GLContextAttrs attrs = engine::Application::getGLContextAttrs();
    EXPECT_EQ(attrs.redBits, 8);
    EXPECT_EQ(attrs.greenBits, 8);
    EXPECT_EQ(attrs.blueBits, 8);
    EXPECT_EQ(attrs.alphaBits, 8);
    EXPECT_EQ(attrs.depthBits, 24);
    EXPECT_EQ(attrs.stencilBits, 8);
    EXPECT_EQ(attrs.multisamplingCount, 0);
}

TEST_F(AppDelegateTest, LaunchSetsUpTheDirectorAndRunsTheTitleScreenAtOnce) {
    // Stats, interval and FoodIndex are set to other values first, so the checks pass only if the
    // launch itself writes them.
    director()->setDisplayStats(true);
    director()->setAnimationInterval(0.5);
    FoodIndex = 7;
    AppDelegate app;
    EXPECT_TRUE(app.applicationDidFinishLaunching());

    EXPECT_TRUE(director()->hasView());
    EXPECT_FALSE(director()->isDisplayStats());
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 60.0);
    EXPECT_EQ(FoodIndex, 1);
    EXPECT_EQ(indexScene, 0);
    runFrames(1);
    ASSERT_NE(director()->getRunningScene(), nullptr);
    EXPECT_FALSE(director()->isInTransition()) << "the first scene runs without a fade";
}

// The settings are in place before the title screen opens, so a fresh install
// starts with music.
TEST_F(AppDelegateTest, FirstRunWritesTheStartSettings) {
    addFile("background music.mp3");
    AppDelegate app;
    app.applicationDidFinishLaunching();
    runFrames(1);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    EXPECT_EQ(audio()->getBackgroundMusicFile(), "background music.mp3");
    // Despite its name, true means that the first run is over: a launch that finds it true leaves
    // the settings alone.
    EXPECT_TRUE(settings()->getBoolForKey("isFirstTime"));
    EXPECT_TRUE(settings()->getBoolForKey("isSound"));
    EXPECT_EQ(settings()->getIntegerForKey("getPosterTurnIndex"), 1);

    // They are on disk, not only in memory.
    settings()->reload();
    EXPECT_TRUE(settings()->getBoolForKey("isFirstTime"));
    EXPECT_TRUE(settings()->getBoolForKey("isSound"));
    EXPECT_EQ(settings()->getIntegerForKey("getPosterTurnIndex"), 1);
}

TEST_F(AppDelegateTest, LaterRunsKeepThePlayersSettings) {
    settings()->setBoolForKey("isFirstTime", true);
    settings()->setBoolForKey("isSound", false);
    settings()->setIntegerForKey("getPosterTurnIndex", 4);
    AppDelegate app;
    app.applicationDidFinishLaunching();
    // The default passed here is true, so only a stored false passes; a deleted key would read as
    // true.
    EXPECT_FALSE(settings()->getBoolForKey("isSound", true));
    EXPECT_EQ(settings()->getIntegerForKey("getPosterTurnIndex"), 4);
}

// A marker stored as false is a first run as much as a missing one.
TEST_F(AppDelegateTest, FirstTimeMarkerFalseCountsAsFirstRun) {
    settings()->setBoolForKey("isFirstTime", false);
    settings()->setBoolForKey("isSound", false);
    settings()->setIntegerForKey("getPosterTurnIndex", 4);
    AppDelegate app;
    app.applicationDidFinishLaunching();
    EXPECT_TRUE(settings()->getBoolForKey("isSound"));
    EXPECT_EQ(settings()->getIntegerForKey("getPosterTurnIndex"), 1);
    EXPECT_TRUE(settings()->getBoolForKey("isFirstTime"));
}

// One screen size with the expected deviceOrientation, 1 for landscape and 2 for portrait, and the
// line logged for it.
struct OrientationCase {
    float width;
    float height;
    int orientation;
    const char* line;
};

// Landscape needs a width strictly greater than the height: 769 x 768 gives 1, while the square
// 800 x 800 falls to portrait and gives 2.
TEST_F(AppDelegateTest, OrientationFollowsTheVisibleSize) {
    const OrientationCase cases[] = {
        {1024, 768, 1, "Landscape"}, {1136, 640, 1, "Landscape"}, {769, 768, 1, "Landscape"},
        {768, 1024, 2, "Portrait"},  {640, 1136, 2, "Portrait"},  {800, 800, 2, "Portrait"},
    };
    for (const OrientationCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // A fresh director, an empty log and an orientation of 0, which is neither result, keep a
        // case from passing on what the case before it left.
        director()->reset();
        director()->setVisibleSize({c.width, c.height});
        lines_.clear();
        deviceOrientation = 0;
        AppDelegate app;
        app.applicationDidFinishLaunching();
        EXPECT_EQ(deviceOrientation, c.orientation);
        EXPECT_TRUE(logged(c.line));
        EXPECT_FALSE(logged(c.orientation == 1 ? "Portrait" : "Landscape"));
    }
}

TEST_F(AppDelegateTest, BackgroundStopsTheLoopAndPausesAllSound) {
    addFile("background music.mp3");
    addFile("click.mp3");
    AppDelegate app;
    app.applicationDidFinishLaunching();
    audio()->playBackgroundMusic("background music.mp3", true);
    // A looping effect does not end by itself, so the handle still names a live sound when the
    // pause is checked.
    const unsigned int loop = audio()->playEffect("click.mp3", true);

    app.applicationDidEnterBackground();
    EXPECT_FALSE(director()->isAnimating());
    EXPECT_TRUE(audio()->isBackgroundMusicPaused());
    EXPECT_TRUE(audio()->isEffectPaused(loop));
}

enum class MusicBefore { Never, Stopped, Playing, PausedInBackground };

struct ForegroundCase {
    const char* name;
    bool sound;
    MusicBefore before;
    bool playing;      // music heard afterwards
    const char* file;  // the music loaded afterwards
};

// Sound on: music that was started carries on where it was, music that never
// started or was stopped begins again with the title music, looping. Sound off:
// the music stays paused, whatever it was doing.
TEST_F(AppDelegateTest, ForegroundRestartsTheLoopAndFollowsTheSoundSetting) {
    // The set-up plays other music.mp3, so the file name afterwards tells a resume from a restart:
    // after Stopped it has changed to the title music, after Playing it has not.
    const ForegroundCase cases[] = {
        {"on, never started", true, MusicBefore::Never, true, "background music.mp3"},
        {"on, stopped", true, MusicBefore::Stopped, true, "background music.mp3"},
        {"on, playing", true, MusicBefore::Playing, true, "other music.mp3"},
        {"on, paused by the background", true, MusicBefore::PausedInBackground, true, "other music.mp3"},
        {"off, playing", false, MusicBefore::Playing, false, "other music.mp3"},
        {"off, paused by the background", false, MusicBefore::PausedInBackground, false, "other music.mp3"},
        {"off, never started", false, MusicBefore::Never, false, ""},
    };
    addFile("background music.mp3");
    addFile("other music.mp3");
    for (const ForegroundCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round begins with no music loaded, which the Never cases rely on.
        audio()->end();
        AppDelegate app;
        settings()->setBoolForKey("isSound", c.sound);
        if (c.before != MusicBefore::Never) audio()->playBackgroundMusic("other music.mp3", true);
        if (c.before == MusicBefore::Stopped) audio()->stopBackgroundMusic();
        if (c.before == MusicBefore::PausedInBackground) app.applicationDidEnterBackground();
        // Only the PausedInBackground cases went through the background call, so the loop is
        // stopped here for all; otherwise isAnimating() could be true without the foreground call
        // doing anything.
        director()->stopAnimation();

        app.applicationWillEnterForeground();
        EXPECT_TRUE(director()->isAnimating());
        EXPECT_EQ(audio()->isBackgroundMusicPlaying(), c.playing);
        EXPECT_EQ(audio()->getBackgroundMusicFile(), c.file);
        if (c.playing) {
            EXPECT_TRUE(audio()->isBackgroundMusicLooping());
        }
        // Paused is asked only where music was loaded; it shows that the music is held rather than
        // stopped.
        if (!c.sound && c.before != MusicBefore::Never) {
            EXPECT_TRUE(audio()->isBackgroundMusicPaused());
        }
    }
}

TEST_F(AppDelegateTest, DestructionShutsTheAudioDown) {
    addFile("background music.mp3");
    {
        // The inner scope ends the delegate's life before the checks.
        AppDelegate app;
        audio()->playBackgroundMusic("background music.mp3", true);
    }
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_EQ(audio()->getBackgroundMusicFile(), "");
}

}  // namespace
