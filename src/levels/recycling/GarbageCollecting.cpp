/*
 * Drives a level in which the truck stays at its stop while a loop of street pictures passes, and
 * the player drags one bin at a time onto it. driveIn() leads to the street ticks; a tick stops at
 * a bin and lets touches in; dropping the bin on the truck empties it, steps streetFrame on and
 * ends in driveOn(), which leads back to the ticks. streetFrame and the bins' tags are the shared
 * state: odd pictures mean a stop, even ones the way to the next. The stages hand over through
 * DelayTask() at the end of timed actions, so a sequence that loses its last call-back leaves the
 * level standing.
 */
#include "levels/recycling/GarbageCollecting.h"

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
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Show.h"
#include "engine/actions/Spawn.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::MoveTo;
using engine::RotateTo;
using engine::ScaleTo;
using engine::Sequence;
using engine::Spawn;
using engine::Sprite;
using engine::Vec2;

namespace {

// --- the street and its bins -------------------------------------------------------------------

struct StreetBin {
    const char* file;
    // Child picture laid on the bin. loadBin() hides it for good, so the emptied bin flies home
    // without it.
    const char* cover;
    float x, y;  // design units: where it stands beside the road
    int kind;    // its tag: the number in its picture and its pieces' pictures
    // Goes together with rightSideStop(), which is true at pictures 9 and 11, the last two rows.
    // The two are set separately: reordering the table means changing that test as well.
    bool flipped;
};
// In the order the truck meets them: pictures 1, 3, 5, 7, 9 and 11.
constexpr StreetBin kBins[GarbageCollecting::kBinCount] = {
    {"truck_dustbin1.png", "truck_dustbin1_1.png", 200, 495, 1, false},
    {"truck_dustbin2.png", "truck_dustbin2_1.png", 229, 507, 2, false},
    {"truck_dustbin3.png", "truck_dustbin3_1.png", 99, 317, 3, false},
    {"truck_dustbin1.png", "truck_dustbin1_1.png", 248, 518, 1, false},
    {"truck_dustbin2.png", "truck_dustbin2_1.png", 972, 390, 2, true},
    {"truck_dustbin3.png", "truck_dustbin3_1.png", 885, 523, 3, true},
};
/// A mirrored bin's cover sits this far left of the bin's centre.
constexpr float kFlippedCoverShift = 25.0f;
// Size at the roadside. pickBin() grows the bin to 1 times minScale in the hand; missBin() and
// loadBin() bring it back to this.
constexpr float kBinScale = 0.45f;  // times minScale
constexpr float kBinHopHeight = 25.0f;  // times scaleX
// Twenty hops in ten seconds make half a second a hop. Afterwards the bin rests on its stand and
// can still be picked.
constexpr float kBinHopSeconds = 10.0f;
constexpr unsigned int kBinHops = 20;

// --- the truck (children in the truck's own units) --------------------------------------------------

constexpr Vec2 kTruckStart{577, -200};
constexpr Vec2 kTruckStop{577, 294};
// Also the delay before the street begins to turn in driveIn(), so the pictures change only once
// the truck has reached its stop.
constexpr float kTruckDriveInSeconds = 3.0f;
constexpr Vec2 kWheels{139, 25};
constexpr float kWheelFrameSeconds = 0.4f;
// The truck bin tips in from the left, or, for the bins right of the road, from the right.
constexpr Vec2 kTruckBinLeft{-28, 245};
constexpr float kTruckBinLeftTurn = 40.0f;
constexpr Vec2 kTruckBinRight{290, 230};
constexpr float kTruckBinRightTurn = -40.0f;
constexpr float kTruckBinRightCoverShift = 20.0f;
// Shared by the tipped bin, the fading of its cover and the wait of the hidden street bin. It also
// equals the start of the last piece, six gaps of 0.5 s, so a change here or to kPieceGap puts
// them out of step.
constexpr float kTipSeconds = 3.0f;

constexpr Vec2 kPiecesFromLeft{3, 264};
constexpr Vec2 kPiecesFromRight{265, 240};
constexpr float kPieceScale = 0.5f;
constexpr float kPieceGap = 0.5f;
constexpr float kPieceFlight = 0.5f;
constexpr float kBinBackSeconds = 0.5f;

// Wobble: down by 2 % of the screen's height scale and tipped 1 degree, then back, 0.5 s a half.
constexpr float kWobbleSeconds = 0.5f;
constexpr float kWobbleDegrees = 1.0f;
constexpr float kWobbleSquash = 0.02f;

// --- zones, probe and hand -----------------------------------------------------------------------

constexpr Vec2 kZoneA{481, 336};
constexpr Vec2 kZoneB{683, 328};
// Has no bearing on the drop test, because dragBin() moves the probe to the finger before it
// compares boxes.
constexpr Vec2 kProbeStart{502, 394};
constexpr int kZoneDepth = 11;
constexpr int kHandDepth = 10;
constexpr uint8_t kZoneOpacity = 100;
constexpr int kHandTurn = 180;

constexpr Vec2 kFullCleanAt{512, 384};  // in the street's own units
constexpr float kCompleteAfter = 1.5f;

// Street pictures and effect numbers.
const char* const kStreetPicture = "garbage_collect_bg%d.png";
constexpr int kTruckSound = 1;
constexpr int kPieceSound = 2;
constexpr int kStopSounds = 99;
constexpr int kBinStars = 2;
constexpr int kFullClean = 3;

// The longest name, with picture 12, has 24 characters and fits the buffer with room for the final
// zero.
std::string streetPicture(int n) {
    char name[48];
    std::snprintf(name, sizeof name, kStreetPicture, n);
    return name;
}

}  // namespace

