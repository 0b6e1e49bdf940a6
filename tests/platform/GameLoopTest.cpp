/*
 * Runs GameLoop against the director and compares the frames it counted, why it ended and what the
 * scene or the hooks recorded. A test fills the hooks it needs, builds the loop, adds limits,
 * captures or input, and then calls run(), which gives 0 for a good end and 1 when a capture
 * failed. Without a realClock hook each pass runs one step, so a time maps to a frame at sixty a
 * second; with one, the steps follow the elapsed time. Hooks number steps from 0, while the
 * director counts its running frame from 1.
 */
#include "platform/GameLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene/Director.h"
#include "engine/input/EventListenerKeyboard.h"
#include "engine/input/EventListenerTouchAllAtOnce.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/input/Touch.h"
#include "platform/MonkeyInput.h"
#include "support/TestClock.h"

namespace {

using platform::GameLoop;
using platform::InputEvent;
using Kind = InputEvent::Kind;

struct Seen {
    // 'd', 'm' and 'u' are a touch going down, moving and lifting; 'k' is a key release, which has
    // no position and stores zeros.
    char what;
    uint64_t frame;
    float x, y;  // GL space
};

// A running scene whose layer writes down every touch and key release with the frame it came in.
class RecordingTest : public testing_support::DirectorTest {
protected:
    // MonkeyRunsAreRepeatable calls this again in mid-test after resetting the director, so it has
    // to build the scene and both listeners from nothing. It does not empty seen_.
    void SetUp() override {
        DirectorTest::SetUp();
        auto* director = engine::Director::getInstance();
        scene_ = engine::Scene::create();
        auto* layer = engine::Layer::create();
        scene_->addChild(layer);
        auto* touches = engine::EventListenerTouchAllAtOnce::create();
        auto note = [this](char what) {
            return [this, what](const std::vector<engine::Touch*>& t, engine::Event*) {
                auto p = t.front()->getLocation();
                seen_.push_back({what, engine::Director::getInstance()->getTotalFrames(), p.x, p.y});
            };
        };
        touches->onTouchesBegan = note('d');
        touches->onTouchesMoved = note('m');
        touches->onTouchesEnded = note('u');
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, layer);
        auto* keys = engine::EventListenerKeyboard::create();
        keys->onKeyReleased = [this](engine::KeyCode, engine::Event*) {
            seen_.push_back({'k', engine::Director::getInstance()->getTotalFrames(), 0, 0});
        };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, layer);
        director->runWithScene(scene_);
    }

    engine::Scene* scene_ = nullptr;
    std::vector<Seen> seen_;
};

using GameLoopTest = RecordingTest;

TEST_F(GameLoopTest, HeadlessRunsExactlyTheFrameLimitAndAdvancesGameTime) {
    GameLoop loop({});
    loop.setFrameLimit(150);
    EXPECT_EQ(loop.run(), 0);
    EXPECT_EQ(loop.frames(), 150u);
    EXPECT_EQ(loop.end(), GameLoop::End::FrameLimit);
    // 150 steps of 1/60 s make 2.5 s; the tolerance takes up the rounding of the summed steps.
    EXPECT_NEAR(engine::Director::getInstance()->getGameTime(), 2.5, 1e-3);
}

TEST_F(GameLoopTest, TheGameEndingStopsTheLoop) {
    GameLoop::Hooks hooks;
    hooks.beforeStep = [](uint64_t frame) {
        if (frame == 30) engine::Director::getInstance()->end();
    };
    GameLoop loop(hooks);
    loop.setFrameLimit(600);
    EXPECT_EQ(loop.run(), 0);
    EXPECT_EQ(loop.end(), GameLoop::End::GameEnded);
    // The game ends in step 30. The small margin lets the loop finish the step under way, yet
    // stays far from the limit of 600.
    EXPECT_LE(loop.frames(), 32u);
}

