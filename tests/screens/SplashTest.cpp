// The title screen: loading bar, intro, the input gate, visits, the menu and Play.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "app/ScreenManager.h"
#include "engine/services/AudioEngine.h"
#include "engine/scene/Director.h"
#include "engine/services/FileUtils.h"
#include "engine/services/HostBridge.h"
#include "engine/scene/Layer.h"
#include "engine/base/Log.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "engine/render/ParticleSystemQuad.h"
#include "engine/ui/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/TransitionFade.h"
#include "engine/services/UserDefault.h"
#include "popups/RingAlertExtra.h"
#include "screens/Splash.h"
#include "support/GameTest.h"
#include "support/TestClock.h"

namespace {

using testing_support::HostCall;
using testing_support::kFrame;
using testing_support::runFrames;
using testing_support::runSeconds;
using testing_support::runUntil;

engine::Director* director() { return engine::Director::getInstance(); }

// Adding 0.5 rounds to the nearest frame instead of cutting off: 3.9 s is 234 frames even if the
// product comes out a hair below 234.
int frames(double seconds) { return static_cast<int>(seconds * 60.0 + 0.5); }

const char* const kSounds[] = {"background music.mp3", "playSound.mp3",  "whoo_came.mp3",
                               "particle.mp3",         "popup_open.mp3", "pop_up_close.mp3"};

// Design points of the buttons once the intro has put them in place (each
// placeholder image is 64 x 64; Sound and more games stand on their foot).
const engine::Vec2 kPlayAt(802, 273);
// The item is placed at (60, 15) by its foot, so the middle of its 64-pixel image lies at 15 + 32
// = 47.
const engine::Vec2 kSoundAt(60, 47);
const engine::Vec2 kMoreGamesAt(964, 47);
const engine::Vec2 kRateUsAt(512, 50);
const engine::Vec2 kInfoAt(964, 700);
const engine::Vec2 kEmptySpot(300, 600);

// Fixture for the title screen with a recording host and no web service. Tests open the screen
// through the router, move time on by frames and then look at the screen's nodes, the global
// states and the records of host calls, effects and music. Several of them run a table of cases
// and renew the whole fixture for each row.
class SplashTest : public testing_support::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        if (HasFatalFailure()) return;
        // Tests that loop over cases call SetUp again on the same object, where the member's
        // initializer does not run a second time, so the host is put back to offline here.
        online_ = false;
        writeSounds(kSounds);
        // A fresh install has sound on.
        settings()->setBoolForKey("isSound", true);
        registerHost();
        captureLog();
    }

    /// The stand-in host: records the calls; the connection test answers online_.
    void registerHost() {
        for (const char* method : {"hideAd", "showAd", "isAvailAd", "loadAdmob", "loadChartboost"})
            addHostVoid(method);
        for (const char* method : {"setValueForCheckScreen", "showMoreApps"}) addHostString(method);
        // The answer is read from online_ at the moment of the call, so a test can change the
        // connection while the screen is already open.
        addHostBool("isConnected", [this] { return online_; });
    }

    /// Calls other than the banner strip's and the connection test, which run by themselves.
    std::vector<HostCall> requests() const {
        std::vector<HostCall> out;
        for (const HostCall& c : calls_)
            if (c.method != "hideAd" && c.method != "isConnected") out.push_back(c);
        return out;
    }
    engine::UserDefault* settings() { return engine::UserDefault::getInstance(); }

    /// The title screen of the running scene (or of the scene a fade leads to).
    static Splash* shown() {
        // A fade is itself the running scene until it ends, so the search goes on in the scene it
        // leads to. Null means that another screen, or none, is there.
        engine::Scene* scene = director()->getRunningScene();
        if (auto* fade = dynamic_cast<engine::TransitionFade*>(scene)) scene = fade->getInScene();
        if (!scene) return nullptr;
        for (engine::Node* child : scene->getChildren())
            if (auto* splash = dynamic_cast<Splash*>(child)) return splash;
        return nullptr;
    }

    /// Opens the title screen through the router, as the game does.
    Splash* open() {
        ScreenManager::onSplash();
        // The router only hands over the new scene; it takes a frame before it is the running one
        // and can be searched.
        runFrames(1);
        return shown();
    }
    /// Frames run until the loading bar is full.
    static int runUntilBarFull(Splash* s) {
        // The screen drops its loading layer when the bar is full, which serves as the signal
        // here. The limit is 1200 frames, twice the 10 s the bar needs, and the result is the
        // number of frames run.
        return runUntil([s] { return s->getLoadingLayer() == nullptr; }, frames(20));
    }
    static int runUntilReady(Splash* s) {
        return runUntil([s] { return s->isReady(); }, frames(30));
    }
    Splash* openReady() {
        Splash* s = open();
        runUntilReady(s);
        return s;
    }

    static void tap(const engine::Vec2& p) { testing_support::tap(p); }

    /// Pop-ups of the multi-mode kind on the title screen.
    static std::vector<RingAlertExtra*> popupsOn(Splash* s) {
        std::vector<RingAlertExtra*> out;
        for (engine::Node* child : s->getChildren())
            if (auto* alert = dynamic_cast<RingAlertExtra*>(child)) out.push_back(alert);
        return out;
    }

    // The screen is recognised by its class name, so its type is not needed here. Unlike shown(),
    // this does not look through a fade, so it turns true only once the map's own scene is
    // running.
    static bool showsLevelMap() {
        const engine::Scene* scene = director()->getRunningScene();
        if (!scene) return false;
        for (const engine::Node* child : scene->getChildren())
            if (std::string(child->className()) == "LevelSelect") return true;
        return false;
    }

    // A second name for the record, not a copy: clearing effects_ in a test empties played_
    // itself.
    std::vector<std::string>& effects_ = played_;
    bool online_ = false;
};