// --- factory and skeleton values ---------------------------------------------------------------

GarbageCollecting::GarbageCollecting() : LevelScene(skeletonParams()) {}

// With nothrow a failed allocation reaches finishCreate() as null instead of as an exception.
GarbageCollecting* GarbageCollecting::create() { return finishCreate(new (std::nothrow) GarbageCollecting()); }

engine::Scene* GarbageCollecting::createScene() { return sceneWith(create()); }

LevelSkeletonParams GarbageCollecting::skeletonParams() {
    LevelSkeletonParams p;
    p.menuRowY = 705;
    p.homeSlideX = 168;
    p.soundSlideX = 268;
    p.menuDepth = 10;
    // The story opens from DelayTask(1); Next_Wait only has the level-complete form, as 2.
    p.storyIntroWait = 0;
    // finish() passes this same 2 to Next_Wait(); the two must change together.
    p.levelCompleteWait = 2;
    p.nextSceneWait = 0;
    p.praiseClips = LevelSkeletonParams::fifteenPraiseClips();
    p.praiseModulus = 15;
    p.effects = {{kTruckSound, "truck.mp3", true, 0}, {kPieceSound, "whoo_came.mp3", false, 0}};
    p.soundStop99 = true;
    p.particles = {{kBinStars, "cloth_stars.plist", 0, "particle.mp3", true, false},
                   {kFullClean, "full_clean.plist", 0, "particle.mp3", true, false}};
    return p;
}

// Integer halving maps 1, 3, 5, 7, 9, 11 to 0 to 5: picture 7 gives 3, the fourth row of kBins.
// Even pictures and numbers outside 1 to 12 give -1, so a caller must test the result before
// indexing unless it knows the street stands at an odd picture.
int GarbageCollecting::binAtPicture(int picture) {
    if (picture < 1 || picture > kStreetPictures || picture % 2 == 0) return -1;
    return picture / 2;
}

Vec2 GarbageCollecting::binStand(int i) const { return design(kBins[i].x, kBins[i].y); }

// --- set-up ------------------------------------------------------------------------------------

engine::Sprite* GarbageCollecting::addStreetSprite(const char* file, float x, float y, float sx, float sy,
                                                   int depth) {
    Sprite* s = Sprite::create(file);
    s->setPosition(design(x, y));
    s->setScale(sx, sy);
    addChild(s, depth);
    return s;
}

