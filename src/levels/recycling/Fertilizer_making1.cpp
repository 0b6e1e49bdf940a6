/*
 * Runs the compost-machine scene in two phases over one set of sprites. While taskStage is 0,
 * pickPiece, dragPiece and feed turn a touch into a piece thrown into the hopper, and a hidden
 * copy inside the machine takes its place; sendBack undoes a drag let go too early. The last piece
 * sets taskStage to 1. From then on move events go to crank and turnTo, which use the gauge
 * sprite's own scale as the progress counter until complete ends the scene through DelayTask.
 * Feeding switches touches off during its timed moves, so those chains have to end with
 * TouchStatus(true).
 */
#include "levels/recycling/Fertilizer_making1.h"

#include <cstdio>
#include <new>

#include "app/AdmobHelper.h"
#include "app/Globals.h"
#include "levels/recycling/Fertilizer_making2.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Hide.h"
#include "engine/actions/JumpTo.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RotateTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Show.h"
#include "engine/actions/Spawn.h"
#include "engine/base/Log.h"
#include "engine/render/ParticleSystemQuad.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/services/AudioEngine.h"
#include "popups/MyAds.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::MoveTo;
using engine::Sequence;
using engine::Sprite;
using engine::Vec2;

namespace {

// --- the pieces -------------------------------------------------------------------------------

struct Piece {
    // These two go through design(), while the slot is a point inside the machine sprite, so the
    // two pairs cannot be compared or swapped.
    float x, y;          // where it lies (plain rule)
    float slotX, slotY;  // where its copy settles (machine units)
    float slotAngle;     // degrees
};
constexpr Piece kPieces[Fertilizer_making1::kPieceCount] = {
    {704, 472, 113, 542, 0},   {913, 455, 124, 532, 70}, {798, 457, 148, 549, 0},  {941, 490, 269, 555, 150},
    {786, 484, 97, 556, -120}, {878, 404, 163, 520, -80}, {790, 374, 170, 527, 0}, {913, 384, 174, 529, 0},
    {716, 366, 211, 570, 0},   {700, 391, 219, 564, -40}, {860, 360, 225, 560, 70},
};
/// Where a copy waits, hidden, until its piece drops in (machine units).
constexpr Vec2 kCopyStart{179, 659};
// This start value decides how long the copies keep shrinking: from 0.85, at 0.003 a step, copy 0
// falls below 0.1 after about 251 steps. The gauge needs about 334 steps to pass 1, so the garbage
// is at its smallest well before the basket is full.
constexpr float kCopySettledScale = 0.85f;

// --- the crank ----------------------------------------------------------------------------------

/// The crank's touch points around the wheel, machine rule; point i turns the wheel to 8 * i degrees.
constexpr Vec2 kCrankPath[Fertilizer_making1::kCrankPoints] = {
    {432.132416f, 191.317719f}, {423.147186f, 186.325912f}, {412.165222f, 175.343918f}, {398.188171f, 166.358673f},
    {387.206207f, 161.366913f}, {373.229187f, 154.378372f}, {355.258698f, 149.386597f}, {345.275055f, 152.381668f},
    {332.296387f, 154.378372f}, {315.32428f, 153.38002f},   {303.343933f, 158.371841f}, {288.368561f, 167.357086f},
    {273.393127f, 177.340652f}, {268.401337f, 185.32756f},  {263.409546f, 199.304581f}, {247.43576f, 211.284912f},
    {245.439041f, 219.27179f},  {243.442337f, 234.247208f}, {239.448883f, 247.225876f}, {240.44725f, 263.199677f},
    {243.442337f, 282.168488f}, {245.439041f, 293.150482f}, {256.421021f, 306.12915f},  {261.412811f, 315.11438f},
    {273.393127f, 329.091461f}, {283.37674f, 337.078308f},  {295.357056f, 345.065216f}, {305.340668f, 349.058624f},
    {320.316071f, 351.055359f}, {335.291473f, 349.058624f}, {350.266876f, 359.042267f}, {362.247223f, 349.058624f},
    {377.222626f, 347.061951f}, {392.197998f, 341.071777f}, {399.186523f, 337.078308f}, {408.171753f, 326.096375f},
    {419.153778f, 318.109497f}, {431.134064f, 307.127472f}, {433.130798f, 296.145569f}, {439.120941f, 282.168488f},
    {440.119324f, 269.18985f},  {443.11438f, 257.209503f},  {443.11438f, 240.237366f},  {443.11438f, 228.257034f},
    {434.12915f, 216.276733f},  {429.13736f, 203.29805f},
};
// The 46 points run from 0 to 45 * 8 = 360 degrees, so the last point leaves the wheel looking as
// it does at point 0.
constexpr int kCrankDegreesPerPoint = 8;
/// The copies stop shrinking once copy 0 is below this scale.
constexpr float kCopyMinScale = 0.1f;
/// How far the copies sink per crank step (machine units).
constexpr float kCopySinkPerStep = 0.1f;

// --- hints ----------------------------------------------------------------------------------------

// The drag hint starts beside the pieces and runs to over the hopper; the crank hint
// bobs over the wheel. Both in machine-rule design units.
constexpr Vec2 kDragHintStart{800, 450};
constexpr Vec2 kCrankHintPoint{475, 155};

constexpr int kMachineDepth = 0;
// Puts the crank probe under the full-screen background at depth 0, which is why nothing here has
// to hide it.
constexpr int kProbeDepth = -1;
constexpr int kHandDepth = 12;
constexpr int kZoneDepth = 11;
// A child with a negative depth draws before its parent, so the copies, the spout and the gauge
// appear behind the machine or basket picture they belong to.
constexpr int kBehindDepth = -1;

constexpr int kStarsParticle = 1;
constexpr int kFullCleanParticle = 4;
constexpr int kCrankSound = 1;

// Passed on as a function, so the field scene is built when the change of scene asks for it and
// not while this one is being set up.
engine::Scene* makeField() { return Fertilizer_making2::createScene(); }

}  // namespace

