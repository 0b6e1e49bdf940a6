/*
 * Feeds touches and keys to the event dispatcher and checks which listeners hear them, and in what
 * order. Fixture helpers hang listeners on named nodes; their callbacks append "<node>:<phase>" to
 * one shared log, which most tests compare with an expected list. Most input enters through the
 * director and is delivered when a frame runs, so the log is read only after that. Later tests
 * remove nodes and listeners, or add them, from inside callbacks, where lifetime matters most.
 */
#include "engine/input/EventDispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Event.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Node.h"
#include "engine/input/Touch.h"
#include "engine/ui/UiTestScene.h"

using namespace engine;
using namespace testing_support;

namespace {

class EventDispatcherTest : public ui_testing::UiTest {
protected:
    Node* addNode(Node* parent, const std::string& name, int z = 0) {
        // The pool holds the first reference and addChild adds the parent's, so the returned
        // pointer stays good across frames only while the node is in the tree.
        Node* n = Node::create();
        n->setName(name);
        parent->addChild(n, z);
        return n;
    }

    /// A one-by-one listener on node that logs "<node>:<phase>" and claims when told to.
    EventListenerTouchOneByOne* oneByOne(Node* node, bool claim, bool swallow) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // The name is copied now, so callbacks never touch the node: they can log even once it is
        // gone, and a later setName does not show.
        std::string name = node->getName();
        // The return value is the claim. A listener that returns false here hears no moved or
        // ended for that touch.
        l->onTouchBegan = [this, name, claim](Touch*, Event*) { log.push_back(name + ":began"); return claim; };
        l->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + ":moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + ":ended"); };
        l->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + ":cancelled"); };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }

    EventListenerTouchAllAtOnce* allAtOnce(Node* node) {
        auto* l = EventListenerTouchAllAtOnce::create();
        std::string name = node->getName();
        auto note = [this, name](const char* phase) {
            return [this, name, phase](const std::vector<Touch*>& touches, Event*) {
                // The count is added only for several touches: one touch logs "All:began", two
                // logged in one call give "All:beganx2".
                log.push_back(name + ":" + phase + (touches.size() > 1 ? "x" + std::to_string(touches.size()) : ""));
            };
        };
        l->onTouchesBegan = note("began");
        l->onTouchesMoved = note("moved");
        l->onTouchesEnded = note("ended");
        l->onTouchesCancelled = note("cancelled");
        dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }

    // The key code is not logged, so presses of different keys look alike.
    EventListenerKeyboard* keyboard(Node* node) {
        auto* l = EventListenerKeyboard::create();
        std::string name = node->getName();
        l->onKeyPressed = [this, name](KeyCode, Event*) { log.push_back(name + ":pressed"); };
        l->onKeyReleased = [this, name](KeyCode, Event*) { log.push_back(name + ":released"); };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }

    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

/// A node that says when it is freed.
class MortalNode : public Node {
public:
    // The destructor writes through this pointer, so the caller's flag must be non-null and
    // outlive the node.
    static MortalNode* create(bool* freed) {
        auto* n = new MortalNode();
        n->init();
        n->freed_ = freed;
        n->autorelease();
        return n;
    }
    ~MortalNode() override { *freed_ = true; }

private:
    bool* freed_ = nullptr;
};

// --- order -----------------------------------------------------------------------------

TEST_F(EventDispatcherTest, ServesTheNodeDrawnOnTopFirstForEveryKindOfListener) {
    enum class Kind { OneByOne, AllAtOnce, Keyboard };
    for (Kind kind : {Kind::OneByOne, Kind::AllAtOnce, Kind::Keyboard}) {
        SCOPED_TRACE(static_cast<int>(kind));
        // Each kind gets a new scene and an empty log, so nodes and entries from the previous
        // round cannot mix with this one.
        Director::getInstance()->reset();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        log.clear();

        // Drawn: A1 (z -1 under A), A, A2, C (z 1), B (z 2), then D for its global z.
        Node* a = addNode(scene, "A", 0);
        Node* b = addNode(scene, "B", 2);
        Node* c = addNode(scene, "C", 1);
        Node* a1 = addNode(a, "A1", -1);
        Node* a2 = addNode(a, "A2", 1);
        Node* d = addNode(scene, "D", -5);
        // By its local z of -5, D would be drawn first; the global z outranks that and puts it on
        // top.
        d->setGlobalZOrder(1.0f);
        b->setVisible(false);  // hidden nodes keep their place in the order
        // Added in an order unrelated to the drawing.
        for (Node* n : {a1, c, d, a, b, a2}) {
            // Claiming without swallowing lets the touch travel on, so all six nodes get to log.
            // With swallowing, only D would.
            if (kind == Kind::OneByOne) oneByOne(n, true, false);
            if (kind == Kind::AllAtOnce) allAtOnce(n);
            if (kind == Kind::Keyboard) keyboard(n);
        }
        if (kind == Kind::Keyboard) {
            Director::getInstance()->handleKey(KeyCode::KEY_BACK, false);
            runFrames(1);
            // This is the drawing order read backwards: the last one drawn is served first.
            EXPECT_EQ(log, (Log{"D:released", "B:released", "C:released", "A2:released", "A:released",
                                "A1:released"}));
        } else {
            touchDown({10, 10});
            runFrames(1);
            EXPECT_EQ(log, (Log{"D:began", "B:began", "C:began", "A2:began", "A:began", "A1:began"}));
        }
    }
}

