// The sorting level: the scene as built on both screen shapes, the story and
// the belt's start, the belt step and the queue, picking, wrong and right
// bins, closing bins, and the end of the level.
#include <string>
#include <vector>

#include "engine/input/EventListenerTouchAllAtOnce.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "levels/recycling/SortingTestFixture.h"

namespace levels_test {
namespace {

// Plain tests run once on the fixture's default screen. The parameterised class below repeats its
// tests for each size in kScreens, so its expectations have to be written in terms of the screen's
// scale.
class GarbageShortingTest : public SortingTest {};
class GarbageShortingScreenTest : public SortingTest, public ::testing::WithParamInterface<engine::Size> {};

// Builds the suffix of a parameterised test's name, such as 1024x768. The sizes are cast to int
// first because std::to_string on a float gives 1024.000000, and the test framework does not
// accept a dot in a test name.
std::string screenName(const ::testing::TestParamInfo<engine::Size>& info) {
    return std::to_string(static_cast<int>(info.param.width)) + "x" + std::to_string(static_cast<int>(info.param.height));
}

INSTANTIATE_TEST_SUITE_P(Screens, GarbageShortingScreenTest, ::testing::ValuesIn(kScreens), screenName);

// --- the table -----------------------------------------------------------------------------------

TEST_F(GarbageShortingTest, EachKindHasItsBinAndTheBinsTakeNineTenNineAndFifteen) {
    // The four totals add up to 9 + 10 + 9 + 15 = 43, one drop for each piece from 0 to 42. A
    // change to one total has to be matched by the table of pieces, or a bin would close early or
    // stay open.
    EXPECT_EQ(G::binTotal(1), 9);
    EXPECT_EQ(G::binTotal(2), 10);
    EXPECT_EQ(G::binTotal(3), 9);
    EXPECT_EQ(G::binTotal(4), 15);
    for (int i = 0; i < G::kItemCount; ++i) {
        SCOPED_TRACE(i);
        const std::string image = G::itemImage(i);
        // Thirteen characters cover the twelve of "garbage_type" and the single type digit, so the
        // picture's name and the type in the table cannot drift apart.
        EXPECT_EQ(image.substr(0, 13), "garbage_type" + std::to_string(G::itemType(i)));
        // Types and bins run in opposite directions: type 1 belongs to bin 4, type 2 to bin 3,
        // type 3 to bin 2 and type 4 to bin 1.
        EXPECT_EQ(G::binOf(i), 5 - G::itemType(i));
    }
    // The tail of the table is pinned piece by piece. Piece 42 belongs to bin 4, which is why bin
    // 4 is the last to close when the pieces are sorted in index order.
    for (int i : {36, 38, 39, 40, 41, 42}) EXPECT_EQ(G::binOf(i), 4);
    EXPECT_EQ(G::binOf(37), 2);
}

// --- the scene as built ----------------------------------------------------------------------------

TEST_P(GarbageShortingScreenTest, EverySpriteStandsAtItsPlaceDepthAndScale) {
    const engine::Size screen = GetParam();
    // Places stretch with each axis separately, while the bins, hands and pieces keep their shape
    // by using the smaller scale m. At 1136 x 640, sx is about 1.109 and sy and m are both about
    // 0.833; at 1024 x 768 all three are 1, so only the wide screen can tell them apart.
    const float sx = screen.width / 1024.0f, sy = screen.height / 768.0f, m = std::min(sx, sy);
    start(screen);

    // One expected sprite. The name serves only to label a failure; the other fields are compared
    // one by one in the loop below.
    struct Row {
        std::string name;
        const Sprite* sprite;
        std::string file;
        Vec2 at;  // layer units
        float scaleX, scaleY;
        int depth;
        bool shown;
    };
    // Tile 2 starts one tile width, 1024 * sx, to the left of tile 1, so the two touch from the
    // start. The overlay lies exactly on tile 1 but at depth 45, in front of the bins and lids.
    std::vector<Row> rows = {
        {"background", level_->getBackground(), "sorting_bg.png", {512 * sx, 384 * sy}, sx, sy, 0, true},
        {"belt tile 1", level_->getBeltTile(0), "sorting_belt1.png", {512 * sx, 384 * sy}, sx, sy, 0, true},
        {"belt tile 2", level_->getBeltTile(1), "sorting_belt1.png", {-512 * sx, 384 * sy}, sx, sy, 0, true},
        {"belt overlay", level_->getBeltOverlay(), "sorting_belt1.png", {512 * sx, 384 * sy}, sx, sy, 45, true},
    };
    // Design positions on the 1024 x 768 layout, indexed by bin - 1: upper left, upper right,
    // lower left, lower right.
    const Vec2 bins[] = {{327, 615}, {765, 615}, {327, 150}, {765, 150}};
    const Vec2 zones[] = {{399, 619}, {835, 621}, {405, 139}, {849, 135}};
    const Vec2 hands[] = {{398, 663}, {832, 663}, {401, 180}, {847, 180}};
    for (int bin = 1; bin <= 4; ++bin) {
        const std::string k = std::to_string(bin);
        const Vec2 at(bins[bin - 1].x * sx, bins[bin - 1].y * sy);
        rows.push_back({"front " + k, level_->getBinFront(bin), "sorting_bin" + k + "_1.png", at, m, m, 1, true});
        rows.push_back({"lid " + k, level_->getBinLid(bin), "sorting_bin" + k + "_3.png", at, m, m, 0, true});
        // The zones and hands are built hidden. A hand appears when a piece for its bin is picked,
        // and a zone marks where a drop counts.
        rows.push_back({"zone " + k, level_->getDropZone(bin), "detectSpr_img.png",
                        {zones[bin - 1].x * sx, zones[bin - 1].y * sy}, m, m, 100, false});
        rows.push_back({"hand " + k, level_->getBinHand(bin), "Indication_Hand.png",
                        {hands[bin - 1].x * sx, hands[bin - 1].y * sy}, m, m, 45, false});
    }
    // Each piece has two sprites: one riding the belt and a copy on the layer that follows the
    // finger. Until a pick the copy stays visible but is parked at y = 6000, far above either
    // screen, and that spot is not scaled.
    for (int i = 0; i < G::kItemCount; ++i)
        rows.push_back({"copy " + std::to_string(i), copy(i), G::itemImage(i), {500, 6000}, 0.8f * m, 0.8f * m, 20, true});

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.sprite, nullptr);
        EXPECT_EQ(row.sprite->getParent(), level_);
        EXPECT_EQ(row.sprite->getFileName(), row.file);
        EXPECT_NEAR(row.sprite->getPositionX(), row.at.x, 0.01);
        EXPECT_NEAR(row.sprite->getPositionY(), row.at.y, 0.01);
        EXPECT_NEAR(row.sprite->getScaleX(), row.scaleX, 1e-5);
        EXPECT_NEAR(row.sprite->getScaleY(), row.scaleY, 1e-5);
        EXPECT_EQ(row.sprite->getLocalZOrder(), row.depth);
        EXPECT_EQ(row.sprite->isVisible(), row.shown);
    }
    for (int bin = 1; bin <= 4; ++bin) EXPECT_FLOAT_EQ(level_->getBinHand(bin)->getRotation(), 210.0f);

