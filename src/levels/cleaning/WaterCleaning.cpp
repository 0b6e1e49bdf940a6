/*
 * Runs a pond clean-up in which floating pieces are netted into a bin, a tap is turned off and a
 * truck flushes the murk away. Touch handlers pick the tool, and numbered steps in DelayTask,
 * mostly called at the end of timed actions, move the state on. That state sits in sprite tags
 * (net, catch, pieces, tap, door) together with taskStage, heldTool, tapDone_ and truckParked_.
 * The tap may be turned during the netting or after it, but the truck waits for both. Steps that
 * must not be interrupted switch the touches off and have to switch them back on.
 */
#include "levels/cleaning/WaterCleaning.h"

#include <cstdio>
#include <new>
#include <string>

#include "engine/actions/Animate.h"
#include "engine/actions/Animation.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/Hide.h"
#include "engine/actions/JumpTo.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/Place.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/RotateTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Show.h"
#include "engine/actions/Spawn.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/services/AudioEngine.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::MoveTo;
using engine::RepeatForever;
using engine::RotateTo;
using engine::Sequence;
using engine::Sprite;
using engine::Vec2;

namespace {

// --- the pond ---------------------------------------------------------------------------------

/// Where the pieces float, by number (design units).
constexpr Vec2 kPiecePlaces[WaterCleaning::kPieceCount] = {
    {900, 307}, {798, 349}, {810, 223}, {672, 139}, {651, 288}, {527, 359}, {500, 271}, {487, 85},
    {376, 171}, {246, 330}, {369, 332}, {63, 294},  {166, 288}, {312, 261}, {80, 393},  {522, 195},
};

const std::vector<std::string> kWaterFrames = {"water_ani7.png",  "water_ani8.png",  "water_ani9.png",
                                               "water_ani10.png", "water_ani11.png", "water_ani12.png",
                                               "water_ani13.png"};
const std::vector<std::string> kPourFrames = {"organic_Water_anim1.png", "organic_Water_anim2.png",
                                              "organic_Water_anim3.png"};
const std::vector<std::string> kOutflowFrames = {"water_pipe_ani1.png", "water_pipe_ani2.png"};
const std::vector<std::string> kHoseFrames = {"water_truck_pipe1.png", "water_truck_pipe2.png"};

// Both the starting place and the end of the flight home after a release, in design units.
constexpr Vec2 kNetHome{555, 548};
/// Seen from the net's centre, its basket: where the probe goes.
constexpr float kProbeOffsetX = -85.0f;
/// The catch sprite's place in the net's own units.
constexpr Vec2 kCatchPlace{84, 50};
/// The net's grab hint: from the pond to the bin, again and again.
constexpr Vec2 kNetHintFrom{500, 300};
// Lies within reach of the bin, which stands at (105, 130) with its drop zone centred on (120,
// 175).
constexpr Vec2 kNetHintTo{120, 140};
/// The door's hint, and the truck's parking place.
constexpr Vec2 kDoorHint{50, 630};
constexpr Vec2 kTruckParked{270, 582};

// One above the zones, so the hint hand is drawn over them.
constexpr int kHandDepth = 12;
constexpr int kZoneDepth = 11;
// Turns the hand for the tap and door hints. The same sprite serves the netting hint, so grabNet
// sets its rotation back to 0.
constexpr int kHintRotation = 180;
/// Tag of a catch's own actions on the net and on the piece, so a release can end them.
constexpr int kCatchActionTag = 21;

constexpr const char* kBinClosed = "road_dustbin_close_left.png";
constexpr const char* kBinOpen = "road_dustbin_open_left.png";

engine::Animate* frames(const std::vector<std::string>& files, float seconds) {
    return engine::Animate::create(engine::Animation::create(files, seconds));
}

// Ends every effect that is playing, not just the caller's own, so a sound that should go on must
// be started after this call.
void stopAllEffects() { engine::AudioEngine::getInstance()->stopAllEffects(); }

}  // namespace

// --- factory and skeleton values ---------------------------------------------------------------

WaterCleaning::WaterCleaning() : LevelScene(skeletonParams()) {}

// The nothrow new yields null when memory runs out, so finishCreate is handed that null instead of
// an exception being thrown.
WaterCleaning* WaterCleaning::create() { return finishCreate(new (std::nothrow) WaterCleaning()); }

