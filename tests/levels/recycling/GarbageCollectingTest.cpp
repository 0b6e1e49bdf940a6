// The garbage truck level: the street as built, the six stops and the end in
// their order and timing, the bin's pick, drag, hit and miss, the pieces, the
// truck bin, the hint hand, and the completion with its touch gate.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "levels/recycling/GarbageTestFixture.h"

namespace levels_test {
namespace {

const engine::Size kScreens[] = {engine::Size(1024, 768), engine::Size(1136, 640)};

struct Scales {
    float sx, sy, m;
};
Scales scalesOf(const engine::Size& s) {
    const float sx = s.width / 1024.0f, sy = s.height / 768.0f;
    return {sx, sy, std::min(sx, sy)};
}
std::string nameOf(const engine::Size& s) {
    return std::to_string(static_cast<int>(s.width)) + "x" + std::to_string(static_cast<int>(s.height));
}

constexpr float kEps = 1e-3f;

void expectAt(const engine::Node* n, const Vec2& p) {
    EXPECT_NEAR(n->getPositionX(), p.x, kEps);
    EXPECT_NEAR(n->getPositionY(), p.y, kEps);
}

class GarbageCollectingTest : public GarbageTest {
protected:
    /// Where a bin stands at design (x, y) on this screen.
    Vec2 designed(float x, float y) const {
        const Scales s = scalesOf(engine::Director::getInstance()->getVisibleSize());
        return {x * s.sx, y * s.sy};
    }
};

// --- the street as built -------------------------------------------------------------------------

TEST_F(GarbageCollectingTest, EverySpriteStandsAtItsPlaceDepthAndScale) {
    for (const engine::Size& screen : kScreens) {
        SCOPED_TRACE(nameOf(screen));
        start(screen);
        const Scales s = scalesOf(screen);
        const G::Street& st = street();

        struct Row {
            const char* name;
            const Sprite* sprite;
            const char* file;
            float x, y;  // design units
            float scaleX, scaleY;
            int depth, tag;
            bool flipped, shown;
        };
        const float b = 0.45f * s.m;
        const Row rows[] = {
            {"street", st.street, "garbage_collect_bg1.png", 512, 384, s.sx, s.sy, 0, -1, false, true},
            {"truck", st.truck, "truck1.png", 577, -200, s.sx, s.sy, 0, -1, false, true},
            {"bin 1", st.streetBins[0], "truck_dustbin1.png", 200, 495, b, b, 0, 1, false, false},
            {"bin 3", st.streetBins[1], "truck_dustbin2.png", 229, 507, b, b, 0, 2, false, false},
            {"bin 5", st.streetBins[2], "truck_dustbin3.png", 99, 317, b, b, 0, 3, false, false},
            {"bin 7", st.streetBins[3], "truck_dustbin1.png", 248, 518, b, b, 0, 1, false, false},
            {"bin 9", st.streetBins[4], "truck_dustbin2.png", 972, 390, b, b, 0, 2, true, false},
            {"bin 11", st.streetBins[5], "truck_dustbin3.png", 885, 523, b, b, 0, 3, true, false},
            {"hand", st.hand, "Indication_Hand.png", 0, 0, s.sx, s.sy, 10, -1, false, false},
            {"zone A", st.zoneA, "detectDiff.png", 481, 336, s.sx, 2 * s.sy, 11, -1, false, false},
            {"zone B", st.zoneB, "detectDiff.png", 683, 328, s.sx, 2 * s.sy, 11, -1, false, false},
            {"probe", st.probe, "detectSpr_img.png", 502, 394, s.sx, s.sy, 11, -1, false, false},
        };
        for (const Row& r : rows) {
            SCOPED_TRACE(r.name);
            ASSERT_NE(r.sprite, nullptr);
            EXPECT_EQ(r.sprite->getParent(), level_);
            EXPECT_EQ(r.sprite->getFileName(), r.file);
            expectAt(r.sprite, Vec2(r.x * s.sx, r.y * s.sy));
            EXPECT_NEAR(r.sprite->getScaleX(), r.scaleX, kEps);
            EXPECT_NEAR(r.sprite->getScaleY(), r.scaleY, kEps);
            EXPECT_EQ(r.sprite->getLocalZOrder(), r.depth);
            EXPECT_EQ(r.sprite->getTag(), r.tag);
            EXPECT_EQ(r.sprite->isFlippedX(), r.flipped);
            EXPECT_EQ(r.sprite->isVisible(), r.shown);
        }
        EXPECT_EQ(st.zoneA->getOpacity(), 100);
        EXPECT_EQ(st.zoneB->getOpacity(), 100);
        EXPECT_EQ(level_->getLevelMenu()->getLocalZOrder(), 10);
        EXPECT_NEAR(level_->getMenuButton()->getPositionY(), 705 * s.sy, kEps);

        // Each street bin's cover at its centre; on the mirrored two, 25 units left of it.
        for (int i = 0; i < G::kBinCount; ++i) {
            SCOPED_TRACE(i);
            const Sprite* cover = st.covers[i];
            EXPECT_EQ(cover->getParent(), bin(i));
            EXPECT_EQ(cover->getFileName(), "truck_dustbin" + std::to_string(i % 3 + 1) + "_1.png");
            const engine::Size size = bin(i)->getContentSize();
            expectAt(cover, Vec2(size.width / 2 - (i >= 4 ? 25 : 0), size.height / 2));
        }
        // The truck's own parts, in the truck's units and in this order.
        const auto& parts = st.truck->getChildren();
        ASSERT_EQ(parts.size(), 3u);
        EXPECT_EQ(parts[0], st.wheels);
        EXPECT_EQ(parts[1], st.truckBin);
        EXPECT_EQ(parts[2], st.truckFront);
        expectAt(st.wheels, Vec2(139, 25));
        EXPECT_EQ(st.wheels->getNumberOfRunningActions(), 1u) << "the wheels turn from set-up";
        expectAt(st.truckBin, Vec2(-28, 245));
        EXPECT_FLOAT_EQ(st.truckBin->getRotation(), 40.0f);
        EXPECT_FALSE(st.truckBin->isVisible());
        EXPECT_EQ(st.truckBinCover->getFileName(), "truck_dustbin1_1.png");
        expectAt(st.truckBinCover, Vec2(75, 105));
        expectAt(st.truckFront, Vec2(165, 145));
        EXPECT_EQ(st.truckFront->getFileName(), "truck2.png");
    }
}

TEST_F(GarbageCollectingTest, StoryOpensAtSetUpWithTouchesOff) {
    start();
    EXPECT_FALSE(level_->isTouchEnabled());
    ASSERT_NE(popup(ExtraStoryIntro), nullptr);
    EXPECT_EQ(popup(ExtraStoryIntro)->getLocalZOrder(), 55);
    EXPECT_LT(closeIntro(), 60 * 15);
    EXPECT_TRUE(level_->isTouchEnabled());
}

// --- the stops -----------------------------------------------------------------------------------

// From the story's close the street turns once (13 pictures) and ticks once to
// the first bin; after each bin, 3.5 s with the bin, one turn and a tick to the
// next. After the sixth the tick lands on picture 1 again: the end.
struct Stop {
    int picture;
    int bin;  // -1: the end
    double seconds;
    int pictureChanges;  // from the story's close, or from the bin before
};
const Stop kStops[] = {
    {1, 0, 3.0 + 13 * 0.35 + 0.35, 12}, {3, 1, 8.4, 14}, {5, 2, 8.4, 14},  {7, 3, 8.4, 14},
    {9, 4, 8.4, 14},                    {11, 5, 8.4, 14}, {1, -1, 8.4, 14},
};

TEST_F(GarbageCollectingTest, TruckMeetsTheBinsInOrderAndEndsBackAtTheFirstPicture) {
    for (const engine::Size& screen : kScreens) {
        SCOPED_TRACE(nameOf(screen));
        start(screen);
        const Scales s = scalesOf(screen);
        played_.clear();
        stopped_.clear();
        closeIntro();
        uint64_t since = totalFrames();
        size_t drives = 0;
        for (const Stop& stop : kStops) {
            SCOPED_TRACE(stop.picture);
            ++drives;
            // To the stop, watching the street's pictures and the truck's wobble.
            std::string shown = street().street->getFileName();
            int changes = 0;
            float lowest = street().truck->getScaleY(), tilt = 0.0f;
            auto arrived = [&] {
                return stop.bin >= 0 ? bin(stop.bin)->isVisible() : level_->isCompletionBegun();
            };
            while (!arrived() && totalFrames() - since < 60 * 12) {
                runFrames(1);
                if (street().street->getFileName() != shown) {
                    shown = street().street->getFileName();
                    ++changes;
                }
                lowest = std::min(lowest, street().truck->getScaleY());
                tilt = std::max(tilt, std::fabs(street().truck->getRotation()));
            }
            EXPECT_NEAR(static_cast<double>(totalFrames() - since), stop.seconds * 60, 2);
            EXPECT_EQ(changes, stop.pictureChanges);
            EXPECT_EQ(shown, streetPicture(stop.picture));
            EXPECT_EQ(level_->getStreetFrame(), stop.picture);
            // The wobble stays within its 2 % and its degree: it never builds on an earlier one.
            EXPECT_GE(lowest, s.sy * 0.98f - kEps);
            EXPECT_LE(tilt, 1.0f + kEps);
            EXPECT_LT(lowest, s.sy * 0.99f) << "the truck wobbled";

            // Stopped: the truck still, upright and at its plain scale; the truck sound stopped.
            EXPECT_FLOAT_EQ(street().truck->getScaleX(), s.sx);
            EXPECT_FLOAT_EQ(street().truck->getScaleY(), s.sy);
            EXPECT_FLOAT_EQ(street().truck->getRotation(), 0.0f);
            EXPECT_EQ(street().truck->getNumberOfRunningActions(), 0u);
            EXPECT_EQ(street().wheels->getNumberOfRunningActions(), 0u);
            EXPECT_EQ(timesPlayed("truck.mp3"), drives);
            EXPECT_EQ(std::count(stopped_.begin(), stopped_.end(), "truck.mp3"), static_cast<long>(drives));
            for (int i = 0; i < G::kBinCount; ++i) EXPECT_EQ(bin(i)->isVisible(), i == stop.bin) << i;
            if (stop.bin < 0) break;

            // The bin hops with its sparkle, and the touches are on from the same frame.
            Sprite* b = bin(stop.bin);
            EXPECT_TRUE(level_->isTouchEnabled());
            EXPECT_EQ(b->getNumberOfRunningActions(), 1u);
            EXPECT_EQ(particlesUnder(b, "cloth_stars.plist").size(), 1u);
            load(stop.bin);
            since = hitFrame_;
            EXPECT_EQ(b->getTag(), G::kEmptiedTag);
            EXPECT_EQ(level_->getStreetFrame(), stop.picture + 1);
            EXPECT_FALSE(level_->isTouchEnabled());
        }
        for (int i = 0; i < G::kBinCount; ++i) EXPECT_EQ(bin(i)->getTag(), G::kEmptiedTag);
    }
}

TEST_F(GarbageCollectingTest, TouchesWhileTheStreetMovesDoNothing) {
    start();
    closeIntro();
    const uint64_t closed = totalFrames();
    // During the drive-in the touches are on, but no bin stands yet.
    runSeconds(2.0);
    testing_support::drag(designed(200, 495), street().zoneA->getPosition(), 6);
    testing_support::tap(designed(229, 507));
    EXPECT_FALSE(level_->isBinHeld());
    EXPECT_EQ(level_->getStreetFrame(), 1);
    for (int i = 0; i < G::kBinCount; ++i) EXPECT_FALSE(bin(i)->isVisible());
    EXPECT_FALSE(street().hand->isVisible());
    // The first bin still comes on time, 7.9 s from the close.
    waitForBin(0);
    EXPECT_NEAR(static_cast<double>(totalFrames() - closed), 7.9 * 60, 2);

    // At a stop, a touch beside the bin picks nothing.
    testing_support::tap(worldCentre(street().truck));
    EXPECT_FALSE(level_->isBinHeld());

    // While the street turns on to the next bin, nothing answers a touch on it.
    load(0);
    runSeconds(5.0);
    EXPECT_FALSE(level_->isTouchEnabled());
    testing_support::tap(designed(229, 507));
    EXPECT_FALSE(level_->isBinHeld());
    EXPECT_EQ(level_->getStreetFrame(), 2);
}

// --- pick, drag, hit and miss --------------------------------------------------------------------

struct Pick {
    engine::Size screen;
    int bin;
};
const Pick kPicks[] = {
    {engine::Size(1024, 768), 0},
    {engine::Size(1136, 640), 0},
    {engine::Size(1024, 768), 4},
    {engine::Size(1136, 640), 4},
};

TEST_F(GarbageCollectingTest, HintHandPointsAtTheTruckZoneOfTheBin) {
    for (const Pick& p : kPicks) {
        SCOPED_TRACE(nameOf(p.screen) + " bin " + std::to_string(p.bin));
        start(p.screen);
        const Scales s = scalesOf(p.screen);
        closeIntro();
        emptyBins(p.bin);
        waitForBin(p.bin);
        finger_ = worldCentre(bin(p.bin));
        testing_support::touchDown(finger_);
        runFrames(1);
        ASSERT_TRUE(level_->isBinHeld());
        const Sprite* hand = street().hand;
        EXPECT_TRUE(hand->isVisible());
        EXPECT_FLOAT_EQ(hand->getRotation(), 180.0f);
        const Vec2 expected = p.bin == 4 ? street().zoneB->getPosition() + Vec2(-30 * s.m, 80 * s.sy)
                                         : street().zoneA->getPosition() + Vec2(0, 80 * s.sy);
        expectAt(hand, expected);
        EXPECT_EQ(hand->getNumberOfRunningActions(), 1u) << "the hand bobs";
        // The bin stops hopping and grows to full size while it is held.
        runSeconds(0.3);
        EXPECT_NEAR(bin(p.bin)->getScaleX(), s.m, kEps);
        release();
        EXPECT_FALSE(hand->isVisible());
    }
}

TEST_F(GarbageCollectingTest, BinFollowsTheFingerAndIsTakenOverItsOwnZone) {
    for (const Pick& p : kPicks) {
        SCOPED_TRACE(nameOf(p.screen) + " bin " + std::to_string(p.bin));
        start(p.screen);
        closeIntro();
        emptyBins(p.bin);
        waitForBin(p.bin);
        const Sprite* zone = rightZone();
        const Rect box = zone->getBoundingBox();
        const float probeHalf = street().probe->getBoundingBox().size.height / 2;
        // Just above the zone: held, following the finger with the probe, not taken.
        const Vec2 above(box.getMidX(), box.getMaxY() + probeHalf + 2);
        pickAndMove(p.bin, {Vec2(worldCentre(bin(p.bin)).x, above.y), above});
        ASSERT_TRUE(level_->isBinHeld());
        expectAt(bin(p.bin), above);
        expectAt(street().probe, above);
        EXPECT_NE(bin(p.bin)->getTag(), G::kEmptiedTag);
        // Three points lower, the probe meets the zone.
        testing_support::touchMove(above - Vec2(0, 4));
        runFrames(1);
        EXPECT_EQ(bin(p.bin)->getTag(), G::kEmptiedTag);
        EXPECT_FALSE(level_->isBinHeld());
        EXPECT_FALSE(bin(p.bin)->isVisible());
        EXPECT_FALSE(level_->isTouchEnabled());
        release();
    }
}

TEST_F(GarbageCollectingTest, BinOverTheWrongZoneIsNotTakenAndGoesBackToItsStand) {
    for (const Pick& p : kPicks) {
        SCOPED_TRACE(nameOf(p.screen) + " bin " + std::to_string(p.bin));
        start(p.screen);
        const Scales s = scalesOf(p.screen);
        closeIntro();
        emptyBins(p.bin);
        waitForBin(p.bin);
        Sprite* b = bin(p.bin);
        const Vec2 stand = level_->binStand(p.bin);
        // Picked in mid-hop, well off the ground.
        testing_support::runUntil([&] { return b->getPositionY() > stand.y + 10 * s.sx; }, 60);
        ASSERT_GT(b->getPositionY(), stand.y + 10 * s.sx);

        // Over the other zone, by way of the top of the screen, clear of the right one.
        const Vec2 wrong = wrongZone()->getPosition();
        const float top = 650 * s.sy;
        pickAndMove(p.bin, {Vec2(worldCentre(b).x, top), Vec2(wrong.x, top), wrong});
        ASSERT_TRUE(level_->isBinHeld());
        EXPECT_TRUE(street().probe->getBoundingBox().intersectsRect(wrongZone()->getBoundingBox()));
        EXPECT_NE(b->getTag(), G::kEmptiedTag);
        EXPECT_EQ(level_->getStreetFrame(), p.bin * 2 + 1);

        release();
        EXPECT_FALSE(street().hand->isVisible());
        EXPECT_FALSE(level_->isTouchEnabled());
        runSeconds(0.5);
        runFrames(2);
        // On the ground where it stood, at its small size, still, and pickable again.
        expectAt(b, stand);
        EXPECT_NEAR(b->getScaleX(), 0.45f * s.m, kEps);
        EXPECT_TRUE(b->isVisible());
        EXPECT_EQ(b->getNumberOfRunningActions(), 0u);
        EXPECT_TRUE(level_->isTouchEnabled());
        load(p.bin);
        EXPECT_EQ(b->getTag(), G::kEmptiedTag);
    }
}

// --- what a taken bin does -----------------------------------------------------------------------

TEST_F(GarbageCollectingTest, TruckBinTipsTheStreetBinsPictureFromItsSide) {
    start();
    closeIntro();
    const G::Street& st = street();
    for (int i = 0; i < G::kBinCount; ++i) {
        SCOPED_TRACE(i);
        waitForBin(i);
        load(i);
        const bool right = i >= 4;
        EXPECT_TRUE(st.truckBin->isVisible());
        EXPECT_EQ(st.truckBin->getFileName(), bin(i)->getFileName());
        expectAt(st.truckBin, right ? Vec2(290, 230) : Vec2(-28, 245));
        EXPECT_FLOAT_EQ(st.truckBin->getRotation(), right ? -40.0f : 40.0f);
        EXPECT_EQ(st.truckBin->isFlippedX(), right);
        const engine::Size size = st.truckBin->getContentSize();
        if (right) expectAt(st.truckBinCover, Vec2(size.width / 2 - 20, size.height / 2));
        EXPECT_EQ(st.truckBinCover->getFileName(), "truck_dustbin1_1.png") << "one cover for every kind";

        // The street bin waits hidden and tipped while the truck bin empties.
        EXPECT_FALSE(bin(i)->isVisible());
        EXPECT_FALSE(st.covers[i]->isVisible());
        EXPECT_FLOAT_EQ(bin(i)->getRotation(), 40.0f);
        runSeconds(3.0);
        runFrames(1);
        EXPECT_FALSE(st.truckBin->isVisible());
        EXPECT_EQ(st.truckBinCover->getOpacity(), 0);
        // Back to its stand, upright and small, then gone; the drive on gives the cover back.
        EXPECT_TRUE(bin(i)->isVisible());
        runSeconds(0.5);
        runFrames(1);
        EXPECT_FALSE(bin(i)->isVisible());
        expectAt(bin(i), level_->binStand(i));
        EXPECT_NEAR(bin(i)->getRotation(), 0.0f, kEps);
        EXPECT_NEAR(bin(i)->getScaleX(), 0.45f, kEps);
        EXPECT_EQ(st.truckBinCover->getOpacity(), 255);
        EXPECT_EQ(st.wheels->getNumberOfRunningActions(), 1u);
    }
}

TEST_F(GarbageCollectingTest, EveryBinsPiecesFlyHalfASecondApartOntoTheSameSevenSlots) {
    start();
    closeIntro();
    const int kinds[G::kBinCount] = {1, 2, 3, 1, 2, 3};
    for (int i = 0; i < G::kBinCount; ++i) {
        SCOPED_TRACE(i);
        waitForBin(i);
        const size_t whoosBefore = timesPlayed("whoo_came.mp3");
        load(i);
        const auto& pieces = level_->getPieces();
        ASSERT_EQ(pieces.size(), static_cast<size_t>(G::kPieceCount * (i + 1)));
        const Vec2 from = i >= 4 ? Vec2(265, 240) : Vec2(3, 264);
        std::vector<int> shownAt(G::kPieceCount, -1);
        for (int k = 0; k < G::kPieceCount; ++k) {
            const Sprite* piece = pieces[G::kPieceCount * i + k];
            EXPECT_EQ(piece->getParent(), street().truck);
            EXPECT_EQ(piece->getFileName(),
                      "garbage_type" + std::to_string(kinds[i]) + "_" + std::to_string(k + 1) + ".png");
            EXPECT_FLOAT_EQ(piece->getScaleX(), 0.5f);
            if (!piece->isVisible()) expectAt(piece, from);
        }
        // From the hit, each piece shows 0.5 s after the one before.
        while (framesSinceHit() <= 60 * 4) {
            for (int k = 0; k < G::kPieceCount; ++k)
                if (shownAt[k] < 0 && pieces[G::kPieceCount * i + k]->isVisible()) shownAt[k] = framesSinceHit();
            runFrames(1);
        }
        // The first is out before the finger is lifted, the others each 0.5 s later.
        EXPECT_GE(shownAt[0], 0);
        for (int k = 1; k < G::kPieceCount; ++k) EXPECT_NEAR(shownAt[k], 30 * k, 2) << k;
        EXPECT_EQ(timesPlayed("whoo_came.mp3") - whoosBefore, static_cast<size_t>(G::kPieceCount));
    }
    // All 42 pieces lie on the seven slots, piled on one another.
    const Vec2 slots[G::kPieceCount] = {{97, 200}, {107, 162}, {180, 190}, {153, 162},
                                        {195, 160}, {82, 156},  {162, 148}};
    const auto& pieces = level_->getPieces();
    for (size_t j = 0; j < pieces.size(); ++j) {
        SCOPED_TRACE(j);
        EXPECT_TRUE(pieces[j]->isVisible());
        expectAt(pieces[j], slots[j % G::kPieceCount]);
    }
}

// --- the end -------------------------------------------------------------------------------------

TEST_F(GarbageCollectingTest, LastBinEndsInOneLevelCompleteWithTheTouchesOffThroughout) {
    start();
    closeIntro();
    emptyBins(G::kBinCount - 1);
    waitForBin(G::kBinCount - 1);
    load(G::kBinCount - 1);
    const size_t playedBefore = played_.size();

    // The street's last turn; Back in the tick before the end opens nothing.
    bool touchesOn = false;
    auto watch = [&] { touchesOn = touchesOn || level_->isTouchEnabled(); };
    testing_support::runUntil([&] { watch(); return street().street->getNumberOfRunningActions() > 0; }, 60 * 5);
    testing_support::runUntil([&] { watch(); return street().street->getNumberOfRunningActions() == 0; }, 60 * 6);
    ASSERT_FALSE(level_->isCompletionBegun());
    testing_support::pressKey();
    EXPECT_EQ(popup(ExtraExitPrompt), nullptr);

    const int toEnd = testing_support::runUntil([&] { watch(); return level_->isCompletionBegun(); }, 60);
    EXPECT_LE(toEnd, 22);
    runFrames(2);
    EXPECT_EQ(particlesUnder(street().street, "full_clean.plist").size(), 1u);
    const auto clean = particlesUnder(street().street, "full_clean.plist");
    ASSERT_FALSE(clean.empty());
    expectAt(clean.front(), Vec2(512, 384));
    const auto& praise = G::skeletonParams().praiseClips;
    EXPECT_TRUE(std::any_of(played_.begin() + static_cast<long>(playedBefore), played_.end(),
                            [&](const std::string& f) { return std::find(praise.begin(), praise.end(), f) != praise.end(); }));

    const int toPopup = testing_support::runUntil([&] { watch(); return popup(ExtraLevelComplete) != nullptr; }, 60 * 3);
    EXPECT_NEAR(toPopup, 1.5 * 60, 2);
    EXPECT_FALSE(touchesOn) << "touches came on between the last bin and the level-complete pop-up";
    EXPECT_EQ(popup(ExtraLevelComplete)->getLocalZOrder(), 55);
    runSeconds(5.0);
    EXPECT_EQ(countPopups(ExtraLevelComplete), 1);
    EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey("Played_Level_4"));
    testing_support::pressKey();
    EXPECT_EQ(popup(ExtraExitPrompt), nullptr);
}

TEST_F(GarbageCollectingTest, BinShowingUnderTheExitPromptLeavesTheTouchesToItsClosing) {
    start();
    closeIntro();
    runSeconds(2.0);
    testing_support::pressKey();
    ASSERT_NE(popup(ExtraExitPrompt), nullptr);
    // The bin comes while the prompt is up: the level's touches stay off under it.
    testing_support::runUntil([&] { return bin(0)->isVisible(); }, 60 * 8);
    ASSERT_TRUE(bin(0)->isVisible());
    runFrames(1);
    EXPECT_FALSE(level_->isTouchEnabled());
    EXPECT_FALSE(level_->getLevelMenu()->isEnabled());
    // The prompt's closing signal gives them back, and the bin can be taken.
    popup(ExtraExitPrompt)->someDelayToSet();
    runFrames(2);
    EXPECT_TRUE(level_->isTouchEnabled());
    load(0);
    EXPECT_EQ(bin(0)->getTag(), G::kEmptiedTag);
}

}  // namespace
}  // namespace levels_test