    // Depth 0 draws in the order of building: the background, the lids, then the belt.
    std::vector<const engine::Node*> depthZero;
    // Only sprites are compared, so other kinds of node at depth 0 do not disturb the list. Among
    // equal depths the child order is the drawing order, which makes this a check of what covers
    // what.
    for (const engine::Node* child : level_->getChildren())
        if (dynamic_cast<const Sprite*>(child) && child->getLocalZOrder() == 0) depthZero.push_back(child);
    const std::vector<const engine::Node*> order = {level_->getBackground(), level_->getBinLid(1), level_->getBinLid(2),
                                                    level_->getBinLid(3),    level_->getBinLid(4), level_->getBeltTile(0),
                                                    level_->getBeltTile(1)};
    EXPECT_EQ(depthZero, order);

    // The pieces queue up left of the screen in the overlay's own units, spaced by
    // their widths at scale 1 although drawn at 0.8.
    float x = -200.0f - pieceWidth(0);
    // Heights of the first four pieces in the overlay's own units; they are staggered, so
    // neighbours do not sit on one line.
    const float rows0[] = {120, 110, 90, 80};
    // Each piece stands behind the one before by the width of that earlier piece. With widths of
    // 100 and 60 for pieces 0 and 1, the first three would stand at -300, -400 and -460.
    for (int i = 0; i < G::kItemCount; ++i) {
        SCOPED_TRACE(i);
        const Sprite* p = piece(i);
        EXPECT_EQ(p->getParent(), level_->getBeltOverlay());
        EXPECT_EQ(p->getFileName(), G::itemImage(i));
        EXPECT_EQ(p->getLocalZOrder(), i);
        EXPECT_FLOAT_EQ(p->getScale(), 0.8f);
        EXPECT_NEAR(p->getPositionX(), x, 1e-3);
        if (i < 4) {
            EXPECT_FLOAT_EQ(p->getPositionY(), rows0[i]);
        }
        // The piece is drawn at 0.8 of its width, so 0.4 of the width, carried to the layer by the
        // overlay's scale, is the distance from its centre to its right edge.
        EXPECT_LT(onScreen(i).x + 0.4f * pieceWidth(i) * sx, 0.0f) << "off-screen at first";
        x -= pieceWidth(i);
    }
    EXPECT_FLOAT_EQ(piece(42)->getPositionY(), 105);
    // The overlay is invisible; the pieces it carries are not.
    EXPECT_EQ(level_->getBeltOverlay()->getOpacity(), 0);
    // The pieces are children of an overlay with opacity 0, so the overlay must not pass its
    // opacity down; if it did, the whole queue would vanish.
    EXPECT_EQ(piece(0)->getDisplayedOpacity(), 255);

    // The menu row.
    EXPECT_EQ(level_->getLevelMenu()->getLocalZOrder(), 46);
    EXPECT_NEAR(level_->getMenuButton()->getPositionY(), 695 * sy, 0.01);
    EXPECT_NEAR(level_->getMoreButton()->getPositionX(), 956 * sx, 0.01);
    EXPECT_FLOAT_EQ(level_->getSkeletonParams().homeSlideX, 168);
    EXPECT_FLOAT_EQ(level_->getSkeletonParams().soundSlideX, 268);
}