void GarbageCollecting::buildLevel() {
    streetFrame = 1;
    street_.street = addStreetSprite("garbage_collect_bg1.png", 512, 384, scaleX, scaleY, 0);
    addTruck();
    addBins();
    // Its place here does not matter: pickBin() hands ArrowMove() a new one at each pick-up.
    street_.hand = addStreetSprite("Indication_Hand.png", 0, 0, scaleX, scaleY, kHandDepth);
    street_.hand->setVisible(false);
    addSprites();
    addMenuItem();
    SoundChecking();
    DelayTask(1);
}

void GarbageCollecting::addTruck() {
    Sprite* truck = addStreetSprite("truck1.png", kTruckStart.x, kTruckStart.y, scaleX, scaleY, 0);
    street_.truck = truck;

    street_.wheels = Sprite::create("truck3.png");
    street_.wheels->setPosition(kWheels);
    truck->addChild(street_.wheels);
    runWheels();

    // One sprite serves all six bins, as loadBin() gives it the picture of the bin being tipped.
    // It starts in the left-hand pose because the first four stops are on the left.
    street_.truckBin = Sprite::create("truck_dustbin1.png");
    street_.truckBin->setPosition(kTruckBinLeft);
    street_.truckBin->setRotation(kTruckBinLeftTurn);
    street_.truckBin->setVisible(false);
    truck->addChild(street_.truckBin);
    // The same cover whatever kind of bin is tipped in.
    street_.truckBinCover = Sprite::create("truck_dustbin1_1.png");
    street_.truckBinCover->setPosition(centreOf(street_.truckBin));
    street_.truckBin->addChild(street_.truckBinCover);

    street_.truckFront = Sprite::create("truck2.png");
    street_.truckFront->setPosition(centreOf(truck));
    truck->addChild(street_.truckFront);
}

void GarbageCollecting::addBins() {
    for (int i = 0; i < kBinCount; ++i) {
        const StreetBin& b = kBins[i];
        Sprite* bin = addStreetSprite(b.file, b.x, b.y, kBinScale * minScale, kBinScale * minScale, 0);
        bin->setTag(b.kind);
        bin->setFlippedX(b.flipped);
        // Stays hidden until stopAtBin() shows it; each street tick begins by hiding the whole row
        // again.
        bin->setVisible(false);
        Sprite* cover = Sprite::create(b.cover);
        cover->setPosition(centreOf(bin) - Vec2(b.flipped ? kFlippedCoverShift : 0.0f, 0.0f));
        bin->addChild(cover);
        street_.streetBins[i] = bin;
        street_.covers[i] = cover;
    }
}

void GarbageCollecting::addSprites() {
    // Drop zones over the truck and the probe that follows the finger: hit areas only.
    street_.zoneA = addStreetSprite("detectDiff.png", kZoneA.x, kZoneA.y, scaleX, 2 * scaleY, kZoneDepth);
    street_.zoneB = addStreetSprite("detectDiff.png", kZoneB.x, kZoneB.y, scaleX, 2 * scaleY, kZoneDepth);
    street_.probe = addStreetSprite("detectSpr_img.png", kProbeStart.x, kProbeStart.y, scaleX, scaleY, kZoneDepth);
    for (Sprite* zone : {street_.zoneA, street_.zoneB}) zone->setOpacity(kZoneOpacity);
    // dragBin() compares bounding boxes without asking for visibility, so the three work while
    // hidden.
    for (Sprite* s : {street_.zoneA, street_.zoneB, street_.probe}) s->setVisible(false);
}

// --- the drive -----------------------------------------------------------------------------------

void GarbageCollecting::startFirstTask() { driveIn(); }

void GarbageCollecting::DelayTask(int n) {
    switch (n) {
        case 1: openStoryIntro(); break;
        case 3: startStreetTicks(); break;
        case 4: driveOn(); break;
        default: break;
    }
}

