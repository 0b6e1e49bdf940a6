// The water part of the end-to-end input script (tests/e2e/water_level.input)
// replayed against the water scene through the desktop program's own game
// loop, on placeholder-sized art: it has to take the level from the story's
// close through the netting, the tap, the truck and its door to the
// level-complete pop-up and the level map.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scene/Sprite.h"
#include "levels/cleaning/WaterCleaning.h"
#include "levels/LevelTestFixture.h"
#include "platform/GameLoop.h"
#include "platform/InputScript.h"
#include "popups/RingAlertExtra.h"

namespace levels_test {
namespace {

// In the end-to-end script the water scene is built at this game time; the
// events from then on are the water's own.
constexpr double kWaterSceneStart = 21.7;

class WaterLevelReplayTest : public LevelTest {
protected:
    void TearDown() override {
        if (water_) water_->release();
        LevelTest::TearDown();
    }

    /// The pictures at the sizes the placeholder tool gives them: 100 x 100 unless the
    /// scene's own size table says otherwise.
    void writePlaceholderArt() {
        writeAsset("placeholder-size.txt", "100");
        writeImage("level_complted.png", 474, 340);  // as the tool makes it: Done sits inside it
        std::ifstream table(std::string(PELLOWICK_SOURCE_DIR) + "/tools/placeholder-sizes/WaterCleaning.txt");
        ASSERT_TRUE(table.good());
        std::string line;
        while (std::getline(table, line)) {
            std::istringstream words(line.substr(0, line.find('#')));
            std::string kind, name, size;
            if (!(words >> kind >> name >> size) || kind != "size") continue;
            const size_t x = size.find('x');
            writeImage(name, std::stoi(size.substr(0, x)), std::stoi(size.substr(x + 1)));
        }
    }

    int levelCompletePopups() const {
        int n = 0;
        for (engine::Node* child : water_->getChildren())
            if (auto* alert = dynamic_cast<RingAlertExtra*>(child); alert && alert->getMode() == ExtraLevelComplete) ++n;
        return n;
    }

    WaterCleaning* water_ = nullptr;
};

TEST_F(WaterLevelReplayTest, ScriptPlaysTheWaterFromTheStoryToTheLevelMap) {
    writePlaceholderArt();
    for (const char* p : {"cloth_stars.plist", "full_clean.plist"}) writeParticle(p);
    writeSounds(std::initializer_list<const char*>{"Running_Water.mp3", "handle_chair.mp3"});
    engine::UserDefault::getInstance()->setBoolForKey("isSound", true);

    std::vector<platform::InputEvent> events = scriptPart("water_level.input", kWaterSceneStart);
    ASSERT_FALSE(events.empty());

    // As the router enters the level.
    LevelNumber = 2;
    indexScene = 1;
    engine::Scene* scene = WaterCleaning::createScene();
    water_ = dynamic_cast<WaterCleaning*>(scene->getChildren().front());
    ASSERT_NE(water_, nullptr);
    water_->retain();
    engine::Director::getInstance()->runWithScene(scene);

    // Frames of the milestones, in the order a child reaches them.
    enum Milestone { Started, StageChanged, TapTurned, Parked, DoorOpened, Completed, Count };
    std::vector<uint64_t> at(Count, 0);
    int mostPopups = 0;
    platform::GameLoop::Hooks hooks;
    hooks.print = [](const std::string&) {};
    hooks.beforeStep = [&](uint64_t frame) {
        const WaterCleaning::Pond& p = water_->pond();
        const bool reached[Count] = {water_->hasStarted(), water_->getTaskStage() == 1, p.tap->getTag() == 1,
                                     water_->isTruckParked(), p.door->getTag() == 1, levelCompletePopups() > 0};
        for (int m = 0; m < Count; ++m)
            if (reached[m] && !at[m]) at[m] = frame;
        if (levelCompletePopups() > mostPopups) mostPopups = levelCompletePopups();
    };
    platform::GameLoop loop(hooks);
    loop.setScript(events);
    loop.setFrameLimit(platform::GameLoop::frameAt(events.back().time + 3.0));
    loop.run();

    EXPECT_EQ(loop.replayed(), events.size());
    EXPECT_GT(at[Started], 0u);
    EXPECT_LT(at[Started], platform::GameLoop::frameBefore(events.front().time)) << "the story closes before the netting";
    for (int m = StageChanged; m < Count; ++m) {
        SCOPED_TRACE(m);
        EXPECT_GT(at[m], at[m - 1]) << "milestones come in order";
    }
    for (int i = 0; i < WaterCleaning::kPieceCount; ++i) EXPECT_EQ(water_->piece(i)->getTag(), WaterCleaning::kBinnedTag);
    EXPECT_EQ(mostPopups, 1);
    EXPECT_LT(at[Completed], platform::GameLoop::frameBefore(events.back().time));
    EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey("Played_Level_2"));
    // Done was tapped: the level map.
    EXPECT_EQ(LevelNumber, 0);
    EXPECT_NE(shownScene(), scene);
}

}  // namespace
}  // namespace levels_test