TEST_P(GarbageShortingScreenTest, RestingPointsKeepTheirPlaceBesideTheirBin) {
    const engine::Size screen = GetParam();
    const float sx = screen.width / 1024.0f, sy = screen.height / 768.0f, m = std::min(sx, sy);
    start(screen);
    // A bin is placed by sx but sized by m, so its inside shifts by (sx - m) times its design x.
    // At 1024 x 768 the offset is 0; at 1136 x 640 it is about 90.3 for the left bins and 211.2
    // for the right ones.
    for (int bin : {1, 3}) EXPECT_NEAR(level_->getBinOffsetX(bin), (sx - m) * 327, 1e-3);
    for (int bin : {2, 4}) EXPECT_NEAR(level_->getBinOffsetX(bin), (sx - m) * 765, 1e-3);

    struct Rest {
        int item;
        Vec2 at4x3, atWide;  // layer units at 1024 x 768 and at 1136 x 640
    };
    const Rest rests[] = {
        {0, {794.537f, 174.346f}, {873.286f, 145.288f}},  {1, {378.221f, 175.344f}, {405.450f, 146.120f}},
        {2, {795.536f, 626.603f}, {874.119f, 522.169f}},  {3, {360.250f, 636.586f}, {390.474f, 530.488f}},
        {41, {867.417f, 176.342f}, {934.019f, 146.952f}},
    };
    for (const Rest& r : rests) {
        SCOPED_TRACE(r.item);
        // The wide figures follow from the others: the 4:3 x times m plus the bin's offset. For
        // piece 1 that is 378.221 * 0.8333 + 90.27 = 405.45.
        const Vec2 want = screen.width == 1024 ? r.at4x3 : r.atWide;
        EXPECT_NEAR(level_->getRestPosition(r.item).x, want.x, 0.01);
        EXPECT_NEAR(level_->getRestPosition(r.item).y, want.y, 0.01);
        // The resting point sits where it sits relative to the bin, measured in bin sizes.
        const Vec2 bin = level_->getBinFront(G::binOf(r.item))->getPosition();
        // Takes the bin back to its design place, with x = 600 separating the left pair from the
        // right. For piece 0 on the wide screen, (873.286 - 848.672) / 0.8333 is about 29.54, the
        // same as 794.537 - 765 on the other.
        const Vec2 bin4x3 = bin.x < 600 * sx ? Vec2(327, bin.y / sy) : Vec2(765, bin.y / sy);
        EXPECT_NEAR((want.x - bin.x) / m, r.at4x3.x - bin4x3.x, 0.02);
    }
    // Two pieces may share one resting point, so a position alone does not identify a piece in a
    // bin.
    EXPECT_EQ(level_->getRestPosition(40), level_->getRestPosition(41));
    EXPECT_EQ(level_->getRestPosition(25), level_->getRestPosition(33));
}

TEST_P(GarbageShortingScreenTest, HandsBobAndTheOverlayAnimatesWhileTheStoryIsUp) {
    const engine::Size screen = GetParam();
    const float sy = screen.height / 768.0f;
    start(screen);
    const Vec2 hand = level_->getBinHand(2)->getPosition();
    const Vec2 tile = level_->getBeltTile(0)->getPosition();
    // Frames of 0.1 s, looked at half-way through each.
    runFrames(3);
    // At 60 frames a second each picture lasts 6 frames. The looks fall at frames 3, 9, 15 and 21,
    // in the middle of a picture, so a frame of drift cannot change the answer; the fourth look
    // shows the cycle starting over.
    EXPECT_EQ(level_->getBeltOverlay()->getFileName(), "sorting_belt1.png");
    runFrames(6);
    EXPECT_EQ(level_->getBeltOverlay()->getFileName(), "sorting_belt2.png");
    runFrames(6);
    EXPECT_EQ(level_->getBeltOverlay()->getFileName(), "sorting_belt3.png");
    runFrames(6);
    EXPECT_EQ(level_->getBeltOverlay()->getFileName(), "sorting_belt1.png");
    // The 21 frames already run are taken off, so this stops at 0.7 s, the top of the hand's
    // movement. Another 0.7 s brings it back to where it began.
    runFrames(frames(0.7) - 21);
    EXPECT_NEAR(level_->getBinHand(2)->getPositionY(), hand.y + 20 * sy, 1.0);
    EXPECT_FLOAT_EQ(level_->getBinHand(2)->getPositionX(), hand.x);
    runSeconds(0.7);
    EXPECT_NEAR(level_->getBinHand(2)->getPositionY(), hand.y, 1.0);
    EXPECT_EQ(level_->getBeltTile(0)->getPosition(), tile) << "the belt waits for the story";
}

// --- the story and the start ------------------------------------------------------------------------

