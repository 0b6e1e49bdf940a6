// The bottle moulding scene: the selection and its video-locked bottles, the
// guards while it is open, three moulding cycles on the belt, and the
// level-complete pop-up after the third bottle.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/HostEntryPoints.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "levels/recycling/PlasticItemMaking.h"
#include "levels/recycling/PlasticTestFixture.h"

namespace levels_test {
namespace {

using engine::Sprite;
using engine::Vec2;
using testing_support::runUntil;

const PlasticArt kMouldingArt[] = {
    {"bottle_selection_alert.png", 700, 450},
    {"bottle_base.png", 120, 120},
    {"video_btn.png", 40, 30},
    {"plastic_screen3_fillmachine_back.png", 300, 250},
    {"plastic_screen3_fillmachine_front.png", 1034, 150},
    {"switch_on.png", 60, 70},
    {"screen3_mould_left1.png", 200, 260},
    {"screen3_mould_right1.png", 200, 260},
    {"scroll_2.png", 1024, 20},
    {"scroll_6.png", 1024, 20},
    {"scroll_4.png", 1024, 20},
    {"Alert_video_ad.png", 500, 350},
    {"BT_Yes.png", 100, 60},
    {"BT_No.png", 100, 60},
};

// Takes the moulding scene from the open selection, through the choice of a bottle, to whole
// cycles on the belt. Bottles are numbered from 1 as in the layer, while the arrays in parts()
// start at 0.
class PlasticItemMakingTest : public PlasticTest<PlasticItemMaking> {
protected:
    void SetUp() override {
        PlasticTest::SetUp();
        // A fatal failure in the base set-up returns from that function alone, so it has to be
        // checked here before more is written.
        if (HasFatalFailure()) return;
        for (const PlasticArt& a : kMouldingArt) writeImage(a.file, a.width, a.height);
        writeSounds(std::vector<const char*>{"pour1.mp3", "popup_open.mp3"});
        // Registers the host call that asks for a video, so a test can count it; the grant is sent
        // separately by grantVideo().
        addHostVoid("loadAdcolony_Reward");
    }
    const PlasticItemMaking::Parts& parts() const { return layer_->parts(); }

