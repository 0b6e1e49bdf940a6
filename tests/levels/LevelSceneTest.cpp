// The level skeleton on a tiny level of its own: set-up, the touch gate and
// the pop-up signal, the level menu, sound, Back, more-games, the numbered
// hand-overs and operations, hint gestures and the step pattern.
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "engine/actions/CallFunc.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/Sequence.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/input/Touch.h"
#include "levels/LevelScene.h"
#include "levels/LevelTestFixture.h"
#include "popups/RingAlertExtra.h"

namespace levels_test {
namespace {

using engine::Vec2;

// Passed to the skeleton as a plain function, so the scene is made when the hand-over asks for it.
// The name is what NextWaitHandsOverByTheLevelsNumbers looks for in the fade's incoming scene.
engine::Scene* makeNextScene() {
    engine::Scene* scene = engine::Scene::create();
    scene->setName("next scene");
    return scene;
}

/// A level with nothing but a hand sprite and the skeleton, with its own table of values.
class TinyLevel : public LevelScene {
public:
    // The constructor is protected, so tests make levels through here. The nothrow form yields
    // null when memory runs out, and that null is what finishCreate then receives.
    static TinyLevel* create() { return finishCreate(new (std::nothrow) TinyLevel()); }

    // Static because the constructor calls it to feed the LevelScene base before any TinyLevel
    // member exists. Many tests repeat these numbers as literals (650, 178, 288, 20, the clip
    // names, the durations), so a change here needs the same change there.
    static LevelSkeletonParams params() {
        LevelSkeletonParams p;
        p.menuRowY = 650;
        p.homeSlideX = 178;
        p.soundSlideX = 288;
        p.menuDepth = 20;
        // These three are the numbers Next_Wait is called with: 2 opens the story pop-up, 3 the
        // level-complete pop-up and 1 goes to nextScene. They must stay distinct, and 7 must stay
        // unused because a test passes it as a number that does nothing.
        p.storyIntroWait = 2;
        p.levelCompleteWait = 3;
        p.nextSceneWait = 1;
        p.nextScene = makeNextScene;
        p.praiseClips = {"awesome.mp3", "super.mp3", "wow-01.mp3"};
        // Equal to the number of praise clips, so a draw modulo 3 gives 0, 1 or 2 and stays inside
        // the list. The two have to change together.
        p.praiseModulus = 3;
        // Row 1 loops and has no follow-up task. Row 2 plays once and hands its last value, 4, to
        // DelayTask, which is why the tests expect tasks to hold a single 4 after both rows have
        // been played.
        p.effects = {{1, "truck.mp3", true, 0}, {2, "whoo_came.mp3", false, 4}};
        p.soundStop99 = true;
        // Row 1 has a file count, so a random index below kFireworkFiles fills the %d, and its
        // particle gets global z-order 1. Row 2 has a count of 0 and a fixed name, stays at global
        // z-order 0 and is followed by a praise clip.
        p.particles = {{1, "fW_%d.plist", kFireworkFiles, "particle.mp3", true, false},
                       {2, "cloth_stars.plist", 0, "particle.mp3", false, true}};
        // The last value is how long the level stays busy: 1.0 s, which the test sees as about 60
        // frames.
        p.throttledEffects = {{1, "rubbing_soap.mp3", 1.0f}};
        using Leg = LevelSkeletonParams::ArrowLeg;
        // Offsets count from the gesture's starting point and not from the leg before. Type 3
        // started at x = 100 therefore goes to 120 and then, with offset 0, back to 100. The
        // closing true on type 4 makes the gesture start opaque; type 3 leaves it out and keeps
        // whatever opacity the hand has.
        p.arrowGestures = {
            {3, {{Vec2(20, 0), 0.5f}, {Vec2(0, 0), 0.5f}}},
            // A drag: away by scaled offsets, vanish, back to the start, wait, reappear.
            {4,
             {{Vec2(5, 0), 1.0f, Leg::Kind::MoveTo, Vec2(-30, 0), Vec2(-100, 200)},
              {Vec2(), 0.01f, Leg::Kind::FadeTo, Vec2(), Vec2(), 0},
              {Vec2(), 0.0f, Leg::Kind::Place},
              {Vec2(), 0.3f, Leg::Kind::Delay},
              {Vec2(), 0.01f, Leg::Kind::FadeTo, Vec2(), Vec2(), 255}},
             true},
        };
        // At 60 frames a second this is 18 frames, the figure the step-pattern tests measure.
        p.handIndicationDelay = 0.3f;
        return p;
    }

    // Records the number instead of doing work, so a test can see which follow-up a table row
    // asked for.
    void DelayTask(int n) override { tasks.push_back(n); }

    // A plain pointer to a child of the level: the child list keeps the sprite alive, so it must
    // not be used after the level is gone.
    engine::Sprite* hand = nullptr;
    int firstTasks = 0;
    int frameChecks = 0;
    int touchesBegan = 0;
    // This switch and the next are read through allowsBack and allowsMoreGames whenever the
    // skeleton asks, so a test can flip them on a running level.
    bool backAllowed = true;
    bool moreGamesAllowed = true;
    bool gridOpens = false;  ///< a stand-in for the more-games grid pop-up
    /// Each step slides the hand in for 0.5 s (with touches left as they are), then HandIndication.
    bool slidingSteps = false;
    std::vector<int> tasks;
    std::vector<int> steps;
    std::vector<int> hints;
    int quietStep = 0;  ///< the step whose HandIndication keeps the touches off

protected:
    TinyLevel() : LevelScene(params()) {}

