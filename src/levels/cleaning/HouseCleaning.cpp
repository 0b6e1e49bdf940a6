/*
 * Drives a room-cleaning level as a state machine on taskStage: 0 puts toys and garbage into their
 * bins, 1 puts ornaments on their shadows, 2 to 8 clean dirt with one tool a stage, 9 is the way
 * out. The touch handlers pick the stage's pick, drag or drop method. What the finger holds is
 * kept in heldItem, which is an index into roomItems in stages 0 and 1 and a tool code from stage
 * 2 on. Progress lives in sprite tags, and call-backs after a landing or the release of a tool
 * move the stage on.
 */
#include "levels/cleaning/HouseCleaning.h"

#include <cmath>
#include <new>

#include "engine/actions/Animate.h"
#include "engine/actions/Animation.h"
#include "engine/services/AudioEngine.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Hide.h"
#include "engine/base/Log.h"
#include "engine/actions/MoveTo.h"
#include "engine/render/ParticleSystemQuad.h"
#include "engine/base/Random.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/RotateTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/scene/Scene.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Show.h"
#include "engine/actions/Spawn.h"
#include "engine/scene/Sprite.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::MoveTo;
using engine::Rect;
using engine::RotateBy;
using engine::RotateTo;
using engine::ScaleTo;
using engine::Sequence;
using engine::Spawn;
using engine::Sprite;
using engine::Vec2;

namespace {

// --- the room -------------------------------------------------------------------------------

struct Placed {
    // Table positions are design units; addRoomSprite turns them into layer points with design().
    const char* file;
    float x, y;
};

// Ornaments: where they stand, how they lean, and where their shadow (their place) is.
struct Ornament {
    const char* file;
    const char* shadow;
    float x, y;
    float rotation;  // degrees
    float shadowX, shadowY;
};
// Row order matters: row i becomes roomItems[i] and its shadow room_.shadows[i], and the drag code
// uses one index for both. Row 0 starts at (170, 310) leaning -18 degrees and belongs at (172,
// 510).
constexpr Ornament kOrnaments[] = {
    {"house_Arrrange_1.png", "house_Arrrange_Shadow_1.png", 170, 310, -18, 172, 510},
    {"house_Arrrange_2.png", "house_Arrrange_Shadow_2.png", 711, 453, 0, 181, 400},
    {"house_Arrrange_3.png", "house_Arrrange_Shadow_3.png", 366, 32, 0, 511, 192},
    {"house_Arrrange_4.png", "house_Arrrange_Shadow_4.png", 958, 497, 20, 143, 629},
    {"house_Arrrange_5.png", "house_Arrrange_Shadow_5.png", 346, 279, -110, 461, 485},
    {"house_Arrrange_6.png", "house_Arrrange_Shadow_6.png", 621, 58, -90, 50, 580},
};

// Added after the six ornaments, these take indices 6 to 13 of roomItems. someHints walks eight
// items from kFirstToy, so adding or removing a row means changing that loop and the item counts
// as well.
constexpr Placed kToys[] = {
    {"house_toy_1.png", 115, 367}, {"house_toy_2.png", 981, 353}, {"house_toy_3.png", 731, 181},
    {"house_toy_4.png", 895, 477}, {"house_toy_5.png", 311, 180}, {"house_toy_6.png", 794, 463},
    {"house_toy_7.png", 411, 61},  {"house_toy_8.png", 844, 344},
};

struct Garbage {
    const char* file;
    float x, y;
    float scale;  // times minScale
};
// Indices 14 to 21 of roomItems, walked by someHints as eight items from kFirstGarbage.
constexpr Garbage kGarbage[] = {
    {"garbage_type1_1.png", 271, 69, 0.7f},  {"garbage_type1_4.png", 742, 57, 0.7f},
    {"garbage_type1_8.png", 401, 377, 0.6f}, {"garbage_type3_2.png", 563, 337, 0.6f},
    {"garbage_type2_9.png", 263, 362, 0.6f}, {"garbage_type3_9.png", 528, 108, 0.65f},
    {"garbage_type4_2.png", 709, 295, 0.7f}, {"garbage_type3_3.png", 630, 474, 0.6f},
};

// Two rows a table, to match the fixed loops of two in addSprites, showTargetHands and useTool.
constexpr Placed kFloorDusts[] = {{"house_floor_dust.png", 790, 228}, {"house_floor_dust1.png", 338, 304}};
constexpr Placed kWaterPatches[] = {{"house_water_dust.png", 674, 304}, {"house_water_dust1.png", 720, 112}};
constexpr Placed kWebs[] = {{"house_spider_dust.png", 167, 725}, {"house_spider_dust.png", 466, 385}};
/// Window points the sprayer and the towel work on.
constexpr Vec2 kSprayPoints[] = {{688, 696}, {829, 705}, {701, 604}, {836, 605}};

// Where ghost hints fly: the toy box and the dustbin.
constexpr Vec2 kToyGhostTarget{912, 236};
constexpr Vec2 kGarbageGhostTarget{90, 230};
// The TV screen that the sprayer and the towel work on.
constexpr Vec2 kTvScreen{278, 540};
// Both radii are multiplied by scaleX alone, so the hit area stays a circle when scaleX and scaleY
// differ.
constexpr float kTvSprayRadius = 35.0f;
// Serves wiping the TV, and both spraying and wiping at the window points.
constexpr float kWipeRadius = 25.0f;

/// Tools wait and leave off-screen at this design x.
constexpr float kOffstageX = 1250.0f;

// --- the tools ------------------------------------------------------------------------------
// Points follow the finger and the tool by offsets, some in minScale units and
// some in design units scaled by (scaleX, scaleY).
struct HouseTool {
    // Must not be 0: toolForStage returns 0 for "no tool", and the touch handlers test its result
    // as a flag.
    int code;
    float homeX, homeY;
    float entrySeconds;
    // The Min part is multiplied by minScale, the Screen part by (scaleX, scaleY), and both are
    // added. With all scales at 1 and the finger at (600, 400), the mop goes to (570, 400) and its
    // probe to (520, 265).
    Vec2 fingerMin, fingerScreen;  // finger -> tool position
    Vec2 probeMin, probeScreen;    // tool position -> probe
    Vec2 handMin;                  // home -> tool hand
};
// A new row also needs a case in toolSprite, because addTools looks up the sprite of each row and
// uses it directly.
constexpr HouseTool kTools[] = {
    {HouseCleaning::kSpiderRemover, 925, 221, 0.5f, {0, 40}, {0, 0}, {-85, 155}, {0, 0}, {-50, 80}},
    {HouseCleaning::kSprayer, 515, 275, 0.5f, {0, 0}, {0, 0}, {-30, 60}, {0, 0}, {-40, 120}},
    {HouseCleaning::kTowel, 515, 255, 0.5f, {0, 0}, {0, 0}, {0, 30}, {0, 0}, {-40, 120}},
    {HouseCleaning::kDustCleaner, 865, 265, 1.0f, {0, 40}, {0, 0}, {0, 15}, {0, 0}, {-10, 100}},
    {HouseCleaning::kMop, 870, 275, 1.0f, {0, 0}, {-30, 0}, {0, 0}, {-50, -135}, {-10, 100}},
};

// Null for a code without a row. toolHandPoint, toolEntry, toolReturn and useTool use the result
// directly, so they must be given codes from the table.
const HouseTool* findTool(int code) {
    for (const HouseTool& t : kTools)
        if (t.code == code) return &t;
    return nullptr;
}

/// The tool of a cleaning stage (2..8), 0 for the others.
int toolForStage(int stage) {
    // Neighbouring stages use different tools. releaseTool relies on that: it sends the old tool
    // out and the next one in at the same time, and on one shared sprite the two moves would
    // fight.
    switch (stage) {
        case 2: return HouseCleaning::kSpiderRemover;
        case 3:
        case 5: return HouseCleaning::kSprayer;
        case 4:
        case 6: return HouseCleaning::kTowel;
        case 7: return HouseCleaning::kDustCleaner;
        case 8: return HouseCleaning::kMop;
        default: return 0;
    }
}

// Opacity steps: dirt fades one step a move event and goes once below this.
constexpr int kFadeFloor = 51;
// Spraying adds 2 a step from 0, so the drops pass this limit at 206, after 103 steps; the next
// step finishes them at 255.
constexpr int kSprayFull = 205;
// Frame animation of the sprayer's trigger; the sprayer runs it under this tag.
constexpr int kSprayAnimationTag = 1;
// The same number as the animation tag does not clash: this one marks a child node, the other an
// action.
constexpr int kSprayParticleTag = 1;
// Tag of an ornament's turn to 0 degrees while it is held.
constexpr int kTurnTag = 7;

// While an item is held it lies at 5, over the other items and the bin fronts at 3. Once it is on
// its way into a bin it drops to 3 and that bin's front rises to 4, so the item passes between the
// bin's back, at 0, and its front.
constexpr int kItemDepth = 5;
constexpr int kBackDepth = 3;
constexpr int kStackDepth = 4;

}  // namespace

