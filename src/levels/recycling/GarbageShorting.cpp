/*
 * Runs a sorting game: pieces ride past on a belt and each is dragged to the one bin of four that
 * suits its type. Each piece exists twice, as a rider in beltItems under the moving overlay and as
 * a copy in dragCopies on the layer; the rider keeps the place in the queue, the copy is what
 * shows in the hand and in the bin. MoveGarbage() advances the belt, while touches go from pick()
 * through drag() to letGo() or GarbageAction(). They share holding, currentItem and sortedCount,
 * and the last drop stops the belt and ends the level.
 */
#include "levels/recycling/GarbageShorting.h"

#include <cstdio>
#include <string>
#include <new>

#include "engine/actions/Animate.h"
#include "engine/actions/Animation.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/JumpTo.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::MoveTo;
using engine::Sequence;
using engine::Sprite;
using engine::Vec2;

namespace {

// --- the pieces ------------------------------------------------------------------------------

struct GarbageItem {
    const char* image;
    int type;            // 1..4; the piece belongs in bin 5 - type
    float rowY;          // belt row, overlay units
    float restX, restY;  // resting point in the bin, bin-anchored design units
};
// In belt order: piece 0 leads the queue.
constexpr GarbageItem kItems[GarbageShorting::kItemCount] = {
    {"garbage_type1_1.png", 1, 120, 794.537f, 174.346f},  // 0
    {"garbage_type2_1.png", 2, 110, 378.221f, 175.344f},  // 1
    {"garbage_type3_1.png", 3, 90, 795.536f, 626.603f},  // 2
    {"garbage_type4_1.png", 4, 80, 360.250f, 636.586f},  // 3
    {"garbage_type1_2.png", 1, 100, 859.431f, 177.341f},  // 4
    {"garbage_type2_2.png", 2, 105, 370.234f, 138.405f},  // 5
    {"garbage_type3_2.png", 3, 111, 828.481f, 585.670f},  // 6
    {"garbage_type4_2.png", 4, 150, 374.228f, 592.659f},  // 7
    {"garbage_type1_3.png", 1, 70, 814.504f, 136.408f},  // 8
    {"garbage_type2_3.png", 2, 70, 441.118f, 129.419f},  // 9
    {"garbage_type3_3.png", 3, 110, 867.417f, 626.603f},  // 10
    {"garbage_type4_3.png", 4, 95, 434.129f, 619.614f},  // 11
    {"garbage_type1_4.png", 1, 120, 877.401f, 129.419f},  // 12
    {"garbage_type2_4.png", 2, 85, 439.121f, 173.347f},  // 13
    {"garbage_type3_4.png", 3, 100, 804.521f, 591.660f},  // 14
    {"garbage_type4_4.png", 4, 75, 446.109f, 598.649f},  // 15
    {"garbage_type1_5.png", 1, 95, 804.521f, 125.426f},  // 16
    {"garbage_type2_5.png", 2, 115, 407.173f, 148.388f},  // 17
    {"garbage_type3_5.png", 3, 130, 877.401f, 599.647f},  // 18
    {"garbage_type4_5.png", 4, 85, 423.147f, 641.578f},  // 19
    {"garbage_type1_6.png", 1, 120, 866.419f, 163.364f},  // 20
    {"garbage_type2_6.png", 2, 106, 435.128f, 140.401f},  // 21
    {"garbage_type3_6.png", 3, 125, 837.467f, 626.603f},  // 22
    {"garbage_type4_6.png", 4, 70, 350.267f, 606.636f},  // 23
    {"garbage_type1_7.png", 1, 95, 812.508f, 198.306f},  // 24
    {"garbage_type2_7.png", 2, 89, 374.228f, 173.347f},  // 25
    {"garbage_type3_7.png", 3, 120, 801.526f, 577.683f},  // 26
    {"garbage_type4_7.png", 4, 90, 402.182f, 595.654f},  // 27
    {"garbage_type1_8.png", 1, 108, 888.383f, 147.390f},  // 28
    {"garbage_type2_8.png", 2, 136, 428.139f, 158.372f},  // 29
    {"garbage_type3_8.png", 3, 145, 880.396f, 629.598f},  // 30
    {"garbage_type4_8.png", 4, 120, 406.175f, 590.662f},  // 31
    {"garbage_type1_9.png", 1, 100, 884.390f, 182.332f},  // 32
    {"garbage_type2_9.png", 2, 95, 374.228f, 173.347f},  // 33
    {"garbage_type3_9.png", 3, 85, 891.378f, 580.678f},  // 34
    {"garbage_type4_9.png", 4, 70, 357.255f, 651.562f},  // 35
    {"garbage_type1_10.png", 1, 76, 876.403f, 133.413f},  // 36
    {"garbage_type3_10.png", 3, 110, 790.544f, 641.578f},  // 37
    {"garbage_type1_11.png", 1, 90, 870.413f, 105.459f},  // 38
    {"garbage_type1_12.png", 1, 60, 860.429f, 108.454f},  // 39
    {"garbage_type1_13.png", 1, 70, 867.417f, 176.342f},  // 40
    {"garbage_type1_14.png", 1, 120, 867.417f, 176.342f},  // 41
    {"garbage_type1_15.png", 1, 105, 793.539f, 112.447f},  // 42
};

// --- the bins --------------------------------------------------------------------------------

struct Bin {
    // A format with one gap for the piece number, filled by binPicture().
    const char* pictures;  // piece 1 front, 2 open lid, 3 closed lid
    float x, y;            // design; x is also the anchor of the resting points
    float zoneX, zoneY;    // drop zone
    float handX, handY;    // hint hand
};
// Methods number the bins from 1, so bin b is row b - 1. Piece 0 has type 1, belongs in bin 5 - 1
// = 4 and so uses the last row, at (765, 150).
constexpr Bin kBins[GarbageShorting::kBinCount] = {
    {"sorting_bin1_%d.png", 327, 615, 399, 619, 398, 663},
    {"sorting_bin2_%d.png", 765, 615, 835, 621, 832, 663},
    {"sorting_bin3_%d.png", 327, 150, 405, 139, 401, 180},
    {"sorting_bin4_%d.png", 765, 150, 849, 135, 847, 180},
};
constexpr int kFrontPicture = 1;
constexpr int kOpenPicture = 2;
constexpr int kClosedPicture = 3;

// Takes a bin from 1 to 4; any other number would index outside kBins. The names come to 18
// characters, within the buffer.
std::string binPicture(int bin, int piece) {
    char name[32];
    std::snprintf(name, sizeof name, kBins[bin - 1].pictures, piece);
    return name;
}

// --- depths, scales, timings ---------------------------------------------------------------------

constexpr int kBinFrontDepth = 1;
constexpr int kFullBinFrontDepth = 45;  // above the copies resting in it (at most 44)
constexpr int kOverlayDepth = 45;
constexpr int kCopyDepth = 20;
// Above the overlay at 45 and the menu depth of 46, so the piece in the hand covers both.
constexpr int kHeldDepth = 50;
constexpr int kDropZoneDepth = 100;
constexpr int kHandDepth = 45;
constexpr float kItemScale = 0.8f;
constexpr float kHandRotation = 210.0f;
constexpr float kHandBob = 20.0f;  // times scaleY
constexpr float kHandBobSeconds = 0.7f;
constexpr float kBeltFrameSeconds = 0.1f;
constexpr float kBackToBeltSeconds = 0.5f;
// Jump, spin and settling take 0.3 + 0.1 + 0.1 = 0.5 s, the same as kBackToBeltSeconds, so a
// sorted copy comes to rest as its rider gets back to the queue.
constexpr float kJumpSeconds = 0.3f;
constexpr float kJumpHeight = 100.0f;
constexpr float kSpinSeconds = 0.1f;
constexpr float kSettleSeconds = 0.1f;
constexpr float kSparkleAfter = 1.0f;
constexpr float kCompleteAfterSparkle = 1.0f;
/// The belt steps once a frame.
constexpr float kFramesPerSecond = 60.0f;

float widthOf(const engine::Node* n) { return n->getContentSize().width; }

}  // namespace

