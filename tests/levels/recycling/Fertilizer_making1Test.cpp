// The compost machine: the scene as built on both screen shapes, the story and
// the drag hint, feeding the pieces (picks, drops, returns), the eleventh piece
// and the crank hint, cranking step by step, lifting the finger, and the
// hand-over to the field.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "engine/scene/TransitionFade.h"
#include "levels/recycling/FertilizerTestFixture.h"
#include "engine/services/AudioEngine.h"
#include "popups/MyAds.h"

namespace levels_test {
namespace {

using F = Fertilizer_making1;

// Plays the compost machine scene from its first frame to the fade into the field, with synthetic
// touches and counted frames, and compares sprite positions, scales, tags, sounds and particles
// with expected numbers. The moves come from the base fixture, and the helpers here read back the
// state. The order is fixed: the story must close before a piece can be dragged, all eleven pieces
// must be in before the crank counts, and touches are off between those phases. Most tests
// therefore wait for the touches to come back before the next move. The gauge sprite's scale
// doubles as the progress counter of the cranking.
class Fertilizer_making1Test : public FertilizerTest {
protected:
    /// Feeds all pieces and waits until the crank takes moves.
    void startCranking(const engine::Size& visible = engine::Size(1024, 768)) {
        // Each call waits for what the next one needs: the story blocks touches until it closes,
        // and a piece can be picked up only while touches are on.
        startCompost(visible);
        closeCompostStory();
        feedAll();
        // The stage reads 0 while pieces are fed, 1 while the crank is turned and 2 once the full
        // basket has been noticed.
        ASSERT_EQ(compost_->getTaskStage(), 1);
        testing_support::runUntil([this] { return compost_->isTouchEnabled(); }, 60);
    }
    // The scale grows from 0 by 0.003 for each counted crank move, so 40 moves read as about 0.12.
    float gauge() const { return compostParts().gauge->getScale(); }
    size_t countStrips() const {
        size_t n = 0;
        // The comparison gives true or false, which is added as 1 or 0, so only children that
        // really are MyAds count.
        for (engine::Node* child : compost_->getChildren()) n += dynamic_cast<MyAds*>(child) != nullptr;
        return n;
    }
    // Looks among the layer's direct children and checks the mode too, since the same pop-up class
    // also serves other purposes. Returns null when no story is up.
    RingAlertExtra* story() const {
        for (engine::Node* child : compost_->getChildren())
            if (auto* alert = dynamic_cast<RingAlertExtra*>(child); alert && alert->getMode() == ExtraStoryIntro)
                return alert;
        return nullptr;
    }
};

// --- the scene as built ------------------------------------------------------------------------

TEST_F(Fertilizer_making1Test, EverySpriteStandsAtItsPlaceDepthAndScaleOnBothScreens) {
    for (const FieldScreen& screen : kFieldScreens) {
        SCOPED_TRACE(screen.name);
        // m is the smaller of the two screen ratios, so a sprite scaled by it keeps its shape. On
        // 1136 x 640, sx is 1.109, sy is 0.833 and m is 0.833.
        const float sx = screen.width / 1024, sy = screen.height / 768, m = std::min(sx, sy);
        // Shifts everything that belongs to the machine so that its centre, 416 in design units,
        // still follows the screen width. On the wide screen off is 114.83, and 114.83 + 416 *
        // 0.833 = 461.5, which equals 416 * 1.109. On the design frame it is 0.
        const float off = (sx - m) * 416;
        startCompost(engine::Size(screen.width, screen.height));
        const F::Parts& p = compostParts();
        EXPECT_FLOAT_EQ(compost_->getMachineOffsetX(), off);

        // Positions and scales are in the parent's space. Children of the machine and the basket
        // thus have the same numbers on both screens, because the parent's own scale does the
        // fitting.
        struct Row {
            const char* name;
            const engine::Node* node;
            const engine::Node* parent;
            float x, y;  // in the parent
            float scaleX, scaleY;
            int depth;
            bool shown;
        };
        const engine::Node* layer = compost_;
        // Three placing rules meet in this table: the background and the touch zones stretch with
        // sx and sy, the machine and basket use off plus m across and sy upwards, and the crank
        // probe starts at a fixed point that no screen ratio changes.
        const Row rows[] = {
            {"background", p.background, layer, 512 * sx, 384 * sy, sx, sy, 0, true},
            {"basket back", p.basketBack, layer, off + 650 * m, 96 * sy, m, m, 0, true},
            {"machine back", p.machineBack, layer, off + 416 * m, 270 * sy, m, m, 0, true},
            {"machine", p.machine, layer, off + 416 * m, 270 * sy, m, m, 0, true},
            {"basket", p.basket, layer, off + 650 * m, 96 * sy, m, m, 0, true},
            {"texture holder", p.textureHolder, layer, -1000 * sx, 96 * sy, m, m, 0, true},
            {"crank probe", p.crankProbe, layer, 116, 213, 1.5f * m, 1.5f * m, -1, true},
            {"hint hand", p.hintHand, layer, 0, 0, 0.85f * m, 0.85f * m, 12, false},
            {"hopper zone", p.hopperZone, layer, 360 * sx, 620 * sy, 2 * sx, 3.5f * sy, 11, false},
            {"finger probe", p.fingerProbe, layer, 502 * sx, 394 * sy, sx, sy, 11, false},
            {"wheel rim", p.wheelRim, p.machine, 163, 276, 1, 1, 0, true},
            {"crank wheel", p.crankWheel, p.machine, 162, 276, 1, 1, 0, true},
            {"spout", p.spout, p.machine, 424, 250, -0.9f, 0.7f, -1, false},
            {"gauge", p.gauge, p.basket, 120, 97, 0, 0, -1, true},
        };
        for (const Row& r : rows) {
            SCOPED_TRACE(r.name);
            // Fatal on purpose: the lines below go through the pointer, so a missing sprite must
            // end the test here instead of crashing it.
            ASSERT_NE(r.node, nullptr);
            EXPECT_EQ(r.node->getParent(), r.parent);
            EXPECT_NEAR(r.node->getPositionX(), r.x, 0.01);
            EXPECT_NEAR(r.node->getPositionY(), r.y, 0.01);
            EXPECT_FLOAT_EQ(r.node->getScaleX(), r.scaleX);
            EXPECT_FLOAT_EQ(r.node->getScaleY(), r.scaleY);
            EXPECT_EQ(r.node->getLocalZOrder(), r.depth);
            EXPECT_EQ(r.node->isVisible(), r.shown);
        }
        EXPECT_EQ(p.spout->getTexture(), p.textureHolder->getTexture()) << "the spout pours the holder's texture";
        EXPECT_EQ(p.machine->getFileName(), "farm_machine.png");
        EXPECT_EQ(p.crankWheel->getFileName(), "farm_machine_circle1.png");
        EXPECT_EQ(p.gauge->getFileName(), "farm_basket_fertilizer.png");

        // Starting places in design units, by piece index. They stretch with sx and sy while the
        // pieces themselves scale by m: piece 0 stands at (781, 393.33) on the wide screen.
        const float pieces[F::kPieceCount][2] = {{704, 472}, {913, 455}, {798, 457}, {941, 490}, {786, 484}, {878, 404},
                                                 {790, 374}, {913, 384}, {716, 366}, {700, 391}, {860, 360}};
        for (int i = 0; i < F::kPieceCount; ++i) {
            SCOPED_TRACE(i);
            // File names count from 1 and indices from 0, so piece 0 shows farm_garbage1.png.
            const std::string file = "farm_garbage" + std::to_string(i + 1) + ".png";
            EXPECT_EQ(piece(i)->getFileName(), file);
            EXPECT_EQ(piece(i)->getTag(), i);
            EXPECT_NEAR(piece(i)->getPositionX(), pieces[i][0] * sx, 0.01);
            EXPECT_NEAR(piece(i)->getPositionY(), pieces[i][1] * sy, 0.01);
            EXPECT_FLOAT_EQ(piece(i)->getScale(), m);
            // Each piece has a hidden twin inside the machine. All twins wait at one common point,
            // and feeding a piece brings out the twin with the same index.
            Sprite* copy = p.copies[i];
            EXPECT_EQ(copy->getFileName(), file);
            EXPECT_EQ(copy->getParent(), p.machine);
            EXPECT_EQ(copy->getTag(), i);
            EXPECT_EQ(copy->getLocalZOrder(), -1);
            EXPECT_FALSE(copy->isVisible());
            EXPECT_EQ(copy->getPosition(), Vec2(179, 659));
            EXPECT_FLOAT_EQ(copy->getScale(), 1.0f);
        }
        // The crank path, exact constants by the machine rule: first, one in the middle, last.
        EXPECT_FLOAT_EQ(compost_->crankPoint(0).x, 432.132416f * m + off);
        // Heights scale by sy alone, without an offset; only the x values take m and off.
        EXPECT_FLOAT_EQ(compost_->crankPoint(0).y, 191.317719f * sy);
        EXPECT_FLOAT_EQ(compost_->crankPoint(30).x, 350.266876f * m + off);
        EXPECT_FLOAT_EQ(compost_->crankPoint(30).y, 359.042267f * sy);
        // The last point lies about 12 design units from the first, so the path nearly closes into
        // a loop around the wheel.
        EXPECT_FLOAT_EQ(compost_->crankPoint(45).x, 429.13736f * m + off);
        EXPECT_FLOAT_EQ(compost_->crankPoint(45).y, 203.29805f * sy);

        // The menu row.
        EXPECT_NEAR(compost_->getMenuButton()->getPositionY(), 595 * sy, 0.01);
        EXPECT_NEAR(compost_->getMoreButton()->getPositionX(), 956 * sx, 0.01);
        EXPECT_EQ(compost_->getLevelMenu()->getLocalZOrder(), 10);
        EXPECT_EQ(compost_->getSkeletonParams().homeSlideX, 178);
        EXPECT_EQ(compost_->getSkeletonParams().soundSlideX, 288);
    }
}

// Follows one round of the hint by frame counts: a glide of 60 frames, a jump back while the hand
// is invisible, then a fade-in that is over 20 frames later.
TEST_F(Fertilizer_making1Test, StoryOpensAtSetUpThenTheDragHintRunsToTheHopper) {
    for (const FieldScreen& screen : kFieldScreens) {
        SCOPED_TRACE(screen.name);
        const float sx = screen.width / 1024, sy = screen.height / 768, m = std::min(sx, sy);
        const float off = (sx - m) * 416;
        startCompost(engine::Size(screen.width, screen.height));
        // Checked before any frame has run, so the pop-up has to come from the scene's set-up and
        // not from a later action.
        ASSERT_NE(story(), nullptr) << "the story pop-up is up from set-up";
        EXPECT_EQ(story()->getLocalZOrder(), RingAlertExtra::kStoryDepth);
        EXPECT_FALSE(compost_->isTouchEnabled());

        closeCompostStory();
        Sprite* hand = compostParts().hintHand;
        EXPECT_TRUE(hand->isVisible());
        EXPECT_EQ(hand->getOpacity(), 255);
        // A steady glide would cover 450 / 60 = 7.5 units a frame on the design frame, so a
        // tolerance of 1.5 means that the hand has hardly left its start.
        EXPECT_NEAR(hand->getPositionX(), off + 800 * m, 1.5);
        EXPECT_NEAR(hand->getPositionY(), 450 * sy, 1.5);
        // 1 s later it is over the hopper, then it vanishes and starts again.
        runFrames(60);
        // The end point carries no machine offset, unlike the start: on the wide screen the hand
        // goes from 781.5 to 291.67.
        EXPECT_NEAR(hand->getPositionX(), 350 * m, 0.5);
        EXPECT_NEAR(hand->getPositionY(), 650 * sy, 0.5);
        runFrames(2);
        EXPECT_EQ(hand->getOpacity(), 0);
        EXPECT_NEAR(hand->getPositionX(), off + 800 * m, 0.01);
        runFrames(20);
        EXPECT_EQ(hand->getOpacity(), 255);
    }
}

// --- feeding -------------------------------------------------------------------------------------

TEST_F(Fertilizer_making1Test, OverlappingPiecesPickTheLowerIndexAndAFedPieceIsNeverPickedAgain) {
    for (const FieldScreen& screen : kFieldScreens) {
        SCOPED_TRACE(screen.name);
        startCompost(engine::Size(screen.width, screen.height));
        closeCompostStory();
        played_.clear();
        // A point inside pieces 8 and 9 only.
        const Rect a = piece(8)->getBoundingBox(), b = piece(9)->getBoundingBox();
        // The middle of the overlap of the two boxes. On each axis the overlap runs from the
        // larger minimum to the smaller maximum: spans 650 to 750 and 680 to 790 share 680 to 750,
        // with the middle at 715.
        const Vec2 both((std::max(a.getMinX(), b.getMinX()) + std::min(a.getMaxX(), b.getMaxX())) / 2,
                        (std::max(a.getMinY(), b.getMinY()) + std::min(a.getMaxY(), b.getMaxY())) / 2);
        // If the boxes did not overlap, the formula would still give a point, but one outside at
        // least one of them, and the pick below would prove nothing.
        ASSERT_TRUE(a.containsPoint(both) && b.containsPoint(both));
        for (int i = 0; i < F::kPieceCount; ++i) {
            if (i != 8 && i != 9) {
                // With no other piece under the point, the pick can only be a choice between 8 and
                // 9.
                ASSERT_FALSE(piece(i)->getBoundingBox().containsPoint(both)) << i;
            }
        }

        testing_support::touchDown(both);
        runFrames(1);
        // This value is a flag, 1 for held and -1 for nothing held. Which piece it is comes from
        // the picked tag.
        EXPECT_EQ(compost_->getHeldPiece(), 1);
        EXPECT_EQ(compost_->getPickedTag(), 8);
        EXPECT_EQ(timesPlayed("tool_pick_up.mp3"), 1u);
        EXPECT_FALSE(compostParts().hintHand->isVisible());
        // Let go where it was picked up, piece 8 is not on the hopper and goes back. The flight
        // takes 0.3 s, so the 0.4 s wait has it home with touches on before it is dragged again.
        lift(both);
        runSeconds(0.4);

        // Piece 8 goes into the hopper; the same point now takes piece 9.
        feedPiece(8);
        // The fed tag replaces the index that the tag held before, so the piece no longer answers
        // to any index from 0 to 10.
        EXPECT_EQ(piece(8)->getTag(), F::kFedTag);
        testing_support::runUntil([this] { return compost_->isTouchEnabled(); }, 60);
        testing_support::touchDown(both);
        runFrames(1);
        EXPECT_EQ(compost_->getPickedTag(), 9);
        lift(both);
        runSeconds(0.4);

        // Where piece 8 lay, with no other piece there, nothing is picked (the fed piece has jumped
        // away; put it back to show that its tag alone keeps it from being picked).
        piece(8)->stopAllActions();
        // This spot is left of and below every piece's starting place, so no other piece can take
        // the touch.
        piece(8)->setPosition(Vec2(100 * screen.width / 1024, 100));
        testing_support::touchDown(piece(8)->getPosition());
        runFrames(1);
        EXPECT_EQ(compost_->getHeldPiece(), -1);
        // A touch that picks nothing leaves the last picked tag as it was. A miss therefore shows
        // in the held flag, not here.
        EXPECT_EQ(compost_->getPickedTag(), 9);
        lift();
    }
}

// Feeding is a hand-over between two sprites: the piece on the layer jumps to the hopper and
// vanishes, then its twin inside the machine appears and drops into its slot.
TEST_F(Fertilizer_making1Test, APieceOnTheHopperJumpsInAndItsCopySettlesIntoItsSlot) {
    for (const FieldScreen& screen : kFieldScreens) {
        SCOPED_TRACE(screen.name);
        const float sx = screen.width / 1024, sy = screen.height / 768, m = std::min(sx, sy);
        const float off = (sx - m) * 416;
        startCompost(engine::Size(screen.width, screen.height));
        closeCompostStory();
        played_.clear();

        const int i = 1;  // its centre lies on no lower piece
        feedPiece(i);
        EXPECT_EQ(piece(i)->getTag(), F::kFedTag);
        // Already let go on the last move, before the finger lifts. This is why the lift at the
        // end of the drag starts no flight back.
        EXPECT_EQ(compost_->getHeldPiece(), -1);
        EXPECT_EQ(compost_->getFedCount(), 1);
        EXPECT_FALSE(compost_->isTouchEnabled());
        size_t praise = 0;
        // Adds up the plays of all praise clips, since the test requires that exactly one was
        // heard but not which one.
        for (const char* clip : compost_->getSkeletonParams().praiseClips) praise += timesPlayed(clip);
        EXPECT_EQ(praise, 1u);

        // The finger was lifted right after the drop: no return flight.
        EXPECT_EQ(timesPlayed("tool_back_to_place.mp3"), 0u);
        Sprite* copy = compostParts().copies[i];
        const int back = testing_support::runUntil([this] { return compost_->isTouchEnabled(); }, 60);
        // 0.3 s is 18 frames at 60 a second. The count starts only after the drag has ended, so
        // one frame less is expected, give or take two.
        EXPECT_NEAR(back, frames(0.3) - 1, 2) << "touches come back 0.3 s after the drop";
        EXPECT_TRUE(compostParts().hintHand->isVisible());
        EXPECT_NEAR(compostParts().hintHand->getPositionX(), off + 800 * m, 1.5);

        runSeconds(0.05);
        EXPECT_FALSE(piece(i)->isVisible());
        // The jump ends by the machine rule and not at the centre of the hopper zone. On the wide
        // screen that is 114.83 + 300 = 414.83, while the zone's centre is at 399.375.
        EXPECT_NEAR(piece(i)->getPositionX(), off + 360 * m, 0.01);
        EXPECT_NEAR(piece(i)->getPositionY(), 637 * sy, 0.01);
        EXPECT_TRUE(copy->isVisible());
        runSeconds(0.5);
        EXPECT_EQ(copy->getPosition(), F::slotPosition(i));
        EXPECT_FLOAT_EQ(copy->getRotation(), 70.0f);
        // This is also the scale from which the cranking shrinks the copies, so a change here
        // moves the numbers in the crank test.
        EXPECT_FLOAT_EQ(copy->getScale(), 0.85f);
    }
}

// A failed drop must leave no trace: the piece ends exactly where it started and keeps its index
// as its tag, so it can be picked again.
TEST_F(Fertilizer_making1Test, APieceLetGoElsewhereFliesBackAndTheDragHintRestarts) {
    startCompost();
    closeCompostStory();
    const Vec2 from = piece(5)->getPosition();
    testing_support::drag(from, Vec2(600, 300), 4);
    EXPECT_EQ(timesPlayed("tool_back_to_place.mp3"), 1u);
    // Touches stay off during the flight, so no second piece can be picked up while this one is
    // still on its way.
    EXPECT_FALSE(compost_->isTouchEnabled());
    EXPECT_EQ(compost_->getHeldPiece(), -1);
    const int back = testing_support::runUntil([this] { return compost_->isTouchEnabled(); }, 60);
    EXPECT_NEAR(back, frames(0.3), 2);
    EXPECT_EQ(piece(5)->getPosition(), from);
    EXPECT_EQ(piece(5)->getTag(), 5);
    EXPECT_TRUE(compostParts().hintHand->isVisible());
    EXPECT_EQ(compostParts().hintHand->getOpacity(), 255);

    // A move with nothing held (a drag from empty ground) does nothing in the feeding.
    testing_support::drag(Vec2(300, 100), compost_->crankPoint(0), 4);
    EXPECT_FLOAT_EQ(gauge(), 0.0f);
    // Reaching the crank path does not start the cranking; only the eleventh fed piece moves the
    // stage on.
    EXPECT_EQ(compost_->getTaskStage(), 0);
}

TEST_F(Fertilizer_making1Test, TheEleventhPieceStartsTheCrankWithAVisibleBobAndTheBanner) {
    for (const FieldScreen& screen : kFieldScreens) {
        SCOPED_TRACE(screen.name);
        const float sx = screen.width / 1024, sy = screen.height / 768, m = std::min(sx, sy);
        const float off = (sx - m) * 416;
        startCompost(engine::Size(screen.width, screen.height));
        closeCompostStory();
        calls_.clear();
        // Stops one short, so that the drop of the last piece can be timed against the hint's
        // loop.
        for (int i = 0; i < F::kPieceCount - 1; ++i) {
            feedPiece(i);
            testing_support::runUntil([this] { return compost_->isTouchEnabled(); }, 60);
        }
        // The drag hint restarted as the touches came back. Time the last drop so that its loop
        // has faded the (hidden) hand out when the crank hint replaces it 0.3 s later.
        runFrames(frames(0.9) - 7);
        // The wait above is 54 - 7 = 47 frames. With 6 drag steps and the 10 frames below, that
        // makes about 63, just past the hint's 60-frame glide, where the hand is invisible.
        feedPiece(F::kPieceCount - 1);
        EXPECT_EQ(compost_->getTaskStage(), 1) << "cranking starts at the drop";
        Sprite* hand = compostParts().hintHand;
        runFrames(10);
        // The whole case rests on this state. If the hand were already opaque here, the opacity
        // check after the change of hints would pass without showing anything.
        ASSERT_EQ(hand->getOpacity(), 0) << "the drag loop has the hand faded out";
        EXPECT_EQ(countStrips(), 1u);

        // Of the 18 frames that touches stay off after a drop, 10 have gone by, so the 8 left fit
        // within this limit.
        testing_support::runUntil([this] { return compost_->isTouchEnabled(); }, 10);
        runFrames(1);
        EXPECT_TRUE(hand->isVisible());
        EXPECT_EQ(hand->getOpacity(), 255) << "the crank hint can be seen";
        EXPECT_NEAR(hand->getPositionX(), off + 475 * m, 0.01);
        // The bob has begun: one frame takes 10 / 12 = 0.83 units off the height, so 155 becomes
        // 154.17 on the design frame.
        EXPECT_NEAR(hand->getPositionY(), 155 * sy - 10 / 12.0f, 0.2);
        runSeconds(2.0);
        // Two seconds are longer than a round of the drag hint, so a drag loop still running would
        // have faded the hand by now.
        EXPECT_EQ(hand->getOpacity(), 255);

        auto stars = particlesUnder(compostParts().machine, "cloth_stars.plist");
        ASSERT_EQ(stars.size(), 1u);
        const engine::Size ms = compostParts().machine->getContentSize();
        // Measured in the machine's own space from its middle, yet the shift still uses the screen
        // ratios: 15 * sx is 16.64 on the wide screen.
        EXPECT_NEAR(stars[0]->getPositionX(), ms.width / 2 - 15 * sx, 0.01);
        EXPECT_NEAR(stars[0]->getPositionY(), ms.height / 2 - 20 * sy, 0.01);
        EXPECT_EQ(countOf("showAd"), 1u);
        EXPECT_EQ(countStrips(), 2u) << "a second banner strip";
        EXPECT_TRUE(AdManage);
    }
}

// --- cranking ------------------------------------------------------------------------------------

TEST_F(Fertilizer_making1Test, EachMoveOverThePathIsOneStepAndTheBasketFillsOnThe334th) {
    for (const FieldScreen& screen : kFieldScreens) {
        SCOPED_TRACE(screen.name);
        startCranking(engine::Size(screen.width, screen.height));
        const F::Parts& p = compostParts();

        played_.clear();
        // A single move exactly on path point 7, as the sideways shift is 0 for the first move.
        // The finger stays down for the moves that follow.
        rubCrank(1, 7);
        EXPECT_FLOAT_EQ(gauge(), 0.003f);
        EXPECT_FALSE(p.hintHand->isVisible());
        EXPECT_TRUE(p.spout->isVisible());
        EXPECT_EQ(timesPlayed("machine_stir.mp3"), 1u);
        EXPECT_EQ(compost_->getSoundBusy(), 1);
        // The first path point inside the probe turns the wheel: it is at most point 7.
        EXPECT_LE(p.crankWheel->getRotation(), 56.0f);
        // Each path point stands for 8 degrees of the wheel: point 5 gives 40, point 7 gives 56.
        EXPECT_EQ(static_cast<int>(p.crankWheel->getRotation()) % 8, 0);

        // Single precision, 0.003 at a time: still not over 1 after 333 steps, over after 334.
        float expected = 0.003f;
        // Added up one step at a time, as the scene does, instead of multiplied. The rounding of
        // 333 single-precision additions builds up, and one product would not show it.
        for (int step = 2; step <= 333; ++step) expected += 0.003f;
        for (int move = 0; move < 332; ++move) {
            // Shifting by one unit to and fro makes each event a real move while the finger stays
            // over the same path point. With the first rub, these 332 moves make 333.
            testing_support::touchMove(compost_->crankPoint(7) + Vec2(static_cast<float>(move % 2), 0));
            runFrames(1);
        }
        EXPECT_FLOAT_EQ(gauge(), expected);
        EXPECT_LE(gauge(), 1.0f);
        // The copies shrank for 250 steps and stopped with copy 0 just under 0.1.
        float copyScale = 0.85f;
        int shrinks = 0;
        // Repeats the shrinking rule: subtract only while the scale is still at least 0.1. From
        // 0.85 that takes 0.75 / 0.003 = 250 steps, and the last one ends just below 0.1.
        for (; copyScale >= 0.1f; ++shrinks) copyScale -= 0.003f;
        EXPECT_EQ(shrinks, 250);
        EXPECT_FLOAT_EQ(p.copies[0]->getScale(), copyScale);
        // The copies also sink while they shrink: 25 units in 250 steps, or 0.1 a step.
        EXPECT_NEAR(p.copies[4]->getPositionY(), F::slotPosition(4).y - 25.0f, 0.05);

        testing_support::touchMove(compost_->crankPoint(7));
        runFrames(1);
        // Step 334 brings the sum to about 1.002, the first value over 1.
        EXPECT_GT(gauge(), 1.0f);
        EXPECT_EQ(compost_->getTaskStage(), 1) << "the step that fills the basket does not complete";
        // If the 334th step was the last move of a drag, the next drag's first move completes.
        lift();
        EXPECT_TRUE(compost_->isTouchEnabled());
        // A full basket is noticed on the move after the one that filled it. Any point of the path
        // will do, and it may belong to a new drag.
        rubCrank(1, 20);
        EXPECT_EQ(compost_->getTaskStage(), 2);
        EXPECT_FALSE(compost_->isTouchEnabled());
        lift();
    }
}

TEST_F(Fertilizer_making1Test, RubbingOneSpotCountsLikeCirclingTheWheel) {
    startCranking();
    rubCrank(40, 12);  // back and forth over one point
    lift();
    const float spot = gauge();
    // Set back by hand so that both ways of moving start from 0 and add the same 40 steps; their
    // rounding is then the same as well.
    compostParts().gauge->setScale(0.0f);

    // Around the wheel, one path point a move.
    testing_support::touchDown(compost_->crankPoint(0));
    runFrames(1);
    for (int i = 0; i < 40; ++i) {
        testing_support::touchMove(compost_->crankPoint(i));
        runFrames(1);
    }
    EXPECT_FLOAT_EQ(gauge(), spot);
    EXPECT_NEAR(spot, 40 * 0.003f, 1e-4);

    // Off the path, nothing.
    testing_support::touchMove(Vec2(900, 700));
    runFrames(1);
    EXPECT_FLOAT_EQ(gauge(), spot);
    lift();
}

TEST_F(Fertilizer_making1Test, LiftingMidCrankHidesTheSprayAndKeepsTheThrottlesThreeSeconds) {
    for (const FieldScreen& screen : kFieldScreens) {
        SCOPED_TRACE(screen.name);
        const float sx = screen.width / 1024, sy = screen.height / 768;
        startCranking(engine::Size(screen.width, screen.height));
        const F::Parts& p = compostParts();
        played_.clear();
        stopped_.clear();
        // One frame for the finger going down and 30 for the moves. The first move starts the
        // sound, and the throttle holds back the other 29.
        rubCrank(30);
        EXPECT_EQ(timesPlayed("machine_stir.mp3"), 1u) << "throttled";
        engine::AudioEngine::getInstance()->playEffect("put_sugar.mp3", true, 1, 0, 1);  // something still sounding
        lift();
        EXPECT_FALSE(p.spout->isVisible());
        EXPECT_TRUE(p.hintHand->isVisible());
        // Parked far outside the screen, so that the probe touches no path point until the next
        // drag brings it back.
        EXPECT_EQ(p.crankProbe->getPosition(), Vec2(2000 * sx, 2000 * sy));
        EXPECT_NE(std::find(stopped_.begin(), stopped_.end(), "put_sugar.mp3"), stopped_.end()) << "effects stopped";
        EXPECT_EQ(compost_->getSoundBusy(), 1) << "the throttle keeps its timer";
        const float at = gauge();

        // A rub 1 s later goes on from where the gauge stood, without a new sound.
        runSeconds(1.0);
        rubCrank(10);
        // The gauge keeps its value over the lift, so ten more moves add 0.03 to it.
        EXPECT_NEAR(gauge(), at + 10 * 0.003f, 1e-5);
        EXPECT_EQ(timesPlayed("machine_stir.mp3"), 1u);
        lift();
        // 3.0 s after the first sound the throttle opens again.
        const int sinceFirstSound = 30 + 1 + 60 + 11 + 1;
        // The frames already spent are 30 moves, 1 lift, 60 of waiting, 11 of the second rub and 1
        // lift, 103 in all. About 77 of the 180 are left.
        const int open = testing_support::runUntil([this] { return compost_->getSoundBusy() == 0; }, 200);
        EXPECT_NEAR(open + sinceFirstSound, frames(3.0), 3);
        rubCrank(1);
        EXPECT_EQ(timesPlayed("machine_stir.mp3"), 2u);
        lift();
    }
}

TEST_F(Fertilizer_making1Test, TheFullBasketSparklesAndFadesToTheFieldTwoSecondsLater) {
    startCranking();
    // 1.002 is what 334 real steps would leave, so the very next move finds the basket full and
    // the long crank can be skipped.
    compostParts().gauge->setScale(1.002f);
    rubCrank(1);
    ASSERT_EQ(compost_->getTaskStage(), 2);
    EXPECT_FALSE(compostParts().hintHand->isVisible());
    EXPECT_FALSE(compostParts().spout->isVisible());
    EXPECT_FALSE(compost_->isTouchEnabled());
    runFrames(1);
    auto stars = particlesUnder(compostParts().basket, "cloth_stars.plist");
    ASSERT_EQ(stars.size(), 1u);
    EXPECT_EQ(stars[0]->getPosition(), Vec2(120, 95));

    // Kept to show at the end that another scene has taken over, not just that a fade was started.
    engine::Scene* self = engine::Director::getInstance()->getRunningScene();
    const int full = testing_support::runUntil(
        [this] { return !particlesUnder(compostParts().background, "full_clean.plist").empty(); }, 120);
    EXPECT_NEAR(full, frames(0.5), 2);
    EXPECT_FLOAT_EQ(particlesUnder(compostParts().background, "full_clean.plist")[0]->getGlobalZOrder(), 1.0f);

    lift();
    const int fade = testing_support::runUntil(
        [] { return dynamic_cast<engine::TransitionFade*>(engine::Director::getInstance()->getRunningScene()); },
        300);
    // Both waits are added because the second starts where the first ended. The two single frames
    // run in between are covered by the tolerance of 3.
    EXPECT_NEAR(full + fade, frames(2.0), 3) << "the fade starts 2.0 s after the basket filled";
    auto* transition = dynamic_cast<engine::TransitionFade*>(engine::Director::getInstance()->getRunningScene());
    ASSERT_NE(transition, nullptr);
    EXPECT_FLOAT_EQ(transition->getDuration(), 0.25f);
    // The running scene is the fade itself at this moment, so the field is looked up in the scene
    // that the fade leads to.
    EXPECT_NE(shownField(), nullptr) << "the field";
    EXPECT_FALSE(compost_->isTouchEnabled());
    // Twice the length of the fade, so the change of scenes is surely over.
    runSeconds(0.5);
    EXPECT_NE(shownScene(), self);
    EXPECT_EQ(LevelNumber, 6);
}

}  // namespace
}  // namespace levels_test