TEST_F(GarbageShortingTest, TheStoryOpensAtOnceAndItsClosingStartsTheBelt) {
    start();
    runFrames(1);
    ASSERT_NE(popup(ExtraStoryIntro), nullptr);
    EXPECT_EQ(popup(ExtraStoryIntro)->getLocalZOrder(), 55);
    // While the story is up, neither touches nor the belt step may run; both wait for the pop-up's
    // closing.
    EXPECT_FALSE(level_->isTouchEnabled());
    EXPECT_FALSE(level_->isScheduled("MoveGarbage"));
    EXPECT_EQ(level_->getSortedCount(), 0);

    testing_support::runUntil([this] { return level_->hasStarted(); }, 60 * 15);
    ASSERT_TRUE(level_->hasStarted());
    EXPECT_TRUE(level_->isTouchEnabled());
    const float x0 = piece(0)->getPositionX();
    runFrames(2);
    EXPECT_TRUE(level_->isScheduled("MoveGarbage"));
    // The sorted count starts at 1 when the belt does, not at 0, so after n drops it reads n + 1.
    // The later tests rely on this.
    EXPECT_EQ(level_->getSortedCount(), 1);
    EXPECT_EQ(level_->getToolStep(), 1);
    for (int bin = 1; bin <= 4; ++bin) EXPECT_FALSE(level_->getBinHand(bin)->isVisible()) << "no hand at the start";

    // Two frames at 2 units each give 4. The tolerance allows one step more or less, because the
    // step scheduled at the start need not run on the first frame.
    EXPECT_NEAR(piece(0)->getPositionX() - x0, 2.0f * 2, 2.01f);

    // A second closed signal (after the exit prompt) does not start the belt twice.
    RingIndex = PopupClosedSignal;
    // A few frames give the level time to notice the signal; the unchanged tool step shows that
    // the starting code did not run again.
    runFrames(3);
    EXPECT_EQ(level_->getToolStep(), 1);
}

// --- the belt ------------------------------------------------------------------------------------------

TEST_P(GarbageShortingScreenTest, TilesMoveTwoLayerUnitsAndPiecesTwoBeltUnitsAFrameAndTheTilesWrap) {
    const engine::Size screen = GetParam();
    const float sx = screen.width / 1024.0f;
    start(screen);
    closeIntro();
    const Vec2 tile1 = level_->getBeltTile(0)->getPosition();
    const Vec2 tile2 = level_->getBeltTile(1)->getPosition();
    const Vec2 piece0 = piece(0)->getPosition();
    const Vec2 screen0 = onScreen(0);
    runFrames(10);
    EXPECT_NEAR(level_->getBeltTile(0)->getPositionX() - tile1.x, 20, 1e-3);
    EXPECT_NEAR(level_->getBeltTile(1)->getPositionX() - tile2.x, 20, 1e-3);
    EXPECT_NEAR(piece(0)->getPositionX() - piece0.x, 20, 1e-3);
    // Both move 20 units in their own space, but the pieces' units are stretched by the overlay.
    // At 1136 x 640 a piece therefore covers about 22.2 layer units while the tiles cover 20.
    EXPECT_NEAR(onScreen(0).x - screen0.x, 20 * sx, 1e-2) << "the overlay's scale carries the pieces";
    EXPECT_FLOAT_EQ(piece(0)->getPositionY(), piece0.y);

    // Tile 1 reaches 1536 * scaleX after (1024 * scaleX) / 2 frames in all and goes behind tile 2.
    const int toWrap = static_cast<int>(std::ceil((1536 * sx - level_->getBeltTile(0)->getPositionX()) / 2));
    // At 1024 x 768 tile 1 stands at 532 after the first ten frames, so it needs (1536 - 532) / 2
    // = 502 more to reach the wrap. By then tile 2 is at 512, and tile 1 goes to -512 behind it.
    runFrames(toWrap);
    EXPECT_NEAR(level_->getBeltTile(0)->getPositionX(), level_->getBeltTile(1)->getPositionX() - 1024 * sx, 1e-3);
    EXPECT_LT(level_->getBeltTile(0)->getPositionX(), 0);
    EXPECT_GT(level_->getBeltTile(1)->getPositionX(), 0);
    // The step after a wrap is where a gap or an overlap would show if only one tile moved, or if
    // one moved twice.
    runFrames(1);
    EXPECT_NEAR(level_->getBeltTile(1)->getPositionX() - level_->getBeltTile(0)->getPositionX(), 1024 * sx, 1e-3)
        << "they keep touching";
}