TEST_F(EventDispatcherTest, ListenersOfOneNodeKeepTheOrderTheyWereAddedIn) {
    Node* n = addNode(scene, "N");
    // It neither claims nor swallows, so the touch is sure to reach the second listener.
    auto* first = oneByOne(n, false, false);
    auto* second = EventListenerTouchOneByOne::create();
    second->onTouchBegan = [this](Touch*, Event*) { log.push_back("second"); return false; };
    dispatcher()->addEventListenerWithSceneGraphPriority(second, n);
    (void)first;
    touchDown({1, 1});
    runFrames(1);
    EXPECT_EQ(log, (Log{"N:began", "second"}));
}

// --- swallowing and routing -----------------------------------------------------------------------

TEST_F(EventDispatcherTest, SwallowingKeepsAClaimedTouchFromEveryLaterListener) {
    struct Case {
        const char* name;
        bool claim;
        bool swallow;
        Log expected;
    };
    // Top is asked before Low. When it claims and swallows, nobody else hears any phase. When it
    // declines, swallowing has no effect: Top logs only its began, while Low and All get the whole
    // gesture.
    const Case cases[] = {
        {"claimed and swallowed", true, true, {"Top:began", "Top:moved", "Top:ended"}},
        {"claimed, not swallowed", true, false,
         {"Top:began", "Low:began", "All:began", "Top:moved", "Low:moved", "All:moved", "Top:ended", "Low:ended",
          "All:ended"}},
        {"not claimed, swallowing on", false, true,
         {"Top:began", "Low:began", "All:began", "Low:moved", "All:moved", "Low:ended", "All:ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Director::getInstance()->reset();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        log.clear();
        allAtOnce(addNode(scene, "All", 3));  // drawn on top, still served after the one-by-one kind
        oneByOne(addNode(scene, "Low", 1), true, false);
        oneByOne(addNode(scene, "Top", 2), c.claim, c.swallow);
        // Gives one began, one moved and one ended, which is why each name appears at most once
        // per phase.
        drag({50, 50}, {60, 50}, 1);
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(EventDispatcherTest, MovesAndEndsOfAClaimedTouchGoOnlyToItsClaimer) {
    Node* left = addNode(scene, "Left", 2);
    Node* right = addNode(scene, "Right", 1);
    std::vector<std::string> seen;
    auto claimer = [&](Node* node, bool wantsLeftHalf) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(true);
        std::string name = node->getName();
        // Splits the screen at x = 512. At x = 900 the left listener compares false with true and
        // declines, while the right one compares false with false and claims. Copying the captures
        // matters, because node and wantsLeftHalf end with the call to claimer.
        l->onTouchBegan = [=](Touch* t, Event*) { return (t->getLocation().x < 512) == wantsLeftHalf; };
        l->onTouchMoved = [=, &seen](Touch* t, Event*) { seen.push_back(name + " moved " + std::to_string(t->getId())); };
        l->onTouchEnded = [=, &seen](Touch* t, Event*) { seen.push_back(name + " ended " + std::to_string(t->getId())); };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    };
    auto* leftListener = claimer(left, true);
    auto* rightListener = claimer(right, false);
    allAtOnce(addNode(scene, "All"));

    auto* d = Director::getInstance();
    // Left has the higher z and is asked about both touches first. It takes touch 0 and lets touch
    // 1 pass on to Right, so each ends up with one claim.
    d->handleTouchesBegin({0, 1}, {toView({100, 100}), toView({900, 100})});
    runFrames(1);
    EXPECT_EQ(leftListener->claimedTouches.size(), 1u);
    EXPECT_EQ(rightListener->claimedTouches.size(), 1u);
    // The left finger wanders into the right half: it stays with its claimer.
    d->handleTouchesMove({0, 1}, {toView({800, 100}), toView({910, 100})});
    runFrames(1);
    // The fingers lift in separate frames, second one first, to show that ending one claim leaves
    // the other in place.
    d->handleTouchesEnd({1}, {toView({910, 100})});
    runFrames(1);
    d->handleTouchesEnd({0}, {toView({800, 100})});
    runFrames(1);
    EXPECT_EQ(seen, (Log{"Left moved 0", "Right moved 1", "Right ended 1", "Left ended 0"}));
    EXPECT_TRUE(log.empty()) << "both touches were swallowed";
    // An ended touch must leave the claimer's list, or the claim would outlast the gesture.
    EXPECT_TRUE(leftListener->claimedTouches.empty());
    EXPECT_TRUE(rightListener->claimedTouches.empty());
}

TEST_F(EventDispatcherTest, AllAtOnceListenersGetEveryTouchLeftTogether) {
    allAtOnce(addNode(scene, "All"));
    auto* d = Director::getInstance();
    // Both touches go in with one call and reach the listener in one callback, hence "x2" rather
    // than two entries.
    d->handleTouchesBegin({0, 1}, {toView({1, 1}), toView({2, 2})});
    runFrames(1);
    d->handleTouchesCancel({0, 1}, {toView({1, 1}), toView({2, 2})});
    runFrames(1);
    EXPECT_EQ(log, (Log{"All:beganx2", "All:cancelledx2"}));
}

TEST_F(EventDispatcherTest, StopPropagationEndsTheDelivery) {
    allAtOnce(addNode(scene, "All"));
    Node* top = addNode(scene, "Top", 1);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [](Touch*, Event* e) {
        e->stopPropagation();
        // The touch stays unclaimed, so only stopPropagation can explain why All hears nothing.
        return false;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, top);
    touchDown({5, 5});
    runFrames(1);
    EXPECT_TRUE(log.empty());
}

// --- who is skipped --------------------------------------------------------------------------------

TEST_F(EventDispatcherTest, SkipsDisabledListenersAndNodesNotRunning) {
    struct Case {
        const char* name;
        // Runs once for each of the three listeners on the same node. The cases that take the node
        // out therefore check getParent() first, as the second and third calls find it already
        // gone.
        void (*arrange)(Node* node, EventListener* listener, Scene* scene);
    };
    const Case cases[] = {
        {"listener disabled", [](Node*, EventListener* l, Scene*) { l->setEnabled(false); }},
        {"node not in the scene", [](Node* n, EventListener*, Scene* s) {
             if (n->getParent()) s->removeChild(n);
         }},
        {"node taken out without cleanup", [](Node* n, EventListener*, Scene*) {
             if (n->getParent()) n->removeFromParentAndCleanup(false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        Node* n = addNode(scene, "N");
        n->retain();  // kept alive by the test while it is out of the scene
        // N lies above Other and would claim and swallow the tap. Other hearing it shows that N
        // was truly passed over.
        auto* one = oneByOne(n, true, true);
        auto* all = allAtOnce(n);
        auto* key = keyboard(n);
        Node* other = addNode(scene, "Other", -1);
        auto* otherListener = oneByOne(other, false, false);
        c.arrange(n, one, scene);
        c.arrange(n, all, scene);
        c.arrange(n, key, scene);
        tap({3, 3});
        pressKey();
        // Other declines the touch and has no keyboard listener, so its began is the only entry.
        EXPECT_EQ(log, (Log{"Other:began"}));
        // The scene is shared by all cases, so each one takes its nodes and listeners away again.
        dispatcher()->removeEventListener(otherListener);
        other->removeFromParent();
        // Only the disabled-listener case still has N in the tree by now.
        if (n->getParent()) n->removeFromParent();
        n->release();
    }
}

TEST_F(EventDispatcherTest, ATouchThatBeganWhileDeliveryWasOffNeverEndsAnywhere) {
    Node* n = addNode(scene, "N");
    allAtOnce(n);
    oneByOne(n, true, false);
    // Made by hand and sent straight to the dispatcher, so that delivery can be off for the began
    // alone.
    Touch* t = Touch::create(7, {1, 1}, {1, 1});
    dispatcher()->setEnabled(false);
    dispatcher()->dispatchTouches(EventDispatcher::TouchPhase::Began, {t});
    dispatcher()->setEnabled(true);
    // Delivery is on again, yet both kinds of listener must stay silent: neither was given the
    // began, so the rest of the gesture has no one to go to.
    dispatcher()->dispatchTouches(EventDispatcher::TouchPhase::Moved, {t});
    dispatcher()->dispatchTouches(EventDispatcher::TouchPhase::Ended, {t});
    EXPECT_TRUE(log.empty());
}

// --- changes during delivery ------------------------------------------------------------------------

TEST_F(EventDispatcherTest, AListenerRemovedInItsOwnCallbackIsSafeAndHearsNoMore) {
    Node* top = addNode(scene, "Top", 1);
    Node* low = addNode(scene, "Low", 0);
    oneByOne(low, true, false);
    auto* self = EventListenerTouchOneByOne::create();
    self->setSwallowTouches(true);
    // The callback being run belongs to the listener it removes, so the dispatcher has to keep
    // that listener alive until the call returns. The pointer is captured by value.
    self->onTouchBegan = [&, self](Touch*, Event*) {
        log.push_back("Top:began");
        dispatcher()->removeEventListener(self);
        return true;  // a claim by a listener that left counts for nothing
    };
    self->onTouchEnded = [&](Touch*, Event*) { log.push_back("Top:ended"); };
    dispatcher()->addEventListenerWithSceneGraphPriority(self, top);
    // Taken once both listeners are in, so the drop of one at the end is the removal of self.
    size_t before = dispatcher()->listenerCount();
    tap({4, 4});
    // Although self returned true with swallowing on, its claim is void: Low still gets the began,
    // claims it and hears the end.
    EXPECT_EQ(log, (Log{"Top:began", "Low:began", "Low:ended"}));
    EXPECT_EQ(dispatcher()->listenerCount(), before - 1);
}

TEST_F(EventDispatcherTest, ANodeFreedInsideItsCallbackStopsItsListeners) {
    Node* doomed = addNode(scene, "Doomed", 2);
    oneByOne(addNode(scene, "Low", 0), true, false);
    auto* first = EventListenerTouchOneByOne::create();
    first->onTouchBegan = [&, doomed](Touch*, Event*) {
        log.push_back("Doomed:began");
        doomed->removeFromParent();  // the last reference: the node goes once this call returns
        return true;
    };
    first->onTouchEnded = [&](Touch*, Event*) { log.push_back("Doomed:ended"); };
    dispatcher()->addEventListenerWithSceneGraphPriority(first, doomed);
    // Added later to the same node, so its turn would come right after the first. By then the node
    // has left the scene, and it must be skipped within the same delivery.
    auto* second = EventListenerTouchOneByOne::create();
    second->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("Doomed second:began");
        return true;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(second, doomed);
    tap({4, 4});
    // The claim made by first does not count either: its ended is never called, and Low receives
    // the whole tap.
    EXPECT_EQ(log, (Log{"Doomed:began", "Low:began", "Low:ended"}));
}

TEST_F(EventDispatcherTest, AHandlerThatRemovesItsOwnNodeKeepsItUntilTheHandlerReturns) {
    // A button that closes its own pop-up, a menu item that leaves the scene: the
    // handler goes on using its node after taking it out of the tree.
    enum class Kind { OneByOneBegan, OneByOneEnded, AllAtOnce, Keyboard };
    for (Kind kind : {Kind::OneByOneBegan, Kind::OneByOneEnded, Kind::AllAtOnce, Kind::Keyboard}) {
        SCOPED_TRACE(static_cast<int>(kind));
        bool freed = false;
        // Starts as true so that the test fails if the handler never runs.
        bool freedInsideTheHandler = true;
        std::string nameSeenAfterRemoval;
        MortalNode* node = MortalNode::create(&freed);
        node->setName("pop-up");
        scene->addChild(node);
        // Captures this round's locals by reference, which holds because the input that triggers
        // it is sent before the round ends.
        auto leave = [&, node] {
            node->removeFromParent();  // the scene held the last reference
            // Read between the removal and the return, the moment at which the node must still
            // exist.
            freedInsideTheHandler = freed;
            nameSeenAfterRemoval = node->getName();
        };
        if (kind == Kind::OneByOneBegan || kind == Kind::OneByOneEnded) {
            auto* l = EventListenerTouchOneByOne::create();
            // The claim is needed for the ended variant, which would otherwise never be called. In
            // the began variant the node has left by then, so onTouchEnded does not run leave a
            // second time.
            l->onTouchBegan = [&, kind](Touch*, Event*) {
                if (kind == Kind::OneByOneBegan) leave();
                return true;
            };
            l->onTouchEnded = [&](Touch*, Event*) { leave(); };
            dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        } else if (kind == Kind::AllAtOnce) {
            auto* l = EventListenerTouchAllAtOnce::create();
            l->onTouchesBegan = [&](const std::vector<Touch*>&, Event*) { leave(); };
            dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        } else {
            auto* l = EventListenerKeyboard::create();
            l->onKeyReleased = [&](KeyCode, Event*) { leave(); };
            dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        }
        runFrames(1);  // the autorelease pool lets go: only the scene holds the node now
        if (kind == Kind::Keyboard)
            pressKey();
        else
            tap({4, 4});
        EXPECT_FALSE(freedInsideTheHandler);
        EXPECT_EQ(nameSeenAfterRemoval, "pop-up");
        EXPECT_TRUE(freed) << "the node goes once the handler is done with it";
    }
}

TEST_F(EventDispatcherTest, AListenerAddedDuringDeliveryStartsWithTheNextEvent) {
    Node* n = addNode(scene, "N");
    auto* adder = EventListenerTouchOneByOne::create();
    bool added = false;
    adder->onTouchBegan = [&](Touch*, Event*) {
        if (!added) {
            added = true;
            // The new node goes on top at z 5, yet the began already under way must not reach it.
            allAtOnce(addNode(scene, "New", 5));
        }
        return false;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(adder, n);
    touchDown({4, 4});
    runFrames(1);
    EXPECT_TRUE(log.empty());
    touchUp({4, 4});
    runFrames(1);
    // New never heard the began, but still gets the end: an all-at-once listener needs only that
    // the touch began while delivery was on.
    EXPECT_EQ(log, (Log{"New:ended"}));
}

TEST_F(EventDispatcherTest, RemovingEverythingDuringDeliveryIsSafe) {
    Node* n = addNode(scene, "N", 1);
    auto* wiper = EventListenerKeyboard::create();
    // Acts on the release only. The press passes through N without a handler and is logged by Low;
    // on the release N comes first, at z 1, and clears the list before Low has its turn.
    wiper->onKeyReleased = [&](KeyCode, Event*) { dispatcher()->removeAllEventListeners(); };
    dispatcher()->addEventListenerWithSceneGraphPriority(wiper, n);
    keyboard(addNode(scene, "Low", 0));
    pressKey();
    EXPECT_EQ(log, (Log{"Low:pressed"}));
    EXPECT_EQ(dispatcher()->listenerCount(), 0u);
}

TEST_F(EventDispatcherTest, KeepsItsListenersAliveAndLetsGoWhenTheNodeGoes) {
    // Counted before the node and its listener exist, so a return to this number shows that both
    // were freed.
    long before = Ref::liveObjectCount();
    {
        Node* n = addNode(scene, "N");
        keyboard(n);
        runFrames(1);  // the pool lets go of its references
        // The pool no longer holds the listener, so its survival rests on the dispatcher.
        EXPECT_EQ(dispatcher()->listenerCount(), 1u);
        pressKey();
        EXPECT_EQ(log, (Log{"N:pressed", "N:released"}));
        n->removeFromParent();
    }
    runFrames(1);
    EXPECT_EQ(dispatcher()->listenerCount(), 0u);
    EXPECT_EQ(Ref::liveObjectCount(), before);
}

TEST_F(EventDispatcherTest, AddingTheSameListenerTwiceKeepsOneCopy) {
    Node* n = addNode(scene, "N");
    auto* l = keyboard(n);
    // A second entry would log each phase twice and bring the count to 2.
    dispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    pressKey();
    EXPECT_EQ(log, (Log{"N:pressed", "N:released"}));
    EXPECT_EQ(dispatcher()->listenerCount(), 1u);
}

TEST_F(EventDispatcherTest, DeliversNothingWhileDisabled) {
    Node* n = addNode(scene, "N");
    keyboard(n);
    allAtOnce(n);
    // The switch covers touches and keys alike, so both kinds of input are tried.
    dispatcher()->setEnabled(false);
    tap({1, 1});
    pressKey();
    EXPECT_TRUE(log.empty());
}

}  // namespace