// --- loading bar and intro -------------------------------------------------------------------------

TEST_F(SplashTest, BarFillsInAThousandTicksThenTheScreenIsReadyFiveAndAHalfSecondsLater) {
    Splash* s = open();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->getProgressBar(), nullptr);
    EXPECT_FALSE(s->isTouchEnabled());

    runSeconds(5.0);
    EXPECT_NEAR(s->getProgressBar()->getPercentage(), 50.0f, 0.5f);
    // 500 ticks in 300 frames means that some frames carry more than one tick, so the count moves
    // in jumps and needs a little room.
    EXPECT_NEAR(s->getLoadingTickCount(), 500, 2);

    // Counts from the opening of the screen: the 1 is the frame open() ran, then come the 300
    // frames of the wait above and those run just now, about 600 in all for a thousand ticks of 10
    // ms.
    const int toFull = runUntilBarFull(s) + frames(5.0) + 1;
    EXPECT_NEAR(toFull, frames(1000 * Splash::kLoadingTickSeconds), 2);
    EXPECT_EQ(s->getLoadingTickCount(), Splash::kLoadingTicks);
    runFrames(1);
    for (engine::Node* child : s->getChildren())
        EXPECT_NE(child->getLocalZOrder(), Splash::kLoadingDepth) << "the loading layer has gone";
    EXPECT_FALSE(s->isTouchEnabled());

    // The added 1 is the frame run above to let the loading layer go.
    const int toReady = runUntilReady(s) + 1;
    EXPECT_NEAR(toReady, frames(Splash::kIntroSeconds), 2);
    EXPECT_TRUE(s->isTouchEnabled());
    EXPECT_EQ(s->getLoadingTickCount(), Splash::kLoadingTicks) << "no tick after the bar is full";

    // Everything is in place and shown for the player once the last fade-in is over.
    runSeconds(0.5);
    EXPECT_TRUE(s->getPlayBox()->isVisible());
    EXPECT_EQ(s->getPlayBox()->getPosition(), kPlayAt);
    // The box is at its smallest, 0.7, around the moment the screen gets ready; half a second
    // later it is back at full size, which is why the check comes after the wait.
    EXPECT_NEAR(s->getPlayBox()->getScaleX(), 1.0f, 0.01f);
    EXPECT_FLOAT_EQ(s->getSoundItem()->getScaleY(), 1.0f);
    EXPECT_FLOAT_EQ(s->getMoreGamesItem()->getScaleY(), 1.0f);
    EXPECT_EQ(s->getRateUsItem()->getPosition(), kRateUsAt);
    // Info is the last to finish: opaque 5.9 s after the full bar, while the screen is ready at
    // 5.4 s.
    EXPECT_EQ(s->getInfoItem()->getOpacity(), 255);
    EXPECT_EQ(s->getLetter(5)->getOpacity(), 255);
    EXPECT_EQ(s->getTitle()->getPosition(), engine::Vec2(465, 333));
    EXPECT_GE(timesPlayed("whoo_came.mp3"), 6u) << "title, four letters, Play box, Sound";
}

