// The level map's living town: where the pieces draw, and how each kind of
// piece moves over time.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "engine/scene/DrawOrder.h"
#include "engine/render/ParticleSystemQuad.h"
#include "screens/LevelMapDecorations.h"
#include "screens/LevelMapTestFixture.h"

namespace level_map_test {
namespace {

using engine::Vec2;

// Places in the order the town is built.
constexpr int kFirstSmoke = 0, kSmokeCount = 3;
// These are indexes into getNodes(), in building order, so a piece added to the town moves every
// later one. The names and kTown have to change together.
constexpr int kFirstPlant = 3;
constexpr int kFirstDirt = 6;
constexpr int kWater = 8;
constexpr int kFirstFloating = 9, kFloatingCount = 4;
// Starts at 14, not 13: index 13 is the dustbin on the road, which has no name here.
constexpr int kFirstStreetGarbage = 14, kStreetGarbageCount = 4;
constexpr int kFirstDustbin = 18, kFirstBinGarbage = 21, kBinGroupCount = 3;
// The trees come last, at 24 to 38, so the whole town has 24 + 15 = 39 pieces.
constexpr int kFirstTree = 24, kTreeCount = 15;

// Tests the town in two settings. buildTown() puts it alone into a scene, which suits checks of
// movement over time. The tests of drawing order and places use a whole LevelSelect map, because
// the level buttons are added in the middle of the pieces.
class DecorationsTest : public LevelMapTest {
protected:
    /// The decorations alone on a plain background in a running scene.
    void buildTown() {
        engine::Scene* scene = engine::Scene::create();
        town_ = engine::Node::create();
        scene->addChild(town_);
        // The town is built before the scene starts and no frame is run here, so a test's clock
        // and the pieces' cycles both start at zero.
        decorations_.build(town_, nullptr);
        director()->runWithScene(scene);
    }
    // at() throws on an index past the end, so a town that is too short fails the test instead of
    // reading stray memory.
    engine::Node* piece(int i) const { return decorations_.getNodes().at(static_cast<size_t>(i)); }

