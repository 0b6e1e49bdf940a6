// The level part of the end-to-end input script (tests/e2e/plastic_level.input)
// replayed against the plastic level's three scenes through the desktop
// program's own game loop and its host stand-in (which grants a rewarded video
// 1 s after it is asked for), on placeholder-sized art: every tap and drag has
// to land while its scene takes touches, bottle 1 has to be unlocked by the
// video and chosen, and the third bottle has to end the level on the level map.
#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "levels/LevelTestFixture.h"
#include "levels/recycling/PlasticHiting.h"
#include "levels/recycling/PlasticItemMaking.h"
#include "levels/recycling/PlasticRecycle.h"
#include "platform/GameLoop.h"
#include "platform/HostActivity.h"
#include "platform/InputScript.h"
#include "popups/RingAlertExtra.h"

namespace levels_test {
namespace {

// In the end-to-end script the shredder scene is built at this game time; the
// events from then on are the level's own.
constexpr double kSceneStart = 22.18;

using platform::GameLoop;
using platform::InputEvent;

class PlasticLevelReplayTest : public LevelTest {
protected:
    void TearDown() override {
        host_.reset();
        LevelTest::TearDown();
    }

    /// The pictures as the placeholder tool makes them: its plastic table, the pop-ups'
    /// and the story's role sizes, 100 x 100 for the rest.
    void writePlaceholderArt() {
        writeAsset("placeholder-size.txt", "100");
        std::ifstream table(std::string(PELLOWICK_SOURCE_DIR) + "/tools/placeholder-sizes/plastic.txt");
        ASSERT_TRUE(table) << "no placeholder size table for the plastic level";
        std::string line;
        while (std::getline(table, line)) {
            std::istringstream words(line.substr(0, line.find('#')));
            std::string kind, name, size;
            if (!(words >> kind >> name >> size) || kind != "size") continue;
            const size_t x = size.find('x');
            writeImage(name, std::stoi(size.substr(0, x)), std::stoi(size.substr(x + 1)));
        }
        writeImage("level_complted.png", 474, 340);  // Done sits inside it
        writeImage("black_screen.png", 1024, 768);
        for (const char* big : {"story7.png", "story7_1.png", "story_boy1.png", "story_boy2.png", "story_girl1.png",
                                "story_girl2.png", "Alert_video_ad.png"})
            writeImage(big, 640, 440);
    }