TEST_F(GarbageShortingTest, PiecesWaitAtTheEndUntilTheLastHasPassedThenRejoinInOrder) {
    start();
    closeIntro();
    // Pieces 0 to 2 near the end of the belt; 3 at it already; the last piece just short of -200.
    piece(0)->setPositionX(1196);
    piece(1)->setPositionX(1150);
    piece(2)->setPositionX(1000);
    piece(3)->setPositionX(1200);
    piece(42)->setPositionX(-300);
    // Thirty frames carry a piece up to 60 units. Pieces 0 and 1 run into the stop at 1200, piece
    // 2 reaches 1060, and the last piece is at -240, still too far back to let the waiting ones
    // go.
    runFrames(30);
    EXPECT_FLOAT_EQ(piece(0)->getPositionX(), 1200) << "waits there";
    EXPECT_FLOAT_EQ(piece(1)->getPositionX(), 1200);
    EXPECT_FLOAT_EQ(piece(3)->getPositionX(), 1200);
    EXPECT_NEAR(piece(2)->getPositionX(), 1060, 1e-3);

    // Once the last piece is past -200, the waiting ones go back to the tail: piece 0 at
    // -200 less its width, the next ones each behind the one before.
    testing_support::runUntil([this] { return piece(42)->getPositionX() > -200; }, 60);
    // The last piece passes -200 after 21 more frames, at -198, and this extra frame shows the
    // result of the rejoining. That makes 52 frames in all, so piece 2 stands at 1000 + 104 =
    // 1104.
    runFrames(1);
    EXPECT_NEAR(piece(0)->getPositionX(), -200.0f - pieceWidth(0) + 2, 1e-3);
    EXPECT_NEAR(piece(1)->getPositionX(), piece(0)->getPositionX() - pieceWidth(0), 1e-3);
    EXPECT_NEAR(piece(3)->getPositionX(), piece(2)->getPositionX() - pieceWidth(2), 1e-3)
        << "piece 2, still on its way, is the anchor piece 3 takes";
    EXPECT_NEAR(piece(2)->getPositionX(), 1104, 1e-3) << "a piece short of the end rides on";

    // Piece 2 reaches the end later, with the last piece past -200: it rejoins behind piece 1.
    testing_support::runUntil([this] { return piece(2)->getPositionX() < 0; }, 60);
    // The tolerance is one belt step, since the two pieces may be one step apart in the frame of
    // the rejoining.
    EXPECT_NEAR(piece(2)->getPositionX(), piece(1)->getPositionX() - pieceWidth(1), 2.01);
}

// --- picking -------------------------------------------------------------------------------------------

TEST_P(GarbageShortingScreenTest, APickHidesThePieceOpensItsBinOnceAndShowsItsHand) {
    start(GetParam());
    closeIntro();
    const Vec2 spot(300 * GetParam().width / 1024, 0);
    placeOnBelt(4, Vec2(spot.x, onScreen(4).y));
    // Counts are taken before the pick and compared as differences, so clips played earlier do not
    // matter.
    const size_t clicks = timesPlayed("playSound.mp3"), claps = timesPlayed("itemThrow.mp3");
    grab(4);
    ASSERT_TRUE(level_->isHolding());
    EXPECT_EQ(level_->getCurrentItem(), 4);
    // A pick swaps the sprites: the belt piece is tagged and hidden, and the copy comes from its
    // parking place to the finger. The piece itself stays in the overlay, ready to be shown again
    // if the copy is let go elsewhere.
    EXPECT_EQ(piece(4)->getTag(), G::kPickedTag);
    EXPECT_FALSE(piece(4)->isVisible());
    EXPECT_EQ(piece(4)->getLocalZOrder(), 50);
    EXPECT_EQ(copy(4)->getLocalZOrder(), 50);
    EXPECT_TRUE(copy(4)->getPosition().fuzzyEquals(finger_, 1e-3f));
    EXPECT_EQ(timesPlayed("playSound.mp3"), clicks + 1);
    EXPECT_EQ(timesPlayed("itemThrow.mp3"), claps + 1);
    EXPECT_TRUE(level_->isBinOpened(4));
    // An open bin has its front hidden and its lid showing picture _2; a closed one shows the
    // front and picture _3.
    EXPECT_FALSE(level_->getBinFront(4)->isVisible());
    EXPECT_EQ(level_->getBinLid(4)->getFileName(), "sorting_bin4_2.png");
    EXPECT_TRUE(level_->getBinHand(4)->isVisible());
    for (int bin : {1, 2, 3}) {
        EXPECT_FALSE(level_->getBinHand(bin)->isVisible());
        EXPECT_TRUE(level_->getBinFront(bin)->isVisible());
    }
    // A picked piece does not ride the belt.
    const float x = piece(4)->getPositionX();
    runFrames(5);
    EXPECT_FLOAT_EQ(piece(4)->getPositionX(), x);

    // Let go; the next piece of the same bin shows its hand but does not open it again.
    lift();
    // Letting go outside the right bin turns touches off while the piece slides back, so a grab
    // made before they return would be ignored.
    waitForTouches();
    placeOnBelt(8, Vec2(spot.x, onScreen(8).y));
    grab(8);
    ASSERT_EQ(level_->getCurrentItem(), 8);
    EXPECT_EQ(timesPlayed("itemThrow.mp3"), claps + 1);
    EXPECT_TRUE(level_->getBinHand(4)->isVisible());
}

