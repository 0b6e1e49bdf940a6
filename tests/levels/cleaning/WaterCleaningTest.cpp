// The water level: the pond as built, the start, netting (catch, drop, release),
// the tap, the truck and its door, and the completion; the faults of late
// releases and stale "touches on" are pinned down here.
#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "levels/cleaning/WaterTestFixture.h"

namespace levels_test {
namespace {

using W = WaterCleaning;

// Tests that run on a single screen use this fixture. Those whose hit boxes and hint points depend
// on the screen's scale go in the parameterised one below.
class WaterCleaningTest : public WaterTest {};
// The parameter is the visible size. A test body must pass GetParam() to start() and work out its
// points through design() or the sx_ and sy_ factors, since plain design numbers hold only where
// both factors are 1.
class WaterScreenTest : public WaterTest, public ::testing::WithParamInterface<engine::Size> {};

// --- the pond ----------------------------------------------------------------------------------

TEST_F(WaterCleaningTest, EverySpriteStandsAtItsPlaceDepthScaleAndTag) {
    // On this size sx is 1136/1024, about 1.11, and sy is 640/768, about 0.83, so a position
    // scaled by the wrong axis lands visibly off. At the design size such a mix-up would pass.
    start(engine::Size(1136, 640));
    const W::Pond& p = pond();
    const float sx = sx_, sy = sy_, m = min_;
    struct Row {
        const char* name;
        const Sprite* sprite;
        const char* file;
        float x, y;  // design units
        float scaleX, scaleY;
        int depth;
        bool shown;
    };
    // Depth, scale and visibility here are those right after set-up. The spill is shown but has
    // scale 0, as it grows only once the story has closed, and the truck waits left of the screen
    // at x -500.
    std::vector<Row> rows = {
        {"background", p.background, "water_bg1.png", 512, 384, sx, sy, 0, true},
        {"water", p.water, "water_ani7.png", 512, 252, sx, sy, 0, true},
        {"spill", p.spill, "water_green-dirt.png", 695, 355, 0, 0, 0, true},
        {"green layer", p.greenLayer, "water_green-dirt1.png", 512, 252, sx, sy, 0, true},
        {"murk", p.murk, "water_dust1.png", 512, 252, sx, sy, 0, true},
        {"grass", p.grass, "water_grass.png", 511, 115, sx, sy, 0, true},
        {"hand", p.hand, "Indication_Hand.png", 0, 0, 0.85f * m, 0.85f * m, 12, false},
        {"bin zone", p.binZone, "detectDiff.png", 120, 175, 1.2f * m, 1.2f * m, 11, false},
        {"probe", p.probe, "detectSpr_img.png", 502, 394, sx, sy, 11, false},
        {"bin", p.bin, "road_dustbin_close_left.png", 105, 130, 1.3f * m, 1.3f * m, 0, true},
        {"bin front", p.binFront, "road_dustbin_open1_left.png", 105, 130, 1.3f * m, 1.3f * m, 0, true},
        {"truck", p.truck, "water_truck1.png", -500, 625, 0.45f * m, 0.45f * m, 0, true},
        {"pipe", p.pipe, "water_pipe1.png", 755, 403, m, m, 0, true},
        {"net", p.net, "water_net.png", 555, 548, m, m, 0, true},
    };
    // Design positions in piece order, so piece n is at index n - 1: piece 7 is {500, 271} and
    // piece 16 is {522, 195}. These two lie close together, which the netting test relies on.
    const float places[16][2] = {{900, 307}, {798, 349}, {810, 223}, {672, 139}, {651, 288}, {527, 359},
                                 {500, 271}, {487, 85},  {376, 171}, {246, 330}, {369, 332}, {63, 294},
                                 {166, 288}, {312, 261}, {80, 393},  {522, 195}};
    for (int n = 1; n <= 16; ++n) {
        SCOPED_TRACE(n);
        // A piece's tag is its own number until it is binned, and getCaughtTag() reports that
        // number. Once in the bin the tag becomes kBinnedTag.
        EXPECT_EQ(piece(n)->getTag(), n);
        EXPECT_EQ(piece(n)->getFileName(), "water_garbage" + std::to_string(n) + ".png");
        // The file stays null because the name was checked just above. Row keeps a bare pointer,
        // and one taken from the temporary std::string would dangle by the time the rows are read.
        rows.push_back({"piece", piece(n), nullptr, places[n - 1][0], places[n - 1][1], m, m, 0, true});
    }
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // ASSERT leaves the test at once, so a sprite that was never created is reported by name
        // instead of being dereferenced below.
        ASSERT_NE(r.sprite, nullptr);
        EXPECT_EQ(r.sprite->getParent(), water_);
        if (r.file) {
            EXPECT_EQ(r.sprite->getFileName(), r.file);
        }
        EXPECT_NEAR(r.sprite->getPositionX(), r.x * sx, 0.01);
        EXPECT_NEAR(r.sprite->getPositionY(), r.y * sy, 0.01);
        EXPECT_NEAR(r.sprite->getScaleX(), r.scaleX, 1e-5);
        EXPECT_NEAR(r.sprite->getScaleY(), r.scaleY, 1e-5);
        EXPECT_EQ(r.sprite->getLocalZOrder(), r.depth);
        EXPECT_EQ(r.sprite->isVisible(), r.shown);
    }
    EXPECT_EQ(p.spill->getOpacity(), 150);
    // The green layer and the murk are visible from the start but fully transparent, so the later
    // fades need only change their opacity.
    EXPECT_EQ(p.greenLayer->getOpacity(), 0);
    EXPECT_EQ(p.murk->getOpacity(), 0);
    EXPECT_EQ(p.binZone->getOpacity(), 100);
    EXPECT_EQ(p.net->getTag(), 0);