    // The hand is added hidden, and ArrowMove is what shows it. The sliding steps move it while it
    // is still invisible, which is enough for their timing.
    void buildLevel() override {
        hand = engine::Sprite::create("hand.png");
        hand->setVisible(false);
        addChild(hand, 5);
        addMenuItem();
        SoundChecking();
    }
    void startFirstTask() override { ++firstTasks; }
    void everyFrame() override { ++frameChecks; }
    // Counts only the touches that readTouch accepts, so the counter measures the skeleton's gate
    // as well as the delivery of the event.
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) override {
        if (readTouch(touches)) ++touchesBegan;
    }
    bool allowsBack() const override { return backAllowed; }
    bool allowsMoreGames() const override { return moreGamesAllowed; }
    // Without slidingSteps it just records the step, and the test calls HandIndication itself.
    // With it, HandIndication comes at the end of the 0.5 s slide, so touches are due 0.5 + 0.3 =
    // 0.8 s after ToolEntry. The callback holds this, which works because the action runs on a
    // child of the level.
    void setUpStep(int step) override {
        steps.push_back(step);
        if (!slidingSteps) return;
        hand->runAction(engine::Sequence::create(engine::MoveTo::create(0.5f, Vec2(400, 300)),
                                                 engine::CallFunc::create([this] { HandIndication(); })));
    }
    void showStepHint(int step) override { hints.push_back(step); }
    bool handIndicationGivesTouches(int step) const override { return step != quietStep; }
    engine::Node* addMoreGamesGrid() override {
        // A grid that cannot be made: the level must not wait for its closing.
        if (!gridOpens) return nullptr;
        return LevelScene::addMoreGamesGrid();
    }
};

// A screen shape other than the design frame, so every design point is scaled.
constexpr float kWidth = 1136.0f;
constexpr float kHeight = 640.0f;
// The factors are 1136 / 1024 = 1.109 across and 640 / 768 = 0.833 up. Being unequal, they show up
// any mix-up of the axes. kMin below is set to the vertical factor because it is the smaller one;
// a screen where kSx is smaller would need kMin changed too.
constexpr float kSx = kWidth / 1024.0f;
constexpr float kSy = kHeight / 768.0f;
constexpr float kMin = kSy;

// SetUp prepares the files and the sound setting, then each test calls start() for a level.
// start() may be called many times in one test, and the table-driven tests do so to give every row
// a new director, scene and level.
class LevelSceneTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        for (const char* file : {"BT_Menu.png", "BT_Sound.png", "BT_Home.png", "BT_Level_MoreApps.png", "BT_Mute.png"})
            writeImage(file, 90, 90);
        writeImage("hand.png", 40, 60);
        // One file for each index the random pick can give, so the fireworks can load whatever the
        // seed.
        for (int i = 0; i < LevelScene::kFireworkFiles; ++i) writeParticle("fW_" + std::to_string(i) + ".plist");
        writeParticle("cloth_stars.plist");
        engine::UserDefault::getInstance()->setBoolForKey("isSound", true);
    }

    /// A fresh director running a scene with a new tiny level.
    TinyLevel* start() {
        // The reset comes first so that nothing from an earlier start() is left running, and the
        // screen size is set before the level is created because its buttons are placed by that
        // size. The level returned still has touches off; most tests call signalClosed() next.
        auto* director = engine::Director::getInstance();
        director->reset();
        director->setVisibleSize(engine::Size(kWidth, kHeight));
        scene_ = engine::Scene::create();
        level_ = TinyLevel::create();
        scene_->addChild(level_);
        director->runWithScene(scene_);
        runFrames(1);
        return level_;
    }

    /// As when a pop-up has closed: the next frame's check turns touches on.
    void signalClosed() {
        RingIndex = PopupClosedSignal;
        runFrames(1);
    }

    // Goes through real touch delivery, so a hidden or disabled item ignores it. Tests that call
    // onSound, onHome or onMoreGame directly skip that check.
    void tapItem(const engine::Node* item) { testing_support::tap(worldCentre(item)); }

    // Finds the pop-up by type among the level's direct children, since an exit prompt carries no
    // tag. With several open it returns the first, and with none it returns null, so callers
    // assert before using it.
    RingAlertExtra* popup() const {
        for (engine::Node* child : level_->getChildren())
            if (auto* alert = dynamic_cast<RingAlertExtra*>(child)) return alert;
        return nullptr;
    }
    // For the cases where two pop-ups can be up at once, such as the level-complete one arriving
    // beneath an exit prompt.
    RingAlertExtra* popup(int mode) const {
        for (engine::Node* child : level_->getChildren())
            if (auto* alert = dynamic_cast<RingAlertExtra*>(child); alert && alert->getMode() == mode) return alert;
        return nullptr;
    }
    int popupCount() const {
        int n = 0;
        for (engine::Node* child : level_->getChildren()) n += dynamic_cast<RingAlertExtra*>(child) != nullptr;
        return n;
    }
    /// Touches and menu both on (or both off), and a tap reaches the level only when on.
    void expectTouches(bool on) {
        // Checks the flags first and then the behaviour. The count is read just before the tap, so
        // earlier taps don't matter, but the tap itself raises touchesBegan by one when touches
        // are on.
        EXPECT_EQ(level_->isTouchEnabled(), on);
        EXPECT_EQ(level_->getLevelMenu()->isEnabled(), on);
        const int began = level_->touchesBegan;
        testing_support::tap(Vec2(1100, 30));  // clear of any pop-up's buttons
        EXPECT_EQ(level_->touchesBegan, began + (on ? 1 : 0));
    }

    // Both are replaced by every start(); a level pointer held from before that call is stale
    // unless the test has kept it.
    engine::Scene* scene_ = nullptr;
    TinyLevel* level_ = nullptr;
};

