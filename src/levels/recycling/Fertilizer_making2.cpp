/*
 * Plays the field scene as a chain of seven steps. ToolEntry moves on to the next step and
 * setUpStep slides its tool in; touching the tool sets toolHeld, moving drags it, and reaching a
 * target does that step's work. HandIndication then invites another go, or ToolEntry follows once
 * the targets are done. The steps share stepCount and secondCount, so each has to begin with both
 * at zero. kReadyTag means ready to pick on a tool but finished on a plot or hole. Step 7 takes no
 * input and leads to the level-complete pop-up.
 */
#include "levels/recycling/Fertilizer_making2.h"

#include <cstdio>
#include <functional>
#include <new>
#include <utility>
#include <vector>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeTo.h"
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
#include "engine/input/Touch.h"
#include "engine/render/ParticleSystemQuad.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::MoveTo;
using engine::RotateTo;
using engine::ScaleTo;
using engine::Sequence;
using engine::Sprite;
using engine::Vec2;

namespace {

using F = Fertilizer_making2;

// --- plots and holes (design points) --------------------------------------------------------------

struct Plot {
    // The spotHand column does not follow the plots. Entry 0 serves the basket step, and entry k +
    // 1 belongs to hole k: entry 1 at (376, 450) stands above the first hole at (381, 376). The
    // hint column is where hand 0 goes during raking.
    Vec2 pile, zone, spotHand, hint;
};
constexpr Plot kPlotTable[F::kPlots] = {
    {{276, 359}, {265, 384}, {287, 476}, {262, 455}}, {{535, 359}, {514, 384}, {376, 450}, {512, 455}},
    {{727, 359}, {766, 384}, {675, 450}, {760, 455}}, {{276, 236}, {265, 245}, {278, 336}, {262, 319}},
    {{535, 236}, {514, 245}, {514, 336}, {512, 319}}, {{727, 236}, {766, 245}, {765, 336}, {760, 319}},
};
/// Every soil overlay holds its own plot in one picture; all share this centre.
constexpr Vec2 kSoilCentre{520, 280};

struct Hole {
    Vec2 hole, plant, mound, zone, splash;
    // These place a tool's anchor, not its blade. The shovels hang from an anchor at their top
    // edge, so the first shovelSpot has y 551 while its hole has 376.
    Vec2 shovelSpot, coverSpot, pressSpot;
    Vec2 seedSpot, waterSpot;  // shifted rule: x from the hole's shift, in minScale units
};
constexpr Hole kHoleTable[F::kHoles] = {
    {{381, 376}, {374, 360}, {240, 361}, {386, 388}, {384, 379}, {432, 551}, {155, 499}, {305, 479}, {525, 503}, {537, 548}},
    {{687, 376}, {676, 360}, {544, 361}, {688, 388}, {695, 379}, {732, 551}, {464, 499}, {606, 479}, {831, 503}, {825, 548}},
    {{273, 258}, {266, 237}, {175, 229}, {277, 266}, {278, 261}, {317, 426}, {98, 362}, {197, 363}, {412, 374}, {421, 430}},
    {{526, 258}, {517, 237}, {409, 229}, {529, 266}, {529, 261}, {569, 426}, {334, 362}, {452, 363}, {661, 374}, {684, 430}},
    {{786, 258}, {779, 237}, {664, 229}, {787, 266}, {790, 261}, {821, 426}, {588, 362}, {714, 363}, {919, 374}, {922, 430}},
};

// Leaves 1..3 and the flower, in the plant's own units.
constexpr Vec2 kLeaves[3] = {{11, 126}, {122, 80}, {88, 164}};
constexpr Vec2 kFlower{92, 166};

// The basket's seven waits (the seventh off-screen) and six pours.
constexpr Vec2 kBasketStops[7] = {{359, 441}, {629, 441}, {840, 441}, {359, 321}, {629, 321}, {840, 321}, {2929, 334}};
// Pour k uses entry k - 1 here and then goes on to kBasketStops[k], so there has to be one stop
// more than there are pours.
constexpr Vec2 kPourPoints[F::kPlots] = {{408, 461}, {651, 461}, {905, 461}, {408, 334}, {651, 334}, {905, 334}};

// --- tools ---------------------------------------------------------------------------------------------

struct Tool {
    // Both the place where the tool arrives and the place it returns to between uses.
    Vec2 entry;
    // Used when the player lets go of the tool before it reaches a target; arrivals take
    // kEntrySeconds instead.
    float returnSeconds;
    Vec2 exit;
    Vec2 handPoint;  // where the main hand bobs while the tool waits
};
/// Steps 1..6: basket, rake, shovel, seed bag, second shovel, watering can.
constexpr Tool kTools[6] = {
    {{702, 518}, 0.5f, {2929, 334}, {687, 642}}, {{553, 559}, 0.5f, {1577, 559}, {532, 617}},
    {{522, 627}, 0.7f, {1546, 627}, {515, 654}}, {{525, 525}, 0.7f, {1549, 525}, {523, 629}},
    {{520, 597}, 0.7f, {1544, 597}, {454, 665}}, {{525, 525}, 0.7f, {1549, 525}, {523, 629}},
};
constexpr float kEntrySeconds = 0.7f;

constexpr int kFrontDepth = 9;
constexpr int kToolDepth = 10;
constexpr int kZoneDepth = 45;
constexpr int kUnderDepth = -10;

// Effects and particles.
constexpr int kPourSound = 1;
constexpr int kRakeSound = 2;
constexpr int kDigSound = 3;
constexpr int kWaterSound = 4;
// Not one of the effects in skeletonParams: DelaySound gets this number wherever a pouring or
// raking sound has to fall silent.
constexpr int kStopSounds = 99;
constexpr int kSparkle = 1;
constexpr int kFullClean = 3;

/// The basket's fill after each pour.
constexpr float kFillPerPour = 0.14f;

// Returns the general action type, so a call fits into the action vectors below as well as into a
// Sequence written out in place.
engine::FiniteTimeAction* call(std::function<void()> fn) { return CallFunc::create(std::move(fn)); }

}  // namespace

// --- factory and skeleton values ---------------------------------------------------------------------

Fertilizer_making2::Fertilizer_making2() : LevelScene(skeletonParams()) {}