// --- factory and skeleton values ----------------------------------------------------------------

Fertilizer_making1::Fertilizer_making1() : LevelScene(skeletonParams()) {}

// With nothrow a failed allocation gives a null pointer instead of an exception, and finishCreate
// receives it as it is.
Fertilizer_making1* Fertilizer_making1::create() { return finishCreate(new (std::nothrow) Fertilizer_making1()); }

engine::Scene* Fertilizer_making1::createScene() { return sceneWith(create()); }

// The constructor hands these values to LevelScene before buildLevel runs, so they can use no
// sprite or measured offset. Distances that depend on the screen go in as plain units.
LevelSkeletonParams Fertilizer_making1::skeletonParams() {
    using Leg = LevelSkeletonParams::ArrowLeg;
    LevelSkeletonParams p;
    p.menuRowY = 595;
    p.homeSlideX = 178;
    p.soundSlideX = 288;
    p.menuDepth = 10;
    // The story opens at the end of set-up; the scene ends in the field, not in a pop-up.
    p.storyIntroWait = 2;
    p.levelCompleteWait = 0;
    p.nextSceneWait = 0;
    p.nextScene = makeField;
    p.praiseClips = LevelSkeletonParams::ninePraiseClips();
    p.praiseModulus = 9;
    p.soundStop99 = true;
    p.particles = {{kStarsParticle, "cloth_stars.plist", 0, "particle.mp3", false, false},
                   {kFullCleanParticle, "full_clean.plist", 0, "particle.mp3", true, false}};
    p.throttledEffects = {{kCrankSound, "machine_stir.mp3", 3.0f}};
    // The drag hint: 1 s to over the hopper (left by machineOffsetX + 450 * minScale,
    // that is 416 * scaleX + 34 * minScale, and up by 200 * scaleY), vanish, back, wait, reappear.
    p.arrowGestures = {{kArrowDrag,
                        {{Vec2(), 1.0f, Leg::Kind::MoveTo, Vec2(-34, 0), Vec2(-416, 200)},
                         {Vec2(), 0.01f, Leg::Kind::FadeTo, Vec2(), Vec2(), 0},
                         {Vec2(), 0.0f, Leg::Kind::Place},
                         {Vec2(), 0.3f, Leg::Kind::Delay},
                         {Vec2(), 0.01f, Leg::Kind::FadeTo, Vec2(), Vec2(), 255}},
                        true}};
    return p;
}