TEST_F(LevelSceneTest, SetUpBuildsTheFrameWithTouchesOff) {
    TinyLevel* level = start();

    engine::Node* strip = level->getChildByTag(500);
    ASSERT_NE(strip, nullptr);
    EXPECT_STREQ(strip->className(), "MyAds");
    EXPECT_EQ(strip->getLocalZOrder(), 105);
    EXPECT_TRUE(AdManage);
    EXPECT_GE(countCalls("hideAd"), 1u);
    EXPECT_TRUE(level->isScheduled("checkSchedule"));

    EXPECT_FALSE(level->isTouchEnabled());
    EXPECT_FALSE(level->getLevelMenu()->isEnabled());
    EXPECT_EQ(level->getLevelMenu()->getLocalZOrder(), 20);

    struct ButtonCase {
        const char* name;
        engine::MenuItemImage* item;
        const char* file;
        float x;
        bool shown;
    };
    // Positions are design points. Menu, for example, belongs at x = 68 * 1.109 = 75.4 and y = 650
    // * 0.833 = 541.7. Home and Sound share Menu's x and are hidden, which is the closed state of
    // the slide-out menu.
    const ButtonCase buttons[] = {
        {"menu", level->getMenuButton(), "BT_Menu.png", 68, true},
        {"sound", level->getSoundButton(), "BT_Sound.png", 68, false},
        {"home", level->getHomeButton(), "BT_Home.png", 68, false},
        {"more games", level->getMoreButton(), "BT_Level_MoreApps.png", 956, true},
    };
    for (const ButtonCase& b : buttons) {
        SCOPED_TRACE(b.name);
        ASSERT_NE(b.item, nullptr);
        EXPECT_EQ(b.item->getNormalImage()->getFileName(), b.file);
        EXPECT_EQ(b.item->getSelectedImage()->getFileName(), b.file);
        EXPECT_NEAR(b.item->getPositionX(), b.x * kSx, 0.01);
        EXPECT_NEAR(b.item->getPositionY(), 650 * kSy, 0.01);
        EXPECT_FLOAT_EQ(b.item->getScale(), kMin);
        EXPECT_EQ(b.item->isVisible(), b.shown);
    }
    // The Menu button is drawn over Home and Sound, which rest under it.
    const auto& items = level->getLevelMenu()->getChildren();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items.back(), level->getMenuButton());
}

TEST_F(LevelSceneTest, ClosedSignalTurnsTouchesOnAndStartsTheLevelOnce) {
    TinyLevel* level = start();
    testing_support::tap(Vec2(500, 300));
    EXPECT_EQ(level->touchesBegan, 0);

    RingIndex = 7;  // anything but the closed signal is left alone
    runFrames(1);
    EXPECT_EQ(RingIndex, 7);
    EXPECT_FALSE(level->isTouchEnabled());

    signalClosed();
    EXPECT_EQ(RingIndex, 0);
    EXPECT_TRUE(level->isTouchEnabled());
    EXPECT_TRUE(level->getLevelMenu()->isEnabled());
    EXPECT_TRUE(level->hasStarted());
    EXPECT_EQ(level->firstTasks, 1);
    testing_support::tap(Vec2(500, 300));
    EXPECT_EQ(level->touchesBegan, 1);

    // One call switches off both the level's touches and its menu.
    level->TouchStatus(false);
    EXPECT_FALSE(level->getLevelMenu()->isEnabled());
    testing_support::tap(Vec2(500, 300));
    EXPECT_EQ(level->touchesBegan, 1);

    // A later signal (an exit prompt closed, say) only gives the touches back.
    signalClosed();
    EXPECT_TRUE(level->isTouchEnabled());
    EXPECT_EQ(level->firstTasks, 1);

    // Compared as a difference because earlier frames have already been counted.
    const int checks = level->frameChecks;
    runFrames(5);
    EXPECT_EQ(level->frameChecks, checks + 5) << "the level's own per-frame work runs every frame";
}

// --- the touch gate: delayed steps under a pop-up and after completion -----------------------

TEST_F(LevelSceneTest, BackDuringAToolEntryKeepsTouchesOffUnderThePromptUntilItCloses) {
    // The step's slide takes 0.5 s and its touches come back 0.3 s after it; Back comes
    // during the slide or during the hint's delay, and the step's end must not reopen
    // the level beneath the prompt.
    for (double backAt : {0.1, 0.45, 0.6, 0.75}) {
        // The slide ends at 0.5 s and touches are due at 0.8 s, so 0.1 and 0.45 fall inside the
        // slide, and 0.6 and 0.75 inside the hint's delay. The last two are close to the end of
        // their stretch on purpose of timing: a key that late still has to win.
        SCOPED_TRACE(backAt);
        TinyLevel* level = start();
        signalClosed();
        level->slidingSteps = true;
        level->ToolEntry();
        runSeconds(backAt);
        testing_support::pressKey();
        ASSERT_NE(popup(ExtraExitPrompt), nullptr);

        // Even from the earliest Back, at 0.1 s, this runs to 1.1 s, past the 0.8 s at which
        // touches would have come back. The hints check that follows proves the step really
        // finished, so touches being off is the prompt's doing.
        runSeconds(1.0);
        ASSERT_EQ(level->hints, std::vector<int>{1}) << "the step's end has run";
        expectTouches(false);
        testing_support::pressKey();
        EXPECT_EQ(popupCount(), 1) << "no second prompt";

        // Closes the prompt without tapping its button. The level polls for the signal, so one
        // more frame is needed before touches are on.
        popup(ExtraExitPrompt)->someDelayToSet();
        runFrames(1);
        expectTouches(true);
    }
}