Fertilizer_making2* Fertilizer_making2::create() { return finishCreate(new (std::nothrow) Fertilizer_making2()); }

engine::Scene* Fertilizer_making2::createScene() { return sceneWith(create()); }

LevelSkeletonParams Fertilizer_making2::skeletonParams() {
    LevelSkeletonParams p;
    p.menuRowY = 695;
    p.homeSlideX = 168;
    p.soundSlideX = 268;
    p.menuDepth = 30;
    // The story was the compost scene's; this scene ends in the level-complete pop-up.
    p.storyIntroWait = 0;
    // Matches the Next_Wait(3) at the end of GrawPlants; if one changes, the other has to follow.
    p.levelCompleteWait = 3;
    p.nextSceneWait = 0;
    p.praiseClips = LevelSkeletonParams::ninePraiseClips();
    p.praiseModulus = 9;
    p.effects = {{kPourSound, "put_sugar.mp3", true, 0},
                 {kRakeSound, "scrubber.mp3", false, 0},
                 {kDigSound, "whoo_came.mp3", false, 4},
                 {kWaterSound, "pour1.mp3", true, 0}};
    p.soundStop99 = true;
    p.particles = {{kSparkle, "successSparkle_small.plist", 0, "particle.mp3", false, true},
                   {kFullClean, "full_clean.plist", 0, "particle.mp3", true, false}};
    p.handIndicationDelay = 0.15f;
    return p;
}

// A step without a tool, such as 7, gives null, and both setUpStep and returnTool test for it
// before they run an action.
engine::Sprite* Fertilizer_making2::toolOf(int step) const {
    switch (step) {
        case 1: return parts_.basket;
        case 2: return parts_.rake;
        case 3: return parts_.shovel;
        case 4: return parts_.seedBag;
        case 5: return parts_.coverShovel;
        case 6: return parts_.wateringCan;
        default: return nullptr;
    }
}

// Steps count from 1 and the table from 0; the check keeps step 0 or 7 from reading outside it.
engine::Vec2 Fertilizer_making2::entryPoint(int step) const {
    if (step < 1 || step > 6) return {};
    return design(kTools[step - 1].entry.x, kTools[step - 1].entry.y);
}

// --- set-up ----------------------------------------------------------------------------------------

engine::Sprite* Fertilizer_making2::addField(const char* file, float x, float y, float sx, float sy, int depth) {
    Sprite* s = Sprite::create(file);
    s->setPosition(design(x, y));
    s->setScale(sx, sy);
    addChild(s, depth);
    return s;
}

void Fertilizer_making2::buildLevel() {
    // A seed or water spot keeps its distance from its hole in minScale units.
    for (int k = 0; k < kHoles; ++k) {
        // With scaleX 1.2 and minScale 1, the first hole stands at 381 * 1.2 = 457.2 and its shift
        // is 76.2. Its seed spot lands at 76.2 + 525 = 601.2, still 144 units to the right of the
        // hole, so the tool's spout stays over it on a wide screen.
        holeShifts_[k] = (scaleX - minScale) * kHoleTable[k].hole.x;
        seedSpots_[k] = {holeShifts_[k] + kHoleTable[k].seedSpot.x * minScale, kHoleTable[k].seedSpot.y * scaleY};
        waterSpots_[k] = {holeShifts_[k] + kHoleTable[k].waterSpot.x * minScale, kHoleTable[k].waterSpot.y * scaleY};
    }
    addLayers();
    addMenuItem();
    addSprites();
    SoundChecking();
    // Nothing may be picked before the basket has slid in.
    TouchStatus(false);
    // Step 1 starts on the next frame.
    runAction(Sequence::create(call([this] { ToolEntry(); })));
}

// Added from back to front: the night sky comes after the sun and before the moon, so as it fades
// in it covers the one and not the other. The middle layer follows, in front of them all.
void Fertilizer_making2::addLayers() {
    parts_.backLayer = addField("farm_bg.png", 512, 384, scaleX, scaleY, 0);
    parts_.sun = addField("farm_sun.png", 861, 691, 0.8f * minScale, 0.8f * minScale, 0);
    // This spin runs for the whole scene beside the moves of DayNightAffect, so stopping all of
    // the sun's actions would end it too.
    parts_.sun->runAction(engine::RepeatForever::create(engine::RotateBy::create(3.0f, 360.0f)));
    parts_.nightSky = addField("farm_night_image.png", 512, 384, scaleX, scaleY, 0);
    parts_.nightSky->setOpacity(0);
    // Waits beyond the right edge, at the same point to which DayNightAffect returns it after each
    // night.
    parts_.moon = addField("farm_moon.png", 1145, 688, minScale, minScale, 0);
    parts_.middleLayer = addField("farm_bg2.png", 512, 384, scaleX, scaleY, 0);
    parts_.frontLayer = addField("farm_bg1.png", 512, 384, scaleX, scaleY, kFrontDepth);
}

void Fertilizer_making2::addSprites() {
    addPlotsAndPiles();
    addHolesAndPlants();
    addTools();
    addZonesAndHands();
}