TEST_F(GarbageShortingTest, OverlappingPiecesGiveTheLowerIndexAndATouchOnNothingDoesNothing) {
    start();
    closeIntro();
    const Vec2 spot(400, 380);
    placeOnBelt(7, spot);
    placeOnBelt(3, spot + Vec2(10, 5));
    placeOnBelt(12, spot - Vec2(8, 4));
    const size_t clicks = timesPlayed("playSound.mp3");
    finger_ = spot;
    testing_support::touchDown(spot);
    runFrames(1);
    ASSERT_TRUE(level_->isHolding());
    // Pieces are drawn in index order, so piece 12 lies on top here. The pick goes by the lowest
    // index, not by what is drawn in front.
    EXPECT_EQ(level_->getCurrentItem(), 3);
    EXPECT_TRUE(piece(7)->isVisible());
    EXPECT_TRUE(piece(12)->isVisible());
    lift();
    waitForTouches();

    testing_support::touchDown(Vec2(900, 380));
    runFrames(1);
    EXPECT_FALSE(level_->isHolding());
    // Only the first touch clicked; the one on the empty belt added nothing.
    EXPECT_EQ(timesPlayed("playSound.mp3"), clicks + 1);
}

TEST_F(GarbageShortingTest, ASortedPieceCannotBePickedAsItPasses) {
    start();
    closeIntro();
    sort(1);
    // A sorted piece is made transparent, not hidden or removed, and it keeps its place in the
    // queue. Visibility alone therefore cannot rule it out of a pick.
    ASSERT_EQ(piece(1)->getOpacity(), 0);
    ASSERT_EQ(level_->getSortedCount(), 2);
    // Its invisible belt sprite comes under the finger; nothing else is there.
    placeOnBelt(1, Vec2(500, 400));
    // The belt moves the piece during this frame, so the tap asks for its position again instead
    // of using the spot given above.
    runFrames(1);
    testing_support::tap(onScreen(1));
    EXPECT_FALSE(level_->isHolding());
    // With a live piece under it as well, the live one is taken.
    placeOnBelt(5, onScreen(1));
    runFrames(1);
    testing_support::touchDown(onScreen(1));
    runFrames(1);
    EXPECT_TRUE(level_->isHolding());
    // Piece 1 has the lower index and lies under the same finger, so the search has to pass over
    // it and go on instead of stopping at the first hit.
    EXPECT_EQ(level_->getCurrentItem(), 5);
}

// --- wrong bin, right bin ------------------------------------------------------------------------------

TEST_P(GarbageShortingScreenTest, OverAnotherBinThePieceKeepsFollowingAndSlidesBackOnRelease) {
    start(GetParam());
    closeIntro();
    placeOnBelt(0, Vec2(level_->getBeltOverlay()->getPositionX(), onScreen(0).y));
    grab(0);  // type 1: bin 4
    // Crossing a wrong bin is not a mistake that ends the drag: nothing is counted and the touch
    // stays alive, so the child can still carry the piece to bin 4.
    for (int bin : {1, 2, 3}) {
        SCOPED_TRACE(bin);
        moveFinger(zoneOf(bin));
        EXPECT_TRUE(level_->isHolding());
        EXPECT_TRUE(copy(0)->getPosition().fuzzyEquals(zoneOf(bin), 1e-3f));
        EXPECT_EQ(level_->getBinDrops(bin), 0);
        EXPECT_TRUE(level_->isTouchEnabled());
    }
    EXPECT_EQ(level_->getSortedCount(), 1);

    // Let go over bin 3: the piece shows where the finger left it and slides to its slot.
    const Vec2 left = finger_;
    lift();
    EXPECT_FALSE(level_->isHolding());
    EXPECT_EQ(piece(0)->getTag(), G::kDoneTag);
    EXPECT_TRUE(piece(0)->isVisible());
    // The belt piece takes over from the copy at the same spot on the screen. The margin allows
    // for one belt step of 2 units, stretched by the overlay's scale.
    EXPECT_TRUE(onScreen(0).fuzzyEquals(left, 0.01f + 2 * GetParam().width / 1024));
    EXPECT_EQ(copy(0)->getPosition(), Vec2(500, 6000));
    EXPECT_FALSE(level_->getBinHand(4)->isVisible());
    // Touches stay off for the half second of the slide, which keeps a second pick from starting
    // while the piece is between the finger and its slot.
    EXPECT_FALSE(level_->isTouchEnabled());
    EXPECT_TRUE(level_->isBinOpened(4)) << "the bin stays open";
    EXPECT_FALSE(level_->getBinFront(4)->isVisible());

    const int back = testing_support::runUntil([this] { return level_->isTouchEnabled(); }, 60);
    EXPECT_NEAR(back, 30, 2);
    // It lands in its moving slot: ahead of piece 1 by piece 1's width.
    EXPECT_NEAR(piece(0)->getPositionX(), piece(1)->getPositionX() + pieceWidth(1), 2.01);
    EXPECT_FLOAT_EQ(piece(0)->getPositionY(), 120);
    // And rides on and can be picked again.
    const float x = piece(0)->getPositionX();
    runFrames(3);
    EXPECT_NEAR(piece(0)->getPositionX(), x + 6, 1e-3);
    grab(0);
    EXPECT_TRUE(level_->isHolding());
}