// With scaleX 1.2 and minScale 1 the offset is 83.2. The machine at x 416 then lands on 499.2, the
// same as 416 * 1.2, while the basket at 650 lands on 733.2, still 234 units to its right; the
// plain rule would pull it away to 780.
engine::Vec2 Fertilizer_making1::machinePoint(float x, float y) const { return {machineOffsetX + x * minScale, y * scaleY}; }

engine::Vec2 Fertilizer_making1::slotPosition(int i) { return {kPieces[i].slotX, kPieces[i].slotY}; }

// --- set-up -------------------------------------------------------------------------------------

engine::Sprite* Fertilizer_making1::addPlain(const char* file, float x, float y, float sx, float sy, int depth) {
    Sprite* s = Sprite::create(file);
    s->setPosition(design(x, y));
    s->setScale(sx, sy);
    addChild(s, depth);
    return s;
}

// One scale for both axes keeps the machine parts in proportion; addPlain takes separate x and y
// scales, so it can stretch a picture to the screen.
engine::Sprite* Fertilizer_making1::addToMachineRule(const char* file, float x, float y) {
    Sprite* s = Sprite::create(file);
    s->setPosition(machinePoint(x, y));
    s->setScale(minScale);
    addChild(s, kMachineDepth);
    return s;
}

void Fertilizer_making1::buildLevel() {
    // Has to be set first: machinePoint reads it for the machine parts below and for the crank
    // path in addSprites.
    machineOffsetX = (scaleX - minScale) * 416.0f;

    parts_.background = addPlain("farm_machine_bg.png", 512, 384, scaleX, scaleY, 0);
    parts_.basketBack = addToMachineRule("farm_basket1.png", 650, 96);
    parts_.machineBack = addToMachineRule("farm_machine_back.png", 416, 270);
    parts_.machine = addToMachineRule("farm_machine.png", 416, 270);
    parts_.basket = addToMachineRule("farm_basket.png", 650, 96);
    for (int i = 0; i < kPieceCount; ++i) {
        char file[32];
        std::snprintf(file, sizeof file, "farm_garbage%d.png", i + 1);
        Sprite* piece = addPlain(file, kPieces[i].x, kPieces[i].y, minScale, minScale, 0);
        // Until the piece is fed its tag is also its index into the pieces, the copies and
        // kPieces.
        piece->setTag(i);
        parts_.pieces[i] = piece;
    }
    // Off-screen: it only lends the spout its texture.
    parts_.textureHolder = addPlain("farm_basket.png", -1000, 96, minScale, minScale, 0);

    // Crank tests the box of this sprite rather than the bare touch point, so the finger has some
    // room around a crank point.
    parts_.crankProbe = Sprite::create("movehelper.png");
    parts_.crankProbe->setPosition(Vec2(116, 213));
    parts_.crankProbe->setScale(1.5f * minScale);
    addChild(parts_.crankProbe, kProbeDepth);

    parts_.hintHand = Sprite::create("Indication_Hand.png");
    parts_.hintHand->setScale(0.85f * minScale);
    parts_.hintHand->setVisible(false);
    addChild(parts_.hintHand, kHandDepth);

    // Needs the machine, the basket and the texture holder to exist: it hangs children on the
    // first two and borrows the texture of the third.
    addMachineChildren();
    addMenuItem();
    addSprites();
    SoundChecking();
    // Touches stay off through the story; startFirstTask turns them on.
    TouchStatus(false);
    // The 2 matches storyIntroWait in skeletonParams, so the two have to change together.
    Next_Wait(2);
}

