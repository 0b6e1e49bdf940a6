// The exit prompt in both forms, the rewarded-video offer and the social-links panel.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "engine/services/OpenURL.h"
#include "popups/PopupTestFixture.h"

namespace popups_test {
namespace {

engine::Director* director() { return engine::Director::getInstance(); }

// --- exit prompt ----------------------------------------------------------------------------

enum class Outcome { Closes, Quits, InterstitialThenQuit, LevelMap, RateUs };

using ButtonOf = engine::Sprite* (RingAlertExtra::*)() const;

// One tap on the exit prompt. The button is held as a pointer to a getter because the sprite
// exists only once the prompt is open; the test resolves it then.
struct ExitCase {
    const char* name;
    int indexScene;
    ButtonOf button;
    bool interstitialReady;
    Outcome outcome;
    // An oversized image laid over the later buttons shows which button is tested first.
    const char* bigImage = nullptr;
    int bigWidth = 0, bigHeight = 0;
};

// An indexScene of 0 gives the title form with No and Yes, and 1 gives the level form with close,
// Not now and Rate us. The rows with an image check hit order: in "title: No before Yes" the tap
// lands on the centre of Yes, but a No picture of 600 by 300 covers that point, so the expected
// outcome is Closes.
const ExitCase kExitCases[] = {
    {"title No", 0, &RingAlertExtra::getFirstButton, false, Outcome::Closes},
    {"title Yes, no interstitial", 0, &RingAlertExtra::getSecondButton, false, Outcome::Quits},
    {"title Yes, interstitial ready", 0, &RingAlertExtra::getSecondButton, true, Outcome::InterstitialThenQuit},
    {"level close", 1, &RingAlertExtra::getFirstButton, false, Outcome::Closes},
    {"level Not now", 1, &RingAlertExtra::getSecondButton, false, Outcome::LevelMap},
    {"level Rate us", 1, &RingAlertExtra::getRateUsButton, false, Outcome::RateUs},
    {"title: No before Yes", 0, &RingAlertExtra::getSecondButton, false, Outcome::Closes, "BT_No.png", 600, 300},
    {"level: close before Not now", 1, &RingAlertExtra::getSecondButton, false, Outcome::Closes, "web_close.png",
     1000, 600},
    {"level: close before Rate us", 1, &RingAlertExtra::getRateUsButton, false, Outcome::Closes, "web_close.png",
     1000, 600},
    {"level: Not now before Rate us", 1, &RingAlertExtra::getRateUsButton, false, Outcome::LevelMap,
     "BT_Not-now.png", 600, 300},
};

class ExitPromptTest : public PopupTest {};

TEST_F(ExitPromptTest, EachButtonActsAndTheFirstHitWins) {
    for (const ExitCase& c : kExitCases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // The picture must be in place before the prompt opens and builds its sprites from it.
        if (c.bigImage) writeImage(c.bigImage, c.bigWidth, c.bigHeight);
        indexScene = c.indexScene;
        isAvail = c.interstitialReady;
        RingAlertExtra* alert = open(ExtraExitPrompt);
        ASSERT_EQ(alert->isTitleForm(), c.indexScene == 0);
        // Lets the opening pop finish, so that the button's centre is taken at its resting place.
        runSeconds(1.0);
        engine::Sprite* button = (alert->*c.button)();
        ASSERT_NE(button, nullptr);
        // A sound still looping from the scene below, and a paused director: the answers
        // that leave silence the one, the answers that carry on resume the other.
        const unsigned int loop = engine::AudioEngine::getInstance()->playEffect("pop_up_close.mp3", true);
        director()->pause();
        tap(centreOf(button));
        const bool carriesOn = c.outcome == Outcome::Closes || c.outcome == Outcome::LevelMap;
        // Quitting ends the director, so whether it is paused is left unchecked for that outcome.
        if (c.outcome != Outcome::Quits) {
            EXPECT_EQ(director()->isPaused(), !carriesOn);
        }
        // Yes with an interstitial and Rate us leave the director paused. Resuming it here lets
        // the next half second run alike for every row, long enough for the quarter-second close.
        director()->resume();
        runSeconds(0.5);

        EXPECT_EQ(timesPlayed("playSound.mp3"), 1u);
        // Leaving for the map or quitting stops the looping effect, whereas closing the prompt or
        // opening the store page lets it play on.
        const bool silences = c.outcome == Outcome::Quits || c.outcome == Outcome::InterstitialThenQuit ||
                              c.outcome == Outcome::LevelMap;
        EXPECT_EQ(engine::AudioEngine::getInstance()->isEffectLive(loop), !silences);
        // The click must not be among the stopped effects: if it were started before the scene is
        // silenced, the player would not hear it.
        EXPECT_EQ(std::count(stopped_.begin(), stopped_.end(), "playSound.mp3"), 0) << "the click comes after";
        const bool closed = c.outcome == Outcome::Closes || c.outcome == Outcome::LevelMap;
        // On the way to the level map the map itself takes the closed signal.
        if (c.outcome != Outcome::LevelMap) {
            EXPECT_EQ(RingIndex, closed ? PopupClosedSignal : 0);
        }
        // Quitting, waiting for the interstitial and Rate us all leave the prompt attached to its
        // opener; just the two closing outcomes remove it.
        EXPECT_EQ(isOpen(alert), !closed);
        // Rate us keeps the mode because the prompt goes on taking taps. The other answers clear
        // it to 0, even the ones that leave the prompt on screen.
        EXPECT_EQ(AlertIndexEx, c.outcome == Outcome::RateUs ? ExtraExitPrompt : 0);
        EXPECT_EQ(director()->hasEnded(), c.outcome == Outcome::Quits);
        EXPECT_EQ(showsDestination("LevelSelect"), c.outcome == Outcome::LevelMap);
        if (c.outcome != Outcome::LevelMap) {
            EXPECT_EQ(director()->getRunningScene(), scene_);
        }
        // The level map asks for an interstitial on every visit.
        const bool interstitial = c.outcome == Outcome::InterstitialThenQuit || c.outcome == Outcome::LevelMap;
        // The count for the level map comes from the map's own request after the change, not from
        // the tapped button.
        EXPECT_EQ(countOf("loadAdmob"), interstitial ? 1u : 0u);
        EXPECT_EQ(countOf("showMoreApps"), c.outcome == Outcome::RateUs ? 1u : 0u);
        if (c.outcome == Outcome::InterstitialThenQuit) {
            EXPECT_FALSE(isAvail) << "used up";
        }
        if (c.outcome == Outcome::RateUs) {
            EXPECT_EQ(callsOf("showMoreApps")[0].arg, AppSettings::kAppStorePage);
        }
    }
}

TEST_F(ExitPromptTest, NoClosesAQuarterSecondAfterATapDuringThePop) {
    indexScene = 0;
    RingAlertExtra* alert = open(ExtraExitPrompt);
    runFrames(1);  // the panel is still popping: taps count already
    testing_support::touchDown(centreOf(alert->getFirstButton()));
    runFrames(1);
    // The tap acts on the press, without waiting for a release. It clears the mode at once, while
    // RingIndex stays 0 until the delayed close, so code that watches these globals sees the two
    // changes at different times.
    EXPECT_EQ(AlertIndexEx, 0) << "cleared at the tap";
    EXPECT_EQ(RingIndex, 0);
    const int closedAt = framesUntil([] { return RingIndex == PopupClosedSignal; }, frames(1.0));
    // A quarter second is 15 frames, and two frames of slack are allowed. If the signal failed to
    // come within 60 frames, the helper would return -1, which also falls outside the range.
    EXPECT_NEAR(closedAt, frames(0.25), 2);
    EXPECT_FALSE(isOpen(alert));
}

TEST_F(ExitPromptTest, TitleYesSendsCloseAppBeforeAskingForTheInterstitial) {
    indexScene = 0;
    isAvail = true;
    RingAlertExtra* alert = open(ExtraExitPrompt);
    runSeconds(1.0);
    tap(centreOf(alert->getSecondButton()));
    // The size is checked fatally before the calls are indexed. The order matters: the host must
    // have received "closeApp" by the time it is asked for the interstitial.
    ASSERT_EQ(calls_.size(), 2u);
    EXPECT_EQ(calls_[0].method, "setValueForCheckScreen");
    EXPECT_EQ(calls_[0].arg, "closeApp");
    EXPECT_EQ(calls_[1].method, "loadAdmob");
    runSeconds(2.0);
    EXPECT_TRUE(isOpen(alert)) << "the prompt stays up while the host shows the interstitial";
    EXPECT_FALSE(director()->hasEnded());
}

TEST_F(ExitPromptTest, NotNowMovesThePromptAwayAndStillSignals) {
    indexScene = 1;
    RingAlertExtra* alert = open(ExtraExitPrompt);
    runSeconds(1.0);
    testing_support::touchDown(centreOf(alert->getSecondButton()));
    runFrames(1);
    // The prompt is moved far off screen instead of being removed, so it disappears at once but
    // stays in the tree, where its delayed close can still run and raise the signal.
    EXPECT_EQ(alert->getPosition(), engine::Vec2(50000, 50000));
    EXPECT_EQ(AlertIndexEx, 0);
    runFrames(1);
    // The transition is checked in the second frame after the press, once the tap has cleared the
    // mode and moved the prompt.
    EXPECT_TRUE(director()->isInTransition());
    // The map that fades in takes the signal in the frame it is raised, so watch the
    // pop-up leave instead: it signals and removes itself in one step.
    const int closedAt = framesUntil([&] { return !isOpen(alert); }, frames(1.0));
    // Counting starts after two frames have already run since the press, so one is added before
    // comparing with the 15 frames of a quarter second; the tolerance takes up the rest.
    EXPECT_NEAR(closedAt + 1, frames(0.25), 2) << "the old scene still runs while it fades out";
    EXPECT_FALSE(isOpen(alert));
    runSeconds(1.0);
    EXPECT_FALSE(director()->isInTransition());
    EXPECT_TRUE(showsDestination("LevelSelect"));
    // These are the values that tag 0 gives in the loading screen's routing table: the level map
    // sets indexScene to 1 and LevelNumber to 0.
    EXPECT_EQ(indexScene, 1);
    EXPECT_EQ(LevelNumber, 0);
}

// Two taps in a row must give two host calls, which shows that Rate us neither turns touches off
// nor uses the button up. The close button then still works as usual.
TEST_F(ExitPromptTest, RateUsKeepsThePromptAndTakesMoreTaps) {
    indexScene = 1;
    RingAlertExtra* alert = open(ExtraExitPrompt);
    runSeconds(1.0);
    tap(centreOf(alert->getRateUsButton()));
    tap(centreOf(alert->getRateUsButton()));
    EXPECT_EQ(countOf("showMoreApps"), 2u);
    tap(centreOf(alert->getFirstButton()));
    runSeconds(0.5);
    EXPECT_FALSE(isOpen(alert));
    EXPECT_EQ(RingIndex, PopupClosedSignal);
}

TEST_F(ExitPromptTest, DebugLinesOfSetUpAndOfADrag) {
    std::vector<std::string> lines;
    engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
    indexScene = 1;
    open(ExtraExitPrompt);
    const auto first = std::find(lines.begin(), lines.end(), "ex-init1");
    ASSERT_NE(first, lines.end());
    // The search starts at the first line found, so the test fails if "ex-init2" was logged before
    // "ex-init1" and not after it.
    EXPECT_NE(std::find(first, lines.end(), "ex-init2"), lines.end()) << "after the first";
    // Drops the set-up lines so that the search below sees what the drag logged. The expected text
    // carries the point moved to, (30, 40), and not the point first touched, (20, 20).
    lines.clear();
    testing_support::touchDown(engine::Vec2(20, 20));
    runFrames(1);
    testing_support::touchMove(engine::Vec2(30, 40));
    runFrames(1);
    testing_support::touchUp(engine::Vec2(30, 40));
    runFrames(1);
    engine::setLogSink(nullptr);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "nodeTruck: X= 30.000000  and  Y=40.000000"), lines.end());
}

