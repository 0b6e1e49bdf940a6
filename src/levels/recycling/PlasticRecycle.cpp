/*
 * Pours nine items from a dragged dustbin into a shredder, then lets three switches start the
 * machine and, once the cut pieces lie in the bowl, stop it and leave the scene. Dropping the bin
 * schedules GarbageAction, which counts stepCount down from 9 to 1; its last tick sends the bin
 * away and calls ToolEntry for the switch step. There SwitchAction counts taps in secondCount and
 * calls startMachine or stopMachine by the opacity of the first switch. Nothing is handed from one
 * container to the next: each item or piece has a hidden twin there, shown as the first one
 * disappears.
 */
#include "levels/recycling/PlasticRecycle.h"

#include <cstdio>
#include <new>
#include <string>

#include "engine/base/Formatted.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Hide.h"
#include "engine/actions/JumpTo.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/RotateTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Show.h"
#include "engine/actions/Spawn.h"
#include "engine/input/Touch.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "levels/recycling/PlasticHiting.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::MoveTo;
using engine::Sequence;
using engine::Sprite;
using engine::Vec2;

namespace {

/// The machine stands at this design x; what belongs to it shifts with it.
constexpr float kMachineX = 474.0f;

// Where the items rest in the machine body; item 8 lies far below the others.
constexpr Vec2 kMachineSlots[PlasticRecycle::kItemCount] = {
    {110, 427}, {150, 432}, {200, 436}, {276, 433}, {322, 429}, {123, 455}, {206, 446}, {268, 123}, {327, 461}};
// Where the cut pieces land in the bowl.
constexpr Vec2 kBowlSlots[PlasticRecycle::kCutCount] = {
    {44, 123},  {69, 124},  {89, 132},  {109, 126}, {127, 135}, {143, 119}, {172, 126}, {195, 128},
    {152, 134}, {107, 135}, {92, 116},  {174, 134}, {127, 124}, {142, 142}, {87, 136}};
// The items in the dustbin, in its own units.
constexpr Vec2 kBinSlots[PlasticRecycle::kItemCount] = {
    {51, 99}, {83, 100}, {46, 108}, {83, 110}, {45, 113}, {78, 99}, {63, 127}, {68, 93}, {48, 120}};
constexpr Vec2 kSwitchPoints[PlasticRecycle::kSwitchCount] = {{157, 286}, {216, 286}, {277, 286}};
constexpr Vec2 kWheelPoints[PlasticRecycle::kSwitchCount] = {{93, 150}, {186, 117}, {271, 96}};
/// Wheels 1 and 3 turn clockwise, wheel 2 the other way.
constexpr float kWheelTurn[PlasticRecycle::kSwitchCount] = {360.0f, -360.0f, 360.0f};

// Each point is in its parent's units: kItemStart in the machine body's, the three cut points in
// the machine front's, kBinMouth in the dustbin's.
constexpr Vec2 kItemStart{210, 480};
constexpr Vec2 kCutStart{353, 273};
constexpr Vec2 kCutMiddle{412, 270};
constexpr Vec2 kCutEnd{612, 146};
constexpr Vec2 kBinMouth{112, 204};

constexpr const char* kSwitchOff = "plastic_screen1_switch_off.png";
constexpr const char* kSwitchOn = "plastic_screen1_switch_on.png";
constexpr const char* kTippedBin = "plastic_dustbin2.png";

/// Seconds from the machine's start to the shredding, and from there to the switches again.
constexpr float kShredDelay = 1.0f;
// Follows from DelayTask: the 15th piece waits 15 s, makes two moves of 1 s and takes 0.5 s to
// land in the bowl, 17.5 s in all. Change it together with kCutCount or those times, or the
// switches come back while pieces are still moving.
constexpr float kShredSeconds = 17.5f;

}  // namespace

PlasticRecycle::PlasticRecycle() : PlasticScene(skeletonParams()) {}

PlasticRecycle* PlasticRecycle::create() { return finishCreate(new (std::nothrow) PlasticRecycle()); }

engine::Scene* PlasticRecycle::createScene() { return sceneWith(create()); }

LevelSkeletonParams PlasticRecycle::skeletonParams() { return plasticParams(&PlasticHiting::createScene); }

// Counts from 1, as the picture files do: machineSlot(1) is {110, 427}. The caller must keep i
// within 1 to kItemCount; bowlSlot has the same rule with kCutCount.
Vec2 PlasticRecycle::machineSlot(int i) { return kMachineSlots[i - 1]; }
Vec2 PlasticRecycle::bowlSlot(int k) { return kBowlSlots[k - 1]; }