// --- factory and skeleton values ---------------------------------------------------------------

HouseCleaning::HouseCleaning() : LevelScene(skeletonParams()) {}

HouseCleaning* HouseCleaning::create() { return finishCreate(new (std::nothrow) HouseCleaning()); }

// A failed create() gives null, and sceneWith then returns null instead of an empty scene.
engine::Scene* HouseCleaning::createScene() { return sceneWith(create()); }

// Runs while the constructor's arguments are evaluated, before the base or any member exists, so
// it must not read the level's state.
LevelSkeletonParams HouseCleaning::skeletonParams() {
    LevelSkeletonParams p;
    p.menuRowY = 705;
    p.homeSlideX = 168;
    p.soundSlideX = 268;
    p.menuDepth = 10;
    // The story opens from DelayTask(1); Next_Wait only has the level-complete form, as 2.
    p.storyIntroWait = 0;
    // Has to agree with the Next_Wait(2) at the end of finalSequence, which opens the
    // level-complete pop-up.
    p.levelCompleteWait = 2;
    p.nextSceneWait = 0;
    p.praiseClips = LevelSkeletonParams::fifteenPraiseClips();
    // Has to equal the number of clips: random32() % 15 gives 0 to 14, the indices of the fifteen
    // entries.
    p.praiseModulus = 15;
    // Number 1 plays as an item starts down into its bin, number 2 as the toy box lid shuts. The
    // closing 0 means that no DelayTask step follows the clip.
    p.effects = {{1, "fruit_fly_to_shake.mp3", false, 0}, {2, "itemThrow.mp3", false, 0}};
    p.soundStop99 = false;
    // Number 1 picks one of fW_0 to fW_4 and is used for landings and for the end of stage 0;
    // number 2 marks an ornament in place and number 3 the finished room.
    p.particles = {{1, "fW_%d.plist", kFireworkFiles, "particle.mp3", true, false},
                   {2, "cloth_stars.plist", 0, "particle.mp3", true, false},
                   {3, "full_clean.plist", 0, "particle.mp3", true, false}};
    // The busy time also paces the particles: rub and sprayFeedback add theirs just when soundBusy
    // is back at 0, so floor bubbles start at most once a second and spray mist once in 0.8 s,
    // however many move events arrive.
    p.throttledEffects = {{1, "rubbing_soap.mp3", 1.0f}, {2, "spray.mp3", 0.8f}, {3, "towel.mp3", 0.6f}};
    return p;
}

// Null for a code that is not a tool, including the 0 that toolForStage gives outside stages 2 to
// 8.
engine::Sprite* HouseCleaning::toolSprite(int code) const {
    switch (code) {
        case kSpiderRemover: return room_.spiderRemover;
        case kSprayer: return room_.sprayer;
        case kTowel: return room_.towel;
        case kDustCleaner: return room_.dustCleaner;
        case kMop: return room_.mop;
        default: return nullptr;
    }
}

// --- set-up ------------------------------------------------------------------------------------

engine::Sprite* HouseCleaning::addRoomSprite(const char* file, float x, float y, float sx, float sy, int depth) {
    Sprite* s = Sprite::create(file);
    // The position is scaled here, the size is not: callers pass finished scale factors, either
    // scaleX and scaleY to stretch with the screen or minScale twice to keep the picture's
    // proportions.
    s->setPosition(design(x, y));
    s->setScale(sx, sy);
    addChild(s, depth);
    return s;
}

