// The house level: the room as built, the opening and story, the ghost hints,
// a whole play-through with synthetic touches, and the edge cases of the tidy,
// arrange and cleaning stages.
#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "levels/cleaning/HouseTestFixture.h"

namespace levels_test {
namespace {

using H = HouseCleaning;

// Gathers bursts from the five files fW_0.plist to fW_4.plist into one list. particlesUnder
// compares the texture name in a system's config, so a burst is found when its texture is named
// after its file, as writeParticle does. Callers check the size of the sum, which lets them expect
// one burst without knowing which of the five was played.
std::vector<engine::ParticleSystemQuad*> fireworksUnder(const engine::Node* n) {
    std::vector<engine::ParticleSystemQuad*> all;
    for (int i = 0; i < 5; ++i) {
        auto some = LevelTest::particlesUnder(n, "fW_" + std::to_string(i) + ".plist");
        all.insert(all.end(), some.begin(), some.end());
    }
    return all;
}

// Brings an angle into the range above -180 up to and including 180, so that whole turns compare
// as 0. fmod keeps the sign of its input, hence a correction on both sides: 720 gives 0, 270 gives
// -90, -270 gives 90, and -180 gives 180.
float normalised(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

// Adds nothing to HouseTest; it gives these tests their own suite name while the helpers stay in
// the shared fixture.
class HouseCleaningTest : public HouseTest {};

// --- the room ----------------------------------------------------------------------------------

TEST_F(HouseCleaningTest, EverySpriteStandsAtItsPlaceDepthAndScale) {
    // The wide screen makes the horizontal and vertical factors differ: sx is 1.109375 and sy is
    // about 0.8333, so m, the smaller one, equals sy. A sprite stretched by (sx, sy) is therefore
    // told apart from one scaled evenly by m.
    const float sx = 1136.0f / 1024.0f, sy = 640.0f / 768.0f, m = sy;
    start(engine::Size(1136, 640));
    const H::Room& r = room();

    // One expected sprite. Position is in design units and is multiplied by (sx, sy) in the check,
    // while scaleX and scaleY are already the final values. A null file means that the name is
    // compared elsewhere.
    struct Row {
        const char* name;
        const Sprite* sprite;
        const char* file;
        float x, y;    // design units
        float scaleX, scaleY;
        int depth;
        bool shown;
    };
    // Design x runs from 0 to 1024, so -400, 1250 and 1400 are places off the screen, where the
    // bins and tools wait for their entry. The dustbin front is the exception: it stands at its
    // final 95 from the start, hidden until the bin arrives, whereas the toy-box front is visible
    // and travels with its box.
    std::vector<Row> rows = {
        {"background", r.background, "bg_HouseClean.png", 512, 384, sx, sy, 0, true},
        {"window", r.window, "house_window.png", 770, 584, sx, sy, 0, true},
        {"window dust", r.windowDust, "house_window_dust.png", 770, 584, sx, sy, 0, true},
        {"window drops", r.windowDrops, "house_window_waterdrop.png", 770, 584, sx, sy, 0, true},
        {"curtain", r.curtain, "house_window_curtain.png", 770, 584, sx, sy, 0, true},
        {"sofa", r.sofa, "house_sofa.png", 796, 434, sx, sy, 0, true},
        {"target hand 1", r.targetHands[0], "Indication_Hand.png", 0, 0, 0.7f * sx, 0.7f * sy, 10, false},
        {"target hand 2", r.targetHands[1], "Indication_Hand.png", 0, 0, 0.7f * sx, 0.7f * sy, 10, false},
        {"tool hand", r.toolHand, "Indication_Hand.png", 0, 0, sx, sy, 10, false},
        {"bin zone", r.binZone, "detectDiff.png", 95, 185, 2.5f * sx, 0.5f * sy, 11, false},
        {"box zone", r.boxZone, "detectDiff.png", 905, 214, 3 * sx, 0.5f * sy, 11, false},
        {"probe", r.probe, "detectSpr_img.png", 502, 394, sx, sy, 11, false},
        {"dustbin", r.dustbin, "house_dustbin.png", -400, 15, sx, sy, 0, true},
        {"dustbin front", r.dustbinFront, "house_dustbin1.png", 95, 15, sx, sy, 0, false},
        {"toy box", r.toyBox, "house_toy_box.png", 1400, 115, sx, sy, 0, true},
        {"toy-box front", r.toyBoxFront, "house_toy_box1.png", 1400, 115, sx, sy, 0, true},
        {"TV", r.tv, "house_tv.png", 297, 569, sx, sy, 0, true},
        {"floor dust 1", r.floorDusts[0], "house_floor_dust.png", 790, 228, sx, sy, 0, true},
        {"floor dust 2", r.floorDusts[1], "house_floor_dust1.png", 338, 304, sx, sy, 0, true},
        {"water patch 1", r.waterPatches[0], "house_water_dust.png", 674, 304, sx, sy, 0, true},
        {"water patch 2", r.waterPatches[1], "house_water_dust1.png", 720, 112, sx, sy, 0, true},
        {"web 1", r.webs[0], "house_spider_dust.png", 167, 725, sx, sy, 0, true},
        {"web 2", r.webs[1], "house_spider_dust.png", 466, 385, sx, sy, 0, true},
        {"mop", r.mop, "house_mop.png", 1250, 275, sx, sy, 6, false},
        {"dust cleaner", r.dustCleaner, "house_dust_clener.png", 1250, 275, sx, sy, 6, false},
        {"spider remover", r.spiderRemover, "house_spider_remover.png", 1250, 275, sx, sy, 6, false},
        {"sprayer", r.sprayer, "house_water_spreyer.png", 1250, 275, sx, sy, 6, false},
        {"towel", r.towel, "house_towel.png", 1250, 255, sx, sy, 6, false},
    };
    // Columns are x, y and rotation of the ornament, then x and y of its shadow. The first one
    // lies at (170, 310) turned by -18 degrees and belongs upright at (172, 510).
    const float ornaments[6][5] = {{170, 310, -18, 172, 510}, {711, 453, 0, 181, 400}, {366, 32, 0, 511, 192},
                                   {958, 497, 20, 143, 629},  {346, 279, -110, 461, 485}, {621, 58, -90, 50, 580}};
    for (int i = 0; i < 6; ++i) {
        const std::string n = std::to_string(i + 1);
        EXPECT_EQ(item(i)->getTag(), H::kArrangeTag);
        EXPECT_FLOAT_EQ(item(i)->getRotation(), ornaments[i][2]);
        // The names are compared here and the rows get nullptr, because Row holds a bare const
        // char* and a string built in this loop is destroyed before the rows are checked.
        EXPECT_EQ(item(i)->getFileName(), "house_Arrrange_" + n + ".png");
        EXPECT_EQ(r.shadows[i]->getFileName(), "house_Arrrange_Shadow_" + n + ".png");
        rows.push_back({"ornament", item(i), nullptr, ornaments[i][0], ornaments[i][1], m, m, 0, true});
        rows.push_back({"shadow", r.shadows[i], nullptr, ornaments[i][3], ornaments[i][4], m, m, 0, false});
    }
    const float toys[8][2] = {{115, 367}, {981, 353}, {731, 181}, {895, 477},
                              {311, 180}, {794, 463}, {411, 61},  {844, 344}};
    for (int i = 0; i < 8; ++i) {
        rows.push_back({"toy", item(H::kFirstToy + i), nullptr, toys[i][0], toys[i][1], m, m, 5, true});
        EXPECT_EQ(item(H::kFirstToy + i)->getTag(), H::kToyTag);
        EXPECT_EQ(item(H::kFirstToy + i)->getFileName(), "house_toy_" + std::to_string(i + 1) + ".png");
    }
    // A garbage piece with its own factor k on top of m. With k at 0.7 the expected scale on this
    // screen is 0.7 * 0.8333, about 0.583, where a toy or ornament has the full 0.8333.
    struct G {
        const char* file;
        float x, y, k;
    };
    const G garbage[8] = {{"garbage_type1_1.png", 271, 69, 0.7f},  {"garbage_type1_4.png", 742, 57, 0.7f},
                          {"garbage_type1_8.png", 401, 377, 0.6f}, {"garbage_type3_2.png", 563, 337, 0.6f},
                          {"garbage_type2_9.png", 263, 362, 0.6f}, {"garbage_type3_9.png", 528, 108, 0.65f},
                          {"garbage_type4_2.png", 709, 295, 0.7f}, {"garbage_type3_3.png", 630, 474, 0.6f}};
    for (int i = 0; i < 8; ++i) {
        const G& g = garbage[i];
        rows.push_back({g.file, item(H::kFirstGarbage + i), g.file, g.x, g.y, g.k * m, g.k * m, 5, true});
        EXPECT_EQ(item(H::kFirstGarbage + i)->getTag(), H::kGarbageTag);
    }

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // An ASSERT rather than an EXPECT: the checks below dereference the sprite, so a null one
        // has to end the test here. SCOPED_TRACE puts the row's name into the failure message.
        ASSERT_NE(row.sprite, nullptr);
        EXPECT_EQ(row.sprite->getParent(), house_);
        if (row.file) {
            EXPECT_EQ(row.sprite->getFileName(), row.file);
        }
        // The window, for instance, is expected at 770 * 1.109375 = 854.22 across and 584 * 0.8333
        // = 486.67 up. The small tolerance absorbs float rounding in the products.
        EXPECT_NEAR(row.sprite->getPositionX(), row.x * sx, 0.01);
        EXPECT_NEAR(row.sprite->getPositionY(), row.y * sy, 0.01);
        EXPECT_NEAR(row.sprite->getScaleX(), row.scaleX, 1e-5);
        EXPECT_NEAR(row.sprite->getScaleY(), row.scaleY, 1e-5);
        EXPECT_EQ(row.sprite->getLocalZOrder(), row.depth);
        EXPECT_EQ(row.sprite->isVisible(), row.shown);
    }
    // Dust and drops are both visible sprites, and their opacity tells what is seen: the dust
    // starts full and is faded away, the drops start at 0 and are brought up by spraying.
    EXPECT_EQ(r.windowDust->getOpacity(), 255);
    EXPECT_EQ(r.windowDrops->getOpacity(), 0);
    // The anchor decides which point of the image the table's position refers to: the bottom
    // middle for the two dustbin sprites, so they stand on their y, and the bottom right corner
    // for the spider remover.
    EXPECT_EQ(r.dustbin->getAnchorPoint(), Vec2(0.5f, 0.0f));
    EXPECT_EQ(r.dustbinFront->getAnchorPoint(), Vec2(0.5f, 0.0f));
    EXPECT_EQ(r.spiderRemover->getAnchorPoint(), Vec2(1.0f, 0.0f));

    // Children of other sprites, in those sprites' own units.
    EXPECT_EQ(r.lid->getParent(), r.toyBoxFront);
    EXPECT_EQ(r.lid->getPosition(), Vec2(204, 166));
    EXPECT_EQ(r.lid->getAnchorPoint(), Vec2(1.0f, 0.5f));
    EXPECT_FLOAT_EQ(r.lid->getScale(), 1.0f);
    // Dust and drops lie on the same spot of the TV. Their own scale is 1 because a child is drawn
    // with its parent's scale as well; scaling them again would stretch them twice.
    for (const Sprite* s : {r.tvDust, r.tvDrops}) {
        EXPECT_EQ(s->getParent(), r.tv);
        EXPECT_EQ(s->getPosition(), Vec2(130, 110));
        EXPECT_FLOAT_EQ(s->getScale(), 1.0f);
    }
    EXPECT_EQ(r.tvDust->getOpacity(), 255);
    EXPECT_EQ(r.tvDrops->getOpacity(), 0);

    // Depth 0 siblings draw in the order the room is built.
    const std::vector<const Sprite*> depthZero = {
        r.background, r.window, r.windowDust, r.windowDrops, r.curtain, r.sofa, r.dustbin, r.dustbinFront,
        r.toyBox, r.toyBoxFront, r.tv, r.floorDusts[0], r.floorDusts[1], r.waterPatches[0], r.waterPatches[1],
        r.webs[0], r.webs[1], item(0), item(1), item(2), item(3), item(4), item(5), r.shadows[0], r.shadows[1],
        r.shadows[2], r.shadows[3], r.shadows[4], r.shadows[5]};
    // The cast leaves out children that are not sprites, and the depth test leaves out toys,
    // garbage, tools and hands. Comparing the whole list catches a changed order as well as an
    // extra or absent sprite. The order matters where sprites overlap, as with the dustbin and its
    // front.
    std::vector<const Sprite*> drawn;
    for (const engine::Node* child : house_->getChildren()) {
        auto* s = dynamic_cast<const Sprite*>(child);
        if (s && child->getLocalZOrder() == 0) drawn.push_back(s);
    }
    EXPECT_EQ(drawn, depthZero);

    // The level menu on its row.
    EXPECT_EQ(house_->getLevelMenu()->getLocalZOrder(), 10);
    // The row is at 705 design units, which is 587.5 on this screen.
    EXPECT_NEAR(house_->getMenuButton()->getPositionY(), 705 * sy, 0.01);
    const LevelSkeletonParams& p = house_->getSkeletonParams();
    EXPECT_FLOAT_EQ(p.homeSlideX, 168);
    EXPECT_FLOAT_EQ(p.soundSlideX, 268);
}

TEST_F(HouseCleaningTest, BinsSlideInAndTheStoryOpensAfterOneSecond) {
    start();
    // runUntil's result is used as the number of frames it took, so 60 stands for one second; 200
    // is the limit that ends the wait if the story does not come.
    const int opened = testing_support::runUntil([this] { return popup(ExtraStoryIntro) != nullptr; }, 200);
    EXPECT_NEAR(opened, 60, 1);
    // 55 lies above the highest depth used in the room's table, 11, so the story is drawn over the
    // room and its menu.
    EXPECT_EQ(popup(ExtraStoryIntro)->getLocalZOrder(), 55);
    // Plain design values are expected here since this screen's scaleX is 1. The dustbin front has
    // not moved; it is switched to visible once the bin stands behind it.
    EXPECT_FLOAT_EQ(room().dustbin->getPositionX(), 95);
    EXPECT_FLOAT_EQ(room().toyBox->getPositionX(), 910);
    EXPECT_FLOAT_EQ(room().toyBoxFront->getPositionX(), 910);
    EXPECT_TRUE(room().dustbinFront->isVisible());
    EXPECT_FALSE(house_->isTouchEnabled());
    EXPECT_TRUE(ghosts().empty());

    // The story runs 8.3 s; its close starts the level and the first ghost at once.
    const int closed = closeIntro();
    // frames(8.3) is 498. The margin of two frames leaves room for the frame in which the story
    // closes and the one in which the level reacts.
    EXPECT_NEAR(closed, frames(8.3), 2);
    EXPECT_TRUE(house_->isTouchEnabled());
    EXPECT_TRUE(house_->isScheduled("someHints"));
    EXPECT_EQ(ghosts().size(), 1u);
}

TEST_F(HouseCleaningTest, OnlyNextWaitTwoHandsOverAndItOpensLevelComplete) {
    start();
    closeIntro();
    // shownScene looks through a running fade to the scene it leads to, so a scene change begun by
    // a wrong argument would show in the comparison below even before the fade has ended.
    engine::Scene* scene = shownScene();
    // The neighbours of 2, zero and a far larger number: with these, Next_Wait has to leave the
    // pop-ups, the touches and the scene as they were. A frame is run after each call so that a
    // change made on the next update is seen too.
    for (int n : {1, 3, 0, 99}) {
        SCOPED_TRACE(n);
        house_->Next_Wait(n);
        runFrames(1);
        EXPECT_EQ(popup(ExtraStoryIntro), nullptr);
        EXPECT_EQ(popup(ExtraLevelComplete), nullptr);
        EXPECT_TRUE(house_->isTouchEnabled());
        EXPECT_EQ(shownScene(), scene);
    }
    house_->Next_Wait(2);
    ASSERT_NE(popup(ExtraLevelComplete), nullptr);
    EXPECT_FALSE(house_->isTouchEnabled());
}

// --- ghost hints -----------------------------------------------------------------------------

TEST_F(HouseCleaningTest, GhostsShowWhereTheNextToyOrPieceGoes) {
    onEveryScreen([this] {
        closeIntro();
        // Without this the timer could add a ghost of its own, and the counts of exactly one below
        // would no longer depend on the calls made here. The wait that follows is just longer than
        // a ghost's flight of 1.5 s.
        house_->unschedule("someHints");  // ghosts on demand from here
        runSeconds(1.6);                   // the first ghost has gone
        ASSERT_TRUE(ghosts().empty());

        // An even number: the first toy still to tidy, flying to the toy box.
        item(H::kFirstToy)->setTag(H::kDoneTag);
        // The seed has to be set directly before someHints(), which chooses between toys and
        // garbage by the parity of a random number. Another draw in between would use up the
        // prepared value.
        seedForParity(true);
        house_->someHints();
        ASSERT_EQ(ghosts().size(), 1u);
        Sprite* ghost = ghosts()[0];
        // The level drops the ghost at the end of its flight, yet its position and parent are read
        // after that, so the test has to keep it alive.
        keep(ghost);
        // The first toy carries kDoneTag, so the search goes on to the second. The ghost copies
        // that toy's picture and place but gets its own depth and scale.
        EXPECT_EQ(ghost->getTexture(), item(H::kFirstToy + 1)->getTexture());
        EXPECT_EQ(ghost->getPosition(), item(H::kFirstToy + 1)->getPosition());
        EXPECT_EQ(ghost->getLocalZOrder(), 5);
        EXPECT_FLOAT_EQ(ghost->getScale(), min_);
        runSeconds(1.5);
        EXPECT_TRUE(ghost->getPosition().fuzzyEquals(at(912, 236), 0.01f));
        EXPECT_EQ(ghost->getParent(), nullptr) << "gone once it is there";

        // Odd: the first garbage piece, drawn at minScale (larger than the piece), to the dustbin.
        seedForParity(false);
        house_->someHints();
        ASSERT_EQ(ghosts().size(), 1u);
        ghost = ghosts()[0];
        keep(ghost);
        // The tidied item was a toy, so the search for garbage still begins with the first piece.
        // On the wide screen its ghost is drawn at 0.833 and the piece itself at 0.583.
        EXPECT_EQ(ghost->getTexture(), item(H::kFirstGarbage)->getTexture());
        EXPECT_FLOAT_EQ(ghost->getScale(), min_);
        EXPECT_FLOAT_EQ(item(H::kFirstGarbage)->getScale(), 0.7f * min_);
        runSeconds(1.5);
        EXPECT_TRUE(ghost->getPosition().fuzzyEquals(at(90, 230), 0.01f));
        EXPECT_TRUE(ghosts().empty());

        // Every toy done and an even number: no ghost, garbage is not tried instead.
        for (int i = H::kFirstToy; i < H::kFirstGarbage; ++i) item(i)->setTag(H::kDoneTag);
        seedForParity(true);
        house_->someHints();
        EXPECT_TRUE(ghosts().empty());

        // No ghost while an item is held.
        seedForParity(false);
        // The touch is handled during the next frame, so getHeldItem() is read after that frame.
        // The odd seed would otherwise lead to a garbage ghost, which makes the held item the
        // reason for the empty result.
        testing_support::touchDown(freePoint(item(H::kFirstGarbage)));
        runFrames(1);
        ASSERT_EQ(house_->getHeldItem(), H::kFirstGarbage);
        house_->someHints();
        EXPECT_TRUE(ghosts().empty());
    });
}

// Nothing held is expressed as -1 and the first ornament has index 0, so a hold test that takes 0
// for "nothing" would let a ghost through. The hold is followed by a release, to show that the
// hints resume afterwards.
TEST_F(HouseCleaningTest, NoGhostWhileTheFirstOrnamentIsHeldWhenTheTimerFires) {
    // Index 0 is a held item too: the timer's ticks while it is held show nothing.
    onEveryScreen([this] {
        closeIntro();
        skipTidying();
        runSeconds(1.6);  // the ghosts of stage 0 have gone
        ASSERT_TRUE(ghosts().empty());
        const Vec2 grip = freePoint(item(0));
        testing_support::touchDown(grip);
        runFrames(1);
        ASSERT_EQ(house_->getHeldItem(), 0);
        // The hold lasts 0.2 s longer than one hint interval, so at least one tick of the timer
        // falls into it wherever in its cycle the pick-up happened. Looking after each frame also
        // tells at which moment a ghost came.
        for (int f = 0; f < frames(H::kHintInterval + 0.2); ++f) {
            runFrames(1);
            ASSERT_TRUE(ghosts().empty()) << "frame " << f;
        }

        // Lifted where it was picked up, the ornament is not over its shadow and flies back.
        // waitForTouches() lets that return finish before the wait for the next tick begins.
        testing_support::touchUp(grip);
        runFrames(1);
        waitForTouches();
        // The limit is one frame above the bound asserted next. A count that reaches it fails the
        // ASSERT and ends the test before ghosts()[0] is read from a list that may be empty.
        const int next = testing_support::runUntil([this] { return !ghosts().empty(); }, frames(H::kHintInterval) + 2);
        ASSERT_LE(next, frames(H::kHintInterval) + 1);
        Sprite* ghost = ghosts()[0];
        keep(ghost);
        EXPECT_EQ(ghost->getTexture(), item(0)->getTexture());
        EXPECT_FLOAT_EQ(ghost->getScale(), min_);
        runSeconds(1.5);
        EXPECT_TRUE(ghost->getPosition().fuzzyEquals(at(172, 510), 0.01f)) << "to the first shadow";
    });
}

TEST_F(HouseCleaningTest, GhostsComeEveryThreeSecondsAndOnlyInTheFirstTwoStages) {
    onEveryScreen([this] {
        closeIntro();
        // The ghost made when the story closed is already there, so the count begins at 1.
        int made = 1;
        size_t seen = ghosts().size();
        for (int f = 0; f < frames(6.1); ++f) {
            runFrames(1);
            // A ghost is gone after 1.5 s and the next comes after 3 s, so the number falls back
            // to 0 in between and a rise means a new ghost. At 60 frames a second the ticks come
            // near frames 180 and 360, both within the 366 frames of this loop.
            if (ghosts().size() > seen) ++made;
            seen = ghosts().size();
        }
        EXPECT_EQ(made, 3);  // at the close, 3 s and 6 s later

        // Stage 1: the first ornament still to place, turning upright on its way to its shadow.
        house_->unschedule("someHints");
        skipTidying();
        ASSERT_EQ(house_->getTaskStage(), 1);
        runSeconds(1.6);
        house_->someHints();
        ASSERT_EQ(ghosts().size(), 1u);
        Sprite* ghost = ghosts()[0];
        keep(ghost);
        // The ghost starts at the ornament's own angle, -18. The turn takes 1.0 s and the flight
        // 1.5 s, so it is already upright for the last half second of its way.
        EXPECT_FLOAT_EQ(ghost->getRotation(), -18.0f);
        runSeconds(1.0);
        EXPECT_NEAR(ghost->getRotation(), 0.0f, 1e-4);
        runSeconds(0.5);
        EXPECT_TRUE(ghost->getPosition().fuzzyEquals(at(172, 510), 0.01f));

        skipToTools();
        runSeconds(1.6);
        for (int i = 0; i < 3; ++i) {
            house_->someHints();
            runSeconds(3.0);
        }
        EXPECT_TRUE(ghosts().empty());
    });
}

// --- the whole level -------------------------------------------------------------------------

TEST_F(HouseCleaningTest, PlayedThroughFromTheStoryToLevelComplete) {
    onEveryScreen([this] {
        // The number decides under which key the finished level is recorded: with 1, the check at
        // the end of this test looks for Played_Level_1.
        LevelNumber = 1;
        closeIntro();
        ASSERT_EQ(house_->getTaskStage(), 0);

        // Stage 0: toys and garbage, one after the other.
        for (int k = 0; k < 8; ++k)
            for (int i : {H::kFirstToy + k, H::kFirstGarbage + k}) {
                // Toys and garbage alternate, so neither group is finished early: the last toy and
                // the last piece are the final two items of the stage.
                SCOPED_TRACE(i);
                tidy(i);
                EXPECT_EQ(item(i)->getTag(), H::kDoneTag);
                EXPECT_EQ(house_->getHeldItem(), -1);
            }
        EXPECT_EQ(house_->getTaskStage(), 0) << "the stage closes 1.5 s after the last item";
        testing_support::runUntil([this] { return house_->getTaskStage() == 1; }, 200);
        EXPECT_EQ(fireworksUnder(room().dustbin).size(), 1u);
        EXPECT_EQ(fireworksUnder(room().toyBox).size(), 1u);
        // The bins wait 1.5 s after the stage closes and then slide for 1.0 s; the extra 0.1 s
        // makes sure that they have arrived off the screen and that their fronts are hidden.
        runSeconds(2.6);
        EXPECT_FLOAT_EQ(room().dustbin->getPositionX(), -400 * sx_);
        EXPECT_FLOAT_EQ(room().toyBox->getPositionX(), 1400 * sx_);
        EXPECT_FALSE(room().dustbinFront->isVisible());
        EXPECT_FALSE(room().toyBoxFront->isVisible());
        for (int i = H::kFirstToy; i < H::kItemCount; ++i) EXPECT_FALSE(item(i)->isVisible());

        // Stage 1: ornaments onto their shadows.
        for (int i = 0; i < H::kArrangeCount; ++i) {
            SCOPED_TRACE(i);
            // Placing an ornament turns it upright whatever its starting angle, which goes as far
            // as -110 here, and sets it exactly on its shadow. The shadow is then hidden, and the
            // stars hang on the ornament itself, so they can be counted per item.
            place(i);
            EXPECT_EQ(item(i)->getTag(), H::kDoneTag);
            EXPECT_EQ(item(i)->getPosition(), room().shadows[i]->getPosition());
            EXPECT_NEAR(item(i)->getRotation(), 0.0f, 1e-4);
            EXPECT_FALSE(room().shadows[i]->isVisible());
            EXPECT_EQ(particlesUnder(item(i), "cloth_stars.plist").size(), 1u);
        }
        EXPECT_EQ(house_->getTaskStage(), 2);

        // Stages 2 to 8: each tool comes in, cleans, and the next one comes when it is let go.
        struct ToolStage {
            int stage;
            int code;
            // A null target stands for the TV screen, and the window's sprite serves as a mark for
            // a point inside the window. Any other sprite is rubbed at its own position.
            std::vector<std::pair<const Sprite*, int>> targets;  // where the probe goes, move events there
        };
        const H::Room& r = room();
        const Sprite* window = r.window;
        // The counts are slightly above what the dirt needs. A web goes at the 206th move, so 215
        // is enough; the TV gains 2 a move and is done at the 104th, so 110 is enough. The chosen
        // window point counts double, 4 a move, so 60 moves amount to 240.
        const ToolStage stages[] = {
            {2, H::kSpiderRemover, {{r.webs[0], 215}, {r.webs[1], 215}}},
            {3, H::kSprayer, {{nullptr, 110}}},
            {4, H::kTowel, {{nullptr, 110}}},
            {5, H::kSprayer, {{window, 60}}},
            {6, H::kTowel, {{window, 60}}},
            {7, H::kDustCleaner, {{r.floorDusts[0], 215}, {r.floorDusts[1], 215}}},
            {8, H::kMop, {{r.waterPatches[0], 215}, {r.waterPatches[1], 215}}},
        };
        for (const ToolStage& s : stages) {
            SCOPED_TRACE(s.stage);
            waitForTool(s.code);
            ASSERT_EQ(house_->getTaskStage(), s.stage);
            Sprite* tool = house_->toolSprite(s.code);
            EXPECT_TRUE(tool->isVisible());
            // Two kinds of hand take turns: the tool hand points at a waiting tool, and picking
            // the tool up hides it and shows the target hands at the dirt. Letting go at the end
            // of a stage hides the target hands again.
            EXPECT_TRUE(room().toolHand->isVisible());
            pickTool(s.code);
            EXPECT_EQ(house_->getHeldItem(), s.code);
            EXPECT_FALSE(room().toolHand->isVisible());
            EXPECT_TRUE(room().targetHands[0]->isVisible());
            for (const auto& [target, moves] : s.targets) {
                // The TV's screen, two window points at once, or the middle of a dirt sprite.
                const Vec2 probe = target == nullptr  ? at(278, 540)
                                   : target == window ? at(694.5f, 650)
                                                      : target->getPosition();
                // The point given is the one the probe should reach. The tool and the finger are
                // offset from it, by amounts that differ from tool to tool.
                rubAt(s.code, probe, moves);
            }
            for (const Sprite* dirt : dirtOf(s.stage)) EXPECT_EQ(dirt->getTag(), H::kCleanTag);
            EXPECT_EQ(house_->getTaskStage(), s.stage) << "a stage ends only when the tool is let go";
            releaseTool();
            // The stage number changes on the release itself, and touches go off together with it:
            // the next tool has yet to slide in, and after the mop the level is ending.
            EXPECT_EQ(house_->getTaskStage(), s.stage + 1);
            EXPECT_FALSE(house_->isTouchEnabled());
            EXPECT_FALSE(room().targetHands[0]->isVisible());
            EXPECT_FALSE(room().targetHands[1]->isVisible());
        }
        EXPECT_EQ(r.webs[0]->getOpacity(), 0);
        EXPECT_EQ(r.tvDrops->getOpacity(), 0) << "the towel dried the TV";
        EXPECT_EQ(r.tvDust->getOpacity(), 0);
        EXPECT_EQ(r.windowDust->getOpacity(), 0);

        // The mop leaves, the room sparkles, and the level-complete pop-up comes 1.5 s later.
        const int frames = testing_support::runUntil([this] { return popup(ExtraLevelComplete) != nullptr; }, 300);
        EXPECT_NEAR(frames, 120, 2);
        EXPECT_FALSE(room().mop->isVisible());
        auto sparkle = particlesUnder(room().background, "full_clean.plist");
        ASSERT_EQ(sparkle.size(), 1u);
        // The sparkle is a child of the background and (512, 384) is in that sprite's own units,
        // the middle of a 1024 by 768 area, which is why no screen factor is applied on either
        // shape.
        EXPECT_EQ(sparkle[0]->getPosition(), Vec2(512, 384));
        EXPECT_FLOAT_EQ(sparkle[0]->getGlobalZOrder(), 1.0f);
        EXPECT_EQ(popup(ExtraLevelComplete)->getLocalZOrder(), 55);
        EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey("Played_Level_1"));
        EXPECT_FALSE(house_->isTouchEnabled());
    });
}

// --- stage 0 -------------------------------------------------------------------------------------

TEST_F(HouseCleaningTest, ToyDroppedOnTheDustbinKeepsFollowingThenFliesBack) {
    onEveryScreen([this] {
        closeIntro();
        const int toy = H::kFirstToy;  // at (115, 367), above the dustbin
        const Vec2 start = item(toy)->getPosition();
        const Vec2 grip = freePoint(item(toy));
        testing_support::touchDown(grip);
        runFrames(1);
        EXPECT_EQ(timesPlayed("itemThrow.mp3"), 1u);
        ASSERT_EQ(house_->getHeldItem(), toy);
        // Picking one item up lowers the others to 3 while the held one stays at 5, so it passes
        // in front of them as it is dragged.
        EXPECT_EQ(item(toy)->getLocalZOrder(), 5);
        EXPECT_EQ(item(toy + 1)->getLocalZOrder(), 3);

        const Vec2 overBin = room().binZone->getPosition();
        testing_support::touchMove(overBin);
        runFrames(1);
        EXPECT_EQ(house_->getHeldItem(), toy);
        EXPECT_EQ(item(toy)->getTag(), H::kToyTag);
        // The toy hangs a third of its size up and to the left of the finger; its picture is 80
        // units wide and high. On the wide screen the shift is 80 / 3 * 0.8333, about 22.2 units
        // each way.
        EXPECT_TRUE(item(toy)->getPosition().fuzzyEquals(overBin + Vec2(-80.0f / 3, 80.0f / 3) * min_, 1e-3f));
        runSeconds(0.15);
        EXPECT_NEAR(room().lid->getRotation(), 45.0f, 1e-4) << "the lid opened when the toy was picked up";

        // Let go over the wrong bin, the toy counts as not placed: it is no longer held at once,
        // but touches stay off until it is back where it started.
        testing_support::touchUp(overBin);
        runFrames(1);
        EXPECT_EQ(house_->getHeldItem(), -1);
        EXPECT_EQ(timesPlayed("tool_back_to_place.mp3"), 1u);
        EXPECT_FALSE(house_->isTouchEnabled());
        testing_support::tap(freePoint(item(toy + 2)));
        EXPECT_EQ(house_->getHeldItem(), -1) << "touches are off while it flies back";

        testing_support::runUntil([this] { return house_->isTouchEnabled(); }, 60);
        EXPECT_EQ(item(toy)->getPosition(), start);
        // The angle is reduced first, so a toy that ends its way back after one or more whole
        // turns still counts as upright.
        EXPECT_NEAR(normalised(item(toy)->getRotation()), 0.0f, 1e-3);
        EXPECT_EQ(timesPlayed("itemThrow.mp3"), 1u);
        runSeconds(0.3);
        EXPECT_NEAR(room().lid->getRotation(), 0.0f, 1e-4);
        EXPECT_EQ(timesPlayed("itemThrow.mp3"), 2u) << "the lid closes with a clap";

        // A garbage piece over the toy box is not taken either; let go, it flies back, and an
        // open lid shuts at once and without a clap.
        const int piece = H::kFirstGarbage + 1;
        const Vec2 pieceStart = item(piece)->getPosition();
        testing_support::touchDown(freePoint(item(piece)));
        runFrames(1);
        ASSERT_EQ(house_->getHeldItem(), piece);
        const Vec2 overBox = room().boxZone->getPosition();
        testing_support::touchMove(overBox);
        runFrames(1);
        EXPECT_EQ(house_->getHeldItem(), piece);
        EXPECT_EQ(item(piece)->getTag(), H::kGarbageTag);
        // The count is taken after the piece was picked up and before it is let go, so the
        // comparison at the end covers the release alone. The lid is opened by hand to give the
        // release something to shut.
        const size_t claps = timesPlayed("itemThrow.mp3");
        room().lid->setRotation(45.0f);
        testing_support::touchUp(overBox);
        runFrames(1);
        EXPECT_EQ(house_->getHeldItem(), -1);
        EXPECT_FLOAT_EQ(room().lid->getRotation(), 0.0f);
        testing_support::runUntil([this] { return house_->isTouchEnabled(); }, 60);
        EXPECT_EQ(item(piece)->getPosition(), pieceStart);
        // The toy's lid needed 0.3 s to close and clap; a full second leaves ample time for a late
        // clap to show itself.
        runSeconds(1.0);
        EXPECT_EQ(timesPlayed("itemThrow.mp3"), claps);
    });
}

// Landing starts a delayed check of whether the stage is finished, 1.5 s later. With both items
// landing within that delay, the first check already finds nothing left to tidy, and the second
// comes upon a closed stage. It must not repeat the fireworks, the sound or the bins' exit.
TEST_F(HouseCleaningTest, LastToyAndLastPieceLandingTogetherCloseTheStageOnce) {
    start();
    closeIntro();
    // Everything but toy 1 and garbage piece 1 is already tidied.
    for (int i = H::kFirstToy; i < H::kItemCount; ++i) {
        if (i == H::kFirstToy || i == H::kFirstGarbage) continue;
        // Marking the rest by hand skips their flights and bursts, so the sounds counted below
        // come from the two items tidied here and from the bins.
        item(i)->setTag(H::kDoneTag);
        item(i)->setVisible(false);
    }
    tidy(H::kFirstToy);
    runSeconds(0.3);
    tidy(H::kFirstGarbage);
    ASSERT_EQ(item(H::kFirstGarbage)->getTag(), H::kDoneTag);

    const int closed = testing_support::runUntil([this] { return house_->getTaskStage() == 1; }, 200);
    EXPECT_GT(closed, 60);
    runSeconds(1.0);  // both checks have run by now
    EXPECT_EQ(fireworksUnder(room().dustbin).size(), 1u);
    EXPECT_EQ(fireworksUnder(room().toyBox).size(), 1u);
    EXPECT_EQ(timesPlayed("particle.mp3"), 2u + 2u) << "one burst per tidied item, one per bin";

    // The bins leave once, 1.5 s after the close, in 1.0 s.
    runSeconds(1.5);
    EXPECT_FLOAT_EQ(room().dustbin->getPositionX(), -400);
    EXPECT_FLOAT_EQ(room().toyBox->getPositionX(), 1400);
    EXPECT_EQ(room().dustbin->getNumberOfRunningActions(), 0u);
}

// Follows an item through its two flights, first to a point above the bin and then down into it.
// One toy and one garbage piece are used because their end points are calculated differently.
TEST_F(HouseCleaningTest, TidiedItemsFlyOverAndIntoTheirBins) {
    struct Drop {
        const char* name;
        int item;
        float aboveY;   // design y of the first flight's end, over the bin
        float insideDy;  // how far into the bin the second flight ends
        bool insideInMinScale;
    };
    const Drop drops[] = {
        {"toy into the toy box", H::kFirstToy + 2, 415, 80, false},  // 80 plain units
        {"garbage into the dustbin", H::kFirstGarbage + 3, 405, 35, true},
    };
    onEveryScreen([&] {
        closeIntro();
        for (const Drop& d : drops) {
            SCOPED_TRACE(d.name);
            Sprite* piece = item(d.item);
            const bool toy = piece->getTag() == H::kToyTag;
            const Sprite* bin = toy ? room().toyBox : room().dustbin;
            // The zone is where the finger must bring the item, the bin is where the item then
            // flies. Their x and y differ, so the two must not be exchanged.
            const Sprite* zone = toy ? room().boxZone : room().binZone;
            const Vec2 binAt = bin->getPosition();
            EXPECT_TRUE(binAt.fuzzyEquals(toy ? at(910, 115) : at(95, 15), 1e-3f)) << "slid in";

            testing_support::touchDown(freePoint(piece));
            runFrames(1);
            ASSERT_EQ(house_->getHeldItem(), d.item);
            // The hand is placed relative to the toy box itself but to the dustbin's zone. In
            // design units that gives (880, 225) for a toy and (65, 295) for garbage.
            const Vec2 handAt = (toy ? binAt : zone->getPosition()) + Vec2(-30 * sx_, 110 * sy_);
            EXPECT_TRUE(room().toolHand->getPosition().fuzzyEquals(handAt, 1.0f));

            // Held, the piece hangs a third of its size left of and above the finger.
            const Vec2 finger = at(520, 600);
            testing_support::touchMove(finger);
            runFrames(1);
            const engine::Size size = piece->getContentSize();
            EXPECT_TRUE(piece->getPosition().fuzzyEquals(
                finger + Vec2(-size.width / 3, size.height / 3) * min_, 1e-3f));
            // The probe stays exactly under the finger while the picture is shifted.
            EXPECT_TRUE(room().probe->getPosition().fuzzyEquals(finger, 1e-3f));

            testing_support::touchMove(zone->getPosition());
            runFrames(1);
            // The bin takes the item during the move, with the finger still down. The release that
            // follows finds an item already done and does not send it back.
            ASSERT_EQ(piece->getTag(), H::kDoneTag);
            testing_support::touchUp(zone->getPosition());
            runSeconds(0.5);
            // Past the first flight by at most a frame of the second.
            EXPECT_NEAR(piece->getPositionX(), binAt.x, 0.01);
            EXPECT_NEAR(piece->getPositionY(), d.aboveY * sy_, 5.0);
            runSeconds(1.1);
            // On the wide screen the garbage piece ends 35 * 0.8333 = 29.2 above the bin's y of
            // 12.5, at about 41.7. The toy ends a full 80 above 95.8, at about 175.8.
            const float inside = d.insideInMinScale ? d.insideDy * min_ : d.insideDy;
            EXPECT_TRUE(piece->getPosition().fuzzyEquals(Vec2(binAt.x, binAt.y + inside), 1e-3f));
            EXPECT_NEAR(piece->getScale(), 0.5f * min_, 1e-4);
            EXPECT_FALSE(piece->isVisible());
        }
    });
}

// --- stage 1 -------------------------------------------------------------------------------------

TEST_F(HouseCleaningTest, OrnamentLetGoAwayFromItsShadowReturnsToItsOwnAngle) {
    struct Case {
        const char* name;
        int ornament;
        int heldFrames;  // frames between pick-up and release; the turn to 0 takes 30
    };
    // The turn takes 30 frames, so holding for 40 ends after it, while 12 and 6 end in the middle
    // of it. A turn still running at release must not go on against the turn back to the
    // ornament's own angle. The upright ornament has nothing to turn and covers the zero case.
    const Case cases[] = {
        {"let go after its turn", 0, 40},
        {"let go during its turn", 0, 12},
        {"let go during a long turn", 4, 6},
        {"upright ornament", 1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        closeIntro();
        skipTidying();
        Sprite* ornament = item(c.ornament);
        // From here to the end of the loop body the name hides the fixture's start(), which is why
        // the level is started above this line.
        const Vec2 start = ornament->getPosition();
        const float angle = ornament->getRotation();
        const Vec2 grip = freePoint(ornament);

        testing_support::touchDown(grip);
        runFrames(1);
        ASSERT_EQ(house_->getHeldItem(), c.ornament);
        EXPECT_TRUE(room().shadows[c.ornament]->isVisible());
        // One frame of the hold has already been run to let the pick-up happen.
        runFrames(c.heldFrames - 1);
        testing_support::touchUp(grip);
        runFrames(1);
        EXPECT_FALSE(room().shadows[c.ornament]->isVisible());
        EXPECT_FALSE(house_->isTouchEnabled());

        testing_support::runUntil([this] { return house_->isTouchEnabled(); }, 60);
        // Touches come back when the flight is over. Another half second is as long as the whole
        // turn, so a turn left running would have moved the ornament off its angle by the time it
        // is checked.
        runSeconds(0.5);
        EXPECT_EQ(ornament->getPosition(), start);
        EXPECT_NEAR(ornament->getRotation(), angle, 1e-3);
        EXPECT_EQ(ornament->getTag(), H::kArrangeTag);
    }
}

// --- stages 2 to 8 -------------------------------------------------------------------------------

TEST_F(HouseCleaningTest, AWebFadesOneStepAMoveAndGoesAfter205) {
    onEveryScreen([this] {
        closeIntro();
        skipToTools();
        Sprite* web = room().webs[0];
        pickTool(H::kSpiderRemover);
        EXPECT_TRUE(room().targetHands[0]->isVisible());
        EXPECT_TRUE(room().targetHands[1]->isVisible());
        EXPECT_TRUE(room().targetHands[0]->getPosition().fuzzyEquals(web->getPosition() + Vec2(0, -60 * sy_), 1.0f));

        // Each move takes one step off the opacity, so 205 moves leave 255 - 205 = 50. The next
        // one does not give 49: it removes the web completely, tags it clean, hides its hand and
        // sets off the stars.
        rubAt(H::kSpiderRemover, web->getPosition(), 205);
        EXPECT_EQ(web->getOpacity(), 50);
        EXPECT_NE(web->getTag(), H::kCleanTag);
        EXPECT_TRUE(room().targetHands[0]->isVisible());
        rubAt(H::kSpiderRemover, web->getPosition(), 1);
        EXPECT_EQ(web->getOpacity(), 0);
        EXPECT_EQ(web->getTag(), H::kCleanTag);
        EXPECT_FALSE(room().targetHands[0]->isVisible());
        EXPECT_EQ(particlesUnder(web, "cloth_stars.plist").size(), 1u);
        // A clean web no longer reacts; further rubbing must not add a second set of stars.
        rubAt(H::kSpiderRemover, web->getPosition(), 5);
        EXPECT_EQ(particlesUnder(web, "cloth_stars.plist").size(), 1u);

        // Let go with one web left: the remover goes home; picked up again, only the other web's hand shows.
        releaseTool();
        EXPECT_EQ(house_->getTaskStage(), 2);
        waitForTouches();
        EXPECT_EQ(room().spiderRemover->getPosition(), at(925, 221));
        EXPECT_TRUE(room().toolHand->isVisible());
        EXPECT_TRUE(room().toolHand->getPosition().fuzzyEquals(at(925, 221) + Vec2(-50, 80) * min_, 1e-3f));
        // The hands are chosen anew on each pick-up from the dirt that is still there, so the
        // cleaned web gets none while the second keeps its own.
        pickTool(H::kSpiderRemover);
        EXPECT_FALSE(room().targetHands[0]->isVisible());
        EXPECT_TRUE(room().targetHands[1]->isVisible());
        EXPECT_TRUE(
            room().targetHands[1]->getPosition().fuzzyEquals(room().webs[1]->getPosition() + Vec2(0, -60 * sy_), 1.0f));
    });
}

TEST_F(HouseCleaningTest, RubbingGoesOnWhileTheSoundIsBusyButStartsNoNewSoundOrBubbles) {
    start();
    closeIntro();
    skipToStage(7);
    Sprite* dust = room().floorDusts[0];
    pickTool(H::kDustCleaner);
    // The first contact plays the sound, adds both kinds of bubbles and marks the sound as busy.
    // That mark holds back further sounds and bubbles but not the fading itself.
    rubAt(H::kDustCleaner, dust->getPosition(), 1);
    EXPECT_EQ(timesPlayed("rubbing_soap.mp3"), 1u);
    EXPECT_EQ(house_->getSoundBusy(), 1);
    EXPECT_EQ(particlesUnder(dust, "spongeBubbles.plist").size(), 1u);
    EXPECT_EQ(particlesUnder(dust, "WashingBubble.plist").size(), 1u);

    rubAt(H::kDustCleaner, dust->getPosition(), 30);  // half a second: still busy
    // One step for the first move and 30 for these, which leaves 224: the dust fades at the same
    // pace during the busy time.
    EXPECT_EQ(dust->getOpacity(), 255 - 31);
    EXPECT_EQ(timesPlayed("rubbing_soap.mp3"), 1u);
    EXPECT_EQ(particlesUnder(dust, "spongeBubbles.plist").size(), 1u);

    // A move takes a frame, so these bring the total to 66, beyond the 60 frames of the busy time.
    // The earlier WashingBubble system is still alive, which is why two are counted.
    rubAt(H::kDustCleaner, dust->getPosition(), 35);  // the 1.0 s busy time is over: sound and bubbles again
    EXPECT_EQ(timesPlayed("rubbing_soap.mp3"), 2u);
    EXPECT_EQ(particlesUnder(dust, "WashingBubble.plist").size(), 2u);
    EXPECT_EQ(particlesUnder(dust, "spongeBubbles.plist").size(), 1u) << "the first sponge bubbles went after 0.8 s";
}

TEST_F(HouseCleaningTest, SprayingTheWindowOverTwoPointsCountsTwice) {
    onEveryScreen([this] {
        closeIntro();
        skipToStage(5);
        pickTool(H::kSprayer);
        EXPECT_TRUE(room().targetHands[0]->getPosition().fuzzyEquals(at(765, 700), 1.0f));
        EXPECT_FLOAT_EQ(room().targetHands[0]->getRotation(), 200.0f);
        // Each window point under the probe adds 2 to the drops. This spot touches two points, so
        // three moves give 3 * 2 * 2 = 12, and the two moves on a single point afterwards add 4
        // for a total of 16.
        rubAt(H::kSprayer, at(694.5f, 650), 3);
        EXPECT_EQ(room().windowDrops->getOpacity(), 12);
        rubAt(H::kSprayer, at(688, 696), 2);  // one point only
        EXPECT_EQ(room().windowDrops->getOpacity(), 16);

        // The spray: one mist particle (behind the sprayer, mirrored) per busy spell, and the trigger animation.
        auto mist = particlesUnder(room().sprayer, "Phs2_Spray_Particle.plist");
        ASSERT_EQ(mist.size(), 1u);
        EXPECT_EQ(mist[0]->getLocalZOrder(), -1);
        EXPECT_EQ(mist[0]->getTag(), 1);
        EXPECT_EQ(mist[0]->getPosition(), Vec2(10, 169));
        EXPECT_FLOAT_EQ(mist[0]->getScaleX(), -min_);
        // Five moves have been made in quick succession, yet there is one sound and one mist,
        // since the busy time covers them. The sprayer's second picture shows that its trigger
        // animation is under way.
        EXPECT_EQ(timesPlayed("spray.mp3"), 1u);
        ASSERT_NE(room().sprayer->getActionByTag(1), nullptr);
        EXPECT_EQ(room().sprayer->getFileName(), "house_water_spreyer1.png");
    });
}

TEST_F(HouseCleaningTest, TvSprayedWhileHeldChangesNothingUntilTheSprayerIsLetGo) {
    onEveryScreen([this] {
        closeIntro();
        skipToStage(3);
        pickTool(H::kSprayer);
        EXPECT_TRUE(room().targetHands[0]->getPosition().fuzzyEquals(at(280, 670), 1.0f));
        // At 2 a move, 103 moves give 206, which is not yet enough. The next move jumps to 255
        // instead of 208 and tags the drops clean.
        rubAt(H::kSprayer, at(278, 540), 103);
        EXPECT_EQ(room().tvDrops->getOpacity(), 206);
        EXPECT_NE(room().tvDrops->getTag(), H::kCleanTag);
        rubAt(H::kSprayer, at(278, 540), 1);
        EXPECT_EQ(room().tvDrops->getOpacity(), 255);
        EXPECT_EQ(room().tvDrops->getTag(), H::kCleanTag);
        EXPECT_FALSE(room().targetHands[0]->isVisible());

        // Longer than the 1.0 s wait and 0.5 s entry of a tool, so a towel sent off too early,
        // while the sprayer is still held, would be seen by now.
        runSeconds(2.0);
        EXPECT_EQ(house_->getTaskStage(), 3);
        EXPECT_FALSE(room().towel->isVisible());
        EXPECT_EQ(room().towel->getNumberOfRunningActions(), 0u);

        releaseTool();
        EXPECT_EQ(house_->getTaskStage(), 4);
        const int frames = testing_support::runUntil([this] { return house_->isTouchEnabled(); }, 200);
        EXPECT_NEAR(frames, 90, 2);  // 1.0 s wait, 0.5 s entry
        EXPECT_TRUE(room().towel->isVisible());
        EXPECT_EQ(room().towel->getPosition(), at(515, 255));
        EXPECT_FALSE(room().sprayer->isVisible());
        EXPECT_FLOAT_EQ(room().sprayer->getPositionX(), 1250 * sx_);
        EXPECT_TRUE(room().toolHand->getPosition().fuzzyEquals(at(515, 255) + Vec2(-40, 120) * min_, 1e-3f));
        EXPECT_FLOAT_EQ(room().toolHand->getRotation(), 180.0f);
    });
}

TEST_F(HouseCleaningTest, EveryToolComesHomeAndFollowsTheFingerByItsOwnOffsets) {
    // Offsets are minScale units, or (mop) design units scaled by (scaleX, scaleY): on a
    // wide screen a factor mixed up moves the tool, its probe or its hand.
    struct Tool {
        int stage;
        int code;
        Vec2 home;
        Vec2 fingerMin, fingerScreen;  // finger -> tool
        Vec2 probeMin, probeScreen;    // tool -> probe
        Vec2 handMin;                  // home -> tool hand
    };
    // Sprayer and towel appear twice because they serve both the TV and the window. An offset has
    // one part in minScale units and one in screen-scaled units; the unused part is left at zero,
    // so the checks can simply add both.
    const Tool tools[] = {
        {2, H::kSpiderRemover, {925, 221}, {0, 40}, {}, {-85, 155}, {}, {-50, 80}},
        {3, H::kSprayer, {515, 275}, {}, {}, {-30, 60}, {}, {-40, 120}},
        {4, H::kTowel, {515, 255}, {}, {}, {0, 30}, {}, {-40, 120}},
        {5, H::kSprayer, {515, 275}, {}, {}, {-30, 60}, {}, {-40, 120}},
        {6, H::kTowel, {515, 255}, {}, {}, {0, 30}, {}, {-40, 120}},
        {7, H::kDustCleaner, {865, 265}, {0, 40}, {}, {0, 15}, {}, {-10, 100}},
        {8, H::kMop, {870, 275}, {}, {-30, 0}, {}, {-50, -135}, {-10, 100}},
    };
    onEveryScreen([&] {
        auto screen = [this](const Vec2& v) { return Vec2(v.x * sx_, v.y * sy_); };
        closeIntro();
        skipToTools();
        for (const Tool& t : tools) {
            SCOPED_TRACE(t.stage);
            ASSERT_EQ(house_->getTaskStage(), t.stage);
            waitForTool(t.code);
            Sprite* tool = house_->toolSprite(t.code);
            EXPECT_TRUE(tool->getPosition().fuzzyEquals(screen(t.home), 1e-3f));
            EXPECT_TRUE(room().toolHand->getPosition().fuzzyEquals(screen(t.home) + t.handMin * min_, 1.0f));
            EXPECT_FLOAT_EQ(room().toolHand->getRotation(), 180.0f);

            pickTool(t.code);
            const Vec2 finger = at(430, 470);
            testing_support::touchMove(finger);
            runFrames(1);
            // This move was sent directly, so the fixture's record of the finger is brought up to
            // date before releaseTool() is called.
            finger_ = finger;
            // For the mop on the wide screen the finger is at (477.0, 391.7). The tool hangs 30 *
            // 1.109 to its left, at (443.8, 391.7), and its probe follows at (388.3, 279.2).
            const Vec2 toolAt = finger + t.fingerMin * min_ + screen(t.fingerScreen);
            EXPECT_TRUE(tool->getPosition().fuzzyEquals(toolAt, 1e-3f));
            EXPECT_TRUE(room().probe->getPosition().fuzzyEquals(toolAt + t.probeMin * min_ + screen(t.probeScreen), 1e-3f));

            // The tags alone decide whether a stage is finished on release, so setting them
            // replaces the rubbing.
            for (Sprite* dirt : dirtOf(t.stage)) dirt->setTag(H::kCleanTag);
            releaseTool();
        }
        EXPECT_EQ(house_->getTaskStage(), 9);
    });
}

TEST_F(HouseCleaningTest, TargetHandsPointAtTheDirtOfTheToolPickedUp) {
    struct Hands {
        int stage;
        int rotation;
        int shown;  // hands shown: 1 (at the fixed point) or 2 (one per dirt sprite)
        Vec2 fixedPoint;  // design point of the single hand
        float dirtDy;     // design units from each dirt sprite, scaled by scaleY
    };
    // The webs' hands point unturned from below, hence the negative offset, while those for the
    // floor are turned by 200 degrees and stand 40 units above the dirt. The TV and the window get
    // a single hand at a fixed point.
    const Hands hands[] = {
        {2, 0, 2, {}, -60},       {3, 200, 1, {280, 670}, 0}, {4, 200, 1, {280, 670}, 0},
        {5, 200, 1, {765, 700}, 0}, {6, 200, 1, {765, 700}, 0}, {7, 200, 2, {}, 40},
        {8, 200, 2, {}, 40},
    };
    onEveryScreen([&] {
        closeIntro();
        skipToTools();
        for (const Hands& h : hands) {
            SCOPED_TRACE(h.stage);
            ASSERT_EQ(house_->getTaskStage(), h.stage);
            waitForTool(toolOf(h.stage));
            pickTool(toolOf(h.stage));
            const std::vector<Sprite*> dirt = dirtOf(h.stage);
            // Hand i belongs to dirt sprite i. A hidden hand has no meaningful place, so its
            // position and angle are not compared.
            for (int i = 0; i < 2; ++i) {
                const Sprite* hand = room().targetHands[i];
                ASSERT_EQ(hand->isVisible(), i < h.shown) << "hand " << i;
                if (i >= h.shown) continue;
                const Vec2 want = h.shown == 1 ? at(h.fixedPoint.x, h.fixedPoint.y)
                                               : dirt[i]->getPosition() + Vec2(0, h.dirtDy * sy_);
                EXPECT_TRUE(hand->getPosition().fuzzyEquals(want, 1.0f)) << "hand " << i;
                EXPECT_FLOAT_EQ(hand->getRotation(), static_cast<float>(h.rotation));
            }
            for (Sprite* d : dirt) d->setTag(H::kCleanTag);
            releaseTool();
        }
    });
}

// --- between stages --------------------------------------------------------------------------

TEST_F(HouseCleaningTest, BetweenStagesTouchesStayOffUntilTheNextToolIsIn) {
    start();
    closeIntro();
    skipTidying();
    // With the others marked as placed, the landing of the first ornament alone finishes the
    // stage.
    for (int i = 1; i < H::kArrangeCount; ++i) item(i)->setTag(H::kDoneTag);

    // Stage 1 to 2: from the last ornament's landing (0.5 s flight) to the remover's arrival.
    const Vec2 shadow = room().shadows[0]->getPosition();
    testing_support::touchDown(freePoint(item(0)));
    runFrames(1);
    testing_support::touchMove(shadow);
    runFrames(1);
    ASSERT_EQ(item(0)->getTag(), H::kDoneTag);
    testing_support::touchUp(shadow);
    struct Change {
        int code;
        // Time from the release of the previous tool until touches come on again, made up of the
        // wait off the screen and the slide in.
        double entrySeconds;
    };
    const Change changes[] = {{H::kSpiderRemover, 1.5}, {H::kSprayer, 1.5}, {H::kTowel, 1.5}, {H::kSprayer, 1.5},
                              {H::kTowel, 1.5},         {H::kDustCleaner, 2.0}, {H::kMop, 2.0}};
    int stage = 2;
    for (const Change& c : changes) {
        SCOPED_TRACE(stage);
        const Sprite* tool = house_->toolSprite(c.code);
        // Counts the frames during which touches are off, and checks in each that the level menu
        // is off as well. The cap of 300 frames, or 5 s, keeps a level that does not turn touches
        // on from looping for ever.
        int off = 0;
        while (!house_->isTouchEnabled() && off < 60 * 5) {
            EXPECT_FALSE(house_->getLevelMenu()->isEnabled());
            runFrames(1);
            ++off;
        }
        EXPECT_EQ(house_->getTaskStage(), stage);
        EXPECT_EQ(tool->getNumberOfRunningActions(), 0u) << "touches come on only once the tool is in place";
        EXPECT_TRUE(room().toolHand->isVisible());
        // The first change is measured from the moment the ornament is taken, so its flight comes
        // on top: 0.5 + 1.5 s are 120 frames, against 90 for the spider remover's entry alone.
        if (stage == 2) {
            EXPECT_NEAR(off, frames(0.5 + c.entrySeconds), 2) << "the ornament's last flight, then the entry";
        } else {
            EXPECT_NEAR(off, frames(c.entrySeconds), 2);
        }
        pickTool(c.code);
        for (Sprite* dirt : dirtOf(stage)) dirt->setTag(H::kCleanTag);
        releaseTool();
        ++stage;
    }
    EXPECT_EQ(house_->getTaskStage(), 9);
    EXPECT_TRUE(house_->isCompletionBegun()) << "from the mop's release on, nothing turns touches on";
}

// The Back key may open the exit prompt only when touches are on. The tool's arrival normally
// turns them on, and under an open prompt it must not do so. The cases press Back in both parts of
// the entry, with touches off as usual and with touches forced on.
TEST_F(HouseCleaningTest, BackDuringTheSpiderRemoversEntryOpensOnePromptAndNothingMovesBeneathIt) {
    struct Case {
        const char* name;
        double backAt;  // seconds into the entry (1.0 s wait, 0.5 s slide)
        bool touchesLetOn;  // a step turned touches on early, as the level once did
    };
    const Case cases[] = {
        {"while it waits off-screen", 0.5, false},
        {"while it slides in", 1.25, false},
        {"let on early, while it waits", 0.5, true},
        {"let on early, while it slides", 1.25, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        closeIntro();
        skipTidying();
        for (int i = 0; i < H::kArrangeCount; ++i) item(i)->setTag(H::kDoneTag);
        // With the ornaments tagged by hand, this call closes stage 1 as the last landing would
        // and starts the remover's entry.
        house_->DelayTask(4);
        ASSERT_EQ(house_->getTaskStage(), 2);
        if (c.touchesLetOn) house_->TouchStatus(true);
        Sprite* remover = room().spiderRemover;

        runSeconds(c.backAt);
        testing_support::pressKey();
        // Touches on means that the prompt opens at once, in the middle of the entry; touches off
        // means that this press is ignored and the key is pressed again later.
        EXPECT_EQ(popup(ExtraExitPrompt) != nullptr, c.touchesLetOn);
        // A grab at the remover where it is now.
        const Vec2 grab = worldCentre(remover);
        testing_support::drag(grab, grab + Vec2(-200, 100), 4);
        EXPECT_NE(house_->getHeldItem(), H::kSpiderRemover);

        runSeconds(2.0);  // the entry is over
        EXPECT_TRUE(remover->getPosition().fuzzyEquals(at(925, 221), 1e-3f));
        if (!c.touchesLetOn) {
            ASSERT_TRUE(house_->isTouchEnabled());
            testing_support::pressKey();
        }
        RingAlertExtra* prompt = popup(ExtraExitPrompt);
        ASSERT_NE(prompt, nullptr);
        // In the cases with touches forced on, the remover has arrived beneath the open prompt by
        // now. Its arrival must not have given touches or the menu back.
        EXPECT_FALSE(house_->isTouchEnabled());
        EXPECT_FALSE(house_->getLevelMenu()->isEnabled());

        // Under the prompt: no drag, and a second Back stacks no second prompt.
        const Vec2 home = worldCentre(remover);
        testing_support::touchDown(home);
        runFrames(2);
        testing_support::touchMove(home + Vec2(-150, 80));
        runFrames(1);
        testing_support::touchUp(home + Vec2(-150, 80));
        runFrames(1);
        EXPECT_NE(house_->getHeldItem(), H::kSpiderRemover);
        EXPECT_TRUE(remover->getPosition().fuzzyEquals(at(925, 221), 1e-3f));
        EXPECT_FALSE(room().targetHands[0]->isVisible());
        testing_support::pressKey();
        int prompts = 0;
        // Counts pop-ups of any mode, so a different one stacked on the prompt would be noticed
        // too.
        for (engine::Node* child : house_->getChildren()) prompts += dynamic_cast<RingAlertExtra*>(child) != nullptr;
        EXPECT_EQ(prompts, 1);

        // Its close gives the level back.
        prompt->someDelayToSet();
        runFrames(1);
        EXPECT_TRUE(house_->isTouchEnabled());
        // Picking the tool up for real proves more than the touch flag does: the attempts made
        // under the prompt have left no half-finished hold behind.
        pickTool(H::kSpiderRemover);
        EXPECT_EQ(house_->getHeldItem(), H::kSpiderRemover);
    }
}

// Both events are sent before a frame runs, so pick-up and release are handled together. A step
// that the pick-up puts off, such as showing the target hands, would then come after the release
// and leave hands standing with no tool held.
TEST_F(HouseCleaningTest, ADownAndUpInOneFrameOnAToolLeavesNoTargetHands) {
    struct Case {
        int stage;
        bool stageDone;  // released with the stage's dirt already clean: the next tool comes
    };
    // Stages 2 and 7 use a hand for each dirt sprite and stage 3 one at a fixed point. The last
    // two cases release the tool when nothing is left to clean, which starts a change of tools
    // instead of a return home.
    const Case cases[] = {{2, false}, {3, false}, {7, false}, {2, true}, {5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stage) + (c.stageDone ? ", stage done" : ""));
        start();
        closeIntro();
        skipToStage(c.stage);
        if (c.stageDone)
            for (Sprite* dirt : dirtOf(c.stage)) dirt->setTag(H::kCleanTag);
        const Vec2 p = worldCentre(house_->toolSprite(toolOf(c.stage)));
        testing_support::touchDown(p);
        testing_support::touchUp(p);
        // Five frames are watched one by one, so hands that flash up briefly or come a frame late
        // are caught as well.
        for (int f = 0; f < 5; ++f) {
            runFrames(1);
            EXPECT_FALSE(room().targetHands[0]->isVisible()) << "frame " << f;
            EXPECT_FALSE(room().targetHands[1]->isVisible()) << "frame " << f;
        }
        EXPECT_EQ(house_->getTaskStage(), c.stageDone ? c.stage + 1 : c.stage);
        // The stage is read afresh because it may have moved on: this waits for the same tool to
        // be ready at home or for the next one to arrive.
        waitForTool(toolOf(house_->getTaskStage()));
        EXPECT_FALSE(room().targetHands[0]->isVisible());
        EXPECT_TRUE(room().toolHand->isVisible());
    }
}

}  // namespace
}  // namespace levels_test