// The running state sits in the first switch's opacity, with no flag beside it. Before addSprites
// has run the pointer is null and the machine counts as off.
bool PlasticRecycle::isMachineOn() const {
    return parts_.switches[0] && parts_.switches[0]->getOpacity() == kMachineOn;
}

// --- set-up ------------------------------------------------------------------------------------

void PlasticRecycle::buildLevel() {
    // Keeps the bowl at a fixed distance from the machine on wide screens. With scaleX 1.25 and
    // minScale 1 the shift is 118.5: the bowl stands at 823 + 118.5 = 941.5 and the machine at
    // 592.5, the same 349 apart as at scale 1.
    machineShift = (scaleX - minScale) * kMachineX;
    parts_.background = addLayerSprite("plastic_screen_bg.png", 512, 384, scaleX, scaleY);
    addMenuItem();
    addSprites();
    SoundChecking();
    Next_Wait(2);
    TouchStatus(false);
    stepCount = kItemCount;
}

void PlasticRecycle::addSprites() {
    Parts& p = parts_;
    const Vec2 bowlAt(machineShift + 823 * minScale, 160 * scaleY);
    p.bowl = Sprite::create("plastic_screen1_bowl.png");
    p.bowl->setPosition(bowlAt);
    p.bowl->setScale(minScale);
    addChild(p.bowl);

    p.machineBody = addLayerSprite("plastic_screen1_machine_back.png", kMachineX, 327, minScale, minScale);
    for (int i = 1; i <= kItemCount; ++i) {
        // Depths run from 9 for item 1 down to 1 for item 9, below the machine front at 10, so the
        // front covers the items.
        Sprite* item = addChildSprite(p.machineBody, engine::formatted("garbage_type2_%d.png", i), kItemStart, 10 - i);
        item->setScale(0.8f);
        item->setVisible(false);
        p.machinePieces[i - 1] = item;
    }
    p.machineFront = addChildSprite(p.machineBody, "plastic_screen1_machine.png", centreOf(p.machineBody), 10);

    p.bowlRim = Sprite::create("plastic_screen1_bowl_back.png");
    p.bowlRim->setPosition(bowlAt);
    p.bowlRim->setScale(minScale);
    addChild(p.bowlRim);

    Sprite* front = p.machineFront;
    p.light = addChildSprite(front, "plastic_screen1_light_ani1.png", {240, 210});
    addChildSprite(front, "plastic_screen1_pressure-gauge.png", {357, 193});
    p.needle = addChildSprite(front, "plastic_screen1_pressure-gauge1.png", {358, 191});
    p.needle->setRotation(-40.0f);
    addChildSprite(front, "plastic_screen1_wheel_belt.png", {174, 129});
    for (int j = 0; j < kSwitchCount; ++j) {
        p.switches[j] = addChildSprite(front, kSwitchOff, kSwitchPoints[j]);
        p.switches[j]->setOpacity(255);
        p.switches[j]->setTag(0);
        p.wheels[j] = addChildSprite(front, engine::formatted("plastic_screen1_wheel%d.png", j + 1), kWheelPoints[j]);
    }
    for (int k = 1; k <= kCutCount; ++k) {
        const std::string file = engine::formatted("plastic_screen1_cut_piece%d.png", k);
        // Each cut piece has two sprites with the same picture: this one crosses the machine
        // front, and its twin in the bowl takes over where it ends. DelayTask times the change.
        p.cutPieces[k - 1] = addChildSprite(front, file, kCutStart);
        p.cutPieces[k - 1]->setVisible(false);
        p.bowlPieces[k - 1] = addChildSprite(p.bowl, file, {87, 136});
        p.bowlPieces[k - 1]->setVisible(false);
    }

    p.dustbin = addLayerSprite("plastic_dustbin1.png", -95, 90, 1.2f * minScale, 1.2f * minScale);
    p.dustbin->setTag(0);
    for (int i = 1; i <= kItemCount; ++i) {
        Sprite* item = addChildSprite(p.dustbin, engine::formatted("garbage_type2_%d.png", i), kBinSlots[i - 1]);
        item->setScale(0.5f);
        p.binPieces[i - 1] = item;
    }
    addChildSprite(p.dustbin, "plastic_dustbin3.png", centreOf(p.dustbin));

    setUpCarry(p.dustbin, {301, 566}, {85, 220}, {389, 645}, design(95, 100),
               Vec2(machineShift + 257 * minScale, 687 * scaleY), 110.0f);
    p.dropZone = carry.dropZone;
    p.binHand = carry.waitHand;
    p.dropHand = carry.dropHand;
    p.switchHand = addHand(307, 458, kHintDepth, design(429, 458));
}