// The room's layers share depth 0, so the order of these calls stacks them: dust and drops over
// the window, then the curtain, then the sofa. Moving a call changes what covers what.
void HouseCleaning::buildLevel() {
    room_.background = addRoomSprite("bg_HouseClean.png", 512, 384, scaleX, scaleY, 0);
    room_.window = addRoomSprite("house_window.png", 770, 584, scaleX, scaleY, 0);
    room_.windowDust = addRoomSprite("house_window_dust.png", 770, 584, scaleX, scaleY, 0);
    room_.windowDrops = addRoomSprite("house_window_waterdrop.png", 770, 584, scaleX, scaleY, 0);
    // The drops start see-through; spraying in stage 5 brings them up and wiping in stage 6 takes
    // them away again.
    room_.windowDrops->setOpacity(0);
    room_.curtain = addRoomSprite("house_window_curtain.png", 770, 584, scaleX, scaleY, 0);
    room_.sofa = addRoomSprite("house_sofa.png", 796, 434, scaleX, scaleY, 0);

    // Two hands because webs, floor dust and water patches come in pairs; hand i points at dirt i.
    // They have no useful position until ArrowMove places and shows them.
    for (Sprite*& hand : room_.targetHands) {
        hand = addRoomSprite("Indication_Hand.png", 0, 0, 0.7f * scaleX, 0.7f * scaleY, 10);
        hand->setVisible(false);
    }
    room_.toolHand = addRoomSprite("Indication_Hand.png", 0, 0, scaleX, scaleY, 10);
    room_.toolHand->setVisible(false);

    // The menu has to exist before SoundChecking, which sets the Sound button. The opening started
    // inside addSprites needs a second before it calls back, so the menu is ready by then.
    addSprites();
    addMenuItem();
    SoundChecking();
}

void HouseCleaning::addSprites() {
    // Drop zones and the probe that follows the finger: hit areas only.
    room_.binZone = addRoomSprite("detectDiff.png", 95, 185, 2.5f * scaleX, 0.5f * scaleY, 11);
    room_.boxZone = addRoomSprite("detectDiff.png", 905, 214, 3.0f * scaleX, 0.5f * scaleY, 11);
    room_.probe = addRoomSprite("detectSpr_img.png", 502, 394, scaleX, scaleY, 11);
    // Hidden sprites still have bounding boxes, which is what the drag and tool code tests.
    for (Sprite* s : {room_.binZone, room_.boxZone, room_.probe}) s->setVisible(false);

    // The back of the dustbin waits off-screen on the left, while its front already stands at the
    // final x, hidden until the back has slid in behind it. The toy box slides in with both halves
    // together.
    room_.dustbin = addRoomSprite("house_dustbin.png", -400, 15, scaleX, scaleY, 0);
    room_.dustbin->setAnchorPoint(Vec2(0.5f, 0.0f));
    room_.dustbinFront = addRoomSprite("house_dustbin1.png", 95, 15, scaleX, scaleY, 0);
    room_.dustbinFront->setAnchorPoint(Vec2(0.5f, 0.0f));
    room_.dustbinFront->setVisible(false);
    room_.toyBox = addRoomSprite("house_toy_box.png", 1400, 115, scaleX, scaleY, 0);
    room_.toyBoxFront = addRoomSprite("house_toy_box1.png", 1400, 115, scaleX, scaleY, 0);
    room_.lid = Sprite::create("house_toy_box2.png");
    // The anchor on the right edge makes the lid turn about that edge like a hinge. It is a child
    // of the box front, so its position is in the front's own space, and it moves and hides with
    // the front.
    room_.lid->setAnchorPoint(Vec2(1.0f, 0.5f));
    room_.lid->setPosition(Vec2(204, 166));
    room_.toyBoxFront->addChild(room_.lid);

    room_.tv = addRoomSprite("house_tv.png", 297, 569, scaleX, scaleY, 0);
    // Dust and drops are children of the TV, so they follow its position and scale. Their
    // positions are in the TV's space, which is why useTool tests a design point for the screen
    // and not these sprites.
    room_.tvDust = Sprite::create("house_tv_dust.png");
    room_.tvDust->setPosition(centreOf(room_.tv));
    room_.tv->addChild(room_.tvDust);
    room_.tvDrops = Sprite::create("house_tv_waterdrop.png");
    room_.tvDrops->setPosition(centreOf(room_.tv));
    room_.tvDrops->setOpacity(0);
    room_.tv->addChild(room_.tvDrops);

    for (int i = 0; i < 2; ++i) {
        const Placed& d = kFloorDusts[i];
        room_.floorDusts[i] = addRoomSprite(d.file, d.x, d.y, scaleX, scaleY, 0);
    }
    for (int i = 0; i < 2; ++i) {
        const Placed& w = kWaterPatches[i];
        room_.waterPatches[i] = addRoomSprite(w.file, w.x, w.y, scaleX, scaleY, 0);
    }
    for (int i = 0; i < 2; ++i) {
        const Placed& w = kWebs[i];
        room_.webs[i] = addRoomSprite(w.file, w.x, w.y, scaleX, scaleY, 0);
    }

    addArrangeItems();
    addToysAndGarbage();
    addTools();

    // Worked out once here, when the scale factors are known, so that the move handler can compare
    // layer points directly. sprayPoints may not be longer than kSprayPoints.
    for (size_t i = 0; i < sprayPoints.size(); ++i) sprayPoints[i] = design(kSprayPoints[i].x, kSprayPoints[i].y);
    startOpening();
}

void HouseCleaning::addArrangeItems() {
    // Ornaments must go into roomItems before the toys and garbage, since pickOrnament and
    // someHints take indices below kArrangeCount to be ornaments.
    for (const Ornament& o : kOrnaments) {
        Sprite* item = addRoomSprite(o.file, o.x, o.y, minScale, minScale, 0);
        item->setRotation(o.rotation);
        item->setTag(kArrangeTag);
        roomItems.push_back(item);
    }
    for (int i = 0; i < kArrangeCount; ++i) {
        const Ornament& o = kOrnaments[i];
        room_.shadows[i] = addRoomSprite(o.shadow, o.shadowX, o.shadowY, minScale, minScale, 0);
        room_.shadows[i]->setVisible(false);
    }
}

void HouseCleaning::addToysAndGarbage() {
    for (const Placed& t : kToys) {
        Sprite* toy = addRoomSprite(t.file, t.x, t.y, minScale, minScale, kItemDepth);
        toy->setTag(kToyTag);
        roomItems.push_back(toy);
    }
    for (const Garbage& g : kGarbage) {
        Sprite* piece = addRoomSprite(g.file, g.x, g.y, minScale, minScale, kItemDepth);
        // Replaces the scale set at creation with the piece's own: 0.7 at a minScale of 0.8 gives
        // 0.56.
        piece->setScale(g.scale * minScale);
        piece->setTag(kGarbageTag);
        roomItems.push_back(piece);
    }
}

