// The melting scene: the bowl from set-up, only a touch that begins on it
// drags it, the fifteen pours, the heater's switch with its 10 s count, and
// the fade to the bottle moulding scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/ui/Label.h"
#include "levels/recycling/PlasticHiting.h"
#include "levels/recycling/PlasticTestFixture.h"

namespace levels_test {
namespace {

using engine::Sprite;
using engine::Vec2;
using testing_support::runUntil;

// Drives the melting scene one stage at a time: toBowl() ends with the bowl armed, toSwitch() goes
// on to the heater's switch. Both poll the layer under a frame limit, at 60 frames a second,
// rather than sleep for a fixed time.
class PlasticHitingTest : public PlasticTest<PlasticHiting> {
protected:
    const PlasticHiting::Parts& parts() const { return layer_->parts(); }

    void toBowl(const engine::Size& screen = engine::Size(1024, 768)) {
        start(screen);
        runUntil([this] { return parts().bowl->getTag() == PlasticScene::kArmedTag; }, 60 * 2);
        // The bowl gets its tag before the touches come on 0.15 s later, so these 12 frames
        // outlast the 9 needed; a drag sent at once would be ignored.
        runSeconds(0.2);
    }
    void toSwitch() {
        toBowl();
        carry(parts().bowl, centre(parts().dropZone));
        // Both conditions are needed: the step turns to 2 about 9 frames before the touches
        // return.
        runUntil([this] { return layer_->getToolStep() == 2 && layer_->isTouchEnabled(); }, 60 * 15);
    }
    void tapSwitch() { tapAt(centre(parts().switchSprite)); }
};

TEST_F(PlasticHitingTest, TheBowlComesInFromSetUpWithoutAStory) {
    for (const engine::Size screen : kScreens) {
        SCOPED_TRACE(testing::Message() << screen.width << "x" << screen.height);
        start(screen);
        // The smaller ratio scales the art, and the machine shift takes up spare width. At 2048 x
        // 768, sx is 2 and ms is 1, so the shift is 231; at 1024 x 768 it is 0.
        const float sx = screen.width / 1024, sy = screen.height / 768, ms = std::min(sx, sy);
        EXPECT_FLOAT_EQ(layer_->getMachineShift(), (sx - ms) * 231);
        EXPECT_EQ(parts().bowl->getPosition(), Vec2(-150 * sx, 100 * sy));
        EXPECT_FLOAT_EQ(parts().bowl->getScale(), 0.8f * ms);
        EXPECT_EQ(parts().machineFront->getLocalZOrder(), 16);
        EXPECT_EQ(parts().countReadout->getString(), "0");
        const int armed = runUntil([this] { return layer_->isTouchEnabled(); }, 120);
        EXPECT_NEAR(armed, 42 + 9, 3) << "0.7 s in, touches 0.15 s later";
        EXPECT_EQ(popup(ExtraStoryIntro), nullptr);
        EXPECT_EQ(parts().bowl->getPosition(), Vec2(120 * sx, 100 * sy));
        EXPECT_TRUE(parts().bowlHand->isVisible());
        EXPECT_EQ(layer_->getToolStep(), 1);
    }
}

TEST_F(PlasticHitingTest, OnlyATouchThatBeginsOnTheBowlDragsItAndTheSwitchWaitsForStepTwo) {
    toBowl();
    const Vec2 home = parts().bowl->getPosition();
    // The drag starts 200 left of and 250 above the bowl but ends on the drop zone, so a layer
    // that checked just the release point would fail here.
    testing_support::drag(home + Vec2(-200, 250), centre(parts().dropZone), 8);
    EXPECT_EQ(parts().bowl->getPosition(), home);
    EXPECT_EQ(layer_->getToolHeld(), 0);
    // At step 1 the switch must do nothing at all: the machine stays off and the touches stay on
    // for the bowl.
    tapSwitch();
    EXPECT_FALSE(layer_->isMachineOn());
    EXPECT_TRUE(layer_->isTouchEnabled());

    // Let go short: back in 0.5 s, touches 0.15 s after it arrives.
    carry(parts().bowl, home + Vec2(200, 100));
    EXPECT_FALSE(layer_->isTouchEnabled());
    const int back = runUntil([&] { return parts().bowl->getPosition() == home; }, 60);
    EXPECT_NEAR(back, 30, 2);
    EXPECT_NEAR(waitForTouches(30), 9, 2);
    EXPECT_TRUE(parts().bowlHand->isVisible());
}

TEST_F(PlasticHitingTest, AClosedBackPromptDoesNotAdvanceTheStep) {
    toBowl();
    testing_support::pressKey();
    ASSERT_NE(popup(ExtraExitPrompt), nullptr);
    EXPECT_FALSE(layer_->isTouchEnabled());
    // Sets the signal a closing pop-up leaves, without tapping the prompt; the layer gets two
    // frames to pick it up.
    RingIndex = PopupClosedSignal;
    runFrames(2);
    EXPECT_TRUE(layer_->hasStarted());
    EXPECT_TRUE(layer_->isTouchEnabled());
    EXPECT_EQ(layer_->getToolStep(), 1) << "the bowl step stays the bowl step";
    EXPECT_EQ(parts().bowl->getTag(), PlasticScene::kArmedTag);
}

TEST_F(PlasticHitingTest, FifteenPoursThenTheBowlLeavesForTheSwitchStep) {
    for (const engine::Size screen : kScreens) {
        SCOPED_TRACE(testing::Message() << screen.width << "x" << screen.height);
        toBowl(screen);
        // Emptied on every screen size so that the fifteen sounds counted below come from this
        // round's pours alone.
        played_.clear();
        const float sy = screen.height / 768, ms = std::min(screen.width / 1024, sy);
        carry(parts().bowl, centre(parts().dropZone));
        EXPECT_EQ(parts().bowl->getPosition(), Vec2(layer_->getMachineShift() + 138 * ms, 643 * sy));
        EXPECT_FALSE(layer_->isTouchEnabled());
        // Fifteen pours 0.4 s apart take 6 s; the extra half second lets the last piece settle.
        runSeconds(15 * 0.4 + 0.5);
        EXPECT_EQ(timesPlayed("whoo_came.mp3"), 15u);
        for (int i = 1; i <= PlasticHiting::kPieceCount; ++i) {
            // Slots are numbered from 1 and the piece arrays from 0, hence i against i - 1.
            EXPECT_EQ(parts().machinePieces[i - 1]->getPosition(), PlasticHiting::machineSlot(i));
            EXPECT_FALSE(parts().bowlPieces[i - 1]->isVisible());
        }
        runUntil([this] { return layer_->getToolStep() == 2; }, 60 * 5);
        EXPECT_NEAR(waitForTouches(30), 9, 2);
        EXPECT_TRUE(parts().switchHand->isVisible());
        EXPECT_EQ(parts().switchSprite->getTag(), PlasticScene::kArmedTag);
    }
}

TEST_F(PlasticHitingTest, TheReadoutCountsToAHundredInTenSecondsAndStagesAtEachTwenty) {
    toSwitch();
    tapSwitch();
    EXPECT_TRUE(layer_->isMachineOn());
    EXPECT_FALSE(layer_->isTouchEnabled());
    runSeconds(0.5 + kFrame);  // DelayTask(1) starts the count
    struct Mark {
        int count;
        const char* stage;
    };
    // The stage is the count divided by 20, rounded down, so 19 and 39 check the last count before
    // a change. Keep the marks ascending: the readout runs forward, and a count already passed
    // would not come round again.
    const Mark marks[] = {{1, "0"}, {19, "0"}, {20, "1"}, {39, "1"}, {40, "2"}, {60, "3"}, {80, "4"}, {100, "5"}};
    for (const Mark& m : marks) {
        SCOPED_TRACE(m.count);
        runUntil([&] { return parts().countReadout->getString() == std::to_string(m.count); }, 60 * 11);
        EXPECT_EQ(parts().stageReadout->getString(), m.stage);
    }
    EXPECT_NEAR(layer_->getStepCount(), 100, 0);
    EXPECT_FALSE(layer_->isTouchEnabled());
    EXPECT_NEAR(waitForTouches(30), 9, 2);
    EXPECT_EQ(parts().switchSprite->getTag(), PlasticScene::kArmedTag);
    EXPECT_EQ(parts().countReadout->getTextColor(), engine::Color4B(0, 255, 0, 255));
}

TEST_F(PlasticHitingTest, TheSecondTapStopsTheMachineAndFadesToBottleMoulding) {
    toSwitch();
    tapSwitch();
    // The tag comes back once the count is done, and the touches a little later; the stopping tap
    // has to wait for both.
    runUntil([this] { return parts().switchSprite->getTag() == PlasticScene::kArmedTag; }, 60 * 12);
    waitForTouches(30);
    tapSwitch();
    EXPECT_FALSE(layer_->isTouchEnabled());
    EXPECT_EQ(parts().wheels[0]->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(parts().switchSprite->getFileName(), "plastic_screen1_switch_off.png");
    const int toFade = runUntil([] { return fading(); }, 60 * 5);
    // The fade starts 3.5 s after the stopping tap, which is 210 frames, give or take 3.
    EXPECT_NEAR(toFade, 60 * 3.5, 3);
    EXPECT_TRUE(showsScene("PlasticItemMaking"));
}

}  // namespace
}  // namespace levels_test