// --- factory, table and skeleton values -----------------------------------------------------------

GarbageShorting::GarbageShorting() : LevelScene(skeletonParams()) {}

GarbageShorting* GarbageShorting::create() { return finishCreate(new (std::nothrow) GarbageShorting()); }

engine::Scene* GarbageShorting::createScene() { return sceneWith(create()); }

// An index outside the table gives 0, which is no type, as types run from 1 to 4.
int GarbageShorting::itemType(int i) { return i >= 0 && i < kItemCount ? kItems[i].type : 0; }

const char* GarbageShorting::itemImage(int i) { return i >= 0 && i < kItemCount ? kItems[i].image : ""; }

// Adds 1 for each row whose 5 - type is this bin. The table holds 9 pieces for bin 1, 10 for bin
// 2, 9 for bin 3 and 15 for bin 4, 43 in all. CloseAction() compares its count of drops with this,
// so a new row shifts the closing of its bin without further changes.
int GarbageShorting::binTotal(int bin) {
    int n = 0;
    for (const GarbageItem& item : kItems) n += 5 - item.type == bin;
    return n;
}

LevelSkeletonParams GarbageShorting::skeletonParams() {
    LevelSkeletonParams p;
    p.menuRowY = 695;
    p.homeSlideX = 168;
    p.soundSlideX = 268;
    p.menuDepth = 46;
    // This 2 and the 3 below are the numbers that buildLevel() and GarbageAction() pass to
    // Next_Wait(); change them together.
    p.storyIntroWait = 2;
    p.levelCompleteWait = 3;
    p.nextSceneWait = 0;
    p.praiseClips = LevelSkeletonParams::ninePraiseClips();
    p.praiseModulus = 9;
    p.effects = {{1, "throw.mp3", false, 0}, {2, "itemThrow.mp3", false, 0}};
    p.soundStop99 = true;
    p.particles = {{1, "successSparkle_small.plist", 0, "particle.mp3", false, true},
                   {3, "full_clean.plist", 0, "particle.mp3", true, false}};
    return p;
}