// Each step of the intro, as the first frame after the full bar at which it is seen.
TEST_F(SplashTest, TheIntroRunsItsTimelineFromTheFullBar) {
    Splash* s = open();
    runUntilBarFull(s);  // the frame that filled the bar is t = 0
    // Where the letters start, in the title's own pixels. Each falls by 500, so the first goes
    // from y = 825 to 325.
    const engine::Vec2 placed[] = {{316, 825}, {292, 724}, {251, 629}, {255, 553}};

    // One thing to look for on the way: the test asks seen() once a frame and keeps the number of
    // the first frame that says yes.
    struct Step {
        std::string name;
        std::function<bool()> seen;
        double at;      // seconds after the bar is full
        int after = -1;  // looked for only once this earlier step has been seen
    };
    // The effect count only grows, so "at least n" marks the moment of the nth whoosh. The inner
    // function keeps its own copy of n, as the outer call has long returned when it is asked.
    auto whooshes = [this](size_t n) { return [this, n] { return timesPlayed("whoo_came.mp3") >= n; }; };
    // The last number in an entry is an index into this list: 1 is the title at its lowest, 7 the
    // hearts. Putting a new entry before them would shift what they refer to. The title needs it
    // because it starts at y = 833, where "above 349.5" already holds before it has fallen to 300
    // and bounced to 350.
    std::vector<Step> steps = {
        {"the title's first whoosh", whooshes(1), 0.0},
        {"the title at its lowest", [s] { return s->getTitle()->getPositionY() <= 300.5f; }, 0.75},
        {"the title bounced up", [s] { return s->getTitle()->getPositionY() >= 349.5f; }, 1.75, 1},
        {"letter 5 fades in", [s] { return s->getLetter(5)->getOpacity() > 0; }, 3.9},
        {"letter 5 opaque", [s] { return s->getLetter(5)->getOpacity() == 255; }, 4.9},
        {"the Play box shows", [s] { return s->getPlayBox()->isVisible(); }, 3.9},
        {"whoosh of the Play box", whooshes(6), 3.9},
        {"hearts on the Play box", [s] { return s->getPlayBox()->getChildrenCount() > 1; }, 4.9},
        {"the Play box at its smallest", [s] { return s->getPlayBox()->getScaleX() <= 0.7001f; }, 5.4, 7},
        {"Sound starts to grow", [s] { return s->getSoundItem()->getScaleY() > 0.0f; }, 4.9},
        {"whoosh of Sound", whooshes(7), 4.9},
        {"more games full size", [s] { return s->getMoreGamesItem()->getScaleY() >= 0.9999f; }, 5.4},
        {"ready", [s] { return s->isReady() && s->isTouchEnabled(); }, 5.4},
        {"rate us rises", [s] { return s->getRateUsItem()->getPositionY() > -99.5f; }, 4.9},
        {"info fades in", [s] { return s->getInfoItem()->getOpacity() > 0; }, 4.9},
        {"info opaque", [s] { return s->getInfoItem()->getOpacity() == 255; }, 5.9},
    };
    for (int i = 0; i < 4; ++i) {
        // The drops start at 1.5, 2.1, 2.7 and 3.3 s, each as the letter before it lands.
        const double drop = 1.5 + 0.6 * i;
        const engine::Vec2 p = placed[i];
        const std::string letter = "letter " + std::to_string(i + 1);
        engine::Sprite* sprite = s->getLetter(i + 1);
        // The sprite and its point are captured by value, since both locals end with this round of
        // the loop while the checks run later.
        steps.push_back({letter + " drops", [sprite, p] { return sprite->getPositionY() < p.y - 0.5f; }, drop});
        steps.push_back({letter + " lands", [sprite, p] { return sprite->getPositionY() <= p.y - 499.5f; }, drop + 0.6});
        // The title made the first whoosh, so letter 1 has the second and letter 4 the fifth, at
        // 3.6 s; the Play box follows with the sixth at 3.9 s.
        steps.push_back({"whoosh of " + letter, whooshes(static_cast<size_t>(i) + 2), drop + 0.3});
    }

    std::vector<int> seenAt(steps.size(), -1);
    // Frame 0 is looked at before any frame is run, because the frame that filled the bar counts
    // as zero. The loop goes on to 6.5 s, past the last step at 5.9 s.
    for (int frame = 0; frame <= frames(6.5); ++frame) {
        for (size_t i = 0; i < steps.size(); ++i)
            if (seenAt[i] < 0 && (steps[i].after < 0 || seenAt[steps[i].after] >= 0) && steps[i].seen())
                seenAt[i] = frame;
        runFrames(1);
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i].name);
        // A step that was never seen still holds -1; it must end the test here, before that is
        // compared as if it were a frame number.
        ASSERT_GE(seenAt[i], 0) << "never seen";
        EXPECT_NEAR(seenAt[i], frames(steps[i].at), 2);
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s->getLetter(i + 1)->getPosition(), engine::Vec2(placed[i].x, placed[i].y - 500)) << "letter " << i + 1;
}

// The trees breathe in two groups out of step: even ones squash at once, odd ones
// rest 2 s first; each round is 1 s down, 1 s up, 2 s at rest.
TEST_F(SplashTest, TheTreesBreatheInTwoGroupsOutOfStep) {
    Splash* s = open();
    // The three turning points of one tree's first round, as frame numbers; -1 means not reached
    // yet. They are filled strictly in this order.
    struct Seen {
        int deepest = -1;
        int fullAgain = -1;
        int nextSquash = -1;
    };
    Seen seen[5];
    // Starts right after the opening, as the trees already move behind the loading bar. The odd
    // ones squash again at 2 + 4 = 6 s, so 6.5 s is just long enough.
    for (int frame = 0; frame <= frames(6.5); ++frame) {
        for (int i = 0; i < 5; ++i) {
            const float y = s->getTree(i)->getScaleY();
            Seen& t = seen[i];
            // The chain looks for one turning point at a time. Without that order, the full height
            // a tree has at the start would already pass for "full again".
            if (t.deepest < 0) {
                if (y <= 0.92f + 1e-4f) t.deepest = frame;
            } else if (t.fullAgain < 0) {
                if (y >= 1.0f - 1e-4f) t.fullAgain = frame;
            } else if (t.nextSquash < 0 && y < 1.0f - 1e-4f) {
                t.nextSquash = frame;
            }
            EXPECT_FLOAT_EQ(s->getTree(i)->getScaleX(), 1.0f);
        }
        runFrames(1);
    }
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // Even trees reach the three points at 1, 2 and 4 s, odd ones at 3, 4 and 6 s.
        const double start = i % 2 == 0 ? 0.0 : 2.0;
        EXPECT_NEAR(seen[i].deepest, frames(start + 1.0), 2);
        EXPECT_NEAR(seen[i].fullAgain, frames(start + 2.0), 2);
        EXPECT_NEAR(seen[i].nextSquash, frames(start + 4.0), 2);
    }
}

