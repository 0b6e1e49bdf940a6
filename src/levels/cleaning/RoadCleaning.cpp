/*
 * Runs a road repair level in six stages: litter is swept onto two piles and binned, two holes are
 * dug, filled with soil and then coal, tarred and rolled flat. setUpStep brings in a stage's
 * tools, and showStepHint marks the one to use and lets it be taken. The touch handlers route by
 * toolStep, and toolHeld is 1 only while the finger owns a dragged tool, so an animation that
 * takes the tool over first sets it to 0. Such animations usually end in HandIndication for
 * another turn or in ToolEntry for the next stage. stepCount and secondCount change meaning
 * between stages, and a stage that counts with them relies on finding them at 0.
 */
#include "levels/cleaning/RoadCleaning.h"

#include <cstdio>
#include <functional>
#include <new>
#include <utility>
#include <vector>

#include "engine/actions/Animate.h"
#include "engine/actions/Animation.h"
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
#include "engine/base/Log.h"
#include "engine/render/ParticleSystemQuad.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

// Marks the stages read back from the sprites:
//   litter piece     tag 10 loose on the road, 9 on its pile
//   broom            tag 10 carrying a piece, 9 empty
//   pile zone        tag 10 open (its bin open, the pile on the finger), 9 idle;
//                    opacity 255 full, 254 emptied into its bin
//   bin front        depth 12, 17 once its bin is filled
//   background       a running delay: the pick-up pause (stage 1), the roller's cool-down (6);
//                    tag 10 once the first dug hole has freed the other
//   hole zone        tag 10 while a hole is dug (both locked); opacity 254 once dug out
//   shovel, cart, tar machine, roller   tag 10 can be taken or tapped, 9 not
//   tar layer        tag 10 once tarred; opacity the rolling left (255 down to 5, 0 flat)
//   first coal layer tag 10 while the roller's wheels turn; a running delay while its sound plays

using engine::CallFunc;
using engine::DelayTime;
using engine::FiniteTimeAction;
using engine::MoveTo;
using engine::RotateTo;
using engine::ScaleTo;
using engine::Sequence;
using engine::Spawn;
using engine::Sprite;
using engine::Vec2;

namespace {

// Design points, indexed like the pictures: entry 0 belongs to garbage_type1_1.png. addSprites
// reads one entry per piece, so the order here decides which picture lies where.
constexpr Vec2 kType1Homes[RoadCleaning::kPieces] = {{370, 488}, {488, 275}, {346, 351}, {177, 151}, {925, 99},
                                                     {112, 304}, {746, 219}, {752, 486}, {679, 50},  {378, 64}};
constexpr Vec2 kType3Homes[RoadCleaning::kPieces] = {{664, 412}, {806, 113}, {880, 270}, {348, 200}, {477, 428},
                                                     {538, 48},  {112, 46},  {695, 365}, {599, 273}, {547, 162}};
/// Where the shovel stands while it digs hole 1 or 2.
constexpr Vec2 kShovelSpots[2] = {{360, 366}, {810, 510}};
/// Where the roller's sparkle shows once hole 1 or 2 is flat.
constexpr Vec2 kSparklePoints[2] = {{295, 231}, {744, 372}};
/// Design x of each hole's centre line, for objects placed by a hole.
constexpr float kHoleCentres[2] = {296, 744};

// The two piles and their bins, type-3 first.
struct Pile {
    Vec2 point;        // where the pile lies
    Vec2 hint;         // the hint hand while the pile is open
    float binX;        // the pieces fall into the bin along this x
    float startY;      // from this height
    float landY;       // and land here
    const char* open;  // the bin's picture while open
    int closeTexture;  // changeTexture number that closes it
};
constexpr Pile kPile3{{823, 383}, {957, 544}, 970, 593, 463, "road_dustbin_open_left.png", 1};
constexpr Pile kPile1{{245, 290}, {117, 514}, 102, 546, 416, "road_dustbin_open_right.png", 2};

// Where the tools rest, come in and leave (design units; cart and machine points by a hole are below).
constexpr Vec2 kBroomHome{308, 164};
// A negative x, or one beyond the 1024 units of the design width, keeps a waiting tool out of
// sight. The other "away" points work the same way on the right.
constexpr Vec2 kBroomAway{-308, 164};
constexpr Vec2 kShovelHome{853, 356};
constexpr Vec2 kShovelAway{1621, 356};
constexpr Vec2 kCartStage2{763, 100};
constexpr Vec2 kCartAside{1531, 100};
constexpr Vec2 kCartStart{1342, 177};
constexpr Vec2 kTarHome{805, 123};
constexpr Vec2 kTarAway{1543, 123};
constexpr Vec2 kRollerHome{858, 150};
constexpr Vec2 kRollerAway{1626, 150};
// Far from every zone, so that the probe's box can meet nothing between two drags.
constexpr Vec2 kProbeParked{5000, 600};

// The piece depths fit between the others: a loose piece lies above the bins (12), a riding one
// just under the broom (35), and a binned one between its bin's back (12) and the raised front
// (17).
constexpr int kPieceDepth = 15;
constexpr int kRidingDepth = 34;
constexpr int kInBinDepth = 14;
constexpr int kToolDepth = 35;
constexpr int kWorkDepth = 34;
constexpr float kBobSeconds = 0.7f;
constexpr float kBobRise = 20.0f;
constexpr int kHandRotation = 210;
/// Opacity lost by each layer of a hole at every rolling step.
constexpr int kRollFade = 10;

CallFunc* call(std::function<void()> f) { return CallFunc::create(std::move(f)); }
DelayTime* delay(float seconds) { return DelayTime::create(seconds); }

/// Where a sparkle goes on a layer that has just been filled: a little left of its centre.
Vec2 sparkleOn(const engine::Node* n) { return centreOf(n) - Vec2(30, 0); }

// Compares axis-aligned boxes, not pictures. The nodes passed here are children of this layer, so
// their boxes share one coordinate system; a child of the cart or the shovel could not be tested
// this way.
bool meets(const engine::Node* a, const engine::Node* b) {
    return a->getBoundingBox().intersectsRect(b->getBoundingBox());
}
// A plain delay run on a node makes it busy for that long, which is how the background and the
// first coal layer serve as timers.
bool idle(const engine::Node* n) { return n->getNumberOfRunningActions() == 0; }

}  // namespace

// --- factory and skeleton values ---------------------------------------------------------------

RoadCleaning::RoadCleaning() : LevelScene(skeletonParams()) {}

// The nothrow form yields null when memory runs out, and that null goes on to finishCreate instead
// of an exception leaving this function.
RoadCleaning* RoadCleaning::create() { return finishCreate(new (std::nothrow) RoadCleaning()); }

engine::Scene* RoadCleaning::createScene() { return sceneWith(create()); }

// Static because the constructor passes the result to its base class before this object's own
// members exist. The numbers in effects and particles are the ones given to DelaySound and
// DelayParticle below, so changing one here means changing its callers too.
LevelSkeletonParams RoadCleaning::skeletonParams() {
    LevelSkeletonParams p;
    p.menuRowY = 625;
    p.homeSlideX = 178;
    p.soundSlideX = 288;
    p.menuDepth = 34;
    p.storyIntroWait = 2;
    p.levelCompleteWait = 3;
    p.nextSceneWait = 0;
    p.praiseClips = LevelSkeletonParams::ninePraiseClips();
    p.praiseModulus = 9;
    p.effects = {{1, "itemThrow.mp3", false, 0},    {2, "throw.mp3", false, 0},         {3, "pour1.mp3", true, 0},
                 {4, "whoo_came.mp3", false, 0},    {5, "flourPouring.mp3", true, 0},   {6, "scrubber.mp3", false, 0}};
    p.soundStop99 = true;
    p.particles = {{1, "successSparkle_small.plist", 0, "particle.mp3", false, true},
                   {3, "full_clean.plist", 0, "particle.mp3", true, false}};
    p.handIndicationDelay = 0.3f;
    return p;
}

