/*
 * Runs a two-step scene: the child carries a bowl of cut pieces to a machine, then switches the
 * machine on and later off. ToolEntry opens each step, setUpStep brings in what it needs, and
 * HandIndication leads to showStepHint, which arms the bowl or the switch by its tag. A dropped
 * bowl starts the PlasticAction timer, whose last piece opens step 2. There the first tap starts
 * the LblbAction count, and its end arms the switch again for the tap that finishes the level.
 * Both timers advance the same stepCount, so they must not run together.
 */
#include "levels/recycling/PlasticHiting.h"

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
#include "engine/input/Touch.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Label.h"
#include "levels/recycling/PlasticItemMaking.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::MoveTo;
using engine::Sequence;
using engine::Sprite;
using engine::Vec2;

namespace {

/// The melting machine's pouring place shifts with this design x.
constexpr float kMachineX = 231.0f;

// Resting places in the machine body's own coordinates, one per piece in image-number order.
// PlasticAction drops piece n here, and DelayTask makes it jump on the same spot.
constexpr Vec2 kMachineSlots[PlasticHiting::kPieceCount] = {
    {41, 451},  {68, 459},  {93, 456},  {115, 463}, {116, 453}, {138, 457}, {157, 464}, {170, 454},
    {197, 459}, {226, 460}, {90, 454},  {137, 454}, {180, 462}, {54, 462},  {112, 454}};
// Places in the bowl's coordinates, with the same piece numbering as kMachineSlots. Both tables
// must keep the same order, because piece n vanishes from one and appears in the other.
constexpr Vec2 kBowlSlots[PlasticHiting::kPieceCount] = {
    {44, 123},  {69, 124},  {89, 132},  {109, 126}, {127, 135}, {143, 119}, {172, 126}, {195, 128},
    {152, 134}, {107, 135}, {92, 116},  {174, 134}, {127, 124}, {142, 142}, {87, 136}};
// In machine body coordinates, above all the slots: piece 1 falls from y 492 to 451.
constexpr Vec2 kPieceStart{141, 492};
constexpr Vec2 kBowlMouth{211, 167};

constexpr const char* kSwitchOffImage = "switch_off.png";
constexpr const char* kSwitchOn = "plastic_screen1_switch_on.png";
constexpr const char* kSwitchOff = "plastic_screen1_switch_off.png";
constexpr const char* kReadoutFont = "DIGITAL-7.TTF";
constexpr float kReadoutSize = 25.0f;

}  // namespace

PlasticHiting::PlasticHiting() : PlasticScene(skeletonParams()) {}

PlasticHiting* PlasticHiting::create() { return finishCreate(new (std::nothrow) PlasticHiting()); }

engine::Scene* PlasticHiting::createScene() { return sceneWith(create()); }

LevelSkeletonParams PlasticHiting::skeletonParams() {
    // The scene factory is handed over as a function, so that other scene isn't built here.
    LevelSkeletonParams p = plasticParams(&PlasticItemMaking::createScene);
    p.storyIntroWait = 0;
    p.soundStop99 = false;
    return p;
}

// Pieces count from 1, so i must lie in 1..kPieceCount; the index isn't checked. machineSlot(1)
// gives {41, 451}.
Vec2 PlasticHiting::machineSlot(int i) { return kMachineSlots[i - 1]; }
Vec2 PlasticHiting::bowlSlot(int k) { return kBowlSlots[k - 1]; }

// The switch sprite's opacity doubles as the on/off state, so no other code may fade it. Before
// set-up there is no sprite, and the answer is false.
bool PlasticHiting::isMachineOn() const {
    return parts_.switchSprite && parts_.switchSprite->getOpacity() == kMachineOn;
}

// --- set-up ------------------------------------------------------------------------------------

void PlasticHiting::buildLevel() {
    // Must come before addSprites, which uses the shift to place the bowl's target. With scaleX
    // 1.5 and minScale 1 it is 0.5 * 231 = 115.5; with equal scales it is 0.
    machineShift = (scaleX - minScale) * kMachineX;
    parts_.background = addLayerSprite("plastic_screen_bg.png", 512, 384, scaleX, scaleY);
    addMenuItem();
    addSprites();
    SoundChecking();
    TouchStatus(false);
    // Step 1 starts on the first frame.
    runAction(Sequence::create(CallFunc::create([this] { ToolEntry(); })));
}

// The label becomes a child of the heater, so x and y are heater coordinates and the heater must
// exist first.
engine::Label* PlasticHiting::addReadout(float x, float y) {
    engine::Label* label = engine::Label::createWithTTF("0", kReadoutFont, kReadoutSize);
    label->setPosition(x, y);
    label->setTextColor(engine::Color4B(0, 255, 0, 255));
    parts_.heater->addChild(label);
    return label;
}