engine::Scene* WaterCleaning::createScene() { return sceneWith(create()); }

LevelSkeletonParams WaterCleaning::skeletonParams() {
    LevelSkeletonParams p;
    p.menuRowY = 695;
    p.homeSlideX = 178;
    p.soundSlideX = 288;
    p.menuDepth = 10;
    p.storyIntroWait = 2;
    p.levelCompleteWait = 3;
    p.nextSceneWait = 0;
    p.praiseClips = LevelSkeletonParams::ninePraiseClips();
    p.praiseModulus = 9;
    // The leading numbers are the ones passed to DelaySound below: 1 when the truck sets off, 2 at
    // the start of the level and when the truck pours.
    p.effects = {{1, "truck.mp3", true, 0}, {2, "Running_Water.mp3", true, 0}};
    p.soundStop99 = true;
    // Number 1 goes off at the bin after each drop, number 4 over the background at the end of the
    // level.
    p.particles = {{1, "cloth_stars.plist", 0, "particle.mp3", false, false},
                   {4, "full_clean.plist", 0, "particle.mp3", true, false}};
    return p;
}

// --- set-up ------------------------------------------------------------------------------------

engine::Sprite* WaterCleaning::addPondSprite(const char* file, float x, float y, float sx, float sy, int depth) {
    // The position is in design units and converted here, but the scale is used as given. Callers
    // therefore multiply by minScale to keep a picture's proportions, or pass scaleX and scaleY to
    // stretch it with the screen.
    Sprite* s = Sprite::create(file);
    s->setPosition(design(x, y));
    s->setScale(sx, sy);
    addChild(s, depth);
    return s;
}

engine::Sprite* WaterCleaning::addChildSprite(engine::Node* parent, const char* file, const Vec2& at, int depth) {
    // Here the position is in the parent's own units and must not go through design(): the child
    // already takes on the parent's place, scale and movement.
    Sprite* s = Sprite::create(file);
    s->setPosition(at);
    parent->addChild(s, depth);
    return s;
}

void WaterCleaning::buildLevel() {
    pond_.background = addPondSprite("water_bg1.png", 512, 384, scaleX, scaleY);
    pond_.water = addPondSprite("water_ani7.png", 512, 252, scaleX, scaleY);
    pond_.water->runAction(RepeatForever::create(frames(kWaterFrames, 0.5f)));
    // Starts at scale 0 and so can't be seen; startFirstTask makes it grow and drift to the middle
    // of the pond.
    pond_.spill = addPondSprite("water_green-dirt.png", 695, 355, 0, 0);
    pond_.spill->setOpacity(150);
    // This layer and the murk are built fully transparent. startFirstTask fades them in and
    // openDoor fades them out again.
    pond_.greenLayer = addPondSprite("water_green-dirt1.png", 512, 252, scaleX, scaleY);
    pond_.greenLayer->setOpacity(0);
    pond_.murk = addPondSprite("water_dust1.png", 512, 252, scaleX, scaleY);
    pond_.murk->setOpacity(0);
    addPieces();
    pond_.grass = addPondSprite("water_grass.png", 511, 115, scaleX, scaleY);
    pond_.hand = addPondSprite("Indication_Hand.png", 0, 0, 0.85f * minScale, 0.85f * minScale, kHandDepth);
    pond_.hand->setVisible(false);

    addMenuItem();
    addSprites();
    SoundChecking();
    // Touches stay off until startFirstTask turns them on.
    TouchStatus(false);
    Next_Wait(2);
}

void WaterCleaning::addPieces() {
    for (int i = 0; i < kPieceCount; ++i) {
        char file[32];
        std::snprintf(file, sizeof file, "water_garbage%d.png", i + 1);
        Sprite* piece = addPondSprite(file, kPiecePlaces[i].x, kPiecePlaces[i].y, minScale, minScale);
        // A piece's tag is its number, 1 to 16, so pieces_[tag - 1] finds it again. dropInBin
        // replaces it with kBinnedTag, which must therefore stay outside that range.
        piece->setTag(i + 1);
        // Two rockings, so the pieces do not sway in step: 1, 4, 7, 10 and 13 at once,
        // the others after a pause and a little further.
        const int number = i + 1;
        // The first pattern lasts 0.8 s and the second 1.3 s with its pause, so the two groups
        // keep drifting apart. Piece 16 rocks with the first group, as 16 % 3 is 1.
        engine::FiniteTimeAction* rock =
            number % 3 == 1
                ? static_cast<engine::FiniteTimeAction*>(
                      Sequence::create(RotateTo::create(0.4f, -3.0f), RotateTo::create(0.4f, 3.0f)))
                : Sequence::create(DelayTime::create(0.5f), RotateTo::create(0.4f, 4.0f), RotateTo::create(0.4f, -4.0f));
        piece->runAction(RepeatForever::create(rock));
        pieces_[i] = piece;
    }
}