// --- set-up ------------------------------------------------------------------------------------

engine::Vec2 RoadCleaning::atHole(int hole, float x, float y) const {
    // Equals centre * scaleX + (x - centre) * minScale: the hole's centre follows the stretched
    // background, while the distance from it follows the evenly scaled sprites. With scaleX 1.2
    // and minScale 1, x 574 at hole 1 gives 59.2 + 574 = 633.2, which is 355.2 for the centre plus
    // the unchanged 278.
    return {(hole == 1 ? holeShift1 : holeShift2) + x * minScale, y * scaleY};
}

// The point is in layer units, so callers convert design points with design() or atHole() first.
// The scale is uniform; a sprite that must stretch with the screen gets a second setScale
// afterwards.
engine::Sprite* RoadCleaning::addRoadSprite(const char* file, const Vec2& at, float scale, int depth) {
    Sprite* s = Sprite::create(file);
    s->setPosition(at);
    s->setScale(scale);
    addChild(s, depth);
    return s;
}

// The hand starts hidden and unscaled, and its point is in the parent's own units. A hand on the
// shovel therefore moves, turns and scales with it.
engine::Sprite* RoadCleaning::addHand(engine::Node* parent, const Vec2& at, int depth) {
    Sprite* hand = Sprite::create("Indication_Hand.png");
    hand->setPosition(at);
    hand->setRotation(kHandRotation);
    hand->setVisible(false);
    parent->addChild(hand, depth);
    return hand;
}

// The present position becomes the low point of an endless 1.4 s loop. Stop the old loop and set
// the position before calling this again; otherwise two loops would pull at the hand, or the new
// one would start from a point in mid-rise. The rise is in the parent's units, hence scaleY for
// hands on the layer and none for the shovel's.
void RoadCleaning::bob(engine::Sprite* hand, float rise) {
    const Vec2 at = hand->getPosition();
    hand->runAction(engine::RepeatForever::create(
        Sequence::create(MoveTo::create(kBobSeconds, at + Vec2(0, rise)), MoveTo::create(kBobSeconds, at))));
}

void RoadCleaning::buildLevel() {
    // Both shifts must be known before addSprites, which places the hole layers through atHole.
    holeShift1 = (scaleX - minScale) * kHoleCentres[0];
    holeShift2 = (scaleX - minScale) * kHoleCentres[1];
    road_.background = Sprite::create("road_bg.png");
    road_.background->setPosition(design(512, 384));
    road_.background->setScale(scaleX, scaleY);
    addChild(road_.background, 0);
    addMenuItem();
    addSprites();
    SoundChecking();
    Next_Wait(2);
    TouchStatus(false);
    // dropOnPile raises the depth before using it, so the ten pieces of a pile lie at 13 to 22,
    // the latest on top.
    pileDepth3 = 12;
    pileDepth1 = 12;
}

void RoadCleaning::addSprites() {
    const float m = minScale;
    Road& r = road_;
    // Hidden, but its box is still tested and its opacity and tag still hold the pile's state.
    r.pileZone1 = addRoadSprite("web_close.png", design(kPile1.point.x, kPile1.point.y), 0.8f * m, 11);
    r.pileZone1->setVisible(false);
    // The probe is the part of a tool that touches things: sweep puts it at the broom's head and
    // roll below the roller. It scales with the screen because its offsets do.
    r.probe = addRoadSprite("detectSpr_img.png", design(502, 394), 1, 11);
    r.probe->setScale(scaleX, scaleY);
    r.probe->setVisible(false);
    r.binA = addRoadSprite("road_dustbin_close_left.png", design(962, 470), m, 12);
    r.binAFront = addRoadSprite("road_dustbin_open1_left.png", design(962, 470), m, 12);
    r.binB = addRoadSprite("road_dustbin_close_right.png", design(113, 424), m, 12);
    r.binBFront = addRoadSprite("road_dustbin_open1_right.png", design(113, 424), m, 12);
    r.damage[0] = addRoadSprite("road_damage.png", design(736, 351), m, 0);
    r.damage[1] = addRoadSprite("road_damage1.png", design(292, 212), m, 0);

    char name[40];
    for (int i = 0; i < kPieces; ++i) {
        std::snprintf(name, sizeof name, "garbage_type1_%d.png", i + 1);
        r.type1[i] = addRoadSprite(name, design(kType1Homes[i].x, kType1Homes[i].y), 0.6f * m, kPieceDepth);
        r.type1[i]->setTag(kLiveTag);
    }
    for (int i = 0; i < kPieces; ++i) {
        std::snprintf(name, sizeof name, "garbage_type3_%d.png", i + 1);
        r.type3[i] = addRoadSprite(name, design(kType3Homes[i].x, kType3Homes[i].y), 0.5f * m, kPieceDepth);
        r.type3[i]->setTag(kLiveTag);
    }
    r.broom = addRoadSprite("road_broom.png", design(kBroomAway.x, kBroomAway.y), m, kToolDepth);
    addShovel();

    const Vec2 pits[2] = {{293, 211}, {740, 358}};
    const float layerY[2] = {228, 375};
    // Pit, soil, coal and tar all start at scale 0 and so take no room until dug or poured. They
    // share one depth, which leaves their stacking to the order in which these four loops add
    // them; keep the loops in this order.
    for (int h = 0; h < 2; ++h) r.holes[h].pit = addRoadSprite("road_hole12.png", design(pits[h].x, pits[h].y), 0, kWorkDepth);
    for (int h = 0; h < 2; ++h)
        r.holes[h].soil = addRoadSprite("road_soil.png", atHole(h + 1, kHoleCentres[h], layerY[h]), 0, kWorkDepth);
    for (int h = 0; h < 2; ++h)
        r.holes[h].coal = addRoadSprite("road_coal.png", atHole(h + 1, kHoleCentres[h], layerY[h]), 0, kWorkDepth);
    for (int h = 0; h < 2; ++h)
        r.holes[h].tar = addRoadSprite("road_damar_image.png", atHole(h + 1, kHoleCentres[h], layerY[h]), 0, kWorkDepth);

    r.cart = addRoadSprite("road_dustbin_cart.png", design(kCartStart.x, kCartStart.y), m, kWorkDepth);
    // Far off the road: they only lend their pictures to the cart's streams.
    r.soilSource = addRoadSprite("soil_dot.png", design(25400, 636), m, 10);
    r.coalSource = addRoadSprite("coal_dot.png", design(25400, 636), m, 10);
    addCart();
    r.tarMachine = addRoadSprite("road_damar.png", design(1573, 123), m, kWorkDepth);
    addTarMachine();
    r.roller = addRoadSprite("road_rollar1.png", design(kRollerAway.x, kRollerAway.y), m, kWorkDepth);

    // Under the background: never seen, only its box counts.
    r.pileZone3 = addRoadSprite("web_close.png", design(kPile3.point.x, kPile3.point.y), 0.8f * m, -10);
    // First the mouths of the two bins, the type-3 one at index 0. setUpStep later moves the same
    // two sprites to the holes, where index 0 means hole 1.
    const Vec2 zones[2] = {{968, 501}, {104, 451}};
    for (int i = 0; i < 2; ++i) {
        r.zones[i] = addRoadSprite("Indication_Hand.png", design(zones[i].x, zones[i].y), m, 100);
        r.zones[i]->setVisible(false);
    }
    r.hintHand = addRoadSprite("Indication_Hand.png", design(768, 591), m, 38);
    r.hintHand->setRotation(kHandRotation);
    r.hintHand->setVisible(false);
    // Index 0 points at the type-3 pile and index 1 at the type-1 pile; from stage 2 on they point
    // at holes 1 and 2.
    const Vec2 pointers[2] = {{812, 471}, {244, 370}};
    for (int i = 0; i < 2; ++i) {
        r.pointerHands[i] = addHand(this, design(pointers[i].x, pointers[i].y), 19);
        r.pointerHands[i]->setScale(m);
        bob(r.pointerHands[i], kBobRise * scaleY);
    }
}

