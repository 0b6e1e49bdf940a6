// The level 6 part of the end-to-end input script (tests/e2e/fertilizer.input)
// replayed through the desktop program's own game loop, on the placeholder
// art, against each scene alone: the compost scene from the story's close
// through the feeding and the cranking into the field, and the field through
// its six tool steps and the day and night to the level-complete pop-up and
// the level map.
#include <string>
#include <vector>

#include "levels/recycling/FertilizerTestFixture.h"
#include "platform/GameLoop.h"
#include "platform/InputScript.h"

namespace levels_test {
namespace {

// In the end-to-end script the compost scene is built at this game time, and
// the field scene at the second; the events between are each scene's own.
constexpr double kCompostSceneStart = 22.7;
constexpr double kFieldSceneStart = 49.9;

class FertilizerLevelReplayTest : public FertilizerTest {
protected:
    void TearDown() override {
        if (field_) field_->release();
        FertilizerTest::TearDown();
    }

    /// The script's events from `from` to `to`, their times made relative to `from`.
    static std::vector<platform::InputEvent> eventsBetween(double from, double to) {
        return scriptPart("fertilizer.input", from, to);
    }

    Fertilizer_making2* field_ = nullptr;
};

TEST_F(FertilizerLevelReplayTest, ScriptPlaysTheLevelFromTheStoryIntoTheField) {
    const std::vector<platform::InputEvent> events = eventsBetween(kCompostSceneStart, kFieldSceneStart);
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

TEST_F(FertilizerLevelReplayTest, ScriptPlaysTheFieldToTheLevelMap) {
    const std::vector<platform::InputEvent> events = eventsBetween(kFieldSceneStart, 1e9);
    ASSERT_FALSE(events.empty());

    // As the compost scene hands over.
    freshDirector(engine::Size(1024, 768));
    engine::Scene* scene = Fertilizer_making2::createScene();
    field_ = dynamic_cast<Fertilizer_making2*>(scene->getChildren().front());
    ASSERT_NE(field_, nullptr);
    field_->retain();
    engine::Director::getInstance()->runWithScene(scene);

    std::vector<uint64_t> stepFrames(8, 0);
    uint64_t completeFrame = 0;
    platform::GameLoop::Hooks hooks;
    hooks.print = [](const std::string&) {};
    hooks.beforeStep = [&](uint64_t frame) {
        const int step = field_->getToolStep();
        if (step >= 1 && step <= 7 && !stepFrames[step]) stepFrames[step] = frame;
        for (engine::Node* child : field_->getChildren())
            if (auto* alert = dynamic_cast<RingAlertExtra*>(child);
                alert && alert->getMode() == ExtraLevelComplete && !completeFrame)
                completeFrame = frame;
    };
    platform::GameLoop loop(hooks);
    loop.setScript(events);
    loop.setFrameLimit(platform::GameLoop::frameAt(events.back().time + 3.0));
    loop.run();

    EXPECT_EQ(loop.replayed(), events.size());
    for (int step = 2; step <= 7; ++step) {
        SCOPED_TRACE(step);
        EXPECT_GT(stepFrames[step], stepFrames[step - 1]) << "steps come in order";
    }
    EXPECT_NEAR(static_cast<double>(completeFrame - stepFrames[7]), frames(56.0), 2);
    EXPECT_LT(completeFrame, platform::GameLoop::frameBefore(events.back().time));
    EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey("Played_Level_6"));
    // Done was tapped: the level map.
    EXPECT_EQ(LevelNumber, 0);
    EXPECT_NE(shownScene(), scene);
}

}  // namespace
}  // namespace levels_test