// Positions are design points on the 1024 x 768 frame stretched to the screen;
// the pictures keep their shape at the smaller of the two scales.
TEST_F(SplashTest, TheLayoutStretchesWithTheScreenAndThePicturesKeepTheirShape) {
    struct Screen {
        const char* name;
        float width, height;
    };
    // One screen for each way round: 1136 x 640 gives scales of about 1.109 and 0.833, so the
    // height decides the pictures' size; 1024 x 900 gives 1 and about 1.172, so the width does.
    for (const Screen& sc : {Screen{"wide phone", 1136, 640}, Screen{"tall tablet", 1024, 900}}) {
        SCOPED_TRACE(sc.name);
        // Renews the fixture by hand for each case. TearDown comes first because the framework has
        // already called SetUp, and it will call TearDown once more at the end, so the calls stay
        // in pairs.
        TearDown();
        SetUp();
        // After SetUp, so that the renewed fixture does not put its own size back, and before
        // open(), which lays the screen out.
        director()->setVisibleSize(engine::Size(sc.width, sc.height));
        const float sx = sc.width / 1024.0f, sy = sc.height / 768.0f, ms = std::min(sx, sy);
        auto at = [&](float x, float y) { return engine::Vec2(x * sx, y * sy); };
        Splash* s = open();
        EXPECT_EQ(s->getBackground()->getPosition(), at(512, 384));
        EXPECT_FLOAT_EQ(s->getBackground()->getScaleX(), sx);
        EXPECT_FLOAT_EQ(s->getBackground()->getScaleY(), sy);
        EXPECT_EQ(s->getTree(3)->getPosition(), at(54, 671));
        EXPECT_FLOAT_EQ(s->getTree(3)->getScaleX(), ms);
        // At 833 design points the title waits above the 768-point frame; the intro brings it down
        // by 500.
        EXPECT_EQ(s->getTitle()->getPosition(), at(465, 833));
        EXPECT_EQ(s->getFeaturedGamePosition(), at(89.5f, 666.5f));
        // The letters are placed inside the title, which is scaled itself, so their points are not
        // stretched a second time.
        EXPECT_EQ(s->getLetter(2)->getPosition(), engine::Vec2(292, 724)) << "in the title's own pixels";

        runUntilReady(s);
        runSeconds(1.0);
        EXPECT_EQ(s->getTitle()->getPosition(), at(465, 333));
        EXPECT_EQ(s->getPlayBox()->getPosition(), at(802, 273));
        EXPECT_NEAR(s->getPlayBox()->getScaleX(), ms, 0.01f);
        EXPECT_EQ(s->getSoundItem()->getPosition(), at(60, 15));
        EXPECT_FLOAT_EQ(s->getSoundItem()->getScaleY(), ms);
        EXPECT_EQ(s->getRateUsItem()->getPosition(), at(512, 50));
        EXPECT_EQ(s->getInfoItem()->getPosition(), at(964, 700));
        EXPECT_FLOAT_EQ(s->getInfoItem()->getScale(), ms);
    }
}

TEST_F(SplashTest, SetUpHidesTheBannerAndLeavesTheMapLevel) {
    // Any value but 0 would do: it lets the check below tell a reset from a number that was 0 all
    // along.
    LevelNumber = 3;
    Splash* s = open();
    EXPECT_EQ(LevelNumber, 0);
    EXPECT_TRUE(AdManage);
    EXPECT_GE(countOf("hideAd"), 1u);
    engine::Node* strip = s->getChildByTag(500);
    ASSERT_NE(strip, nullptr);
    // The strip is found by its tag and then identified by class name, which spares this test its
    // type.
    EXPECT_STREQ(strip->className(), "MyAds");
    EXPECT_EQ(strip->getLocalZOrder(), 105);
    EXPECT_EQ(s->getFeaturedGamePosition(), engine::Vec2(89.5f, 666.5f));
}

// --- nothing answers before the screen is ready ------------------------------------------------------

enum class Input { Back, Play, Sound, MoreGames, RateUs, Info };

struct GateCase {
    const char* name;
    Input input;
    bool duringBar;  // else late in the intro, when every button is already in place
};