// The anchor near the top of the picture makes the shovel swing from its handle when it digs, and
// it is also the point that follows the finger. The scoop of earth is a child at scale 0, so it
// travels with the blade and only needs scaling to appear or vanish.
void RoadCleaning::addShovel() {
    Road& r = road_;
    r.shovel = addRoadSprite("road_showel.png", design(1076, 164), minScale, kToolDepth);
    r.shovel->setAnchorPoint(Vec2(0.3f, 1.0f));
    r.scoop = Sprite::create("road_hole2.png");
    r.scoop->setPosition(Vec2(27, 19));
    r.scoop->setScale(0);
    r.shovel->addChild(r.scoop);
    r.shovelHand = addHand(r.shovel, Vec2(21, 172), 0);
    bob(r.shovelHand, kBobRise);
}

// Position, tilt and scale suit a cart that pours to its left; CartFlip mirrors them for the other
// side. The stream is only shown and hidden, never restarted, and it takes its picture from a
// sprite parked far off the road.
engine::ParticleSystemQuad* RoadCleaning::addStream(engine::Sprite* textureSource) {
    engine::ParticleSystemQuad* stream = engine::ParticleSystemQuad::create("pourCoffee.plist");
    stream->setPosition(Vec2(38, 171));
    stream->setRotation(50);
    stream->setScale(0.75f, 0.35f);
    stream->setVisible(false);
    stream->setTexture(textureSource->getTexture());
    road_.cart->addChild(stream);
    return stream;
}

// Children are placed in the cart's own units, so they need no minScale. The front wall is added
// last so that it covers the loads and heaps inside. Load i collects the earth dug from hole i +
// 1.
void RoadCleaning::addCart() {
    Road& r = road_;
    const Vec2 loads[2] = {{104, 144}, {176, 144}};
    for (int i = 0; i < 2; ++i) {
        r.cartLoads[i] = Sprite::create("road_hole11.png");
        r.cartLoads[i]->setPosition(loads[i]);
        r.cartLoads[i]->setScale(0);
        r.cart->addChild(r.cartLoads[i]);
    }
    r.soilHeap = Sprite::create("road_soil_cart.png");
    r.coalHeap = Sprite::create("road_coal_cart.png");
    for (Sprite* heap : {r.soilHeap, r.coalHeap}) {
        heap->setPosition(Vec2(123, 156));
        heap->setVisible(false);
        r.cart->addChild(heap);
    }
    r.soilStream = addStream(r.soilSource);
    r.coalStream = addStream(r.coalSource);
    r.cartFront = Sprite::create("road_dustbin_cart1.png");
    r.cartFront->setPosition(centreOf(r.cart));
    r.cart->addChild(r.cartFront);
}

// The level picture goes in before the body, and pourTar shrinks it as the tank empties. The
// stream's two-frame loop runs from the start, so pouring only has to show and hide it.
void RoadCleaning::addTarMachine() {
    Road& r = road_;
    r.tarLevel = Sprite::create("road_damar2.png");
    r.tarBody = Sprite::create("road_damar3.png");
    for (Sprite* part : {r.tarLevel, r.tarBody}) {
        part->setPosition(centreOf(r.tarMachine));
        r.tarMachine->addChild(part);
    }
    r.tarStream = Sprite::create("road_damar_animation1.png");
    r.tarStream->setPosition(Vec2(-19, 149));
    r.tarStream->setRotation(50);
    r.tarStream->setVisible(false);
    r.tarMachine->addChild(r.tarStream);
    auto* frames = engine::Animation::create({"road_damar_animation1.png", "road_damar_animation2.png"}, 0.1f);
    r.tarStream->runAction(engine::RepeatForever::create(engine::Animate::create(frames)));
}

// Handles closing pictures only: 1 and 2 are the numbers stored in Pile::closeTexture, 4 belongs
// to the tar machine. Opening pictures are set where the opening happens, and other numbers do
// nothing.
void RoadCleaning::changeTexture(int n) {
    switch (n) {
        case 1: road_.binA->setTexture("road_dustbin_close_left.png"); break;
        case 2: road_.binB->setTexture("road_dustbin_close_right.png"); break;
        case 4: road_.tarMachine->setTexture("road_damar.png"); break;
        default: break;
    }
}

// --- hands ---------------------------------------------------------------------------------------

void RoadCleaning::showHint(float x, float y) {
    Sprite* hand = road_.hintHand;
    // The earlier bob must end before the hand is moved, or its loop would carry the hand back to
    // the old place.
    hand->stopAllActions();
    hand->setPosition(design(x, y));
    hand->setVisible(true);
    bob(hand, kBobRise * scaleY);
}

void RoadCleaning::hideHint() {
    road_.hintHand->stopAllActions();
    road_.hintHand->setVisible(false);
}

void RoadCleaning::hidePointerHands() {
    // Only the visibility changes. The bobbing runs on, so showing a pointer hand again needs no
    // new action.
    for (Sprite* hand : road_.pointerHands) hand->setVisible(false);
}

// --- the step pattern ----------------------------------------------------------------------------

void RoadCleaning::startFirstTask() {
    // Goes through an action instead of a direct call, so that ToolEntry runs from the action
    // system and not inside this function.
    runAction(call([this] { ToolEntry(); }));
}