void PlasticRecycle::startFirstTask() { runAction(CallFunc::create([this] { ToolEntry(); })); }

// --- steps -------------------------------------------------------------------------------------

void PlasticRecycle::setUpStep(int step) {
    if (step == 1) {
        stepCount = kItemCount;
        // HandIndication comes after the slide, so the bin is not armed while it is still moving
        // in.
        parts_.dustbin->runAction(Sequence::create(MoveTo::create(0.7f, carry.home),
                                                   CallFunc::create([this] { HandIndication(); })));
        return;
    }
    runAction(Sequence::create(CallFunc::create([this] { HandIndication(); })));
}

void PlasticRecycle::showStepHint(int step) {
    if (step == 1) {
        parts_.dustbin->setTag(kArmedTag);
        parts_.binHand->setVisible(true);
        return;
    }
    parts_.switchHand->setVisible(true);
    // Runs twice in step 2: before the start, and again after the shredding, when the first round
    // of taps has left all three at kUsedTag.
    for (Sprite* s : parts_.switches) s->setTag(kArmedTag);
}

// --- touches -----------------------------------------------------------------------------------

void PlasticRecycle::readTouchPoints(const std::vector<engine::Touch*>& touches) {
    if (!readTouch(touches)) return;
    const Vec2 world = touches.front()->getLocation();
    touchInBin = parts_.dustbin->convertToNodeSpace(world);
    touchInMachine = parts_.machineFront->convertToNodeSpace(world);
}

void PlasticRecycle::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    readTouchPoints(touches);
    if (toolStep == 1) {
        pickContainer();
        return;
    }
    if (toolStep != 2) return;
    for (int j = 0; j < kSwitchCount; ++j) {
        Sprite* s = parts_.switches[j];
        // A used switch no longer matches, so tapping one switch three times cannot stand in for
        // tapping all three.
        if (s->getTag() != kArmedTag || !s->getBoundingBox().containsPoint(touchInMachine)) continue;
        click();
        tappedSwitch = j + 1;
        SwitchAction();
    }
}

void PlasticRecycle::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
    readTouchPoints(touches);
    dragContainer();
}

void PlasticRecycle::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event*) {
    readTouchPoints(touches);
    releaseContainer(CallFunc::create([this] { changeTexture(1); }));
}

void PlasticRecycle::onContainerPicked() { parts_.dustbin->setTexture(kTippedBin); }

void PlasticRecycle::onContainerDropped() {
    // Repeats until GarbageAction unschedules itself, which it does by this name; the two strings
    // must stay the same.
    schedule([this](float dt) { GarbageAction(dt); }, "GarbageAction", kPourInterval);
}

void PlasticRecycle::changeTexture(int n) {
    if (n == 1) parts_.dustbin->setTexture(kTippedBin);
}

// --- step 1: pouring ---------------------------------------------------------------------------

void PlasticRecycle::GarbageAction(float) {
    const int n = stepCount;
    // Stops the ticks once the count has run out, and keeps the n - 1 indexing below within the
    // arrays.
    if (n < 1 || n > kItemCount) {
        unschedule("GarbageAction");
        return;
    }
    parts_.binPieces[n - 1]->runAction(Sequence::create(
        CallFunc::create([this] { DelaySound(1); }), MoveTo::create(0.2f, kBinMouth),
        engine::Spawn::create(engine::ScaleTo::create(0.1f, 0.6f), engine::RotateTo::create(0.3f, -110.0f)),
        engine::Hide::create()));
    // The item above takes 0.2 s to the bin's mouth and 0.3 s to turn, then hides. Its twin waits
    // the same 0.5 s, appears in the machine and lies in its slot at 1.0 s.
    parts_.machinePieces[n - 1]->runAction(Sequence::create(DelayTime::create(0.5f), engine::Show::create(),
                                                            MoveTo::create(0.5f, kMachineSlots[n - 1])));
    if (n == 1) {
        unschedule("GarbageAction");
        Sprite* front = parts_.machineFront;
        const Vec2 sparkleAt = centreOf(front) + Vec2(-100, 150);
        // The 1.2 s wait outlasts the last item's 1.0 s, so the bin leaves only when the machine
        // is full. It then straightens, goes home and slides off to the left; ToolEntry follows
        // 2.4 s after this tick.
        parts_.dustbin->runAction(Sequence::create(
            {DelayTime::create(1.2f), engine::RotateTo::create(0.0f, 0.0f), MoveTo::create(0.5f, carry.home),
             CallFunc::create([this] { changeTexture(1); }),
             CallFunc::create([this, front, sparkleAt] { DelayParticle(1, front, sparkleAt); }),
             DelayTime::create(0.2f), MoveTo::create(0.5f, design(-95, 100)),
             CallFunc::create([this] { ToolEntry(); })}));
        scheduleOnce([this](float) { Show_add(); }, 1.1f, "Show_add");
    }
    --stepCount;
}