// Six inputs, each in both phases. A new input needs two rows here and a case in give().
const GateCase kGateCases[] = {
    {"Back in the bar", Input::Back, true},
    {"Back in the intro", Input::Back, false},
    {"Play in the bar", Input::Play, true},
    {"Play in the intro", Input::Play, false},
    {"Sound in the bar", Input::Sound, true},
    {"Sound in the intro", Input::Sound, false},
    {"more games in the bar", Input::MoreGames, true},
    {"more games in the intro", Input::MoreGames, false},
    {"rate us in the bar", Input::RateUs, true},
    {"rate us in the intro", Input::RateUs, false},
    {"info in the bar", Input::Info, true},
    {"info in the intro", Input::Info, false},
};

// Taps go to the places the buttons have after the intro, also while the bar is still filling.
void give(Input input) {
    switch (input) {
        case Input::Back: testing_support::pressKey(); break;
        case Input::Play: testing_support::tap(kPlayAt); break;
        case Input::Sound: testing_support::tap(kSoundAt); break;
        case Input::MoreGames: testing_support::tap(kMoreGamesAt); break;
        case Input::RateUs: testing_support::tap(kRateUsAt); break;
        case Input::Info: testing_support::tap(kInfoAt); break;
    }
}

TEST_F(SplashTest, BackPlayAndTheMenuDoNothingDuringTheBarAndTheIntro) {
    for (const GateCase& c : kGateCases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Splash* s = open();
        if (c.duringBar) {
            runSeconds(5.0);
        } else {
            runUntilBarFull(s);
            runSeconds(5.2);  // letter 5 is opaque and the buttons have grown, 0.2 s before ready
            // Makes sure that the intro cases meet a finished-looking screen that is not ready, so
            // that readiness is what holds the input back.
            ASSERT_FALSE(s->isReady());
            ASSERT_EQ(s->getLetter(5)->getOpacity(), 255);
        }
        // The music may have started with the screen, so only a change in the number of starts
        // counts as an answer to the input.
        const size_t musicBefore = music_.size();
        give(c.input);
        runSeconds(0.1);
        EXPECT_TRUE(popupsOn(s).empty());
        EXPECT_TRUE(settings()->getBoolForKey("isSound"));
        EXPECT_EQ(timesPlayed("playSound.mp3"), 0u);
        EXPECT_EQ(timesPlayed("particle.mp3"), 0u);
        // Longer than the second between Play and the map. In the intro cases the screen also gets
        // ready during this wait, so an early input that was stored and answered late would be
        // noticed.
        runSeconds(1.5);
        // Nothing else may be in the list, as a first visit asks for no interstitial. The message
        // is put together only when the check fails, so front() is not called on an empty list.
        EXPECT_TRUE(requests().empty()) << requests().front().method;
        EXPECT_EQ(music_.size(), musicBefore);
        EXPECT_EQ(shown(), s);
        EXPECT_FALSE(director()->isInTransition());
        EXPECT_EQ(indexScene, 0);
    }
}

// --- Back ------------------------------------------------------------------------------------------------

TEST_F(SplashTest, BackOpensTheTitleExitPromptAndItsCloseGivesTouchesBack) {
    Splash* s = openReady();
    testing_support::pressKey();
    EXPECT_EQ(timesPlayed("playSound.mp3"), 1u);
    EXPECT_EQ(countOf("isAvailAd"), 1u);
    EXPECT_FALSE(s->isTouchEnabled());
    std::vector<RingAlertExtra*> alerts = popupsOn(s);
    ASSERT_EQ(alerts.size(), 1u);
    RingAlertExtra* prompt = alerts[0];
    EXPECT_EQ(prompt->getMode(), ExtraExitPrompt);
    EXPECT_TRUE(prompt->isTitleForm());
    EXPECT_EQ(prompt->getLocalZOrder(), RingAlertExtra::kPromptDepth);

    testing_support::pressKey();
    EXPECT_EQ(popupsOn(s).size(), 1u) << "Back is off while the prompt is up";
    EXPECT_EQ(countOf("isAvailAd"), 1u);

    runSeconds(1.0);
    const engine::Sprite* no = prompt->getFirstButton();
    // A sprite's position is given in its parent's space, so it is the parent that turns it into a
    // point on the screen.
    tap(no->getParent()->convertToWorldSpace(no->getPosition()));
    runSeconds(0.5);
    EXPECT_TRUE(popupsOn(s).empty());
    EXPECT_EQ(RingIndex, 0) << "the screen took the closed signal";
    EXPECT_TRUE(s->isTouchEnabled());
}