void Fertilizer_making2::addPlotsAndPiles() {
    for (int k = 0; k < kPlots; ++k) {
        const Plot& plot = kPlotTable[k];
        parts_.piles[k] = addField("farm_fertilizer.png", plot.pile.x, plot.pile.y, scaleX, scaleY, 0);
        // Zero opacity is the untouched state: a pour fades the pile in, and raking raises the
        // soil below step by step.
        parts_.piles[k]->setOpacity(0);
        char file[32];
        std::snprintf(file, sizeof file, "farm_soil%d.png", k + 1);
        parts_.soil[k] = addField(file, kSoilCentre.x, kSoilCentre.y, scaleX, scaleY, 0);
        parts_.soil[k]->setOpacity(0);
    }

    Sprite* basket = addField("farm_basket1.png", 1726, 518, minScale, minScale, kToolDepth);
    parts_.basket = basket;
    const Vec2 mid = centreOf(basket);
    parts_.fill = Sprite::create("farm_basket_fertilizer.png");
    // Added before the basket's front, so the compost shows between the back picture and the front
    // one.
    parts_.fill->setPosition(mid + Vec2(0, 15));
    basket->addChild(parts_.fill);
    parts_.basketFront = Sprite::create("farm_basket.png");
    parts_.basketFront->setPosition(mid);
    basket->addChild(parts_.basketFront);

    parts_.pourStream = engine::ParticleSystemQuad::create("pourCoffee.plist");
    parts_.pourStream->setPosition(Vec2(34, 130));
    // The basket tilts by -50 degrees to pour, and the stream turns with it as a descendant; +50
    // cancels that, so the stream keeps its own direction.
    parts_.pourStream->setRotation(50);
    parts_.pourStream->setScale(0.75f, 0.35f);
    parts_.pourStream->setVisible(false);
    parts_.pourStream->setTexture("soil_dot.png");
    parts_.basketFront->addChild(parts_.pourStream);
    parts_.basketHand = Sprite::create("Indication_Hand.png");
    parts_.basketHand->setPosition(centreOf(parts_.basketFront));
    parts_.basketHand->setScale(0);
    parts_.basketHand->setVisible(false);
    parts_.basketFront->addChild(parts_.basketHand);

    parts_.rake = addField("farm_rake.png", 1726, 518, minScale, minScale, kToolDepth);
    // Below the back layer, never seen: the part of the rake that works the soil.
    parts_.rakeProbe = addField("farm_rake_dummy.png", 1726, 518, minScale, minScale, -1);
}

void Fertilizer_making2::addHolesAndPlants() {
    for (int k = 0; k < kHoles; ++k) {
        const Hole& h = kHoleTable[k];
        parts_.holes[k] = addField("farm_hole1.png", h.hole.x, h.hole.y, scaleX, scaleY, 0);
        parts_.holes[k]->setVisible(false);
        parts_.coveredHoles[k] = addField("farm_hole1_1.png", h.hole.x, h.hole.y, scaleX, scaleY, 0);
        parts_.coveredHoles[k]->setVisible(false);

        // A plant grows up from its foot.
        Sprite* plant = addField("farm_plant.png", h.plant.x, h.plant.y, scaleX, 0, 0);
        // Makes the foot the fixed point. The plant was added with a y scale of 0, so it cannot be
        // seen yet, and when that scale grows it rises from the ground instead of spreading both
        // ways.
        plant->setAnchorPoint(Vec2(0.5f, 0.0f));
        for (int j = 0; j < 3; ++j) {
            char file[32];
            std::snprintf(file, sizeof file, "farm_leaf%d.png", j + 1);
            Sprite* leaf = Sprite::create(file);
            leaf->setPosition(kLeaves[j]);
            // Relative to the plant: while the plant has no height its leaves would be flat too,
            // so they open only after it has grown.
            leaf->setScale(0);
            plant->addChild(leaf);
            parts_.leaves[k][j] = leaf;
        }
        parts_.flowers[k] = Sprite::create("farm_flover.png");
        parts_.flowers[k]->setPosition(kFlower);
        parts_.flowers[k]->setScale(0);
        plant->addChild(parts_.flowers[k]);
        parts_.plants[k] = plant;

        // Scale 0 means no heap. Digging raises it in three stages to 0.9, and covering takes it
        // back to 0.
        parts_.mounds[k] = addField("farm_hole_soil.png", h.mound.x, h.mound.y, 0, 0, 0);
    }
}

void Fertilizer_making2::addTools() {
    auto bladeSoil = [](Sprite* shovel, const Vec2& at) {
        Sprite* soil = Sprite::create("farm_hole_soil.png");
        soil->setPosition(at);
        soil->setScale(0.3f);
        soil->setVisible(false);
        shovel->addChild(soil);
        return soil;
    };
    parts_.shovel = addField("farm_showel.png", 1546, 627, minScale, minScale, kToolDepth);
    // The anchor is near the handle at the top edge, so the shovel hangs below the finger and its
    // blade swings when it rotates.
    parts_.shovel->setAnchorPoint(Vec2(0.3f, 1.0f));
    parts_.shovelSoil = bladeSoil(parts_.shovel, Vec2(19, 15));
    parts_.coverShovel = addField("farm_showel1.png", 1546, 627, minScale, minScale, kToolDepth);
    parts_.coverShovel->setAnchorPoint(Vec2(0.3f, 1.0f));
    // Covering starts by turning from this angle to 0, and the pressing ends by restoring 30, so
    // each hole begins from the same pose.
    parts_.coverShovel->setRotation(30);
    parts_.coverShovelSoil = bladeSoil(parts_.coverShovel, Vec2(140, 17));

    auto stream = [](Sprite* tool, const char* file, const Vec2& at) {
        engine::ParticleSystemQuad* p = engine::ParticleSystemQuad::create(file);
        p->setPosition(at);
        p->setScale(0.8f);
        // Cancels the -50 degree tilt that sow gives the tool, as with the basket's stream.
        p->setRotation(50);
        p->setVisible(false);
        tool->addChild(p);
        return p;
    };
    parts_.seedBag = addField("farm_seed.png", 1549, 525, minScale, minScale, kToolDepth);
    parts_.seedStream = stream(parts_.seedBag, "corn_dot.plist", Vec2(24, 126));
    parts_.seedStream->setTexture("seed.png");
    parts_.wateringCan = addField("farm_watering_can.png", 1549, 525, minScale, minScale, kToolDepth);
    parts_.waterStream = stream(parts_.wateringCan, "waterFunnel.plist", Vec2(20, 104));

    parts_.sign = addField("farm_text.png", 504, -150, minScale, minScale, 0);
}

void Fertilizer_making2::addZonesAndHands() {
    // Only the box of this sprite matters, to dropBasket; its depth keeps it beneath the field.
    parts_.basketZone = addField("web_close.png", 311, 373, minScale, minScale, kUnderDepth);
    for (int k = 0; k < kPlots; ++k) {
        // The zones start over the six plots for the rake. From step 3 on, the first five are
        // moved onto the holes and serve all the hole steps.
        parts_.plotZones[k] =
            addField("web_close.png", kPlotTable[k].zone.x, kPlotTable[k].zone.y, minScale, minScale, kZoneDepth);
        parts_.plotZones[k]->setVisible(false);
    }
    parts_.mainHand = addField("Indication_Hand.png", 687, 642, minScale, minScale, kToolDepth);
    parts_.mainHand->setRotation(180);
    parts_.mainHand->setVisible(false);
    for (int k = 0; k < kPlots; ++k) {
        Sprite* hand = addField("Indication_Hand.png", kPlotTable[k].spotHand.x, kPlotTable[k].spotHand.y, minScale,
                                minScale, kZoneDepth);
        hand->setRotation(210);
        hand->setVisible(false);
        // The hands bob from the start even while hidden, so showing one takes a single
        // setVisible. Hand 0 differs later on: its bob is stopped by the basket and rake steps and
        // started again for the rake.
        bob(hand);
        parts_.spotHands[k] = hand;
    }
}

