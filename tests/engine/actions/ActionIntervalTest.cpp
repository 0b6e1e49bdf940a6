// Interval actions on a node: start, midway and end states, and the frame they end in.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/ActionTestFixture.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeIn.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/JumpBy.h"
#include "engine/actions/JumpTo.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/RotateTo.h"
#include "engine/actions/ScaleBy.h"
#include "engine/actions/ScaleTo.h"

using engine::Vec2;
using testing_support::runFrames;

namespace {

// Fields that a case does not name keep these neutral values and are still compared, so an action
// that disturbs an unrelated property fails its case.
struct NodeState {
    Vec2 position;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float rotation = 0.0f;
    int opacity = 255;
};

NodeState read(const engine::Node* n) {
    return {n->getPosition(), n->getScaleX(), n->getScaleY(), n->getRotation(), n->getOpacity()};
}

void apply(engine::Node* n, const NodeState& s) {
    n->setPosition(s.position);
    n->setScale(s.scaleX, s.scaleY);
    n->setRotation(s.rotation);
    // Opacity is kept as an int for the comparison and narrowed here, so a case must stay within 0
    // to 255.
    n->setOpacity(static_cast<uint8_t>(s.opacity));
}

void expectState(const NodeState& want, const NodeState& got, const std::string& where) {
    SCOPED_TRACE(where);
    EXPECT_NEAR(want.position.x, got.position.x, 1e-3f);
    EXPECT_NEAR(want.position.y, got.position.y, 1e-3f);
    EXPECT_NEAR(want.scaleX, got.scaleX, 1e-5f);
    EXPECT_NEAR(want.scaleY, got.scaleY, 1e-5f);
    EXPECT_NEAR(want.rotation, got.rotation, 1e-3f);
    // A tolerance of 1 allows rounding either way: half of 255 is 127.5, so both 127 and 128 pass
    // where 128 is expected.
    EXPECT_NEAR(want.opacity, got.opacity, 1);
}

// These helpers fill NodeState by position. The scales and the rotation are all floats, so
// reordering those fields would compile and quietly put values in the wrong place.
NodeState at(Vec2 p) { return {p}; }
NodeState scaled(float sx, float sy) { return {Vec2::ZERO, sx, sy}; }
NodeState turned(float r) { return {Vec2::ZERO, 1.0f, 1.0f, r}; }
NodeState faded(int o) { return {Vec2::ZERO, 1.0f, 1.0f, 0.0f, o}; }

struct Case {
    const char* name;
    // Unlike a function pointer, std::function accepts a lambda returning a derived action
    // pointer, so the factories need no casts.
    std::function<engine::FiniteTimeAction*()> make;  // every action lasts 1 s
    NodeState start, mid, end;
};

const std::vector<Case>& cases() {
    // The table stores factories, not actions, so an action is made when a case runs. Midway
    // values come from the linear half plus any hop. JumpBy rising from y = 5 is 5 + 30 + 10 = 45.
    // JumpTo in place makes two hops and is back on the ground between them, at y = 40. ScaleBy
    // multiplies the starting scale: 1.5 by 2 ends at 3 and passes 2.25. Rotations are not
    // wrapped: 30 - 450 ends at -420, with -195 halfway.
    static const std::vector<Case> table = {
        {"MoveTo", [] { return engine::MoveTo::create(1.0f, Vec2(100, 50)); },
         at({10, 10}), at({55, 30}), at({100, 50})},
        {"MoveBy", [] { return engine::MoveBy::create(1.0f, Vec2(100, -20)); },
         at({10, 10}), at({60, 0}), at({110, -10})},
        {"ScaleTo uniform", [] { return engine::ScaleTo::create(1.0f, 3.0f); },
         scaled(1, 1), scaled(2, 2), scaled(3, 3)},
        {"ScaleTo per axis", [] { return engine::ScaleTo::create(1.0f, 2.0f, 0.5f); },
         scaled(1, 1), scaled(1.5f, 0.75f), scaled(2, 0.5f)},
        {"ScaleTo from a squash", [] { return engine::ScaleTo::create(1.0f, 1.0f); },
         scaled(1, 0.96f), scaled(1, 0.98f), scaled(1, 1)},
        {"ScaleTo zero", [] { return engine::ScaleTo::create(1.0f, 0.0f); },
         scaled(0.8f, 0.8f), scaled(0.4f, 0.4f), scaled(0, 0)},
        {"ScaleBy uniform", [] { return engine::ScaleBy::create(1.0f, 2.0f); },
         scaled(1.5f, 1.5f), scaled(2.25f, 2.25f), scaled(3, 3)},
        {"ScaleBy per axis", [] { return engine::ScaleBy::create(1.0f, 2.0f, 3.0f); },
         scaled(1, 2), scaled(1.5f, 4), scaled(2, 6)},
        {"RotateTo", [] { return engine::RotateTo::create(1.0f, 90.0f); },
         turned(0), turned(45), turned(90)},
        {"RotateBy clockwise", [] { return engine::RotateBy::create(1.0f, 360.0f); },
         turned(0), turned(180), turned(360)},
        {"RotateBy anticlockwise past a turn", [] { return engine::RotateBy::create(1.0f, -450.0f); },
         turned(30), turned(-195), turned(-420)},
        {"FadeTo", [] { return engine::FadeTo::create(1.0f, 55); }, faded(255), faded(155), faded(55)},
        {"FadeIn", [] { return engine::FadeIn::create(1.0f); }, faded(0), faded(128), faded(255)},
        {"FadeOut", [] { return engine::FadeOut::create(1.0f); }, faded(255), faded(128), faded(0)},
        {"FadeOut from half", [] { return engine::FadeOut::create(1.0f); }, faded(100), faded(50), faded(0)},
        {"JumpBy one hop", [] { return engine::JumpBy::create(1.0f, Vec2(100, 0), 40.0f, 1); },
         at({0, 0}), at({50, 40}), at({100, 0})},
        {"JumpBy rising", [] { return engine::JumpBy::create(1.0f, Vec2(0, 60), 10.0f, 1); },
         at({5, 5}), at({5, 45}), at({5, 65})},
        {"JumpTo in place", [] { return engine::JumpTo::create(1.0f, Vec2(30, 40), 25.0f, 2); },
         at({30, 40}), at({30, 40}), at({30, 40})},
        {"JumpTo elsewhere", [] { return engine::JumpTo::create(1.0f, Vec2(200, 100), 100.0f, 1); },
         at({0, 0}), at({100, 150}), at({200, 100})},
        {"DelayTime", [] { return engine::DelayTime::create(1.0f); },
         at({7, 8}), at({7, 8}), at({7, 8})},
    };
    return table;
}

}  // namespace