// Times become steps at sixty a second: 0.5 s is step 30, 0.6 s is 36, 1.0 s is 60 and 1.5 s is
// 90. Script positions count y from the top, so a touch at 200 is seen at h - 200. The key event
// is noted once, because only releases are recorded.
TEST_F(GameLoopTest, ScriptedEventsArriveInTheFrameOfTheirTime) {
    GameLoop loop({});
    loop.setScript({{0.5, Kind::Down, 100, 200}, {0.6, Kind::Move, 110, 210}, {1.0, Kind::Up, 120, 220},
                    {1.5, Kind::Key, 0, 0}});
    loop.setFrameLimit(120);
    ASSERT_EQ(loop.run(), 0);
    // The comparison below indexes four entries, so a wrong count has to stop the test here.
    ASSERT_EQ(seen_.size(), 4u);
    const float h = engine::Director::getInstance()->getVisibleSize().height;
    const struct {
        char what;
        uint64_t frame;
        float x, y;
    } expected[] = {{'d', 30, 100, h - 200}, {'m', 36, 110, h - 210}, {'u', 60, 120, h - 220}, {'k', 90, 0, 0}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(seen_[i].what, expected[i].what);
        // The director counts the frame it is running from 1: step 30 (from 0) is its frame 31.
        EXPECT_EQ(seen_[i].frame, expected[i].frame + 1) << i;
        EXPECT_FLOAT_EQ(seen_[i].x, expected[i].x);
        EXPECT_FLOAT_EQ(seen_[i].y, expected[i].y);
    }
}

TEST_F(GameLoopTest, ScreenshotsAndDumpsComeDueAtTheirFrame) {
    std::vector<std::pair<std::string, uint64_t>> shots;
    std::string printed;
    // The hooks are filled before the loop exists, so they capture this variable by reference and
    // it is set once the loop is built.
    GameLoop* current = nullptr;
    GameLoop::Hooks hooks;
    hooks.screenshot = [&](const std::string& file) {
        shots.push_back({file, current->frames()});
        return true;
    };
    hooks.print = [&](const std::string& text) { printed += text; };
    GameLoop loop(hooks);
    current = &loop;
    auto* sprite = engine::Sprite::create("dump_me.png");
    sprite->setTag(77);
    sprite->setPosition(10, 20);
    scene_->addChild(sprite, 3);
    // Added out of time order on purpose; the pictures must still come by time. Time 0.0 has no
    // finished step to show, so its picture is taken after the first one, with frames() at 1.
    loop.addScreenshot(1.0, "one.png");
    loop.addScreenshot(0.0, "zero.png");
    loop.addSceneDump(0.5);
    loop.setFrameLimit(60);
    EXPECT_EQ(loop.run(), 0);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0], (std::pair<std::string, uint64_t>{"zero.png", 1}));
    EXPECT_EQ(shots[1], (std::pair<std::string, uint64_t>{"one.png", 60}));
    // The output is matched in pieces, because the rest of the scene and layer lines is not fixed
    // here. The indented sprite line must repeat the position, tag and z order given above.
    EXPECT_NE(printed.find("scene at 0.500 s (frame 30):\nScene "), std::string::npos) << printed;
    EXPECT_NE(printed.find("\n  Layer "), std::string::npos) << printed;
    EXPECT_NE(printed.find("\n  Sprite \"dump_me.png\" pos=(10,20) scale=(1,1) rot=0 visible=1 opacity=255 "
                           "tag=77 z=3\n"),
              std::string::npos)
        << printed;
}

// A run fails in two ways: the hook reports that it could not write the picture, or the frame
// limit comes before the picture is due. In the second case the hook would succeed but is not
// reached, as 5.0 s is frame 300 and the run stops at 60.
TEST_F(GameLoopTest, ACaptureThatCannotBeMadeFailsTheRun) {
    {
        GameLoop::Hooks hooks;
        hooks.screenshot = [](const std::string&) { return false; };
        GameLoop loop(hooks);
        loop.addScreenshot(0.1, "x.png");
        loop.setFrameLimit(10);
        EXPECT_EQ(loop.run(), 1);
    }
    {
        GameLoop::Hooks hooks;
        hooks.screenshot = [](const std::string&) { return true; };
        hooks.print = [](const std::string&) {};
        GameLoop loop(hooks);
        loop.addScreenshot(5.0, "late.png");  // after the run's end
        loop.setFrameLimit(60);
        EXPECT_EQ(loop.run(), 1);
    }
}

