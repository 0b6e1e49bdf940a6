// The field: set-up and the hole shifts on both screens, each tool step with
// synthetic touches (basket drop and pours, raking, digging, sowing, covering,
// watering), a tool released short, one hole per move event, and step 7's
// day-and-night timeline to the level-complete pop-up.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/ui/Menu.h"
#include "levels/recycling/FertilizerTestFixture.h"

namespace levels_test {
namespace {

using F = Fertilizer_making2;

// Drives the field scene through its seven steps and checks each one by tags, counters, sprite
// positions and frame counts. A tool enters, waits with touches on, is carried to a plot or hole,
// does its work with touches off, and either goes back to its entry or leaves so that the next
// step begins. Tests of a later step reach it through skipTo, which does not play the earlier
// steps but marks them done and calls the scene's own entry method. Plots and holes are numbered
// from 1 in the helpers, while the sprite arrays start at 0.
class Fertilizer_making2Test : public FertilizerTest {
protected:
    // The fixture's own reference goes first, while the base set-up still stands. Clearing the
    // pointer keeps a later start from releasing the same layer twice.
    void TearDown() override {
        if (field_) field_->release();
        field_ = nullptr;
        FertilizerTest::TearDown();
    }

    // Can be called many times in one test: the director is reset and the old layer released
    // before a new one is made. Retaining the new layer keeps the pointer valid even if its scene
    // goes away.
    F* startField(const engine::Size& visible = engine::Size(1024, 768)) {
        freshDirector(visible);
        if (field_) field_->release();
        engine::Scene* scene = F::createScene();
        field_ = dynamic_cast<F*>(scene->getChildren().front());
        field_->retain();
        engine::Director::getInstance()->runWithScene(scene);
        return field_;
    }
    const F::Parts& p() const { return field_->parts(); }
    /// Runs until the step's tool waits at its entry with the touches on.
    int waitForStep(int step) {
        return testing_support::runUntil(
            [&] {
                // All three conditions are needed: the step number changes as soon as the entry
                // begins, touches come on later, and a tool still moving would not yet be at the
                // place where it is picked up.
                return field_->getToolStep() == step && field_->isTouchEnabled() &&
                       field_->toolOf(step)->getNumberOfRunningActions() == 0;
            },
            60 * 20);
    }
    /// Skips to the start of `step` (2..7) with the steps before it marked done.
    void skipTo(int step) {
        // Lets the scene start step 1 by itself first. Calling the entry method before that would
        // mix with the start that the scene makes on its first frame.
        waitForStep(1);
        for (int s = 1; s < step; ++s) {
            // The rake's result lives in the tags of the soil sprites, so these are set by hand as
            // if all plots had been raked.
            if (s == 2)
                for (Sprite* soil : p().soil) soil->setTag(F::kReadyTag);
            // A tool still in motion would go on after being moved away, so its actions are
            // stopped before it is put off-screen.
            field_->toolOf(s)->stopAllActions();
            field_->toolOf(s)->setPosition(Vec2(-500, -500));
            field_->TouchStatus(false);  // as every step's end does
            // Each call moves on by one step: to reach step 3 the loop runs for 1 and 2, and this
            // call starts first step 2, then step 3.
            field_->ToolEntry();
        }
        // Step 7 has no tool to wait for and keeps touches off, so the wait would run to its
        // limit.
        if (step <= 6) waitForStep(step);
    }
    Vec2 zoneAt(int k) const { return p().plotZones[k - 1]->getPosition(); }
    /// Picks the step's tool up at its centre and puts it at `at` in one move; the finger stays down.
    void carry(int step, const Vec2& at) {
        // The touch has to land on the tool where it really is, so a test that moves the tool for
        // a measurement must put it back before calling this.
        testing_support::touchDown(worldCentre(field_->toolOf(step)));
        runFrames(1);
        testing_support::touchMove(at);
        runFrames(1);
    }
    void lift(const Vec2& at = Vec2(5, 5)) {
        testing_support::touchUp(at);
        runFrames(1);
    }
    /// Where the shovels' boxes meet only zone k: the finger above the zone (they hang from it).
    Vec2 over(int k) const { return zoneAt(k) + Vec2(0, 100); }
    /// Where a step's tool goes to take hole k (1024 x 768).
    Vec2 target(int step, int k) const { return step == 3 || step == 5 ? over(k) : zoneAt(k); }

