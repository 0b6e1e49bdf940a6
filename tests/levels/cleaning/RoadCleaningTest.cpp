// The road level: the road as built, the story and the broom's arrival, and
// each stage played with synthetic touches on the design frame and on a wider
// screen, with the edge cases of sweeping, the piles, the shovel, the carts,
// the tar machine and the roller.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/actions/Animate.h"
#include "engine/render/ParticleSystemQuad.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "levels/cleaning/RoadTestFixture.h"

namespace levels_test {
namespace {

// Runs each test on a road built for the screen size given as its parameter. Expected places are
// therefore worked out through design(), atHole() or the sx_, sy_ and m_ factors, and not written
// as fixed layer points.
class RoadCleaningTest : public RoadTest, public ::testing::WithParamInterface<engine::Size> {
protected:
    void SetUp() override {
        RoadTest::SetUp();
        // A failed ASSERT returns only from the function it stands in, so control comes back here
        // even when the base set-up broke off. Starting the road then would run it on missing
        // folders or assets.
        if (HasFatalFailure()) return;
        start(GetParam());
    }
    // getPosition is in the parent's coordinates, so p must be too: layer points for children of
    // the road, the cart's or the tar machine's own points for their parts. The 0.05 allows for
    // float rounding and for the last step of a finished move.
    void expectAt(const engine::Node* n, const Vec2& p) const {
        EXPECT_NEAR(n->getPositionX(), p.x, 0.05f);
        EXPECT_NEAR(n->getPositionY(), p.y, 0.05f);
    }
    /// A bobbing hand: at its point, or up to 20 units (scaled) above it.
    void expectBobbingAt(const engine::Node* hand, const Vec2& p) const {
        // The bob moves the hand in Y only and its phase is not known when a test looks. X is
        // therefore checked exactly and Y as a range: at sy_ 1 a hand at 471 may be read anywhere
        // from 471 to 491.
        EXPECT_NEAR(hand->getPositionX(), p.x, 0.05f);
        EXPECT_GE(hand->getPositionY(), p.y - 0.05f);
        EXPECT_LE(hand->getPositionY(), p.y + 20 * sy_ + 0.05f);
    }
    // This acts as well as asks: the key is really pressed, it takes frame time, and a prompt that
    // opens stays open for the rest of the test.
    bool backOpensExitPrompt() {
        testing_support::pressKey();
        return popup(ExtraExitPrompt) != nullptr;
    }
};

// Googletest needs these names to be unique and made of letters, digits and underscores, so the
// sizes are cut to whole numbers: 1024 by 768 gives "1024x768". Two screens that differ only in
// the fraction would clash.
std::string screenName(const ::testing::TestParamInfo<engine::Size>& info) {
    return std::to_string(static_cast<int>(info.param.width)) + "x" + std::to_string(static_cast<int>(info.param.height));
}

// --- the road --------------------------------------------------------------------------------------

TEST_P(RoadCleaningTest, EverySpriteStandsAtItsPlaceDepthAndScale) {
    const R::Road& r = road();
    struct Row {
        const char* name;
        const Sprite* sprite;
        // Null skips the picture check below. The loose pieces use that, because their file names
        // are built from their number and compared in the loop that adds their rows.
        const char* file;
        Vec2 at;  // layer point
        // A scale of 0 together with shown true marks a layer that is there but empty. The pits,
        // soil, coal and tar begin so, and the later stages grow them instead of switching them
        // on.
        float scale;
        int depth;
        bool shown;
    };
    const float m = m_;
    std::vector<Row> rows = {
        {"type-1 pile zone", r.pileZone1, "web_close.png", design(245, 290), 0.8f * m, 11, false},
        {"bin A", r.binA, "road_dustbin_close_left.png", design(962, 470), m, 12, true},
        {"bin A front", r.binAFront, "road_dustbin_open1_left.png", design(962, 470), m, 12, true},
        {"bin B", r.binB, "road_dustbin_close_right.png", design(113, 424), m, 12, true},
        {"bin B front", r.binBFront, "road_dustbin_open1_right.png", design(113, 424), m, 12, true},
        {"damage 1", r.damage[0], "road_damage.png", design(736, 351), m, 0, true},
        {"damage 2", r.damage[1], "road_damage1.png", design(292, 212), m, 0, true},
        {"broom", r.broom, "road_broom.png", design(-308, 164), m, 35, true},
        {"shovel", r.shovel, "road_showel.png", design(1076, 164), m, 35, true},
        {"pit 1", r.holes[0].pit, "road_hole12.png", design(293, 211), 0, 34, true},
        {"pit 2", r.holes[1].pit, "road_hole12.png", design(740, 358), 0, 34, true},
        {"soil 1", r.holes[0].soil, "road_soil.png", design(296, 228), 0, 34, true},
        {"soil 2", r.holes[1].soil, "road_soil.png", design(744, 375), 0, 34, true},
        {"coal 1", r.holes[0].coal, "road_coal.png", design(296, 228), 0, 34, true},
        {"coal 2", r.holes[1].coal, "road_coal.png", design(744, 375), 0, 34, true},
        {"tar 1", r.holes[0].tar, "road_damar_image.png", design(296, 228), 0, 34, true},
        {"tar 2", r.holes[1].tar, "road_damar_image.png", design(744, 375), 0, 34, true},
        {"cart", r.cart, "road_dustbin_cart.png", design(1342, 177), m, 34, true},
        {"soil source", r.soilSource, "soil_dot.png", design(25400, 636), m, 10, true},
        {"coal source", r.coalSource, "coal_dot.png", design(25400, 636), m, 10, true},
        {"tar machine", r.tarMachine, "road_damar.png", design(1573, 123), m, 34, true},
        {"roller", r.roller, "road_rollar1.png", design(1626, 150), m, 34, true},
        {"type-3 pile zone", r.pileZone3, "web_close.png", design(823, 383), 0.8f * m, -10, true},
        {"zone 1", r.zones[0], "Indication_Hand.png", design(968, 501), m, 100, false},
        {"zone 2", r.zones[1], "Indication_Hand.png", design(104, 451), m, 100, false},
        {"hint hand", r.hintHand, "Indication_Hand.png", design(768, 591), m, 38, false},
    };
    // The order matters: entry i is the place of piece i + 1, the one whose picture ends in that
    // number. Entry 0 of the first table, (370, 488), belongs to garbage_type1_1.png.
    const Vec2 type1[10] = {{370, 488}, {488, 275}, {346, 351}, {177, 151}, {925, 99},
                            {112, 304}, {746, 219}, {752, 486}, {679, 50},  {378, 64}};
    const Vec2 type3[10] = {{664, 412}, {806, 113}, {880, 270}, {348, 200}, {477, 428},
                            {538, 48},  {112, 46},  {695, 365}, {599, 273}, {547, 162}};
    for (int i = 0; i < R::kPieces; ++i) {
        // The two kinds differ in scale, 0.6 against 0.5, but share depth 15. A carried piece goes
        // up to 34 and a piled one down to 13, so 15 also tells that a piece lies loose.
        rows.push_back({"type-1 piece", r.type1[i], nullptr, design(type1[i].x, type1[i].y), 0.6f * m, 15, true});
        rows.push_back({"type-3 piece", r.type3[i], nullptr, design(type3[i].x, type3[i].y), 0.5f * m, 15, true});
        EXPECT_EQ(r.type1[i]->getFileName(), "garbage_type1_" + std::to_string(i + 1) + ".png");
        EXPECT_EQ(r.type3[i]->getFileName(), "garbage_type3_" + std::to_string(i + 1) + ".png");
        EXPECT_EQ(r.type1[i]->getTag(), R::kLiveTag);
        EXPECT_EQ(r.type3[i]->getTag(), R::kLiveTag);
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A hard stop, since the checks below would go through a null pointer. The trace above
        // names the row that failed.
        ASSERT_NE(row.sprite, nullptr);
        // The parent comes first because the position, scale and depth that follow are all
        // relative to it.
        EXPECT_EQ(row.sprite->getParent(), road_);
        if (row.file) {
            EXPECT_EQ(row.sprite->getFileName(), row.file);
        }
        expectAt(row.sprite, row.at);
        EXPECT_FLOAT_EQ(row.sprite->getScaleX(), row.scale);
        EXPECT_FLOAT_EQ(row.sprite->getScaleY(), row.scale);
        EXPECT_EQ(row.sprite->getLocalZOrder(), row.depth);
        EXPECT_EQ(row.sprite->isVisible(), row.shown);
    }
    // The background and the probe stretch with the screen; the probe's box counts though hidden.
    EXPECT_FLOAT_EQ(r.background->getScaleX(), sx_);
    EXPECT_FLOAT_EQ(r.background->getScaleY(), sy_);
    EXPECT_FLOAT_EQ(r.probe->getScaleX(), sx_);
    EXPECT_FLOAT_EQ(r.probe->getScaleY(), sy_);
    EXPECT_FALSE(r.probe->isVisible());
    EXPECT_EQ(r.background->getLocalZOrder(), 0);
    // With this anchor the shovel's position is a point on its top edge, 0.3 of the way across.
    // The tests therefore take hold of it at boxCentre(), while the broom, the tar machine and the
    // roller are taken at getPosition().
    EXPECT_FLOAT_EQ(r.shovel->getAnchorPoint().x, 0.3f);
    EXPECT_FLOAT_EQ(r.shovel->getAnchorPoint().y, 1.0f);
    for (const Sprite* hand : r.pointerHands) {
        EXPECT_FALSE(hand->isVisible());
        EXPECT_FLOAT_EQ(hand->getRotation(), 210);
        EXPECT_EQ(hand->getLocalZOrder(), 19);
        // The bob runs while the hand is hidden, so a hand may come into view at any point of its
        // swing. That is why its height is tested as a range.
        EXPECT_EQ(hand->getNumberOfRunningActions(), 1u) << "bobs from set-up";
    }
    expectBobbingAt(r.pointerHands[0], design(812, 471));
    expectBobbingAt(r.pointerHands[1], design(244, 370));
    EXPECT_FLOAT_EQ(r.hintHand->getRotation(), 210);
    // The menu row and its slide-out points.
    expectAt(road_->getMenuButton(), design(68, 625));
    expectAt(road_->getMoreButton(), design(956, 625));
    EXPECT_EQ(road_->getLevelMenu()->getLocalZOrder(), 34);
}

// Objects scale by m_ but the background stretches by sx_, so on a wide screen a place scaled by
// m_ alone would miss its hole. The shift makes up the difference: with sx_ 1.5 and m_ 1, hole 1
// gets 0.5 * 296 = 148, and 296 + 148 = 444 = 296 * 1.5.
TEST_P(RoadCleaningTest, HoleLayersSitOnTheHolesCentreLinesAndObjectsKeepTheirDistanceInMinScale) {
    // On a wide screen the hole rule lands X = 296 and 744 on the holes' own centre lines.
    EXPECT_NEAR(road().holes[0].soil->getPositionX(), 296 * sx_, 0.05f);
    EXPECT_NEAR(road().holes[1].tar->getPositionX(), 744 * sx_, 0.05f);
    EXPECT_NEAR(road_->getHoleShift(1), (sx_ - m_) * 296, 0.01f);
    EXPECT_NEAR(road_->getHoleShift(2), (sx_ - m_) * 744, 0.01f);
    // The cart parked by hole 1 keeps its distance from the hole's centre in minScale units.
    playUpTo(3);
    // The cart stands at 1342 at set-up and is beside hole 1 only once stage 3 is reached. With
    // sx_ 1.5 and m_ 1 it parks at 444 + 278 = 722, where a plain stretch of 574 would give 861. Y
    // needs no shift and follows sy_ alone.
    const Vec2 cart = road().cart->getPosition();
    EXPECT_NEAR(cart.x - 296 * sx_, (574 - 296) * m_, 0.05f);
    EXPECT_NEAR(cart.y, 177 * sy_, 0.05f);
}

// The parts are placed in their parent's own points, so the numbers here carry no screen factor.
// The parent's position, scale, flip and rotation are tested apart from them.
TEST_P(RoadCleaningTest, CartAndTarMachineCarryTheirParts) {
    const R::Road& r = road();
    struct Child {
        const char* name;
        const engine::Node* node;
        const engine::Node* parent;
        Vec2 at;
        // The scoop and the cart loads start shown at scale 0 and fill by growing. The heaps and
        // streams start hidden at their working scale and are switched on. Tests of later stages
        // have to look at the matching property.
        float scaleX, scaleY, rotation;
        bool shown;
    };
    const Vec2 cartMid(165, 110), tarMid(100, 110);
    const Child children[] = {
        {"scoop", r.scoop, r.shovel, {27, 19}, 0, 0, 0, true},
        {"shovel hand", r.shovelHand, r.shovel, {21, 172}, 1, 1, 210, false},
        {"cart load 1", r.cartLoads[0], r.cart, {104, 144}, 0, 0, 0, true},
        {"cart load 2", r.cartLoads[1], r.cart, {176, 144}, 0, 0, 0, true},
        {"soil heap", r.soilHeap, r.cart, {123, 156}, 1, 1, 0, false},
        {"coal heap", r.coalHeap, r.cart, {123, 156}, 1, 1, 0, false},
        {"soil stream", r.soilStream, r.cart, {38, 171}, 0.75f, 0.35f, 50, false},
        {"coal stream", r.coalStream, r.cart, {38, 171}, 0.75f, 0.35f, 50, false},
        {"cart front", r.cartFront, r.cart, cartMid, 1, 1, 0, true},
        {"tar level", r.tarLevel, r.tarMachine, tarMid, 1, 1, 0, true},
        {"tar body", r.tarBody, r.tarMachine, tarMid, 1, 1, 0, true},
        {"tar stream", r.tarStream, r.tarMachine, {-19, 149}, 1, 1, 50, false},
    };
    for (const Child& c : children) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.node->getParent(), c.parent);
        expectAt(c.node, c.at);
        EXPECT_FLOAT_EQ(c.node->getScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(c.node->getScaleY(), c.scaleY);
        EXPECT_FLOAT_EQ(c.node->getRotation(), c.rotation);
        EXPECT_EQ(c.node->isVisible(), c.shown);
    }
    // The cart front is drawn over the rest of the cart.
    EXPECT_EQ(r.cart->getChildren().back(), r.cartFront);
    // Each stream wears its source's picture.
    EXPECT_EQ(r.soilStream->getTexture(), r.soilSource->getTexture());
    // Comparing textures and not names ties each stream to its source sprite. The inequality after
    // it catches both streams taking the same picture, which the two equalities would not show if
    // the sources were alike.
    EXPECT_EQ(r.coalStream->getTexture(), r.coalSource->getTexture());
    EXPECT_NE(r.soilStream->getTexture(), r.coalStream->getTexture());
    // The tar stream's frames turn from set-up.
    runSeconds(0.15);
    // The stream is still hidden, so this proves that its animation does not wait for the pouring.
    // The 0.15 s has to fall within the time of the second frame.
    EXPECT_EQ(r.tarStream->getFileName(), "road_damar_animation2.png");
}

// The order under test is: story up with touches off, story closed with touches on, broom in,
// broom armed. The hint hand coming into view serves as the sign that the broom has arrived.
TEST_P(RoadCleaningTest, StoryOpensAtSetUpAndItsCloseBringsTheBroomIn) {
    ASSERT_NE(popup(ExtraStoryIntro), nullptr);
    EXPECT_FALSE(road_->isTouchEnabled());
    testing_support::runUntil([this] { return road_->hasStarted(); }, 60 * 15);
    // runUntil also comes back when its limit of 900 frames runs out, so the state must be asked
    // again before the broom is timed.
    ASSERT_TRUE(road_->hasStarted());
    // The closed signal gives the touches back; the broom comes in (0.7 s) and is armed.
    EXPECT_TRUE(road_->isTouchEnabled());
    // 0.7 s is 42 frames. The two frames of slack cover actions that begin or end on a
    // neighbouring frame.
    EXPECT_NEAR(testing_support::runUntil([this] { return road().hintHand->isVisible(); }, 120), frames(0.7), 2);
    EXPECT_EQ(road_->getToolStep(), 1);
    // The broom has come from -308, off the left edge, to its home at 308, where it also returns
    // whenever it is let go.
    expectAt(road().broom, design(308, 164));
    EXPECT_TRUE(road().hintHand->isVisible());
    expectBobbingAt(road().hintHand, design(300, 242));
}

// --- stage 1: sweeping ---------------------------------------------------------------------------

TEST_P(RoadCleaningTest, OnePieceRidesAtATimeAndNoneWithinThePauseAfterADrop) {
    // Touches are off until the story closes, so a test that plays has to begin here or with
    // playUpTo().
    closeIntro();
    const R::Road& r = road();
    down(r.broom->getPosition());
    ASSERT_EQ(road_->getToolHeld(), 1);
    EXPECT_FALSE(r.hintHand->isVisible());

    move(broomOver(r.type3[0]->getPosition()));
    // Carried pieces are numbered from 1 and 0 means none, hence first - 1 as the index below. The
    // test asks which piece was taken, as the broom need not have met piece 1 first.
    const int first = road_->getCarriedType3();
    ASSERT_NE(first, 0);
    // On the broom the live tag means that a piece is riding, and idle that it is free to pick one
    // up. On a piece the same tag means that it is still to be swept.
    EXPECT_EQ(r.broom->getTag(), R::kLiveTag);
    // One below the broom's 35, so the piece is drawn over the loose ones at 15 but under the
    // broom.
    EXPECT_EQ(r.type3[first - 1]->getLocalZOrder(), 34);
    EXPECT_TRUE(r.pointerHands[0]->isVisible());
    EXPECT_EQ(timesPlayed("throw.mp3"), 1u);
    // Over other loose pieces the same piece keeps riding, just behind the broom.
    move(broomOver(r.type3[4]->getPosition()));
    move(broomOver(r.type1[1]->getPosition()));
    // One riding piece blocks both kinds: the way here went over a loose type-3 piece and then a
    // type-1 piece, and neither was added or exchanged.
    EXPECT_EQ(road_->getCarriedType3(), first);
    EXPECT_EQ(road_->getCarriedType1(), 0);
    const Vec2 broom = r.broom->getPosition();
    // The offset stretches with the screen. At scale 1 a broom at (500, 400) holds its piece at
    // (420, 290).
    expectAt(r.type3[first - 1], broom - Vec2(80 * sx_, 110 * sy_));

    // On its pile.
    move(broomOver(r.pileZone3->getPosition()));
    // Reaching the pile drops the piece with the finger still down. The step count goes up for
    // type 3 and the second count for type 1.
    EXPECT_EQ(road_->getCarriedType3(), 0);
    EXPECT_EQ(road_->getStepCount(), 1);
    EXPECT_EQ(r.type3[first - 1]->getTag(), R::kIdleTag);
    EXPECT_EQ(r.type3[first - 1]->getLocalZOrder(), 13);
    expectAt(r.type3[first - 1], design(823, 383));
    EXPECT_EQ(r.broom->getTag(), R::kIdleTag);
    EXPECT_FALSE(r.pointerHands[0]->isVisible());

    // Within 0.2 s of the drop nothing is picked; after it the next piece is.
    move(broomOver(r.type1[1]->getPosition()));
    runFrames(frames(0.1));
    // About 0.1 s after the drop the pause still holds. The one unit to the side makes this a real
    // change of place and not a repeat of the last point.
    move(broomOver(r.type1[1]->getPosition()) + Vec2(1, 0));
    EXPECT_EQ(road_->getCarriedType1(), 0);
    // Another 6 frames bring the wait to 0.2 s, so the next move may pick a piece.
    runFrames(frames(0.1));
    move(broomOver(r.type1[1]->getPosition()));
    EXPECT_NE(road_->getCarriedType1(), 0);
    EXPECT_TRUE(r.pointerHands[1]->isVisible());
}

TEST_P(RoadCleaningTest, ALetGoPieceStaysLooseAndTheBroomGoesHome) {
    closeIntro();
    const R::Road& r = road();
    down(r.broom->getPosition());
    move(broomOver(r.type1[3]->getPosition()));
    const int carried = road_->getCarriedType1();
    ASSERT_NE(carried, 0);
    Sprite* piece = r.type1[carried - 1];
    // Noted before the finger lifts, so that the later check shows the piece stays where it was
    // dropped and does not travel home with the broom.
    const Vec2 where = piece->getPosition();
    up();
    // Touches go off at the release, so the broom cannot be taken again while it is on its way.
    EXPECT_FALSE(road_->isTouchEnabled());
    EXPECT_EQ(road_->getCarriedType1(), 0);
    EXPECT_EQ(piece->getTag(), R::kLiveTag);
    EXPECT_EQ(piece->getLocalZOrder(), 15);
    expectAt(piece, where);
    EXPECT_EQ(r.broom->getTag(), R::kIdleTag);
    // Home in 0.5 s, touches 0.3 s after, and the piece can be swept again.
    EXPECT_NEAR(waitForTouches(), frames(0.8), 2);
    expectAt(r.broom, design(308, 164));
    down(r.broom->getPosition());
    move(broomOver(piece->getPosition()));
    EXPECT_NE(road_->getCarriedType1(), 0);
}

TEST_P(RoadCleaningTest, TheBroomLeavesOnceBothPilesAreFullAndOnlyThenThePilesOpen) {
    closeIntro();
    const R::Road& r = road();
    // A tap on a pile while sweeping does nothing.
    testing_support::tap(r.pileZone3->getPosition());
    EXPECT_EQ(road_->getToolHeld(), 0);
    // For a pile the live tag means open. A tap that got through would also change the bin's
    // picture, which is why both are looked at.
    EXPECT_NE(r.pileZone3->getTag(), R::kLiveTag);
    EXPECT_EQ(r.binA->getFileName(), "road_dustbin_close_left.png");

    down(r.broom->getPosition());
    for (int guard = 0; guard < 80 && !road_->isSweepDone(); ++guard)
        sweepOne(road_->getStepCount() < R::kPieces ? 3 : 1);
    // The loop above gives up after 80 rounds for 20 pieces. A sweep that gets stuck therefore
    // fails here and does not hang the run.
    ASSERT_TRUE(road_->isSweepDone());
    EXPECT_EQ(road_->getStepCount(), 10);
    EXPECT_EQ(road_->getSecondCount(), 10);
    // The last drop takes the broom out of the hand by itself, before the finger is lifted.
    EXPECT_EQ(road_->getToolHeld(), 0);
    for (int i = 0; i < R::kPieces; ++i) {
        EXPECT_EQ(r.type1[i]->getTag(), R::kIdleTag);
        EXPECT_EQ(r.type3[i]->getTag(), R::kIdleTag);
    }
    // This late release must not start the usual way home: the broom is expected at -308 below,
    // not at 308.
    up();
    // The broom is gone in 0.5 s; the touches come back 0.2 s later, and both pointers show.
    waitForTouches();
    expectAt(r.broom, design(-308, 164));
    EXPECT_TRUE(r.pointerHands[0]->isVisible());
    EXPECT_TRUE(r.pointerHands[1]->isVisible());
}

// --- stage 1: the piles ---------------------------------------------------------------------------

TEST_P(RoadCleaningTest, AnOpenPileLetGoAwayFromItsBinGoesBackAndTheBinCloses) {
    closeIntro();
    sweepAll();
    const R::Road& r = road();
    down(r.pileZone3->getPosition());
    EXPECT_EQ(r.pileZone3->getTag(), R::kLiveTag);
    EXPECT_EQ(r.binA->getFileName(), "road_dustbin_open_left.png");
    EXPECT_TRUE(r.hintHand->isVisible());
    expectBobbingAt(r.hintHand, design(957, 544));
    EXPECT_FALSE(r.pointerHands[0]->isVisible());
    EXPECT_EQ(timesPlayed("itemThrow.mp3"), 1u);

    // A second finger on the open pile, or on the other one, changes nothing.
    for (const Sprite* zone : {r.pileZone3, r.pileZone1}) {
        // Touch id 1 is a second finger while the first still holds the open pile. The sound count
        // below stays at 1, which shows that neither press opened anything.
        testing_support::touchDown(zone->getPosition(), 1);
        runFrames(1);
    }
    EXPECT_NE(r.pileZone1->getTag(), R::kLiveTag);
    EXPECT_EQ(r.binB->getFileName(), "road_dustbin_close_right.png");
    EXPECT_EQ(timesPlayed("itemThrow.mp3"), 1u);

    // The swept pieces all lie on one point, so the whole pile moves as one and each of its ten
    // pieces is expected under the finger.
    move(design(500, 500));
    for (const Sprite* piece : r.type3) expectAt(piece, design(500, 500));
    up();
    EXPECT_EQ(r.pileZone3->getTag(), R::kIdleTag);
    EXPECT_EQ(r.binA->getFileName(), "road_dustbin_close_left.png");
    EXPECT_NEAR(waitForTouches(), frames(0.8), 2);
    for (const Sprite* piece : r.type3) expectAt(piece, design(823, 383));
    // Full opacity means that the pile still has to be emptied. An emptied one is set to
    // kDoneOpacity, and a tap on it is ignored.
    EXPECT_EQ(r.pileZone3->getOpacity(), 255);
    EXPECT_TRUE(r.pointerHands[0]->isVisible()) << "the pile is to empty still";
    // And it can be opened again.
    down(r.pileZone3->getPosition());
    EXPECT_EQ(r.pileZone3->getTag(), R::kLiveTag);
}

// Type 3 belongs to bin A and type 1 to bin B. The checks right after the emptying show the state
// that is set at once; those after the waits show what the falling and closing actions bring.
TEST_P(RoadCleaningTest, APileDraggedOntoItsBinFallsInAndTheBinCloses) {
    closeIntro();
    sweepAll();
    const R::Road& r = road();
    emptyPile(3);
    EXPECT_EQ(r.pileZone3->getTag(), R::kIdleTag);
    EXPECT_EQ(r.pileZone3->getOpacity(), R::kDoneOpacity);
    // At its set-up depth of 12 the bin's front would be drawn behind the falling pieces, which
    // are at 14.
    EXPECT_EQ(r.binAFront->getLocalZOrder(), R::kFilledBinDepth);
    EXPECT_EQ(road_->getToolHeld(), 0);
    EXPECT_FALSE(road_->isTouchEnabled());
    for (const Sprite* piece : r.type3) {
        EXPECT_FLOAT_EQ(piece->getScaleX(), 0.4f * m_);
        EXPECT_EQ(piece->getLocalZOrder(), 14);
    }
    // The two looks, at 1.25 s and 1.35 s, close in on the moment the bin shuts: the pieces must
    // be inside while it is still open, and it must be shut a tenth of a second later.
    runSeconds(1.25);
    for (const Sprite* piece : r.type3) expectAt(piece, Vec2(970 * sx_, 463 * sy_));
    EXPECT_EQ(r.binA->getFileName(), "road_dustbin_open_left.png");
    runSeconds(0.1);
    EXPECT_EQ(r.binA->getFileName(), "road_dustbin_close_left.png");
    EXPECT_EQ(particlesUnder(r.binAFront, "successSparkle_small.plist").size(), 1u);
    // HandIndication 1.8 s after the emptying; touches 0.3 s later; the other pile still points.
    testing_support::runUntil([this] { return road_->isTouchEnabled(); }, 60 * 3);
    EXPECT_TRUE(r.pointerHands[1]->isVisible());
    EXPECT_FALSE(r.pointerHands[0]->isVisible());
    // A tap on the emptied pile does nothing.
    testing_support::tap(r.pileZone3->getPosition());
    EXPECT_EQ(road_->getToolHeld(), 0);
}

// The stage changes well before the player may act. The test counts the frames without touches
// and, once on the way, tries the shovel and the Back key while the shovel already stands in
// place.
TEST_P(RoadCleaningTest, TouchesStayOffFromTheLastEmptyingUntilTheShovelIsArmed) {
    closeIntro();
    sweepAll();
    emptyPile(3);
    waitForTouches();
    emptyPile(1);
    ASSERT_EQ(road().binBFront->getLocalZOrder(), R::kFilledBinDepth);

    // The shovel stands still from 2.7 s; a finger on it then, or Back, does nothing.
    int offFrames = 0;
    bool tried = false;
    while (!road_->isTouchEnabled() && offFrames < 60 * 6) {
        // 180 frames lies between the shovel's standstill at 2.7 s and the return of the touches
        // at 3.7 s. The flag makes sure the attempt is made once only.
        if (!tried && offFrames >= frames(3.0)) {
            tried = true;
            ASSERT_EQ(road_->getToolStep(), 2);
            testing_support::tap(boxCentre(road().shovel));
            EXPECT_EQ(road_->getToolHeld(), 0);
            EXPECT_FALSE(backOpensExitPrompt());
            // The tap and the key press run frames of their own, counted here as three, so that
            // the total can still be held against 3.7 s, or 222 frames.
            offFrames += 3;
            continue;
        }
        runFrames(1);
        ++offFrames;
    }
    // ToolEntry at 2.0 s, the cart in at 3.4 s, touches 0.3 s later.
    EXPECT_NEAR(offFrames, frames(3.7), 2);
    EXPECT_EQ(road().shovel->getTag(), R::kLiveTag);
    EXPECT_TRUE(road().shovelHand->isVisible());
    expectAt(road().cart, design(763, 100));
    // Stage 2 uses these sprites again in new places: the type-3 pile zone is now where the cart
    // takes a scoop, and the two bin zones have moved onto the holes.
    expectAt(road().pileZone3, design(715, 182));
    expectAt(road().zones[0], design(294, 221));
    expectAt(road().zones[1], design(742, 361));
    expectBobbingAt(road().pointerHands[0], design(292, 273));
    expectBobbingAt(road().pointerHands[1], design(738, 412));
}

// --- stage 2: the shovel -------------------------------------------------------------------------

TEST_P(RoadCleaningTest, ThreeScoopsDigAHoleAndFillItsCartLoad) {
    playUpTo(2);
    const R::Road& r = road();
    chooseHole(1);
    EXPECT_EQ(road_->getActiveHole(), 1);
    EXPECT_TRUE(road_->isHoleInProgress());
    // While a hole is in progress both zones are live, and live here means blocked. This is what
    // keeps the shovel from starting the other hole halfway through.
    EXPECT_EQ(r.zones[0]->getTag(), R::kLiveTag);
    EXPECT_EQ(r.zones[1]->getTag(), R::kLiveTag);
    expectAt(r.shovel, design(360, 366));
    waitForShovel();
    // Each scoop widens the pit by 0.33 of m_, and the first is dug as soon as the hole is chosen.
    // Three give 0.33, 0.66 and the 0.99 checked at the end.
    EXPECT_NEAR(r.holes[0].pit->getScaleX(), 0.33f * m_, 1e-4);
    EXPECT_FLOAT_EQ(r.scoop->getScaleX(), 1);

    // The shovel with its scoop shows the cart.
    down(boxCentre(r.shovel));
    EXPECT_TRUE(r.hintHand->isVisible());
    expectBobbingAt(r.hintHand, design(720, 225));
    // Dragged over the other hole while a hole is in progress, it stays a scoop for the cart.
    move(shovelOver(r.zones[1]->getPosition()));
    EXPECT_EQ(road_->getActiveHole(), 1);
    // The pile zone stands for the cart in this stage, so letting go over it tips the scoop out.
    move(shovelOver(r.pileZone3->getPosition()));
    up();
    expectAt(r.shovel, design(732, 319));
    EXPECT_EQ(road_->getStepCount(), 1);
    runSeconds(0.45);
    EXPECT_FLOAT_EQ(r.scoop->getScaleX(), 0);
    // A delivered scoop adds 0.28 to the load, so three make the 0.84 expected below.
    EXPECT_NEAR(r.cartLoads[0]->getScaleX(), 0.28f, 1e-4);
    // Back to the hole, where the next scoop digs itself.
    for (int scoop = 2; scoop <= 3; ++scoop) {
        // The shovel has to be back and loaded before it can be dragged again. The hole is not
        // chosen a second time, because the digging goes on by itself while the hole is in
        // progress.
        waitForShovel();
        carryScoop();
    }
    // In this stage the step count goes up with each scoop tipped into the cart, and the second
    // count with each finished hole.
    EXPECT_EQ(road_->getSecondCount(), 1);
    EXPECT_FALSE(road_->isHoleInProgress());
    EXPECT_EQ(r.zones[0]->getOpacity(), R::kDoneOpacity);
    waitForShovel();
    EXPECT_NEAR(r.holes[0].pit->getScaleX(), 0.99f * m_, 1e-3);
    EXPECT_NEAR(r.cartLoads[0]->getScaleX(), 0.84f, 1e-3);
    expectAt(r.shovel, design(853, 356));
    EXPECT_EQ(road_->getActiveHole(), 0);
    EXPECT_EQ(r.zones[1]->getTag(), R::kIdleTag) << "the other hole is free";
}

TEST_P(RoadCleaningTest, HoleTwoFirstFreesHoleOneAndADugHoleIsNotDugAgain) {
    playUpTo(2);
    const R::Road& r = road();
    digHole(2);
    waitForShovel();
    EXPECT_EQ(r.zones[0]->getTag(), R::kIdleTag);
    // The finished hole keeps its live tag and so stays blocked, while the other is set to idle.
    // The done opacity is what sets a finished hole apart from one in progress.
    EXPECT_EQ(r.zones[1]->getTag(), R::kLiveTag);
    EXPECT_EQ(r.zones[1]->getOpacity(), R::kDoneOpacity);
    // Taking the shovel points only at the hole still to dig.
    down(boxCentre(r.shovel));
    EXPECT_TRUE(r.pointerHands[0]->isVisible());
    move(shovelOver(r.zones[1]->getPosition()));
    EXPECT_EQ(road_->getActiveHole(), 0) << "the dug hole stays dug";
    // Passing over the dug hole does not take the shovel out of the hand, so the same drag can go
    // on to hole 1.
    EXPECT_EQ(road_->getToolHeld(), 1);
    move(shovelOver(r.zones[0]->getPosition()));
    EXPECT_EQ(road_->getActiveHole(), 1);
    expectAt(r.shovel, design(360, 366));
}

TEST_P(RoadCleaningTest, AnEmptyShovelOnTheCartIsIgnoredAndGoesHome) {
    playUpTo(2);
    const R::Road& r = road();
    // No hole was chosen first, so this is the usual drag to the cart with an empty scoop.
    carryScoop();
    EXPECT_EQ(road_->getStepCount(), 0);
    EXPECT_FLOAT_EQ(r.cartLoads[0]->getScaleX(), 0);
    EXPECT_NEAR(waitForTouches(), frames(0.8), 2);
    expectAt(r.shovel, design(853, 356));
    EXPECT_EQ(r.shovel->getTag(), R::kLiveTag);
}

TEST_P(RoadCleaningTest, BothHolesDugTheShovelLeavesWithTheTouchesOffUntilTheSoilCartIsArmed) {
    playUpTo(2);
    digHole(1);
    waitForShovel();
    chooseHole(2);
    for (int scoop = 0; scoop < 2; ++scoop) {
        waitForShovel();
        carryScoop();
    }
    // The third scoop stands outside the loop so that the wait measured below begins at the
    // delivery that ends the stage.
    waitForShovel();
    carryScoop();
    ASSERT_EQ(road_->getSecondCount(), 2);
    // Shovel home (1.9 s), away (0.5 s), 0.5 s, then the soil cart comes in (1.2 s); 0.3 s more.
    const int off = waitForTouches(60 * 8);
    // The parts add up to 4.4 s, which is 264 frames. The slack is 3 here because several actions
    // run one after another and each may end a frame late.
    EXPECT_NEAR(off, frames(1.9 + 0.5 + 0.5 + 1.2 + 0.3), 3);
    EXPECT_EQ(road_->getToolStep(), 3);
    expectAt(road().shovel, design(1621, 356));
    EXPECT_EQ(particlesUnder(road().cartFront, "successSparkle_small.plist").size(), 1u);
}

// --- stages 3 and 4: the carts ---------------------------------------------------------------------

TEST_P(RoadCleaningTest, TheSoilCartPoursIntoEachHoleAndFlipsBetweenThem) {
    playUpTo(3);
    const R::Road& r = road();
    // The two loads made by the shovel give way to a single heap, which can then shrink as the
    // cart pours.
    EXPECT_FALSE(r.cartLoads[0]->isVisible());
    EXPECT_TRUE(r.soilHeap->isVisible());
    EXPECT_TRUE(r.hintHand->isVisible());
    expectBobbingAt(r.hintHand, design(515, 350));
    tapCart();
    EXPECT_FALSE(road_->isTouchEnabled());
    EXPECT_EQ(r.cart->getTag(), R::kIdleTag);
    EXPECT_FALSE(r.hintHand->isVisible());
    // The looks follow the pouring: tilted at 0.55 s, streaming at 0.85 s and finished at 5.85 s
    // after the tap.
    runSeconds(0.55);
    expectAt(r.cart, atHole(1, 507, 317));
    EXPECT_FLOAT_EQ(r.cart->getRotation(), -50);
    runSeconds(0.3);
    EXPECT_TRUE(r.soilStream->isVisible());
    EXPECT_EQ(timesPlayed("flourPouring.mp3"), 1u);
    runSeconds(5.0);
    EXPECT_FALSE(r.soilStream->isVisible());
    EXPECT_NEAR(r.holes[0].soil->getScaleX(), m_, 1e-4);
    EXPECT_NEAR(r.soilHeap->getScaleX(), 0, 1e-4);
    EXPECT_EQ(particlesUnder(r.holes[0].soil, "successSparkle_small.plist").size(), 1u);
    // Out to the left, flipped, and in again to hole 2.
    waitForTouches();
    EXPECT_TRUE(r.cart->isFlippedX());
    // The front and the heap are sprites of their own, so each is checked for its own flip. The
    // stream is mirrored in another way, by a negative X scale and the opposite rotation.
    EXPECT_TRUE(r.cartFront->isFlippedX());
    EXPECT_TRUE(r.soilHeap->isFlippedX());
    // The heap had shrunk to 0 over hole 1 and is full again for hole 2.
    EXPECT_FLOAT_EQ(r.soilHeap->getScaleX(), 1);
    expectAt(r.soilHeap, Vec2(240, 159));
    EXPECT_FLOAT_EQ(r.soilStream->getScaleX(), -0.75f);
    EXPECT_FLOAT_EQ(r.soilStream->getRotation(), -50);
    expectAt(r.cart, atHole(2, 485, 299));
    expectBobbingAt(r.hintHand, design(546, 456));
    tapCart();
    runSeconds(0.55);
    expectAt(r.cart, atHole(2, 519, 453));
    EXPECT_FLOAT_EQ(r.cart->getRotation(), 50);
    runSeconds(5.5);
    EXPECT_NEAR(r.holes[1].soil->getScaleX(), m_, 1e-4);
    // The coal cart comes in from the right, unflipped.
    waitForStage(4);
    // The same cart sprite serves for the coal, so the flip, the heap and the parking place must
    // all be put back. It stops at (574, 177) by hole 1, where the soil cart began.
    EXPECT_FALSE(r.cart->isFlippedX());
    EXPECT_TRUE(r.coalHeap->isVisible());
    EXPECT_FALSE(r.soilHeap->isVisible());
    expectAt(r.cart, atHole(1, 574, 177));
}

TEST_P(RoadCleaningTest, TheCoalCartFillsBothHolesWithCoal) {
    playUpTo(4);
    const R::Road& r = road();
    tapCart();
    // Long enough for the whole pour, which ends within about 5.85 s of the tap.
    runSeconds(6.0);
    EXPECT_NEAR(r.holes[0].coal->getScaleX(), m_, 1e-4);
    EXPECT_NEAR(r.coalHeap->getScaleX(), 0, 1e-4);
    waitForTouches();
    EXPECT_TRUE(r.coalHeap->isFlippedX());
    EXPECT_FLOAT_EQ(r.coalStream->getScaleX(), -0.75f);
    tapCart();
    waitForStage(5);
    EXPECT_NEAR(r.holes[1].coal->getScaleX(), m_, 1e-4);
    expectAt(r.cart, design(1531, 100));
    expectAt(r.tarMachine, design(805, 123));
    // The zones move up from the places used for digging, y 221 and 361, to where the tar machine
    // is to be dropped.
    expectAt(r.zones[0], design(298, 342));
    expectAt(r.zones[1], design(743, 483));
}

// --- stage 5: the tar machine ----------------------------------------------------------------------

TEST_P(RoadCleaningTest, TheTarMachinePoursWhereItIsDroppedAndGoesBackBetweenHoles) {
    playUpTo(5);
    const R::Road& r = road();
    EXPECT_EQ(r.tarMachine->getTag(), R::kLiveTag);
    expectBobbingAt(r.hintHand, design(779, 261));
    // Taken and let go: the machine goes home with its first picture back.
    down(r.tarMachine->getPosition());
    // Taking the machine changes its picture. Letting it go unused brings the first one back,
    // while a machine that has poured keeps the second; both cases are checked here.
    EXPECT_EQ(r.tarMachine->getFileName(), "road_damar1.png");
    EXPECT_TRUE(r.pointerHands[0]->isVisible());
    EXPECT_TRUE(r.pointerHands[1]->isVisible());
    move(design(500, 600));
    up();
    EXPECT_NEAR(waitForTouches(), frames(0.8), 2);
    EXPECT_EQ(r.tarMachine->getFileName(), "road_damar.png");
    expectAt(r.tarMachine, design(805, 123));

    pourTar(2);
    // The live tag on a hole's tar layer marks the hole as tarred, so it gets no pointer and does
    // not take the machine again.
    EXPECT_EQ(r.holes[1].tar->getTag(), R::kLiveTag);
    EXPECT_EQ(r.tarMachine->getTag(), R::kIdleTag);
    expectAt(r.tarMachine, atHole(2, 867, 511));
    EXPECT_FALSE(road_->isTouchEnabled());
    runSeconds(0.55);
    EXPECT_FLOAT_EQ(r.tarMachine->getRotation(), -50);
    EXPECT_TRUE(r.tarStream->isVisible());
    runSeconds(5.1);
    EXPECT_NEAR(r.holes[1].tar->getScaleX(), m_, 1e-4);
    // The first hole leaves a tenth of the tar in the machine and the second brings the level to
    // 0, whichever hole comes first.
    EXPECT_NEAR(r.tarLevel->getScaleX(), 0.1f, 1e-4);
    EXPECT_FALSE(r.tarStream->isVisible());
    waitForTouches();
    expectAt(r.tarMachine, design(805, 123));
    EXPECT_EQ(r.tarMachine->getFileName(), "road_damar1.png") << "keeps its pouring picture";
    // Hole 2 is tarred: only hole 1 takes the machine now.
    down(r.tarMachine->getPosition());
    EXPECT_TRUE(r.pointerHands[0]->isVisible());
    EXPECT_FALSE(r.pointerHands[1]->isVisible());
    move(r.zones[1]->getPosition());
    EXPECT_EQ(road_->getToolHeld(), 1);
    // Reaching a free hole starts the pour at once; the finger is not lifted before the machine is
    // found in its pouring place.
    move(r.zones[0]->getPosition());
    expectAt(r.tarMachine, atHole(1, 416, 361));
    waitForStage(6);
    EXPECT_NEAR(r.tarLevel->getScaleX(), 0, 1e-4);
    expectAt(r.tarMachine, design(1543, 123));
    expectAt(r.roller, design(858, 150));
    // The damage pictures lie under the hole layers. If they were still shown, they would come
    // through when the roller fades those layers away.
    for (const Sprite* d : r.damage) EXPECT_FALSE(d->isVisible());
}

// --- stage 6: the roller -----------------------------------------------------------------------

TEST_P(RoadCleaningTest, TheTwentySixthRollingStepFlattensAHoleAndHoldingStillDoesNothing) {
    playUpTo(6);
    const R::Road& r = road();
    const R::Hole& hole = r.holes[0];
    expectBobbingAt(r.hintHand, design(847, 329));
    down(r.roller->getPosition());
    rollSteps(1, 1);
    // Each step that counts takes 10 off the opacity, so n steps leave 255 - 10n.
    EXPECT_EQ(hole.tar->getOpacity(), 245);
    // The coal layer's tag is put to another use here, as the sign that the roller's wheels are
    // turning.
    EXPECT_EQ(r.holes[0].coal->getTag(), R::kLiveTag) << "the wheels turn";
    // Held still for 2 s: nothing rolls.
    runSeconds(2.0);
    EXPECT_EQ(hole.tar->getOpacity(), 245);
    // Moves within the cool-down do not count either.
    move(rollerOver(1) + Vec2(2, 0));
    // This move counts at once, because the 2 s of standing still outlasted the cool-down. The
    // next one comes too soon and changes nothing.
    EXPECT_EQ(hole.tar->getOpacity(), 235);
    move(rollerOver(1) + Vec2(3, 0));
    EXPECT_EQ(hole.tar->getOpacity(), 235);
    runSeconds(0.52);
    rollSteps(1, 22);
    // The single step, the one move that counted and these 22 make 24 steps: 255 - 240 = 15.
    EXPECT_EQ(hole.tar->getOpacity(), 15);
    rollSteps(1, 1);
    // After step 25 the opacity is 255 - 250 = 5, the same for all four layers, and the roller is
    // still in the hand.
    for (const Sprite* layer : {hole.pit, hole.soil, hole.coal, hole.tar}) EXPECT_EQ(layer->getOpacity(), 5);
    EXPECT_EQ(road_->getToolHeld(), 1);
    rollSteps(1, 1);
    // Step 26 would give 5 - 10 = -5, so the value must stop at 0 and not wrap round. It also ends
    // the hole and takes the roller from the hand.
    for (const Sprite* layer : {hole.pit, hole.soil, hole.coal, hole.tar}) EXPECT_EQ(layer->getOpacity(), 0);
    EXPECT_EQ(road_->getToolHeld(), 0);
    EXPECT_EQ(road_->getSecondCount(), 1);
    EXPECT_EQ(r.roller->getTag(), R::kIdleTag);
    EXPECT_EQ(r.roller->getNumberOfRunningActions(), 1u) << "only the way home";
    up();
    const auto sparkles = particlesUnder(road_, "successSparkle_small.plist");
    // The search goes through the whole road, where sparkles of earlier stages may still be found.
    // Only one that hangs directly on the road at this hole's place is counted.
    const auto onTheRoad = std::count_if(sparkles.begin(), sparkles.end(), [this](const engine::Node* p) {
        return p->getParent() == road_ && p->getPosition().distance(design(295, 231)) < 0.05f;
    });
    EXPECT_EQ(onTheRoad, 1);
    EXPECT_NEAR(waitForTouches(), frames(0.8), 2);
    expectAt(r.roller, design(858, 150));
    // One hole is still to be rolled, so the stage must not move on.
    EXPECT_EQ(road_->getToolStep(), 6);
}

TEST_P(RoadCleaningTest, TheRollersSoundPlaysAtMostEveryThreeQuartersOfASecond) {
    playUpTo(6);
    down(road().roller->getPosition());
    // A rolling step every 0.52 s: the sound skips the steps that come within 0.76 s of it.
    rollSteps(1, 6);
    // With the steps at about 0, 0.52, 1.04, 1.56, 2.08 and 2.60 s, the sound plays at 0, 1.04 and
    // 2.08 s. The others come only 0.52 s after the last sound.
    EXPECT_EQ(timesPlayed("scrubber.mp3"), 3u);
}

TEST_P(RoadCleaningTest, TheSecondFlatHoleEndsTheLevelWithTheTouchesOff) {
    playUpTo(6);
    rollFlat(2);
    EXPECT_EQ(road_->getSecondCount(), 1);
    down(road().roller->getPosition());
    // Hole 1 is rolled step by step and not with rollFlat(), so that the time to the pop-up is
    // counted from the very step that flattens it.
    rollSteps(1, R::kRollSteps);
    ASSERT_EQ(road_->getSecondCount(), 2);
    EXPECT_TRUE(road_->isCompletionBegun());
    // Home (0.5 s), 0.5 s, away (0.5 s), the full sparkle, then 1.0 s: the level-complete pop-up.
    int framesToPopup = testing_support::runUntil(
        [this] {
            // This runs each time the condition is asked, so touches that came back for just a
            // moment on the way would be caught too.
            EXPECT_FALSE(road_->isTouchEnabled());
            return popup(ExtraLevelComplete) != nullptr;
        },
        60 * 5);
    // 0.5 + 0.5 + 0.5 + 1.0 s make 2.5 s, or 150 frames.
    EXPECT_NEAR(framesToPopup, frames(2.5), 2);
    expectAt(road().roller, design(1626, 150));
    const auto full = particlesUnder(road().background, "full_clean.plist");
    ASSERT_EQ(full.size(), 1u);
    // A global depth above the usual 0 draws the sparkle over the road's other sprites, although
    // it hangs on the background, which lies at the bottom.
    EXPECT_FLOAT_EQ(full[0]->getGlobalZOrder(), 1.0f);
    // The level must be stored as played by the time the pop-up shows.
    EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey("Played_Level_3"));
}

// Each test above runs once for every size in kRoadScreens, and screenName puts the size into the
// test's name, so a failure tells which screen it was.
INSTANTIATE_TEST_SUITE_P(Screens, RoadCleaningTest, ::testing::ValuesIn(kRoadScreens), screenName);

}  // namespace
}  // namespace levels_test