TEST_F(SplashTest, BackNeedsTheMenuOnTheScreenReadyAndTheWholeTitle) {
    struct Case {
        const char* name;
        bool ready;
        bool menuOn;
        uint8_t letterOpacity;
        bool opens;
    };
    // The first row meets all conditions and the others break one each, so a failing row names the
    // condition that is no longer checked.
    const Case cases[] = {
        {"ready", true, true, 255, true},
        {"menu off", true, false, 255, false},
        {"letter 5 not quite opaque", true, true, 254, false},
        {"menu on just before the intro ends", false, true, 255, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Splash* s = open();
        if (c.ready) {
            runUntilReady(s);
        } else {
            runUntilBarFull(s);
            runSeconds(5.2);
            ASSERT_FALSE(s->isReady());
        }
        // The screen switches its menu by itself when it gets ready, so the row's values are set
        // last, just before the key.
        s->TouchStatus(c.menuOn);
        s->getLetter(5)->setOpacity(c.letterOpacity);
        testing_support::pressKey();
        EXPECT_EQ(popupsOn(s).size(), c.opens ? 1u : 0u);
    }
}

// --- visits ----------------------------------------------------------------------------------------------------

TEST_F(SplashTest, VisitsAlternateAndOnlyEveryOtherOneAsksForAnInterstitial) {
    // Running totals, not calls per visit: the second and the fourth visit ask, the first and the
    // third do not.
    const size_t expectedAfterVisit[] = {0, 1, 1, 2};
    for (size_t visit = 0; visit < std::size(expectedAfterVisit); ++visit) {
        SCOPED_TRACE(visit + 1);
        ScreenManager::onSplash();
        runSeconds(1.0);
        ASSERT_NE(shown(), nullptr);
        EXPECT_EQ(countOf("loadChartboost"), expectedAfterVisit[visit]);
        // The index starts at 0, so after the first visit the flag is true and the second visit
        // asks; after the second it is false again.
        EXPECT_EQ(isLoadChartBoost, visit % 2 == 0) << "the next visit is the other kind";
    }
}

// --- rate us ----------------------------------------------------------------------------------------------------

TEST_F(SplashTest, RateUsOpensTheStorePageAndAnswersOncePerDebounce) {
    Splash* s = openReady();
    ASSERT_TRUE(s->isTouchEnabled());

    // Press and release are given apart, so that counting can start at the release, which is what
    // rate us answers to.
    testing_support::touchDown(kRateUsAt);
    runFrames(1);
    testing_support::touchUp(kRateUsAt);
    // Counted from the frame that takes the release.
    const int toPage = runUntil([this] { return countOf("showMoreApps") > 0; }, frames(2.0)) - 1;
    // The page does not open at once but when the debounce time has run out.
    EXPECT_NEAR(toPage, frames(Splash::kRateUsDebounceSeconds), 2);
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_EQ(requests()[0].arg, AppSettings::kAppStorePage);
    EXPECT_EQ(timesPlayed("playSound.mp3"), 1u);
    // Lets the debounce of the first tap pass, so that it cannot swallow a tap of the first gap
    // below.
    runSeconds(1.0);

    struct Gap {
        double seconds;
        size_t pages;
    };
    // The debounce lies between 0.25 and 0.4 s: two taps closer than that open one page, two taps
    // further apart open two.
    for (const Gap& g : {Gap{0.1, 1}, Gap{0.25, 1}, Gap{0.4, 2}}) {
        SCOPED_TRACE(g.seconds);
        calls_.clear();
        tap(kRateUsAt);
        // A tap takes two frames itself, so they are taken off the wait. For a gap of 0.1 s, 4
        // frames run here and 2 in the second tap, 6 from one tap to the next.
        runSeconds(g.seconds - 2 * kFrame);
        tap(kRateUsAt);
        runSeconds(1.0);
        EXPECT_EQ(countOf("showMoreApps"), g.pages);
    }
}

// --- sound -----------------------------------------------------------------------------------------------------------

TEST_F(SplashTest, SetUpFollowsTheSoundSetting) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        TearDown();
        SetUp();
        // SetUp has just switched the sound on, so the case's value has to be written after it and
        // before the screen reads it in open().
        settings()->setBoolForKey("isSound", on);
        Splash* s = open();
        auto* audio = engine::AudioEngine::getInstance();
        EXPECT_EQ(audio->isBackgroundMusicPlaying(), on);
        // With the sound off, effects are silenced by their volume, so the setting shows in the
        // volume and not in whether an effect is asked for.
        EXPECT_FLOAT_EQ(audio->getEffectsVolume(), on ? 1.0f : 0.0f);
        EXPECT_EQ(s->getSoundItem()->getNormalImage()->getFileName(), on ? "BT_Sound.png" : "BT_Mute.png");
    }
}

TEST_F(SplashTest, ReturningWithTheMusicPlayingLeavesItRunning) {
    open();
    ASSERT_EQ(music_.size(), 1u);
    ScreenManager::onSplash();
    runSeconds(1.0);
    // music_ gains an entry for each start, so a second entry would mean that the tune began again
    // from the top.
    EXPECT_EQ(music_.size(), 1u) << "not restarted";
    EXPECT_TRUE(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying());
}