void WaterCleaning::addSprites() {
    pond_.binZone = addPondSprite("detectDiff.png", 120, 175, 1.2f * minScale, 1.2f * minScale, kZoneDepth);
    pond_.binZone->setOpacity(100);
    // The zone and the probe are never shown. Only their bounding boxes count, for the overlap
    // tests in onTouchesMoved.
    pond_.binZone->setVisible(false);
    pond_.probe = addPondSprite("detectSpr_img.png", 502, 394, scaleX, scaleY, kZoneDepth);
    pond_.probe->setVisible(false);
    pond_.bin = addPondSprite(kBinClosed, 105, 130, 1.3f * minScale, 1.3f * minScale);
    pond_.binFront = addPondSprite("road_dustbin_open1_left.png", 105, 130, 1.3f * minScale, 1.3f * minScale);
    addTruck();
    addPipe();
    addNet();
}

void WaterCleaning::addTruck() {
    // Parked out of sight to the left until truckArrives drives it in. Everything added to it
    // below rides along.
    Sprite* truck = addPondSprite("water_truck1.png", -500, 625, 0.45f * minScale, 0.45f * minScale);
    pond_.truck = truck;
    pond_.wheels[0] = addChildSprite(truck, "water_truck_wheel.png", Vec2(176, -24));
    pond_.wheels[1] = addChildSprite(truck, "water_truck_wheel.png", Vec2(597, -24));
    pond_.truckFront = addChildSprite(truck, "water_truck2.png", centreOf(truck));
    pond_.door = addChildSprite(truck, "water_truck_back1.png", Vec2(-30, 153), -1);
    // Door tag: 0 is shut and waiting to be opened, 1 is opened. It stays 1 after closing.
    pond_.door->setTag(0);
    pond_.stowedPipe = addChildSprite(truck, "water_truck_pipe.png", Vec2(180, 120));
    // The hose and the stowed pipe are two views of one thing: truckArrives hides the pipe and
    // shows the hose, closeDoor swaps them back.
    pond_.hose = addChildSprite(truck, "water_truck_pipe3.png", Vec2(-9, -26));
    pond_.hose->setVisible(false);
    pond_.pour = addChildSprite(truck, "organic_Water_anim1.png", Vec2(123, -199));
    pond_.pour->setVisible(false);
    // The animation runs from the start while the sprite is hidden, so pouring is switched on and
    // off by visibility alone.
    pond_.pour->runAction(RepeatForever::create(frames(kPourFrames, 0.1f)));
}

void WaterCleaning::addPipe() {
    pond_.pipe = addPondSprite("water_pipe1.png", 755, 403, minScale, minScale);
    pond_.tap = addChildSprite(pond_.pipe, "water_pipe_tap.png", Vec2(83, 139));
    // Tap tag: 0 is still open, 1 is turned or turning. It is never set back, so the tap works
    // once.
    pond_.tap->setTag(0);
    pond_.outflow = addChildSprite(pond_.pipe, "water_pipe_ani2.png", Vec2(80, 81));
    pond_.outflow->runAction(RepeatForever::create(frames(kOutflowFrames, 0.1f)));
}

void WaterCleaning::addNet() {
    pond_.net = addPondSprite("water_net.png", kNetHome.x, kNetHome.y, minScale, minScale);
    // Net tag: 0 is empty, 1 is full and ready for the bin. The catch sprite's tag turns 1 at the
    // moment of the catch, about 0.3 s before the net's, and so covers the swing in between.
    pond_.net->setTag(0);
    pond_.catchSprite = addChildSprite(pond_.net, "net_garbage1.png", kCatchPlace, -1);
    pond_.catchSprite->setVisible(false);
    pond_.catchSprite->setTag(0);
    pond_.netBack = addChildSprite(pond_.net, "water_net1.png", centreOf(pond_.net), -2);
}