// --- set-up ------------------------------------------------------------------------------------------

engine::Sprite* GarbageShorting::addLayerSprite(const char* file, const Vec2& at, float sx, float sy, int depth) {
    Sprite* s = Sprite::create(file);
    s->setPosition(at);
    s->setScale(sx, sy);
    addChild(s, depth);
    return s;
}

void GarbageShorting::buildLevel() {
    // Makes the resting points scale about their bin's x instead of about 0. Piece 0 rests at
    // 794.537 in bin 4, whose x is 765. With scaleX 2 and minScale 1 the offset is 765 and the
    // piece lands at 1559.537, still 29.537 to the right of 2 * 765. Without the offset the pieces
    // would miss their bins whenever the two scales differ. This must be filled before the loop
    // below reads it.
    for (int k = 0; k < kBinCount; ++k) binOffsetX[k] = (scaleX - minScale) * kBins[k].x;
    for (int i = 0; i < kItemCount; ++i) {
        const float offset = binOffsetX[binOf(i) - 1];
        restPositions[i] = Vec2(offset + minScale * kItems[i].restX, scaleY * kItems[i].restY);
    }
    background = addLayerSprite("sorting_bg.png", design(512, 384), scaleX, scaleY, 0);
    addMenuItem();
    addSprites();
    SoundChecking();
    Next_Wait(2);
}

void GarbageShorting::addSprites() {
    addBins();
    addBelt();
    addItems();
    addDropZonesAndHands();
}