TEST_P(GarbageShortingScreenTest, OnItsOwnBinTheCopyJumpsInAndRestsAndThePieceRidesOnUnseen) {
    start(GetParam());
    captureLog();
    closeIntro();
    placeOnBelt(2, Vec2(level_->getBeltOverlay()->getPositionX(), onScreen(2).y));
    grab(2);  // type 3: bin 2
    // The move is made in a single step, so the checks that follow see the state right after the
    // drop, before the jump has gone far.
    moveFinger(zoneOf(2), 1);
    ASSERT_FALSE(level_->isHolding());
    EXPECT_FALSE(level_->isTouchEnabled());
    EXPECT_EQ(level_->getBinDrops(2), 1);
    EXPECT_EQ(level_->getSortedCount(), 2);
    EXPECT_EQ(timesPlayed("throw.mp3"), 1u);
    // The belt piece goes transparent while the copy becomes the one seen in the bin. It still
    // rides, because its neighbours take their places from it.
    EXPECT_EQ(piece(2)->getOpacity(), 0);
    EXPECT_EQ(piece(2)->getTag(), G::kDoneTag);
    EXPECT_EQ(copy(2)->getTag(), G::kDoneTag);
    EXPECT_EQ(copy(2)->getLocalZOrder(), 2);
    EXPECT_FALSE(level_->getBinHand(2)->isVisible());
    // The jump ends on the zone at 0.3 s, the spin at 0.4 s, the copy rests in the bin at 0.5 s.
    runSeconds(0.3);
    EXPECT_TRUE(copy(2)->getPosition().fuzzyEquals(zoneOf(2), 0.5f));
    const int rest = testing_support::runUntil([this] { return level_->isTouchEnabled(); }, 60);
    // The 18 frames are the 0.3 s already run. Together with the wait they make about 30, the half
    // second after which touches come back.
    EXPECT_NEAR(rest + 18, 30, 2);
    EXPECT_TRUE(copy(2)->getPosition().fuzzyEquals(level_->getRestPosition(2), 1e-3f));
    EXPECT_TRUE(copy(2)->isVisible());
    EXPECT_EQ(particlesUnder(copy(2), "successSparkle_small.plist").size(), 1u);
    // The sparkle is a child of the copy, so the copy's centre is half its unscaled size in its
    // own units, whatever the screen.
    EXPECT_EQ(particlesUnder(copy(2), "successSparkle_small.plist")[0]->getPosition(),
              Vec2(pieceWidth(2) / 2.0f, pieceHeight(2) / 2.0f));
    EXPECT_EQ(timesPlayed("particle.mp3"), 1u);
    const char* praise[] = {"awesome.mp3",    "fabuslous.mp3",  "fantastic.mp3",    "have_so_much_funn.mp3",
                            "impressive.mp3", "nicework.mp3",   "perfect-04.mp3",   "thank_kindly.mp3",
                            "woderful.mp3"};
    // One praise clip is played out of the nine and the test cannot know which, so the plays are
    // added up and the sum has to be 1.
    size_t praised = 0;
    for (const char* clip : praise) praised += timesPlayed(clip);
    EXPECT_EQ(praised, 1u);
    // The bin is not full: it stays open.
    EXPECT_FALSE(level_->getBinFront(2)->isVisible());
    EXPECT_EQ(level_->getBinLid(2)->getFileName(), "sorting_bin2_2.png");
    // The unseen piece has slid into its slot behind piece 1 and rides on.
    EXPECT_NEAR(piece(2)->getPositionX(), piece(1)->getPositionX() - pieceWidth(1), 2.01);
    EXPECT_FALSE(level_->isHolding());
}