void PlasticHiting::addSprites() {
    Parts& p = parts_;
    p.machineBody = addLayerSprite("plastic_screen2_machine_back.png", kMachineX, 344, scaleX, scaleY);
    for (int i = 1; i <= kPieceCount; ++i) {
        p.machinePieces[i - 1] =
            addChildSprite(p.machineBody, engine::formatted("plastic_screen1_cut_piece%d.png", i), kPieceStart);
        // Each piece stays hidden at the start point until its twin has left the bowl.
        p.machinePieces[i - 1]->setVisible(false);
    }
    p.machineFront = addChildSprite(p.machineBody, "plastic_screen2_machine_front.png", centreOf(p.machineBody), 16);
    addChildSprite(p.machineFront, "plastic_screen2_wheel_belt.png", {135, 222});
    p.wheels[0] = addChildSprite(p.machineFront, "plastic_screen2_wheel1.png", {77, 256});
    p.wheels[1] = addChildSprite(p.machineFront, "plastic_screen2_wheel2.png", {198, 183});

    p.heater = addLayerSprite("plastic_screen2_heater.png", 685, 458, scaleX, scaleY);
    p.light = addChildSprite(p.heater, "plastic_screen1_light_ani1.png", {316, 195});
    p.switchSprite = addChildSprite(p.heater, kSwitchOffImage, {315, 323});
    // Full opacity stands for off. kMachineOn has to differ from 255, or the first tap would stop
    // the machine instead of starting it.
    p.switchSprite->setOpacity(255);
    p.switchSprite->setTag(0);
    addChildSprite(p.heater, "plastic_screen1_pressure-gauge.png", {315, 406});
    p.needle = addChildSprite(p.heater, "plastic_screen1_pressure-gauge1.png", {315, 406});
    p.needle->setRotation(-40.0f);
    p.stageReadout = addReadout(275, 113);
    p.countReadout = addReadout(363, 114);

    // Starts beyond the left edge; setUpStep slides it in to carry.home.
    p.bowl = addLayerSprite("plastic_screen1_bowl.png", -150, 100, 0.8f * minScale, 0.8f * minScale);
    p.bowl->setTag(0);
    for (int k = 1; k <= kPieceCount; ++k)
        p.bowlPieces[k - 1] = addChildSprite(p.bowl, engine::formatted("plastic_screen1_cut_piece%d.png", k), kBowlSlots[k - 1]);
    addChildSprite(p.bowl, "plastic_screen1_bowl_back.png", centreOf(p.bowl));

    // The target x works out as 231 * scaleX - 93 * minScale, so its distance from the machine's
    // centre line follows the uniform scale even when the screen is stretched.
    setUpCarry(p.bowl, {187, 592}, {85, 220}, {222, 620}, design(120, 100),
               Vec2(machineShift + 138 * minScale, 643 * scaleY), 65.0f);
    // These pointers are filled in by setUpCarry, so they can be copied only after it.
    p.dropZone = carry.dropZone;
    p.bowlHand = carry.waitHand;
    p.dropHand = carry.dropHand;
    p.switchHand = addHand(649, 585, kHintDepth, raised(649, 585));
}

// --- steps -------------------------------------------------------------------------------------

void PlasticHiting::setUpStep(int step) {
    if (step == 1) {
        parts_.bowl->runAction(
            Sequence::create(MoveTo::create(0.7f, carry.home), CallFunc::create([this] { HandIndication(); })));
        return;
    }
    // Step 2 has nothing to slide in, so the hint follows directly, run as an action rather than
    // inside the current call.
    runAction(Sequence::create(CallFunc::create([this] { HandIndication(); })));
}

void PlasticHiting::showStepHint(int step) {
    if (step == 1) {
        parts_.bowl->setTag(kArmedTag);
        parts_.bowlHand->setVisible(true);
        return;
    }
    // Reached twice in step 2: before the machine starts and again when the count ends. Without
    // the second arming the switch would ignore the tap that stops it.
    parts_.switchHand->setVisible(true);
    parts_.switchSprite->setTag(kArmedTag);
}

// --- touches -----------------------------------------------------------------------------------

void PlasticHiting::readTouchPoints(const std::vector<engine::Touch*>& touches) {
    // An event without a usable touch leaves the earlier points as they were, and front() is never
    // called on an empty list.
    if (!readTouch(touches)) return;
    touchInHeater = parts_.heater->convertToNodeSpace(touches.front()->getLocation());
}

void PlasticHiting::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    readTouchPoints(touches);
    if (toolStep == 1) {
        pickContainer();
        return;
    }
    Sprite* s = parts_.switchSprite;
    // The switch is a child of the heater, so its bounding box is in heater coordinates and must
    // be tested against touchInHeater.
    if (toolStep == 2 && s->getTag() == kArmedTag && s->getBoundingBox().containsPoint(touchInHeater)) {
        click();
        SwitchAction();
    }
}

void PlasticHiting::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
    readTouchPoints(touches);
    dragContainer();
}

void PlasticHiting::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event*) {
    readTouchPoints(touches);
    releaseContainer(nullptr);
}

void PlasticHiting::onContainerDropped() {
    schedule([this](float dt) { PlasticAction(dt); }, "PlasticAction", kPourInterval);
}