void GarbageShorting::addBins() {
    // Fronts over lids: a closed bin shows its front over the closed lid, an open one its open lid.
    for (int bin = 1; bin <= kBinCount; ++bin) {
        const Bin& b = kBins[bin - 1];
        binFronts[bin - 1] =
            addLayerSprite(binPicture(bin, kFrontPicture).c_str(), design(b.x, b.y), minScale, minScale, kBinFrontDepth);
    }
    for (int bin = 1; bin <= kBinCount; ++bin) {
        const Bin& b = kBins[bin - 1];
        binLids[bin - 1] = addLayerSprite(binPicture(bin, kOpenPicture).c_str(), design(b.x, b.y), minScale, minScale, 0);
    }
    for (int bin = kBinCount; bin >= 1; --bin) binLids[bin - 1]->setTexture(binPicture(bin, kClosedPicture));
}

void GarbageShorting::addBelt() {
    // The first tile sits at x = 512, the middle of the design screen, and the second at -512,
    // following it from the left.
    for (int j = 1; j <= 2; ++j)
        beltTiles[j - 1] = addLayerSprite("sorting_belt1.png", design(1536.0f - 1024.0f * j, 384), scaleX, scaleY, 0);
    // The overlay only carries the pieces: it is itself invisible, and its opacity
    // does not pass on to them.
    beltOverlay = addLayerSprite("sorting_belt1.png", design(512, 384), scaleX, scaleY, kOverlayDepth);
    beltOverlay->setOpacity(0);
    beltOverlay->setCascadeOpacityEnabled(false);
    auto* frames = engine::Animation::create({"sorting_belt1.png", "sorting_belt2.png", "sorting_belt3.png"},
                                             kBeltFrameSeconds);
    beltOverlay->runAction(engine::RepeatForever::create(engine::Animate::create(frames)));
}

// The queue is built leftwards, so piece 0 is furthest right and leads. Riders hang in the overlay
// and take on its scale; the copies hang in the layer, so they need minScale in their own. Both
// lists use the same index, which is how a rider finds its copy.
void GarbageShorting::addItems() {
    for (int i = 0; i < kItemCount; ++i) {
        Sprite* item = Sprite::create(kItems[i].image);
        item->setScale(kItemScale);
        // Spaced by their widths at scale 1, so a fifth of a piece lies between neighbours.
        const float x = i == 0 ? kQueueStart - widthOf(item)
                               : beltItems[i - 1]->getPositionX() - widthOf(beltItems[i - 1]);
        item->setPosition(Vec2(x, kItems[i].rowY));
        beltOverlay->addChild(item, i);
        beltItems[i] = item;
    }
    for (int i = 0; i < kItemCount; ++i) {
        Sprite* copy = Sprite::create(kItems[i].image);
        // Waits here until pick() puts it under the finger; letGo() sends it back after a miss.
        copy->setPosition(Vec2(kParkX, kParkY));
        copy->setScale(kItemScale * minScale);
        addChild(copy, kCopyDepth);
        dragCopies[i] = copy;
    }
}

void GarbageShorting::addDropZonesAndHands() {
    for (int k = 0; k < kBinCount; ++k) {
        dropZones[k] =
            addLayerSprite("detectSpr_img.png", design(kBins[k].zoneX, kBins[k].zoneY), minScale, minScale, kDropZoneDepth);
        // Only the bounding box is used, by drag(), so the zone need not be seen.
        dropZones[k]->setVisible(false);
    }
    for (int k = 0; k < kBinCount; ++k) {
        const Vec2 at = design(kBins[k].handX, kBins[k].handY);
        Sprite* hand = addLayerSprite("Indication_Hand.png", at, minScale, minScale, kHandDepth);
        hand->setRotation(kHandRotation);
        hand->setVisible(false);
        // The bobbing goes on while the hand is hidden. pick() and hideBinHands() switch
        // visibility only, so it never has to be restarted.
        hand->runAction(engine::RepeatForever::create(
            Sequence::create(MoveTo::create(kHandBobSeconds, Vec2(at.x, at.y + kHandBob * scaleY)),
                             MoveTo::create(kHandBobSeconds, at))));
        binHands[k] = hand;
    }
}