// Brings in the tools of one stage and rearranges the shared zones and hands. In every stage the
// tool that arrives last carries thenArm, so nothing is armed while something is still sliding in.
void RoadCleaning::setUpStep(int step) {
    Road& r = road_;
    // Moves the pointer hands for a new stage. Each bob is stopped and started afresh because it
    // remembers the place where it began.
    auto pointTo = [this, &r](const Vec2 (&at)[2]) {
        for (int i = 0; i < 2; ++i) {
            r.pointerHands[i]->stopAllActions();
            r.pointerHands[i]->setPosition(design(at[i].x, at[i].y));
            bob(r.pointerHands[i], kBobRise * scaleY);
        }
    };
    auto moveZones = [this, &r](const Vec2 (&at)[2]) {
        for (int i = 0; i < 2; ++i) r.zones[i]->setPosition(design(at[i].x, at[i].y));
    };
    auto thenArm = [this] { return call([this] { HandIndication(); }); };

    switch (step) {
        case 1:
            r.broom->runAction(Sequence::create(MoveTo::create(0.7f, design(kBroomHome.x, kBroomHome.y)), thenArm()));
            break;
        case 2:
            // The bins are full by now, so their mouth zones can serve as hole zones. Their tags
            // and opacities then track the digging.
            moveZones({{294, 221}, {742, 361}});
            r.pileZone3->setPosition(design(715, 182));  // the cart zone from now on
            pointTo({{292, 273}, {738, 412}});
            r.shovel->setTag(kLiveTag);
            r.shovel->runAction(MoveTo::create(0.7f, design(kShovelHome.x, kShovelHome.y)));
            // The cart waits until the shovel's 0.7 s slide is over and arrives at 1.4 s, which is
            // when the stage is armed.
            r.cart->runAction(
                Sequence::create(delay(0.7f), MoveTo::create(0.7f, design(kCartStage2.x, kCartStage2.y)), thenArm()));
            break;
        case 3:
            // The separate scoops are swapped for one heap at 0.6 s, while the cart is out of
            // view: it reaches x 1531 at 0.5 s and a tenth of a second later is still near x 1394
            // on its way back.
            for (Sprite* load : r.cartLoads) load->runAction(Sequence::create(delay(0.6f), engine::Hide::create()));
            r.soilHeap->runAction(Sequence::create(delay(0.6f), engine::Show::create()));
            r.cart->runAction(MoveTo::create(0.5f, design(kCartAside.x, kCartAside.y)));
            // A second action beside the first: its delay lasts exactly as long as the trip aside,
            // so the return starts from there and the two moves never overlap.
            r.cart->runAction(Sequence::create(delay(0.5f), MoveTo::create(0.7f, atHole(1, 574, 177)), thenArm()));
            break;
        case 4:
            for (Sprite* load : r.cartLoads) load->setVisible(false);
            r.soilHeap->setVisible(false);
            r.coalHeap->setVisible(true);
            // Undoes the mirroring CartFlip did for hole 2. The coal heap and coal stream need no
            // reset, because stage 3 flipped only the soil ones.
            r.cart->setFlippedX(false);
            r.cartFront->setFlippedX(false);
            // The cart can be moved in one jump here, since stage 3 left it beyond the right edge
            // at x 1253.
            r.cart->setPosition(design(kCartStart.x, kCartStart.y));
            r.cart->runAction(Sequence::create(delay(0.5f), MoveTo::create(0.7f, atHole(1, 574, 177)), thenArm()));
            break;
        case 5:
            pointTo({{297, 341}, {726, 494}});
            // The zones now sit above the holes, at the height where the tar machine is held to
            // pour.
            moveZones({{298, 342}, {743, 483}});
            r.cart->runAction(MoveTo::create(0.5f, design(kCartAside.x, kCartAside.y)));
            r.tarMachine->runAction(
                Sequence::create(delay(0.5f), MoveTo::create(0.7f, design(kTarHome.x, kTarHome.y)), thenArm()));
            break;
        case 6:
            // The damage pictures lie under the filled holes. They have to go before the rolling
            // fades the layers above, or the broken road would show through again.
            for (Sprite* d : r.damage) d->setVisible(false);
            moveZones({{294, 232}, {747, 379}});
            r.roller->runAction(Sequence::create(MoveTo::create(0.7f, design(kRollerHome.x, kRollerHome.y)), thenArm()));
            break;
        default: break;
    }
}

// Sets the live tag that onTouchesBegan asks for, and shows the hand for the next move.
// CartAction, pourTar and flatten clear that tag, so a tool that has done its work cannot be used
// again before this has run.
void RoadCleaning::showStepHint(int step) {
    Road& r = road_;
    switch (step) {
        case 1:
            if (!sweepDone) {
                showHint(300, 242);
                break;
            }
            // Only piles not yet emptied get a hand; after the first bin is filled a single one
            // remains.
            if (r.pileZone3->getOpacity() == 255) r.pointerHands[0]->setVisible(true);
            if (r.pileZone1->getOpacity() == 255) r.pointerHands[1]->setVisible(true);
            break;
        case 2: armShovel(); break;
        case 3:
        case 4:
            r.cart->setTag(kLiveTag);
            // No pour yet means the cart stands by hole 1; after one pour CartFlip has brought it
            // to hole 2, and the hint follows it.
            if (stepCount == 0)
                showHint(515, 350);
            else
                showHint(546, 456);
            break;
        case 5:
            r.tarMachine->setTag(kLiveTag);
            showHint(779, 261);
            break;
        case 6:
            r.roller->setTag(kLiveTag);
            showHint(847, 329);
            break;
        default: break;
    }
}

bool RoadCleaning::handIndicationGivesTouches(int step) const {
    // Both holes dug: the shovel leaves and the soil cart comes in, whose own
    // HandIndication gives the touches back.
    return !(step == 2 && secondCount == 2);
}

// --- touches -------------------------------------------------------------------------------------

void RoadCleaning::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (!readTouch(touches)) return;
    const Road& r = road_;
    auto hit = [this](const engine::Node* n) { return n->getBoundingBox().containsPoint(touchPoint); };
    // The first that matches, in this order: broom, the two piles, shovel, cart, tar machine, roller.
    if (toolStep == 1 && !sweepDone && toolHeld == 0 && idle(r.broom) && hit(r.broom)) {
        // The broom must also be idle, so it cannot be caught while it slides in or back home.
        TapCommonAction();
        return;
    }
    // openPile checks the stage and the sweep itself. The short circuit lets one touch open at
    // most one pile.
    if (openPile(3) || openPile(1)) return;
    if (toolStep == 2 && idle(r.shovel) && r.shovel->getTag() == kLiveTag && hit(r.shovel)) {
        takeShovel();
    } else if ((toolStep == 3 || toolStep == 4) && idle(r.cart) && r.cart->getTag() == kLiveTag && hit(r.cart)) {
        hideHint();
        CartAction();
    } else if (toolStep == 5 && r.tarMachine->getTag() == kLiveTag && hit(r.tarMachine)) {
        takeTarMachine();
    } else if (toolStep == 6 && r.roller->getTag() == kLiveTag && hit(r.roller)) {
        takeRoller();
    }
}

void RoadCleaning::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
    // After an animation has set toolHeld to 0, further moves of a finger still on the screen are
    // ignored. Stages 3 and 4 have no case because the cart is tapped, not dragged.
    if (!readTouch(touches) || toolHeld != 1) return;
    switch (toolStep) {
        case 1:
            // While litter is left the finger moves the broom; afterwards the live tag tells which
            // pile it is dragging.
            if (!sweepDone)
                sweep();
            else if (road_.pileZone3->getTag() == kLiveTag)
                dragPile(3);
            else if (road_.pileZone1->getTag() == kLiveTag)
                dragPile(1);
            break;
        case 2: moveShovel(); break;
        case 5: moveTarMachine(); break;
        case 6: roll(); break;
        default: break;
    }
}

void RoadCleaning::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event*) {
    // When the tool has already been taken over by its animation, lifting the finger must not send
    // it home as well.
    if (!readTouch(touches) || toolHeld != 1) return;
    engine::log("Move: X= %f  and  Y=%f", touchPoint.x, touchPoint.y);
    toolHeld = 0;
    road_.probe->setPosition(kProbeParked);
    // Touches stay off while the tool slides back; the HandIndication at the end of each release
    // function arms it again.
    TouchStatus(false);
    switch (toolStep) {
        case 1:
            if (!sweepDone)
                releaseBroom();
            else if (road_.pileZone3->getTag() == kLiveTag)
                releasePile(3);
            else if (road_.pileZone1->getTag() == kLiveTag)
                releasePile(1);
            break;
        case 2: releaseShovel(); break;
        case 5: releaseTarMachine(); break;
        case 6: releaseRoller(); break;
        default: break;
    }
}

