/*
 * Steps the director frame by frame and compares what came out with an exact journal or count.
 * Tests queue touches, keys, posted work and scene changes, call runFrames, then read the result;
 * probe scenes and recordInput listeners write to the fixture's one journal, so it shows how
 * input, scene swaps, actions and drawing interleave. Created objects sit in the release pool
 * until a frame ends, so a pointer used after runFrames needs another owner, such as the director,
 * a parent or a retain. The last tests count what many replaced scenes leave alive and hash a
 * seeded run twice.
 */
#include "engine/scene/Director.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveBy.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/base/Random.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/RepeatForever.h"
#include "engine/scene/Scene.h"
#include "engine/actions/Sequence.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionFade.h"
#include "support/ProbeNodes.h"
#include "support/TestClock.h"

namespace {

using engine::Director;
using engine::Node;
using engine::Scene;
using engine::Vec2;
using testing_support::Journal;
using testing_support::ProbeScene;
using testing_support::recordInput;
using testing_support::runFrames;

/// Notes "drain" when the pool finally frees it.
class DrainProbe : public Node {
public:
    // The journal must be set here, since the destructor writes through it without a check.
    // Nothing retains the probe, so the pool holds the sole reference and its death marks the
    // moment the pool is emptied.
    static DrainProbe* create(Journal* journal) {
        auto* p = new DrainProbe();
        p->journal_ = journal;
        p->autorelease();
        return p;
    }
    ~DrainProbe() override { journal_->push_back("drain"); }

private:
    Journal* journal_ = nullptr;
};

// Adds a journal to the support fixture of the same name. Inside this namespace the short name
// means this class, so the tests below get both the support set-up and j.
class DirectorTest : public testing_support::DirectorTest {
protected:
    Director* d() { return Director::getInstance(); }
    // A member: scenes still write to it while the fixture resets the director.
    Journal j;
};

// Pins the order within a frame: posted work, input, scene swap, actions, schedules, drawing, then
// the pool. The touch at view y 700 is logged as 68 because GL space counts up from the bottom:
// 768 - 700 = 68.
TEST_F(DirectorTest, OneFrameRunsItsStepsInOrder) {
    auto* a = ProbeScene::create("A", &j);
    d()->runWithScene(a);
    recordInput(a, "A", &j);
    runFrames(1);  // the pool lets go of A: only the director holds it now
    // A node outside any scene, driven directly, so the scene swap cannot stop it.
    Node* loose = Node::create();
    // The frame below empties the pool, which would take the last creation reference; this one
    // keeps the node until the release at the end of the test.
    loose->retain();
    d()->getActionManager()->addAction(engine::CallFunc::create([&] { j.push_back("action"); }), loose, false);
    d()->getScheduler()->schedule([&](float) { j.push_back("schedule"); }, loose, 0, 0, 0, false, "once");
    // The replace is asked for before input is handled, yet A still receives the waiting touch.
    // The swap itself comes after input and before actions, so the draw step already sees B.
    d()->getGameThreadQueue()->post([&] {
        j.push_back("work");
        d()->replaceScene(ProbeScene::create("B", &j));
    });
    d()->handleTouchesBegin({3}, {Vec2(10, 700)});
    // The probe is made while drawing, so "drain" after "draw B" shows that the pool is emptied in
    // the same frame, once drawing is over.
    d()->setDrawFunction([&](Scene* s) {
        j.push_back("draw " + s->getName());
        DrainProbe::create(&j);
    });
    // Drops what the set-up wrote, such as "enter A", so that the expected list holds one frame
    // and nothing else.
    j.clear();
    runFrames(1);
    EXPECT_EQ(j, (Journal{"work", "A began 3 10,68", "exit A", "free A", "enter B", "action", "schedule", "draw B",
                          "drain"}));
    loose->release();
}

// Touches and keys share one queue: the key pressed between the end of finger 1 and the cancel of
// finger 2 comes out between them. A call with two fingers gives two entries in the order of its
// lists, here 768 - 690 = 78 and 768 - 10 = 758.
TEST_F(DirectorTest, TouchesArriveInGLSpaceInTheOrderReceived) {
    auto* scene = Scene::create();
    d()->runWithScene(scene);
    recordInput(scene, "S", &j);
    d()->handleTouchesBegin({1}, {Vec2(10, 700)});
    d()->handleTouchesBegin({2}, {Vec2(500, 0)});
    d()->handleTouchesMove({1, 2}, {Vec2(20, 690), Vec2(510, 10)});
    d()->handleTouchesEnd({1}, {Vec2(30, 680)});
    d()->handleKey(engine::KeyCode::KEY_BACK, false);
    d()->handleTouchesCancel({2}, {Vec2(520, 20)});
    d()->handleTouchesMove({1}, {Vec2(0, 0)});  // already ended: dropped
    EXPECT_TRUE(j.empty());  // nothing before the frame
    runFrames(1);
    EXPECT_EQ(j, (Journal{"S began 1 10,68", "S began 2 500,768", "S moved 1 20,78", "S moved 2 510,758",
                          "S ended 1 30,88", "S key", "S cancelled 2 520,748"}));
}

// One finger id stands for one touch at a time. The second begin first cancels the old touch at
// its last known place, 10,68, and then starts a new one at 768 - 600 = 168, so a listener sees a
// close for the touch it had open.
TEST_F(DirectorTest, ABeginForAFingerAlreadyDownCancelsTheOldTouch) {
    auto* scene = Scene::create();
    d()->runWithScene(scene);
    recordInput(scene, "S", &j);
    d()->handleTouchesBegin({1}, {Vec2(10, 700)});
    runFrames(1);
    d()->handleTouchesBegin({1}, {Vec2(50, 600)});  // the platform lost the end
    d()->handleTouchesEnd({1}, {Vec2(60, 600)});
    runFrames(1);
    EXPECT_EQ(j, (Journal{"S began 1 10,68", "S cancelled 1 10,68", "S began 1 50,168", "S ended 1 60,168"}));
}

// Ids and points are paired by index up to the shorter list. Finger 2 has no point here and is
// dropped, while finger 1 still arrives; a call with empty lists adds nothing.
TEST_F(DirectorTest, MismatchedTouchListsKeepThePairs) {
    auto* scene = Scene::create();
    d()->runWithScene(scene);
    recordInput(scene, "S", &j);
    d()->handleTouchesBegin({1, 2}, {Vec2(10, 700)});
    d()->handleTouchesBegin({}, {});
    runFrames(1);
    EXPECT_EQ(j, (Journal{"S began 1 10,68"}));
}

// View y runs down from the top and GL y runs up from the bottom, so x = origin.x + view.x and y =
// origin.y + height - view.y. With origin (12, 30) and height 768, the view's top-left corner
// becomes (12, 30 + 768 - 0) = (12, 798).
TEST_F(DirectorTest, GLConversionFollowsTheVisibleArea) {
    struct Case { engine::Size size; Vec2 origin; Vec2 view; Vec2 gl; };
    const std::vector<Case> cases = {
        {{1024, 768}, {0, 0}, {0, 0}, {0, 768}},
        {{1024, 768}, {0, 0}, {1024, 768}, {1024, 0}},
        {{1136, 640}, {0, 0}, {100, 40}, {100, 600}},
        {{1024, 768}, {12, 30}, {0, 0}, {12, 798}},
    };
    for (const Case& c : cases) {
        d()->setVisibleSize(c.size);
        d()->setVisibleOrigin(c.origin);
        EXPECT_EQ(d()->convertToGL(c.view), c.gl);
    }
}

// The first runWithScene takes effect at once, and a second one is ignored while a scene runs. A
// replace waits for the next frame; until then the last request counts, except that asking for the
// running scene changes nothing and leaves C waiting.
TEST_F(DirectorTest, ScenesRunAndReplace) {
    auto* a = ProbeScene::create("A", &j);
    d()->runWithScene(a);  // at once
    EXPECT_EQ(d()->getRunningScene(), a);
    EXPECT_TRUE(a->isRunning());
    d()->runWithScene(ProbeScene::create("ignored", &j));
    runFrames(1);
    EXPECT_EQ(d()->getRunningScene(), a);

    d()->replaceScene(ProbeScene::create("B", &j));
    d()->replaceScene(ProbeScene::create("C", &j));  // the later replace wins
    d()->replaceScene(a);                            // but itself is no replacement
    EXPECT_EQ(d()->getRunningScene(), a);
    runFrames(1);
    // A was freed by the swap, so the pointer a must not be followed from here on; the scene is
    // read through the director instead.
    ASSERT_NE(d()->getRunningScene(), nullptr);
    EXPECT_EQ(d()->getRunningScene()->getName(), "C");
    // A and C. The ignored scene and B never ran, so they add nothing to the count.
    EXPECT_EQ(d()->getScenesEntered(), 2u);
    // B was never entered; the pool frees it at the end of the frame.
    EXPECT_EQ(j, (Journal{"enter A", "free ignored", "exit A", "free A", "enter C", "free B"}));
}

// Covers the three ways a scene gets its name: no scene gives an empty name, a bare scene gives
// its own class name, and a scene holding a layer gives the layer's.
TEST_F(DirectorTest, TheRunningSceneIsNamedAsItsEntriesAreCounted) {
    EXPECT_EQ(d()->getRunningSceneName(), "");
    auto* bare = Scene::create();
    d()->runWithScene(bare);
    EXPECT_EQ(d()->getRunningSceneName(), "Scene");

    // A plain scene goes by the layer that makes it a screen, a fade by the scene it fades to.
    auto* screen = Scene::create();
    screen->addChild(engine::Layer::create());
    d()->replaceScene(engine::TransitionFade::create(0.5f, screen));
    // A frame is 1/60 s, so the 0.5 s fade takes about 30 frames. Two frames land well inside it,
    // and the 40 that follow carry it past its end.
    runFrames(2);
    ASSERT_TRUE(d()->isInTransition());
    EXPECT_EQ(d()->getRunningSceneName(), "Layer");
    runFrames(40);
    ASSERT_FALSE(d()->isInTransition());
    EXPECT_EQ(d()->getRunningScene(), screen);
    EXPECT_EQ(d()->getRunningSceneName(), "Layer");
    // One entry for the bare scene and one for the screen: the fade and the scene it hands over to
    // count as a single entry.
    ASSERT_EQ(d()->getSceneEntries().size(), 2u);
    EXPECT_EQ(d()->getSceneEntries()[1].first, "Layer");
}

// The move covers 60 points in 60 frames, so its x equals the number of frames that ran unpaused.
// Posted work, input and the frame count go on during the pause, while the game time stays at
// 10/60 s.
TEST_F(DirectorTest, PauseStopsActionsAndSchedulesOnly) {
    auto* scene = Scene::create();
    d()->runWithScene(scene);
    recordInput(scene, "S", &j);
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(engine::MoveBy::create(1.0f, Vec2(60, 0)));
    int ticks = 0;
    n->schedule([&](float) { ++ticks; }, "tick");
    d()->resume();  // harmless when not paused
    EXPECT_FALSE(d()->isPaused());
    runFrames(10);
    d()->pause();
    // Pauses do not nest: after two of them, the single resume below is enough.
    d()->pause();
    int work = 0;
    d()->getGameThreadQueue()->post([&] { ++work; });
    d()->handleKey(engine::KeyCode::KEY_BACK, false);
    runFrames(20);
    EXPECT_TRUE(d()->isPaused());
    EXPECT_EQ(ticks, 10);
    EXPECT_NEAR(n->getPositionX(), 10.0f, 0.01f);
    EXPECT_NEAR(d()->getGameTime(), 10.0 / 60.0, 1e-5);
    EXPECT_EQ(work, 1);
    EXPECT_EQ(j, (Journal{"S key"}));
    d()->resume();
    runFrames(10);
    EXPECT_EQ(ticks, 20);
    EXPECT_NEAR(n->getPositionX(), 20.0f, 0.01f);
    // 10 frames before the pause, 20 during it and 10 after.
    EXPECT_EQ(d()->getTotalFrames(), 40u);
}

// A stopped loop keeps its posted work, which runs in the first frame after startAnimation. Ending
// is different: the work posted after end() does not run, and the frame count stays at 1.
TEST_F(DirectorTest, StoppedOrEndedLoopDoesNothing) {
    d()->runWithScene(Scene::create());
    int work = 0;
    d()->stopAnimation();
    d()->getGameThreadQueue()->post([&] { ++work; });
    runFrames(5);
    EXPECT_FALSE(d()->isAnimating());
    EXPECT_EQ(work, 0);
    EXPECT_EQ(d()->getTotalFrames(), 0u);
    d()->startAnimation();
    runFrames(1);
    EXPECT_EQ(work, 1);

    d()->end();
    EXPECT_TRUE(d()->hasEnded());
    d()->getGameThreadQueue()->post([&] { ++work; });
    runFrames(5);
    EXPECT_EQ(work, 1);
    EXPECT_EQ(d()->getTotalFrames(), 1u);
}

// Work posted from inside posted work waits for the next frame, so 4 is missing from the first
// result. This keeps work that posts itself again from holding up the frame for good.
TEST_F(DirectorTest, PostedWorkRunsInOrderAndNewPostsWait) {
    std::vector<int> order;
    auto* q = d()->getGameThreadQueue();
    q->post([&] { order.push_back(1); });
    q->post([&] {
        order.push_back(2);
        q->post([&] { order.push_back(4); });
    });
    q->post([&] { order.push_back(3); });
    runFrames(1);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    runFrames(1);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

// Leaves something in every place that reset is checked to clear: a running scene and a waiting
// one, an action, a schedule, a listener, posted work, a touch, and the paused, ended and stopped
// states.
TEST_F(DirectorTest, ResetReturnsToTheStartState) {
    d()->runWithScene(ProbeScene::create("A", &j));
    Node* n = Node::create();
    d()->getRunningScene()->addChild(n);
    n->runAction(engine::MoveBy::create(1.0f, Vec2(1, 1)));
    n->schedule([](float) {}, "k");
    recordInput(n, "n", &j);
    d()->replaceScene(Scene::create());
    d()->getGameThreadQueue()->post([] { FAIL() << "dropped work ran"; });
    d()->handleTouchesBegin({1}, {Vec2(1, 1)});
    d()->setVisibleSize(engine::Size(100, 100));
    d()->pause();
    d()->end();
    d()->stopAnimation();
    d()->reset();

    EXPECT_EQ(d()->getRunningScene(), nullptr);
    // No frame ran after A was made, so "free A" here needs reset to let go of the pooled
    // reference as well as the director's own.
    EXPECT_EQ(j, (Journal{"enter A", "exit A", "free A"}));
    EXPECT_EQ(d()->getVisibleSize(), engine::Size(1024, 768));
    EXPECT_FALSE(d()->isPaused());
    EXPECT_FALSE(d()->hasEnded());
    EXPECT_TRUE(d()->isAnimating());
    EXPECT_EQ(d()->getTotalFrames(), 0u);
    EXPECT_EQ(d()->getEventDispatcher()->listenerCount(), 0u);
    EXPECT_EQ(d()->getActionManager()->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(d()->getScheduler()->timerCount(), 0u);
    EXPECT_EQ(d()->getGameThreadQueue()->pendingCount(), 0u);
    auto* scene = Scene::create();
    d()->runWithScene(scene);
    recordInput(scene, "S", &j);
    runFrames(1);  // the dropped touch must not arrive
    // The journal still holds the three lines of A. This frame would also have run the dropped
    // work, whose FAIL would then be reported.
    EXPECT_EQ(j.size(), 3u);
}

/// A busy scene: children, a sprite, running and finished actions, schedules and listeners.
Scene* busyScene(int seed) {
    auto* scene = Scene::create();
    Journal* none = nullptr;
    (void)none;
    for (int i = 0; i < 5; ++i) {
        Node* n = Node::create();
        n->addChild(Node::create(), -1);
        scene->addChild(n, i);
        // This action has no end of its own, so what stops it is the node's leaving.
        n->runAction(engine::RepeatForever::create(engine::MoveBy::create(0.2f, Vec2(1, 0))));
        // Two nodes leave on their own; the rest are still busy when their scene is replaced.
        if (i < 2)
            n->runAction(engine::Sequence::create(engine::DelayTime::create(0.05f * i), engine::RemoveSelf::create()));
        // This lambda and the touch listener below hold n bare, without a reference. They rely on
        // the node's timers and listeners going when the node goes, which the leak test then
        // counts.
        n->schedule([n](float) { n->setRotation(n->getRotation() + 1); }, "spin");
        auto* listener = engine::EventListenerTouchAllAtOnce::create();
        listener->onTouchesBegan = [n](const std::vector<engine::Touch*>&, engine::Event*) { n->setScale(2); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, n);
    }
    scene->addChild(engine::Sprite::create());
    // The tag tells the scenes apart, so the test can check that the last one asked for is the one
    // running.
    scene->setTag(seed);
    return scene;
}

TEST_F(DirectorTest, ReplacingManyScenesLeaksNothing) {
    // Taken before the first scene is made, so objects that exist already do not count as a leak.
    long before = engine::Ref::liveObjectCount();
    d()->runWithScene(busyScene(0));
    for (int i = 1; i <= 40; ++i) {
        if (i % 2)
            d()->replaceScene(engine::TransitionFade::create(0.1f, busyScene(i)));
        else
            d()->replaceScene(busyScene(i));
        testing_support::touchDown(Vec2(100, 100));
        // A 0.1 s fade needs about six frames. At i = 5 the fade gets two, so the replace at i = 6
        // lands in the middle of it; at i = 7 ten frames let it finish.
        runFrames(i % 5 == 0 ? 2 : 10);  // some replaces land during a fade
        testing_support::touchUp(Vec2(100, 100));
    }
    runFrames(20);
    ASSERT_NE(d()->getRunningScene(), nullptr);
    EXPECT_FALSE(d()->isInTransition());
    EXPECT_EQ(d()->getRunningScene()->getTag(), 40);
    // Judged before any reset: what the replaced scenes left behind in the director's
    // action manager, scheduler or dispatcher would still be alive here.
    d()->replaceScene(Scene::create());
    runFrames(2);
    EXPECT_EQ(d()->getActionManager()->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(d()->getScheduler()->timerCount(), 0u);
    EXPECT_EQ(d()->getEventDispatcher()->listenerCount(), 0u);
    EXPECT_EQ(engine::Ref::liveObjectCount(), before + 1) << "only the empty scene that runs now";
    d()->reset();
    EXPECT_EQ(engine::Ref::liveObjectCount(), before);
}

/// A scripted run: nodes moving, spawning and leaving on schedules, a touch each second.
uint64_t scriptedRunHash() {
    // Starts from a reset director and a fixed seed, so two calls begin alike. The result is
    // compared with another call in the same process, not with a stored number, so it may differ
    // between builds.
    Director* d = Director::getInstance();
    d->reset();
    engine::seedRandom(7);
    auto* scene = Scene::create();
    d->runWithScene(scene);
    scene->schedule([scene](float) {
        Node* n = Node::create();
        n->setPosition(static_cast<float>(engine::random32() % 1024), static_cast<float>(engine::random32() % 768));
        scene->addChild(n);
        // A node lives for 0.7 + 0.3 = 1 s and a new one comes about every 0.13 s, so after the
        // first second nodes arrive and leave side by side.
        n->runAction(engine::Sequence::create(engine::MoveBy::create(0.7f, Vec2(30, -20)),
                                              engine::MoveBy::create(0.3f, Vec2(-5, 40)), engine::RemoveSelf::create()));
        // Turning by 90 * dt keeps the speed at 90 degrees a second whatever the interval is.
        n->schedule([n](float dt) { n->setRotation(n->getRotation() + 90.0f * dt); }, "spin", 0.05f);
    }, "spawn", 0.13f);
    auto* listener = engine::EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [scene](const std::vector<engine::Touch*>& ts, engine::Event*) {
        for (Node* child : scene->getChildren()) child->setPosition(child->getPosition() + ts[0]->getLocation() * 0.01f);
    };
    d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);

    uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](float v) {
        uint32_t bits;
        // Hashes the bits rather than the value, so the smallest rounding difference changes the
        // result. The copy reads a float as an integer without breaking the aliasing rules.
        std::memcpy(&bits, &v, sizeof bits);
        // The multiply after the xor makes the order of the values count, so the same children in
        // another order give another hash.
        hash = (hash ^ bits) * 1099511628211ull;
    };
    // 600 frames are 10 s of play. A finger goes down at frames 0, 60, 120 and so on, and lifts
    // three frames later, before the next one lands.
    for (int frame = 0; frame < 600; ++frame) {
        if (frame % 60 == 0) testing_support::touchDown(Vec2(static_cast<float>(frame), 300));
        if (frame % 60 == 3) testing_support::touchUp(Vec2(static_cast<float>(frame), 300));
        runFrames(1);
        for (Node* child : scene->getChildren()) {
            mix(child->getPositionX());
            mix(child->getPositionY());
            mix(child->getRotation());
        }
    }
    // Clears the spawn schedule and the listener, which hold the scene bare, before the scene
    // pointer goes out of use.
    d->reset();
    return hash;
}

TEST_F(DirectorTest, SameScriptedRunGivesTheSamePositions) {
    // The second run follows directly on the first, so state that survives a reset and touches the
    // positions shows up as a different hash.
    uint64_t first = scriptedRunHash();
    EXPECT_EQ(scriptedRunHash(), first);
}

}  // namespace