// Runs from the current picture to 12, then from 1 back to the current one: from 4 that is 4 to 12
// and 1 to 4, nine and four pictures. It is 13 pictures from any start, 4.55 s. Ending on the
// picture it began with keeps the street in step with streetFrame, which the turn leaves
// unchanged.
engine::Animation* GarbageCollecting::streetTurn() const {
    std::vector<std::string> frames;
    for (int n = streetFrame; n <= kStreetPictures; ++n) frames.push_back(streetPicture(n));
    for (int n = 1; n <= streetFrame; ++n) frames.push_back(streetPicture(n));
    return engine::Animation::create(frames, kStreetTick);
}

void GarbageCollecting::runWheels() {
    engine::Animation* turn = engine::Animation::create({"truck4.png", "truck3.png"}, kWheelFrameSeconds);
    street_.wheels->runAction(engine::RepeatForever::create(engine::Animate::create(turn)));
}

// Runs beside the drive-in move, since it touches only rotation and scale. The truck tips to -1
// degree while its height scale drops from sy by 0.02 * scaleY, then to +1 degree while the scale
// rises to sy again. The loop has no end of its own; stopTruck() ends it.
void GarbageCollecting::wobbleTruck() {
    Sprite* truck = street_.truck;
    const float sx = truck->getScaleX();
    const float sy = truck->getScaleY();
    truck->runAction(engine::RepeatForever::create(Sequence::create(
        Spawn::create(RotateTo::create(kWobbleSeconds, -kWobbleDegrees),
                      ScaleTo::create(kWobbleSeconds, sx, sy - kWobbleSquash * scaleY)),
        Spawn::create(RotateTo::create(kWobbleSeconds, kWobbleDegrees), ScaleTo::create(kWobbleSeconds, sx, sy)))));
}

void GarbageCollecting::stopTruck() {
    // The wheels stay still until runWheels() is called again, which driveOn() does.
    street_.wheels->stopAllActions();
    // Back to plain scale and upright, so the next wobble starts from the same truck.
    street_.truck->stopAllActions();
    street_.truck->setScale(scaleX, scaleY);
    street_.truck->setRotation(0.0f);
}

void GarbageCollecting::driveIn() {
    street_.truck->runAction(Sequence::create(CallFunc::create([this] { DelaySound(kTruckSound); }),
                                              MoveTo::create(kTruckDriveInSeconds, design(kTruckStop.x, kTruckStop.y))));
    wobbleTruck();
    street_.street->runAction(Sequence::create(DelayTime::create(kTruckDriveInSeconds),
                                               engine::Animate::create(streetTurn()),
                                               CallFunc::create([this] { DelayTask(3); })));
}

void GarbageCollecting::startStreetTicks() {
    DelaySound(kStopSounds);
    // The name is the handle by which stopAtBin() and finish() take the tick off again.
    schedule([this](float) { changeBackgrounds(); }, "changeBackgrounds", kStreetTick);
}

// On the first round streetFrame is 1, already odd, so the tick goes straight to the stop. Later
// loadBin() has left it even: after the first bin 2 becomes 3, and after the last one 12 wraps to
// 1, as 12 % 12 + 1.
void GarbageCollecting::changeBackgrounds() {
    for (Sprite* bin : street_.streetBins) bin->setVisible(false);
    if (streetFrame % 2 == 0) {
        streetFrame = streetFrame % kStreetPictures + 1;
        street_.street->setTexture(streetPicture(streetFrame));
    }
    // The even step above may have just brought the street to a bin: the same tick stops there.
    if (streetFrame % 2 == 1) {
        const int i = binAtPicture(streetFrame);
        // Asking this one bin is enough. The street gets past a stop only when loadBin() steps
        // streetFrame on, so an emptied bin at picture 1 means that all six have been emptied.
        if (street_.streetBins[i]->getTag() != kEmptiedTag)
            stopAtBin(i);
        else
            finish();
    }
}

void GarbageCollecting::stopAtBin(int i) {
    // Without this the next tick, 0.35 s later, would find the same odd picture and start the stop
    // afresh, sparkle and hop included.
    unschedule("changeBackgrounds");
    stopTruck();
    Sprite* bin = street_.streetBins[i];
    bin->setVisible(true);
    DelayParticle(kBinStars, bin, centreOf(bin));
    bin->runAction(engine::JumpTo::create(kBinHopSeconds, binStand(i), kBinHopHeight * scaleX, kBinHops));
    // Touches come back with the bin, not a tick before it: after the last bin that
    // tick is the finish, and touches on there would let Back in under the completion.
    TouchStatus(true);
}