// --- step 1: pouring ---------------------------------------------------------------------------

void PlasticHiting::PlasticAction(float) {
    const int n = ++stepCount;
    if (n > kPieceCount) {
        unschedule("PlasticAction");
        return;
    }
    // Two sprites play one piece. The bowl's copy takes 0.2 s to reach the mouth and hides; the
    // machine's copy waits the same 0.2 s, appears and falls. Change both times together, or the
    // piece will blink out or show twice.
    parts_.bowlPieces[n - 1]->runAction(Sequence::create(CallFunc::create([this] { DelaySound(1); }),
                                                         MoveTo::create(0.2f, kBowlMouth), engine::Hide::create()));
    parts_.machinePieces[n - 1]->runAction(Sequence::create(DelayTime::create(0.2f), engine::Show::create(),
                                                            MoveTo::create(0.2f, kMachineSlots[n - 1])));
    if (n < kPieceCount) return;
    unschedule("PlasticAction");
    Sprite* front = parts_.machineFront;
    const Vec2 sparkleAt = centreOf(front) + Vec2(0, 150);
    // The 1 s wait outlasts the last piece's 0.4 s trip. The bowl then straightens, goes home,
    // sparkles and leaves to the left, so the next step opens about 2.2 s after the last piece
    // sets off.
    parts_.bowl->runAction(Sequence::create(
        {DelayTime::create(1.0f), engine::RotateTo::create(0.0f, 0.0f), MoveTo::create(0.5f, carry.home),
         CallFunc::create([this, front, sparkleAt] { DelayParticle(1, front, sparkleAt); }), DelayTime::create(0.2f),
         MoveTo::create(0.5f, design(-120, 100)), CallFunc::create([this] { ToolEntry(); })}));
    scheduleOnce([this](float) { Show_add(); }, 1.1f, "Show_add");
}

// --- step 2: the switch ------------------------------------------------------------------------

void PlasticHiting::SwitchAction() {
    if (isMachineOn())
        stopMachine();
    else
        startMachine();
}

void PlasticHiting::startMachine() {
    Parts& p = parts_;
    // Taps do nothing from here until the hint arms the switch again, so the machine can't be
    // stopped in mid-count.
    p.switchSprite->setTag(kUsedTag);
    p.switchSprite->setTexture(kSwitchOn);
    p.switchSprite->setOpacity(kMachineOn);
    p.switchHand->setVisible(false);
    TouchStatus(false);
    for (Sprite* w : p.wheels) w->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, 360.0f)));
    runLight(p.light);
    p.needle->runAction(engine::RotateTo::create(1.5f, 40.0f));
    runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] { DelayTask(1); })));
}

// Each piece hops twice on its own slot for 1 s, rests 3 s and shrinks to nothing over 6 s, 10 s
// in all, while the count runs beside it.
void PlasticHiting::DelayTask(int n) {
    if (n != 1) return;
    for (int i = 1; i <= kPieceCount; ++i)
        parts_.machinePieces[i - 1]->runAction(Sequence::create(engine::JumpTo::create(1.0f, kMachineSlots[i - 1], 15, 2),
                                                                DelayTime::create(3.0f),
                                                                engine::ScaleTo::create(6.0f, 0.0f)));
    schedule([this](float dt) { LblbAction(dt); }, "LblbAction", kCountInterval);
}

void PlasticHiting::LblbAction(float) {
    ++stepCount;
    parts_.countReadout->setString(std::to_string(stepCount));
    // The stage rises only on multiples of 20 and holds in between: a count of 20 shows 1, 39
    // still shows 1, and 40 shows 2.
    if (stepCount % 20 == 0 && stepCount <= kCountEnd) secondCount = stepCount / 20;
    parts_.stageReadout->setString(std::to_string(secondCount));
    if (stepCount < kCountEnd) return;
    unschedule("LblbAction");
    runAction(Sequence::create(DelayTime::create(0.0f), CallFunc::create([this] { HandIndication(); })));
}

void PlasticHiting::stopMachine() {
    Parts& p = parts_;
    p.switchSprite->setTag(kUsedTag);
    p.switchSprite->setTexture(kSwitchOff);
    p.switchHand->setVisible(false);
    TouchStatus(false);
    beginCompletion();
    // The wheels turn in an endless action, so they stop only when it is removed.
    for (Sprite* w : p.wheels) w->stopAllActions();
    stopLight(p.light);
    p.needle->runAction(engine::RotateTo::create(1.5f, -40.0f));
    Sprite* front = p.machineFront;
    Sprite* background = p.background;
    // The needle is back after 1.5 s, both particle effects start at 2 s, and Next_Wait is called
    // at 3.5 s.
    runAction(Sequence::create(
        {DelayTime::create(1.5f), DelayTime::create(0.5f),
         CallFunc::create([this, front] { DelayParticle(1, front, centreOf(front)); }),
         CallFunc::create([this, background] { DelayParticle(3, background, centreOf(background)); }),
         DelayTime::create(1.5f), CallFunc::create([this] { Next_Wait(1); })}));
}
