#include "engine/scene/TransitionFade.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/Director.h"
#include "engine/actions/MoveBy.h"
#include "engine/scene/Node.h"
#include "support/ProbeNodes.h"
#include "support/TestClock.h"

namespace {

using engine::Director;
using engine::Node;
using engine::Scene;
using engine::TransitionFade;
using engine::Vec2;
using testing_support::Journal;
using testing_support::ProbeScene;
using testing_support::recordInput;
using testing_support::runFrames;

class TransitionFadeTest : public testing_support::DirectorTest {
protected:
    void SetUp() override {
        DirectorTest::SetUp();
        a_ = ProbeScene::create("A", &j);
        Director::getInstance()->runWithScene(a_);
        runFrames(1);  // the pool lets go: the director alone holds A
        j.clear();
    }
    Director* d() { return Director::getInstance(); }
    /// Asks for a fade to a new scene B, between frames.
    TransitionFade* fadeToB(float duration) {
        b_ = ProbeScene::create("B", &j);
        auto* fade = TransitionFade::create(duration, b_);
        d()->replaceScene(fade);
        return fade;
    }

    Journal j;  // outlives the director reset in TearDown
    ProbeScene* a_ = nullptr;
    ProbeScene* b_ = nullptr;
};

TEST_F(TransitionFadeTest, TimelineOfAOneSecondFade) {
    TransitionFade* fade = fadeToB(1.0f);
    fade->retain();  // to look at it after the director lets go
    struct Step {
        int frames;  // frames since the replace
        bool inTransition;
        bool showingNew;
        int opacity;  // -1: not checked
    };
    // Frame 1 swaps the fade in and advances it; 1/60 s a frame.
    const std::vector<Step> steps = {
        {1, true, false, 9},      {15, true, false, 128}, {29, true, false, 247}, {30, true, true, 255},
        {45, true, true, 128},    {59, true, true, 9},    {60, false, true, -1},
    };
    int done = 0;
    for (const Step& s : steps) {
        runFrames(s.frames - done);
        done = s.frames;
        SCOPED_TRACE(s.frames);
        EXPECT_EQ(d()->isInTransition(), s.inTransition);
        if (s.inTransition) {
            EXPECT_EQ(d()->getRunningScene(), fade);
            EXPECT_EQ(fade->isShowingInScene(), s.showingNew);
            EXPECT_NEAR(fade->getFadeOpacity(), s.opacity, 2);
            EXPECT_TRUE(a_->isRunning());
            EXPECT_TRUE(b_->isRunning());
        }
    }
    EXPECT_EQ(d()->getRunningScene(), b_);
    EXPECT_TRUE(fade->isFinished());
    EXPECT_EQ(fade->getOutScene(), nullptr);
    // B entered at the start; A left and was freed at the end.
    EXPECT_EQ(j, (Journal{"enter B", "exit A", "free A"}));
    fade->release();
}

TEST_F(TransitionFadeTest, NewSceneRunsFromTheStart) {
    b_ = ProbeScene::create("B", &j);
    Node* mover = Node::create();
    b_->addChild(mover);
    mover->runAction(engine::MoveBy::create(1.0f, Vec2(60, 0)));
    int ticks = 0;
    mover->schedule([&](float) { ++ticks; }, "tick");
    d()->replaceScene(TransitionFade::create(1.0f, b_));
    runFrames(30);
    EXPECT_TRUE(d()->isInTransition());
    EXPECT_EQ(ticks, 30);
    EXPECT_NEAR(mover->getPositionX(), 30.0f, 0.01f);
    runFrames(29);
    EXPECT_TRUE(d()->isInTransition());
    runFrames(1);
    // The move and the fade started together and end together.
    EXPECT_FALSE(d()->isInTransition());
    EXPECT_NEAR(mover->getPositionX(), 60.0f, 1e-4f);
}

TEST_F(TransitionFadeTest, NoInputReachesEitherSceneDuringTheFade) {
    recordInput(a_, "A", &j);
    testing_support::touchDown(Vec2(10, 10), 1);
    runFrames(1);
    fadeToB(0.5f);
    recordInput(b_, "B", &j);
    testing_support::touchMove(Vec2(11, 11), 1);  // same frame as the swap
    runFrames(1);
    EXPECT_FALSE(d()->getEventDispatcher()->isEnabled());
    testing_support::touchUp(Vec2(12, 12), 1);
    testing_support::touchDown(Vec2(20, 20), 2);  // begins during the fade...
    d()->handleKey(engine::KeyCode::KEY_BACK, false);
    runFrames(40);
    EXPECT_FALSE(d()->isInTransition());
    EXPECT_TRUE(d()->getEventDispatcher()->isEnabled());
    testing_support::touchUp(Vec2(21, 21), 2);  // ...so its end is not delivered after it
    testing_support::touchDown(Vec2(30, 30), 3);
    runFrames(1);
    // The finger down when the fade starts is cancelled before B enters.
    EXPECT_EQ(j, (Journal{"A began 1 10,10", "A moved 1 11,11", "A cancelled 1 11,11", "enter B", "exit A",
                          "free A", "B began 3 30,30"}));
}

TEST_F(TransitionFadeTest, SecondReplaceDuringTheFadeFinishesTheFirst) {
    TransitionFade* first = fadeToB(1.0f);
    first->retain();
    runFrames(20);
    auto* c = ProbeScene::create("C", &j);
    d()->replaceScene(TransitionFade::create(0.5f, c));
    runFrames(1);
    EXPECT_TRUE(first->isFinished());
    EXPECT_TRUE(d()->isInTransition());
    auto* second = static_cast<TransitionFade*>(d()->getRunningScene());
    EXPECT_EQ(second->getOutScene(), b_);
    EXPECT_EQ(second->getInScene(), c);
    runFrames(30);
    EXPECT_EQ(d()->getRunningScene(), c);
    EXPECT_TRUE(d()->getEventDispatcher()->isEnabled());
    first->release();  // the last hold on B
    EXPECT_EQ(j, (Journal{"enter B", "exit A", "free A", "enter C", "exit B", "free B"}));
}

TEST_F(TransitionFadeTest, PlainReplaceDuringTheFade) {
    fadeToB(1.0f);
    runFrames(20);
    d()->replaceScene(ProbeScene::create("C", &j));
    runFrames(1);
    EXPECT_FALSE(d()->isInTransition());
    EXPECT_TRUE(d()->getEventDispatcher()->isEnabled());
    ASSERT_NE(d()->getRunningScene(), nullptr);
    EXPECT_EQ(d()->getRunningScene()->getName(), "C");
    EXPECT_EQ(j, (Journal{"enter B", "exit A", "free A", "exit B", "free B", "enter C"}));
}

TEST_F(TransitionFadeTest, ReplaceByTheFadingInSceneJustFinishes) {
    fadeToB(1.0f);
    runFrames(20);
    d()->replaceScene(b_);
    runFrames(1);
    EXPECT_EQ(d()->getRunningScene(), b_);
    EXPECT_TRUE(b_->isRunning());
    EXPECT_EQ(j, (Journal{"enter B", "exit A", "free A"}));
}

TEST_F(TransitionFadeTest, FadeGoesOnWhileTheDirectorIsPaused) {
    // A pop-up may pause the director; the fade must still end and give input back.
    b_ = ProbeScene::create("B", &j);
    Node* mover = Node::create();
    b_->addChild(mover);
    mover->runAction(engine::MoveBy::create(1.0f, Vec2(60, 0)));
    d()->replaceScene(TransitionFade::create(0.5f, b_));
    d()->pause();
    runFrames(31);
    EXPECT_EQ(d()->getRunningScene(), b_);
    EXPECT_TRUE(d()->getEventDispatcher()->isEnabled());
    EXPECT_EQ(mover->getPositionX(), 0.0f);  // its actions wait for the resume
}

TEST_F(TransitionFadeTest, ZeroDurationEndsInItsFirstFrame) {
    fadeToB(0.0f);
    runFrames(1);
    EXPECT_FALSE(d()->isInTransition());
    EXPECT_EQ(d()->getRunningScene(), b_);
    EXPECT_EQ(j, (Journal{"enter B", "exit A", "free A"}));
}

TEST_F(TransitionFadeTest, NothingToFadeFromRunsTheSceneAtOnce) {
    d()->reset();
    j.clear();
    b_ = ProbeScene::create("B", &j);
    d()->replaceScene(TransitionFade::create(1.0f, b_));
    EXPECT_EQ(d()->getRunningScene(), b_);
    EXPECT_FALSE(d()->isInTransition());
    EXPECT_EQ(TransitionFade::create(1.0f, nullptr), nullptr);
}

TEST_F(TransitionFadeTest, ResetDuringTheFadeFreesBothScenes) {
    fadeToB(1.0f);
    runFrames(10);
    d()->reset();
    EXPECT_EQ(j, (Journal{"enter B", "exit B", "exit A", "free B", "free A"}));
    EXPECT_TRUE(d()->getEventDispatcher()->isEnabled());
}

}  // namespace