// --- the start ---------------------------------------------------------------------------------

void WaterCleaning::startFirstTask() {
    runAction(CallFunc::create([this] { TouchStatus(true); }));
    Sprite* net = pond_.net;
    // A small hop every 0.8 s draws the eye to the net. Its landing point is fixed, so grabNet
    // must stop it or it would pull the net back from the finger.
    net->runAction(RepeatForever::create(Sequence::create(
        DelayTime::create(0.3f), engine::JumpTo::create(0.5f, net->getPosition(), 20 * scaleY, 1))));
    DelaySound(2);
    // The pond gets dirty in overlapping steps. The murk fades in from 3 s to 8 s while the spill
    // spreads from 0 s to 8 s; then, from 8 s to 12 s, the spill fades out as the green layer
    // fades in to opacity 100.
    pond_.murk->runAction(Sequence::create(DelayTime::create(3.0f), engine::FadeTo::create(5.0f, 255)));
    pond_.greenLayer->runAction(Sequence::create(DelayTime::create(8.0f), engine::FadeTo::create(4.0f, 100)));
    pond_.spill->runAction(Sequence::create(
        engine::Spawn::create(engine::ScaleTo::create(8.0f, scaleX, scaleY), MoveTo::create(8.0f, design(512, 252))),
        engine::FadeTo::create(4.0f, 0)));
}

// --- touches -----------------------------------------------------------------------------------

void WaterCleaning::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (!readTouch(touches)) return;
    const Vec2 inPipe = pond_.pipe->convertToNodeSpace(touchPoint);
    const Vec2 inTruck = pond_.truck->convertToNodeSpace(touchPoint);
    engine::log("nodePipe2: X= %f  and  Y=%f", inPipe.x, inPipe.y);
    engine::log("nodePump: X= %f  and  Y=%f", inTruck.x, inTruck.y);

    // The net only while there is netting to do: on its way out it is no longer a tool.
    if (taskStage == 0 && pond_.net->getBoundingBox().containsPoint(touchPoint)) {
        grabNet();
    } else if (touchesTap() && pond_.tap->getTag() == 0) {
        turnTap();
    } else if (truckParked_ && touchesDoor() && pond_.door->getTag() == 0) {
        openDoor();
    } else if (truckParked_ && touchesDoor() && pond_.door->getTag() == 1 && !isCompletionBegun()) {
        closeDoor();
    }
}

void WaterCleaning::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (!readTouch(touches)) return;
    const Vec2 inPipe = pond_.pipe->convertToNodeSpace(touchPoint);
    const Vec2 inTruck = pond_.truck->convertToNodeSpace(touchPoint);
    engine::log("Move: X= %f  and  Y=%f", touchPoint.x, touchPoint.y);
    engine::log("nodePump: X= %f  and  Y=%f", inTruck.x, inTruck.y);
    engine::log("nodePipe2: X= %f  and  Y=%f", inPipe.x, inPipe.y);
    // The net is the one tool that is dragged; the tap and the door react to the first touch
    // alone.
    if (heldTool != 1) return;

    pond_.net->setPosition(touchPoint);
    pond_.probe->setPosition(Vec2(touchPoint.x + kProbeOffsetX * scaleX, touchPoint.y));
    const engine::Rect probe = pond_.probe->getBoundingBox();
    // An empty net looks for a piece, a full one for the bin. While the catch is still swinging
    // in, the net's tag is 0 but the catch's is 1, and the next line keeps a second piece from
    // being taken.
    if (pond_.net->getTag() == 0) {
        if (pond_.catchSprite->getTag() != 0) return;
        for (Sprite* piece : pieces_) {
            // Binned pieces are out of play, and a hidden piece is the one already in the net.
            if (piece->getTag() == kBinnedTag || !piece->isVisible()) continue;
            if (!probe.intersectsRect(piece->getBoundingBox())) continue;
            catchPiece(piece);
            // One piece for each catch: where several overlap the probe, the lowest number wins.
            return;
        }
        return;
    }
    // The net's tag stays 1 for about 0.3 s after a drop, and further moves over the bin arrive in
    // that time. The piece's binned tag keeps them from counting the same drop again.
    if (probe.intersectsRect(pond_.binZone->getBoundingBox()) && pieces_[caughtTag - 1]->getTag() != kBinnedTag)
        dropInBin();
    if (droppedCount == kPieceCount) {
        // Raising the count from 16 to 17 makes this test fail on later moves, so the stage change
        // is scheduled once. Its 0.5 s wait outlasts the 0.3 s of the last drop.
        droppedCount = kPieceCount + 1;
        runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] { DelayTask(3); })));
    }
}