TEST_F(LevelSceneTest, ADelayedTouchesOnWaitsForTheStoryOrTheGridToClose) {
    enum class Opens { Story, Grid };
    for (Opens opens : {Opens::Story, Opens::Grid}) {
        SCOPED_TRACE(opens == Opens::Story ? "story" : "more-games grid");
        TinyLevel* level = start();
        signalClosed();
        level->HandIndication();  // touches on again in 0.3 s
        if (opens == Opens::Story) {
            level->Next_Wait(2);
        } else {
            // The grid opens only with all four of these in place: switch value 1, online, grid
            // cached, and gridOpens letting the base class build it. The rows of
            // MoreGamesDecidesBetweenTheGridAndTheStorePage show what happens when one is missing.
            isPlayGoogleAccountIndex = 1;
            online_ = true;
            isLoadMoreGames = true;
            level->gridOpens = true;
            tapItem(level->getMoreButton());
            ASSERT_NE(level->getChildByTag(1001), nullptr);
        }
        // Longer than the 0.3 s hint delay, so the check falls after the moment touches would have
        // been due.
        runSeconds(0.5);
        expectTouches(false);
        signalClosed();
        expectTouches(true);
    }
}

TEST_F(LevelSceneTest, NothingTurnsTouchesOnOnceCompletionHasBegun) {
    enum class Ending { LevelComplete, Begun, NextScene };
    struct Case {
        const char* name;
        Ending ending;
        bool promptFirst;  // Back was pressed before the level's last step ran beneath the prompt
    };
    const Case cases[] = {
        {"level-complete pop-up", Ending::LevelComplete, false},
        {"completion begun", Ending::Begun, false},
        {"next scene", Ending::NextScene, false},
        {"level-complete pop-up under the exit prompt", Ending::LevelComplete, true},
        {"completion begun under the exit prompt", Ending::Begun, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TinyLevel* level = start();
        keep(level);  // the next-scene form takes the level off the screen
        signalClosed();
        if (c.promptFirst) {
            testing_support::pressKey();
            ASSERT_NE(popup(ExtraExitPrompt), nullptr);
        } else {
            level->TouchStatus(false);  // as a level's last step does
        }
        level->HandIndication();  // a delayed touches-on still on its way
        switch (c.ending) {
            case Ending::LevelComplete: level->Next_Wait(3); break;
            case Ending::Begun: level->beginCompletion(); break;
            case Ending::NextScene: level->Next_Wait(1); break;
        }
        EXPECT_TRUE(level->isCompletionBegun());
        runSeconds(0.5);
        EXPECT_FALSE(level->isTouchEnabled());
        EXPECT_FALSE(level->getLevelMenu()->isEnabled());
        if (c.promptFirst) {
            // The prompt's close (its X) sends the signal: the level stays finished.
            popup(ExtraExitPrompt)->someDelayToSet();
            runFrames(1);
            EXPECT_EQ(RingIndex, 0);
            EXPECT_FALSE(level->isTouchEnabled());
            EXPECT_FALSE(level->getLevelMenu()->isEnabled());
        }
        // Even a direct request is refused by now: once completion has begun, TouchStatus(true)
        // has no effect on this level.
        level->TouchStatus(true);
        EXPECT_FALSE(level->isTouchEnabled());
    }
}

TEST_F(LevelSceneTest, MenuSlidesHomeAndSoundOutAndBackWithAPulse) {
    TinyLevel* level = start();
    signalClosed();
    engine::MenuItemImage* home = level->getHomeButton();
    engine::MenuItemImage* sound = level->getSoundButton();
    engine::MenuItemImage* menu = level->getMenuButton();

    tapItem(menu);
    EXPECT_TRUE(level->isMenuOpen());
    EXPECT_EQ(timesPlayed("playSound.mp3"), 1u);
    EXPECT_FALSE(menu->isEnabled());
    EXPECT_FALSE(home->isEnabled());
    EXPECT_FALSE(sound->isEnabled());
    runFrames(1);  // the slide starts by showing them
    EXPECT_TRUE(home->isVisible());
    EXPECT_TRUE(sound->isVisible());

    // Inside the pulse, Menu takes no tap; more-games still does.
    tapItem(menu);
    EXPECT_TRUE(level->isMenuOpen());
    // The click count goes from 1 to 2 here. The refused tap on Menu just before made no sound, so
    // the second click belongs to more-games.
    tapItem(level->getMoreButton());
    EXPECT_EQ(timesPlayed("playSound.mp3"), 2u);

    // Long enough for both the slide and the pulse to end. Home rests at 178 * 1.109 = 197.5 and
    // Sound at 288 * 1.109 = 319.5, with the height unchanged and Menu back at its normal scale.
    runSeconds(0.2);
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_TRUE(home->isEnabled());
    EXPECT_NEAR(home->getPositionX(), 178 * kSx, 0.01);
    EXPECT_NEAR(sound->getPositionX(), 288 * kSx, 0.01);
    EXPECT_NEAR(home->getPositionY(), 650 * kSy, 0.01);
    EXPECT_NEAR(menu->getScale(), kMin, 1e-4);

    tapItem(menu);
    EXPECT_FALSE(level->isMenuOpen());
    runSeconds(0.2);
    EXPECT_FALSE(home->isVisible());
    EXPECT_FALSE(sound->isVisible());
    EXPECT_NEAR(home->getPositionX(), 68 * kSx, 0.01);
    EXPECT_NEAR(sound->getPositionX(), 68 * kSx, 0.01);
    // Slid back and hidden, they stay enabled but a hidden item takes no touch.
    EXPECT_TRUE(home->isEnabled());
}

TEST_F(LevelSceneTest, SoundSettingAtSetUp) {
    struct Case {
        const char* name;
        bool soundOn;
        const char* musicBefore;  // "" for none
        const char* musicAfter;
        bool playingAfter;
        float effectsVolume;
        const char* image;
    };
    const Case cases[] = {
        {"on, music already playing: untouched", true, "title music.mp3", "title music.mp3", true, 0.5f,
         "BT_Sound.png"},
        {"on, no music: the level's music", true, "", "background music.mp3", true, 1.0f, "BT_Sound.png"},
        {"off: paused and muted", false, "title music.mp3", "title music.mp3", false, 0.0f, "BT_Mute.png"},
    };
    writeAsset("title music.mp3", "x");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* audio = engine::AudioEngine::getInstance();
        audio->stopBackgroundMusic();
        // A volume of 0.5 is neither full nor silent, so the three outcomes can be told apart: 0.5
        // means untouched, 1.0 means the level set it, 0.0 means muted.
        audio->setEffectsVolume(0.5f);
        if (*c.musicBefore) audio->playBackgroundMusic(c.musicBefore, true);
        // Has to be stored before start(), because the level reads the setting while it is being
        // built.
        engine::UserDefault::getInstance()->setBoolForKey("isSound", c.soundOn);
        TinyLevel* level = start();
        // Paused music still reports its file name, so the row with sound off expects the title
        // music here and relies on the next check to see that it is not playing.
        EXPECT_EQ(audio->getBackgroundMusicFile(), c.musicAfter);
        EXPECT_EQ(audio->isBackgroundMusicPlaying(), c.playingAfter);
        EXPECT_FLOAT_EQ(audio->getEffectsVolume(), c.effectsVolume);
        EXPECT_EQ(level->getSoundButton()->getNormalImage()->getFileName(), c.image);
    }
}