    // Children, in their parents' own units.
    struct Child {
        const char* name;
        const Sprite* sprite;
        const Sprite* parent;
        const char* file;
        Vec2 at;
        int depth;
        bool shown;
        int tag;
    };
    const Vec2 truckMiddle(350, 150), netMiddle(170, 110);
    // Tag 0 marks the children that carry a state: the tap becomes 1 once turned, the door 1 while
    // open, the catch sprite 1 while it holds a piece. The rest keep -1. In the net, the catch
    // sprite's depth of -1 puts it between the net back at -2 and the net's other depth 0 content.
    const Child children[] = {
        {"wheel 1", p.wheels[0], p.truck, "water_truck_wheel.png", {176, -24}, 0, true, -1},
        {"wheel 2", p.wheels[1], p.truck, "water_truck_wheel.png", {597, -24}, 0, true, -1},
        {"truck front", p.truckFront, p.truck, "water_truck2.png", truckMiddle, 0, true, -1},
        {"door", p.door, p.truck, "water_truck_back1.png", {-30, 153}, -1, true, 0},
        {"stowed pipe", p.stowedPipe, p.truck, "water_truck_pipe.png", {180, 120}, 0, true, -1},
        {"hose", p.hose, p.truck, "water_truck_pipe3.png", {-9, -26}, 0, false, -1},
        {"pour", p.pour, p.truck, nullptr, {123, -199}, 0, false, -1},
        {"tap", p.tap, p.pipe, "water_pipe_tap.png", {83, 139}, 0, true, 0},
        {"outflow", p.outflow, p.pipe, nullptr, {80, 81}, 0, true, -1},
        {"catch sprite", p.catchSprite, p.net, "net_garbage1.png", {84, 50}, -1, false, 0},
        {"net back", p.netBack, p.net, "water_net1.png", netMiddle, -2, true, -1},
    };
    for (const Child& c : children) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.sprite, nullptr);
        EXPECT_EQ(c.sprite->getParent(), c.parent);
        // The pour and the outflow run frame animations, so their current picture depends on the
        // time and is checked in the next test instead.
        if (c.file) {
            EXPECT_EQ(c.sprite->getFileName(), c.file);
        }
        // Child positions are in the parent's own space, so no screen factor applies even on this
        // stretched screen, and they can be compared exactly.
        EXPECT_EQ(c.sprite->getPosition(), c.at);
        EXPECT_FLOAT_EQ(c.sprite->getScale(), 1.0f);
        EXPECT_EQ(c.sprite->getLocalZOrder(), c.depth);
        EXPECT_EQ(c.sprite->isVisible(), c.shown);
        EXPECT_EQ(c.sprite->getTag(), c.tag);
    }

    // Depth 0 siblings draw in the order they were added: the grass over the pieces.
    std::vector<const Sprite*> want = {p.background, p.water, p.spill, p.greenLayer, p.murk};
    for (int n = 1; n <= 16; ++n) want.push_back(piece(n));
    for (const Sprite* s : {p.grass, p.bin, p.binFront, p.truck, p.pipe, p.net}) want.push_back(s);
    std::vector<const Sprite*> drawn;
    // The cast drops children that are not sprites, and the depth test drops the hand, the bin
    // zone and the probe, which sit at 11 and 12. Comparing whole vectors also fails on an extra
    // or missing depth 0 sprite, not just on a wrong order.
    for (const engine::Node* child : water_->getChildren())
        if (auto* s = dynamic_cast<const Sprite*>(child); s && child->getLocalZOrder() == 0) drawn.push_back(s);
    EXPECT_EQ(drawn, want);

    // The level menu.
    EXPECT_EQ(water_->getLevelMenu()->getLocalZOrder(), 10);
    EXPECT_NEAR(water_->getMenuButton()->getPositionY(), 695 * sy, 0.01);
    EXPECT_NEAR(water_->getMoreButton()->getPositionX(), 956 * sx, 0.01);
    EXPECT_FLOAT_EQ(water_->getSkeletonParams().homeSlideX, 178);
    EXPECT_FLOAT_EQ(water_->getSkeletonParams().soundSlideX, 288);
}