// --- rewarded-video offer ------------------------------------------------------------------------

class VideoOfferTest : public PopupTest {};

TEST_F(VideoOfferTest, BothAnswersCloseAfterAQuarterSecondOnlyYesAsksForTheVideo) {
    struct Answer {
        const char* name;
        bool yes;
    };
    // Both answers run through the same steps on a fresh fixture; the flag picks the menu item and
    // the expectations that differ.
    for (const Answer& a : {Answer{"Yes", true}, Answer{"No", false}}) {
        SCOPED_TRACE(a.name);
        TearDown();
        SetUp();
        // A value other than 0, so that the check at the end can tell an untouched item from one
        // reset to 0.
        requestVideoItemIndex = 2;
        RingAlertExtra* alert = open(ExtraVideoOffer);
        EXPECT_EQ(alert->getTag(), 999);
        runSeconds(1.0);
        engine::MenuItemImage* item = a.yes ? alert->getYesItem() : alert->getNoItem();
        const unsigned int loop = engine::AudioEngine::getInstance()->playEffect("pop_up_close.mp3", true);
        // Pausing first makes the difference visible: No has to resume the director itself, while
        // Yes leaves it paused as the video is requested.
        director()->pause();
        std::vector<std::string> lines;
        engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
        testing_support::touchDown(centreOf(item));
        runFrames(1);
        testing_support::touchUp(centreOf(item));
        runFrames(1);
        // The sink is cleared within the same pass because it refers to lines, which is destroyed
        // when the pass ends.
        engine::setLogSink(nullptr);
        EXPECT_EQ(director()->isPaused(), a.yes) << "only No resumes the director";
        EXPECT_EQ(engine::AudioEngine::getInstance()->isEffectLive(loop), !a.yes) << "Yes silences the scene";
        EXPECT_EQ(std::count(stopped_.begin(), stopped_.end(), "playSound.mp3"), 0) << "the click comes after";
        // Yes leaves the director paused, so the test resumes it before timing the close. Both
        // answers then take the same 15 frames, give or take two.
        director()->resume();
        EXPECT_EQ(AlertIndexEx, 0);
        EXPECT_NE(std::find(lines.begin(), lines.end(), a.yes ? "VideiAdTapYes" : "VideiAdTapNo"), lines.end());
        EXPECT_EQ(countOf("loadAdcolony_Reward"), a.yes ? 1u : 0u);
        EXPECT_EQ(timesPlayed("playSound.mp3"), 1u);
        const int closedAt = framesUntil([] { return RingIndex == PopupClosedSignal; }, frames(1.0));
        EXPECT_NEAR(closedAt, frames(0.25), 2);
        EXPECT_FALSE(isOpen(alert));
        EXPECT_EQ(requestVideoItemIndex, 2) << "the item stays for the reward to find";
    }
}