    std::unique_ptr<platform::HostActivity> host_;
};

/// The level layer of the scene shown (or faded to); null between levels.
LevelScene* shownLevel() {
    engine::Scene* scene = shownScene();
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren())
        if (auto* level = dynamic_cast<LevelScene*>(child)) return level;
    return nullptr;
}

int popupsOpen(const LevelScene* level, int mode) {
    int n = 0;
    for (engine::Node* child : level->getChildren())
        if (auto* alert = dynamic_cast<RingAlertExtra*>(child); alert && alert->getMode() == mode) ++n;
    return n;
}

/// What one frame of the replay saw.
struct Seen {
    std::string scene;  ///< class of the level layer shown, "" for none
    bool touches = false;
    bool popup = false;  ///< a video offer or the level-complete pop-up is open
    int switchesUsed = 0;  ///< shredder switches tapped since they were armed
};

TEST_F(PlasticLevelReplayTest, ScriptPlaysTheThreeScenesThroughTheVideoOfferToTheLevelMap) {
    writePlaceholderArt();
    for (const char* p : {"successSparkle_small.plist", "full_clean.plist"}) writeParticle(p);
    writeSounds(std::vector<const char*>{"pour1.mp3"});
    engine::UserDefault::getInstance()->setBoolForKey("isSound", true);
    // The desktop program's host: a rewarded video is granted 1 s after it is asked for.
    host_ = std::make_unique<platform::HostActivity>(platform::HostActivity::Settings{});
    host_->install();

    std::vector<InputEvent> events = scriptPart("plastic_level.input", kSceneStart);
    ASSERT_FALSE(events.empty());

    // As the router enters the level.
    LevelNumber = 7;
    indexScene = 1;
    engine::Scene* first = PlasticRecycle::createScene();
    engine::Director::getInstance()->runWithScene(first);

    std::vector<Seen> seen;
    // When each machine was started, and stopped (the scene on its way out).
    uint64_t shredderOn = 0, shredderOff = 0, melterOn = 0, melterOff = 0;
    uint64_t offerOpened = 0, granted = 0, badgeHidden = 0, chosen = 0, completeFrame = 0;
    int offersOpened = 0, mostOffers = 0, chosenBottle = 0;
    std::vector<uint64_t> madeFrames;
    GameLoop::Hooks hooks;
    hooks.print = [](const std::string&) {};
    hooks.beforeStep = [&](uint64_t frame) {
        host_->onFrame(frame);
        LevelScene* level = shownLevel();
        Seen now;
        if (level) {
            now.scene = level->className();
            now.touches = level->isTouchEnabled();
            const int offers = popupsOpen(level, ExtraVideoOffer);
            now.popup = offers > 0 || popupsOpen(level, ExtraLevelComplete) > 0;
            if (offers > 0 && (seen.empty() || !seen.back().popup)) ++offersOpened;
            mostOffers = std::max(mostOffers, offers);
            if (!offerOpened && offers > 0) offerOpened = frame;
            if (!completeFrame && popupsOpen(level, ExtraLevelComplete) > 0) completeFrame = frame;
        }
        if (auto* shredder = dynamic_cast<PlasticRecycle*>(level)) {
            if (!shredderOn && shredder->isMachineOn()) shredderOn = frame;
            if (shredderOn && !shredderOff && shredder->isCompletionBegun()) shredderOff = frame;
            for (const engine::Sprite* s : shredder->parts().switches)
                now.switchesUsed += s->getTag() == PlasticScene::kUsedTag;
        }
        if (auto* melter = dynamic_cast<PlasticHiting*>(level)) {
            if (!melterOn && melter->isMachineOn()) melterOn = frame;
            if (melterOn && !melterOff && melter->isCompletionBegun()) melterOff = frame;
        }
        if (auto* moulding = dynamic_cast<PlasticItemMaking*>(level)) {
            if (!granted && engine::UserDefault::getInstance()->getBoolForKey("V4VC_PlayVideo1")) granted = frame;
            if (!badgeHidden && !moulding->parts().videoBadges[0]->isVisible()) badgeHidden = frame;
            if (!chosen && moulding->parts().selection->getTag() == PlasticItemMaking::kChosenTag) {
                chosen = frame;
                chosenBottle = moulding->getChosenBottle();
            }
            if (moulding->getMadeCount() > static_cast<int>(madeFrames.size())) madeFrames.push_back(frame);
        }
        seen.push_back(now);
    };
    GameLoop loop(hooks);
    loop.setScript(events);
    loop.setFrameLimit(GameLoop::frameAt(events.back().time + 3.0));
    loop.run();

    EXPECT_EQ(loop.replayed(), events.size());
    ASSERT_EQ(seen.size(), loop.frames());

    // The scenes come in order, each once, and the level map after them.
    std::vector<std::string> order;
    for (const Seen& s : seen)
        if (order.empty() || order.back() != s.scene) order.push_back(s.scene);
    EXPECT_EQ(order, (std::vector<std::string>{"PlasticRecycle", "PlasticHiting", "PlasticItemMaking", ""}));

    // Every scene touch lands while its scene takes touches and is taken: the touches go
    // off within the tap or drag (a drop on the hopper, a machine's switch, a bottle chosen
    // or offered), or one more of the shredder's three switches is down. Only Yes and Done
    // go to a pop-up.
    int sceneTouches = 0, popupTouches = 0;
    for (const InputEvent& e : events) {
        if (e.kind != InputEvent::Kind::Down) continue;
        const uint64_t at = GameLoop::frameBefore(e.time);
        ASSERT_LT(at + frames(0.2), seen.size());
        SCOPED_TRACE(testing::Message() << "down at " << e.time + kSceneStart << " s, " << seen[at].scene);
        if (seen[at].popup) {
            ++popupTouches;
            continue;
        }
        ++sceneTouches;
        EXPECT_TRUE(seen[at].touches) << "the scene takes no touches";
        bool taken = false;
        for (uint64_t f = at + 1; f <= at + frames(0.2); ++f)
            taken |= !seen[f].touches || seen[f].switchesUsed > seen[at].switchesUsed;
        EXPECT_TRUE(taken) << "the touch hit nothing";
    }
    EXPECT_EQ(popupTouches, 2) << "Yes and Done";
    // The dustbin, six shredder switches, the bowl, two heater taps, two bottle taps, six filler taps.
    EXPECT_EQ(sceneTouches, 1 + 6 + 1 + 2 + 2 + 6);

    EXPECT_GT(shredderOn, 0u);
    EXPECT_GT(shredderOff, shredderOn);
    EXPECT_GT(melterOn, 0u);
    EXPECT_GT(melterOff, melterOn);

    // Bottle 1 opened the offer once; the grant came about 1 s after Yes, hid the badge
    // the next frame, and the second tap chose bottle 1.
    EXPECT_EQ(offersOpened, 1);
    EXPECT_EQ(mostOffers, 1);
    ASSERT_GT(offerOpened, 0u);
    ASSERT_GT(granted, offerOpened);
    EXPECT_LE(badgeHidden, granted + 1);
    EXPECT_GT(chosen, granted);
    EXPECT_EQ(chosenBottle, 1);

    // Three bottles, then the level-complete pop-up 2 s after the third left the belt.
    ASSERT_EQ(madeFrames.size(), static_cast<size_t>(PlasticItemMaking::kCycles));
    EXPECT_GT(madeFrames.front(), chosen);
    EXPECT_NEAR(static_cast<double>(completeFrame) - static_cast<double>(madeFrames.back()), 120.0, 2.0);
    EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey("Played_Level_7"));
    EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey("V4VC_PlayVideo1"));
    // Done was tapped: the level map.
    EXPECT_EQ(LevelNumber, 0);
    EXPECT_EQ(shownLevel(), nullptr);
}

}  // namespace
}  // namespace levels_test