void HouseCleaning::addTools() {
    room_.mop = addRoomSprite("house_mop.png", kOffstageX, 275, scaleX, scaleY, 6);
    room_.dustCleaner = addRoomSprite("house_dust_clener.png", kOffstageX, 275, scaleX, scaleY, 6);
    room_.spiderRemover = addRoomSprite("house_spider_remover.png", kOffstageX, 275, scaleX, scaleY, 6);
    // Anchored at its bottom right corner, so this tool's offsets in kTools count from that
    // corner; its probe lies up and to the left.
    room_.spiderRemover->setAnchorPoint(Vec2(1.0f, 0.0f));
    room_.sprayer = addRoomSprite("house_water_spreyer.png", kOffstageX, 275, scaleX, scaleY, 6);
    room_.towel = addRoomSprite("house_towel.png", kOffstageX, 255, scaleX, scaleY, 6);
    for (const HouseTool& t : kTools) toolSprite(t.code)->setVisible(false);
}

void HouseCleaning::startOpening() {
    // The bins slide in; the story opens when the dustbin is in place.
    Sprite* bin = room_.dustbin;
    // The story opens 1 s after set-up. Touches are off until it closes, and the first closed
    // signal leads to startFirstTask.
    bin->runAction(Sequence::create(MoveTo::create(1.0f, Vec2(95 * scaleX, bin->getPositionY())),
                                    CallFunc::create([this] { DelayTask(1); })));
    for (Sprite* box : {room_.toyBox, room_.toyBoxFront})
        box->runAction(MoveTo::create(1.0f, Vec2(910 * scaleX, box->getPositionY())));
    // The delay equals the slide time of the dustbin's back, so the front appears as the back
    // arrives.
    room_.dustbinFront->runAction(Sequence::create(DelayTime::create(1.0f), engine::Show::create()));
}

void HouseCleaning::startFirstTask() {
    // The first hint comes at once, the later ones at the interval. The timer keeps running
    // through the tool stages, where someHints finds nothing to show.
    someHints();
    schedule([this](float) { someHints(); }, "someHints", kHintInterval);
}

// --- numbered steps ----------------------------------------------------------------------------

void HouseCleaning::DelayTask(int n) {
    // Step 1 comes from the opening, 2 and 3 from an item landing in a bin, 4 from an ornament
    // reaching its place.
    switch (n) {
        case 1: openStoryIntro(); break;
        case 2: closeTidyStage(); break;
        case 3: restackItems(); break;
        case 4: closeArrangeStage(); break;
        default: break;
    }
}

// Counts over both item stages, because items done in stage 0 keep their tag: 16 when the bins are
// finished, 22 once the six ornaments are placed too.
int HouseCleaning::countDone() const {
    int done = 0;
    for (const Sprite* item : roomItems) done += item->getTag() == kDoneTag;
    return done;
}

void HouseCleaning::closeTidyStage() {
    // Every toy and every garbage piece schedules this check 1.5 s after it lands, so
    // when the last toy and the last piece land close together two checks see all 16
    // done: only the first may close the stage (one burst of fireworks, one exit).
    if (taskStage != 0 || countDone() < kToyCount + kGarbageCount) return;
    taskStage = 1;
    // Each front goes after 1.5 s, just as the back behind it starts to slide out; the lid
    // disappears with the box front. Ornaments can be picked up during this time, as the stage has
    // already changed.
    for (Sprite* front : {room_.dustbinFront, room_.toyBoxFront})
        front->runAction(Sequence::create(DelayTime::create(1.5f), engine::Hide::create()));
    DelayParticle(1, room_.dustbin, centreOf(room_.dustbin));
    DelayParticle(1, room_.toyBox, centreOf(room_.toyBox));
    Sprite* bin = room_.dustbin;
    bin->runAction(Sequence::create(DelayTime::create(1.5f),
                                    MoveTo::create(1.0f, Vec2(-400 * scaleX, bin->getPositionY()))));
    Sprite* box = room_.toyBox;
    box->runAction(Sequence::create(DelayTime::create(1.5f),
                                    MoveTo::create(1.0f, Vec2(1400 * scaleX, box->getPositionY()))));
}

void HouseCleaning::restackItems() {
    for (int i = 0; i < kItemCount; ++i) {
        Sprite* item = roomItems[i];
        // The held item must stay on top at its own depth, and ornaments still waiting keep
        // theirs; the rest go to the stack depth after a landing.
        if (i == heldItem || item->getTag() == kArrangeTag) continue;
        item->setLocalZOrder(kStackDepth);
    }
}

void HouseCleaning::closeArrangeStage() {
    // Runs after each ornament lands, and does nothing until the last one is in place.
    if (countDone() < kItemCount) return;
    taskStage = 2;
    toolEntry(kSpiderRemover);
}

// --- ghost hints -------------------------------------------------------------------------------

engine::Sprite* HouseCleaning::makeGhost(engine::Sprite* item) {
    // The ghost borrows the item's texture but is not added to roomItems, so it cannot be picked
    // up or counted. The caller has to run an action that ends by removing it.
    Sprite* ghost = Sprite::createWithTexture(item->getTexture());
    ghost->setPosition(item->getPosition());
    ghost->setScale(minScale);
    ghost->setOpacity(160);
    addChild(ghost, kItemDepth);
    return ghost;
}

void HouseCleaning::someHints() {
    // No hint while something is held. In the tool stages heldItem is 0 or a tool code after the
    // first release, so this returns early there as well.
    if (heldItem >= 0) return;
    if (taskStage == 0) {
        // An even chance between a toy and a garbage piece. If the chosen group is already
        // finished, this round shows nothing and the next one draws again.
        const bool toys = engine::random32() % 2 == 0;
        const int first = toys ? kFirstToy : kFirstGarbage;
        const Vec2 target = toys ? design(kToyGhostTarget.x, kToyGhostTarget.y)
                                 : design(kGarbageGhostTarget.x, kGarbageGhostTarget.y);
        for (int i = first; i < first + 8; ++i) {
            if (roomItems[i]->getTag() == kDoneTag) continue;
            makeGhost(roomItems[i])->runAction(
                Sequence::create(MoveTo::create(1.5f, target), engine::RemoveSelf::create()));
            return;
        }
    } else if (taskStage == 1) {
        // Shows the first ornament not yet placed flying to its own shadow's position, turning
        // upright on the way as the real one does when held.
        for (int i = 0; i < kArrangeCount; ++i) {
            Sprite* item = roomItems[i];
            if (item->getTag() == kDoneTag) continue;
            Sprite* ghost = makeGhost(item);
            ghost->setRotation(item->getRotation());
            ghost->runAction(Sequence::create(
                Spawn::create(MoveTo::create(1.5f, room_.shadows[i]->getPosition()), RotateTo::create(1.0f, 0.0f)),
                engine::RemoveSelf::create()));
            return;
        }
    }
}