TEST_F(SplashTest, SoundTogglesTheSettingTheMusicAndTheImages) {
    Splash* s = openReady();
    auto* audio = engine::AudioEngine::getInstance();
    // The sound is on at first, so the first tap turns it off; three taps cover both directions
    // and a repeat.
    for (bool expectOn : {false, true, false}) {
        SCOPED_TRACE(expectOn);
        tap(kSoundAt);
        // The default is the opposite of what is expected, so the check fails if the setting was
        // never written.
        EXPECT_EQ(settings()->getBoolForKey("isSound", !expectOn), expectOn);
        EXPECT_EQ(audio->isBackgroundMusicPlaying(), expectOn);
        EXPECT_FLOAT_EQ(audio->getEffectsVolume(), expectOn ? 1.0f : 0.0f);
        const std::string image = expectOn ? "BT_Sound.png" : "BT_Mute.png";
        EXPECT_EQ(s->getSoundItem()->getNormalImage()->getFileName(), image);
        ASSERT_NE(s->getSoundItem()->getSelectedImage(), nullptr);
        // Both images have to change, or the old picture would come back while the item is held
        // down.
        EXPECT_EQ(s->getSoundItem()->getSelectedImage()->getFileName(), image);
        runSeconds(0.5);
    }
    EXPECT_EQ(audio->getBackgroundMusicFile(), "background music.mp3");
    EXPECT_TRUE(audio->isBackgroundMusicLooping());
}

// --- Play
// ---------------------------------------------------------------------------------------------------------------

TEST_F(SplashTest, PlayLeadsToTheMapOneSecondLaterThroughTheHalfSecondFade) {
    for (bool posterWaiting : {false, true}) {
        SCOPED_TRACE(posterWaiting ? "with a poster waiting for its picture" : "no poster");
        TearDown();
        SetUp();
        Splash* s = openReady();
        engine::Layer* poster = nullptr;
        if (posterWaiting) {
            // A bare layer with the poster's tag and depth is enough, since Play finds the poster
            // by its tag.
            poster = engine::Layer::create();
            s->addChild(poster, Splash::kPosterDepth, Splash::kPosterTag);
            AlertIndex = PosterFromFeed;
        }
        tap(kEmptySpot);
        EXPECT_TRUE(s->isTouchEnabled()) << "a tap beside the box does nothing";

        const size_t heartsBefore = s->getPlayBox()->getChildrenCount();
        // Play answers to the press: no release is sent, and all that follows is checked one frame
        // later.
        testing_support::touchDown(kPlayAt);
        runFrames(1);
        EXPECT_FALSE(isSplash);
        EXPECT_FALSE(s->isTouchEnabled());
        EXPECT_EQ(timesPlayed("particle.mp3"), 1u);
        EXPECT_EQ(s->getPlayBox()->getChildrenCount(), heartsBefore + 1) << "hearts on the box";
        // Play takes a waiting poster away together with its alert state, so it cannot come up
        // while the screen is on its way out.
        EXPECT_EQ(s->getChildByTag(Splash::kPosterTag), nullptr);
        EXPECT_EQ(AlertIndex, 0);

        // The router is asked 1 s after the tap; the fade it makes is swapped in on the next frame.
        const int toFade = runUntil([] { return director()->isInTransition(); }, frames(3.0));
        // 60 frames for the second after the tap and one more for the swap, so about 61.
        EXPECT_NEAR(toFade, frames(Splash::kPlayToMapSeconds) + 1, 2);
        auto* fade = dynamic_cast<engine::TransitionFade*>(director()->getRunningScene());
        ASSERT_NE(fade, nullptr);
        EXPECT_FLOAT_EQ(fade->getDuration(), ScreenManager::kLevelMapFadeSeconds);
        EXPECT_EQ(indexScene, 1);
        EXPECT_EQ(LevelNumber, 0);
        EXPECT_EQ(isWebPosterLoaded, PosterIdle);

        // The frame that swapped the fade in was its first.
        const int fadeFrames = runUntil([] { return !director()->isInTransition(); }, frames(3.0)) + 1;
        // About 30 frames for half a second; the 1 added above is the frame already run by the
        // wait for the fade.
        EXPECT_NEAR(fadeFrames, frames(ScreenManager::kLevelMapFadeSeconds), 2);
        EXPECT_TRUE(showsLevelMap());
    }
}

// --- pop-ups and the poster's states
// ------------------------------------------------------------------------------------

TEST_F(SplashTest, APosterOnScreenHoldsTouchesOffUntilItIsDismissed) {
    Splash* s = openReady();
    // Set by hand, as no poster node is needed: the screen goes by this state alone on each frame.
    isWebPosterLoaded = PosterOnScreen;
    runFrames(1);
    EXPECT_FALSE(s->isTouchEnabled());
    s->TouchStatus(true);  // something else turning them on is overruled on the next frame
    runFrames(1);
    EXPECT_FALSE(s->isTouchEnabled());

    // A closing poster reports both ways, through its own state and through the signal on the next
    // line; one frame must take both and leave them cleared.
    isWebPosterLoaded = PosterDismissed;
    RingIndex = PopupClosedSignal;
    runFrames(1);
    EXPECT_TRUE(s->isTouchEnabled());
    EXPECT_EQ(isWebPosterLoaded, PosterIdle);
    EXPECT_EQ(RingIndex, 0);
}