void Fertilizer_making1::addMachineChildren() {
    Sprite* machine = parts_.machine;
    parts_.wheelRim = Sprite::create("farm_machine_circle.png");
    parts_.wheelRim->setPosition(Vec2(163, 276));
    machine->addChild(parts_.wheelRim);
    parts_.crankWheel = Sprite::create("farm_machine_circle1.png");
    parts_.crankWheel->setPosition(Vec2(162, 276));
    machine->addChild(parts_.crankWheel);

    for (int i = 0; i < kPieceCount; ++i) {
        char file[32];
        std::snprintf(file, sizeof file, "farm_garbage%d.png", i + 1);
        // A copy shares the index of its piece, which is how feed finds it. It is a child of the
        // machine, so the machine's minScale applies to it and kCopyStart needs no conversion.
        Sprite* copy = Sprite::create(file);
        copy->setPosition(kCopyStart);
        copy->setVisible(false);
        machine->addChild(copy, kBehindDepth, i);
        parts_.copies[i] = copy;
    }

    // The spout pours to the right, into the basket: the stream is mirrored.
    parts_.spout = engine::ParticleSystemQuad::create("pourCoffee.plist");
    parts_.spout->setPosition(Vec2(424, 250));
    parts_.spout->setScale(0.7f);
    // Replaces only the x part of the scale set just above; y stays at 0.7.
    parts_.spout->setScaleX(-0.9f);
    parts_.spout->setTexture(parts_.textureHolder->getTexture());
    parts_.spout->setVisible(false);
    machine->addChild(parts_.spout, kBehindDepth);

    parts_.gauge = Sprite::create("farm_basket_fertilizer.png");
    parts_.gauge->setPosition(Vec2(120, 97));
    // The scale is the fill level: 0 is an empty basket, and the scene is over once it has passed
    // 1.
    parts_.gauge->setScale(0.0f);
    parts_.basket->addChild(parts_.gauge, kBehindDepth);
}

void Fertilizer_making1::addSprites() {
    // A hidden sprite still has a bounding box, so this one serves as the drop area and
    // fingerProbe as the point tested against it.
    parts_.hopperZone = addPlain("detect_hotizontal.png", 360, 620, 2 * scaleX, 3.5f * scaleY, kZoneDepth);
    parts_.hopperZone->setVisible(false);
    parts_.fingerProbe = addPlain("detectSpr_img.png", 502, 394, scaleX, scaleY, kZoneDepth);
    parts_.fingerProbe->setVisible(false);
    for (int i = 0; i < kCrankPoints; ++i) {
        // Converted once into layer coordinates, so crank can compare the points directly with the
        // probe's box.
        crankPath_[i] = machinePoint(kCrankPath[i].x, kCrankPath[i].y);
        crankAngles_[i] = kCrankDegreesPerPoint * i;
    }
}

void Fertilizer_making1::startFirstTask() {
    // The hint comes before the touches, so a pick, which hides the hand, cannot be followed by
    // this first showing of it.
    runAction(Sequence::create(CallFunc::create([this] { showDragHint(); }),
                               CallFunc::create([this] { TouchStatus(true); })));
}

void Fertilizer_making1::showDragHint() {
    // The gesture's first leg takes machineOffsetX + 450 * minScale off this start, so the hand
    // ends at 350 * minScale across and (450 + 200) * scaleY up.
    ArrowMove(parts_.hintHand, machinePoint(kDragHintStart.x, kDragHintStart.y), 0, kArrowDrag);
}

// --- touches --------------------------------------------------------------------------------------

void Fertilizer_making1::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (!readTouch(touches)) return;
    // In the cranking stage a new touch does nothing until it moves.
    if (taskStage == 0) pickPiece();
}

void Fertilizer_making1::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (!readTouch(touches)) return;
    engine::log("Move: X= %f  and  Y=%f", touchPoint.x, touchPoint.y);
    // A held piece takes precedence; feed and onTouchesEnded clear heldPiece, so cranking cannot
    // be blocked by a piece already dropped.
    if (heldPiece == 1)
        dragPiece();
    else if (taskStage == 1)
        crank();
}