    void toSelection(const engine::Size& screen = engine::Size(1024, 768)) {
        start(screen);
        waitForTouches(60);
    }
    void tapBottle(int i) { tapAt(centre(parts().bottleBases[i - 1])); }
    /// Answers the open video offer once it has popped in.
    void answerOffer(bool yes) {
        RingAlertExtra* offer = popup(ExtraVideoOffer);
        ASSERT_NE(offer, nullptr);
        runSeconds(0.5);
        engine::MenuItemImage* item = yes ? offer->getYesItem() : offer->getNoItem();
        // The item's position is relative to its menu, so the parent converts it to the world
        // point that the tap needs.
        tapAt(item->getParent()->convertToWorldSpace(item->getPosition()));
        runSeconds(0.3);
    }
    static void grantVideo() {
        // Calls the host's entry point directly, as when a video has been watched; the frame after
        // it lets the layer act on the grant.
        Java_com_holvenart_pellowick_AppActivity_myCppFunction(nullptr, nullptr);
        runFrames(1);
    }
    /// From the selection: bottle chosen, moulds closed, switch armed.
    void toFirstCycle(int bottle = 2) {
        toSelection();
        tapBottle(bottle);
        runUntil([this] { return layer_->getToolStep() == 2 && layer_->isTouchEnabled(); }, 60 * 3);
    }
    void tapSwitch() { tapAt(centre(parts().switchSprite)); }
    /// One whole cycle from the armed switch to the bottle leaving the belt.
    void mould() {
        tapSwitch();
        // The first tap has already switched the touches off, so this waits for the re-arming
        // about 6.15 s later, within the 8 s limit.
        runUntil([this] { return layer_->isTouchEnabled(); }, 60 * 8);
        tapSwitch();
        // The count is read before the wait, so the same helper serves any of the three cycles.
        const int made = layer_->getMadeCount();
        runUntil([&] { return layer_->getMadeCount() > made; }, 60 * 20);
    }
    // Takes the video item, not the bottle: bottles 1, 3 and 5 are items 1, 2 and 3. It reads the
    // stored key itself, apart from the layer's own isLocked().
    static bool lockedKey(int item) {
        return !engine::UserDefault::getInstance()->getBoolForKey("V4VC_PlayVideo" + std::to_string(item));
    }
};

TEST_F(PlasticItemMakingTest, TheSelectionOpensFromSetUpWithTheBasesAnchoredToThePanel) {
    for (const engine::Size screen : kScreens) {
        SCOPED_TRACE(testing::Message() << screen.width << "x" << screen.height);
        start(screen);
        const float sx = screen.width / 1024, sy = screen.height / 768, ms = std::min(sx, sy);
        // Panel parts follow this shift and ms, while bottleStart() follows sx. At 2048 x 768 the
        // shift is 512, so the first base sits at x = 512 + 354 = 866, but bottle 5 starts at 489
        // * 2 = 978.
        const float shift = (sx - ms) * 512;
        EXPECT_FLOAT_EQ(layer_->getMachineShift(), shift);
        EXPECT_FLOAT_EQ(parts().selection->getScale(), 0.0f);
        EXPECT_EQ(parts().selection->getTag(), 1);
        EXPECT_EQ(parts().selection->getLocalZOrder(), 31);
        EXPECT_EQ(parts().bottleBases[0]->getPosition(), Vec2(shift + 354 * ms, 447 * sy));
        EXPECT_EQ(parts().bottleBases[4]->getPosition(), Vec2(shift + 591 * ms, 312 * sy));
        EXPECT_EQ(layer_->bottleStart(5), Vec2(489 * sx, 248 * sy));
        EXPECT_EQ(popup(ExtraStoryIntro), nullptr);
        const int open = waitForTouches(60);
        EXPECT_NEAR(open, 30 + 9, 3) << "scale to 1 in 0.5 s, touches 0.15 s later";
        EXPECT_FLOAT_EQ(parts().selection->getScale(), 1.0f);
    }
}

TEST_F(PlasticItemMakingTest, LockedBottlesOpenTheOfferEachTimeOpenOnesAreChosenAtOnce) {
    struct Case {
        int bottle;
        bool offer;
    };
    const Case cases[] = {{1, true}, {3, true}, {5, true}, {2, false}, {4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bottle);
        toSelection();
        // A locked bottle is tried twice, to show that declining leaves the offer ready to open
        // again; an open one is chosen by its first tap and leaves the loop.
        for (int attempt = 0; attempt < (c.offer ? 2 : 1); ++attempt) {
            tapBottle(c.bottle);
            if (!c.offer) break;
            ASSERT_EQ(popupCount(ExtraVideoOffer), 1);
            EXPECT_EQ(requestVideoItemIndex, PlasticItemMaking::videoItemOf(c.bottle));
            EXPECT_FALSE(layer_->isTouchEnabled()) << "the offer holds the touches";
            // A tap behind the offer neither stacks a second one nor chooses a bottle.
            tapBottle(2);
            EXPECT_EQ(popupCount(ExtraVideoOffer), 1);
            EXPECT_EQ(parts().selection->getTag(), 1);
            answerOffer(false);
            EXPECT_EQ(popupCount(ExtraVideoOffer), 0);
            EXPECT_TRUE(layer_->isTouchEnabled());
            EXPECT_EQ(layer_->getToolStep(), 1) << "a closed offer brings no moulds";
        }
        // Tag 1 means the selection is still open, 10 that a bottle has been chosen.
        EXPECT_EQ(parts().selection->getTag(), c.offer ? 1 : 10);
        if (!c.offer) {
            EXPECT_EQ(layer_->getChosenBottle(), c.bottle);
            runSeconds(0.6);
            EXPECT_EQ(layer_->getToolStep(), 2);
            EXPECT_EQ(parts().product->getFileName(), "screen3_bottle_use" + std::to_string(c.bottle) + ".png");
        }
    }
}

TEST_F(PlasticItemMakingTest, AGrantUnlocksTheBottleAskedForAndLastsAcrossRuns) {
    toSelection();
    tapBottle(3);
    answerOffer(true);
    EXPECT_EQ(countOf("loadAdcolony_Reward"), 1u);
    // Before the grant arrives the player asks for another bottle's video.
    tapBottle(5);
    ASSERT_EQ(popupCount(ExtraVideoOffer), 1);
    grantVideo();
    EXPECT_FALSE(lockedKey(2)) << "the video was asked for bottle 3 (item 2)";
    EXPECT_TRUE(lockedKey(3));
    // Badges are indexed by item less one: [1] belongs to bottle 3 and [2] to bottle 5.
    EXPECT_FALSE(parts().videoBadges[1]->isVisible());
    EXPECT_TRUE(parts().videoBadges[2]->isVisible());
    answerOffer(false);

    engine::UserDefault::getInstance()->reload();
    EXPECT_FALSE(PlasticItemMaking::isLocked(3)) << "the unlock is kept in the settings";
    // Builds the scene afresh, so the hidden badge and the direct choice below can come from
    // nothing but the stored key.
    start();
    waitForTouches(60);
    runFrames(1);
    EXPECT_FALSE(parts().videoBadges[1]->isVisible());
    tapBottle(3);
    EXPECT_EQ(popupCount(ExtraVideoOffer), 0);
    EXPECT_EQ(layer_->getChosenBottle(), 3);
}

// Yes merely asks for the video. Without a grant the key stays unset, and the next tap has to
// bring the offer back.
TEST_F(PlasticItemMakingTest, ADeclinedVideoLeavesTheBottleLocked) {
    toSelection();
    tapBottle(1);
    answerOffer(true);
    // The host answers "No Ad to show" and never grants.
    runSeconds(2.0);
    EXPECT_TRUE(PlasticItemMaking::isLocked(1));
    tapBottle(1);
    EXPECT_EQ(popupCount(ExtraVideoOffer), 1);
}

TEST_F(PlasticItemMakingTest, MenuAndMoreGamesAreInertWhileTheSelectionIsOpenButBackPrompts) {
    toSelection();
    // Clears the log so that a click sound from either button would show up in the count below.
    played_.clear();
    tapAt(centre(layer_->getMenuButton()));
    tapAt(centre(layer_->getMoreButton()));
    EXPECT_EQ(timesPlayed("playSound.mp3"), 0u);
    EXPECT_FALSE(layer_->isMenuOpen());
    EXPECT_EQ(countCalls("showMoreApps"), 0u);
    testing_support::pressKey();
    ASSERT_EQ(popupCount(ExtraExitPrompt), 1);
    RingIndex = PopupClosedSignal;
    runFrames(2);
    EXPECT_EQ(layer_->getToolStep(), 1) << "a closed prompt brings no moulds";
    EXPECT_EQ(parts().selection->getTag(), 1);
}

TEST_F(PlasticItemMakingTest, TheSecondTapStopsThePourBeforeItsClick) {
    toFirstCycle();
    tapSwitch();
    EXPECT_FALSE(layer_->isTouchEnabled());
    runSeconds(1.1);
    EXPECT_TRUE(parts().liquid->isVisible());
    EXPECT_EQ(timesPlayed("pour1.mp3"), 1u);
    const int armed = waitForTouches(60 * 6);
    // The pour starts about 1 s after the tap. Re-arming 5 s later plus 0.15 s for the touches
    // makes 369 frames from the tap, of which 66 have run already, leaving 303.
    EXPECT_NEAR(armed, 303, 3) << "re-armed 5 s after the pour starts, touches 0.15 s later";
    played_.clear();
    stopped_.clear();
    // Order matters in this tap: the pour is stopped first and the click played after it, since
    // stopping the effects later would cut the click off too.
    tapSwitch();
    EXPECT_FALSE(parts().liquid->isVisible());
    EXPECT_EQ(timesPlayed("playSound.mp3"), 1u);
    ASSERT_FALSE(stopped_.empty()) << "the pour stops at the tap";
    const size_t stops = stopped_.size();
    runSeconds(1.5);
    EXPECT_EQ(stopped_.size(), stops) << "nothing stops the effects again after the click";
}

TEST_F(PlasticItemMakingTest, ThreeBottlesOnTheBeltThenTheLevelCompletePopup) {
    for (const engine::Size screen : kScreens) {
        SCOPED_TRACE(testing::Message() << screen.width << "x" << screen.height);
        start(screen);
        waitForTouches(60);
        tapBottle(4);
        runUntil([this] { return layer_->getToolStep() == 2 && layer_->isTouchEnabled(); }, 60 * 3);
        const float sx = screen.width / 1024;
        // Strip positions are noted before the machine starts, as the reference for the direction
        // each pair moves.
        const Vec2 stripC = parts().beltStrips[4]->getPosition();
        const Vec2 stripA = parts().beltStrips[0]->getPosition();
        // The first cycle is spelled out instead of calling mould(), so the belt can be looked at
        // while it runs.
        tapSwitch();
        runUntil([this] { return layer_->isTouchEnabled(); }, 60 * 8);
        tapSwitch();
        // Being 30 past its start shows that the bottle is really travelling, so the strips have
        // moved as well.
        runUntil([this] { return parts().product->getPositionX() > layer_->bottleStart(4).x + 30; }, 60 * 5);
        EXPECT_LT(parts().beltStrips[4]->getPositionX(), stripC.x) << "pair C runs left";
        EXPECT_GT(parts().beltStrips[0]->getPositionX(), stripA.x);
        EXPECT_FALSE(layer_->isTouchEnabled()) << "the listener is off while the belt runs";
        runUntil([this] { return layer_->getMadeCount() == 1; }, 60 * 20);
        EXPECT_GE(parts().product->getPositionX(), layer_->bottleStart(4).x - 1);
        EXPECT_FALSE(parts().product->isVisible());
        EXPECT_LT(layer_->bottleStart(4).x, 1190 * sx);

        // Steps 3 and 4 stand for the second and third bottle. mould() begins with a tap, so the
        // touches must be back before it is called.
        runUntil([this] { return layer_->getToolStep() == 3 && layer_->isTouchEnabled(); }, 60 * 3);
        mould();
        runUntil([this] { return layer_->getToolStep() == 4 && layer_->isTouchEnabled(); }, 60 * 3);
        mould();
        ASSERT_EQ(layer_->getMadeCount(), 3);
        EXPECT_FALSE(layer_->getLevelMenu()->isEnabled()) << "nothing to leave by once the level is done";
        const int toPopup = runUntil([this] { return popup(ExtraLevelComplete) != nullptr; }, 60 * 3);
        // The pop-up follows 2 s after the third bottle is counted, or 120 frames.
        EXPECT_NEAR(toPopup, 120, 3);
        EXPECT_EQ(particlesUnder(parts().background, "full_clean.plist").size(), 1u);
        // The step stays at 4: no fourth cycle is set up behind the pop-up.
        EXPECT_EQ(layer_->getToolStep(), 4);
    }
}

}  // namespace
}  // namespace levels_test