TEST_F(LevelSceneTest, SoundButtonTogglesMusicEffectsAndTheSetting) {
    auto* audio = engine::AudioEngine::getInstance();
    auto* settings = engine::UserDefault::getInstance();
    TinyLevel* level = start();
    signalClosed();
    ASSERT_TRUE(audio->isBackgroundMusicPlaying());

    // Called directly because the menu is closed: the Sound button is hidden under Menu and would
    // take no tap.
    level->onSound(nullptr);
    EXPECT_EQ(played_.back(), "playSound.mp3");  // the click comes before the mute
    // The fallback is true, so this passes only if false was really stored; a missing key would
    // fail it.
    EXPECT_FALSE(settings->getBoolForKey("isSound", true));
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.0f);
    EXPECT_EQ(level->getSoundButton()->getNormalImage()->getFileName(), "BT_Mute.png");
    EXPECT_EQ(level->getSoundButton()->getSelectedImage()->getFileName(), "BT_Mute.png");

    level->onSound(nullptr);
    EXPECT_TRUE(settings->getBoolForKey("isSound"));
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 1.0f);
    EXPECT_EQ(level->getSoundButton()->getNormalImage()->getFileName(), "BT_Sound.png");

    // Turned on with no music at all, the level's music starts.
    level->onSound(nullptr);
    // The call before this one turned sound off. With the music then stopped completely there is
    // nothing to resume, so the next call has to start the level's own track.
    audio->stopBackgroundMusic();
    level->onSound(nullptr);
    EXPECT_EQ(audio->getBackgroundMusicFile(), "background music.mp3");
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(audio->isBackgroundMusicLooping());

    // The button gives its pulse.
    runSeconds(0.2);
    // No frame has run since the first onSound, so the pulse is timed from here. It is at 0.9 of
    // normal scale after 0.2 s (0.9 * 0.833 = 0.75) and back to normal after 0.4 s.
    EXPECT_NEAR(level->getSoundButton()->getScale(), 0.9f * kMin, 1e-3);
    runSeconds(0.2);
    EXPECT_NEAR(level->getSoundButton()->getScale(), kMin, 1e-4);
}

TEST_F(LevelSceneTest, BackOpensTheExitPromptOnlyWhileTheMenuIsEnabled) {
    TinyLevel* level = start();
    testing_support::pressKey();
    EXPECT_EQ(popup(), nullptr) << "touches are off until the first pop-up closes";

    signalClosed();
    // Opening the level may already have clicked, so the prompt's own click is checked as an
    // increase of one.
    const size_t clicks = timesPlayed("playSound.mp3");
    testing_support::pressKey(engine::KeyCode::KEY_ESCAPE);  // any key counts
    RingAlertExtra* prompt = popup();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->getMode(), ExtraExitPrompt);
    EXPECT_EQ(prompt->getLocalZOrder(), 101);
    EXPECT_EQ(prompt->getTag(), engine::Node::INVALID_TAG);
    EXPECT_EQ(AlertIndexEx, ExtraExitPrompt);
    EXPECT_FALSE(level->isTouchEnabled());
    EXPECT_EQ(timesPlayed("playSound.mp3"), clicks + 1);

    testing_support::pressKey();  // the prompt is up: the menu is off
    int prompts = 0;
    for (engine::Node* child : level->getChildren()) prompts += dynamic_cast<RingAlertExtra*>(child) != nullptr;
    EXPECT_EQ(prompts, 1);

    prompt->someDelayToSet();
    runFrames(1);
    EXPECT_TRUE(level->isTouchEnabled());

    // During the Menu pulse only the buttons are off, so Back still works.
    tapItem(level->getMenuButton());
    ASSERT_FALSE(level->getMenuButton()->isEnabled());
    testing_support::pressKey();
    ASSERT_NE(popup(), nullptr);
    popup()->someDelayToSet();
    runFrames(1);

    // Touches and menu are on again at this point, so allowsBack alone is what keeps the prompt
    // from opening.
    level->backAllowed = false;
    testing_support::pressKey();
    EXPECT_EQ(popup(), nullptr);
}

