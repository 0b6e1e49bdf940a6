/*
 * Drives timers frame by frame and checks how often, in which frame and with what time step they
 * call back. Most tests schedule through a node in a running scene, so the director's clock moves
 * the timers and the node's state can pause them. Others change the timer list from inside a
 * callback, where removals count at once but new timers wait for the next frame. The last test
 * updates a scheduler by hand, with no director.
 */
#include "engine/scene/Scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "support/TestClock.h"

namespace {

using engine::Director;
using engine::Node;
using engine::Scheduler;
using testing_support::kFrame;
using testing_support::runFrames;

class SchedulerTest : public testing_support::DirectorTest {
protected:
    // The scene is running before the node joins it, so timers scheduled on the node start
    // unpaused.
    void SetUp() override {
        DirectorTest::SetUp();
        scene_ = engine::Scene::create();
        Director::getInstance()->runWithScene(scene_);
        node_ = Node::create();
        scene_->addChild(node_);
    }
    uint64_t frame() const { return Director::getInstance()->getTotalFrames(); }

    engine::Scene* scene_ = nullptr;
    Node* node_ = nullptr;
};

TEST_F(SchedulerTest, CallCountsOverTime) {
    constexpr unsigned kForever = Node::REPEAT_FOREVER;
    struct Case {
        const char* title;
        float interval;
        // Counts the calls after the first one: 2 gives three calls and 4 gives five.
        unsigned repeat;
        float delay;
        int frames;
        int calls;
    };
    // A frame is 1/60 s. One frame holds one interval of 0.01 s but three of 0.005 s, and what is
    // left over carries on, so 60 frames give 100 calls at 0.01 s. A delay sets the time of the
    // first call: after 1 s, quarter seconds fall at 1, 1.25, 1.5, 1.75 and 2 s, five calls in 120
    // frames. After half a second, frames 30 to 60 make 31.
    const std::vector<Case> cases = {
        {"every frame", 0, kForever, 0, 60, 60},
        {"every 0.01 s catches up", 0.01f, kForever, 0, 60, 100},
        {"every 0.01 s, one frame", 0.01f, kForever, 0, 1, 1},
        {"every 0.005 s, one frame", 0.005f, kForever, 0, 1, 3},
        {"every half second", 0.5f, kForever, 0, 60, 2},
        {"every half second, three times", 0.5f, 2, 0, 240, 3},
        {"every frame, five times", 0, 4, 0, 60, 5},
        {"quarter seconds after a second", 0.25f, kForever, 1.0f, 120, 5},
        {"every frame after half a second", 0, kForever, 0.5f, 60, 31},
        {"once after 1.5 s, not yet", 0, 0, 1.5f, 89, 0},
        {"once after 1.5 s", 0, 0, 1.5f, 90, 1},
        {"once after 1.5 s, and only once", 0, 0, 1.5f, 200, 1},
        {"once at the next frame", 0, 0, 0, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        int calls = 0;
        node_->schedule([&](float) { ++calls; }, "count", c.interval, c.repeat, c.delay);
        runFrames(c.frames);
        EXPECT_EQ(calls, c.calls);
        // The callback holds a reference to this round's counter, so it must be gone before the
        // counter is. It also frees the key for the next case.
        node_->unschedule("count");
    }
}

TEST_F(SchedulerTest, ShortIntervalRunsSeveralTimesInOneFrame) {
    std::vector<uint64_t> frames;
    node_->schedule([&](float dt) {
        // A timer with an interval is handed that interval, not the frame time, even when it
        // catches up.
        EXPECT_FLOAT_EQ(dt, 0.01f);
        frames.push_back(frame());
    }, "fast", 0.01f);
    runFrames(6);  // 0.1 s: ten calls over six frames
    ASSERT_EQ(frames.size(), 10u);
    int doubles = 0;
    // Counts calls that share a frame with the one before. A frame is longer than the interval, so
    // all six frames have a call, and 10 calls - 6 frames = 4.
    for (size_t i = 1; i < frames.size(); ++i) doubles += frames[i] == frames[i - 1];
    EXPECT_EQ(doubles, 4);
}

TEST_F(SchedulerTest, PerFrameCallbacksGetTheFrameTime) {
    float total = 0;
    node_->schedule([&](float dt) { total += dt; }, "sum");
    runFrames(60);
    EXPECT_NEAR(total, 1.0f, 1e-4f);
}

TEST_F(SchedulerTest, ScheduledDuringAFrameCountsFromTheNext) {
    uint64_t scheduledIn = 0, firedIn = 0;
    runFrames(5);
    node_->scheduleOnce([&](float) {
        scheduledIn = frame();
        // Set from within a frame, this delay must not count the frame under way: 1.5 s is 90
        // whole frames after it.
        node_->scheduleOnce([&](float) { firedIn = frame(); }, 1.5f, "later");
    }, 0, "first");
    runFrames(200);
    ASSERT_NE(scheduledIn, 0u);
    EXPECT_EQ(firedIn, scheduledIn + 90);
}

TEST_F(SchedulerTest, OnceAfterADelayFiresOnItsFrame) {
    bool fired = false;
    node_->scheduleOnce([&](float) { fired = true; }, 0.25f, "quarter");
    // runUntil gives the number of frames it took: 0.25 s * 60 = 15.
    EXPECT_EQ(testing_support::runUntil([&] { return fired; }), 15);
}

TEST_F(SchedulerTest, NewTimerWaitsForTheNextFrame) {
    int inner = 0;
    node_->scheduleOnce([&](float) { node_->schedule([&](float) { ++inner; }, "inner"); }, 0, "outer");
    runFrames(1);
    EXPECT_EQ(inner, 0);
    runFrames(1);
    EXPECT_EQ(inner, 1);
}

TEST_F(SchedulerTest, SameKeyReplaces) {
    int first = 0, second = 0;
    node_->schedule([&](float) { ++first; }, "k");
    node_->schedule([&](float) { ++second; }, "k");
    runFrames(3);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 3);
    // One timer left shows that the first was replaced, not merely silenced.
    EXPECT_EQ(Director::getInstance()->getScheduler()->timerCount(), 1u);
}

TEST_F(SchedulerTest, UnscheduleFromInsideCallbacks) {
    int self = 0, victim = 0, all = 0;
    node_->schedule([&](float) {
        ++self;
        node_->unschedule("self");
    }, "self");
    // Timers run in the order they were scheduled, so this one removes the victim in the same
    // pass, before its turn. Later frames unschedule a key that is already gone.
    node_->schedule([&](float) { node_->unschedule("victim"); }, "killer");
    node_->schedule([&](float) { ++victim; }, "victim");  // runs after the killer: never
    runFrames(3);
    EXPECT_EQ(self, 1);
    EXPECT_EQ(victim, 0);

    // The killer is still scheduled at this point, so the final count of zero shows that its timer
    // was dropped too.
    node_->schedule([&](float) {
        ++all;
        node_->unscheduleAllCallbacks();
    }, "all");
    runFrames(3);
    EXPECT_EQ(all, 1);
    EXPECT_EQ(Director::getInstance()->getScheduler()->timerCount(), 0u);
}

TEST_F(SchedulerTest, CallbackMayFreeItsOwnTarget) {
    // The scene and its node are already counted and stay alive, so coming back to this number
    // means the doomed node was really freed.
    long before = engine::Ref::liveObjectCount();
    Node* doomed = Node::create();
    scene_->addChild(doomed);
    int later = 0;
    // Out without cleanup: only the destructor can stop "after".
    doomed->schedule([doomed](float) { doomed->removeFromParentAndCleanup(false); }, "leave");
    doomed->schedule([&](float) { ++later; }, "after");
    runFrames(3);
    EXPECT_EQ(later, 0);  // the node went away before its second callback
    EXPECT_EQ(engine::Ref::liveObjectCount(), before);
    EXPECT_EQ(Director::getInstance()->getScheduler()->timerCount(), 0u);
}

TEST_F(SchedulerTest, RescheduleSameKeyFromItsLastCall) {
    int calls = 0;
    std::function<void(float)> again = [&](float) {
        // The one-shot timer is on its last call when it schedules its own key again. Ending the
        // old timer must not take the new one with it.
        if (++calls < 3) node_->scheduleOnce(again, 0, "again");
    };
    node_->scheduleOnce(again, 0, "again");
    runFrames(10);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(node_->isScheduled("again"));
}

TEST_F(SchedulerTest, DirectorPauseStopsTheClock) {
    int calls = 0;
    node_->schedule([&](float) { ++calls; }, "k", 0.5f);
    runFrames(20);
    Director::getInstance()->pause();
    runFrames(100);
    EXPECT_EQ(calls, 0);
    Director::getInstance()->resume();
    // The 100 paused frames add nothing: 20 + 10 = 30 frames make the half second.
    runFrames(10);
    EXPECT_EQ(calls, 1);  // 20 + 10 frames of game time
}

TEST_F(SchedulerTest, TargetPauseState) {
    Scheduler* s = Director::getInstance()->getScheduler();
    Node* idle = Node::create();  // never entered
    EXPECT_FALSE(s->isTargetPaused(idle));
    // A target without timers does not count as paused. The node is not running, so its first
    // timer starts paused.
    idle->schedule([](float) {}, "k");
    EXPECT_TRUE(s->isTargetPaused(idle));
    s->resumeTarget(idle);
    EXPECT_FALSE(s->isTargetPaused(idle));
    s->pauseTarget(idle);
    // Joins the target's pause even when asked to start running.
    s->schedule([](float) {}, idle, 0, Scheduler::REPEAT_FOREVER, 0, false, "other");
    EXPECT_TRUE(s->isTargetPaused(idle));
}

TEST(SchedulerAloneTest, EachUpdateIsAFrameWithoutADirector) {
    Scheduler s;
    int calls = 0;
    // A null target is a valid owner, and key and target together find the timer again.
    s.schedule([&](float) { ++calls; }, nullptr, 0, Scheduler::REPEAT_FOREVER, 0, false, "k");
    EXPECT_TRUE(s.isScheduled("k", nullptr));
    s.update(kFrame);
    s.update(kFrame);
    EXPECT_EQ(calls, 2);
    s.unscheduleAll();
    EXPECT_EQ(s.timerCount(), 0u);
    // An update with nothing scheduled calls nothing.
    s.update(kFrame);
    EXPECT_EQ(calls, 2);
}

}  // namespace