// --- touches -----------------------------------------------------------------------------------

void HouseCleaning::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (!readTouch(touches)) return;
    engine::log("began: X= %f  and  Y=%f", touchPoint.x, touchPoint.y);
    // Stage 9 has no tool, so touches there fall through all three branches.
    if (taskStage == 0)
        pickItem();
    else if (taskStage == 1)
        pickOrnament();
    else if (toolForStage(taskStage))
        pickTool();
}

void HouseCleaning::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (!readTouch(touches)) return;
    engine::log("Move: X= %f  and  Y=%f", touchPoint.x, touchPoint.y);
    if (taskStage == 0 && heldItem >= 0)
        dragItem();
    else if (taskStage == 1 && heldItem >= 0)
        dragOrnament();
    else if (toolForStage(taskStage))
        useTool();
}

void HouseCleaning::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (!readTouch(touches)) return;
    // An item that has reached its bin or shadow has already set heldItem to -1, so lifting the
    // finger afterwards does not send it back.
    if (taskStage == 0 && heldItem >= 0)
        dropItem();
    else if (taskStage == 1 && heldItem >= 0)
        dropOrnament();
    else if (toolForStage(taskStage))
        releaseTool();
}

// --- stage 0: toys and garbage -------------------------------------------------------------------

void HouseCleaning::pickItem() {
    // Every item under the finger is taken in turn; the last one in the list stays held.
    for (int i = 0; i < kItemCount; ++i) {
        Sprite* item = roomItems[i];
        const int tag = item->getTag();
        if (tag == kDoneTag || tag == kArrangeTag || !item->getBoundingBox().containsPoint(touchPoint)) continue;
        playEffect("tool_pick_up.mp3");
        if (tag == kToyTag) {
            // This also cancels the closing check an earlier toy left waiting on the lid. Nothing
            // is lost: the toy picked now is not done yet, so the stage cannot close before it
            // lands and schedules its own check.
            room_.lid->stopAllActions();
            playEffect("itemThrow.mp3");
            room_.lid->runAction(RotateTo::create(0.15f, 45.0f));
            const Vec2 box = room_.toyBox->getPosition();
            ArrowMove(room_.toolHand, Vec2(box.x - 30 * scaleX, box.y + 110 * scaleY), 180, kArrowBob);
        } else {
            // The hand is placed from the drop zone because the dustbin is anchored at its foot.
            // With scales at 1 the zone's (95, 185) puts the hand at (65, 295), above the bin.
            const Vec2 zone = room_.binZone->getPosition();
            ArrowMove(room_.toolHand, Vec2(zone.x - 30 * scaleX, zone.y + 110 * scaleY), 180, kArrowBob);
        }
        room_.toyBoxFront->setLocalZOrder(kBackDepth);
        room_.dustbinFront->setLocalZOrder(kBackDepth);
        for (int j = 0; j < kItemCount; ++j)
            if (j != heldItem) roomItems[j]->setLocalZOrder(kBackDepth);
        item->setLocalZOrder(kItemDepth);
        heldItem = i;
        // Where dropItem sends the piece back to if it is let go outside its bin.
        pickStart = item->getPosition();
    }
}

void HouseCleaning::followFinger(engine::Sprite* item) {
    // Holds the item up and to the left so that the finger does not cover it: at minScale 1 a 120
    // by 90 picture sits 40 left of and 30 above the touch. The probe stays right at the finger,
    // so hits are judged by the finger and not by the picture.
    const engine::Size s = item->getContentSize();
    item->setPosition(Vec2(touchPoint.x - s.width / 3 * minScale, touchPoint.y + s.height / 3 * minScale));
    room_.probe->setPosition(touchPoint);
}

void HouseCleaning::dragItem() {
    Sprite* item = roomItems[heldItem];
    followFinger(item);
    const Rect probe = room_.probe->getBoundingBox();
    // A toy over the dustbin, or garbage over the toy box, just keeps following.
    if (probe.intersectsRect(room_.boxZone->getBoundingBox()) && item->getTag() == kToyTag)
        sendToBin(item, true);
    else if (probe.intersectsRect(room_.binZone->getBoundingBox()) && item->getTag() == kGarbageTag)
        sendToBin(item, false);
}

void HouseCleaning::sendToBin(engine::Sprite* item, bool toy) {
    room_.toolHand->setVisible(false);
    // Marked done at once, not on landing, so that the item cannot be picked again or used for a
    // hint while it flies.
    item->setTag(kDoneTag);
    const Vec2 bin = toy ? room_.toyBox->getPosition() : room_.dustbin->getPosition();
    const Vec2 above(bin.x, (toy ? 415 : 405) * scaleY);
    const Vec2 inside = toy ? Vec2(bin.x, bin.y + 80) : Vec2(bin.x, bin.y + 35 * minScale);
    // Takes 1.5 s: 0.5 s up to a point over the bin, then 1 s down into it, turning and shrinking
    // to half size in the first half of the fall. A Spawn lasts as long as its longest part, so
    // the item hides when the move ends.
    item->runAction(Sequence::create(
        CallFunc::create([this] { onFeedBackSound(); }),
        Spawn::create(MoveTo::create(0.5f, above), RotateBy::create(0.5f, 360.0f)),
        CallFunc::create([this, item] { DelayParticle(1, item, centreOf(item)); }),
        CallFunc::create([this] { DelaySound(1); }),
        Spawn::create(MoveTo::create(1.0f, inside), RotateBy::create(0.5f, 360.0f),
                      ScaleTo::create(0.5f, 0.5f * minScale)),
        engine::Hide::create()));

    auto closeStage = CallFunc::create([this] { DelayTask(2); });
    auto restack = CallFunc::create([this] { DelayTask(3); });
    if (toy) {
        // Run on the lid, so the checks wait for it to shut: 1.5 s for the fall plus 0.15 s for
        // the lid. Garbage has no lid, and its checks run on the layer after 1.5 s.
        room_.lid->runAction(Sequence::create(DelayTime::create(1.5f), RotateTo::create(0.15f, 0.0f),
                                              CallFunc::create([this] { DelaySound(2); }), closeStage, restack));
    } else {
        runAction(Sequence::create(DelayTime::create(1.5f), closeStage, restack));
    }
    item->setLocalZOrder(kBackDepth);
    (toy ? room_.toyBoxFront : room_.dustbinFront)->setLocalZOrder(kStackDepth);
    // From here the flight runs by itself; further moves of the same touch find nothing held, and
    // another item can be picked before this one lands.
    heldItem = -1;
}