class ActionIntervalTest : public ActionTestFixture {};

TEST_F(ActionIntervalTest, StartMidwayAndEndStates) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        engine::Node* node = addNode();
        apply(node, c.start);
        node->runAction(c.make());
        // Queuing an action must not touch the node before a frame has run.
        expectState(c.start, read(node), "before the first frame");
        runFrames(30);
        expectState(c.mid, read(node), "after half a second");
        // Together with the 30 above this makes 59 of the 60 frames that 1 s takes. The action
        // must still be running here and be gone after the next one, which pins its end to a
        // single frame.
        runFrames(29);
        EXPECT_EQ(1u, running(node)) << "ended a frame early";
        runFrames(1);
        expectState(c.end, read(node), "after one second");
        EXPECT_EQ(0u, running(node)) << "not done on the frame its time ran out";
        // Further frames must neither overshoot the end state nor put the old one back.
        runFrames(5);
        expectState(c.end, read(node), "after the end");
        node->removeFromParent();
    }
}

TEST_F(ActionIntervalTest, ToActionsLandExactlyOnTheirTarget) {
    // Game code compares positions and angles after a move; a rounding error would break that.
    engine::Node* node = addNode(Vec2(0.1f, 0.7f));
    // The start and target values have no exact binary form, so adding a rounded difference to the
    // start could miss the target by a last digit.
    node->setRotation(0.3f);
    node->runAction(engine::MoveTo::create(0.35f, Vec2(0.3f, 123.456f)));
    node->runAction(engine::RotateTo::create(0.35f, 33.3f));
    node->runAction(engine::ScaleTo::create(0.35f, 0.7f, 1.3f));
    // 0.35 s is 21 frames. The comparisons below are exact on purpose, so the last frame has to
    // leave the target value itself.
    runFrames(21);
    EXPECT_EQ(Vec2(0.3f, 123.456f), node->getPosition());
    EXPECT_EQ(33.3f, node->getRotation());
    EXPECT_EQ(0.7f, node->getScaleX());
    EXPECT_EQ(1.3f, node->getScaleY());
}