TEST_F(LevelSceneTest, HomeStopsEffectsAndGoesToTheLevelMap) {
    TinyLevel* level = start();
    signalClosed();
    // Any value but 0 would do: it makes the reset to 0 visible.
    LevelNumber = 4;
    level->DelaySound(1);  // a looping effect
    ASSERT_EQ(engine::AudioEngine::getInstance()->getLiveEffectCount(), 1u);

    level->onHome(nullptr);
    EXPECT_FALSE(level->getLevelMenu()->isEnabled());
    EXPECT_EQ(LevelNumber, 0);
    EXPECT_EQ(indexScene, 1);
    EXPECT_EQ(played_.back(), "playSound.mp3");
    // The new scene takes over on the next frame, so the director still shows the old one until
    // this has run.
    runFrames(1);
    EXPECT_NE(shownScene(), scene_);
    EXPECT_EQ(timesPlayed("truck.mp3"), 1u);
    // Other effects, such as the click, may still be live, so the loop rules out the truck clip
    // alone. The count of 1 above shows it was not started again either.
    for (unsigned int id : engine::AudioEngine::getInstance()->getLiveEffectIds())
        EXPECT_NE(engine::AudioEngine::getInstance()->getEffectFile(id), "truck.mp3");
}

TEST_F(LevelSceneTest, MoreGamesDecidesBetweenTheGridAndTheStorePage) {
    struct Case {
        const char* name;
        int accountIndex;
        bool online;
        bool gridCached;
        bool gridOpens;
        bool storePage;
        bool gridMode;
    };
    // With switch value 1 the choice depends on being online and then on the cached grid. With 2
    // the store page opens even when offline. The fourth row meets every condition but gets a null
    // grid, and must leave touches on because no pop-up will ever send the closed signal.
    const Case cases[] = {
        {"offline: nothing", 1, false, true, true, false, false},
        {"online, no cached grid: store page", 1, true, false, true, true, false},
        {"online with the grid cached: the grid", 1, true, true, true, false, true},
        {"the grid cannot open: the level goes on", 1, true, true, false, false, false},
        {"other switch value: store page at once", 2, false, false, true, true, false},
    };
    const std::string store = std::string("showMoreApps ") + AppSettings::kDeveloperStorePage;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TinyLevel* level = start();
        signalClosed();
        // Starting the level has already logged calls and sounds; clearing both logs leaves only
        // what the tap causes. AlertIndex_MoreGame is zeroed for the same reason, so a 0
        // afterwards means no grid was opened.
        calls_.clear();
        played_.clear();
        AlertIndex_MoreGame = 0;
        isPlayGoogleAccountIndex = c.accountIndex;
        online_ = c.online;
        isLoadMoreGames = c.gridCached;
        level->gridOpens = c.gridOpens;

        tapItem(level->getMoreButton());
        EXPECT_EQ(timesPlayed("playSound.mp3"), 1u);
        EXPECT_EQ(countCalls(store), c.storePage ? 1u : 0u);
        EXPECT_EQ(AlertIndex_MoreGame, c.gridMode ? MoreGamesGrid : 0);
        EXPECT_EQ(level->isTouchEnabled(), !c.gridMode);
        EXPECT_EQ(level->getLevelMenu()->isEnabled(), !c.gridMode);
        EXPECT_EQ(level->getChildByTag(1001) != nullptr, c.gridMode);
        runSeconds(0.2);
        EXPECT_NEAR(level->getMoreButton()->getScale(), 1.05f * kMin, 1e-3) << "the button pulses";
    }

    TinyLevel* level = start();
    signalClosed();
    played_.clear();
    // The handler is called directly, past the menu's own checks. A level that forbids more-games
    // gives no click and no pulse, so the refusal comes before either.
    level->moreGamesAllowed = false;
    level->onMoreGame(nullptr);
    EXPECT_TRUE(played_.empty());
    EXPECT_EQ(level->getMoreButton()->getNumberOfRunningActions(), 0u);
}