void HouseCleaning::dropItem() {
    Sprite* item = roomItems[heldItem];
    playEffect("tool_back_to_place.mp3");
    room_.toolHand->setVisible(false);
    // Touches stay off for the 0.5 s flight home, so the piece cannot be caught halfway and get a
    // wrong pickStart. The full turn leaves it at the angle it had.
    TouchStatus(false);
    item->runAction(Sequence::create(Spawn::create(MoveTo::create(0.5f, pickStart), RotateBy::create(0.25f, 360.0f)),
                                     CallFunc::create([this] { TouchStatus(true); })));
    if (item->getTag() == kToyTag)
        room_.lid->runAction(Sequence::create(DelayTime::create(0.5f), RotateTo::create(0.25f, 0.0f),
                                              CallFunc::create([this] { DelaySound(2); })));
    else
        room_.lid->setRotation(0.0f);
    heldItem = -1;
}

// --- stage 1: ornaments --------------------------------------------------------------------------

void HouseCleaning::pickOrnament() {
    for (int i = 0; i < kItemCount; ++i) {
        Sprite* item = roomItems[i];
        if (item->getTag() == kDoneTag || !item->getBoundingBox().containsPoint(touchPoint)) continue;
        playEffect("tool_pick_up.mp3");
        // The index check keeps room_.shadows in range, as shadows exist for ornaments alone.
        if (item->getTag() != kArrangeTag || i >= kArrangeCount) continue;
        room_.shadows[i]->setVisible(true);
        heldItem = i;
        pickStart = item->getPosition();
        // Rounding loses nothing, because the table angles are whole degrees, and it stops small
        // errors from adding up when an ornament is picked and dropped repeatedly.
        pickAngle = static_cast<int>(std::lround(item->getRotation()));
        auto* turn = RotateTo::create(0.5f, 0.0f);
        turn->setTag(kTurnTag);
        item->runAction(turn);
        for (int j = 0; j < kItemCount; ++j)
            if (j != i) roomItems[j]->setLocalZOrder(kBackDepth);
        item->setLocalZOrder(kItemDepth);
    }
}

void HouseCleaning::dragOrnament() {
    Sprite* item = roomItems[heldItem];
    Sprite* shadow = room_.shadows[heldItem];
    followFinger(item);
    // The finger has to reach the shadow, not the picture held beside it. Until then the ornament
    // just follows.
    if (!room_.probe->getBoundingBox().intersectsRect(shadow->getBoundingBox()) || item->getTag() != kArrangeTag)
        return;
    TouchStatus(false);
    room_.toolHand->setVisible(false);
    item->setTag(kDoneTag);
    shadow->setVisible(false);
    // Touches must come back before DelayTask(4): after the last ornament that step calls
    // toolEntry, which turns them off again until the first tool is in place. In the other order
    // the tool could be grabbed while it slides in.
    item->runAction(Sequence::create(CallFunc::create([this] { onFeedBackSound(); }),
                                     MoveTo::create(0.5f, shadow->getPosition()),
                                     CallFunc::create([this, item] { DelayParticle(2, item, centreOf(item)); }),
                                     CallFunc::create([this] { TouchStatus(true); }),
                                     CallFunc::create([this] { DelayTask(4); })));
    heldItem = -1;
}

void HouseCleaning::dropOrnament() {
    Sprite* item = roomItems[heldItem];
    playEffect("tool_back_to_place.mp3");
    room_.toolHand->setVisible(false);
    room_.shadows[heldItem]->setVisible(false);
    TouchStatus(false);
    // Let go during its turn to 0 degrees, the item would be turned by two actions at
    // once: end the turn, then turn back by what is left to its own angle.
    item->stopActionByTag(kTurnTag);
    // For an ornament leaning -110 degrees and let go halfway through its turn, at -55, this gives
    // -55, which ends at -110. After a finished turn it is the full -110.
    const float back = static_cast<float>(pickAngle) - item->getRotation();
    item->runAction(Sequence::create(Spawn::create(MoveTo::create(0.5f, pickStart), RotateBy::create(0.25f, back)),
                                     CallFunc::create([this] { TouchStatus(true); })));
    heldItem = -1;
}

// --- stages 2 to 8: tools ------------------------------------------------------------------------

engine::Vec2 HouseCleaning::toolHandPoint(int code) const {
    const HouseTool* t = findTool(code);
    // For the spider remover with scales at 1: home (925, 221) plus (-50, 80) puts the hand at
    // (875, 301).
    return design(t->homeX, t->homeY) + t->handMin * minScale;
}

void HouseCleaning::toolEntry(int code) {
    // Every stage change comes through here: touches stay off until the tool is in place,
    // so it cannot be grabbed, nor Back pressed, while it slides in.
    TouchStatus(false);
    const HouseTool* t = findTool(code);
    Sprite* tool = toolSprite(code);
    // The 1 s wait lets the previous tool finish its 0.5 s exit. With the slide, touches come back
    // after 1.5 s for the first three tools and after 2 s for the dust cleaner and the mop. Show
    // is needed because tools start hidden and toolExit hides them again between uses.
    tool->runAction(Sequence::create(
        DelayTime::create(1.0f), engine::Show::create(), MoveTo::create(t->entrySeconds, design(t->homeX, t->homeY)),
        CallFunc::create([this, code] { ArrowMove(room_.toolHand, toolHandPoint(code), 180, kArrowBob); }),
        CallFunc::create([this] { TouchStatus(true); })));
}