TEST_F(GameLoopTest, WithARealClockStepsFollowTheClockAtMostFiveAFrame) {
    double now = 0.0;
    std::vector<uint64_t> framesAtPresent;
    const double advances[] = {1.0 / 60, 1.0 / 30, 0.004, 0.004, 0.009, 2.0, 1.0 / 60};
    size_t polls = 0;
    GameLoop* current = nullptr;
    GameLoop::Hooks hooks;
    hooks.realClock = [&] { return now; };
    // Fake time moves only here, one entry for each pass of the loop. When the entries run out the
    // hook answers false, which the loop takes as the window being closed.
    hooks.pollEvents = [&] {
        if (polls == std::size(advances)) return false;
        now += advances[polls++];
        return true;
    };
    hooks.present = [&] { framesAtPresent.push_back(current->frames()); };
    // Does not move the fake clock, so waiting cannot add steps.
    hooks.wait = [](double) {};
    GameLoop loop(hooks);
    current = &loop;
    EXPECT_EQ(loop.run(), 0);
    // Seven polls give only five presents: the two passes of 0.004 s complete no step, and nothing
    // is presented for them.
    EXPECT_EQ(loop.end(), GameLoop::End::WindowClosed);
    // 1, then 2 more, then 0.017 s over three polls = 1 more, then a stall capped at 5, then 1.
    EXPECT_EQ(framesAtPresent, (std::vector<uint64_t>{1, 3, 4, 9, 10}));
}

// The picture at 100 s is still pending when the tenth poll says stop. Unlike reaching the frame
// limit with a picture outstanding, this must return 0. The nine polls before it ran one step
// each.
TEST_F(GameLoopTest, ClosingTheWindowIsACleanEndEvenWithCapturesPending) {
    GameLoop::Hooks hooks;
    int polls = 0;
    hooks.pollEvents = [&] { return ++polls < 10; };
    GameLoop loop(hooks);
    loop.addScreenshot(100.0, "never.png");
    EXPECT_EQ(loop.run(), 0);
    EXPECT_EQ(loop.end(), GameLoop::End::WindowClosed);
    EXPECT_EQ(loop.frames(), 9u);
}

TEST_F(GameLoopTest, MonkeyRunsAreRepeatable) {
    auto runOnce = [this](uint64_t seed) {
        // The trace holds the director's frame numbers, so two runs can match only if each starts
        // from a fresh director and scene.
        engine::Director::getInstance()->reset();
        SetUp();
        // The loop is given just a pointer, so the monkey is declared first and outlives it.
        platform::MonkeyInput monkey(seed, 1024, 768);
        GameLoop loop({});
        loop.setMonkey(&monkey);
        loop.setFrameLimit(600);
        loop.run();
        std::string trace;
        for (const Seen& s : seen_)
            trace += std::string(1, s.what) + std::to_string(s.frame) + ":" + std::to_string(s.x) + "," +
                     std::to_string(s.y) + " ";
        // Without this the next trace would begin with the touches of this run.
        seen_.clear();
        return trace;
    };
    const std::string first = runOnce(5);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, runOnce(5));
    EXPECT_NE(first, runOnce(6));
}