TEST_F(LevelSceneTest, NextWaitHandsOverByTheLevelsNumbers) {
    struct Case {
        int n;
        int mode;  // RingAlertExtra mode, 0 none
        bool nextScene;
    };
    const Case cases[] = {{2, ExtraStoryIntro, false}, {3, ExtraLevelComplete, false}, {1, 0, true}, {7, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        TinyLevel* level = start();
        signalClosed();
        LevelNumber = 2;
        level->Next_Wait(c.n);
        RingAlertExtra* alert = popup();
        if (c.mode) {
            ASSERT_NE(alert, nullptr);
            EXPECT_EQ(alert->getMode(), c.mode);
            EXPECT_EQ(alert->getLocalZOrder(), 55);
            EXPECT_FALSE(level->isTouchEnabled());
        } else {
            EXPECT_EQ(alert, nullptr);
            EXPECT_TRUE(level->isTouchEnabled()) << "the next-scene form leaves the touches alone";
        }
        // The scene change shows one frame after Next_Wait. The cast below gives null when the
        // running scene is not a fade, which is the expected result for every row but number 1.
        runFrames(1);
        auto* fade = dynamic_cast<engine::TransitionFade*>(engine::Director::getInstance()->getRunningScene());
        EXPECT_EQ(fade != nullptr, c.nextScene);
        if (fade) {
            EXPECT_FLOAT_EQ(fade->getDuration(), 0.25f);
            EXPECT_EQ(fade->getInScene()->getName(), "next scene");
        }
    }
}

TEST_F(LevelSceneTest, DelaySoundPlaysTheTableAndStopsOn99) {
    TinyLevel* level = start();
    auto* audio = engine::AudioEngine::getInstance();
    level->DelaySound(1);
    level->DelaySound(2);
    EXPECT_EQ(timesPlayed("truck.mp3"), 1u);
    EXPECT_EQ(timesPlayed("whoo_came.mp3"), 1u);
    EXPECT_EQ(level->tasks, std::vector<int>{4});
    // Two frames are enough for the one-shot clip to finish, which leaves the looping one.
    runFrames(2);
    EXPECT_EQ(audio->getLiveEffectCount(), 1u) << "only the looping clip lasts";

    const size_t before = played_.size();
    // Number 5 is in no row, so nothing is played. Number 99 is no row either, but soundStop99
    // makes it stop the live effects, the looping one included.
    level->DelaySound(5);
    EXPECT_EQ(played_.size(), before);
    level->DelaySound(99);
    EXPECT_EQ(audio->getLiveEffectCount(), 0u);
}

TEST_F(LevelSceneTest, DelayParticlePlacesTheTablesParticleWithItsSound) {
    TinyLevel* level = start();
    engine::Node* parent = engine::Node::create();
    level->addChild(parent);

    for (uint64_t seed : {3u, 4u, 5u, 6u, 7u}) {
        // The same seed is set twice: once to work out the index here, and again so that
        // DelayParticle repeats that draw. This holds only while the pick is the first random
        // number DelayParticle takes; an earlier draw inside it would break the expected file
        // name.
        engine::seedRandom(seed);
        const uint32_t pick = engine::random32() % LevelScene::kFireworkFiles;
        engine::seedRandom(seed);
        parent->removeAllChildren();
        const size_t sounds = timesPlayed("particle.mp3");
        level->DelayParticle(1, parent, Vec2(12, 34));
        ASSERT_EQ(parent->getChildrenCount(), 1u);
        auto fireworks = particlesUnder(parent, "fW_" + std::to_string(pick) + ".plist");
        ASSERT_EQ(fireworks.size(), 1u) << "seed " << seed;
        EXPECT_EQ(fireworks[0]->getPosition(), Vec2(12, 34));
        EXPECT_FLOAT_EQ(fireworks[0]->getGlobalZOrder(), 1.0f);
        EXPECT_EQ(timesPlayed("particle.mp3"), sounds + 1);
    }

    parent->removeAllChildren();
    played_.clear();
    level->DelayParticle(2, parent, Vec2(1, 2));
    auto stars = particlesUnder(parent, "cloth_stars.plist");
    ASSERT_EQ(stars.size(), 1u);
    EXPECT_FLOAT_EQ(stars[0]->getGlobalZOrder(), 0.0f);
    // Exactly two sounds, in order: the particle's own and then praise. The praise clip is random,
    // so it is checked only for being a different one.
    ASSERT_EQ(played_.size(), 2u);
    EXPECT_EQ(played_[0], "particle.mp3");
    EXPECT_NE(played_[1], "particle.mp3") << "a praise clip follows";

    parent->removeAllChildren();
    played_.clear();
    level->DelayParticle(8, parent, Vec2(1, 2));
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_TRUE(played_.empty());
}

TEST_F(LevelSceneTest, PraisePicksAClipByTheModulus) {
    TinyLevel* level = start();
    const char* clips[] = {"awesome.mp3", "super.mp3", "wow-01.mp3"};
    // Seeded after the level is built, so draws made during set-up cannot shift the sequence. The
    // second seeding replays the same 12 numbers for onFeedBackSound, which must take one draw per
    // call to match.
    engine::seedRandom(42);
    std::vector<std::string> expected;
    for (int i = 0; i < 12; ++i) expected.push_back(clips[engine::random32() % 3]);
    engine::seedRandom(42);
    played_.clear();
    for (int i = 0; i < 12; ++i) level->onFeedBackSound();
    EXPECT_EQ(played_, expected);
}

TEST_F(LevelSceneTest, ThrottledEffectKeepsTheLevelBusyForItsTime) {
    TinyLevel* level = start();
    level->soapSound(1);
    EXPECT_EQ(level->getSoundBusy(), 1);
    EXPECT_EQ(timesPlayed("rubbing_soap.mp3"), 1u);
    // Waits frame by frame, at most 200, and gets back how many it took. The 1.0 s in the table
    // gives 60, with 2 frames of slack for where in a frame the time runs out.
    const int frames = testing_support::runUntil([&] { return level->getSoundBusy() == 0; }, 200);
    EXPECT_NEAR(frames, 60, 2);

    level->soapSound(9);  // not in the table
    EXPECT_EQ(level->getSoundBusy(), 0);
}

TEST_F(LevelSceneTest, ArrowMoveLoopsTheGestureOfItsType) {
    TinyLevel* level = start();
    engine::Sprite* hand = level->hand;
    const Vec2 at(300, 200);

    level->ArrowMove(hand, at, 180, LevelScene::kArrowBob);
    EXPECT_TRUE(hand->isVisible());
    EXPECT_FLOAT_EQ(hand->getRotation(), 180.0f);
    EXPECT_EQ(hand->getPosition(), at);
    // Twelve frames make one 0.2 s leg, so the height goes 190, 200, 210 and then straight to 190
    // as the loop restarts. Six legs cover two rounds, which shows that the offsets do not add up
    // from one round to the next.
    const float bob[] = {-10, 0, 10, -10, 0, 10};  // 0.2 s legs, forever
    for (float dy : bob) {
        runFrames(12);
        EXPECT_NEAR(hand->getPositionY(), at.y + dy, 0.05);
        EXPECT_FLOAT_EQ(hand->getPositionX(), at.x);
    }

    // The level's own type, restarted from a new point.
    level->ArrowMove(hand, Vec2(100, 100), 0, 3);
    runFrames(30);
    EXPECT_NEAR(hand->getPositionX(), 120, 0.05);
    runFrames(30);
    EXPECT_NEAR(hand->getPositionX(), 100, 0.05);

    // A type the level does not have: shown and still.
    level->ArrowMove(hand, Vec2(50, 60), 90, 9);
    // The type 3 loop was still running, so a count of 0 also shows that ArrowMove stops the
    // earlier gesture even when it has no new one to run.
    EXPECT_EQ(hand->getNumberOfRunningActions(), 0u);
    runFrames(20);
    EXPECT_EQ(hand->getPosition(), Vec2(50, 60));
    EXPECT_FLOAT_EQ(hand->getRotation(), 90.0f);
    EXPECT_TRUE(hand->isVisible());
}

TEST_F(LevelSceneTest, ArrowMoveLegsScaleWithTheScreenFadePlaceAndWait) {
    TinyLevel* level = start();
    engine::Sprite* hand = level->hand;
    hand->setOpacity(0);  // as a hand left faded out by an earlier loop
    const Vec2 at(600, 300);
    level->ArrowMove(hand, at, 0, 4);
    EXPECT_EQ(hand->getOpacity(), 255) << "the gesture starts opaque";

    // Offsets are worked out with this screen's factors: plain + minScale + (scaleX, scaleY).
    const Vec2 far(at.x + 5 - 30 * kMin - 100 * kSx, at.y + 200 * kSy);
    // Half of the 1 s leg. The far point is x = 600 + 5 - 25 - 110.9 = 469.1 and y = 300 + 166.7 =
    // 466.7, so the hand should be near (534.5, 383.3) here.
    runFrames(30);
    EXPECT_NEAR(hand->getPositionX(), (at.x + far.x) / 2, 0.1);
    EXPECT_NEAR(hand->getPositionY(), (at.y + far.y) / 2, 0.1);
    runFrames(30);
    EXPECT_NEAR(hand->getPositionX(), far.x, 0.05);
    EXPECT_NEAR(hand->getPositionY(), far.y, 0.05);

    // Faded out and back at the start within a frame or two, for the 0.3 s wait.
    runFrames(2);
    EXPECT_EQ(hand->getOpacity(), 0);
    EXPECT_EQ(hand->getPosition(), at);
    // Together with the two frames above this makes 17, just short of the 18 that the 0.3 s wait
    // takes, so the hand must still be hidden. The 5 frames after it carry the loop past the wait
    // and the fade-in.
    runFrames(15);
    EXPECT_EQ(hand->getOpacity(), 0);
    EXPECT_EQ(hand->getPosition(), at);
    // Opaque again and on its way once more: the loop repeats.
    runFrames(5);
    EXPECT_EQ(hand->getOpacity(), 255);
    runFrames(30);
    EXPECT_GT(std::abs(hand->getPositionX() - at.x), 10.0f);

    // A gesture without the opaque start leaves the opacity alone.
    hand->setOpacity(40);
    level->ArrowMove(hand, at, 0, 3);
    EXPECT_EQ(hand->getOpacity(), 40);
}

TEST_F(LevelSceneTest, StepPatternCountsStepsAndGivesTouchesBackAfterTheDelay) {
    TinyLevel* level = start();
    level->ToolEntry();
    level->ToolEntry();
    EXPECT_EQ(level->steps, (std::vector<int>{1, 2}));
    EXPECT_EQ(level->getToolStep(), 2);

    // No closed signal has been sent, so touches are still off and the count below measures the
    // hint delay alone: 0.3 s, or 18 frames.
    ASSERT_FALSE(level->isTouchEnabled());
    level->HandIndication();
    EXPECT_EQ(level->hints, std::vector<int>{2});
    const int frames = testing_support::runUntil([&] { return level->isTouchEnabled(); }, 100);
    EXPECT_NEAR(frames, 18, 1);
}

TEST_F(LevelSceneTest, AStepMayArmWithoutGivingTheTouchesBack) {
    TinyLevel* level = start();
    level->quietStep = 1;
    level->ToolEntry();
    level->HandIndication();
    EXPECT_EQ(level->hints, std::vector<int>{1}) << "the step is still armed";
    // Far beyond the 0.3 s delay, so touches still being off means the step withheld them and not
    // that they are late.
    runSeconds(1.0);
    EXPECT_FALSE(level->isTouchEnabled());

    // Step 2 is not the quiet one, so touches come back after the usual 18 frames: the answer is
    // asked for step by step and the earlier refusal does not last.
    level->ToolEntry();
    level->HandIndication();
    EXPECT_NEAR(testing_support::runUntil([&] { return level->isTouchEnabled(); }, 100), 18, 1);
}

}  // namespace
}  // namespace levels_test