    engine::Node* town_ = nullptr;
    LevelMapDecorations decorations_;
};

// Gives the node's place in drawing order, where a higher number is drawn later and so on top. A
// node that is not in the list gets order.size().
size_t indexIn(const std::vector<engine::Node*>& order, const engine::Node* n) {
    return static_cast<size_t>(std::find(order.begin(), order.end(), n) - order.begin());
}

TEST_F(DecorationsTest, LevelButtonsSitBetweenTheStreetGarbageAndTheDustbinsAndSmokeDrawsOverAll) {
    hintSeen();
    LevelSelect* map = runMap();
    const LevelMapDecorations& town = map->getDecorations();
    ASSERT_EQ(town.getNodes().size(), static_cast<size_t>(kFirstTree + kTreeCount));
    // The buttons go in after the first 18 pieces, indexes 0 to 17, so the dustbins at 18 onwards
    // are drawn over them.
    EXPECT_EQ(town.getCountBeforeButtons(), static_cast<size_t>(kFirstDustbin));

    const std::vector<engine::Node*> order = engine::nodesInDrawOrder(director()->getRunningScene(), false);
    // The last street garbage is 14 + 4 - 1 = 17, the piece directly before the buttons.
    const size_t lastStreetGarbage = indexIn(order, town.getNodes()[kFirstStreetGarbage + kStreetGarbageCount - 1]);
    const size_t firstDustbin = indexIn(order, town.getNodes()[kFirstDustbin]);
    for (int n = 1; n <= LevelSelect::kLevelCount; ++n) {
        const size_t at = indexIn(order, map->getLevelButton(n));
        EXPECT_GT(at, lastStreetGarbage) << "level " << n;
        EXPECT_LT(at, firstDustbin) << "level " << n;
    }

    // Only the smoke is raised, so it comes last, over the menu and the banner strip too.
    ASSERT_GE(order.size(), static_cast<size_t>(kSmokeCount));
    for (int i = 0; i < kSmokeCount; ++i) {
        engine::Node* smoke = town.getNodes()[kFirstSmoke + i];
        EXPECT_STREQ(smoke->className(), "ParticleSystemQuad");
        EXPECT_EQ(smoke->getParent(), map->getBackground()) << "it scrolls with the town";
        // The last three places belong to the smoke: 97 to 99 in a list of 100. The size check
        // above keeps this unsigned subtraction from wrapping.
        EXPECT_GE(indexIn(order, smoke), order.size() - kSmokeCount);
    }
}

// The town as it is built, back to front: picture (or smoke), place in the
// picture's pixels (the water's for the floating garbage) and anchor.
struct Place {
    const char* file;
    float x, y;
    Vec2 anchor;  // sprites only: the smoke keeps the emitter's own
    // When true the piece is a child of the water, and x and y are measured in the water's picture
    // instead of the town's.
    bool onWater;
};
// A foot anchor puts the bottom middle of a picture on its place. The water's top left anchor lets
// it hang down from y = 768.
constexpr Vec2 kMid{0.5f, 0.5f}, kFoot{0.5f, 0.0f}, kTopLeft{0.0f, 1.0f};
// Row numbers match getNodes(): row 8 is the water, rows 9 to 12 float on it, and rows 24 to 38
// are the trees.
const Place kTown[] = {
    {"cimney_smoke.plist", 1151, 495, kMid, false},
    {"cimney_smoke.plist", 1551, 252, kMid, false},
    {"cimney_smoke.plist", 930, 319, kMid, false},
    {"2_plant1.png", 856, 440, kFoot, false},
    {"2_plant2.png", 948, 480, kFoot, false},
    {"2_plant1.png", 1044, 523, kFoot, false},
    {"2_road_dirt1.png", 742, 358, kMid, false},
    {"2_road_dirt2.png", 648, 402, kMid, false},
    {"2_water_1.png", 0, 768, kTopLeft, false},
    {"2_garbage1.png", 246, 145, kMid, true},
    {"2_garbage2.png", 120, 120, kMid, true},
    {"2_garbage3.png", 455, 225, kMid, true},
    {"2_garbage4.png", 290, 225, kMid, true},
    {"2_dustbin_road.png", 645, 575, kFoot, false},
    {"4_garbage_1.png", 675, 704, kFoot, false},
    {"4_garbage_2.png", 726, 660, kFoot, false},
    {"4_garbage_3.png", 786, 665, kFoot, false},
    {"4_garbage_4.png", 764, 627, kFoot, false},
    {"5_dustbin_1.png", 1470, 570, kFoot, false},
    {"5_dustbin_2.png", 1505, 555, kFoot, false},
    {"5_dustbin_3.png", 1545, 540, kFoot, false},
    {"5_garbage1.png", 1537, 623, kMid, false},
    {"5_garbage2.png", 1576, 645, kMid, false},
    {"5_garbage3.png", 1454, 663, kMid, false},
    {"tree_1.png", 43, 333, kFoot, false},
    {"tree_1.png", 354, 292, kFoot, false},
    {"tree_1.png", 429, 479, kFoot, false},
    {"tree_1.png", 672, 440, kFoot, false},
    {"tree_1.png", 810, 18, kFoot, false},
    {"tree_1.png", 1173, 545, kFoot, false},
    {"tree_1.png", 1745, 510, kFoot, false},
    {"tree_1.png", 1714, 260, kFoot, false},
    {"tree_2.png", 214, -5, kFoot, false},
    {"tree_2.png", 615, 88, kFoot, false},
    {"tree_2.png", 1217, 236, kFoot, false},
    {"tree_2.png", 996, 676, kFoot, false},
    {"tree_2.png", 1451, 690, kFoot, false},
    {"tree_2.png", 1743, 680, kFoot, false},
    {"tree_2.png", 1613, 490, kFoot, false},
};
// Level buttons, in the picture's pixels, by level.
const Vec2 kLevelPlaces[] = {{209, 235}, {344, 500}, {720, 275}, {885, 696}, {1331, 645}, {1513, 378}, {1358, 115}};

TEST_F(DecorationsTest, EveryPieceAndLevelStandsInItsPlaceInTheTown) {
    // Written before the map is created, so the smoke finds a particle file to load and isLoaded()
    // can be true.
    writeAsset("cimney_smoke.plist",
               "<plist version=\"1.0\"><dict><key>maxParticles</key><real>10</real></dict></plist>");
    hintSeen();
    // Looked at as built, before the first frame moves the hopping pieces.
    engine::Scene* scene = LevelSelect::createScene();
    ASSERT_NE(scene, nullptr);
    // This scene is never handed to the director, so the test has to keep it alive itself.
    keep(scene);
    auto* map = dynamic_cast<LevelSelect*>(scene->getChildren().front());
    ASSERT_NE(map, nullptr);
    const LevelMapDecorations& town = map->getDecorations();
    engine::Node* background = map->getBackground();
    // Fatal, because the loop below uses one index for both lists.
    ASSERT_EQ(town.getNodes().size(), std::size(kTown));
    for (size_t i = 0; i < std::size(kTown); ++i) {
        const Place& want = kTown[i];
        const engine::Node* n = town.getNodes()[i];
        SCOPED_TRACE("piece " + std::to_string(i) + " " + want.file);
        if (auto* smoke = dynamic_cast<const engine::ParticleSystemQuad*>(n)) {
            EXPECT_EQ(std::string(want.file), "cimney_smoke.plist");
            EXPECT_TRUE(smoke->isLoaded()) << "the chimney's own particle file";
            // A global order of 1 lifts the smoke over everything left at 0, wherever it sits in
            // the tree.
            EXPECT_FLOAT_EQ(smoke->getGlobalZOrder(), 1.0f);
        } else {
            auto* sprite = dynamic_cast<const engine::Sprite*>(n);
            ASSERT_NE(sprite, nullptr);
            EXPECT_EQ(sprite->getFileName(), want.file);
            EXPECT_FLOAT_EQ(n->getGlobalZOrder(), 0.0f);
            EXPECT_EQ(n->getAnchorPoint(), want.anchor);
        }
        EXPECT_EQ(n->getPosition(), Vec2(want.x, want.y));
        EXPECT_EQ(n->getParent(), want.onWater ? town.getWater() : background);
        // With the same local order for all, siblings are drawn in the order they were added, and
        // the drawing order rests on that alone.
        EXPECT_EQ(n->getLocalZOrder(), 0);
    }

    for (int n = 1; n <= LevelSelect::kLevelCount; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        const engine::Button* button = map->getLevelButton(n);
        EXPECT_EQ(button->getParent(), background);
        // Levels count from 1 and the table from 0, so level 1 is kLevelPlaces[0], at (209, 235).
        EXPECT_EQ(button->getPosition(), kLevelPlaces[n - 1]);
        EXPECT_EQ(button->getLocalZOrder(), 0);
    }
    // On a 4:3 screen the picture's one extra row hangs below the screen: the scroll
    // view starts with its content's top at the top of the screen.
    EXPECT_EQ(centreOf(map->getLevelButton(1)), Vec2(209.0f, 233.5f));
    const float townBottom = background->convertToWorldSpace(Vec2()).y;
    // Tree index 8 is the first tree_2.png, at y = -5. Its anchor is at its foot, so its own
    // origin lies 5 pixels under the background's.
    EXPECT_LT(town.getNodes()[kFirstTree + 8]->convertToWorldSpace(Vec2()).y, townBottom)
        << "a tree's foot below the picture's edge";
}

TEST_F(DecorationsTest, FloatingGarbageRidesOnTheWater) {
    buildTown();
    engine::Node* water = decorations_.getWater();
    ASSERT_EQ(water, piece(kWater));
    EXPECT_EQ(water->getParent(), town_);
    std::vector<Vec2> before;
    for (int i = 0; i < kFloatingCount; ++i) {
        EXPECT_EQ(piece(kFirstFloating + i)->getParent(), water);
        // World positions are compared, because a child's own position does not change when its
        // parent moves.
        before.push_back(piece(kFirstFloating + i)->convertToWorldSpace(Vec2()));
    }
    // No frame runs between the two measurements, so the garbage's own rocking cannot add to the
    // shift.
    water->setPosition(water->getPosition() + Vec2(30, -20));
    for (int i = 0; i < kFloatingCount; ++i) {
        const Vec2 moved = piece(kFirstFloating + i)->convertToWorldSpace(Vec2()) - before[i];
        EXPECT_NEAR(moved.x, 30.0f, 1e-3f);
        EXPECT_NEAR(moved.y, -20.0f, 1e-3f);
    }
}

TEST_F(DecorationsTest, WaterRipplesThroughItsNineFramesAndStartsOver) {
    buildTown();
    auto* water = dynamic_cast<engine::Sprite*>(decorations_.getWater());
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->getFileName(), "2_water_1.png");
    double now = 0.0;
    for (int round = 0; round < 2; ++round) {
        for (int frame = 1; frame <= 9; ++frame) {
            // Each picture shows for 0.2 s and nine make 1.8 s. Sampling halfway through avoids
            // the moment of change: frame 3 of the second round is read at 1.8 + 0.4 + 0.1 = 2.3
            // s.
            const double mid = round * 1.8 + (frame - 1) * 0.2 + 0.1;
            // Runs just the time since the last sample, so the samples share one running clock.
            runSeconds(mid - now);
            now = mid;
            EXPECT_EQ(water->getFileName(), "2_water_" + std::to_string(frame) + ".png") << "at " << mid << " s";
        }
    }
}

enum class Pose { Scale, Rotation };

struct Sample {
    const char* what;
    int piece;
    double at;  // seconds after the town was built
    Pose pose;
    float value;
};

// Plants grow one second apart in a 3 s cycle while each sways in its own
// cycle; road dirt shrinks a little one second apart; floating garbage rocks,
// the second pair half a second late and the other way.
const Sample kSamples[] = {
    {"plant 1 grown", kFirstPlant, 0.5, Pose::Scale, 1.1f},
    {"plant 2 waits", kFirstPlant + 1, 0.5, Pose::Scale, 1.0f},
    {"plant 2 grown", kFirstPlant + 1, 1.5, Pose::Scale, 1.1f},
    {"plant 3 grown", kFirstPlant + 2, 2.5, Pose::Scale, 1.1f},
    {"plant 1 grown again", kFirstPlant, 3.5, Pose::Scale, 1.1f},
    {"plant 1 leans right", kFirstPlant, 0.25, Pose::Rotation, 4.0f},
    {"plant 2 leans left", kFirstPlant + 1, 0.25, Pose::Rotation, -4.0f},
    {"plant 1 leans left", kFirstPlant, 0.75, Pose::Rotation, -4.0f},
    {"plant 3 sways every second", kFirstPlant + 2, 1.25, Pose::Rotation, 4.0f},
    {"plant 2 sways every two seconds", kFirstPlant + 1, 2.25, Pose::Rotation, -4.0f},
    {"plant 1 rests", kFirstPlant, 2.25, Pose::Rotation, 0.0f},
    {"plant 1 sways every three seconds", kFirstPlant, 3.25, Pose::Rotation, 4.0f},
    {"dirt 1 shrinks", kFirstDirt, 0.5, Pose::Scale, 0.96f},
    {"dirt 2 waits", kFirstDirt + 1, 0.5, Pose::Scale, 1.0f},
    {"dirt 2 shrinks", kFirstDirt + 1, 1.5, Pose::Scale, 0.96f},
    {"dirt 1 shrinks again", kFirstDirt, 2.5, Pose::Scale, 0.96f},
    {"garbage 1 tips left", kFirstFloating, 0.4, Pose::Rotation, -3.0f},
    {"garbage 1 tips right", kFirstFloating, 0.8, Pose::Rotation, 3.0f},
    {"garbage 4 with garbage 1", kFirstFloating + 3, 0.4, Pose::Rotation, -3.0f},
    {"garbage 2 still waits", kFirstFloating + 1, 0.5, Pose::Rotation, 0.0f},
    {"garbage 2 tips right", kFirstFloating + 1, 0.9, Pose::Rotation, 4.0f},
    {"garbage 3 tips left", kFirstFloating + 2, 1.3, Pose::Rotation, -4.0f},
    {"garbage 2 waits again", kFirstFloating + 1, 1.8, Pose::Rotation, -4.0f},
    {"garbage 2 next round", kFirstFloating + 1, 2.2, Pose::Rotation, 4.0f},
};

TEST_F(DecorationsTest, PlantsDirtAndFloatingGarbageMoveInTheirCycles) {
    buildTown();
    std::vector<Sample> samples(std::begin(kSamples), std::end(kSamples));
    // The table is grouped by piece, but the clock only runs forward, so a copy is put in order of
    // time. Samples at the same moment keep their table order and run zero seconds between them.
    std::stable_sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) { return a.at < b.at; });
    double now = 0.0;
    for (const Sample& s : samples) {
        runSeconds(s.at - now);
        now = s.at;
        const engine::Node* n = piece(s.piece);
        if (s.pose == Pose::Scale) {
            // The smallest change looked for is 0.04, from 1.0 to 0.96, so a tolerance of 0.01
            // still tells rest from movement.
            EXPECT_NEAR(n->getScaleX(), s.value, 0.01f) << s.what;
            EXPECT_NEAR(n->getScaleY(), s.value, 0.01f) << s.what;
        } else {
            EXPECT_NEAR(n->getRotation(), s.value, 0.3f) << s.what;
        }
    }
}

