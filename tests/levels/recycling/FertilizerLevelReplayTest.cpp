// The level 6 part of the end-to-end input script (tests/e2e/fertilizer.input)
// replayed against the compost scene through the desktop program's own game
// loop, on the placeholder art: it has to take the level from the story's
// close through the feeding and the cranking into the field.
#include <string>
#include <vector>

#include "levels/recycling/FertilizerTestFixture.h"
#include "platform/GameLoop.h"
#include "platform/InputScript.h"

namespace levels_test {
namespace {

// In the end-to-end script the compost scene is built at this game time; the
// events from then on are the level's own.
constexpr double kCompostSceneStart = 22.7;

class FertilizerLevelReplayTest : public FertilizerTest {};

TEST_F(FertilizerLevelReplayTest, ScriptPlaysTheLevelFromTheStoryIntoTheField) {
    std::vector<platform::InputEvent> events;
    std::string error;
    ASSERT_TRUE(platform::InputScript::load(std::string(PELLOWICK_SOURCE_DIR) + "/tests/e2e/fertilizer.input",
                                            events, error))
        << error;
    std::erase_if(events, [](const platform::InputEvent& e) { return e.time < kCompostSceneStart; });
    for (platform::InputEvent& e : events) e.time -= kCompostSceneStart;
    ASSERT_FALSE(events.empty());

    Fertilizer_making1* compost = startCompost();
    engine::Scene* compostScene = engine::Director::getInstance()->getRunningScene();

    uint64_t crankFrame = 0, doneFrame = 0, fieldFrame = 0;
    platform::GameLoop::Hooks hooks;
    hooks.print = [](const std::string&) {};
    hooks.beforeStep = [&](uint64_t frame) {
        if (!crankFrame && compost->getTaskStage() == 1) crankFrame = frame;
        if (!doneFrame && compost->getTaskStage() == 2) doneFrame = frame;
        if (!fieldFrame && shownScene() != compostScene) fieldFrame = frame;
    };
    platform::GameLoop loop(hooks);
    loop.setScript(events);
    loop.setFrameLimit(platform::GameLoop::frameAt(events.back().time + 3.0));
    loop.run();

    EXPECT_EQ(loop.replayed(), events.size());
    for (int i = 0; i < Fertilizer_making1::kPieceCount; ++i) EXPECT_EQ(piece(i)->getTag(), Fertilizer_making1::kFedTag);
    EXPECT_GT(crankFrame, 0u);
    EXPECT_GT(doneFrame, crankFrame);
    EXPECT_NEAR(static_cast<double>(fieldFrame - doneFrame), frames(2.0), 3);
    EXPECT_LT(doneFrame, platform::GameLoop::frameBefore(events.back().time));
    EXPECT_NE(shownField(), nullptr) << "the field";
    EXPECT_EQ(LevelNumber, 6);
}

}  // namespace
}  // namespace levels_test