// --- stage 1: the broom ------------------------------------------------------------------------

void RoadCleaning::TapCommonAction() {
    click();
    toolHeld = 1;
    hideHint();
}

// Moves the broom, probe and riding piece first, since both tests below read those new positions.
// Type 3 is tried before type 1, so if pieces of both kinds lie under the probe the type-3 one is
// taken.
void RoadCleaning::sweep() {
    Road& r = road_;
    r.broom->setPosition(touchPoint);
    const Vec2 broom = r.broom->getPosition();
    r.probe->setPosition(Vec2(broom.x - 60 * scaleX, broom.y - 95 * scaleY));
    const Vec2 riding(broom.x - 80 * scaleX, broom.y - 110 * scaleY);
    if (carriedType3) r.type3[carriedType3 - 1]->setPosition(riding);
    if (carriedType1) r.type1[carriedType1 - 1]->setPosition(riding);

    pickUp(r.type3, carriedType3, carriedType1, 0);
    // If this drop was the very last one, the broom is already leaving, and nothing more may be
    // done with it.
    if (dropOnPile(3) && sweepDone) return;
    pickUp(r.type1, carriedType1, carriedType3, 1);
    dropOnPile(1);
}

bool RoadCleaning::pickUp(std::array<engine::Sprite*, kPieces>& pieces, int& carried, int& other, int hand) {
    Road& r = road_;
    // One piece rides at a time, and none within the pause after a drop.
    if (r.broom->getTag() == kLiveTag || !idle(r.background)) return false;
    for (int i = 0; i < kPieces; ++i) {
        Sprite* piece = pieces[i];
        // Pieces already on a pile carry the idle tag and are passed over. If several loose ones
        // meet the probe, the lowest index wins.
        if (piece->getTag() != kLiveTag || !meets(piece, r.probe)) continue;
        r.broom->setTag(kLiveTag);
        // Stored as index + 1 so that 0 can mean no piece. Clearing the other type keeps at most
        // one piece on the broom.
        carried = i + 1;
        other = 0;
        piece->setLocalZOrder(kRidingDepth);
        r.pointerHands[hand]->setVisible(true);
        DelaySound(2);
        return true;
    }
    return false;
}

// Drops the carried piece if the probe is over the pile of its own type; over the other pile
// nothing happens, because that type's carried number is 0. In this stage stepCount counts type-3
// pieces and secondCount type-1 pieces.
bool RoadCleaning::dropOnPile(int type) {
    Road& r = road_;
    const bool three = type == 3;
    Sprite* zone = three ? r.pileZone3 : r.pileZone1;
    int& carried = three ? carriedType3 : carriedType1;
    if (carried == 0 || r.broom->getTag() != kLiveTag || !meets(r.probe, zone)) return false;
    auto& pieces = three ? r.type3 : r.type1;
    int& count = three ? stepCount : secondCount;
    int& depth = three ? pileDepth3 : pileDepth1;
    const Pile& pile = three ? kPile3 : kPile1;

    Sprite* piece = pieces[carried - 1];
    piece->setTag(kIdleTag);
    r.broom->setTag(kIdleTag);
    r.pointerHands[three ? 0 : 1]->setVisible(false);
    ++count;
    ++depth;
    piece->setPosition(design(pile.point.x, pile.point.y));
    piece->setLocalZOrder(depth);
    carried = 0;
    DelaySound(2);
    // A 0.2 s pause during which pickUp refuses, so the broom does not snatch the next piece in
    // the same moment it drops one.
    r.background->runAction(delay(0.2f));
    if (count == kPieces) {
        // All ten pieces of a pile lie at the same point, so the last in the array marks the place
        // whichever piece landed last.
        Sprite* last = pieces[kPieces - 1];
        runAction(Sequence::create(delay(0.2f), call([this, last] { DelayParticle(1, last, centreOf(last)); })));
    }
    if (stepCount == kPieces && secondCount == kPieces) GarbageAction();
    return true;
}

// Ends the sweep once both counts reach ten. toolHeld goes to 0 at once, so a finger still down no
// longer drags the broom. Touches return after 0.7 s, when the broom is gone and both pointer
// hands are showing.
void RoadCleaning::GarbageAction() {
    toolHeld = 0;
    TouchStatus(false);
    carriedType3 = 0;
    carriedType1 = 0;
    sweepDone = true;
    road_.broom->runAction(Sequence::create(MoveTo::create(0.5f, design(kBroomAway.x, kBroomAway.y)), delay(0.2f),
                                            call([this] { TouchStatus(true); })));
    for (Sprite* hand : road_.pointerHands) hand->runAction(Sequence::create(delay(0.5f), engine::Show::create()));
}

void RoadCleaning::releaseBroom() {
    Road& r = road_;
    // A piece let go stays where it is, loose again.
    for (Sprite* piece : {carriedType3 ? r.type3[carriedType3 - 1] : nullptr,
                          carriedType1 ? r.type1[carriedType1 - 1] : nullptr}) {
        if (!piece) continue;
        piece->setLocalZOrder(kPieceDepth);
        piece->setTag(kLiveTag);
    }
    carriedType3 = 0;
    carriedType1 = 0;
    // Without this the broom would still count as loaded, and pickUp would refuse every piece from
    // then on.
    r.broom->setTag(kIdleTag);
    hidePointerHands();
    r.broom->runAction(Sequence::create(MoveTo::create(0.5f, design(kBroomHome.x, kBroomHome.y)),
                                        call([this] { HandIndication(); })));
}

// --- stage 1: the piles ------------------------------------------------------------------------

bool RoadCleaning::openPile(int type) {
    Road& r = road_;
    const bool three = type == 3;
    Sprite* zone = three ? r.pileZone3 : r.pileZone1;
    // Refuses when the sweep is unfinished, something is held, or this pile is open or already
    // emptied. Full opacity is the sign that the pile still waits for its bin.
    if (toolStep != 1 || !sweepDone || toolHeld != 0 || zone->getTag() == kLiveTag || zone->getOpacity() != 255 ||
        !zone->getBoundingBox().containsPoint(touchPoint))
        return false;
    const Pile& pile = three ? kPile3 : kPile1;
    click();
    toolHeld = 1;
    // From here the live tag sends the finger's moves to dragPile and its release to releasePile.
    zone->setTag(kLiveTag);
    showHint(pile.hint.x, pile.hint.y);
    hidePointerHands();
    (three ? r.binA : r.binB)->setTexture(pile.open);
    DelaySound(1);
    return true;
}

void RoadCleaning::dragPile(int type) {
    Road& r = road_;
    const bool three = type == 3;
    auto& pieces = three ? r.type3 : r.type1;
    // Every piece goes to the same point, so testing the first one against the bin is enough for
    // the whole pile.
    for (Sprite* piece : pieces) piece->setPosition(touchPoint);
    // Over its bin's mouth (the pile zone still open), the pile goes in.
    if (meets(pieces[0], r.zones[three ? 0 : 1]) && (three ? r.pileZone3 : r.pileZone1)->getTag() == kLiveTag)
        emptyPile(type);
}

