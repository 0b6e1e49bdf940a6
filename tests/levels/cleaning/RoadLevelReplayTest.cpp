// The road part of the end-to-end input script (tests/e2e/road_level.input)
// replayed against the road scene through the desktop program's own game loop,
// on placeholder-sized art: it has to take the level from the story's close
// through all six stages to the level-complete pop-up and the level map.
#include <algorithm>
#include <string>
#include <vector>

#include "levels/cleaning/RoadTestFixture.h"
#include "platform/GameLoop.h"
#include "platform/InputScript.h"

namespace levels_test {
namespace {

// In the end-to-end script the road scene is built at this game time; the
// events from then on are the road's own.
constexpr double kRoadSceneStart = 21.7;

class RoadLevelReplayTest : public RoadTest {};

TEST_F(RoadLevelReplayTest, ScriptPlaysTheRoadFromTheStoryToTheLevelMap) {
    usePlaceholderArt();
    std::vector<platform::InputEvent> events = scriptPart("road_level.input", kRoadSceneStart);
    ASSERT_FALSE(events.empty());

    start();
    // Frame of each stage's arrival, and of the level-complete pop-up.
    std::vector<uint64_t> stageFrames(7, 0);
    uint64_t completeFrame = 0;
    platform::GameLoop::Hooks hooks;
    hooks.print = [](const std::string&) {};
    hooks.beforeStep = [&](uint64_t frame) {
        const int stage = road_->getToolStep();
        if (stage > 0 && stage <= 6 && !stageFrames[stage]) stageFrames[stage] = frame;
        if (!completeFrame && popup(ExtraLevelComplete)) completeFrame = frame;
    };
    platform::GameLoop loop(hooks);
    loop.setScript(events);
    loop.setFrameLimit(platform::GameLoop::frameAt(events.back().time + 3.0));
    loop.run();

    EXPECT_EQ(loop.replayed(), events.size());
    for (int stage = 2; stage <= 6; ++stage) {
        SCOPED_TRACE(stage);
        EXPECT_GT(stageFrames[stage], stageFrames[stage - 1]) << "stages come in order";
    }
    for (const R::Hole& hole : road().holes) EXPECT_EQ(hole.tar->getOpacity(), 0) << "rolled flat";
    EXPECT_GT(completeFrame, stageFrames[6]);
    EXPECT_LT(completeFrame, platform::GameLoop::frameBefore(events.back().time));
    EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey("Played_Level_3"));
    // Done was tapped: the level map.
    EXPECT_EQ(LevelNumber, 0);
    EXPECT_NE(shownScene(), scene_);
}

}  // namespace
}  // namespace levels_test
