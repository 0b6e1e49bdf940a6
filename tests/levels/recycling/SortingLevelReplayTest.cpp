// The sorting part of the end-to-end input script (tests/e2e/garbage_sorting.input)
// replayed against the sorting scene alone through the desktop program's own
// game loop, on placeholder-sized art: every piece has to be taken as it
// passes and land in its bin, and the level has to end on the level map.
#include <algorithm>
#include <string>
#include <vector>

#include "levels/LevelTestFixture.h"
#include "levels/recycling/GarbageShorting.h"
#include "platform/GameLoop.h"
#include "platform/InputScript.h"
#include "popups/RingAlertExtra.h"

namespace levels_test {
namespace {

// In the end-to-end script the sorting scene is built at this game time; the
// events from then on are the scene's own.
constexpr double kSortingSceneStart = 22.18;

class SortingLevelReplayTest : public LevelTest {
protected:
    void TearDown() override {
        if (level_) level_->release();
        LevelTest::TearDown();
    }

    bool levelCompleteShown() const { return hasPopup(level_, ExtraLevelComplete); }

    GarbageShorting* level_ = nullptr;
};

TEST_F(SortingLevelReplayTest, ScriptSortsEveryPieceAsItPassesAndEndsOnTheLevelMap) {
    // Every picture at the placeholder tool's sizes.
    writeAsset("placeholder-size.txt", "100");
    for (const char* belt : {"sorting_belt1.png", "sorting_belt2.png", "sorting_belt3.png"})
        writeImage(belt, 1024, 220);
    writeImage("sorting_bg.png", 1024, 768);
    writeImage("level_complted.png", 474, 340);  // Done sits inside it
    writeSounds(std::vector<const char*>{"throw.mp3"});
    engine::UserDefault::getInstance()->setBoolForKey("isSound", true);

    std::vector<platform::InputEvent> events = scriptPart("garbage_sorting.input", kSortingSceneStart);
    ASSERT_FALSE(events.empty());

    // As the router enters the level.
    LevelNumber = 5;
    indexScene = 1;
    engine::Scene* scene = GarbageShorting::createScene();
    level_ = dynamic_cast<GarbageShorting*>(scene->getChildren().front());
    ASSERT_NE(level_, nullptr);
    level_->retain();
    engine::Director::getInstance()->runWithScene(scene);

    // Frame of each drop (sortedCount going up), and of the level-complete pop-up.
    std::vector<uint64_t> dropFrames;
    int sorted = 0;
    uint64_t completeFrame = 0;
    platform::GameLoop::Hooks hooks;
    hooks.print = [](const std::string&) {};
    hooks.beforeStep = [&](uint64_t frame) {
        if (level_->getSortedCount() > sorted) {
            sorted = level_->getSortedCount();
            if (sorted > 1) dropFrames.push_back(frame);
        }
        if (!completeFrame && levelCompleteShown()) completeFrame = frame;
    };
    platform::GameLoop loop(hooks);
    loop.setScript(events);
    loop.setFrameLimit(platform::GameLoop::frameAt(events.back().time + 3.0));
    loop.run();

    EXPECT_EQ(loop.replayed(), events.size());
    ASSERT_EQ(dropFrames.size(), static_cast<size_t>(GarbageShorting::kItemCount)) << "one drop per piece";
    // Each piece lands from the drag that takes it, within its three moves.
    std::vector<uint64_t> downFrames;
    for (const platform::InputEvent& e : events)
        if (e.kind == platform::InputEvent::Kind::Down) downFrames.push_back(platform::GameLoop::frameAt(e.time));
    ASSERT_GE(downFrames.size(), dropFrames.size());
    for (size_t n = 0; n < dropFrames.size(); ++n) {
        EXPECT_GT(dropFrames[n], downFrames[n]) << n;
        EXPECT_LE(dropFrames[n], downFrames[n] + frames(0.15) + 2) << n;
    }
    for (int bin = 1; bin <= 4; ++bin) EXPECT_EQ(level_->getBinDrops(bin), GarbageShorting::binTotal(bin)) << bin;
    EXPECT_NEAR(double(completeFrame - dropFrames.back()), 120.0, 2.0);
    EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey("Played_Level_5"));
    // Done was tapped: the level map.
    EXPECT_EQ(LevelNumber, 0);
    EXPECT_NE(shownScene(), scene);
}

}  // namespace
}  // namespace levels_test