void RoadCleaning::emptyPile(int type) {
    Road& r = road_;
    const bool three = type == 3;
    const Pile& pile = three ? kPile3 : kPile1;
    Sprite* zone = three ? r.pileZone3 : r.pileZone1;
    Sprite* front = three ? r.binAFront : r.binBFront;
    // Tag, opacity and toolHeld change before the animation starts, so neither a further move nor
    // the lifted finger can move the pieces again or empty the pile twice.
    zone->setTag(kIdleTag);
    zone->setOpacity(kDoneOpacity);
    toolHeld = 0;
    hideHint();
    TouchStatus(false);
    for (Sprite* piece : three ? r.type3 : r.type1) {
        // The pieces shrink, go behind the bin's front and fly together: 0.5 s rising, 0.2 s
        // turning and a 0.5 s hop down, 1.2 s in all. The rise of 50 is in layer units and is not
        // scaled.
        piece->setScale(0.4f * minScale);
        piece->setLocalZOrder(kInBinDepth);
        piece->setPosition(design(pile.binX, pile.startY));
        piece->runAction(Sequence::create(
            MoveTo::create(0.5f, Vec2(pile.binX * scaleX, piece->getPositionY() + 50)),
            engine::RotateBy::create(0.2f, 360.0f),
            engine::JumpTo::create(0.5f, Vec2(pile.binX * scaleX, pile.landY * scaleY), 10, 1)));
    }
    // Raising the front hides the pieces behind it and also records that this bin is filled, which
    // the next test reads for both bins.
    front->setLocalZOrder(kFilledBinDepth);
    const bool bothFilled =
        r.binAFront->getLocalZOrder() == kFilledBinDepth && r.binBFront->getLocalZOrder() == kFilledBinDepth;

    // The bin closes at 1.3 s, just after the pieces have landed at 1.2 s. If a pile is left,
    // HandIndication follows at 1.8 s.
    std::vector<FiniteTimeAction*> closing = {
        delay(1.3f), call([this] { DelaySound(1); }), call([this, pile] { changeTexture(pile.closeTexture); }),
        call([this, front] { DelayParticle(1, front, centreOf(front)); })};
    if (bothFilled) {
        // The shovel's stage follows; the touches stay off until it is armed.
        runAction(Sequence::create(closing));
        // Starts beside the closing sequence, so the next stage comes 0.7 s after the bin shuts
        // and its sparkle begins.
        runAction(Sequence::create(delay(2.0f), call([this] { ToolEntry(); })));
    } else {
        closing.push_back(delay(0.5f));
        closing.push_back(call([this] { HandIndication(); }));
        runAction(Sequence::create(closing));
    }
}

// The pile was let go before it reached the bin. Its opacity stays at 255, so once the pieces have
// slid back it can be opened again.
void RoadCleaning::releasePile(int type) {
    Road& r = road_;
    const bool three = type == 3;
    const Pile& pile = three ? kPile3 : kPile1;
    hideHint();
    (three ? r.pileZone3 : r.pileZone1)->setTag(kIdleTag);
    changeTexture(pile.closeTexture);
    auto& pieces = three ? r.type3 : r.type1;
    for (Sprite* piece : pieces) piece->runAction(MoveTo::create(0.5f, design(pile.point.x, pile.point.y)));
    runAction(Sequence::create(delay(0.5f), call([this] { HandIndication(); })));
}

// --- stage 2: the shovel -----------------------------------------------------------------------

void RoadCleaning::armShovel() {
    Road& r = road_;
    // secondCount is the number of holes finished. This function runs after every scoop, unload
    // and release of the stage, so each branch must hold on repeated calls.
    if (secondCount != 2) {
        r.shovel->setTag(kLiveTag);
        r.shovelHand->setVisible(true);
    }
    // The background's tag makes this run once only. While the second hole is dug secondCount is
    // still 1, and a second pass would clear activeHole in the middle of the work.
    if (secondCount == 1 && r.background->getTag() != kLiveTag) {
        // The first hole is done: the other one is free to dig.
        r.background->setTag(kLiveTag);
        // Only the other hole is unlocked. activeHole still names the hole just finished, so it
        // may be cleared only after these two tests.
        if (activeHole == 1) r.zones[1]->setTag(kIdleTag);
        if (activeHole == 2) r.zones[0]->setTag(kIdleTag);
        activeHole = 0;
    }
    // Touches stay off while the shovel leaves; the next stage starts 0.5 s after it has gone.
    if (secondCount == 2) {
        TouchStatus(false);
        toolHeld = 0;
        Sprite* front = r.cartFront;
        r.shovel->runAction(Sequence::create(MoveTo::create(0.5f, design(kShovelAway.x, kShovelAway.y)),
                                             call([this, front] { DelayParticle(1, front, sparkleOn(front)); }),
                                             delay(0.5f), call([this] { ToolEntry(); })));
    }
}

void RoadCleaning::takeShovel() {
    Road& r = road_;
    r.shovel->setTag(kIdleTag);
    r.shovelHand->setVisible(false);
    toolHeld = 1;
    // With a hole in progress the shovel carries a scoop, so the hint points to the cart.
    if (holeInProgress) showHint(720, 225);
    if (r.zones[0]->getOpacity() == 255) r.pointerHands[0]->setVisible(true);
    if (r.zones[1]->getOpacity() == 255) r.pointerHands[1]->setVisible(true);
}

// Two things can happen during a drag: an empty shovel reaching a free hole starts a dig, and a
// loaded one reaching the cart unloads. Either sets toolHeld to 0, so one move cannot trigger
// both.
void RoadCleaning::moveShovel() {
    Road& r = road_;
    engine::log("tag is %d", r.shovel->getTag());
    r.shovel->setPosition(touchPoint);
    for (int i = 0; i < 2 && toolHeld == 1; ++i) {
        Sprite* zone = r.zones[i];
        if (!meets(r.shovel, zone) || zone->getTag() == kLiveTag || zone->getOpacity() != 255) continue;
        // Locks both holes, so the one begun must be finished before the other can be started.
        // armShovel later frees the other.
        for (Sprite* z : r.zones) z->setTag(kLiveTag);
        r.shovel->setTag(kIdleTag);
        activeHole = i + 1;
        TouchStatus(false);
        r.shovel->setPosition(design(kShovelSpots[i].x, kShovelSpots[i].y));
        toolHeld = 0;
        holeInProgress = true;
        hidePointerHands();
        ShowelAction();
    }
    if (meets(r.shovel, r.pileZone3) && holeInProgress && toolHeld == 1) {
        r.shovel->setTag(kIdleTag);
        toolHeld = 0;
        TouchStatus(false);
        ShowelAction1();
    }
}

// Digs one scoop: the pit grows by 0.33 of minScale and the scoop appears on the blade at 0.2 s,
// as the shovel starts to swing back. The shovel is handed back after 0.8 s. Three scoops bring
// the pit to 0.99 of its full size.
void RoadCleaning::ShowelAction() {
    Road& r = road_;
    DelaySound(4);
    r.shovel->runAction(Sequence::create(RotateTo::create(0.2f, 20), RotateTo::create(0.2f, 0), delay(0.2f),
                                         delay(0.2f), call([this] { HandIndication(); })));
    Sprite* pit = r.holes[activeHole - 1].pit;
    pit->runAction(Sequence::create(delay(0.2f), ScaleTo::create(0.2f, pit->getScaleX() + 0.33f * minScale)));
    // A ScaleTo of no duration switches the scoop on at once, in step with the sound of the swing.
    r.scoop->runAction(Sequence::create(delay(0.2f), ScaleTo::create(0, 1)));
}