TEST_F(WaterCleaningTest, WaterPourOutflowAndPiecesMoveFromSetUp) {
    start();
    const W::Pond& p = pond();
    runSeconds(0.5);
    // One more frame carries the animations past the 0.5 s boundary, so the check doesn't depend
    // on which side of it rounding falls.
    runFrames(1);
    EXPECT_EQ(p.water->getFileName(), "water_ani8.png");
    EXPECT_EQ(p.outflow->getFileName(), "water_pipe_ani2.png");
    runSeconds(0.1);
    EXPECT_EQ(p.outflow->getFileName(), "water_pipe_ani1.png");
    // At 0.6 s the pour has made six steps of 0.1 s, and 6 % 3 is 0, so it is back on its first
    // picture.
    EXPECT_EQ(p.pour->getFileName(), "organic_Water_anim1.png") << "three frames, 0.1 s each";

    // Rocking: 1, 4, 7, 10 and 13 reach -3 degrees in 0.4 s; the others wait 0.5 s, then 4 degrees.
    start();
    // The second start() builds a new pond, so the rocking is timed from zero again.
    runFrames(frames(0.4) + 1);
    for (int n = 1; n <= 16; ++n) {
        SCOPED_TRACE(n);
        // The remainder decides the group, so piece 16 rocks with the first one as well: 16 % 3 is
        // 1.
        EXPECT_NEAR(piece(n)->getRotation(), n % 3 == 1 ? -3.0f : 0.0f, 0.3);
    }
    runFrames(frames(0.5));
    for (int n = 1; n <= 16; ++n) {
        SCOPED_TRACE(n);
        // This is 0.9 s in. The second group has had its 0.5 s wait and 0.4 s of turning, which
        // brings it to 4 degrees, while the first is swinging back from -3 and passes 1.5.
        EXPECT_NEAR(piece(n)->getRotation(), n % 3 == 1 ? 1.5f : 4.0f, 0.4) << "within two frames";
    }
}

// --- the start ---------------------------------------------------------------------------------

TEST_F(WaterCleaningTest, StoryFromSetUpThenTheWaterGoesBad) {
    start();
    const W::Pond& p = pond();
    EXPECT_EQ(popups(ExtraStoryIntro), 1) << "the story opens in set-up";
    runFrames(1);
    EXPECT_FALSE(water_->isTouchEnabled());
    EXPECT_EQ(timesPlayed("Running_Water.mp3"), 0u);

    closeIntro();
    runFrames(1);
    EXPECT_TRUE(water_->isTouchEnabled());
    EXPECT_EQ(timesPlayed("Running_Water.mp3"), 1u);
    const float home = p.net->getPositionY();
    runSeconds(0.55);
    EXPECT_GT(p.net->getPositionY(), home + 10) << "the net bobs";

    // Murk 3..8 s, green layer 8..12 s, spill grows for 8 s then fades for 4.
    runSeconds(3.0 - 0.55);
    EXPECT_LE(p.murk->getOpacity(), 2);
    runSeconds(2.5);
    // At 5.5 s the murk is halfway through its 3 to 8 s fade: 2.5 / 5 of 255 is about 128.
    EXPECT_NEAR(p.murk->getOpacity(), 128, 3);
    runSeconds(2.5);
    EXPECT_EQ(p.murk->getOpacity(), 255);
    EXPECT_EQ(p.greenLayer->getOpacity(), 0);
    EXPECT_FLOAT_EQ(p.spill->getScaleX(), 1.0f);
    // While growing, the spill also drifts from (695, 355) to the middle of the water sprite,
    // (512, 252). It holds its opacity of 150 until it is full size.
    EXPECT_EQ(p.spill->getPosition(), Vec2(512, 252));
    EXPECT_NEAR(p.spill->getOpacity(), 150, 2);
    runSeconds(4.0);
    EXPECT_EQ(p.greenLayer->getOpacity(), 100);
    EXPECT_EQ(p.spill->getOpacity(), 0);
}