    F* field_ = nullptr;
};

TEST_F(Fertilizer_making2Test, SetUpStartsStepOneAndTheHoleShiftsFollowTheScreen) {
    for (const FieldScreen& screen : kFieldScreens) {
        SCOPED_TRACE(screen.name);
        const float sx = screen.width / 1024, sy = screen.height / 768, m = std::min(sx, sy);
        startField(engine::Size(screen.width, screen.height));
        // Design x of each hole. The shift is (sx - m) times that value: for hole 1 on the wide
        // screen 105.17, and 105.17 + 381 * 0.833 = 422.67, which is 381 * sx.
        const float holes[5] = {381, 687, 273, 526, 786};
        const float seeds[5][2] = {{525, 503}, {831, 503}, {412, 374}, {661, 374}, {919, 374}};
        const float water[5][2] = {{537, 548}, {825, 548}, {421, 430}, {684, 430}, {922, 430}};
        for (int k = 1; k <= 5; ++k) {
            SCOPED_TRACE(k);
            EXPECT_FLOAT_EQ(field_->holeShift(k), (sx - m) * holes[k - 1]);
            EXPECT_NEAR(field_->seedSpot(k).x, (sx - m) * holes[k - 1] + seeds[k - 1][0] * m, 0.01);
            EXPECT_NEAR(field_->seedSpot(k).y, seeds[k - 1][1] * sy, 0.01);
            EXPECT_NEAR(field_->waterSpot(k).x, (sx - m) * holes[k - 1] + water[k - 1][0] * m, 0.01);
            // The hole itself follows (scaleX, scaleY); its spot keeps its distance in minScale units.
            EXPECT_NEAR(p().holes[k - 1]->getPositionX(), holes[k - 1] * sx, 0.01);
            // For hole 1 the seed spot is 525 - 381 = 144 design units to the right of the hole,
            // which makes 120 on the wide screen.
            EXPECT_NEAR(field_->seedSpot(k).x - p().holes[k - 1]->getPositionX(), (seeds[k - 1][0] - holes[k - 1]) * m,
                        0.01);
            EXPECT_FLOAT_EQ(p().plants[k - 1]->getScaleY(), 0.0f);
            // Anchored at the middle of the lower edge, a plant whose height scale goes from 0 to
            // 1 grows up from the ground instead of out of its centre.
            EXPECT_EQ(p().plants[k - 1]->getAnchorPoint(), Vec2(0.5f, 0.0f));
        }
        EXPECT_EQ(p().frontLayer->getLocalZOrder(), 9);
        EXPECT_EQ(field_->getLevelMenu()->getLocalZOrder(), 30);
        EXPECT_EQ(p().nightSky->getOpacity(), 0);
        EXPECT_FALSE(field_->isTouchEnabled());
        EXPECT_EQ(field_->getToolStep(), 0);
        runFrames(1);
        EXPECT_EQ(field_->getToolStep(), 1) << "step 1 starts on the next frame, without a story";
        const int frames = waitForStep(1);
        // The name is qualified because the local variable of the same name hides the helper. 0.85
        // s is 51 frames.
        EXPECT_NEAR(frames, levels_test::frames(0.85), 2);
        EXPECT_EQ(p().basket->getPosition(), field_->entryPoint(1));
        EXPECT_EQ(p().basket->getTag(), F::kReadyTag);
        EXPECT_TRUE(p().mainHand->isVisible());
        EXPECT_NEAR(p().mainHand->getPositionX(), 687 * sx, 0.01);
    }
}

TEST_F(Fertilizer_making2Test, AToolReleasedShortGoesBackAndTheHandAndTouchesFollow) {
    struct Case {
        int step;
        float seconds;
    };
    // The way back takes 0.5 s for the basket and the rake and 0.7 s for the other tools.
    for (const Case c : {Case{1, 0.5f}, Case{2, 0.5f}, Case{3, 0.7f}, Case{4, 0.7f}, Case{5, 0.7f}, Case{6, 0.7f}}) {
        SCOPED_TRACE(c.step);
        startField();
        skipTo(c.step);
        Sprite* tool = field_->toolOf(c.step);
        carry(c.step, Vec2(900, 120));
        ASSERT_EQ(field_->getToolHeld(), 1);
        EXPECT_FALSE(p().mainHand->isVisible());
        lift(Vec2(900, 120));
        EXPECT_FALSE(field_->isTouchEnabled());
        // The order after a short release is fixed: the tool reaches its entry, the hand appears,
        // and 0.15 s later touches come on. The two waits measure these parts one after the other.
        const int home = testing_support::runUntil([&] { return p().mainHand->isVisible(); }, 120);
        EXPECT_NEAR(home, frames(c.seconds), 2);
        EXPECT_EQ(tool->getPosition(), field_->entryPoint(c.step));
        const int touches = testing_support::runUntil([&] { return field_->isTouchEnabled(); }, 60);
        EXPECT_NEAR(touches, frames(0.15), 2);
    }
}

TEST_F(Fertilizer_making2Test, TheParkedBasketPoursOnePilePerTapAndTheFillEndsAt016) {
    startField();
    waitForStep(1);
    carry(1, p().basketZone->getPosition());
    // Parking happens on the move that reaches the zone, before the finger lifts, and the basket
    // then snaps to its own place there.
    EXPECT_EQ(p().basket->getTag(), F::kParkedTag);
    EXPECT_NEAR(p().basket->getPositionX(), 359, 0.01);
    lift();
    const int first = testing_support::runUntil([&] { return field_->isTouchEnabled(); }, 60);
    EXPECT_NEAR(first, frames(0.3) - 1, 2);

    // Each pile takes 0.14 off the scale of the fill: 1 - 0.14 = 0.86 after the first, 1 - 6 *
    // 0.14 = 0.16 after the last.
    const float fills[6] = {0.86f, 0.72f, 0.58f, 0.44f, 0.30f, 0.16f};
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        played_.clear();
        testing_support::tap(worldCentre(p().basket));
        EXPECT_EQ(timesPlayed("playSound.mp3"), 1u) << "the click, parked or not";
        EXPECT_EQ(field_->getStepCount(), k) << "exactly one pile a tap";
        // A second tap while it pours does nothing.
        testing_support::tap(worldCentre(p().basket));
        EXPECT_EQ(field_->getStepCount(), k);
        runSeconds(3.7);
        EXPECT_EQ(p().piles[k - 1]->getOpacity(), 255);
        EXPECT_NEAR(p().fill->getScale(), fills[k - 1], 1e-4);
        // After the sixth pile touches do not come back for another tap; the step ends instead,
        // which the wait below measures.
        if (k < 6) testing_support::runUntil([&] { return field_->isTouchEnabled(); }, 120);
    }
    EXPECT_GT(p().fill->getScale(), 0.1f);
    const int next = testing_support::runUntil([&] { return field_->getToolStep() == 2; }, 200);
    // The next step starts 5.7 s after the sixth tap. 3.7 s have been waited and 0.07 s allowed
    // for the taps, which leaves 1.93 s, or about 116 frames.
    EXPECT_NEAR(next, frames(5.2 + 0.5 - 3.7 - 0.07), 3);
}

TEST_F(Fertilizer_making2Test, EightyFiveRakeMovesRakeAPlotAndTheSoundKeepsItsPace) {
    for (const FieldScreen& screen : kFieldScreens) {
        SCOPED_TRACE(screen.name);
        const float sx = screen.width / 1024, sy = screen.height / 768;
        startField(engine::Size(screen.width, screen.height));
        skipTo(2);
        // The finger where the rake's probe sits on plot 1 (the probe works 80 left, 70 below).
        const Vec2 finger = zoneAt(1) + Vec2(80 * sx, 70 * sy);
        testing_support::touchDown(worldCentre(p().rake));
        runFrames(1);
        EXPECT_TRUE(p().spotHands[0]->isVisible());
        EXPECT_NEAR(p().spotHands[0]->getPositionX(), 262 * sx, 0.01);
        std::vector<int> soundFrames;
        for (int i = 0; i < 85; ++i) {
            // The count before and after a move tells whether this very move started the sound.
            // With one move a frame, the loop index also serves as the frame number.
            const size_t before = timesPlayed("scrubber.mp3");
            testing_support::touchMove(finger + Vec2(static_cast<float>(i % 2), 0));
            runFrames(1);
            if (timesPlayed("scrubber.mp3") > before) soundFrames.push_back(i);
            if (i == 83) {
                // Each move adds 3 to the opacity of the soil: 84 moves make 252 and the 85th
                // makes 255, which completes the plot.
                EXPECT_EQ(p().soil[0]->getOpacity(), 252);
            }
        }
        EXPECT_EQ(p().soil[0]->getOpacity(), 255);
        EXPECT_EQ(p().soil[0]->getTag(), F::kReadyTag);
        EXPECT_EQ(field_->getStepCount(), 1);
        for (size_t i = 1; i < soundFrames.size(); ++i)
            EXPECT_GE(soundFrames[i] - soundFrames[i - 1], frames(0.76)) << "never twice within 0.76 s";
        // Without a second sound the loop above would compare nothing. 85 frames leave room for
        // two, since 0.76 s is about 46 frames.
        EXPECT_GE(soundFrames.size(), 2u);
        lift();
        // The rake needs 0.5 s to go back and touches another 0.15 s, so 0.8 s is enough before
        // the next pick-up.
        runSeconds(0.8);
        // The next pick-up points the rake's hand at plot 2, the lowest not yet raked.
        testing_support::touchDown(worldCentre(p().rake));
        runFrames(1);
        EXPECT_NEAR(p().spotHands[0]->getPositionX(), 512 * sx, 0.01);
        EXPECT_NEAR(p().spotHands[0]->getPositionY(), 455 * sy, 0.5);
        lift();
        played_.clear();
    }
}

TEST_F(Fertilizer_making2Test, EachHoleTakesThreeDiggingAndTwoCoveringStrokes) {
    startField();
    skipTo(3);
    carry(3, over(2));
    EXPECT_EQ(field_->getActiveHole(), 2);
    lift();
    Sprite* hole = p().holes[1];
    std::vector<std::string> textures;
    testing_support::runUntil(
        [&] {
            // The wait's condition also serves as a recorder: it notes the hole's picture each
            // time it changes, so the order of the three strokes can be checked afterwards.
            if (hole->isVisible() && (textures.empty() || textures.back() != hole->getFileName()))
                textures.push_back(hole->getFileName());
            return field_->isTouchEnabled();
        },
        60 * 5);
    EXPECT_EQ(textures, (std::vector<std::string>{"farm_hole1.png", "farm_hole2.png", "farm_hole3.png"}));
    EXPECT_EQ(timesPlayed("whoo_came.mp3"), 3u);
    EXPECT_EQ(particlesUnder(field_, "sandSplash.plist").size(), 3u);
    // The finished hole shows up in the second counter, while the step counter reads 0. Raking and
    // pouring use the step counter for their progress.
    EXPECT_EQ(field_->getSecondCount(), 1);
    EXPECT_EQ(field_->getStepCount(), 0);
    EXPECT_FLOAT_EQ(p().mounds[1]->getScaleX(), 0.9f);

    // A fresh scene, so the sounds and holes of the digging cannot count towards the covering.
    startField();
    skipTo(5);
    played_.clear();
    carry(5, over(1));
    EXPECT_EQ(field_->getActiveHole(), 1);
    lift();
    testing_support::runUntil([&] { return field_->isTouchEnabled(); }, 60 * 8);
    EXPECT_EQ(timesPlayed("whoo_came.mp3"), 2u);
    EXPECT_EQ(p().coveredHoles[0]->getFileName(), "farm_hole1_2.png");
    // When the work is over the cover is shrunk away, the hole has its first picture again and the
    // mound beside it is used up.
    EXPECT_FLOAT_EQ(p().coveredHoles[0]->getScale(), 0.0f);
    EXPECT_EQ(p().holes[0]->getFileName(), "farm_hole1.png");
    EXPECT_FLOAT_EQ(p().mounds[0]->getScaleX(), 0.0f);
    EXPECT_EQ(p().coverShovel->getPosition(), field_->entryPoint(5));
    EXPECT_FLOAT_EQ(p().coverShovel->getRotation(), 30.0f);
}

TEST_F(Fertilizer_making2Test, OneMoveOverTwoZonesTakesOneHole) {
    struct Case {
        int step;
        const char* name;
    };
    for (const Case c : {Case{3, "shovel"}, Case{4, "seed bag"}, Case{5, "second shovel"}, Case{6, "watering can"}}) {
        SCOPED_TRACE(c.name);
        startField();
        skipTo(c.step);
        // Halfway between zones 1 and 3 the tool meets both.
        Sprite* tool = field_->toolOf(c.step);
        // The shovels hang below the finger, so for steps 3 and 5 the finger goes 90 higher to
        // bring the tool's box over both zones.
        const Vec2 between = (zoneAt(1) + zoneAt(3)) * 0.5f + Vec2(0, c.step == 3 || c.step == 5 ? 90 : 0);
        const Vec2 home = tool->getPosition();
        // Puts the tool there for a moment only to read its box. It goes back to its place before
        // the carry, which looks for it at its entry.
        tool->setPosition(between);
        const Rect box = tool->getBoundingBox();
        tool->setPosition(home);
        ASSERT_TRUE(box.intersectsRect(p().plotZones[0]->getBoundingBox()));
        ASSERT_TRUE(box.intersectsRect(p().plotZones[2]->getBoundingBox()));
        carry(c.step, between);
        lift();
        int taken = 0;
        for (int k = 0; k < 5; ++k) {
            // Each step marks a taken hole on a different sprite: digging on the hole, covering on
            // the cover, sowing and watering on the plot zone.
            const Sprite* mark = c.step == 3   ? p().holes[k]
                                 : c.step == 5 ? p().coveredHoles[k]
                                               : p().plotZones[k];
            taken += mark->getTag() == F::kReadyTag;
        }
        // Two would mean that one move event had started work on both holes; none would mean that
        // the tool had missed.
        EXPECT_EQ(taken, 1);
        // The single target's work ends in one hand indication: touches stay off until then.
        runSeconds(1.0);
        EXPECT_FALSE(field_->isTouchEnabled());
    }
}

TEST_F(Fertilizer_making2Test, TheFifthHoleSendsTheToolOffIntoTheNextStep) {
    struct Case {
        int step;
        float exitX;
        double toNextStep;  // seconds from the fifth take to the next step
    };
    // The exit places lie to the right of the 1024-wide screen, and the times run from the move
    // that takes the fifth hole until the step number changes.
    for (const Case c : {Case{3, 1546, 4.0}, Case{4, 1549, 5.2}, Case{5, 1544, 7.3}, Case{6, 1549, 5.2}}) {
        SCOPED_TRACE(c.step);
        startField();
        skipTo(c.step);
        Sprite* tool = field_->toolOf(c.step);
        for (int k = 1; k <= 4; ++k) {
            carry(c.step, target(c.step, k));
            lift();
            // After each of the first four holes the tool has to be back at its entry with touches
            // on, or the next carry would not pick it up.
            waitForStep(c.step);
            ASSERT_EQ(field_->getToolStep(), c.step) << "holes 1 to 4 hand back to the same step";
            EXPECT_EQ(tool->getPosition(), field_->entryPoint(c.step));
        }
        // The finger stays down until the next step has begun, so leaving the field does not
        // depend on a lift.
        carry(c.step, target(c.step, 5));
        const int frames = testing_support::runUntil([&] { return field_->getToolStep() == c.step + 1; }, 60 * 12);
        EXPECT_NEAR(frames, levels_test::frames(c.toNextStep), 3);
        EXPECT_NEAR(tool->getPositionX(), c.exitX, 0.01);
        lift();
    }
}

TEST_F(Fertilizer_making2Test, StepSevenTurnsNightAndDayTwiceThenTheLevelCompletes) {
    startField();
    skipTo(7);
    ASSERT_EQ(field_->getToolStep(), 7);
    EXPECT_FALSE(field_->isTouchEnabled());
    // Back does nothing through step 7.
    testing_support::pressKey();

    struct Mark {
        double t;
        int sky;  // -1: mid-fade, not checked
        bool plantsUp;
        bool popup;
    };
    // Times are in seconds from the start of step 7 and must rise. An opacity of 0 is day and 255
    // is night: the first night covers 6.5 to 11.5 and the second 29.5, with day again at 17.5 and
    // from 40.0 on.
    const Mark marks[] = {{0.9, 0, false, false},   {6.5, 255, false, false}, {11.5, 255, false, false},
                          {17.5, 0, false, false},  {25.2, -1, true, false},   {29.5, 255, true, false},
                          {40.0, 0, true, false},   {55.8, 0, true, false},   {56.3, 0, true, true}};
    double now = 0;
    for (const Mark& m : marks) {
        SCOPED_TRACE(m.t);
        // Runs only the gap since the last mark: from 0.9 to 6.5 that is 5.6 s, or 336 frames.
        runFrames(frames(m.t - now));
        now = m.t;
        if (m.sky >= 0) {
            EXPECT_EQ(p().nightSky->getOpacity(), m.sky);
        }
        // Only a fully grown plant counts as up, because a height scale still on its way to 1
        // compares as false.
        EXPECT_EQ(p().plants[0]->getScaleY() == 1.0f, m.plantsUp);
        bool open = false;
        for (engine::Node* child : field_->getChildren())
            if (auto* alert = dynamic_cast<RingAlertExtra*>(child)) open = open || alert->getMode() == ExtraLevelComplete;
        EXPECT_EQ(open, m.popup);
        EXPECT_FALSE(field_->isTouchEnabled());
        // Comparing for equality works here because both sides come from the same literal. If a
        // time in the table changes, the matching check below it must change too, or it is
        // silently left out.
        if (m.t == 6.5) {
            EXPECT_EQ(p().sun->getPosition(), Vec2(1361, 691)) << "parked off-screen right";
        }
        if (m.t == 17.5) {
            EXPECT_EQ(p().moon->getPosition(), Vec2(1145, 688));
        }
        if (m.t == 40.0) {
            // The plants already stand at full height here, so the leaves open as a stage of their
            // own later on.
            EXPECT_FLOAT_EQ(p().leaves[0][0]->getScale(), 0.0f) << "leaves wait for the growth";
        }
        if (m.t == 55.8) {
            // Half a second before the pop-up is seen, the growth is complete: the sampled leaf
            // and flower have full size and the sparkle is out.
            EXPECT_FLOAT_EQ(p().leaves[2][1]->getScale(), 1.0f);
            EXPECT_FLOAT_EQ(p().flowers[4]->getScale(), 1.0f);
            EXPECT_EQ(particlesUnder(p().backLayer, "full_clean.plist").size(), 1u);
        }
    }
    // A negative height puts the sign below the lower edge of the screen by the end.
    EXPECT_EQ(p().sign->getPositionY(), -150);
    EXPECT_FALSE(field_->isTouchEnabled());
}

}  // namespace
}  // namespace levels_test