void Fertilizer_making2::bob(engine::Sprite* hand) {
    // The current position becomes the resting point. Calling this on a hand that is already
    // bobbing would take a point in mid-move and run two loops at once, so the old loop has to be
    // stopped first.
    const Vec2 at = hand->getPosition();
    hand->runAction(engine::RepeatForever::create(Sequence::create(
        MoveTo::create(0.7f, Vec2(at.x, at.y + 20 * scaleY)), MoveTo::create(0.7f, at))));
}

// --- the step pattern ----------------------------------------------------------------------------------

void Fertilizer_making2::zonesToHoles() {
    // The sixth zone stays on its plot; the hole steps look at the first kHoles zones only.
    for (int k = 0; k < kHoles; ++k) parts_.plotZones[k]->setPosition(design(kHoleTable[k].zone.x, kHoleTable[k].zone.y));
}

void Fertilizer_making2::showHoles(const char* texture) {
    for (Sprite* hole : parts_.holes) {
        hole->setTexture(texture);
        hole->setVisible(true);
    }
}

void Fertilizer_making2::setUpStep(int step) {
    // Each step re-applies how the steps before it left the field.
    switch (step) {
        case 2:
            for (Sprite* pile : parts_.piles) pile->setOpacity(255);
            break;
        case 3:
            for (Sprite* soil : parts_.soil) soil->setOpacity(255);
            zonesToHoles();
            break;
        case 4:
            zonesToHoles();
            showHoles("farm_hole3.png");
            break;
        case 5:
            for (Sprite* soil : parts_.soil) soil->setOpacity(255);
            showHoles("farm_hole3.png");
            // The size at which dig leaves a finished heap, and from which covering shrinks it.
            for (Sprite* mound : parts_.mounds) mound->setScale(0.9f * scaleX, 0.9f * scaleY);
            zonesToHoles();
            break;
        case 6:
            zonesToHoles();
            // Sowing has marked these zones as finished. Without a new tag holeUnder would reject
            // them all and the watering can would find nothing to water.
            for (int k = 0; k < kHoles; ++k) parts_.plotZones[k]->setTag(kParkedTag);
            break;
        case 7:
            // No input from here to the level-complete pop-up.
            beginCompletion();
            // DayNightAffect tells night from day by secondCount, so its count must start from 0
            // here.
            scheduleOnce([this](float) { DayNightAffect(); }, 1.0f, "DayNightAffect");
            return;
        default: break;
    }
    Sprite* tool = toolOf(step);
    if (!tool) return;
    tool->runAction(Sequence::create(MoveTo::create(kEntrySeconds, entryPoint(step)), call([this] { HandIndication(); })));
    // Together with the tool's box this tag is all that pickTool checks; it does not ask whether
    // the entry move has ended.
    tool->setTag(kReadyTag);
}

void Fertilizer_making2::showStepHint(int step) {
    if (step < 1 || step > 6) return;
    const Vec2 at = design(kTools[step - 1].handPoint.x, kTools[step - 1].handPoint.y);
    // Has to come before bob, which takes the hand's position as its resting point.
    parts_.mainHand->setPosition(at);
    parts_.mainHand->setVisible(true);
    bob(parts_.mainHand);
}

// --- touches -------------------------------------------------------------------------------------------

void Fertilizer_making2::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (!readTouch(touches)) return;
    pickTool();
}

void Fertilizer_making2::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
    // Work on a hole, parking the basket and raking the last plot set toolHeld to 0, so the rest
    // of the same drag ends here and cannot pull the tool out of its animation.
    if (!readTouch(touches) || toolHeld != 1) return;
    switch (toolStep) {
        case 1: dropBasket(); break;
        case 2: rake(); break;
        case 3:
            parts_.shovel->setPosition(touchPoint);
            // Holes are numbered from 1 here and 0 means none, so the result is both the test and
            // the argument. The hole sprites' own tags record which are dug.
            if (const int k = holeUnder(parts_.shovel, parts_.holes)) dig(k);
            break;
        case 4:
            parts_.seedBag->setPosition(touchPoint);
            // The hole sprites still carry the finished tag from digging, so sowing keeps its
            // record on the zones instead.
            if (const int k = holeUnder(parts_.seedBag, {parts_.plotZones[0], parts_.plotZones[1], parts_.plotZones[2],
                                                         parts_.plotZones[3], parts_.plotZones[4]}))
                sow(k, false);
            break;
        case 5:
            parts_.coverShovel->setPosition(touchPoint);
            if (const int k = holeUnder(parts_.coverShovel, parts_.coveredHoles)) cover(k);
            break;
        case 6:
            parts_.wateringCan->setPosition(touchPoint);
            // Uses the zones as the record again, which works because setUpStep cleared their tags
            // for this step.
            if (const int k = holeUnder(parts_.wateringCan, {parts_.plotZones[0], parts_.plotZones[1],
                                                             parts_.plotZones[2], parts_.plotZones[3],
                                                             parts_.plotZones[4]}))
                sow(k, true);
            break;
        default: break;
    }
}

void Fertilizer_making2::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (!readTouch(touches)) return;
    const Vec2 inShovel = parts_.coverShovel->convertToNodeSpace(touches.front()->getLocation());
    engine::log("Move: X= %f  and  Y=%f", touchPoint.x, touchPoint.y);
    engine::log("temploc loc: X= %f  and  Y=%f", inShovel.x, inShovel.y);
    // If the tool has reached its target, toolHeld is already 0 and its own animation brings it
    // home. This handles a tool let go too early.
    if (toolHeld == 1) returnTool();
}