void HouseCleaning::toolReturn(int code) {
    const HouseTool* t = findTool(code);
    // The towel and the mop go back to where they were picked up, the others to their place in the
    // table.
    const Vec2 home = code == kTowel || code == kMop ? pickStart : design(t->homeX, t->homeY);
    toolSprite(code)->runAction(Sequence::create(
        MoveTo::create(0.5f, home),
        CallFunc::create([this, code] { ArrowMove(room_.toolHand, toolHandPoint(code), 180, kArrowBob); }),
        CallFunc::create([this] { TouchStatus(true); })));
}

void HouseCleaning::toolExit(engine::Sprite* tool) {
    // Keeps the tool's height and hides it off-screen; the sprayer and the towel are brought back
    // from there for their second stage.
    tool->runAction(Sequence::create(MoveTo::create(0.5f, Vec2(kOffstageX * scaleX, tool->getPositionY())),
                                     engine::Hide::create()));
}

void HouseCleaning::pickTool() {
    const int stage = taskStage;
    const int code = toolForStage(stage);
    Sprite* tool = toolSprite(code);
    if (!tool || !tool->getBoundingBox().containsPoint(touchPoint)) return;
    playEffect("tool_pick_up.mp3");
    // Stores a tool code, not an index. useTool and releaseTool compare it with the stage's tool,
    // so a touch that missed the tool does nothing when it moves or ends.
    heldItem = code;
    pickStart = tool->getPosition();
    room_.toolHand->setVisible(false);
    // The hands come up a frame later; a tool let go in the same frame has hidden them already.
    runAction(CallFunc::create([this, stage, code] {
        if (heldItem == code && taskStage == stage) showTargetHands(stage);
    }));
}

void HouseCleaning::showTargetHands(int stage) {
    auto handsOn = [this](const std::array<Sprite*, 2>& dirt, float dy, int rotation) {
        for (int i = 0; i < 2; ++i) {
            // Dirt already cleaned gets no hand, so picking the tool up again points at what is
            // left.
            if (dirt[i]->getTag() == kCleanTag) continue;
            const Vec2 p = dirt[i]->getPosition();
            ArrowMove(room_.targetHands[i], Vec2(p.x, p.y + dy * scaleY), rotation, kArrowBob);
        }
    };
    switch (stage) {
        // The hands sit below the webs and, in stages 7 and 8, above the dirt on the floor, with
        // the turn chosen to suit.
        case 2: handsOn(room_.webs, -60, 0); break;
        case 3:
        case 4: ArrowMove(room_.targetHands[0], design(280, 670), 200, kArrowBob); break;
        case 5:
        case 6: ArrowMove(room_.targetHands[0], design(765, 700), 200, kArrowBob); break;
        case 7: handsOn(room_.floorDusts, 40, 200); break;
        case 8: handsOn(room_.waterPatches, 40, 200); break;
        default: break;
    }
}

void HouseCleaning::useTool() {
    const int code = toolForStage(taskStage);
    if (heldItem != code) return;
    const HouseTool* t = findTool(code);
    Sprite* tool = toolSprite(code);
    const Vec2 screen(scaleX, scaleY);
    auto scaled = [](const Vec2& v, const Vec2& s) { return Vec2(v.x * s.x, v.y * s.y); };
    // The tool follows the finger first and the probe is then set from the tool's new position;
    // the other way round the probe would lag one move event behind.
    tool->setPosition(touchPoint + t->fingerMin * minScale + scaled(t->fingerScreen, screen));
    room_.probe->setPosition(tool->getPosition() + t->probeMin * minScale + scaled(t->probeScreen, screen));
    const Rect probe = room_.probe->getBoundingBox();
    const Vec2 tvScreen = design(kTvScreen.x, kTvScreen.y);

    switch (taskStage) {
        case 2:
            // Both webs are tested, so one move across an overlap fades both. The tag check keeps
            // a finished web from praising and throwing stars again.
            for (int i = 0; i < 2; ++i) {
                Sprite* web = room_.webs[i];
                if (web->getTag() != kCleanTag && probe.intersectsRect(web->getBoundingBox())) rub(web, i, false);
            }
            break;
        case 3:
            // Tests the drops here and the dust in the next stage: spraying is finished when the
            // drops are full, wiping when the dust is gone.
            if (probe.intersectsCircle(tvScreen, kTvSprayRadius * scaleX) && room_.tvDrops->getTag() != kCleanTag)
                spray(room_.tvDrops);
            break;
        case 4:
            if (probe.intersectsCircle(tvScreen, kWipeRadius * scaleX) && room_.tvDust->getTag() != kCleanTag)
                wipe(room_.tvDrops, room_.tvDust, room_.tvDust);
            break;
        case 5:
            // One move event covering two window points sprays twice.
            for (const Vec2& p : sprayPoints)
                if (probe.intersectsCircle(p, kWipeRadius * scaleX) && room_.windowDrops->getTag() != kCleanTag)
                    spray(room_.windowDrops);
            break;
        case 6:
            // The tag is read again for each point, so if the first point finishes the dust, the
            // others do nothing in the same event.
            for (const Vec2& p : sprayPoints)
                if (probe.intersectsCircle(p, kWipeRadius * scaleX) && room_.windowDust->getTag() != kCleanTag)
                    wipe(room_.windowDrops, room_.windowDust, room_.window);
            break;
        case 7:
        case 8: {
            const std::array<Sprite*, 2>& dirt = taskStage == 7 ? room_.floorDusts : room_.waterPatches;
            for (int i = 0; i < 2; ++i)
                if (dirt[i]->getTag() != kCleanTag && probe.intersectsRect(dirt[i]->getBoundingBox()))
                    rub(dirt[i], i, true);
            break;
        }
        default: break;
    }
}

void HouseCleaning::rub(engine::Sprite* dirt, int hand, bool bubbles) {
    if (soundBusy == 0) {
        soapSound(bubbles ? 1 : 3);
        if (bubbles) addBubbles(dirt);
    }
    // From 255 the dirt loses 1 a move event and reaches 50 after 205 of them; the next one clears
    // it. Progress stays in the opacity, so letting go halfway loses nothing.
    if (dirt->getOpacity() >= kFadeFloor) {
        dirt->setOpacity(static_cast<uint8_t>(dirt->getOpacity() - 1));
        return;
    }
    room_.targetHands[hand]->setVisible(false);
    onFeedBackSound();
    stars(dirt);
    dirt->setTag(kCleanTag);
    dirt->setOpacity(0);
}