// --- the belt ---------------------------------------------------------------------------------------

void GarbageShorting::startFirstTask() {
    runAction(CallFunc::create([this] { ToolEntry(); }));
}

void GarbageShorting::setUpStep(int step) {
    if (step != 1) return;
    // Starts at 1, one ahead of the number sorted: the first drop makes it 2, the 43rd makes it
    // 44. It also serves as the depth of the dropped copy, which therefore lies above the lids at
    // 0 and the ordinary fronts at 1.
    sortedCount = 1;
    schedule([this](float) { MoveGarbage(); }, "MoveGarbage");
    runAction(CallFunc::create([this] { HandIndication(); }));
}

void GarbageShorting::MoveGarbage() {
    // The tiles' centres are 1024 design units apart. When one reaches 1536 the other is near 512
    // and fills the screen, so the first can jump back to about -512 unseen.
    const float wrapAt = 1536.0f * scaleX;
    for (Sprite* tile : beltTiles)
        if (tile->getPositionX() < wrapAt) tile->setPositionX(tile->getPositionX() + kBeltStep);
    // The new place is reckoned from the other tile and not set to a fixed x, so a step that
    // overshoots the limit opens no gap between them.
    if (beltTiles[0]->getPositionX() >= wrapAt)
        beltTiles[0]->setPositionX(beltTiles[1]->getPositionX() - 1024.0f * scaleX);
    if (beltTiles[1]->getPositionX() >= wrapAt)
        beltTiles[1]->setPositionX(beltTiles[0]->getPositionX() - 1024.0f * scaleX);

    // The held piece is left out by its tag. letGo() and GarbageAction() both change that tag, and
    // from then on the belt carries the rider again, sorted or not.
    for (Sprite* item : beltItems)
        if (item->getPositionX() < kBeltEnd && item->getTag() != kPickedTag)
            item->setPositionX(item->getPositionX() + kBeltStep);

    // Pieces at the end wait there until the last piece is on its way, then rejoin the
    // queue behind their predecessors; sorted ones too, so their gaps travel on.
    for (int i = 0; i < kItemCount; ++i) {
        // The rising order matters: piece i is placed behind piece i - 1, which may itself have
        // been sent back earlier in this same pass. When several pieces wait at the end, they
        // rejoin together in one frame with their spacing rebuilt.
        Sprite* item = beltItems[i];
        if (item->getPositionX() < kBeltEnd || beltItems[kItemCount - 1]->getPositionX() <= kQueueStart) continue;
        item->setPositionX(i == 0 ? kQueueStart - widthOf(item)
                                  : beltItems[i - 1]->getPositionX() - widthOf(beltItems[i - 1]));
    }
}

// Reads where the neighbour is now, because the belt moves on each frame and no slot is stored. A
// piece goes one width of its predecessor behind it; piece 0 has none and is set ahead of piece 1
// instead.
engine::Vec2 GarbageShorting::beltSlot(int i) const {
    const float x = i == 0 ? beltItems[1]->getPositionX() + widthOf(beltItems[1])
                           : beltItems[i - 1]->getPositionX() - widthOf(beltItems[i - 1]);
    return {x, kItems[i].rowY};
}

// letGo() switches the touches off and relies on the call-back at the end of this move to bring
// them back.
void GarbageShorting::returnToBelt(int i) {
    // Our move-to sets the position outright, so the belt's own steps are lost while it
    // runs: aim where the slot will be when the move ends, not where it is now.
    Vec2 target = beltSlot(i);
    // Half a second at 60 frames is 30 belt steps. After the last piece the belt stands still, so
    // nothing is added; that is why GarbageAction() raises sortedCount before it calls this.
    if (sortedCount < kAllSorted) target.x += kBeltStep * kBackToBeltSeconds * kFramesPerSecond;
    beltItems[i]->runAction(Sequence::create(MoveTo::create(kBackToBeltSeconds, target),
                                             CallFunc::create([this] { TouchStatus(true); })));
}