void Fertilizer_making2::pickTool() {
    auto picked = [this] {
        toolHeld = 1;
        parts_.mainHand->setVisible(false);
        parts_.mainHand->stopAllActions();
    };
    // The basket ends the method whatever its tag, because it has two uses: a ready one is
    // dragged, a parked one is tapped to pour. Its last stop is off-screen, so later taps get
    // through to the other tools.
    if (parts_.basket->getBoundingBox().containsPoint(touchPoint)) {
        click();
        if (parts_.basket->getTag() == kReadyTag) {
            picked();
            parts_.spotHands[0]->setVisible(true);
        } else if (parts_.basket->getTag() == kParkedTag) {
            parts_.basketHand->stopAllActions();
            parts_.basketHand->setVisible(false);
            // toolHeld is left at 0, so moving the finger after the tap does not drag the parked
            // basket.
            BasketAction();
        }
        return;
    }
    auto ready = [this](const Sprite* tool) {
        return tool->getTag() == kReadyTag && tool->getBoundingBox().containsPoint(touchPoint);
    };
    if (ready(parts_.rake)) {
        click();
        picked();
        Sprite* hand = parts_.spotHands[0];
        hand->setVisible(true);
        // Stopped before it is moved: a bob still running would pull the hand back to its old
        // place.
        hand->stopAllActions();
        // Points at the first plot not yet raked. With plots 0 and 1 finished, the hand goes to
        // entry 2 at (760, 455).
        for (int k = 0; k < kPlots; ++k) {
            if (parts_.soil[k]->getTag() == kReadyTag) continue;
            hand->setPosition(design(kPlotTable[k].hint.x, kPlotTable[k].hint.y));
            break;
        }
        bob(hand);
    } else if (ready(parts_.shovel)) {
        click();
        picked();
        hintHoles(parts_.holes);
    } else if (ready(parts_.seedBag)) {
        click();
        picked();
        hintHoles({parts_.plotZones[0], parts_.plotZones[1], parts_.plotZones[2], parts_.plotZones[3],
                   parts_.plotZones[4]});
    } else if (ready(parts_.coverShovel)) {
        click();
        picked();
        hintHoles(parts_.coveredHoles);
    } else if (ready(parts_.wateringCan)) {
        click();
        picked();
        hintHoles({parts_.plotZones[0], parts_.plotZones[1], parts_.plotZones[2], parts_.plotZones[3],
                   parts_.plotZones[4]});
    }
}

// Hand k + 1 goes with hole k, since hand 0 is kept for the basket and the rake. A mark with the
// ready tag is finished and gets no hand, so the hints grow fewer as the step goes on.
void Fertilizer_making2::hintHoles(const std::array<engine::Sprite*, kHoles>& marks) {
    for (int k = 0; k < kHoles; ++k)
        if (marks[k]->getTag() != kReadyTag) parts_.spotHands[k + 1]->setVisible(true);
}

void Fertilizer_making2::returnTool() {
    // Off while the tool travels, so it cannot be taken again before HandIndication follows on
    // arrival.
    TouchStatus(false);
    toolHeld = 0;
    if (toolStep == 1 || toolStep == 2) {
        parts_.spotHands[0]->setVisible(false);
        if (toolStep == 2) {
            // Only the rake needs this, because picking it up starts a new bob. Picking up the
            // basket merely shows the hand, so its loop has to keep running.
            parts_.spotHands[0]->stopAllActions();
            DelaySound(kStopSounds);
            parts_.rake->setTexture("farm_rake.png");
        }
    } else {
        for (int k = 1; k < kPlots; ++k) parts_.spotHands[k]->setVisible(false);
    }
    Sprite* tool = toolOf(toolStep);
    if (!tool) return;
    tool->runAction(Sequence::create(MoveTo::create(kTools[toolStep - 1].returnSeconds, entryPoint(toolStep)),
                                     call([this] { HandIndication(); })));
}

// --- step 1: the basket ----------------------------------------------------------------------------------

void Fertilizer_making2::dropBasket() {
    Sprite* basket = parts_.basket;
    basket->setPosition(touchPoint);
    if (!basket->getBoundingBox().intersectsRect(parts_.basketZone->getBoundingBox()) || basket->getTag() != kReadyTag)
        return;
    // The tag turns later touches from dragging into pouring, and also makes the test above fail
    // from now on, so the basket parks once.
    basket->setTag(kParkedTag);
    parts_.spotHands[0]->stopAllActions();
    TouchStatus(false);
    toolHeld = 0;
    parts_.spotHands[0]->setVisible(false);
    basket->setPosition(design(kBasketStops[0].x, kBasketStops[0].y));
    pulseBasketHand();
    // The first tap may come 0.3 s after the drop (later ones 0.4 s after each pour).
    parts_.basketHand->runAction(
        Sequence::create(DelayTime::create(0.3f), call([this] { TouchStatus(true); })));
}

// One round takes 1.3 s. Show and Hide are part of the loop, so stopping it may leave the hand in
// view; pickTool therefore hides it as well.
void Fertilizer_making2::pulseBasketHand() {
    parts_.basketHand->runAction(engine::RepeatForever::create(
        Sequence::create(engine::Show::create(), ScaleTo::create(0.3f, 1.1f), ScaleTo::create(0.3f, 1.0f),
                         engine::Hide::create(), DelayTime::create(0.7f))));
}

void Fertilizer_making2::BasketAction() {
    // k is the number of this pour, counted from 1. The first tap pours at kPourPoints[0], fades
    // in piles[0] and moves on to kBasketStops[1]; the sixth moves on to stop 6, off-screen.
    const int k = ++stepCount;
    if (k < 1 || k > kPlots) return;
    TouchStatus(false);
    // The basket tilts for 0.5 s, holds for 3.2 s, straightens for 0.5 s and travels for 1 s, 5.2
    // s in all. The stream, the pile and the fill run from 0.6 s to 3.6 s, inside the tilt, which
    // ends at 3.7 s. If one of these times changes, the others have to follow.
    parts_.basket->runAction(Sequence::create(
        engine::Spawn::create(MoveTo::create(0.5f, design(kPourPoints[k - 1].x, kPourPoints[k - 1].y)),
                              RotateTo::create(0.5f, -50)),
        DelayTime::create(3.2f), RotateTo::create(0.5f, 0), MoveTo::create(1.0f, design(kBasketStops[k].x, kBasketStops[k].y)),
        call([this] { BasketMove(); })));
    parts_.pourStream->runAction(Sequence::create(DelayTime::create(0.6f), engine::Show::create(),
                                                  call([this] { DelaySound(kPourSound); }), DelayTime::create(3.0f),
                                                  engine::Hide::create(), call([this] { DelaySound(kStopSounds); })));
    Sprite* pile = parts_.piles[k - 1];
    pile->runAction(Sequence::create(DelayTime::create(0.6f), engine::FadeTo::create(3.0f, 255),
                                     call([this, pile] { DelayParticle(kSparkle, pile, centreOf(pile)); })));
    // Six pours take 6 * 0.14 = 0.84 off the starting scale of 1, so the fill ends near 0.16 and
    // never turns negative. Reading the current scale works because the pour before has ended by
    // then.
    parts_.fill->runAction(Sequence::create(DelayTime::create(0.6f),
                                            ScaleTo::create(3.0f, parts_.fill->getScale() - kFillPerPour)));
}