TEST_F(VideoOfferTest, ButtonsPopInAndThePanelTakesNoTaps) {
    RingAlertExtra* alert = open(ExtraVideoOffer);
    // Panel and menu start at scale zero. The menu overshoots to about 1.1 at 0.2 s and has
    // settled at 1 by 0.5 s, so positions are measured after that.
    EXPECT_FLOAT_EQ(alert->getPanel()->getScaleX(), 0.0f);
    EXPECT_FLOAT_EQ(alert->getMenu()->getScaleX(), 0.0f);
    runSeconds(0.2);
    EXPECT_NEAR(alert->getMenu()->getScaleX(), 1.1f, 0.01f);
    runSeconds(0.3);
    EXPECT_FLOAT_EQ(alert->getMenu()->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(alert->getPanel()->getScaleX(), 1.0f);
    const engine::Vec2 yes = centreOf(alert->getYesItem());
    EXPECT_NEAR(yes.x, 440.0f, 0.5f);
    EXPECT_NEAR(yes.y, 260.0f, 0.5f);

    // A tap on the panel's centre must neither close the offer nor change the mode. The empty list
    // of played sounds also shows that opening this pop-up makes no sound, unlike the social
    // panel.
    tap(centreOf(alert->getPanel()));
    runSeconds(1.0);
    EXPECT_TRUE(isOpen(alert));
    EXPECT_EQ(AlertIndexEx, ExtraVideoOffer);
    EXPECT_TRUE(played_.empty());
}

// --- social links ----------------------------------------------------------------------------------

class SocialLinksTest : public PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        // Records the address in place of opening a page, and returns true to report success to
        // the engine.
        engine::setURLOpenHandler([this](const std::string& url) {
            pages_.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        // The handler captures this fixture, so it is removed before the rest of the tear-down and
        // cannot be called on a fixture that has gone.
        engine::setURLOpenHandler(nullptr);
        PopupTest::TearDown();
    }
    std::vector<std::string> pages_;
};

TEST_F(SocialLinksTest, EachIconOpensItsPageAndThePanelStays) {
    // The order must match the icon indexes: getLinkIcon(0) opens the first page here and
    // getLinkIcon(3) the last.
    const char* const pages[] = {AppSettings::kFacebookPage, AppSettings::kTwitterPage, AppSettings::kYouTubePage,
                                 AppSettings::kPrivacyPolicyPage};
    RingAlertExtra* alert = open(ExtraSocialLinks);
    runSeconds(1.5);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        pages_.clear();
        tap(centreOf(alert->getLinkIcon(i)));
        // One second outlasts a whole link tap: the page opens after 0.5 s and touches return 0.25
        // s later. With a shorter wait the next icon could be tapped while touches are still off.
        runSeconds(1.0);
        ASSERT_EQ(pages_.size(), 1u);
        EXPECT_EQ(pages_[0], pages[i]);
        EXPECT_TRUE(isOpen(alert));
        EXPECT_TRUE(alert->isTouchEnabled());
    }
    EXPECT_EQ(RingIndex, 0);
    EXPECT_EQ(countOf("showMoreApps"), 0u) << "pages open through the engine, not the host";
}