void WaterCleaning::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (!readTouch(touches)) return;
    if (heldTool == 1) releaseNet();
    heldTool = -1;
}

bool WaterCleaning::touchesTap() const {
    // The tap's box is in the pipe's units because the tap is its child, so the touch has to be
    // converted into the same space first. touchesDoor does likewise with the truck.
    return pond_.tap->getBoundingBox().containsPoint(pond_.pipe->convertToNodeSpace(touchPoint));
}

bool WaterCleaning::touchesDoor() const {
    return pond_.door->getBoundingBox().containsPoint(pond_.truck->convertToNodeSpace(touchPoint));
}

void WaterCleaning::hideHand() {
    // The netting hint loop contains a Show, which would bring the hand back within a second if
    // the loop were left running.
    pond_.hand->stopAllActions();
    pond_.hand->setVisible(false);
}

// --- netting -----------------------------------------------------------------------------------

void WaterCleaning::grabNet() {
    heldTool = 1;
    pond_.net->stopAllActions();
    playEffect("tool_pick_up.mp3");
    Sprite* hand = pond_.hand;
    const Vec2 from = design(kNetHintFrom.x, kNetHintFrom.y);
    hand->setRotation(0);
    hand->stopAllActions();
    hand->setPosition(from);
    hand->setVisible(true);
    // One round takes 1 s: 0.8 s of travel, then the hand is hidden, put back at the start and
    // shown again after 0.2 s, so the jump back isn't seen.
    hand->runAction(RepeatForever::create(
        Sequence::create(MoveTo::create(0.8f, design(kNetHintTo.x, kNetHintTo.y)), engine::Hide::create(),
                         engine::Place::create(from), DelayTime::create(0.2f), engine::Show::create())));
}

void WaterCleaning::catchPiece(engine::Sprite* piece) {
    caughtTag = piece->getTag();
    Sprite* caught = pond_.catchSprite;
    // Set at once, not at the end of the swing, because touch moves keep coming and would
    // otherwise catch another piece.
    caught->setTag(1);
    onFeedBackSound();
    hideHand();

    char file[32];
    std::snprintf(file, sizeof file, "net_garbage%d.png", caughtTag);
    // A catch cut short by a release may have left the sprite in mid-jump. It must be back in
    // place before getPosition() below is read as the landing point.
    caught->setPosition(kCatchPlace);
    caught->setTexture(file);
    caught->runAction(Sequence::create(DelayTime::create(0.15f), engine::Show::create(),
                                       engine::JumpTo::create(0.1f, caught->getPosition(), 20, 1)));
    // At 0.15 s the floating piece disappears just as its picture appears in the net. The tag lets
    // releaseNet end this action without stopping the piece's endless rocking.
    auto* vanish = Sequence::create(DelayTime::create(0.15f), engine::Hide::create());
    vanish->setTag(kCatchActionTag);
    piece->runAction(vanish);
    // The swing ends at 0.3 s, and only then does step 1 open the bin and mark the net full.
    auto* swing = Sequence::create(RotateTo::create(0.15f, -20.0f), RotateTo::create(0.15f, 0.0f),
                                   CallFunc::create([this] { DelayTask(1); }));
    swing->setTag(kCatchActionTag);
    pond_.net->runAction(swing);
}

void WaterCleaning::dropInBin() {
    ++droppedCount;
    hideHand();
    pond_.net->runAction(Sequence::create(RotateTo::create(0.15f, -35.0f), RotateTo::create(0.15f, 0.0f)));
    Sprite* caught = pond_.catchSprite;
    // The catch hops and vanishes over 0.3 s, then step 2 shuts the bin and empties the net. A
    // release in the meantime leaves this running, as releaseNet returns early for a binned piece.
    caught->runAction(Sequence::create(DelayTime::create(0.15f),
                                       engine::JumpTo::create(0.15f, caught->getPosition(), 20, 1),
                                       engine::Hide::create(), CallFunc::create([this] { DelayTask(2); })));
    pieces_[caughtTag - 1]->setTag(kBinnedTag);
}

