#include "app/AppDelegate.h"

#include "app/Globals.h"
#include "app/ScreenManager.h"
#include "engine/services/AudioEngine.h"
#include "engine/scene/Director.h"
#include "engine/base/Log.h"
#include "engine/services/UserDefault.h"

namespace {
constexpr const char* kBackgroundMusic = "background music.mp3";
}  // namespace

AppDelegate::~AppDelegate() { engine::AudioEngine::getInstance()->end(); }

void AppDelegate::initGLContextAttrs() {
    engine::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    attrs.multisamplingCount = 0;
    setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
    auto* director = engine::Director::getInstance();
    // The desktop program normally made the view already; without one, the
    // director gets its (headless) view here.
    if (!director->hasView()) director->setHasView(true);
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60.0);
    recordOrientation();
    writeFirstRunSettings();
    FoodIndex = 1;
    ScreenManager::onSplash();
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    auto* audio = engine::AudioEngine::getInstance();
    audio->pauseBackgroundMusic();
    audio->pauseAllEffects();
}

void AppDelegate::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    auto* audio = engine::AudioEngine::getInstance();
    if (engine::UserDefault::getInstance()->getBoolForKey("isSound")) {
        // Going to the background paused the music, so paused music counts as
        // playing here: it carries on where it stopped instead of starting over.
        if (audio->isBackgroundMusicPlaying() || audio->isBackgroundMusicPaused())
            audio->resumeBackgroundMusic();
        else
            audio->playBackgroundMusic(kBackgroundMusic, true);
    } else {
        audio->pauseBackgroundMusic();
    }
}

void AppDelegate::recordOrientation() {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // A square screen has no long side to lie along, so it lays out as portrait.
    if (visible.height > 0.0f && visible.width / visible.height > 1.0f) {
        deviceOrientation = 1;
        engine::log("Landscape");
    } else {
        deviceOrientation = 2;
        engine::log("Portrait");
    }
}

void AppDelegate::writeFirstRunSettings() {
    auto* settings = engine::UserDefault::getInstance();
    if (settings->getBoolForKey("isFirstTime")) return;
    settings->setIntegerForKey("getPosterTurnIndex", 1);
    settings->setBoolForKey("isSound", true);
    settings->setBoolForKey("isFirstTime", true);
}