// --- touches -----------------------------------------------------------------------------------------

bool GarbageShorting::readTouches(const std::vector<engine::Touch*>& touches) {
    if (!readTouch(touches)) return false;
    // The same finger is kept in two spaces: touchInLayer places the copy, touchInBelt finds and
    // places the rider. Mixing them up would shift a piece wherever the overlay's space differs
    // from the layer's.
    touchInLayer = touchPoint;
    touchInBelt = beltOverlay->convertToNodeSpace(touches.front()->getLocation());
    return true;
}

void GarbageShorting::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (readTouches(touches)) pick();
}

void GarbageShorting::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (readTouches(touches)) drag();
}

void GarbageShorting::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (readTouches(touches)) letGo();
}

void GarbageShorting::pick() {
    // The test of holding ends the loop at the first hit, so of two overlapping pieces the one
    // with the lower index is taken. It also refuses a second piece while one is in the hand.
    for (int i = 0; i < kItemCount && !holding; ++i) {
        Sprite* item = beltItems[i];
        // A sorted piece rides on at opacity 0 and is not there to be picked.
        if (!item->isVisible() || item->getOpacity() == 0 || !item->getBoundingBox().containsPoint(touchInBelt))
            continue;
        click();
        holding = true;
        currentItem = i;
        // From here MoveGarbage() leaves the rider alone, so it does not drift while it follows
        // the finger.
        item->setTag(kPickedTag);
        item->setLocalZOrder(kHeldDepth);
        // The copy takes over at the finger below, so only one of the two is seen.
        item->setVisible(false);
        dragCopies[i]->setLocalZOrder(kHeldDepth);
        dragCopies[i]->setPosition(touchInLayer);
        const int bin = binOf(i);
        // A bin opens at the first piece picked for it and stays open after a miss: neither
        // letGo() nor CloseAction() clears the flag, so the sound of opening plays once a bin.
        if (!binOpened[bin - 1]) openBin(bin);
        binHands[bin - 1]->setVisible(true);
    }
}

void GarbageShorting::openBin(int bin) {
    binOpened[bin - 1] = true;
    // With the front gone, the dropped copies lie in view over the lid, which stays at depth 0.
    binFronts[bin - 1]->setVisible(false);
    binLids[bin - 1]->setTexture(binPicture(bin, kOpenPicture));
    DelaySound(2);
}

void GarbageShorting::drag() {
    if (!holding) return;
    const int i = currentItem;
    beltItems[i]->setPosition(touchInBelt);
    dragCopies[i]->setPosition(touchInLayer);
    // Only the piece's own bin takes it; over any other it just keeps following.
    const int bin = binOf(i);
    Sprite* zone = dropZones[bin - 1];
    if (!dragCopies[i]->getBoundingBox().intersectsRect(zone->getBoundingBox())) return;
    // The hidden rider carries the target of the jump: GarbageAction() reads this position and
    // hands it to the copy. That is why it is the zone's place in layer units, although the rider
    // hangs in the overlay.
    beltItems[i]->setPosition(zone->getPosition());
    TouchStatus(false);
    holding = false;
    // Counted before GarbageAction(), whose CloseAction() compares it with binTotal(). A sorted
    // piece cannot be picked again, so the count does not pass the total.
    binDrops[bin - 1] += 1;
    if (bin == 4) engine::log("count is%d", binDrops[bin - 1]);
    GarbageAction();
}