void WaterCleaning::releaseNet() {
    playEffect("tool_back_to_place.mp3");
    // Touches are off for the 0.25 s flight home, so the net can't be grabbed while an action is
    // still moving it.
    TouchStatus(false);
    pond_.net->runAction(Sequence::create(MoveTo::create(0.25f, design(kNetHome.x, kNetHome.y)),
                                          CallFunc::create([this] { TouchStatus(true); })));
    // Covers a net let go before any piece was caught, when there is no valid index to look up.
    if (caughtTag < 1 || caughtTag > kPieceCount) return;
    Sprite* piece = pieces_[caughtTag - 1];
    if (piece->getTag() == kBinnedTag) return;
    // A full net let go away from the bin gives its piece back. Let go just after the
    // catch, the catch's own steps are still to come: end them, or they would hide the
    // piece again, show it in the net and mark the net full.
    piece->stopActionByTag(kCatchActionTag);
    // Stopped by tag because the flight home started above runs on the same sprite. Stopping all
    // actions would end it too, and the touches would never come back.
    pond_.net->stopActionByTag(kCatchActionTag);
    // The swing may have been cut off at a tilt of up to 20 degrees.
    pond_.net->setRotation(0);
    pond_.catchSprite->stopAllActions();
    piece->setVisible(true);
    pond_.catchSprite->setVisible(false);
    pond_.catchSprite->setTag(0);
    pond_.net->setTag(0);
}

// --- the tap, the truck and the door --------------------------------------------------------------

void WaterCleaning::turnTap() {
    TouchStatus(false);
    pond_.tap->setTag(1);
    hideHand();
    // Silences the running water so the turning sound is heard alone.
    stopAllEffects();
    playEffect("handle_chair.mp3", true);
    pond_.tap->runAction(Sequence::create(engine::RotateBy::create(1.5f, 360.0f),
                                          CallFunc::create([this] { tapTurned(); })));
    // The water stops 0.2 s after the tap's 1.5 s turn has ended.
    pond_.outflow->runAction(Sequence::create(DelayTime::create(1.7f), engine::Hide::create()));
}

void WaterCleaning::tapTurned() {
    stopAllEffects();
    // Differs from the tap's tag, which is set when the turn begins. stageChange needs both to
    // tell a turning tap from a finished one.
    tapDone_ = true;
    // Once the netting is over the tap is the last thing before the truck: it comes at
    // once, and the touches stay off until it has parked.
    if (taskStage == 1)
        DelayTask(5);
    else
        TouchStatus(true);
    onFeedBackSound();
}

void WaterCleaning::openDoor() {
    // Touches stay off for the 8 s the murk takes to clear, so the door can't be closed on a dirty
    // pond.
    TouchStatus(false);
    onFeedBackSound();
    pond_.door->setTexture("water_truck_back2.png");
    pond_.door->setTag(1);
    hideHand();
    pond_.hose->runAction(RepeatForever::create(frames(kHoseFrames, 0.2f)));
    pond_.pour->runAction(Sequence::create(DelayTime::create(0.5f), engine::Show::create(),
                                           CallFunc::create([this] { DelaySound(2); })));
    // The end of this fade also brings the hint back to the door and turns the touches on, which
    // makes the second tap, the closing one, possible.
    pond_.murk->runAction(Sequence::create(
        engine::FadeTo::create(8.0f, 0),
        CallFunc::create([this] { ArrowMove(pond_.hand, design(kDoorHint.x, kDoorHint.y), kHintRotation, kArrowBob); }),
        CallFunc::create([this] { TouchStatus(true); })));
    pond_.greenLayer->runAction(engine::FadeTo::create(8.0f, 0));
}