void Fertilizer_making2::BasketMove() {
    // The sixth pour has raised stepCount to 6, and the basket is already off-screen.
    if (stepCount > 5) {
        runAction(Sequence::create(DelayTime::create(0.5f), call([this] { ToolEntry(); })));
        return;
    }
    pulseBasketHand();
    runAction(Sequence::create(DelayTime::create(0.4f), call([this] { TouchStatus(true); })));
}

// --- step 2: the rake --------------------------------------------------------------------------------------

void Fertilizer_making2::rake() {
    parts_.rake->setPosition(touchPoint);
    // The probe sits 80 units left of the finger and 70 below it, so the soil changes under the
    // working end of the rake and not under the finger.
    parts_.rakeProbe->setPosition(Vec2(touchPoint.x - 80 * scaleX, touchPoint.y - 70 * scaleY));
    const engine::Rect probe = parts_.rakeProbe->getBoundingBox();
    // One move may work two plots at once.
    for (int k = 0; k < kPlots; ++k) {
        Sprite* soil = parts_.soil[k];
        if (!probe.intersectsRect(parts_.plotZones[k]->getBoundingBox()) || soil->getOpacity() >= 255) continue;
        parts_.spotHands[0]->stopAllActions();
        parts_.spotHands[0]->setVisible(false);
        // The opacity climbs from 0 to 255, and 255 has to be a multiple of kRakeStep. Otherwise
        // the cast would wrap round, as 250 + 50 gives 44, and the finish test below would be
        // missed.
        soil->setOpacity(static_cast<uint8_t>(soil->getOpacity() + kRakeStep));
        parts_.rake->setTexture("farm_rake1.png");
        // The probe's only action is this empty delay, so it works as a timer: the sound restarts
        // no sooner than kRakeSoundSeconds after its last start, however many move events arrive.
        if (parts_.rakeProbe->getNumberOfRunningActions() == 0) {
            DelaySound(kRakeSound);
            parts_.rakeProbe->runAction(DelayTime::create(kRakeSoundSeconds));
        }
        if (soil->getOpacity() < 255) continue;
        // pickTool reads this tag to find the next plot to hint at; the full opacity keeps the
        // plot out of later moves.
        soil->setTag(kReadyTag);
        ++stepCount;
        const Vec2 at = parts_.plotZones[k]->getPosition();
        runAction(Sequence::create(DelayTime::create(0.6f), call([this, at] { DelayParticle(kSparkle, this, at); })));
        if (stepCount == kPlots) {
            toolHeld = 0;
            DelaySound(kStopSounds);
            TouchStatus(false);
            parts_.rake->setTexture("farm_rake.png");
            // The way out takes 1.5 s, so the last plot's sparkle, due after 0.6 s, starts before
            // the next step does.
            parts_.rake->runAction(Sequence::create(MoveTo::create(0.5f, design(kTools[1].exit.x, kTools[1].exit.y)),
                                                    DelayTime::create(1.0f), call([this] { ToolEntry(); })));
        }
    }
}

// --- steps 3 to 6: the holes ---------------------------------------------------------------------------------

int Fertilizer_making2::holeUnder(const engine::Sprite* tool, const std::array<engine::Sprite*, kHoles>& marks) const {
    // One hole per move event: a tool over two zones takes the first only.
    const engine::Rect box = tool->getBoundingBox();
    for (int k = 0; k < kHoles; ++k)
        if (parts_.plotZones[k]->getBoundingBox().intersectsRect(box) && marks[k]->getTag() != kReadyTag) return k + 1;
    return 0;
}

void Fertilizer_making2::dig(int k) {
    toolHeld = 0;
    TouchStatus(false);
    parts_.holes[k - 1]->setTag(kReadyTag);
    // DelayTask gets only a step number, so the strokes below find their hole through this field.
    // It has to be set before they run.
    activeHole = k;
    for (int j = 1; j < kPlots; ++j) parts_.spotHands[j]->setVisible(false);

    Sprite* shovel = parts_.shovel;
    shovel->setPosition(design(kHoleTable[k - 1].shovelSpot.x, kHoleTable[k - 1].shovelSpot.y));
    // A function and not a stored action, because each place in the sequence needs an action of
    // its own.
    auto stroke = [this] { return Sequence::create(call([this] { DelaySound(kDigSound); }), call([this] { DelayTask(2); })); };
    // The strokes fall at 0.5, 1.5 and 2.5 s, and each calls DelayTask(2), which draws the hole
    // one stage deeper.
    shovel->runAction(Sequence::create(RotateTo::create(0.5f, 30), stroke(), RotateTo::create(0.5f, 0),
                                       RotateTo::create(0.5f, 20), stroke(), RotateTo::create(0.5f, 0),
                                       RotateTo::create(0.5f, 20), stroke(), RotateTo::create(0.5f, 0)));
    std::vector<engine::FiniteTimeAction*> soil;
    // A round lasts 0.8 s, so the soil on the blade shows from 0.5, 1.3 and 2.1 s, for 0.3 s each
    // time. The heap below grows in the same three spans, to 0.3, 0.6 and 0.9 of full size.
    for (int i = 0; i < 3; ++i) {
        soil.push_back(DelayTime::create(0.5f));
        soil.push_back(engine::Show::create());
        soil.push_back(DelayTime::create(0.3f));
        soil.push_back(engine::Hide::create());
    }
    parts_.shovelSoil->runAction(Sequence::create(soil));
    std::vector<engine::FiniteTimeAction*> heap;
    for (float s : {0.3f, 0.6f, 0.9f}) {
        heap.push_back(DelayTime::create(0.5f));
        heap.push_back(ScaleTo::create(0.3f, s * scaleX, s * scaleY));
    }
    parts_.mounds[k - 1]->runAction(Sequence::create(heap));
}