// --- step 2: the switches ------------------------------------------------------------------------

void PlasticRecycle::SwitchAction() {
    if (tappedSwitch < 1 || tappedSwitch > kSwitchCount) return;
    Sprite* tapped = parts_.switches[tappedSwitch - 1];
    // The same for all three taps of a round, since the opacity changes only in startMachine,
    // after the third.
    const bool on = isMachineOn();
    ++secondCount;
    tapped->setTag(kUsedTag);
    tapped->setTexture(on ? kSwitchOff : kSwitchOn);
    // The first two taps change only their own switch, in whatever order they come. The third
    // resets the count for the next round and then starts or stops the machine.
    if (secondCount < kSwitchCount) return;
    secondCount = 0;
    if (on)
        stopMachine();
    else
        startMachine();
}

void PlasticRecycle::startMachine() {
    Parts& p = parts_;
    p.switches[0]->setOpacity(kMachineOn);
    p.switchHand->setVisible(false);
    TouchStatus(false);
    for (int j = 0; j < kSwitchCount; ++j)
        p.wheels[j]->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, kWheelTurn[j])));
    runLight(p.light);
    p.needle->runAction(engine::RotateTo::create(2.0f, 40.0f));
    // The hop takes 1 s, as long as kShredDelay, so the shredding begins as the items start to
    // shrink. They are gone 11 s after the start, while cut pieces are still coming out.
    for (int i = 1; i <= kItemCount; ++i)
        p.machinePieces[i - 1]->runAction(Sequence::create(engine::JumpTo::create(1.0f, kMachineSlots[i - 1], 15, 2),
                                                           engine::ScaleTo::create(10.0f, 0.0f)));
    runAction(Sequence::create(DelayTime::create(kShredDelay), CallFunc::create([this] { DelayTask(1); })));
}

void PlasticRecycle::DelayTask(int n) {
    if (n != 1) return;
    for (int k = 1; k <= kCutCount; ++k) {
        // One piece sets off each second: piece 1 after 1 s, piece 15 after 15 s.
        const float wait = static_cast<float>(k);
        parts_.cutPieces[k - 1]->runAction(Sequence::create({DelayTime::create(wait), engine::Show::create(),
                                                             MoveTo::create(1.0f, kCutMiddle),
                                                             MoveTo::create(1.0f, kCutEnd), engine::Hide::create()}));
        // The extra 2 s match the two moves of the cut piece, so its twin shows in the bowl just
        // as it hides. Piece 3 appears on the machine at 3 s, hides at 5 s, and its twin lands at
        // 5.5 s.
        parts_.bowlPieces[k - 1]->runAction(Sequence::create(
            {DelayTime::create(wait), DelayTime::create(2.0f), engine::Show::create(),
             CallFunc::create([this] { DelaySound(1); }), MoveTo::create(0.5f, kBowlSlots[k - 1])}));
    }
    runAction(Sequence::create(DelayTime::create(kShredSeconds), CallFunc::create([this] { HandIndication(); })));
}

void PlasticRecycle::stopMachine() {
    Parts& p = parts_;
    p.switchHand->setVisible(false);
    TouchStatus(false);
    // The scene is on its way out: nothing turns the touches on again.
    beginCompletion();
    // The turns repeat forever, so they have to be ended here.
    for (Sprite* w : p.wheels) w->stopAllActions();
    stopLight(p.light);
    p.needle->runAction(engine::RotateTo::create(2.0f, -40.0f));
    Sprite* front = p.machineFront;
    Sprite* background = p.background;
    // Next_Wait(1) comes 3 s after the last tap, with both effects at the halfway point. That
    // leaves the needle its 2 s to swing back before the scene moves on.
    runAction(Sequence::create(
        {DelayTime::create(1.0f), DelayTime::create(0.5f), CallFunc::create([this, front] {
             DelayParticle(1, front, centreOf(front) + Vec2(-100, 0));
         }),
         CallFunc::create([this, background] { DelayParticle(3, background, centreOf(background)); }),
         DelayTime::create(1.5f), CallFunc::create([this] { Next_Wait(1); })}));
}
