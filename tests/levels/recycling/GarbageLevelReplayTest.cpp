// The level part of the end-to-end input script (tests/e2e/garbage_truck.input)
// replayed against the truck scene through the desktop program's own game
// loop, on the placeholder art's sizes: it has to take the level from the
// story's close through the six bins to the level-complete pop-up and the map.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scene/Sprite.h"
#include "levels/LevelTestFixture.h"
#include "levels/recycling/GarbageCollecting.h"
#include "platform/GameLoop.h"
#include "platform/InputScript.h"
#include "popups/RingAlertExtra.h"

namespace levels_test {
namespace {

// In the end-to-end script the truck scene is built at this game time; the
// events from then on are the level's own.
constexpr double kSceneStart = 21.6;

class GarbageLevelReplayTest : public LevelTest {
protected:
    void TearDown() override {
        if (level_) level_->release();
        LevelTest::TearDown();
    }

    /// The pictures the placeholder tool sizes for this scene, at those sizes.
    void writeSizedPlaceholders() {
        std::ifstream table(std::string(PELLOWICK_SOURCE_DIR) + "/tools/placeholder-sizes/GarbageCollecting.txt");
        ASSERT_TRUE(table) << "no placeholder size table for the scene";
        std::string line;
        while (std::getline(table, line)) {
            std::istringstream words(line.substr(0, line.find('#')));
            std::string kind, name, size;
            if (!(words >> kind >> name >> size) || kind != "size") continue;
            const size_t x = size.find('x');
            writeImage(name, std::stoi(size.substr(0, x)), std::stoi(size.substr(x + 1)));
        }
    }

    bool levelCompleteShown() const { return hasPopup(level_, ExtraLevelComplete); }

    GarbageCollecting* level_ = nullptr;
};

TEST_F(GarbageLevelReplayTest, ScriptTakesTheSixBinsFromTheStoryToTheLevelMap) {
    // Every other picture the size the placeholder tool gives it.
    writeAsset("placeholder-size.txt", "100");
    writeSizedPlaceholders();
    writeImage("level_complted.png", 474, 340);  // as the placeholder tool makes it: Done sits inside it
    engine::UserDefault::getInstance()->setBoolForKey("isSound", true);

    std::vector<platform::InputEvent> events = scriptPart("garbage_truck.input", kSceneStart);
    ASSERT_FALSE(events.empty());

    // As the router enters the level.
    LevelNumber = 4;
    indexScene = 1;
    engine::Scene* scene = GarbageCollecting::createScene();
    level_ = dynamic_cast<GarbageCollecting*>(scene->getChildren().front());
    ASSERT_NE(level_, nullptr);
    level_->retain();
    engine::Director::getInstance()->runWithScene(scene);

    // Frame at which each bin was taken, and of the level-complete pop-up.
    std::vector<uint64_t> takenFrames(GarbageCollecting::kBinCount, 0);
    uint64_t startFrame = 0, completeFrame = 0;
    platform::GameLoop::Hooks hooks;
    hooks.print = [](const std::string&) {};
    hooks.beforeStep = [&](uint64_t frame) {
        if (!startFrame && level_->hasStarted()) startFrame = frame;
        for (int i = 0; i < GarbageCollecting::kBinCount; ++i)
            if (!takenFrames[i] && level_->street().streetBins[i]->getTag() == GarbageCollecting::kEmptiedTag)
                takenFrames[i] = frame;
        if (!completeFrame && levelCompleteShown()) completeFrame = frame;
    };
    platform::GameLoop loop(hooks);
    loop.setScript(events);
    loop.setFrameLimit(platform::GameLoop::frameAt(events.back().time + 3.0));
    loop.run();

    EXPECT_EQ(loop.replayed(), events.size());
    // The story closes about 8.3 s into the scene, as the script's comments say.
    EXPECT_NEAR(static_cast<double>(startFrame), 8.3 * 60, 12);
    for (int i = 0; i < GarbageCollecting::kBinCount; ++i) {
        SCOPED_TRACE(i);
        ASSERT_GT(takenFrames[i], 0u) << "bin not taken";
        EXPECT_GT(takenFrames[i], i == 0 ? startFrame : takenFrames[i - 1]) << "bins are taken in order";
    }
    EXPECT_GT(completeFrame, takenFrames.back());
    EXPECT_LT(completeFrame, platform::GameLoop::frameBefore(events.back().time));
    EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey("Played_Level_4"));
    // Done was tapped: the level map.
    EXPECT_EQ(LevelNumber, 0);
    EXPECT_NE(shownScene(), scene);
}

}  // namespace
}  // namespace levels_test