// Empties the shovel into the cart; stepCount counts the unloads of this hole. After the first and
// second the shovel returns and digs by itself, so the player only makes the trips to the cart.
// The third finishes the hole.
void RoadCleaning::ShowelAction1() {
    Road& r = road_;
    const int hole = activeHole;
    hideHint();
    ++stepCount;
    r.shovel->setPosition(hole == 1 ? design(732, 319) : design(805, 321));
    DelaySound(4);
    if (stepCount <= 2) {
        // Back to the hole, where the next scoop digs itself.
        const Vec2 spot = design(kShovelSpots[hole - 1].x, kShovelSpots[hole - 1].y);
        r.shovel->runAction(Sequence::create(RotateTo::create(0.2f, -20), RotateTo::create(0.2f, 0), delay(0.5f),
                                             MoveTo::create(0.5f, spot), call([this] { ShowelAction(); })));
    } else {
        engine::log("1 task done");
        ++secondCount;
        // The count starts again for the other hole. activeHole is left alone, because armShovel
        // still needs it to know which hole to free.
        stepCount = 0;
        r.zones[hole - 1]->setOpacity(kDoneOpacity);
        holeInProgress = false;
        r.shovel->runAction(Sequence::create(RotateTo::create(0.2f, -20), RotateTo::create(0.2f, 0), delay(1.0f),
                                             MoveTo::create(0.5f, design(kShovelHome.x, kShovelHome.y)),
                                             call([this] { HandIndication(); })));
    }
    r.scoop->runAction(Sequence::create(delay(0.2f), ScaleTo::create(0, 0)));
    Sprite* load = r.cartLoads[hole - 1];
    // Three unloads bring the load to 0.84. No minScale here, unlike for the pit: the load is a
    // child of the cart and shrinks with it.
    load->runAction(Sequence::create(delay(0.2f), ScaleTo::create(0.2f, load->getScaleX() + 0.28f)));
}

void RoadCleaning::releaseShovel() {
    hidePointerHands();
    hideHint();
    // A shovel dropped while a hole is in progress goes back to that hole, still loaded, and only
    // otherwise to its resting place.
    const Vec2 back = activeHole == 0 ? kShovelHome : kShovelSpots[activeHole - 1];
    road_.shovel->runAction(
        Sequence::create(MoveTo::create(0.5f, design(back.x, back.y)), call([this] { HandIndication(); })));
}

// --- stages 3 and 4: the soil cart and the coal cart ------------------------------------------

void RoadCleaning::CartAction() {
    Road& r = road_;
    ++stepCount;
    // One tap runs the whole pour, so the touches go off and the tag is cleared at once.
    // stepCount, raised just above, is now the number of the hole to fill.
    TouchStatus(false);
    r.cart->setTag(kIdleTag);
    if (stepCount == 1) {
        // The cart tilts for 0.5 s and stays tilted until 5.8 s, just after the stream stops at
        // 5.7 s. It then leaves on the left, so that CartFlip can mirror it out of sight and bring
        // it in from that side.
        r.cart->runAction(Sequence::create(
            Spawn::create(MoveTo::create(0.5f, atHole(1, 507, 317)), RotateTo::create(0.5f, -50)), delay(5.3f),
            Spawn::create(MoveTo::create(0.1f, atHole(1, 574, 177)), RotateTo::create(0.2f, 0)), delay(0.5f),
            MoveTo::create(0.5f, design(-574, 177)), call([this] { CartFlip(); })));
    } else {
        // At hole 2 the cart is mirrored, so it tilts the other way and leaves on the right.
        // ToolEntry then starts the next stage.
        r.cart->runAction(Sequence::create(
            Spawn::create(MoveTo::create(0.5f, atHole(2, 519, 453)), RotateTo::create(0.5f, 50)), delay(5.3f),
            Spawn::create(MoveTo::create(0.1f, atHole(2, 485, 299)), RotateTo::create(0.2f, 0)), delay(0.5f),
            MoveTo::create(0.5f, design(1253, 299)), call([this] { ToolEntry(); })));
    }
    pourFromCart(stepCount);
}

// Runs beside the cart's own movement, and these times must fit the 5.3 s it stays tilted. The
// heap is gone at 5.5 s, the layer is full at 5.6 s and the stream ends at 5.7 s. The toolStep
// decides between soil and coal, so both stages share this code.
void RoadCleaning::pourFromCart(int hole) {
    Road& r = road_;
    const bool soil = toolStep == 3;
    Sprite* layer = soil ? r.holes[hole - 1].soil : r.holes[hole - 1].coal;
    Sprite* heap = soil ? r.soilHeap : r.coalHeap;
    engine::ParticleSystemQuad* stream = soil ? r.soilStream : r.coalStream;
    layer->runAction(Sequence::create(delay(0.6f), ScaleTo::create(5.0f, minScale)));
    heap->runAction(Sequence::create(delay(0.6f), ScaleTo::create(4.9f, 0)));
    stream->runAction(Sequence::create(delay(0.7f), call([this] { DelaySound(5); }), engine::Show::create(),
                                       delay(5.0f), engine::Hide::create(), call([this] { DelaySound(99); }),
                                       call([this, layer] { DelayParticle(1, layer, sparkleOn(layer)); })));
}

// Prepares the cart for hole 2 while it is off the left edge. Flipping turns only a sprite's own
// picture, so each child is mirrored by hand: the heap moves from x 123 to 240, the stream from 38
// to 312 with its tilt and width reversed.
void RoadCleaning::CartFlip() {
    Road& r = road_;
    r.cart->setFlippedX(true);
    r.cartFront->setFlippedX(true);
    Sprite* heap = toolStep == 3 ? r.soilHeap : r.coalHeap;
    engine::ParticleSystemQuad* stream = toolStep == 3 ? r.soilStream : r.coalStream;
    heap->setFlippedX(true);
    // The first pour shrank the heap to nothing, so it is filled up again for the second.
    heap->setScale(1);
    heap->setPosition(Vec2(240, 159));
    stream->setScaleX(-0.75f);
    stream->setRotation(-50);
    stream->setPosition(Vec2(312, 168));
    r.cart->runAction(Sequence::create(MoveTo::create(0.7f, atHole(2, 485, 299)), call([this] { HandIndication(); })));
}

// --- stage 5: the tar machine ------------------------------------------------------------------

void RoadCleaning::takeTarMachine() {
    Road& r = road_;
    hideHint();
    toolHeld = 1;
    // Points only at holes without tar; their tags were set when pouring began.
    for (int i = 0; i < 2; ++i)
        if (r.holes[i].tar->getTag() != kLiveTag) r.pointerHands[i]->setVisible(true);
    r.tarMachine->setTexture("road_damar1.png");
}

void RoadCleaning::moveTarMachine() {
    Road& r = road_;
    r.tarMachine->setPosition(touchPoint);
    for (int i = 0; i < 2; ++i) {
        // The hole's tag is tested as well, so standing over a finished hole does nothing and a
        // second pour there is impossible.
        if (meets(r.tarMachine, r.zones[i]) && r.holes[i].tar->getTag() != kLiveTag) {
            pourTar(i + 1);
            return;
        }
    }
}