// --- netting -------------------------------------------------------------------------------------

TEST_P(WaterScreenTest, NetCatchesTheLowestNumberOneAtATimeAndBinsIt) {
    start(GetParam());
    closeIntro();
    const W::Pond& p = pond();
    grab();
    EXPECT_EQ(water_->getHeldTool(), 1);
    EXPECT_EQ(timesPlayed("tool_pick_up.mp3"), 1u);
    EXPECT_TRUE(p.hand->isVisible()) << "the hand shows the way to the bin";
    // The hint's first point is read before another frame runs, since the hand then moves on
    // towards the bin.
    EXPECT_TRUE(p.hand->getPosition().fuzzyEquals(design(500, 300), 0.01f));

    // Between pieces 7 and 16: both boxes meet the basket; 7 is caught.
    const Vec2 between = (piece(7)->getPosition() + piece(16)->getPosition()) * 0.5f;
    // This guards the test itself. If piece 16 were out of reach here, catching 7 would say
    // nothing about the lowest number winning. In design units the midpoint is (511, 233).
    ASSERT_TRUE(piece(16)->getBoundingBox().intersectsRect(engine::Rect(between.x - 10 * sx_, between.y - 10 * sy_,
                                                                         20 * sx_, 20 * sy_)));
    probeTo(between);
    EXPECT_EQ(water_->getCaughtTag(), 7);
    EXPECT_EQ(p.catchSprite->getTag(), 1);
    EXPECT_EQ(p.catchSprite->getFileName(), "net_garbage7.png");
    EXPECT_FALSE(p.hand->isVisible());
    // The catch is recorded on contact, but the pictures are swapped 0.15 s later. Until then the
    // piece still shows in the water and the net looks empty.
    EXPECT_FALSE(p.catchSprite->isVisible());
    EXPECT_TRUE(piece(7)->isVisible());
    runFrames(frames(0.15));
    EXPECT_TRUE(p.catchSprite->isVisible());
    EXPECT_FALSE(piece(7)->isVisible());

    // Full: passing over piece 16 catches nothing, before and after the net counts as full.
    probeTo(piece(16)->getPosition());
    EXPECT_EQ(water_->getCaughtTag(), 7);
    // The net's tag is still 0 in this window, so it can't be what refuses the second piece. A net
    // that has caught something must refuse from the moment of contact, not just once it counts as
    // full.
    EXPECT_EQ(p.net->getTag(), 0);
    runFrames(frames(0.15) + 1);
    EXPECT_EQ(p.net->getTag(), 1);
    EXPECT_EQ(p.bin->getFileName(), "road_dustbin_open_left.png");
    probeTo(piece(16)->getPosition());
    EXPECT_EQ(water_->getCaughtTag(), 7);
    EXPECT_TRUE(piece(16)->isVisible());

    // Over the bin: it counts once, however often the basket passes.
    probeTo(p.binZone->getPosition());
    // The drop is counted on contact too, and the new tag takes the piece out of play at once. The
    // catch sprite and the net's own tag are cleared later, within 0.35 s.
    EXPECT_EQ(piece(7)->getTag(), W::kBinnedTag);
    EXPECT_EQ(water_->getDroppedCount(), 1);
    probeTo(p.binZone->getPosition() + Vec2(2, 0));
    EXPECT_EQ(water_->getDroppedCount(), 1);
    runSeconds(0.35);
    EXPECT_FALSE(p.catchSprite->isVisible());
    EXPECT_EQ(p.bin->getFileName(), "road_dustbin_close_left.png");
    EXPECT_EQ(particlesUnder(p.bin, "cloth_stars.plist").size(), 1u);
    EXPECT_EQ(p.net->getTag(), 0);
    EXPECT_EQ(p.catchSprite->getTag(), 0);

    // Empty again and still held: the next pass catches 16.
    probeTo(piece(16)->getPosition());
    EXPECT_EQ(water_->getCaughtTag(), 16);
    letGo();
    EXPECT_EQ(timesPlayed("tool_back_to_place.mp3"), 1u);
    EXPECT_EQ(water_->getHeldTool(), -1);
}