// With unseen frames skipped, only frames 1, 30 and 60 are drawn for four pictures; otherwise all
// 120 are. Either way a picture must show the frame of its own time, and drawing must be enabled
// again afterwards.
TEST_F(GameLoopTest, SkippingUnseenFramesStillDrawsEachScreenshotAtItsTime) {
    auto* director = engine::Director::getInstance();
    for (bool seenOnly : {true, false}) {
        std::vector<uint64_t> drawn, shotOf;
        director->setDrawFunction([&](engine::Scene*) { drawn.push_back(director->getTotalFrames()); });
        GameLoop::Hooks hooks;
        hooks.screenshot = [&](const std::string&) {
            // The last frame drawn is the one a picture taken now would show.
            shotOf.push_back(drawn.empty() ? 0 : drawn.back());
            return true;
        };
        GameLoop loop(hooks);
        loop.setDrawSeenFramesOnly(seenOnly);
        // The second pass goes on with the same director, whose count does not return to 0, so
        // expected frames are relative to this.
        const uint64_t start = director->getTotalFrames();
        loop.addScreenshot(0.5, "a.png");
        loop.addScreenshot(1.0, "b.png");
        loop.addScreenshot(1.0, "c.png");  // two pictures of one frame: one drawing
        loop.addScreenshot(0.0, "first.png");
        loop.setFrameLimit(120);
        EXPECT_EQ(loop.run(), 0);
        // Each picture shows the frame of its time (the director counts on from `start`).
        std::vector<uint64_t> want{start + 1, start + 30, start + 60, start + 60};
        // Only which frames were pictured matters here, not the order of the hook calls.
        std::sort(shotOf.begin(), shotOf.end());
        EXPECT_EQ(shotOf, want) << "seen only: " << seenOnly;
        EXPECT_EQ(drawn.size(), seenOnly ? 3u : 120u);
        EXPECT_TRUE(director->isDrawingEnabled()) << "drawing left off after the run";
    }
}

// The hook agrees to the first two restarts and refuses the third, so restarts() is 2 although it
// was called three times. Step numbers run on across restarts, which puts the ends at 49, 99 and
// 149 and the total at 150.
TEST_F(GameLoopTest, AnEndedGameIsRestartedWhileTheHookSaysSo) {
    auto* director = engine::Director::getInstance();
    int restarts = 0;
    std::vector<uint64_t> endedAt;
    GameLoop* current = nullptr;
    GameLoop::Hooks hooks;
    hooks.beforeStep = [&](uint64_t frame) {
        if (frame % 50 == 49) {
            endedAt.push_back(frame);
            director->end();
        }
    };
    hooks.restartGame = [&] {
        // An ended director has to be reset and given a new scene before the hook returns, or the
        // loop would have no game to go on with.
        director->reset();
        director->runWithScene(engine::Scene::create());
        return ++restarts < 3;
    };
    GameLoop loop(hooks);
    current = &loop;
    loop.setFrameLimit(1000);
    EXPECT_EQ(loop.run(), 0);
    EXPECT_EQ(loop.end(), GameLoop::End::GameEnded);
    EXPECT_EQ(loop.restarts(), 2u);
    EXPECT_EQ(current->frames(), 150u);  // the third end is the run's
    EXPECT_EQ(endedAt, (std::vector<uint64_t>{49, 99, 149}));
}

// Times round up to a whole frame: 0.51 s is 30.6 steps and gives 31. The two functions differ
// only at 0.0, where frameAt() answers 1, the first finished frame, and frameBefore() answers 0.
// Times that fit no frame number, and NaN, give the largest value.
TEST(GameLoopTiming, FrameNumbersForTimes) {
    constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();
    const struct {
        double seconds;
        uint64_t at, before;
    } cases[] = {
        {0.0, 1, 0}, {1.0 / 60, 1, 1}, {0.5, 30, 30}, {0.51, 31, 31}, {1.0, 60, 60}, {2.0, 120, 120},
        // Past any run: never due, not wrapped round to the first frame.
        {1e300, kNever, kNever}, {std::nan(""), kNever, kNever},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GameLoop::frameAt(c.seconds), c.at) << c.seconds;
        EXPECT_EQ(GameLoop::frameBefore(c.seconds), c.before) << c.seconds;
    }
}

}  // namespace