void RoadCleaning::pourTar(int hole) {
    Road& r = road_;
    Sprite* machine = r.tarMachine;
    Sprite* tar = r.holes[hole - 1].tar;
    // Marked as tarred when the pour begins, not when it ends, so no later move can choose the
    // same hole.
    tar->setTag(kLiveTag);
    toolHeld = 0;
    ++stepCount;
    TouchStatus(false);
    hidePointerHands();
    machine->setTag(kIdleTag);
    // The machine snaps to a fixed spot right of the hole, wherever the finger held it, so that
    // the stream meets the growing layer.
    machine->setPosition(hole == 1 ? atHole(1, 416, 361) : atHole(2, 867, 511));

    // The machine tilts for 0.5 s and holds for 5.1 s, so it straightens at 5.6 s, the moment the
    // tar layer reaches full size. The stream runs inside that time, from 0.5 to 5.5 s.
    std::vector<FiniteTimeAction*> pour = {RotateTo::create(0.5f, -50), delay(5.1f), RotateTo::create(0, 0),
                                           MoveTo::create(0.5f, design(kTarHome.x, kTarHome.y)), delay(0.5f)};
    if (stepCount == 1) {
        pour.push_back(call([this] { HandIndication(); }));
    } else {
        pour.push_back(MoveTo::create(0.5f, design(kTarAway.x, kTarAway.y)));
        pour.push_back(call([this] { ToolEntry(); }));
    }
    machine->runAction(Sequence::create(pour));
    // The first pour leaves a tenth of the tar visible in the tank, the second empties it.
    r.tarLevel->runAction(Sequence::create(delay(0.6f), ScaleTo::create(5.0f, stepCount == 1 ? 0.1f : 0.0f)));
    r.tarStream->runAction(Sequence::create(delay(0.5f), call([this] { DelaySound(3); }), engine::Show::create(),
                                            delay(5.0f), engine::Hide::create(), call([this] { DelaySound(99); })));
    tar->runAction(Sequence::create(delay(0.6f), ScaleTo::create(5.0f, minScale),
                                    call([this, tar] { DelayParticle(1, tar, sparkleOn(tar)); })));
}

// Reached only when no pour has begun. The tag is still live and stepCount unchanged, so after the
// slide home the machine can simply be taken again.
void RoadCleaning::releaseTarMachine() {
    hidePointerHands();
    road_.tarMachine->runAction(Sequence::create(MoveTo::create(0.5f, design(kTarHome.x, kTarHome.y)),
                                                 call([this] { changeTexture(4); }),
                                                 call([this] { HandIndication(); })));
}

// --- stage 6: the roller -----------------------------------------------------------------------

void RoadCleaning::takeRoller() {
    hideHint();
    toolHeld = 1;
    for (int i = 0; i < 2; ++i)
        if (road_.holes[i].tar->getOpacity() != 0) road_.pointerHands[i]->setVisible(true);
}

void RoadCleaning::roll() {
    Road& r = road_;
    r.roller->setPosition(touchPoint);
    // The probe sits below the roller's centre, so it is the lower part of the machine that has to
    // cross a hole.
    r.probe->setPosition(Vec2(r.roller->getPositionX(), r.roller->getPositionY() - 120 * scaleY));
    // A hole takes a step only while its tar is still visible and the cool-down on the background
    // is over. toolHeld is tested again each time round because flattening one hole ends the drag.
    for (int i = 0; i < 2 && toolHeld == 1; ++i)
        if (meets(r.probe, r.zones[i]) && r.holes[i].tar->getOpacity() >= 1 && idle(r.background)) rollStep(i + 1);
}

void RoadCleaning::rollStep(int hole) {
    Road& r = road_;
    Sprite* coal1 = r.holes[0].coal;
    // The tag keeps a second wheel animation from being stacked on the first at every step.
    // releaseRoller and flatten clear it when they stop the wheels.
    if (coal1->getTag() != kLiveTag) {
        coal1->setTag(kLiveTag);
        auto* wheels = engine::Animation::create({"road_rollar1.png", "road_rollar2.png", "road_rollar2.png"}, 0.1f);
        r.roller->runAction(engine::RepeatForever::create(engine::Animate::create(wheels)));
    }
    if (idle(coal1)) {
        // The roller's sound plays at most once in this time.
        coal1->runAction(delay(0.76f));
        DelaySound(6);
    }
    rolledHole = hole;
    hidePointerHands();
    // One rolling step per cool-down, however fast the finger moves.
    r.background->runAction(delay(0.5f));
    const Hole& h = r.holes[hole - 1];
    // Steps of 10 take the opacity from 255 to 5 in 25 steps; the 26th finds it below 6 and
    // flattens the hole instead of subtracting past zero. With 0.5 s between steps a hole needs at
    // least 12.5 s of rolling. The four layers start equal and fade together, so the tar speaks
    // for all.
    if (h.tar->getOpacity() >= 6) {
        for (Sprite* layer : {h.pit, h.soil, h.coal, h.tar}) layer->setOpacity(layer->getOpacity() - kRollFade);
        return;
    }
    flatten();
}

void RoadCleaning::flatten() {
    Road& r = road_;
    const Hole& h = r.holes[rolledHole - 1];
    for (Sprite* layer : {h.pit, h.soil, h.coal, h.tar}) layer->setOpacity(0);
    ++stepCount;
    toolHeld = 0;
    TouchStatus(false);
    DelaySound(99);
    r.roller->setTag(kIdleTag);
    r.holes[0].coal->setTag(kIdleTag);
    // The wheel loop never ends by itself, so it is stopped before the roller is given its way
    // home.
    r.roller->stopAllActions();
    const Vec2 sparkle = design(kSparklePoints[rolledHole - 1].x, kSparklePoints[rolledHole - 1].y);
    auto sparkleHere = call([this, sparkle] { DelayParticle(1, this, sparkle); });
    const Vec2 home = design(kRollerHome.x, kRollerHome.y);
    // The two counters are tested together, so each branch runs only once and only in order: first
    // hole, then second.
    if (stepCount == 1 && secondCount == 0) {
        secondCount = 1;
        r.roller->runAction(Sequence::create(sparkleHere, MoveTo::create(0.5f, home), call([this] { HandIndication(); })));
    } else if (stepCount == 2 && secondCount == 1) {
        secondCount = 2;
        beginCompletion();
        Sprite* bg = r.background;
        // The roller is home at 0.5 s, waits, and is off the road at 1.5 s. Only then does the
        // final particle effect play, and Next_Wait follows one second later.
        r.roller->runAction(Sequence::create(sparkleHere, MoveTo::create(0.5f, home), delay(0.5f),
                                             MoveTo::create(0.5f, design(kRollerAway.x, kRollerAway.y)),
                                             call([this, bg] { DelayParticle(3, bg, centreOf(bg)); }), delay(1.0f),
                                             call([this] { Next_Wait(3); })));
    }
}

// Leaves the hole half flat: the opacities keep the progress, and the next drag goes on from
// there. With the tag cleared, rollStep starts the wheels anew.
void RoadCleaning::releaseRoller() {
    Road& r = road_;
    hidePointerHands();
    r.holes[0].coal->setTag(kIdleTag);
    r.roller->stopAllActions();
    DelaySound(99);
    r.roller->runAction(Sequence::create(MoveTo::create(0.5f, design(kRollerHome.x, kRollerHome.y)),
                                         call([this] { HandIndication(); })));
}