TEST_P(WaterScreenTest, SixteenPiecesChangeTheStageOnceAndHintTheTap) {
    start(GetParam());
    closeIntro();
    binPieces(1, 15);
    EXPECT_EQ(water_->getDroppedCount(), 15);
    grab();
    probeTo(piece(16)->getPosition());
    // The catch takes about 0.3 s to make the net full, and the bin accepts the piece only after
    // that, hence the wait before moving over.
    runSeconds(0.35);
    probeTo(pond().binZone->getPosition());
    EXPECT_EQ(water_->getDroppedCount(), W::kPieceCount + 1);
    // A second pass within the 0.5 s delay must neither count again nor restart the wait for the
    // stage change.
    probeTo(pond().binZone->getPosition() + Vec2(1, 0));
    const int changed = testing_support::runUntil([this] { return water_->getTaskStage() == 1; }, 60);
    EXPECT_NEAR(changed, frames(0.5), 2);
    // The finger is still down here, so the stage change itself has dropped the net. The letGo()
    // further on must then not be taken as a normal release.
    EXPECT_EQ(water_->getHeldTool(), -1) << "the finger no longer holds the net";
    for (int n = 1; n <= 16; ++n) EXPECT_EQ(piece(n)->getTag(), W::kBinnedTag);

    // The hint bobs above the tap, rotated; touches are on for it.
    const Vec2 pipe = pond().pipe->getPosition();
    EXPECT_TRUE(pond().hand->isVisible());
    EXPECT_TRUE(pond().hand->getPosition().fuzzyEquals(Vec2(pipe.x - 40 * sx_, pipe.y + 90 * sy_), 0.01f));
    // The same point worked out from the design numbers: the pipe stands at (755, 403), and 755 -
    // 40 = 715, 403 + 90 = 493.
    EXPECT_TRUE(pond().hand->getPosition().fuzzyEquals(design(715, 493), 0.01f));
    EXPECT_FLOAT_EQ(pond().hand->getRotation(), 180.0f);
    EXPECT_TRUE(water_->isTouchEnabled());

    // The net leaves in 1 s and is no tool on the way: a grab now holds nothing.
    letGo();
    runSeconds(0.3);
    // The touch lands right on the net 0.3 s into its 1 s departure, so a refusal can't be put
    // down to a missed hit box.
    testing_support::touchDown(pond().net->getPosition());
    runFrames(1);
    EXPECT_EQ(water_->getHeldTool(), -1);
    testing_support::touchUp(pond().net->getPosition());
    runSeconds(1.0);
    EXPECT_NEAR(pond().net->getPositionX(), -800 * sx_, 0.01);
    // The tolerance of 11 allows for the hint's bobbing. The net's departure and the late release
    // must not hide the hand.
    EXPECT_TRUE(pond().hand->getPosition().fuzzyEquals(design(715, 493), 11)) << "the tap's hint stays";
    EXPECT_EQ(water_->getTaskStage(), 1);
}

INSTANTIATE_TEST_SUITE_P(Screens, WaterScreenTest, ::testing::ValuesIn(kWaterScreens),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names. The cast to int keeps a decimal point out, giving names such
                             // as 1136x640.
                             return std::to_string(static_cast<int>(info.param.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.height));
                         });

TEST_F(WaterCleaningTest, FullNetLetGoAwayFromTheBinPutsItsPieceBack) {
    // Let go at once, during the catch's own steps, or once the net counts as full.
    for (double after : {0.0, 0.1, 0.2, 0.5}) {
        SCOPED_TRACE(after);
        start();
        closeIntro();
        const W::Pond& p = pond();
        const std::string binBefore = p.bin->getFileName();
        grab();
        probeTo(piece(3)->getPosition());
        ASSERT_EQ(water_->getCaughtTag(), 3);
        runSeconds(after);
        const std::string binAtRelease = p.bin->getFileName();
        letGo();
        // One second outlasts the flight home and whatever remained of the catch. A leftover step
        // that ran on would hide the piece again or mark the net full.
        runSeconds(1.0);
        EXPECT_TRUE(piece(3)->isVisible());
        EXPECT_NE(piece(3)->getTag(), W::kBinnedTag);
        EXPECT_FALSE(p.catchSprite->isVisible());
        EXPECT_EQ(p.catchSprite->getTag(), 0);
        EXPECT_EQ(p.net->getTag(), 0);
        EXPECT_FLOAT_EQ(p.net->getRotation(), 0.0f);
        // For the longest wait the bin has already opened and stays open. The earlier releases
        // find it still closed.
        EXPECT_EQ(p.bin->getFileName(), binAtRelease) << "the bin keeps its texture";
        EXPECT_TRUE(p.net->getPosition().fuzzyEquals(design(555, 548), 0.01f));
        EXPECT_TRUE(water_->isTouchEnabled());
        (void)binBefore;

        // Over the bin now nothing counts; the piece can be caught again and binned.
        grab();
        probeTo(p.binZone->getPosition());
        // This is longer than a catch needs to complete, so a stale catch would have become a full
        // net by the second pass and been counted.
        runSeconds(0.4);
        probeTo(p.binZone->getPosition() + Vec2(1, 0));
        EXPECT_EQ(water_->getDroppedCount(), 0);
        EXPECT_NE(piece(3)->getTag(), W::kBinnedTag);
        letGo();
        runSeconds(0.5);
        binPiece(3);
        EXPECT_EQ(piece(3)->getTag(), W::kBinnedTag);
        EXPECT_EQ(water_->getDroppedCount(), 1);
    }
}