TEST_F(SocialLinksTest, PrivacyIconBlinksFromTheStart) {
    RingAlertExtra* alert = open(ExtraSocialLinks);
    const engine::Node* icon = alert->getLinkIcon(3);
    // The blinking is done by the icon's one child, so the icon itself stays visible and can be
    // tapped.
    ASSERT_EQ(icon->getChildrenCount(), 1u);
    const engine::Node* blinker = icon->getChildren().front();
    // Hidden 0.2 s, shown 0.2 s, over and over.
    double now = 0.0;
    // The sample times fall in the middle of the 0.2 s phases, clear of the moments of change. One
    // cycle lasts 0.4 s, so 2.5 s is six cycles plus 0.1 s, and the child is hidden again, which
    // proves that the blinking repeats.
    for (const auto& [at, shown] : {std::pair{0.1, false}, {0.3, true}, {0.5, false}, {0.7, true}, {2.5, false}}) {
        SCOPED_TRACE(at);
        // The times are counted from the opening, so the loop advances by the difference from the
        // previous sample.
        runSeconds(at - now);
        now = at;
        EXPECT_EQ(blinker->isVisible(), shown);
    }
}

TEST_F(SocialLinksTest, TapsAreRefusedWhileThePanelMoves) {
    RingAlertExtra* alert = open(ExtraSocialLinks);
    EXPECT_EQ(timesPlayed("popup_open.mp3"), 1u);
    runSeconds(1.0);
    tap(centreOf(alert->getLinkIcon(0)));
    tap(centreOf(alert->getFirstButton()));
    // An accepted link opens its page after 0.5 s, so waiting 0.6 s shows that the tap was refused
    // and not merely delayed. The missing click sound shows the same for the close button.
    runSeconds(0.6);
    EXPECT_TRUE(pages_.empty());
    EXPECT_EQ(timesPlayed("playSound.mp3"), 0u);
    EXPECT_TRUE(isOpen(alert));

    // 1.3 s have passed: the panel is still and answers.
    tap(centreOf(alert->getLinkIcon(0)));
    runSeconds(1.0);
    EXPECT_EQ(pages_.size(), 1u);
}