struct HopGroup {
    const char* name;
    std::vector<int> pieces;  // in turn order; pieces sharing a turn hop together
    // Runs parallel to pieces: turns[i] is the second of the cycle in which pieces[i] hops, so
    // both lists need the same length.
    std::vector<int> turns;
    // In seconds. A turn lasts one second, so this is also the number of turns, and the test uses
    // it as its loop limit.
    double cycle;
};

// Looks at whole groups at each check, so a piece that hops out of turn fails just as one that
// misses its turn. Dustbin 18 and garbage 21 share turn 0 and must rise together.
TEST_F(DecorationsTest, HopsTravelFromItemToItemOnePerSecond) {
    buildTown();
    const HopGroup groups[] = {
        {"street garbage", {14, 15, 16, 17}, {0, 1, 2, 3}, 4.0},
        {"dustbins and their garbage", {18, 19, 20, 21, 22, 23}, {0, 1, 2, 0, 1, 2}, 3.0},
    };
    std::vector<Vec2> rest(decorations_.getNodes().size());
    // Rest places are noted before any time has run, since the first hop begins with the clock.
    for (size_t i = 0; i < rest.size(); ++i) rest[i] = decorations_.getNodes()[i]->getPosition();

    // A quarter second into its turn an item is at the top of its first hop.
    struct Check {
        double at;
        // Points into groups, which is declared first and so outlives the checks.
        const HopGroup* group;
        int turn;
    };
    std::vector<Check> checks;
    for (const HopGroup& g : groups)
        for (int round = 0; round < 2; ++round)
            for (int turn = 0; turn < static_cast<int>(g.cycle); ++turn)
                checks.push_back({round * g.cycle + turn + 0.25, &g, turn});
    // Merges both groups into one timeline. Turn 2 of the street garbage's second round is at 4 +
    // 2 + 0.25 = 6.25 s, after the last dustbin check at 5.25 s.
    std::stable_sort(checks.begin(), checks.end(), [](const Check& a, const Check& b) { return a.at < b.at; });

    double now = 0.0;
    for (const Check& c : checks) {
        runSeconds(c.at - now);
        now = c.at;
        for (size_t i = 0; i < c.group->pieces.size(); ++i) {
            const int p = c.group->pieces[i];
            const bool up = c.group->turns[i] == c.turn;
            SCOPED_TRACE(std::string(c.group->name) + " piece " + std::to_string(p) + " at " + std::to_string(c.at));
            EXPECT_NEAR(piece(p)->getPositionX(), rest[p].x, 0.01f);
            // A hop rises 10 pixels. One pixel of tolerance allows for frames that miss the exact
            // top.
            EXPECT_NEAR(piece(p)->getPositionY() - rest[p].y, up ? 10.0f : 0.0f, 1.0f);
        }
    }
}