void Fertilizer_making1::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (!readTouch(touches)) return;
    if (heldPiece == 1)
        sendBack(parts_.pieces[pickedTag]);
    else if (taskStage == 1)
        stopCranking();
    heldPiece = -1;
}

// --- feeding ----------------------------------------------------------------------------------------

void Fertilizer_making1::pickPiece() {
    // Where pieces overlap the first match wins, which is the lowest index and not the one nearest
    // the finger.
    for (Sprite* piece : parts_.pieces) {
        if (piece->getTag() == kFedTag || !piece->getBoundingBox().containsPoint(touchPoint)) continue;
        heldPiece = 1;
        pickedTag = piece->getTag();
        parts_.hintHand->setVisible(false);
        // Remembered for sendBack, which has no other record of where the piece lay.
        pickStart = piece->getPosition();
        playEffect("tool_pick_up.mp3");
        return;
    }
}

void Fertilizer_making1::dragPiece() {
    Sprite* piece = parts_.pieces[pickedTag];
    piece->setPosition(touchPoint);
    parts_.fingerProbe->setPosition(touchPoint);
    // The small probe at the finger has to reach the hopper, not the edge of the piece's picture,
    // so large and small pieces drop at the same point.
    if (parts_.fingerProbe->getBoundingBox().intersectsRect(parts_.hopperZone->getBoundingBox()) &&
        piece->getTag() != kFedTag)
        feed(piece);
}

// The piece jumps for 0.3 s and hides; its copy waits the same 0.3 s, appears, and takes 0.5 s to
// settle. Touches return at 0.3 s, so the next piece can be picked while the copy is still moving.
void Fertilizer_making1::feed(engine::Sprite* piece) {
    // Taken from pickedTag because the piece's own tag is about to become kFedTag and will no
    // longer be an index.
    const int i = pickedTag;
    onFeedBackSound();
    TouchStatus(false);
    piece->setTag(kFedTag);
    // The finger may still be down. Clearing this keeps further moves from dragging the fed piece
    // and the lift from sending it back.
    heldPiece = -1;

    piece->runAction(Sequence::create(
        engine::JumpTo::create(0.3f, machinePoint(360, 637), 100 * scaleY, 1), engine::Hide::create()));
    Sprite* copy = parts_.copies[i];
    copy->runAction(Sequence::create(
        DelayTime::create(0.3f), engine::Show::create(),
        engine::Spawn::create(MoveTo::create(0.5f, slotPosition(i)), engine::RotateTo::create(0.5f, kPieces[i].slotAngle),
                              engine::ScaleTo::create(0.5f, kCopySettledScale))));

    ++fedCount;
    // The drag gesture fades the hand out and in, so it may be at zero opacity when the piece
    // drops.
    parts_.hintHand->setOpacity(255);
    if (fedCount < kPieceCount) {
        runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([this] { showDragHint(); }),
                                   CallFunc::create([this] { TouchStatus(true); })));
        return;
    }
    Sprite* machine = parts_.machine;
    const Vec2 sparkleAt = centreOf(machine) - Vec2(15 * scaleX, 20 * scaleY);
    runAction(Sequence::create(
        DelayTime::create(0.3f), CallFunc::create([this, machine, sparkleAt] { DelayParticle(kStarsParticle, machine, sparkleAt); }),
        CallFunc::create([this] {
            // The drag hint's loop may have left the hand faded out at this moment; the bob
            // that replaces it must be seen.
            parts_.hintHand->setOpacity(255);
            ArrowMove(parts_.hintHand, machinePoint(kCrankHintPoint.x, kCrankHintPoint.y), 0, kArrowBob);
        }),
        CallFunc::create([this] { DelayTask(1); }), CallFunc::create([this] { TouchStatus(true); })));
    // Set at once, although cranking has to wait for the chain above to turn touches back on.
    taskStage = 1;
}