void Fertilizer_making2::sow(int k, bool water) {
    toolHeld = 0;
    TouchStatus(false);
    parts_.plotZones[k - 1]->setTag(kReadyTag);
    for (int j = 1; j < kPlots; ++j) parts_.spotHands[j]->setVisible(false);
    // Here stepCount counts whole holes. Digging and covering use it for strokes and count their
    // holes in secondCount.
    const bool last = ++stepCount == kHoles;

    Sprite* tool = water ? parts_.wateringCan : parts_.seedBag;
    const Vec2 entry = entryPoint(water ? 6 : 4);
    // The tool is tilted from 0.5 s to 3.7 s and is back at its entry point at 4.2 s. The stream
    // below runs from 0.6 s to 3.6 s, so it stops before the tool turns upright.
    std::vector<engine::FiniteTimeAction*> moves = {
        MoveTo::create(0.0f, water ? waterSpot(k) : seedSpot(k)), RotateTo::create(0.5f, -50), DelayTime::create(3.2f),
        RotateTo::create(0.0f, 0), MoveTo::create(0.5f, entry)};
    // After the fifth hole the tool waits 0.5 s, leaves in another 0.5 s, and only then calls for
    // the next step, 5.2 s after it reached the hole.
    if (last) {
        const Tool& t = kTools[water ? 5 : 3];
        moves.push_back(DelayTime::create(0.5f));
        moves.push_back(MoveTo::create(0.5f, design(t.exit.x, t.exit.y)));
        moves.push_back(call([this] { ToolEntry(); }));
    } else {
        moves.push_back(call([this] { HandIndication(); }));
    }
    tool->runAction(Sequence::create(moves));

    engine::ParticleSystemQuad* stream = water ? parts_.waterStream : parts_.seedStream;
    Sprite* hole = parts_.holes[k - 1];
    stream->runAction(Sequence::create(
        DelayTime::create(0.6f), engine::Show::create(), call([this, water] { DelaySound(water ? kWaterSound : kPourSound); }),
        DelayTime::create(3.0f), engine::Hide::create(), call([this] { DelaySound(kStopSounds); }),
        call([this, hole] { DelayParticle(kSparkle, hole, centreOf(hole)); })));
}

void Fertilizer_making2::cover(int k) {
    toolHeld = 0;
    TouchStatus(false);
    parts_.coveredHoles[k - 1]->setTag(kReadyTag);
    activeHole = k;
    for (int j = 1; j < kPlots; ++j) parts_.spotHands[j]->setVisible(false);

    Sprite* shovel = parts_.coverShovel;
    shovel->setPosition(design(kHoleTable[k - 1].coverSpot.x, kHoleTable[k - 1].coverSpot.y));
    auto stroke = [this] { return Sequence::create(call([this] { DelaySound(kDigSound); }), call([this] { DelayTask(5); })); };
    // The shovel starts at 30 degrees, so the strokes fall at 0.5 s and 2.0 s. The second
    // DelayTask(5) starts the pressing while the last 0.5 s turn, which holds the angle at 0, is
    // still running.
    shovel->runAction(Sequence::create(RotateTo::create(0.5f, 0), stroke(), RotateTo::create(0.5f, 30),
                                       DelayTime::create(0.5f), RotateTo::create(0.5f, 0), stroke(),
                                       RotateTo::create(0.5f, 0)));
    // Soil shows on the blade from 0.5 to 1.0 s and from 1.5 to 1.8 s, so the blade is empty
    // before the second stroke lands at 2.0 s.
    parts_.coverShovelSoil->runAction(Sequence::create(DelayTime::create(0.5f), engine::Show::create(),
                                                       DelayTime::create(0.5f), engine::Hide::create(),
                                                       DelayTime::create(0.5f), engine::Show::create(),
                                                       DelayTime::create(0.3f), engine::Hide::create()));
}

void Fertilizer_making2::changeTexture(int n) {
    // Other numbers do nothing. With 1 the open hole goes back to its first picture, in the middle
    // of the pressing, while the covered picture over it shrinks.
    if (n == 1 && activeHole >= 1 && activeHole <= kHoles) parts_.holes[activeHole - 1]->setTexture("farm_hole1.png");
}

// --- numbered steps ------------------------------------------------------------------------------------------