TEST_F(SocialLinksTest, LinkTurnsTouchesOffUntilAQuarterSecondAfterThePageOpens) {
    RingAlertExtra* alert = open(ExtraSocialLinks);
    runSeconds(1.5);
    testing_support::touchDown(centreOf(alert->getLinkIcon(2)));
    runFrames(1);
    EXPECT_FALSE(alert->isTouchEnabled());
    const int openedAt = framesUntil([&] { return !pages_.empty(); }, frames(2.0));
    // Half a second is 30 frames. The second count begins when the page opens, so the 15 frames to
    // the return of touches are measured from there and not from the tap.
    EXPECT_NEAR(openedAt, frames(0.5), 2);
    const int restoredAt = framesUntil([&] { return alert->isTouchEnabled(); }, frames(2.0));
    EXPECT_NEAR(restoredAt, frames(0.25), 2);
}

TEST_F(SocialLinksTest, CloseSignalsAfterItsAnimationAndKeepsTheMode) {
    RingAlertExtra* alert = open(ExtraSocialLinks);
    runSeconds(1.5);
    testing_support::touchDown(centreOf(alert->getFirstButton()));
    runFrames(1);
    testing_support::touchUp(centreOf(alert->getFirstButton()));
    EXPECT_FALSE(alert->isTouchEnabled());
    // Two guards are told apart here: the close tap turns touches off, and a panel in motion
    // refuses links by itself. Forcing touches on leaves the second guard alone to reject the tap;
    // they are turned off again before the close is timed.
    alert->TouchStatus(true);  // even with touches forced on, a moving panel refuses the links
    tap(centreOf(alert->getLinkIcon(1)));
    alert->TouchStatus(false);
    const int closedAt = framesUntil([] { return RingIndex == PopupClosedSignal; }, frames(3.0));
    // The closing animation takes 1.9 s, which is 114 frames. Adding 2 makes up for frames spent
    // on the taps before the counting began.
    EXPECT_NEAR(closedAt + 2, frames(1.9), 2);
    EXPECT_FALSE(isOpen(alert));
    EXPECT_EQ(AlertIndexEx, ExtraSocialLinks) << "only the exit prompt and the video offer clear the mode";
    EXPECT_TRUE(pages_.empty());
    // The panel has faded out completely by the end. It can still be read after the close because
    // open() keeps a reference to the pop-up.
    EXPECT_EQ(alert->getPanel()->getOpacity(), 0);
}

}  // namespace
}  // namespace popups_test
