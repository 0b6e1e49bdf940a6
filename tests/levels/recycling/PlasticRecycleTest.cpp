// The shredder scene: layout on two screen shapes, carrying the dustbin to
// the hopper (and back when let go short), the nine pours, the three switch
// taps that start and stop the machine, and the fade to the melting scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "levels/recycling/PlasticHiting.h"
#include "levels/recycling/PlasticRecycle.h"
#include "levels/recycling/PlasticTestFixture.h"
#include "popups/MyAds.h"

namespace levels_test {
namespace {

using engine::Sprite;
using engine::Vec2;
using testing_support::runUntil;

// Each helper starts from the one before it: toSwitches() runs toDustbin() and dropDustbin(), so a
// test can begin at the dustbin or at the switches. They wait for a state of the scene rather than
// a fixed time, with a frame limit as the upper bound.
class PlasticRecycleTest : public PlasticTest<PlasticRecycle> {
protected:
    const PlasticRecycle::Parts& parts() const { return layer_->parts(); }

    /// From a fresh scene through the story to the dustbin waiting, armed.
    void toDustbin(const engine::Size& screen = engine::Size(1024, 768)) {
        start(screen);
        // Two waits, because the story's closing and the dustbin's arrival are separate moments:
        // up to 15 s for the first, then up to 2 s for the armed tag.
        runUntil([this] { return layer_->hasStarted(); }, 60 * 15);
        runUntil([this] { return parts().dustbin->getTag() == PlasticScene::kArmedTag; }, 60 * 2);
        runSeconds(0.2);
    }
    /// The dustbin carried onto the hopper.
    void dropDustbin() { carry(parts().dustbin, centre(parts().dropZone)); }
    /// Through the pours to the switches, armed.
    void toSwitches(const engine::Size& screen = engine::Size(1024, 768)) {
        toDustbin(screen);
        dropDustbin();
        // Both conditions are needed: the tool step can already be 2 while touches are still off,
        // and a tap made then would be lost.
        runUntil([this] { return layer_->getToolStep() == 2 && layer_->isTouchEnabled(); }, 60 * 15);
    }
    // Switches are numbered from 1 here and stored from 0, so tapSwitch(2) taps switches[1].
    void tapSwitch(int j) { tapAt(centre(parts().switches[j - 1])); }
    // Counts the banner strips that are direct children of the layer. The cast gives null for any
    // other child, and the comparison then adds 0.
    int strips() const {
        int n = 0;
        for (engine::Node* c : layer_->getChildren()) n += dynamic_cast<MyAds*>(c) != nullptr;
        return n;
    }
};

TEST_F(PlasticRecycleTest, LaysOutTheMachineAndItsAnchoredPartsOnEitherScreen) {
    for (const engine::Size screen : kScreens) {
        SCOPED_TRACE(testing::Message() << screen.width << "x" << screen.height);
        PlasticRecycle* scene = start(screen);
        const float sx = screen.width / 1024, sy = screen.height / 768, ms = std::min(sx, sy);
        // The machine is centred by the wide scale but sized by the smaller one; the shift bridges
        // the two. At 1280x768, sx is 1.25 and ms is 1, so the shift is 0.25 * 474 = 118.5. It is
        // 0 wherever the width sets the scale.
        const float shift = (sx - ms) * 474;
        EXPECT_FLOAT_EQ(scene->getMachineShift(), shift);
        EXPECT_EQ(parts().machineBody->getPosition(), Vec2(474 * sx, 327 * sy));
        EXPECT_FLOAT_EQ(parts().machineBody->getScale(), ms);
        // Since shift + 474 * ms equals 474 * sx, this keeps the bowl 349 * ms to the right of the
        // machine body's centre on either screen.
        EXPECT_EQ(parts().bowl->getPosition(), Vec2(shift + 823 * ms, 160 * sy));
        EXPECT_EQ(parts().bowlRim->getPosition(), parts().bowl->getPosition());
        EXPECT_EQ(parts().dustbin->getPosition(), Vec2(-95 * sx, 90 * sy));
        EXPECT_FLOAT_EQ(parts().dustbin->getScale(), 1.2f * ms);
        EXPECT_EQ(parts().dropZone->getLocalZOrder(), -10);
        EXPECT_FLOAT_EQ(parts().needle->getRotation(), -40);
        EXPECT_EQ(PlasticRecycle::machineSlot(8), Vec2(268, 123)) << "item 8 rests below the others";
        for (int i = 1; i <= PlasticRecycle::kItemCount; ++i) {
            EXPECT_FALSE(parts().machinePieces[i - 1]->isVisible());
            // Lower numbers lie in front: item 1 gets order 9, item 9 gets order 1.
            EXPECT_EQ(parts().machinePieces[i - 1]->getLocalZOrder(), 10 - i);
        }
        EXPECT_EQ(scene->getStepCount(), 9);
        EXPECT_FALSE(scene->isTouchEnabled());
        EXPECT_NE(popup(ExtraStoryIntro), nullptr) << "the story opens from set-up";
    }
}

TEST_F(PlasticRecycleTest, TheDustbinLandsOnTheHopperAndPoursNineItemsThenLeaves) {
    for (const engine::Size screen : kScreens) {
        SCOPED_TRACE(testing::Message() << screen.width << "x" << screen.height);
        toDustbin(screen);
        // Drops the sounds of the story and the entry, so the count of nine below comes from the
        // pours alone.
        played_.clear();
        EXPECT_EQ(parts().dustbin->getTag(), PlasticScene::kArmedTag);
        EXPECT_TRUE(parts().binHand->isVisible());
        const float sx = screen.width / 1024, sy = screen.height / 768, ms = std::min(sx, sy);
        // The scene may already show a strip, so the later check compares with this count instead
        // of a fixed number.
        const int before = strips();

        dropDustbin();
        EXPECT_EQ(parts().dustbin->getTag(), PlasticScene::kUsedTag);
        // The dustbin ends at an exact pouring place worked out from the machine's shift, not
        // where the finger let it go.
        EXPECT_EQ(parts().dustbin->getPosition(), Vec2(layer_->getMachineShift() + 257 * ms, 687 * sy));
        EXPECT_FALSE(layer_->isTouchEnabled());
        EXPECT_FALSE(parts().dropHand->isVisible());
        EXPECT_EQ(parts().dustbin->getFileName(), "plastic_dustbin2.png");

        // Nine ticks 0.5 s apart, item 9 first.
        runSeconds(0.5 + 2 * kFrame);
        EXPECT_EQ(layer_->getStepCount(), 8);
        // Eight more ticks of 0.5 s bring the step count from 8 to 0.
        runSeconds(4.0);
        EXPECT_EQ(layer_->getStepCount(), 0);
        EXPECT_EQ(timesPlayed("whoo_came.mp3"), 9u);
        // Long enough for the last item to reach its slot and for the strip that follows 1.1 s
        // after the last pour.
        runSeconds(1.2);
        for (int i = 1; i <= PlasticRecycle::kItemCount; ++i) {
            EXPECT_TRUE(parts().machinePieces[i - 1]->isVisible());
            EXPECT_EQ(parts().machinePieces[i - 1]->getPosition(), PlasticRecycle::machineSlot(i));
            EXPECT_FALSE(parts().binPieces[i - 1]->isVisible());
        }
        EXPECT_EQ(strips(), before + 1) << "a second banner strip 1.1 s after the last pour";
        const int toStep2 = runUntil([this] { return layer_->getToolStep() == 2; }, 60 * 5);
        // In frames: 144 for the 2.4 s, less 72 for the 1.2 s already run, less 6, leaves 66, with
        // 4 either way allowed.
        EXPECT_NEAR(toStep2, 60 * 2.4 - 1.2 * 60 - 0.1 * 60, 4) << "the dustbin's exit takes 2.4 s";
        EXPECT_LT(parts().dustbin->getPosition().x, 0);
        // The dustbin may have turned full circles on its way out; the remainder by 360 shows that
        // it ends upright.
        EXPECT_NEAR(std::fmod(parts().dustbin->getRotation(), 360.0f), 0, 1e-3);
        waitForTouches(30);
        EXPECT_TRUE(parts().switchHand->isVisible());
        for (Sprite* s : parts().switches) EXPECT_EQ(s->getTag(), PlasticScene::kArmedTag);
    }
}

TEST_F(PlasticRecycleTest, ADustbinLetGoShortComesBackAndTouchesReturnAfterItArrives) {
    toDustbin();
    const Vec2 home = parts().dustbin->getPosition();
    carry(parts().dustbin, home + Vec2(150, 120));
    EXPECT_FALSE(layer_->isTouchEnabled());
    EXPECT_EQ(parts().dustbin->getTag(), PlasticScene::kArmedTag);
    // Waits for the exact starting position, so the return must end on it and not merely near it.
    // About 30 frames is 0.5 s.
    const int back = runUntil([&] { return parts().dustbin->getPosition() == home; }, 60);
    EXPECT_NEAR(back, 30, 2);
    EXPECT_FALSE(layer_->isTouchEnabled());
    const int touches = waitForTouches(30);
    EXPECT_NEAR(touches, 9, 2) << "touches come back 0.15 s after the dustbin arrives";
    EXPECT_TRUE(parts().binHand->isVisible());
    EXPECT_FALSE(parts().dropHand->isVisible());
    EXPECT_EQ(parts().dustbin->getFileName(), "plastic_dustbin2.png");
}

TEST_F(PlasticRecycleTest, BackDuringTheDustbinsEntryKeepsTheLevelBehindThePrompt) {
    start();
    runUntil([this] { return layer_->hasStarted(); }, 60 * 15);
    ASSERT_TRUE(layer_->isTouchEnabled()) << "the story's closing gives the touches back";
    // Back is pressed a few frames into the entry, while the dustbin is still on its way and its
    // end has yet to run.
    runFrames(5);
    testing_support::pressKey();
    ASSERT_EQ(popupCount(ExtraExitPrompt), 1);
    // Lets the time of the entry go by under the prompt, so that a touches-on left pending from it
    // would show here.
    runSeconds(1.5);
    EXPECT_FALSE(layer_->isTouchEnabled()) << "the entry's end must not turn touches on under the prompt";
    testing_support::pressKey();
    EXPECT_EQ(popupCount(ExtraExitPrompt), 1) << "a second Back stacks no second prompt";
    const Vec2 at = parts().dustbin->getPosition();
    testing_support::drag(centre(parts().dustbin), centre(parts().dropZone), 6);
    EXPECT_EQ(parts().dustbin->getPosition(), at) << "the dustbin cannot be dragged under the prompt";
}

TEST_F(PlasticRecycleTest, ThreeDifferentSwitchesStartTheMachineATwiceTappedOneCountsOnce) {
    toSwitches();
    tapSwitch(2);
    tapSwitch(2);
    // The count goes up per switch, not per tap, so the second tap on switch 2 leaves it at 1.
    EXPECT_EQ(layer_->getSecondCount(), 1);
    EXPECT_EQ(parts().switches[1]->getFileName(), "plastic_screen1_switch_on.png");
    tapSwitch(3);
    EXPECT_EQ(layer_->getSecondCount(), 2);
    EXPECT_FALSE(layer_->isMachineOn());
    EXPECT_TRUE(layer_->isTouchEnabled()) << "the first two taps leave touches on";
    EXPECT_EQ(parts().wheels[0]->getNumberOfRunningActions(), 0u);
    tapSwitch(1);
    EXPECT_TRUE(layer_->isMachineOn());
    // The count starts again from 0 so that the same three switches can count the taps that stop
    // the machine.
    EXPECT_EQ(layer_->getSecondCount(), 0);
    EXPECT_FALSE(layer_->isTouchEnabled());
    EXPECT_FALSE(parts().switchHand->isVisible());
    EXPECT_EQ(parts().wheels[1]->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(parts().light->getNumberOfRunningActions(), 1u);
    runSeconds(2.0);
    // The needle started at -40, so within these 2 s it has swung 80 degrees and come to rest.
    EXPECT_FLOAT_EQ(parts().needle->getRotation(), 40);
}

TEST_F(PlasticRecycleTest, WhileShreddingAClosedPopupGivesTouchesBackButTheSwitchesWaitTheirTurn) {
    toSwitches();
    // Forgets the nine pour sounds, which use the same file as the landings counted at the end.
    played_.clear();
    for (int j : {1, 2, 3}) tapSwitch(j);
    runSeconds(1.0 + 2 * kFrame);  // DelayTask(1)
    // A pop-up that closes meanwhile (the grid, say) turns the touches on.
    RingIndex = PopupClosedSignal;
    // The scene reads the signal during a frame, so one has to run before touches are checked.
    runFrames(1);
    EXPECT_TRUE(layer_->isTouchEnabled());
    tapSwitch(1);
    EXPECT_TRUE(layer_->isMachineOn()) << "a used switch takes no tap";
    EXPECT_EQ(layer_->getSecondCount(), 0);

    // Stops just short of the moment the switches are armed again, to show that they are still
    // used until then.
    runSeconds(17.5 - 0.2);
    for (Sprite* s : parts().switches) EXPECT_EQ(s->getTag(), PlasticScene::kUsedTag);
    const int armed = runUntil([this] { return parts().switches[0]->getTag() == PlasticScene::kArmedTag; }, 30);
    // 17.3 s and at most 14 frames (0.23 s) put the arming no later than about 17.5 s after the
    // pop-up's frame.
    EXPECT_LE(armed, 14);
    for (int k = 1; k <= PlasticRecycle::kCutCount; ++k) {
        EXPECT_TRUE(parts().bowlPieces[k - 1]->isVisible());
        EXPECT_EQ(parts().bowlPieces[k - 1]->getPosition(), PlasticRecycle::bowlSlot(k));
    }
    EXPECT_EQ(timesPlayed("whoo_came.mp3"), 15u) << "each landing plays once";
}

TEST_F(PlasticRecycleTest, TheThirdSwitchOffTapFadesToTheMeltingSceneThreeSecondsLater) {
    toSwitches();
    for (int j : {1, 2, 3}) tapSwitch(j);
    runUntil([this] { return parts().switches[0]->getTag() == PlasticScene::kArmedTag; }, 60 * 25);
    waitForTouches(30);
    // An order other than the one used for starting: which switches are tapped matters, not their
    // sequence. Two taps leave the machine running.
    for (int j : {3, 1}) tapSwitch(j);
    EXPECT_TRUE(layer_->isMachineOn());
    EXPECT_TRUE(layer_->isTouchEnabled());
    tapSwitch(2);
    EXPECT_FALSE(layer_->isTouchEnabled());
    // The third tap stops the wheels at once and puts the light back to its first picture; only
    // the change of scene is delayed.
    EXPECT_EQ(parts().wheels[0]->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(parts().light->getFileName(), "plastic_screen1_light_ani1.png");
    // A closed pop-up now (a late grid) changes nothing: the scene is on its way out.
    layer_->TouchStatus(true);
    EXPECT_FALSE(layer_->isTouchEnabled());
    // Half of the three seconds: the sparkle is out by now, and the fade has not begun.
    runSeconds(1.5 + kFrame);
    EXPECT_EQ(particlesUnder(parts().background, "full_clean.plist").size(), 1u);
    EXPECT_FALSE(fading());
    const int toFade = runUntil([] { return fading(); }, 120);
    // 90 more frames are the other 1.5 s.
    EXPECT_NEAR(toFade, 90, 3);
    EXPECT_TRUE(showsScene("PlasticHiting"));
}

}  // namespace
}  // namespace levels_test
