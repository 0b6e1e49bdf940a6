// The house part of the end-to-end input script (tests/e2e/main_road.input)
// replayed against the house scene through the desktop program's own game
// loop, on placeholder-sized art: it has to take the level from the story's
// close through every stage to the level-complete pop-up and the level map.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/scene/Sprite.h"
#include "levels/cleaning/HouseCleaning.h"
#include "levels/LevelTestFixture.h"
#include "platform/GameLoop.h"
#include "platform/InputScript.h"
#include "popups/RingAlertExtra.h"

namespace levels_test {
namespace {

// In the end-to-end script the house scene is built at this game time; the
// events from then on are the house's own.
constexpr double kHouseSceneStart = 21.7;

class HouseLevelReplayTest : public LevelTest {
protected:
    void TearDown() override {
        if (house_) house_->release();
        LevelTest::TearDown();
    }

    bool levelCompleteShown() const { return hasPopup(house_, ExtraLevelComplete); }

    HouseCleaning* house_ = nullptr;
};

TEST_F(HouseLevelReplayTest, ScriptPlaysTheHouseFromTheStoryToTheLevelMap) {
    // Every picture the size the placeholder tool gives the house's pictures.
    writeAsset("placeholder-size.txt", "100");
    writeImage("level_complted.png", 474, 340);  // as the placeholder tool makes it: Done sits inside it
    engine::UserDefault::getInstance()->setBoolForKey("isSound", true);

    std::vector<platform::InputEvent> events = scriptPart("main_road.input", kHouseSceneStart);
    ASSERT_FALSE(events.empty());

    // As the router enters the level.
    LevelNumber = 1;
    indexScene = 1;
    engine::Scene* scene = HouseCleaning::createScene();
    house_ = dynamic_cast<HouseCleaning*>(scene->getChildren().front());
    ASSERT_NE(house_, nullptr);
    house_->retain();
    engine::Director::getInstance()->runWithScene(scene);

    // Frame of each stage change, and of the level-complete pop-up.
    std::vector<uint64_t> stageFrames(10, 0);
    uint64_t completeFrame = 0;
    platform::GameLoop::Hooks hooks;
    hooks.print = [](const std::string&) {};
    hooks.beforeStep = [&](uint64_t frame) {
        const int stage = house_->getTaskStage();
        if (stage > 0 && !stageFrames[stage]) stageFrames[stage] = frame;
        if (!completeFrame && levelCompleteShown()) completeFrame = frame;
    };
    platform::GameLoop loop(hooks);
    loop.setScript(events);
    loop.setFrameLimit(platform::GameLoop::frameAt(events.back().time + 3.0));
    loop.run();

    EXPECT_EQ(loop.replayed(), events.size());
    for (int stage = 1; stage <= 9; ++stage) {
        SCOPED_TRACE(stage);
        EXPECT_GT(stageFrames[stage], stageFrames[stage - 1]) << "stages come in order";
    }
    for (engine::Sprite* item : house_->getRoomItems()) EXPECT_EQ(item->getTag(), HouseCleaning::kDoneTag);
    EXPECT_GT(completeFrame, stageFrames[9]);
    EXPECT_LT(completeFrame, platform::GameLoop::frameBefore(events.back().time));
    EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey("Played_Level_1"));
    // Done was tapped: the level map.
    EXPECT_EQ(LevelNumber, 0);
    EXPECT_NE(shownScene(), scene);
}

}  // namespace
}  // namespace levels_test