void Fertilizer_making2::DelayTask(int n) {
    const int k = activeHole;
    // Handled before the hole check because a change between day and night does not concern a
    // hole.
    if (n == 3) {
        // The end of a change between day and night.
        if (secondCount > 3) {
            // By now two nights and two days have passed. The sign rises from below the screen,
            // stays for 2 s and sinks again while the leaves begin to open.
            parts_.sign->runAction(Sequence::create(MoveTo::create(0.5f, design(504, 96)), DelayTime::create(2.0f),
                                                    MoveTo::create(0.5f, design(504, -150))));
            scheduleOnce([this](float) { GrawPlants(); }, 1.0f, "GrawPlants");
            return;
        }
        // After the first night the plants grow from no height to full size, well before the
        // leaves and flowers, which are their children, open after the second.
        if (secondCount == 2)
            for (Sprite* plant : parts_.plants) plant->runAction(ScaleTo::create(3.0f, scaleX, scaleY));
        scheduleOnce([this](float) { DayNightAffect(); }, 1.0f, "DayNightAffect");
        return;
    }
    // activeHole counts from 1, so this keeps the k - 1 lookups below inside the tables.
    if (k < 1 || k > kHoles) return;
    Sprite* hole = parts_.holes[k - 1];
    switch (n) {
        case 2: {
            // One digging stroke; the third finishes the hole.
            ++stepCount;
            if (stepCount == 1) {
                hole->setVisible(true);
            } else if (stepCount == 2) {
                hole->setTexture("farm_hole2.png");
            } else {
                // Ready for the next hole's three strokes; secondCount goes on counting the
                // finished holes.
                stepCount = 0;
                ++secondCount;
                hole->setTexture("farm_hole3.png");
                std::vector<engine::FiniteTimeAction*> after = {
                    call([this, hole] { DelayParticle(kSparkle, hole, centreOf(hole)); }),
                    MoveTo::create(0.5f, entryPoint(3))};
                if (secondCount < kHoles) {
                    after.push_back(call([this] { HandIndication(); }));
                } else {
                    after.push_back(DelayTime::create(0.5f));
                    after.push_back(MoveTo::create(0.5f, design(kTools[2].exit.x, kTools[2].exit.y)));
                    after.push_back(call([this] { ToolEntry(); }));
                }
                // Starts at the third stroke, so the shovel travels home during its last 0.5 s
                // turn.
                parts_.shovel->runAction(Sequence::create(after));
            }
            break;
        }
        case 4: {
            // A splash of soil, left in the field.
            engine::ParticleSystemQuad* splash = engine::ParticleSystemQuad::create("sandSplash.plist");
            splash->setScale(0.3f * scaleX, 0.3f * scaleY);
            addChild(splash, 0);
            splash->setTexture("farm_soil_dot.png");
            splash->setPosition(design(kHoleTable[k - 1].splash.x, kHoleTable[k - 1].splash.y));
            break;
        }
        case 5: {
            // One covering stroke; the second presses the hole shut.
            Sprite* covered = parts_.coveredHoles[k - 1];
            Sprite* mound = parts_.mounds[k - 1];
            ++stepCount;
            if (stepCount == 1) {
                covered->setVisible(true);
                mound->runAction(ScaleTo::create(0.3f, 0.5f * scaleX, 0.5f * scaleY));
                break;
            }
            stepCount = 0;
            ++secondCount;
            covered->setTexture("farm_hole1_2.png");
            mound->runAction(ScaleTo::create(0.3f, 0, 0));
            const Vec2 press = design(kHoleTable[k - 1].pressSpot.x, kHoleTable[k - 1].pressSpot.y);
            // The shovel reaches the spot at 0.5 s, its four jumps land at 1.5, 2.5, 2.8 and 3.1
            // s, and it is home at 3.6 s. The jumps start and end on the same point, so it only
            // hops.
            std::vector<engine::FiniteTimeAction*> presses = {
                MoveTo::create(0.5f, press),
                engine::JumpTo::create(1.0f, press, 20, 1),
                engine::JumpTo::create(1.0f, press, 20, 1),
                engine::JumpTo::create(0.3f, press, 20, 1),
                engine::JumpTo::create(0.3f, press, 20, 1),
                RotateTo::create(0.0f, 30),
                MoveTo::create(0.5f, entryPoint(5))};
            if (secondCount < kHoles) {
                presses.push_back(call([this] { HandIndication(); }));
            } else {
                presses.push_back(DelayTime::create(1.2f));
                presses.push_back(MoveTo::create(0.5f, design(kTools[4].exit.x, kTools[4].exit.y)));
                presses.push_back(call([this] { ToolEntry(); }));
            }
            parts_.coverShovel->runAction(Sequence::create(presses));
            // Timed to the jumps: the covered hole shrinks to 0.7 at 1.5 s and to 0.3 at 2.5 s, as
            // the first two land, and vanishes at 3.0 s, close to the last.
            covered->runAction(Sequence::create(
                DelayTime::create(1.5f), ScaleTo::create(0.0f, 0.7f), call([this] { changeTexture(1); }),
                DelayTime::create(1.0f), ScaleTo::create(0.0f, 0.3f), DelayTime::create(0.5f),
                ScaleTo::create(0.0f, 0.0f), call([this, hole] { DelayParticle(kSparkle, hole, centreOf(hole)); })));
            break;
        }
        default: break;
    }
}

// --- step 7: day, night and growth ---------------------------------------------------------------------------

void Fertilizer_making2::DayNightAffect() {
    // Raised before it is read, so odd counts are nightfall and even ones daybreak.
    ++secondCount;
    // Five seconds after the sun or the moon has arrived, DelayTask(3) decides what follows. With
    // the 5 s arrival and its 1 s delay, a change comes every 11 s.
    auto thenDecide = [this] { return Sequence::create(DelayTime::create(5.0f), call([this] { DelayTask(3); })); };
    if (secondCount == 1 || secondCount == 3) {
        // After leaving on the left the sun is moved at once to the right, off-screen, so at
        // daybreak it enters from there and does not cross back.
        parts_.sun->runAction(Sequence::create(MoveTo::create(3.0f, design(-100, 641)), MoveTo::create(0.0f, design(1361, 691))));
        parts_.moon->runAction(Sequence::create(MoveTo::create(5.0f, design(845, 688)), thenDecide()));
        parts_.nightSky->runAction(engine::FadeTo::create(5.0f, 255));
    } else if (secondCount == 2 || secondCount == 4) {
        parts_.moon->runAction(Sequence::create(MoveTo::create(3.0f, design(-100, 669)), MoveTo::create(0.0f, design(1145, 688))));
        parts_.sun->runAction(Sequence::create(MoveTo::create(5.0f, design(861, 691)), thenDecide()));
        parts_.nightSky->runAction(engine::FadeTo::create(5.0f, 0));
    }
}

// The leaves open in the first 3 s and the flowers in the next 3 s. Both scale to 1 within their
// plant, so the plants must already have their height.
void Fertilizer_making2::GrawPlants() {
    for (Sprite* flower : parts_.flowers)
        flower->runAction(Sequence::create(DelayTime::create(3.0f), ScaleTo::create(3.0f, 1.0f)));
    for (const auto& leaves : parts_.leaves)
        for (Sprite* leaf : leaves) leaf->runAction(ScaleTo::create(3.0f, 1.0f));
    // Growth is over after 6 s. The field then rests until the big sparkle at 10 s, and the pop-up
    // follows at 11 s.
    runAction(Sequence::create(DelayTime::create(10.0f),
                               call([this] { DelayParticle(kFullClean, parts_.backLayer, centreOf(parts_.middleLayer)); }),
                               DelayTime::create(1.0f), call([this] { Next_Wait(3); })));
}