void GarbageShorting::letGo() {
    engine::log("Move: X= %f  and  Y=%f", touchInLayer.x, touchInLayer.y);
    // releaseCount goes up at each release that gets here, whether or not a piece was held; it
    // serves the log only.
    engine::log("MoveGarbagePos[%d]->setPosition(Vec2(%f, %f));", releaseCount++, touchInLayer.x, touchInLayer.y);
    // After a drop in the right bin drag() has already cleared holding, so lifting the finger ends
    // here and the piece is not sent back twice.
    if (!holding) return;
    const int i = currentItem;
    holding = false;
    Sprite* item = beltItems[i];
    item->setTag(kDoneTag);
    TouchStatus(false);
    // The rider shows itself again where the finger let go, and glides back to the queue from
    // there while the copy goes out of sight.
    item->setPosition(touchInBelt);
    item->setVisible(true);
    dragCopies[i]->setPosition(Vec2(kParkX, kParkY));
    hideBinHands();
    returnToBelt(i);
}

void GarbageShorting::hideBinHands() {
    for (Sprite* hand : binHands) hand->setVisible(false);
}

// --- sorting -------------------------------------------------------------------------------------------

void GarbageShorting::GarbageAction() {
    const int i = currentItem;
    Sprite* item = beltItems[i];
    Sprite* copy = dragCopies[i];
    hideBinHands();
    TouchStatus(false);
    holding = false;

    copy->setTag(kDoneTag);
    // Must come before the depth, the completion test and returnToBelt() below, all of which use
    // the new value.
    sortedCount += 1;
    // From the last piece on the level is over: no call-back of this drop gives the touches back.
    if (sortedCount == kAllSorted) beginCompletion();
    DelaySound(1);
    // The rider is made transparent and not removed, because its position and width still place
    // the pieces behind it. pick() takes opacity 0 as the sign of a sorted piece.
    item->setOpacity(0);
    // Gives later drops a higher depth, so they lie on top of earlier ones.
    copy->setLocalZOrder(sortedCount);

    // The jump's target is read from the rider at this point, before returnToBelt() further down
    // starts to move it; swapping the two would put that at risk. The closing check runs after the
    // piece has settled, so a full bin shuts over it and not in front of its flight.
    copy->runAction(Sequence::create(
        engine::JumpTo::create(kJumpSeconds, item->getPosition(), kJumpHeight, 1),
        engine::RotateBy::create(kSpinSeconds, 360.0f), MoveTo::create(kSettleSeconds, restPositions[i]),
        CallFunc::create([this, copy] { DelayParticle(1, copy, centreOf(copy)); }),
        CallFunc::create([this] { CloseAction(); }), CallFunc::create([this] { TouchStatus(true); })));

    item->setTag(kDoneTag);
    returnToBelt(i);

    if (sortedCount == kAllSorted) {
        engine::log("task doneeee");
        // The queue stands still from here on; only the move that returnToBelt() has just started
        // still runs.
        unschedule("MoveGarbage");
        // Runs beside the drop sequence on the same copy. The copy settles at 0.5 s, the sparkle
        // follows at 1 s and the pop-up at 2 s, all counted from the drop.
        copy->runAction(Sequence::create(
            DelayTime::create(kSparkleAfter),
            CallFunc::create([this] { DelayParticle(3, background, centreOf(background)); }),
            DelayTime::create(kCompleteAfterSparkle), CallFunc::create([this] { Next_Wait(3); })));
    }
}

void GarbageShorting::CloseAction() {
    // Every full bin claps shut again at every drop, not only the one that just filled.
    for (int bin = 1; bin <= kBinCount; ++bin) {
        // Bin 4 passes this test from its 15th piece on. Each total is at least 9, so a bin still
        // at 0 drops is not mistaken for a full one.
        if (binDrops[bin - 1] != binTotal(bin)) continue;
        Sprite* front = binFronts[bin - 1];
        front->setVisible(true);
        // The front was made at depth 1, under the copies; merely showing it again would leave
        // them lying over the closed bin.
        front->setLocalZOrder(kFullBinFrontDepth);
        binLids[bin - 1]->setTexture(binPicture(bin, kClosedPicture));
        DelaySound(2);
    }
}