void WaterCleaning::closeDoor() {
    // The pond is clean: from here nothing gives the touches back.
    beginCompletion();
    onFeedBackSound();
    pond_.door->setTexture("water_truck_back1.png");
    hideHand();
    // Ends the endless flow animation before the timed Hide is added; in the other order the Hide
    // would be stopped as well.
    pond_.hose->stopAllActions();
    pond_.pour->runAction(Sequence::create(DelayTime::create(0.5f), engine::Hide::create(),
                                           CallFunc::create([] { stopAllEffects(); })));
    pond_.hose->runAction(Sequence::create(DelayTime::create(1.0f), engine::Hide::create()));
    // The pipe is back at 1 s, as the hose goes, and its callback leads on to the end of the
    // level.
    pond_.stowedPipe->runAction(Sequence::create(DelayTime::create(1.0f), engine::Show::create(),
                                                 CallFunc::create([this] { DelayTask(15); })));
}

// --- numbered steps ------------------------------------------------------------------------------

void WaterCleaning::DelayTask(int n) {
    // Steps run at once; any waiting is done by the caller's DelayTime. Numbers without a case do
    // nothing.
    switch (n) {
        case 1:
            // A release just after the catch has emptied the net again.
            if (pond_.catchSprite->getTag() != 1) return;
            pond_.bin->setTexture(kBinOpen);
            // From here onTouchesMoved looks for the bin instead of for pieces.
            pond_.net->setTag(1);
            break;
        case 2:
            pond_.bin->setTexture(kBinClosed);
            DelayParticle(1, pond_.bin, centreOf(pond_.bin));
            // Both tags must go back to 0 together, since a new catch needs the net and the catch
            // sprite both empty.
            pond_.net->setTag(0);
            pond_.catchSprite->setTag(0);
            break;
        case 3: stageChange(); break;
        case 4:
            for (Sprite* wheel : pond_.wheels) wheel->stopAllActions();
            break;
        case 5: truckArrives(); break;
        case 15: finish(); break;
        default: break;
    }
}

void WaterCleaning::stageChange() {
    // A net let go just before this is still flying home, with the touches to come back
    // at its end; they must not come back under the truck.
    pond_.net->stopAllActions();
    TouchStatus(false);
    // Ends the netting: onTouchesBegan no longer grabs the net, and a tap turned from now on calls
    // the truck itself.
    taskStage = 1;
    pond_.net->runAction(MoveTo::create(1.0f, Vec2(-800 * scaleX, pond_.net->getPositionY())));
    // A finger may still be on the net. Dropping the tool here stops its moves from dragging the
    // net back and its release from sending it home.
    heldTool = -1;
    // Three cases: an untouched tap gets a hint and the touches back, a finished one calls the
    // truck now, and a turning one is left to tapTurned.
    if (pond_.tap->getTag() == 0) {
        const Vec2 pipe = pond_.pipe->getPosition();
        ArrowMove(pond_.hand, Vec2(pipe.x - 40 * scaleX, pipe.y + 90 * scaleY), kHintRotation, kArrowBob);
        TouchStatus(true);
    } else if (tapDone_) {
        DelayTask(5);
    }
    // else the tap is still turning: the end of its turn brings the truck.
}

void WaterCleaning::truckArrives() {
    TouchStatus(false);
    // The truck waits 0.5 s and drives 3.5 s, so at 4 s the wheels and the sound stop and the hint
    // points at the door.
    pond_.truck->runAction(Sequence::create(
        DelayTime::create(0.5f), CallFunc::create([this] { DelaySound(1); }),
        MoveTo::create(3.5f, design(kTruckParked.x, kTruckParked.y)), CallFunc::create([this] { DelayTask(4); }),
        CallFunc::create([] { stopAllEffects(); }),
        CallFunc::create([this] { ArrowMove(pond_.hand, design(kDoorHint.x, kDoorHint.y), kHintRotation, kArrowBob); })));
    for (Sprite* wheel : pond_.wheels) wheel->runAction(RepeatForever::create(engine::RotateBy::create(0.5f, 360.0f)));
    pond_.stowedPipe->runAction(Sequence::create(DelayTime::create(5.0f), engine::Hide::create()));
    // At 5 s, a second after the truck has stopped, the hose replaces the stowed pipe. Only then
    // does truckParked_ let the door answer, and the touches come back with it.
    pond_.hose->runAction(Sequence::create(DelayTime::create(5.0f), engine::Show::create(), CallFunc::create([this] {
                                               truckParked_ = true;
                                               TouchStatus(true);
                                           })));
}

void WaterCleaning::finish() {
    DelayParticle(4, pond_.background, Vec2(512, 384));
    // Gives the particles a second on their own before the closing wait begins.
    runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] { Next_Wait(3); })));
}