void Fertilizer_making1::sendBack(engine::Sprite* piece) {
    playEffect("tool_back_to_place.mp3");
    // Touches are off for the 0.3 s so the piece cannot be picked up halfway, which would make a
    // point on its path the new pickStart.
    TouchStatus(false);
    piece->runAction(Sequence::create(MoveTo::create(0.3f, pickStart), CallFunc::create([this] { showDragHint(); }),
                                      CallFunc::create([this] { TouchStatus(true); })));
}

// --- cranking -----------------------------------------------------------------------------------------

void Fertilizer_making1::crank() {
    // The basket filled on the step before: this move completes the scene.
    if (parts_.gauge->getScale() > 1.0f) {
        complete();
        return;
    }
    parts_.crankProbe->setPosition(touchPoint);
    const engine::Rect probe = parts_.crankProbe->getBoundingBox();
    // If the box covers several points, the lowest number wins. Staying on the same point counts
    // as a step too, because progress counts move events that hit a point and not the angle
    // turned.
    for (int i = 0; i < kCrankPoints; ++i) {
        if (!probe.containsPoint(crankPath_[i])) continue;
        turnTo(i);
        return;  // one step per move event, from whichever side
    }
}

// The angle comes straight from the point, so the wheel jumps to the finger: point 10 gives 80
// degrees whatever it showed before. The gauge grows by the same kCrankStep each time.
void Fertilizer_making1::turnTo(int point) {
    parts_.hintHand->setVisible(false);
    parts_.crankWheel->setRotation(static_cast<float>(crankAngles_[point]));
    parts_.spout->setVisible(true);
    parts_.gauge->setScale(parts_.gauge->getScale() + kCrankStep);
    if (soundBusy == 0) soapSound(kCrankSound);
    // Copy 0 stands for all eleven, since they settle at one scale and shrink by the same step.
    // Over about 251 steps they sink about 25 units.
    if (parts_.copies[0]->getScale() >= kCopyMinScale) {
        for (Sprite* copy : parts_.copies) {
            copy->setScale(copy->getScale() - kCrankStep);
            copy->setPositionY(copy->getPositionY() - kCopySinkPerStep);
        }
    }
}

// The gauge is left alone, so the player can lift the finger and go on later from the same level.
void Fertilizer_making1::stopCranking() {
    parts_.crankProbe->setPosition(design(2000, 2000));
    parts_.hintHand->setVisible(true);
    parts_.spout->stopAllActions();
    parts_.spout->setVisible(false);
    // The throttle keeps its timer: lifting the finger does not let the sound restart early.
    engine::AudioEngine::getInstance()->stopAllEffects();
}

void Fertilizer_making1::complete() {
    // The stage test lets the ending start once only; moving to stage 2 also stops later moves
    // from reaching crank.
    if (parts_.gauge->getScale() < 1.0f || taskStage != 1) return;
    taskStage = 2;
    parts_.hintHand->setVisible(false);
    beginCompletion();
    parts_.spout->stopAllActions();
    parts_.spout->setVisible(false);
    engine::AudioEngine::getInstance()->stopAllEffects();
    Sprite* basket = parts_.basket;
    // These 0.5 s and the 1.5 s in step 15 make the 2 s between the full basket and the change of
    // scene.
    runAction(Sequence::create(CallFunc::create([this, basket] { DelayParticle(kStarsParticle, basket, centreOf(basket)); }),
                               DelayTime::create(0.5f), CallFunc::create([this] { DelayTask(15); })));
}

// --- numbered steps ---------------------------------------------------------------------------------

void Fertilizer_making1::DelayTask(int n) {
    switch (n) {
        case 1:
            AdmobHelper::showAd();
            AdManage = true;
            MyAds::addTo(this);
            break;
        case 15:
            DelayParticle(kFullCleanParticle, parts_.background, Vec2(512, 384));
            runAction(Sequence::create(DelayTime::create(1.5f), CallFunc::create([this] { DelayTask(6); })));
            break;
        // Leads to the scene that makeField builds, as named in skeletonParams.
        case 6: openNextScene(); break;
        default: break;
    }
}