void GarbageCollecting::finish() {
    engine::log("Finished...");
    // streetFrame stays at 1 with its bin emptied, so a tick left running would come back here
    // again and again.
    unschedule("changeBackgrounds");
    beginCompletion();
    stopTruck();
    runAction(Sequence::create(
        CallFunc::create([this] { DelayParticle(kFullClean, street_.street, kFullCleanAt); }),
        CallFunc::create([this] { onFeedBackSound(); }), DelayTime::create(kCompleteAfter),
        CallFunc::create([this] { Next_Wait(2); })));
}

// Undoes what the stop and the loading left behind: still wheels, no wobble and a cover faded to
// 0. The tipped bin was hidden half a second ago, so its cover regains full opacity unseen.
// streetFrame is even here, and the tick after this turn moves it to the next stop.
void GarbageCollecting::driveOn() {
    wobbleTruck();
    DelaySound(kTruckSound);
    runWheels();
    street_.truckBinCover->setOpacity(255);
    street_.street->runAction(Sequence::create(engine::Animate::create(streetTurn()),
                                               CallFunc::create([this] { DelaySound(kStopSounds); }),
                                               CallFunc::create([this] { DelayTask(3); })));
}

// --- touches -----------------------------------------------------------------------------------

void GarbageCollecting::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (!readTouch(touches)) return;
    engine::log("began: X= %f  and  Y=%f", touchPoint.x, touchPoint.y);
    // Used for the log only; the pick test works with touchPoint itself.
    const Vec2 inTruck = street_.truck->convertToNodeSpace(touchPoint);
    engine::log("nodeTruck: X= %f  and  Y=%f", inTruck.x, inTruck.y);
    pickBin();
}

void GarbageCollecting::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (!readTouch(touches)) return;
    engine::log("Move: X= %f  and  Y=%f", touchPoint.x, touchPoint.y);
    if (binHeld == 1) dragBin();
}

void GarbageCollecting::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event*) {
    // The result is ignored on purpose of the next line: a held bin must be let go even if the
    // touch could not be read.
    readTouch(touches);
    if (binHeld == 1) missBin();
    binHeld = -1;
}

void GarbageCollecting::pickBin() {
    const int i = binAtPicture(streetFrame);
    if (i < 0) return;
    Sprite* bin = street_.streetBins[i];
    if (!bin->isVisible() || bin->getTag() == kEmptiedTag || !bin->getBoundingBox().containsPoint(touchPoint))
        return;
    // Ends the hop, which would otherwise go on setting the position against the finger.
    bin->stopAllActions();
    binHeld = 1;
    // Its stand, not where the hop has lifted it to: a missed bin must land on the ground.
    pickPoint = binStand(i);
    bin->runAction(ScaleTo::create(0.25f, minScale));
    const Vec2 hint = rightSideStop() ? street_.zoneB->getPosition() + Vec2(-30 * minScale, 80 * scaleY)
                                      : street_.zoneA->getPosition() + Vec2(0, 80 * scaleY);
    ArrowMove(street_.hand, hint, kHandTurn, kArrowBob);
}

// Only the zone of the bin's own side is tested, so at picture 9 a bin held over zone A just keeps
// following. The bin is loaded as soon as the boxes meet, while the finger is still down.
void GarbageCollecting::dragBin() {
    const int i = binAtPicture(streetFrame);
    if (i < 0) return;
    street_.streetBins[i]->setPosition(touchPoint);
    street_.probe->setPosition(touchPoint);
    const Sprite* zone = rightSideStop() ? street_.zoneB : street_.zoneA;
    if (street_.probe->getBoundingBox().intersectsRect(zone->getBoundingBox())) loadBin(i);
}