TEST_F(ActionIntervalTest, ByActionsAreRelativeToTheStateWhenTheyStart) {
    engine::Node* node = addNode(Vec2(10, 0));
    auto* move = engine::MoveBy::create(0.5f, Vec2(5, 0));
    // The action is used twice, so the test holds a reference to keep it alive after its first run
    // ends.
    move->retain();
    node->runAction(move);
    runFrames(30);
    // The first run ended near x = 15. Starting again from 100 must give 105; a start position
    // remembered from the first run would bring the node back to 15.
    node->setPosition(Vec2(100, 100));
    node->runAction(move);  // the same action again starts from the new place
    runFrames(30);
    EXPECT_NEAR(105.0f, node->getPositionX(), 1e-4f);
    EXPECT_NEAR(100.0f, node->getPositionY(), 1e-4f);
    move->release();
}

TEST_F(ActionIntervalTest, ZeroDurationEndsInItsFirstFrame) {
    engine::Node* node = addNode(Vec2(1, 1));
    // Starting at 45 makes the target angle of 0 a visible change.
    node->setRotation(45.0f);
    node->runAction(engine::RotateTo::create(0.0f, 0.0f));
    node->runAction(engine::MoveTo::create(0.0f, Vec2(9, 9)));
    node->runAction(engine::ScaleTo::create(-1.0f, 2.0f));  // a negative duration counts as none
    // Even an action without duration does nothing until the next frame.
    EXPECT_EQ(45.0f, node->getRotation());
    runFrames(1);
    EXPECT_EQ(0.0f, node->getRotation());
    EXPECT_EQ(Vec2(9, 9), node->getPosition());
    EXPECT_EQ(2.0f, node->getScale());
    EXPECT_EQ(0u, running(node));
}

TEST_F(ActionIntervalTest, ActionsRunOnHiddenNodes) {
    engine::Node* node = addNode();
    node->setVisible(false);
    node->runAction(engine::MoveBy::create(0.5f, Vec2(0, 20)));
    runFrames(30);
    EXPECT_NEAR(20.0f, node->getPositionY(), 1e-4f);
    // The move must leave visibility alone as well as ignore it.
    EXPECT_FALSE(node->isVisible());
}

TEST_F(ActionIntervalTest, StartedBetweenFramesAdvancesOneFrameInTheNext) {
    engine::Node* node = addNode();
    node->runAction(engine::MoveBy::create(1.0f, Vec2(60, 0)));
    EXPECT_EQ(0.0f, node->getPositionX());
    // At 60 units per second a frame is worth 1 unit. An x of 0 here would mean that the first
    // frame had been spent on starting the action.
    runFrames(1);
    EXPECT_NEAR(1.0f, node->getPositionX(), 1e-4f);
}

TEST_F(ActionIntervalTest, ClonesAreFreshAndIndependent) {
    auto* original = engine::MoveBy::create(0.5f, Vec2(10, 0));
    engine::Node* a = addNode(Vec2(0, 0));
    engine::Node* b = addNode(Vec2(100, 0));
    a->runAction(original);
    runFrames(15);
    // The copy is taken when the original is halfway, after 15 of its 30 frames. It must have its
    // full duration ahead of it and no target, so it can run on another node.
    engine::MoveBy* copy = original->clone();
    EXPECT_EQ(0.5f, copy->getDuration());
    EXPECT_FALSE(copy->isDone());
    b->runAction(copy);
    // These 15 frames finish the original at x = 10 but bring the copy just halfway through its 10
    // units, from 100 to 105. Shared progress would have put the second node elsewhere.
    runFrames(15);
    EXPECT_NEAR(10.0f, a->getPositionX(), 1e-4f);
    EXPECT_NEAR(105.0f, b->getPositionX(), 1e-4f);
}

TEST_F(ActionIntervalTest, TagsFindAndStopActions) {
    engine::Node* node = addNode();
    auto* move = engine::MoveBy::create(1.0f, Vec2(60, 0));
    move->setTag(7);
    node->runAction(move);
    auto* fade = engine::FadeOut::create(1.0f);
    fade->setTag(8);
    node->runAction(fade);
    // The lookup returns the very object that was run, not a copy, and null for a tag that no
    // action carries.
    EXPECT_EQ(move, node->getActionByTag(7));
    EXPECT_EQ(nullptr, node->getActionByTag(9));
    // 30 frames at 1 unit each bring the node to x = 30, where stopping the move must leave it;
    // the fade needs the other 30 to finish.
    runFrames(30);
    node->stopActionByTag(7);
    runFrames(30);
    EXPECT_NEAR(30.0f, node->getPositionX(), 1e-3f);  // stopped where it was
    EXPECT_EQ(0, node->getOpacity());                 // the other one ran on
    EXPECT_EQ(nullptr, node->getActionByTag(8));      // and is gone once done
}