// Foretells each tree's phase by drawing from the same seed before the town does. This holds as
// long as the trees draw one number each, in order, and building draws no other before them.
TEST_F(DecorationsTest, TreesBreatheInOneOfTwoPhasesByTheirRandomNumber) {
    constexpr uint64_t kSeed = 7;
    engine::seedRandom(kSeed);
    std::vector<bool> squashFirst;
    // An even number picks the phase that squashes first, an odd one the phase that shrinks later.
    for (int i = 0; i < kTreeCount; ++i) squashFirst.push_back((engine::random32() & 1u) == 0);
    ASSERT_NE(std::count(squashFirst.begin(), squashFirst.end(), true), 0) << "pick a seed that shows both phases";
    ASSERT_NE(std::count(squashFirst.begin(), squashFirst.end(), false), 0) << "pick a seed that shows both phases";
    // Seeding again rewinds the generator, so buildTown() gets the same fifteen numbers the loop
    // above has seen.
    engine::seedRandom(kSeed);
    buildTown();

    struct Expect {
        double at;
        Vec2 squashFirstScale;
        Vec2 shrinkLaterScale;
    };
    // The first phase loses height alone, at 0.5 s and again at 1.5 s. The second shrinks on both
    // axes and is at its smallest at 1.0 s, when the first is back at full size.
    const Expect kTimes[] = {
        {0.5, {1.0f, 0.96f}, {1.0f, 1.0f}},
        {1.0, {1.0f, 1.0f}, {0.96f, 0.96f}},
        {1.5, {1.0f, 0.96f}, {1.0f, 1.0f}},
    };
    double now = 0.0;
    for (const Expect& e : kTimes) {
        runSeconds(e.at - now);
        now = e.at;
        for (int i = 0; i < kTreeCount; ++i) {
            const engine::Node* tree = piece(kFirstTree + i);
            const Vec2 want = squashFirst[i] ? e.squashFirstScale : e.shrinkLaterScale;
            SCOPED_TRACE("tree " + std::to_string(i + 1) + " at " + std::to_string(e.at));
            // Half a hundredth is well below the 0.04 between the two poses, so a tree in the
            // wrong phase cannot pass.
            EXPECT_NEAR(tree->getScaleX(), want.x, 0.005f);
            EXPECT_NEAR(tree->getScaleY(), want.y, 0.005f);
        }
    }
}

}  // namespace
}  // namespace level_map_test