TEST_F(SplashTest, APopUpClosingBeforeTheScreenIsReadyLeavesTouchesOffUntilReady) {
    struct Case {
        const char* name;
        bool duringBar;
    };
    for (const Case& c : {Case{"closed in the bar", true}, Case{"closed in the intro", false}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Splash* s = open();
        if (c.duringBar) {
            // 3 s into a bar of 10 s; the other case stops 2 s into an intro of 5.4 s.
            runSeconds(3.0);
        } else {
            runUntilBarFull(s);
            runSeconds(2.0);
        }
        // A poster that was shown and closed: both signals at once.
        isWebPosterLoaded = PosterDismissed;
        RingIndex = PopupClosedSignal;
        // The signal is taken within these frames, and the touches must be off both before and
        // after that, so each frame is checked.
        for (int i = 0; i < 5; ++i) {
            runFrames(1);
            EXPECT_FALSE(s->isTouchEnabled());
        }
        EXPECT_EQ(RingIndex, 0) << "the signal is taken";
        EXPECT_EQ(isWebPosterLoaded, PosterDismissed) << "kept until the screen is ready";

        runUntilReady(s);
        // The kept poster state is dealt with by a frame that runs when the screen is already
        // ready, hence one more.
        runFrames(1);
        EXPECT_TRUE(s->isTouchEnabled());
        EXPECT_EQ(isWebPosterLoaded, PosterIdle);
    }
}

TEST_F(SplashTest, InfoOpensTheSocialLinksAndTheirCloseGivesTouchesBack) {
    Splash* s = openReady();
    tap(kInfoAt);
    EXPECT_EQ(timesPlayed("playSound.mp3"), 1u);
    EXPECT_FALSE(s->isTouchEnabled());
    std::vector<RingAlertExtra*> alerts = popupsOn(s);
    ASSERT_EQ(alerts.size(), 1u);
    RingAlertExtra* links = alerts[0];
    EXPECT_EQ(links->getMode(), ExtraSocialLinks);
    EXPECT_EQ(links->getLocalZOrder(), RingAlertExtra::kSocialLinksDepth);

    runSeconds(1.5);
    const engine::Sprite* close = links->getFirstButton();
    // As with the exit prompt, the parent turns the button's position into a screen point.
    tap(close->getParent()->convertToWorldSpace(close->getPosition()));
    runSeconds(2.5);
    EXPECT_TRUE(popupsOn(s).empty());
    EXPECT_TRUE(s->isTouchEnabled());
    EXPECT_EQ(RingIndex, 0);
}

// --- more games
// --------------------------------------------------------------------------------------------------------------

TEST_F(SplashTest, MoreGamesOpensTheDeveloperPageUnlessOfflineWithTheGridSwitchOn) {
    struct Case {
        const char* name;
        int gridSwitch;
        bool online;
        int feedBytes;  // -1: no stored feed
        int allIconsLoaded;
        bool opensPage;
    };
    // No row meets all conditions for the grid: the last has a feed of 16 bytes, just over the
    // limit, but lacks icons. That is why isLoadMoreGames must stay false throughout.
    const Case cases[] = {
        {"grid switch off", 0, false, -1, 0, true},
        {"offline", 1, false, 100, 1, false},
        {"online, no stored feed", 1, true, -1, 1, true},
        {"online, 15-byte feed counts as empty", 1, true, 15, 1, true},
        {"online, feed but icons not all loaded", 1, true, 16, 0, true},
    };
    // One screen serves all rows, opened while offline. What a row depends on, the records, the
    // switches and the stored feed, therefore has to be set anew at the start of each.
    Splash* s = openReady();
    auto& files = engine::FileUtils::getInstance();
    const std::string feed = files.getWritablePath() + "moregame.json";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls_.clear();
        effects_.clear();
        isPlayGoogleAccountIndex = c.gridSwitch;
        online_ = c.online;
        isLoadedAllImageFromServer = c.allIconsLoaded;
        // A feed written for an earlier row would still be there; removing a file that does not
        // exist does no harm.
        std::filesystem::remove(feed);
        if (c.feedBytes >= 0) {
            // Only the size counts in these rows, so the content need not be valid JSON.
            ASSERT_TRUE(files.writeStringToFile(std::string(c.feedBytes, 'x'), feed));
        }

        tap(kMoreGamesAt);
        runSeconds(0.5);
        EXPECT_EQ(timesPlayed("playSound.mp3"), 1u);
        std::vector<HostCall> asked = requests();
        // Checked before asked[0] is read, and fatal, so a missing request ends the test instead
        // of reading past the end.
        ASSERT_EQ(asked.size(), c.opensPage ? 1u : 0u);
        if (c.opensPage) {
            EXPECT_EQ(asked[0].method, "showMoreApps");
            EXPECT_EQ(asked[0].arg, AppSettings::kDeveloperStorePage);
        }
        // Neither the store page nor the refusal when offline puts anything over the title, so the
        // touches stay on and the next row can tap again.
        EXPECT_TRUE(s->isTouchEnabled());
        EXPECT_FALSE(isLoadMoreGames);
    }
}

}  // namespace