void HouseCleaning::spray(engine::Sprite* drops) {
    sprayFeedback();
    if (drops->getOpacity() > kSprayFull) {
        drops->setOpacity(255);
        stars(drops);
        onFeedBackSound();
        // The tag ends the stage's work, but taskStage changes in releaseTool, when the finger
        // lifts.
        drops->setTag(kCleanTag);
        room_.targetHands[0]->setVisible(false);
    } else {
        drops->setOpacity(static_cast<uint8_t>(drops->getOpacity() + 2));
    }
}

void HouseCleaning::wipe(engine::Sprite* drops, engine::Sprite* dust, engine::Sprite* starsOn) {
    if (soundBusy == 0) soapSound(3);
    // Drops and dust both start at 255, as spray leaves the drops there, and both lose 2 a step.
    // After 103 steps they stand at 49, so the next step clears them together. Going straight to 0
    // below the floor also keeps the 8-bit value from wrapping round.
    drops->setOpacity(drops->getOpacity() < kFadeFloor ? 0 : static_cast<uint8_t>(drops->getOpacity() - 2));
    if (dust->getOpacity() < kFadeFloor) {
        dust->setOpacity(0);
        stars(starsOn);
        onFeedBackSound();
        dust->setTag(kCleanTag);
        room_.targetHands[0]->setVisible(false);
    } else {
        dust->setOpacity(static_cast<uint8_t>(dust->getOpacity() - 2));
    }
}

void HouseCleaning::sprayFeedback() {
    Sprite* sprayer = room_.sprayer;
    if (soundBusy == 0) {
        soapSound(2);
        auto* mist = engine::ParticleSystemQuad::create("Phs2_Spray_Particle.plist");
        // In the sprayer's own space, so the mist moves with the tool; it is drawn behind the
        // sprayer and mirrored by the negative x scale.
        mist->setPosition(Vec2(10, 169));
        mist->setScaleX(-minScale);
        sprayer->addChild(mist, -1, kSprayParticleTag);
    }
    // Spraying calls this for each hit, and a squeeze still running must not be restarted or it
    // would stay on its first frames.
    if (sprayer->getActionByTag(kSprayAnimationTag)) return;
    // Six frames at 0.1 s make 0.6 s and end on the picture the sprayer has at rest.
    auto* frames = engine::Animation::create({"house_water_spreyer1.png", "house_water_spreyer.png",
                                              "house_water_spreyer1.png", "house_water_spreyer.png",
                                              "house_water_spreyer1.png", "house_water_spreyer.png"},
                                             0.1f);
    auto* squeeze = engine::Animate::create(frames);
    squeeze->setTag(kSprayAnimationTag);
    sprayer->runAction(squeeze);
}

void HouseCleaning::addBubbles(engine::Sprite* dirt) {
    struct Bubbles {
        const char* file;
        float seconds;
    };
    for (const Bubbles& b : {Bubbles{"spongeBubbles.plist", 0.8f}, Bubbles{"WashingBubble.plist", 1.5f}}) {
        auto* p = engine::ParticleSystemQuad::create(b.file);
        p->setPosition(centreOf(dirt));
        dirt->addChild(p);
        // Each emitter removes itself, so long rubbing does not pile up children on the dirt.
        p->runAction(Sequence::create(DelayTime::create(b.seconds), engine::RemoveSelf::create()));
    }
}

void HouseCleaning::stars(engine::Sprite* on) {
    auto* p = engine::ParticleSystemQuad::create("cloth_stars.plist");
    p->setPosition(centreOf(on));
    on->addChild(p);
}

bool HouseCleaning::stageDone(int stage) const {
    // Judged by tag and not by opacity, since spraying ends at full opacity and rubbing or wiping
    // at 0.
    auto clean = [](const Sprite* s) { return s->getTag() == kCleanTag; };
    switch (stage) {
        case 2: return clean(room_.webs[0]) && clean(room_.webs[1]);
        case 3: return clean(room_.tvDrops);
        case 4: return clean(room_.tvDust);
        case 5: return clean(room_.windowDrops);
        case 6: return clean(room_.windowDust);
        case 7: return clean(room_.floorDusts[0]) && clean(room_.floorDusts[1]);
        case 8: return clean(room_.waterPatches[0]) && clean(room_.waterPatches[1]);
        default: return false;
    }
}

void HouseCleaning::releaseTool() {
    const int stage = taskStage;
    const int code = toolForStage(stage);
    if (heldItem != code) return;
    // Has to come before the put-back sound, which would otherwise be stopped along with the rest.
    if (code != kSpiderRemover) engine::AudioEngine::getInstance()->stopAllEffects();
    playEffect("tool_back_to_place.mp3");
    TouchStatus(false);
    room_.targetHands[0]->setVisible(false);
    // The TV and window stages show the first hand alone; the tools for paired dirt can have both
    // up.
    if (code != kSprayer && code != kTowel) room_.targetHands[1]->setVisible(false);

    if (!stageDone(stage)) {
        // Work left over: the tool goes home and the stage stays, with the dirt as faded as it
        // was.
        toolReturn(code);
    } else if (stage == 8) {
        taskStage = 9;
        finalSequence();
    } else {
        // The stage moves on before the tools do, but toolEntry keeps touches off until the new
        // tool has arrived, so no touch meets a tool in motion.
        taskStage = stage + 1;
        toolExit(toolSprite(code));
        toolEntry(toolForStage(stage + 1));
    }
    // 0 is no tool's code, so it means empty-handed in these stages, where -1 does so in stages 0
    // and 1.
    heldItem = 0;
}

void HouseCleaning::finalSequence() {
    // Comes first so that no delayed "touches on" from the level can bring touches back during the
    // closing sequence.
    beginCompletion();
    Sprite* mop = room_.mop;
    // The mop needs 0.5 s to leave, then particles and praise fill the cleared room for 1.5 s, and
    // the level-complete pop-up opens 2 s after the release.
    mop->runAction(Sequence::create(MoveTo::create(0.5f, Vec2(kOffstageX * scaleX, mop->getPositionY())),
                                    engine::Hide::create(),
                                    CallFunc::create([this] { DelayParticle(3, room_.background, Vec2(512, 384)); }),
                                    CallFunc::create([this] { onFeedBackSound(); }), DelayTime::create(1.5f),
                                    CallFunc::create([this] { Next_Wait(2); })));
}