TEST_F(WaterCleaningTest, ReleasingAnEmptyNetOnlySendsItHome) {
    start();
    closeIntro();
    grab();
    testing_support::touchMove(Vec2(300, 600));
    runFrames(1);
    letGo();
    EXPECT_EQ(timesPlayed("tool_back_to_place.mp3"), 1u);
    // Touches are off for the 0.25 s flight, so the net can't be grabbed again on its way home.
    EXPECT_FALSE(water_->isTouchEnabled());
    runFrames(frames(0.25) + 1);
    EXPECT_TRUE(water_->isTouchEnabled());
    EXPECT_TRUE(pond().net->getPosition().fuzzyEquals(Vec2(555, 548), 0.01f));
    EXPECT_EQ(water_->getCaughtTag(), -1);
    EXPECT_EQ(water_->getDroppedCount(), 0);
}

// --- the tap -----------------------------------------------------------------------------------

TEST_F(WaterCleaningTest, TapTurnedDuringNettingStopsTheWaterAndBringsTheTruckWithoutAHint) {
    start();
    closeIntro();
    const W::Pond& p = pond();
    // The net picked up and let go: its hint loops on towards the bin until the tap is turned.
    grab();
    letGo();
    runSeconds(0.3);
    ASSERT_TRUE(p.hand->isVisible());
    tapOn(p.tap);
    EXPECT_FALSE(p.hand->isVisible());
    EXPECT_EQ(p.tap->getTag(), 1);
    EXPECT_EQ(timesPlayed("handle_chair.mp3"), 1u);
    // The sound ends on the touch itself, while the outflow picture goes on through the 1.5 s turn
    // and disappears up to 0.2 s later.
    EXPECT_GE(stopped_.size(), 1u) << "the running water stops at once";
    EXPECT_FALSE(water_->isTouchEnabled());
    runFrames(frames(1.5));
    EXPECT_NEAR(p.tap->getRotation(), 360.0f, 0.01);
    EXPECT_TRUE(water_->isTouchEnabled());
    EXPECT_TRUE(p.outflow->isVisible());
    runFrames(frames(0.2) + 1);
    EXPECT_FALSE(p.outflow->isVisible());
    EXPECT_FALSE(p.hand->isVisible()) << "the net's hint loop ended with the hand hidden";

    // Once: a second tap does nothing.
    tapOn(p.tap);
    EXPECT_EQ(timesPlayed("handle_chair.mp3"), 1u);
    EXPECT_TRUE(water_->isTouchEnabled());

    // The netting done, the truck comes at the stage change, and no hand at the tap.
    binPieces(1, 16);
    const int changed = testing_support::runUntil([this] { return water_->getTaskStage() == 1; }, 60);
    // A result of 60 would mean that the wait ran out without a stage change.
    EXPECT_LT(changed, 60);
    EXPECT_FALSE(p.hand->isVisible());
    // With the tap already turned, the stage change starts the truck straight away. That is why
    // touches go off and no hand points at the tap.
    EXPECT_FALSE(water_->isTouchEnabled());
    runSeconds(0.5);
    runFrames(1);
    EXPECT_EQ(timesPlayed("truck.mp3"), 1u);
}