// Plays two bins at once. The truck's own bin tips for 3 s while the street bin is hidden; then
// the street bin flies home in 0.5 s and DelayTask(4) drives on, 3.5 s after the drop. The last
// piece lands at that same moment: 6 * 0.5 + 0.5.
void GarbageCollecting::loadBin(int i) {
    Sprite* bin = street_.streetBins[i];
    const bool right = rightSideStop();
    street_.hand->setVisible(false);
    TouchStatus(false);

    Sprite* truckBin = street_.truckBin;
    truckBin->setTexture(bin->getFileName());
    truckBin->setVisible(true);
    truckBin->runAction(Sequence::create(DelayTime::create(kTipSeconds), engine::Hide::create()));
    street_.truckBinCover->runAction(engine::FadeTo::create(kTipSeconds, 0));
    // This pose is not undone later, because the right-hand bins are the last two stops. If a
    // left-hand bin ever came after them, the left pose would have to be set again.
    if (right) {
        truckBin->setPosition(kTruckBinRight);
        truckBin->setRotation(kTruckBinRightTurn);
        truckBin->setFlippedX(true);
        const engine::Size s = truckBin->getContentSize();
        street_.truckBinCover->setPosition(Vec2(s.width / 2 - kTruckBinRightCoverShift, s.height / 2));
    }
    flyPieces(bin->getTag(), right);

    // The street bin waits hidden while it is tipped, then flies back to its stand and goes.
    bin->setVisible(false);
    street_.covers[i]->setVisible(false);
    // The bin reappears where the finger left it, tipped by 40 degrees whichever side it came
    // from, and rights itself on the way home.
    bin->setRotation(kTruckBinLeftTurn);
    bin->runAction(Sequence::create(
        DelayTime::create(kTipSeconds), engine::Show::create(),
        Spawn::create(MoveTo::create(kBinBackSeconds, pickPoint), ScaleTo::create(kBinBackSeconds, kBinScale * minScale),
                      RotateTo::create(kBinBackSeconds, 0.0f)),
        engine::Hide::create(), CallFunc::create([this] { DelayTask(4); })));

    // Tag and picture may change only now: flyPieces() needed the kind from the tag, and
    // rightSideStop() the old picture. From here streetFrame is even, so pickBin() and dragBin()
    // find no bin until the next stop.
    bin->setTag(kEmptiedTag);
    ++streetFrame;
    // Keeps the coming release away from missBin(), which would index with -1 at this even
    // picture.
    binHeld = -1;
}

// Piece k sets off after 0.5 * k seconds, just as the one before it lands. The pieces are children
// of the truck, so they wobble with it, and they stay there: 42 of them after six bins.
void GarbageCollecting::flyPieces(int kind, bool rightSide) {
    const Vec2 from = rightSide ? kPiecesFromRight : kPiecesFromLeft;
    for (int k = 0; k < kPieceCount; ++k) {
        char name[48];
        std::snprintf(name, sizeof name, "garbage_type%d_%d.png", kind, k + 1);
        Sprite* piece = Sprite::create(name);
        piece->setPosition(from);
        piece->setScale(kPieceScale);
        piece->setVisible(false);
        street_.truck->addChild(piece);
        piece->runAction(Sequence::create(DelayTime::create(kPieceGap * static_cast<float>(k)), engine::Show::create(),
                                          CallFunc::create([this] { DelaySound(kPieceSound); }),
                                          MoveTo::create(kPieceFlight, truckSlots[k])));
        pieces_.push_back(piece);
    }
}

// Call it only while a bin is held; the picture is then odd and the index valid. Tag and
// streetFrame stay as they are, so the same bin can be picked again.
void GarbageCollecting::missBin() {
    Sprite* bin = street_.streetBins[binAtPicture(streetFrame)];
    street_.hand->setVisible(false);
    TouchStatus(false);
    // Also stops the growing begun by pickBin() when the release comes within its 0.25 s, so that
    // two scalings do not work against each other.
    bin->stopAllActions();
    bin->runAction(Sequence::create(
        Spawn::create(MoveTo::create(kBinBackSeconds, pickPoint), ScaleTo::create(kBinBackSeconds, kBinScale * minScale)),
        CallFunc::create([this] { TouchStatus(true); })));
}