TEST_F(GarbageShortingTest, EveryDropInBinFourIsCountedInTheLog) {
    start();
    captureLog();
    closeIntro();
    sort(0);
    sort(4);
    auto has = [this](const std::string& line) {
        for (const std::string& l : logLines_)
            if (l.find(line) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("count is1"));
    EXPECT_TRUE(has("count is2"));
    // Bin 4 takes fifteen pieces, so two drops must not bring the closing message; the last test
    // finds it once the bin is full.
    EXPECT_FALSE(has("task doneeee"));
}

// --- bins ------------------------------------------------------------------------------------------

TEST_F(GarbageShortingTest, AFullBinClosesAndClapsAgainAtEveryLaterDrop) {
    start();
    closeIntro();
    std::vector<int> binThree;
    for (int i = 0; i < G::kItemCount; ++i)
        if (G::binOf(i) == 3) binThree.push_back(i);
    ASSERT_EQ(binThree.size(), 9u);
    const size_t before = timesPlayed("itemThrow.mp3");
    // Sorts all but the last of the nine. The bin must still be open after the eighth, so that the
    // closing can be put down to the ninth alone.
    for (size_t n = 0; n + 1 < binThree.size(); ++n) sort(binThree[n]);
    EXPECT_FALSE(level_->getBinFront(3)->isVisible());
    const size_t claps = timesPlayed("itemThrow.mp3");
    EXPECT_EQ(claps, before + 1) << "one for the opening";

    sort(binThree.back());
    EXPECT_EQ(level_->getBinDrops(3), 9);
    EXPECT_TRUE(level_->getBinFront(3)->isVisible());
    // The front was built at depth 1, below the copies that have landed. Raising it to 45 as the
    // bin closes is what covers them.
    EXPECT_EQ(level_->getBinFront(3)->getLocalZOrder(), 45);
    EXPECT_EQ(level_->getBinLid(3)->getFileName(), "sorting_bin3_3.png");
    EXPECT_EQ(timesPlayed("itemThrow.mp3"), claps + 1);
    for (int i : binThree) EXPECT_LT(copy(i)->getLocalZOrder(), 45) << "under the front";

    // A piece for bin 1: its opening, and bin 3's clap again when it lands.
    sort(3);
    // Counted from before bin 3 closed: one clap for its closing, one for opening bin 1, and one
    // more because a full bin claps again on a later drop, even one in another bin.
    EXPECT_EQ(timesPlayed("itemThrow.mp3"), claps + 3);
    EXPECT_FALSE(level_->getBinFront(1)->isVisible());
    EXPECT_TRUE(level_->getBinFront(3)->isVisible());
}

// --- the end -----------------------------------------------------------------------------------------

TEST_F(GarbageShortingTest, TheFortyThirdDropEndsTheLevelWithTheSparkleAtOneSecondAndThePopUpAtTwo) {
    start();
    captureLog();
    closeIntro();
    for (int i = 0; i < G::kItemCount - 1; ++i) {
        SCOPED_TRACE(i);
        sort(i);
        // The count starts at 1, so after piece i it reads i + 2: 2 after the first drop and 43
        // after piece 41. The belt has to keep running all the way, as the level ends only on the
        // next one.
        ASSERT_EQ(level_->getSortedCount(), i + 2);
        ASSERT_TRUE(level_->isScheduled("MoveGarbage"));
    }
    EXPECT_EQ(popup(ExtraLevelComplete), nullptr);
    for (int bin : {1, 2, 3}) EXPECT_TRUE(level_->getBinFront(bin)->isVisible()) << bin;
    // Pieces 0 to 41 fill the other three bins and put fourteen of fifteen in this one.
    EXPECT_FALSE(level_->getBinFront(4)->isVisible()) << "one piece to go";

    // The last one.
    placeOnBelt(42, Vec2(512, onScreen(42).y));
    grab(42);
    // The last drop is made by hand in one step, so the frames below are counted from the drop
    // itself.
    moveFinger(zoneOf(4), 1);
    ASSERT_EQ(level_->getSortedCount(), G::kAllSorted);
    EXPECT_FALSE(level_->isScheduled("MoveGarbage"));
    EXPECT_TRUE(level_->isCompletionBegun());
    const Vec2 tile = level_->getBeltTile(0)->getPosition();
    const float piece0 = piece(0)->getPositionX();

    // From here to the pop-up: no touches, no menu, no Back, whatever the drop's call-backs do.
    int sparkleAt = 0, popupAt = 0;
    for (int f = 1; f <= frames(2.2); ++f) {
        runFrames(1);
        // An ordinary drop turns touches on again after about 30 frames. Here that same call-back
        // still comes due inside this loop, and it must not undo the lock set by the ending.
        EXPECT_FALSE(level_->isTouchEnabled()) << f;
        EXPECT_FALSE(level_->getLevelMenu()->isEnabled()) << f;
        if (!sparkleAt && !particlesUnder(level_->getBackground(), "full_clean.plist").empty()) sparkleAt = f;
        if (!popupAt && popup(ExtraLevelComplete)) popupAt = f;
        // Back is pressed and released between the sparkle and the pop-up, the stretch in which an
        // exit prompt could otherwise open over the ending.
        if (f == frames(1.5)) {
            engine::Director::getInstance()->handleKey(engine::KeyCode::KEY_BACK, true);
            engine::Director::getInstance()->handleKey(engine::KeyCode::KEY_BACK, false);
        }
    }
    EXPECT_NEAR(sparkleAt, 60, 2);
    EXPECT_NEAR(popupAt, 120, 2);
    EXPECT_EQ(popup(ExtraExitPrompt), nullptr) << "Back did nothing";
    ASSERT_NE(popup(ExtraLevelComplete), nullptr);
    EXPECT_EQ(popup(ExtraLevelComplete)->getLocalZOrder(), 55);
    EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey("Played_Level_5"));

    auto sparkle = particlesUnder(level_->getBackground(), "full_clean.plist");
    ASSERT_EQ(sparkle.size(), 1u);
    EXPECT_EQ(sparkle[0]->getPosition(), Vec2(512, 384));
    EXPECT_FLOAT_EQ(sparkle[0]->getGlobalZOrder(), 1.0f);
    // The belt stood still all along; the last bin closed.
    EXPECT_EQ(level_->getBeltTile(0)->getPosition(), tile);
    EXPECT_FLOAT_EQ(piece(0)->getPositionX(), piece0);
    EXPECT_TRUE(level_->getBinFront(4)->isVisible());
    for (int bin = 1; bin <= 4; ++bin) EXPECT_EQ(level_->getBinDrops(bin), G::binTotal(bin));
    // Compared exactly, without a margin: each copy must have finished its move into the bin,
    // including the last one, which landed after the level had already ended.
    for (int i = 0; i < G::kItemCount; ++i) EXPECT_EQ(copy(i)->getPosition(), level_->getRestPosition(i)) << i;
    bool done = false;
    for (const std::string& l : logLines_) done = done || l.find("task doneeee") != std::string::npos;
    EXPECT_TRUE(done);
}

}  // namespace
}  // namespace levels_test