TEST_F(WaterCleaningTest, TapAfterTheNettingBringsTheTruckOnceItHasTurned) {
    start();
    closeIntro();
    const W::Pond& p = pond();
    binPieces(1, 16);
    runSeconds(0.6);
    ASSERT_EQ(water_->getTaskStage(), 1);
    tapOn(p.tap);
    EXPECT_FALSE(p.hand->isVisible());

    // Touches stay off from the tap through the truck's arrival, until the hose is out.
    int on = -1;
    // The loop checks before running a frame, so the result is the number of frames since the tap.
    // It stays -1 if touches never return, and the comparison below then fails.
    for (int f = 0; f < frames(7.0) && on < 0; ++f) {
        if (water_->isTouchEnabled()) on = f;
        runFrames(1);
    }
    // 1.5 s for the tap's turn plus 5 s until the hose is out is 6.5 s, or 390 frames at 60 a
    // second.
    EXPECT_NEAR(on, frames(1.5 + 5.0), 2);
    EXPECT_TRUE(p.truck->getPosition().fuzzyEquals(Vec2(270, 582), 0.01f));
    EXPECT_TRUE(p.hose->isVisible());
    EXPECT_FALSE(p.stowedPipe->isVisible());
    EXPECT_EQ(timesPlayed("truck.mp3"), 1u);
    EXPECT_EQ(p.wheels[0]->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(p.wheels[1]->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(p.hand->isVisible());
    EXPECT_TRUE(p.hand->getPosition().fuzzyEquals(Vec2(50, 630), 11));
}

TEST_F(WaterCleaningTest, TapTurnedJustBeforeTheStageChangeBringsOneTruck) {
    start();
    closeIntro();
    const W::Pond& p = pond();
    binPieces(1, 15);
    grab();
    probeTo(piece(16)->getPosition());
    runSeconds(0.35);
    probeTo(p.binZone->getPosition());
    letGo();
    // 0.5 s to the stage change: the net is home after 0.25 s, and the tap takes the next touch.
    runSeconds(0.3);
    // This confirms the order the test needs: the tap is turned in stage 0, but its 1.5 s turn
    // ends in stage 1. Both the stage change and the end of the turn could then call for the
    // truck, and just one may come.
    ASSERT_EQ(water_->getTaskStage(), 0);
    tapOn(p.tap);
    ASSERT_EQ(p.tap->getTag(), 1);
    // Long enough for the turn and the arrival, 6.5 s together, with time left for a second truck
    // to give itself away.
    runSeconds(8.0);
    EXPECT_EQ(timesPlayed("truck.mp3"), 1u);
    EXPECT_TRUE(water_->isTruckParked());
    EXPECT_TRUE(water_->isTouchEnabled());
}

TEST_F(WaterCleaningTest, LateReleaseKeepsTheTouchesOffThroughTheTrucksArrival) {
    // The tap turned during the netting; the last piece binned and the net let go 0.3 s
    // later, so it is still flying home when the stage change brings the truck.
    start();
    closeIntro();
    const W::Pond& p = pond();
    tapOn(p.tap);
    // This outlasts the 1.5 s turn and the outflow's last 0.2 s, so the tap is finished with
    // before the netting goes on.
    runSeconds(2.0);
    binPieces(1, 15);
    grab();
    probeTo(piece(16)->getPosition());
    runSeconds(0.35);
    probeTo(p.binZone->getPosition());
    runSeconds(0.3);
    // The flight home takes 0.25 s and would end 0.55 s after the drop, past the stage change at
    // 0.5 s. Its closing "touches on" would then land in the middle of the truck's arrival.
    letGo();
    int firstOn = -1;
    for (int f = 0; f < frames(6.0) && firstOn < 0; ++f) {
        if (water_->isTouchEnabled()) firstOn = f;
        runFrames(1);
    }
    // The stage change is 0.2 s after the release; the hose is out 5 s after that.
    EXPECT_NEAR(firstOn, frames(0.2 + 5.0), 2);
    EXPECT_TRUE(water_->isTruckParked());
    EXPECT_LT(p.net->getPositionX(), 0.0f) << "the net left instead of flying home";
}

// --- the truck's door and the end ----------------------------------------------------------------

TEST_P(WaterScreenTest, DoorAnswersOnlyWithTheTruckParkedPoursAndClosesOnce) {
    LevelNumber = 2;
    start(GetParam());
    closeIntro();
    const W::Pond& p = pond();
    binPieces(1, 16);
    runSeconds(0.6);
    tapOn(p.tap);
    // The tap's turn, then 2 s of the 5 s arrival, so the truck is still on the road.
    runSeconds(1.5 + 2.0);
    // On its way (touches given back by an exit prompt closing, say): the door takes no tap.
    water_->TouchStatus(true);
    tapOn(p.door);
    EXPECT_EQ(p.door->getTag(), 0);
    testing_support::runUntil([this] { return water_->isTruckParked(); }, 60 * 5);
    EXPECT_TRUE(p.hand->getPosition().fuzzyEquals(design(50, 630), 11));
    EXPECT_FLOAT_EQ(p.hand->getRotation(), 180.0f);

    // Open: the pour starts 0.5 s later; murk and green fade out in 8 s with touches off.
    tapOn(p.door);
    EXPECT_EQ(p.door->getTag(), 1);
    EXPECT_EQ(p.door->getFileName(), "water_truck_back2.png");
    EXPECT_FALSE(p.hand->isVisible());
    EXPECT_FALSE(water_->isTouchEnabled());
    // The same sound already played when the level started, so the pour is checked against this
    // count and not against zero.
    const size_t waterBefore = timesPlayed("Running_Water.mp3");
    runSeconds(0.5);
    EXPECT_TRUE(p.pour->isVisible());
    EXPECT_EQ(timesPlayed("Running_Water.mp3"), waterBefore + 1);
    EXPECT_EQ(p.hose->getFileName(), "water_truck_pipe1.png") << "the hose runs its two frames, 0.2 s each";
    runSeconds(0.2);
    EXPECT_EQ(p.hose->getFileName(), "water_truck_pipe2.png");
    const int on = testing_support::runUntil([this] { return water_->isTouchEnabled(); }, 60 * 10);
    // The 8 s fade counts from the tap on the door, and 0.5 + 0.2 s of it have already run,
    // leaving 7.3 s or 438 frames.
    EXPECT_NEAR(on, frames(8.0 - 0.5 - 0.2), 2);
    EXPECT_EQ(p.murk->getOpacity(), 0);
    EXPECT_EQ(p.greenLayer->getOpacity(), 0);
    EXPECT_TRUE(p.hand->isVisible());

    // Close: pour off at 0.5 s, hose in at 1 s, sparkle, and one level-complete pop-up 1 s later.
    tapOn(p.door);
    EXPECT_EQ(p.door->getFileName(), "water_truck_back1.png");
    EXPECT_FALSE(water_->isTouchEnabled());
    EXPECT_FALSE(p.hand->isVisible());
    // A second tap while the door is closing must not start another closing, which would show up
    // below as an extra sparkle or pop-up.
    tapOn(p.door);
    runSeconds(0.5);
    EXPECT_FALSE(p.pour->isVisible());
    runSeconds(0.5);
    EXPECT_FALSE(p.hose->isVisible());
    EXPECT_TRUE(p.stowedPipe->isVisible());
    auto sparkle = particlesUnder(p.background, "full_clean.plist");
    ASSERT_EQ(sparkle.size(), 1u);
    // The sparkle is a child of the background and placed in its own units, so its centre is (512,
    // 384) on either screen.
    EXPECT_EQ(sparkle[0]->getPosition(), Vec2(512, 384));
    EXPECT_FLOAT_EQ(sparkle[0]->getGlobalZOrder(), 1.0f);
    EXPECT_EQ(popups(ExtraLevelComplete), 0);
    const int complete = testing_support::runUntil([this] { return popups(ExtraLevelComplete) > 0; }, 120);
    // The ignored second tap cost 2 frames, the two half-second waits make 1 s, and the remaining
    // wait brings the total to 2 s.
    EXPECT_NEAR(2 + frames(1.0) + complete, frames(2.0), 2) << "2 s from the tap (its down and up took two frames)";
    // A duplicate completion still waiting on a timer would open its pop-up within this time.
    runSeconds(10.0);
    EXPECT_EQ(popups(ExtraLevelComplete), 1);
    EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey("Played_Level_2"));
}

TEST_F(WaterCleaningTest, OnlyNextWaitThreeOpensLevelComplete) {
    start();
    closeIntro();
    for (int n : {0, 1, 4, 99}) {
        SCOPED_TRACE(n);
        // The step is called directly, without playing the level. Other numbers must leave the
        // scene as it was, with no pop-up and the touches still on.
        water_->Next_Wait(n);
        runFrames(1);
        EXPECT_EQ(popups(ExtraLevelComplete), 0);
        EXPECT_EQ(popups(ExtraStoryIntro), 0);
        EXPECT_TRUE(water_->isTouchEnabled());
    }
    water_->Next_Wait(3);
    // No frame runs in between, so the pop-up has to open within the call itself and turn the
    // touches off there too.
    EXPECT_EQ(popups(ExtraLevelComplete), 1);
    EXPECT_FALSE(water_->isTouchEnabled());
}

}  // namespace
}  // namespace levels_test
