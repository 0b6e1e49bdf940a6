/*
 * Runs a bottle-moulding scene as a chain of timed actions: a shape is picked on a selection
 * layer, then each cycle closes the moulds, pours, opens them and sends the bottle off on a belt.
 * ToolEntry leads into setUpStep and HandIndication into showStepHint, which arms the switch; a
 * tap then goes through SwitchAction, MouldAction and DelayTask(1) to movePlatform, which calls
 * DelayTask(2) on delivery to begin the next cycle or finish. Sprite tags carry the state between
 * these callbacks: the selection's tag decides who gets a touch, the switch's whether a tap
 * counts, and the product's stops a second delivery.
 */
#include "levels/recycling/PlasticItemMaking.h"

#include <cstdio>
#include <new>
#include <string>

#include "app/Globals.h"
#include "engine/base/Formatted.h"
#include "engine/actions/Animate.h"
#include "engine/actions/Animation.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Show.h"
#include "engine/base/Log.h"
#include "engine/input/EventListenerTouchAllAtOnce.h"
#include "engine/input/Touch.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/services/UserDefault.h"
#include "popups/RingAlertExtra.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::MoveTo;
using engine::Sequence;
using engine::Sprite;
using engine::Vec2;

namespace {

/// The bottle bases shift with the panel, which stands at design x 512.
constexpr float kPanelX = 512.0f;

// Where each shape's finished bottle stands between the moulds (design points).
constexpr Vec2 kBottleStarts[PlasticItemMaking::kBottleCount] = {
    {514, 297}, {514, 321}, {514, 310}, {514, 297}, {489, 248}};
// The bottle bases on the panel (design x from the panel's anchor, design y).
constexpr Vec2 kBasePoints[PlasticItemMaking::kBottleCount] = {
    {354, 447}, {509, 447}, {665, 447}, {437, 312}, {591, 312}};

// The belt: four pairs of strips (two pictures side by side), pair C running left.
struct BeltPair {
    const char* file;
    float y;
    // Design x of the second strip; the first starts at 512. It lies one 1024-wide strip away on
    // the side the belt comes from: -512 when running right, 1536 when running left.
    float partnerX;
    bool leftwards;
};
// The index matters: pair p fills beltStrips[2p] and [2p + 1], and movePlatform looks up the
// direction by the same index. beltStrips holds 8 sprites, so a fifth pair needs a larger array.
constexpr BeltPair kBeltPairs[] = {
    {"scroll_6.png", 147, -512, false},
    {"scroll_2.png", 112, -512, false},
    {"scroll_2.png", 92, 1536, true},
    {"scroll_4.png", 110, -512, false},
};
constexpr float kWheelXs[] = {206, 444, 680, 914};

constexpr const char* kMouldLeftOpen = "screen3_mould_left1.png";
constexpr const char* kMouldRightOpen = "screen3_mould_right1.png";
constexpr const char* kMouldLeftClosed = "screen3_mould_left.png";
constexpr const char* kMouldRightClosed = "screen3_mould_right.png";

}  // namespace

PlasticItemMaking::PlasticItemMaking() : PlasticScene(skeletonParams()) {}

PlasticItemMaking* PlasticItemMaking::create() { return finishCreate(new (std::nothrow) PlasticItemMaking()); }

engine::Scene* PlasticItemMaking::createScene() { return sceneWith(create()); }

// Starts from the values the plastic scenes share and overrides some. The null argument stands
// where PlasticRecycle passes its next scene, because this scene ends the level.
LevelSkeletonParams PlasticItemMaking::skeletonParams() {
    LevelSkeletonParams p = plasticParams(nullptr);
    p.menuRowY = 695;
    // One below kSelectionDepth (31), so the selection layer covers the menu.
    p.menuDepth = 30;
    p.storyIntroWait = 0;
    p.levelCompleteWait = 3;
    p.nextSceneWait = 0;
    // Effect 2 is the pour: SwitchAction starts it with DelaySound(2) when the liquid appears and
    // ends it with DelaySound(99).
    p.effects = {{2, "pour1.mp3", true, 0}};
    p.soundStop99 = true;
    return p;
}

// Bottle and item numbers differ, so convert before building a key or indexing videoBadges: bottle
// 5 is item 3 and its badge is videoBadges[2].
int PlasticItemMaking::videoItemOf(int bottle) {
    switch (bottle) {
        case 1: return 1;
        case 3: return 2;
        case 5: return 3;
        default: return 0;
    }
}

// The saved flag is read on each call, so a grant counts from the next tap on. Bottle 3 is item 2
// and stays locked until V4VC_PlayVideo2 is true.
bool PlasticItemMaking::isLocked(int bottle) {
    const int item = videoItemOf(bottle);
    return item != 0 && !engine::UserDefault::getInstance()->getBoolForKey(engine::formatted("V4VC_PlayVideo%d", item));
}

// --- set-up ------------------------------------------------------------------------------------

void PlasticItemMaking::buildLevel() {
    // The panel's position scales with scaleX but its size with minScale, and the shift makes up
    // the difference. With scaleX 1.25 and minScale 1 it is 128, so base 1 lands at 354 + 128 =
    // 482, still 158 left of the panel's centre at 640.
    machineShift = (scaleX - minScale) * kPanelX;
    // Must come before addSprites, which places the product at the first of these points.
    for (int i = 0; i < kBottleCount; ++i) bottleStarts[i] = design(kBottleStarts[i].x, kBottleStarts[i].y);
    parts_.background = addLayerSprite("plastic_screen_bg.png", 512, 384, scaleX, scaleY);
    addMenuItem();
    addSprites();
    SoundChecking();
    TouchStatus(false);
    // The selection opens on the first frame.
    runAction(Sequence::create(CallFunc::create([this] { ToolEntry(); })));
}

void PlasticItemMaking::addBelt() {
    addLayerSprite("scroll_1.png", 512, 150, scaleX, scaleY);
    for (size_t pair = 0; pair < std::size(kBeltPairs); ++pair) {
        const BeltPair& b = kBeltPairs[pair];
        for (int half = 0; half < 2; ++half) {
            parts_.beltStrips[2 * pair + half] = addLayerSprite(b.file, half == 0 ? 512 : b.partnerX, b.y, scaleX, scaleY);
        }
    }
    for (size_t i = 0; i < std::size(kWheelXs); ++i) {
        parts_.beltWheels[i] = addLayerSprite("scroll_5.png", kWheelXs[i], 111, minScale, minScale);
    }
}

void PlasticItemMaking::addSprites() {
    Parts& p = parts_;
    addBelt();
    p.product = Sprite::create("screen3_bottle_use1.png");
    p.product->setPosition(bottleStarts[0]);
    p.product->setScale(0.8f * minScale);
    p.product->setVisible(false);
    p.product->setTag(0);
    addChild(p.product);

    p.leftMould = addLayerSprite(kMouldLeftOpen, -500, 297, scaleX, scaleY);
    p.rightMould = addLayerSprite(kMouldRightOpen, 1269, 297, scaleX, scaleY);
    p.mouldTop = addChildSprite(p.rightMould, "screen3_mould_top.png", {3, 237});
    p.mouldTop->setVisible(false);

    p.filler = addLayerSprite("plastic_screen3_fillmachine_back.png", 515, 640, scaleX, scaleY);
    p.liquid = addChildSprite(p.filler, "plastic_liquid_ani1.png", {28, -27}, -1);
    p.liquid->setScale(0.85f);
    p.liquid->setVisible(false);
    p.liquid->runAction(engine::RepeatForever::create(engine::Animate::create(
        engine::Animation::create({"plastic_liquid_ani1.png", "plastic_liquid_ani2.png"}, 0.1f))));
    p.fillerFront = addLayerSprite("plastic_screen3_fillmachine_front.png", 512, 695, scaleX, scaleY);
    p.switchSprite = addChildSprite(p.fillerFront, "switch_off.png", {517, 25});
    p.switchSprite->setTag(0);

    addSelection();
    p.switchHand = addHand(480, 702, kHandDepth, raised(480, 702));
    p.switchHand->setRotation(180.0f);
}

// The layer is built at scale 0 but already carries the open tag, so selectionOpen is true and the
// menu refused even before setUpStep grows it into view.
void PlasticItemMaking::addSelection() {
    Parts& p = parts_;
    p.selection = engine::Layer::create();
    p.selection->setScale(0.0f);
    addChild(p.selection, kSelectionDepth, kSelectionOpenTag);
    Sprite* dim = addChildSprite(p.selection, "black_screen.png", design(512, 384));
    dim->setScale(scaleX, scaleY);
    dim->setOpacity(150);
    Sprite* panel = addChildSprite(p.selection, "bottle_selection_alert.png", design(512, 384));
    panel->setScale(minScale);
    for (int i = 1; i <= kBottleCount; ++i) {
        const Vec2 at(machineShift + kBasePoints[i - 1].x * minScale, kBasePoints[i - 1].y * scaleY);
        Sprite* base = addChildSprite(p.selection, "bottle_base.png", at);
        base->setScale(minScale);
        base->setTag(0);
        addChildSprite(base, engine::formatted("bottle%d.png", i), centreOf(base));
        p.bottleBases[i - 1] = base;
        if (const int item = videoItemOf(i)) p.videoBadges[item - 1] = addChildSprite(base, "video_btn.png", {55, 30}, 10);
    }
}

bool PlasticItemMaking::selectionOpen() const {
    return parts_.selection && parts_.selection->getTag() == kSelectionOpenTag;
}

// Follows the selection's tag, not its size: the menu is allowed again the moment a bottle is
// chosen, while the layer is still shrinking.
bool PlasticItemMaking::allowsMenu() const { return !selectionOpen(); }
bool PlasticItemMaking::allowsMoreGames() const { return !selectionOpen(); }

// Polls the saved flags, so a badge goes on the first frame that finds its flag set. isLocked
// reads the same flags, which keeps badge and lock in step. The badges must exist before this
// runs.
void PlasticItemMaking::everyFrame() {
    for (int item = 1; item <= kVideoItems; ++item)
        if (engine::UserDefault::getInstance()->getBoolForKey(engine::formatted("V4VC_PlayVideo%d", item)))
            parts_.videoBadges[item - 1]->setVisible(false);
}

// --- steps -------------------------------------------------------------------------------------

void PlasticItemMaking::setUpStep(int step) {
    Parts& p = parts_;
    if (step == 1) {
        p.selection->runAction(Sequence::create(engine::ScaleTo::create(0.5f, 1.0f),
                                                CallFunc::create([this] { HandIndication(); })));
        return;
    }
    // Clears the kDeliveredTag left by the previous cycle; without this movePlatform would never
    // deliver the next bottle.
    p.product->setTag(9);
    p.leftMould->runAction(MoveTo::create(1.0f, design(258, 297)));
    p.rightMould->runAction(
        Sequence::create(MoveTo::create(1.0f, design(769, 297)), CallFunc::create([this] { HandIndication(); })));
    // The 1 s waits here and below equal the slide of the mould halves, so the top appears and the
    // pictures change as the halves meet.
    p.mouldTop->runAction(Sequence::create(DelayTime::create(1.0f), engine::Show::create()));
    p.mouldTop->runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] { changeTexture(1); })));
}

void PlasticItemMaking::showStepHint(int step) {
    if (step < 2) return;
    parts_.switchHand->setVisible(true);
    // Arms the switch for both taps of a cycle: once when the moulds have closed, and again after
    // the pour, when the first tap has left kUsedTag.
    parts_.switchSprite->setTag(kArmedTag);
}

void PlasticItemMaking::changeTexture(int n) {
    if (n != 1) return;
    parts_.leftMould->setTexture(kMouldLeftClosed);
    parts_.rightMould->setTexture(kMouldRightClosed);
}

// --- touches -----------------------------------------------------------------------------------

void PlasticItemMaking::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (!readTouch(touches)) return;
    const Vec2 world = touches.front()->getLocation();
    // Each hit test needs the point in the space of the sprite's parent: the bases lie in the
    // selection layer, the switch in the filler front.
    touchInSelection = parts_.selection->convertToNodeSpace(world);
    touchInFiller = parts_.fillerFront->convertToNodeSpace(world);
    if (selectionOpen()) {
        tapSelection();
        return;
    }
    Sprite* s = parts_.switchSprite;
    if (s->getTag() == kArmedTag && s->getBoundingBox().containsPoint(touchInFiller)) {
        // Marked used before acting, so another touch cannot count as the second tap until
        // showStepHint arms the switch again.
        s->setTag(kUsedTag);
        SwitchAction();
    }
}

void PlasticItemMaking::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
    readTouch(touches);
}

void PlasticItemMaking::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (readTouch(touches)) logRelease(parts_.selection);
}

void PlasticItemMaking::tapSelection() {
    for (int i = 1; i <= kBottleCount; ++i) {
        Sprite* base = parts_.bottleBases[i - 1];
        if (base->getTag() == kChosenTag || !base->getBoundingBox().containsPoint(touchInSelection)) continue;
        if (isLocked(i))
            offerVideo(i);
        else
            chooseBottle(i);
        return;
    }
}

void PlasticItemMaking::offerVideo(int bottle) {
    engine::log("Tag=%d", bottle);
    // The item number, not the bottle number: bottle 3 stores 2.
    requestVideoItemIndex = videoItemOf(bottle);
    // The offer takes the touches until it closes, so no second offer stacks on it and
    // no bottle is chosen behind it.
    openPopup(ExtraVideoOffer);
}

void PlasticItemMaking::chooseBottle(int bottle) {
    Parts& p = parts_;
    p.bottleBases[bottle - 1]->setTag(kChosenTag);
    TouchStatus(false);
    click();
    p.selection->setTag(kChosenTag);
    chosenBottle = bottle;
    p.product->setPosition(bottleStarts[bottle - 1]);
    p.product->setTexture(engine::formatted("screen3_bottle_use%d.png", bottle));
    p.selection->runAction(
        Sequence::create(engine::ScaleTo::create(0.5f, 0.0f), CallFunc::create([this] { ToolEntry(); })));
}

// --- a moulding cycle --------------------------------------------------------------------------

void PlasticItemMaking::SwitchAction() {
    Parts& p = parts_;
    p.switchSprite->setTag(kUsedTag);
    TouchStatus(false);
    // Counts the taps within a cycle, so it must be 0 when the cycle starts: 1 begins the pour, 2
    // ends it, and other counts go no further.
    ++stepCount;
    if (stepCount == 1) {
        click();
        p.switchHand->setVisible(false);
        p.switchSprite->setTexture("switch_on.png");
        p.filler->runAction(MoveTo::create(1.0f, design(515, 575)));
        // The filler needs 1 s to come down, so the liquid and its sound wait for it.
        // HandIndication follows 5 s later, so the switch is armed for the second tap 6 s after
        // the first.
        p.liquid->runAction(Sequence::create({DelayTime::create(1.0f), engine::Show::create(),
                                              CallFunc::create([this] { DelaySound(2); }), DelayTime::create(5.0f),
                                              CallFunc::create([this] { HandIndication(); })}));
        return;
    }
    if (stepCount != 2) return;
    p.switchHand->setVisible(false);
    p.switchSprite->setTexture("switch_off.png");
    // The pour stops before the click, so stopping it does not cut the click short.
    DelaySound(99);
    Sprite* product = p.product;
    p.filler->runAction(Sequence::create(
        {MoveTo::create(1.0f, design(515, 640)),
         CallFunc::create([this, product] { DelayParticle(1, product, centreOf(product)); }), DelayTime::create(0.2f),
         CallFunc::create([this] { MouldAction(); })}));
    p.liquid->setVisible(false);
    click();
}

void PlasticItemMaking::MouldAction() {
    Parts& p = parts_;
    // Shown while the halves still stand together, so the bottle is already in place as they part.
    p.product->setVisible(true);
    p.mouldTop->setVisible(false);
    p.leftMould->setTexture(kMouldLeftOpen);
    p.rightMould->setTexture(kMouldRightOpen);
    p.leftMould->runAction(MoveTo::create(0.5f, design(-500, 297)));
    p.rightMould->runAction(
        Sequence::create(MoveTo::create(0.5f, design(1308, 297)), CallFunc::create([this] { DelayTask(1); })));
}

void PlasticItemMaking::DelayTask(int n) {
    Parts& p = parts_;
    if (n == 1) {
        schedule([this](float dt) { movePlatform(dt); }, "movePlatform");
        // The listener alone: the menu and Back stay live while the belt runs.
        touchListener->setEnabled(false);
        for (Sprite* w : p.beltWheels) w->runAction(engine::RepeatForever::create(engine::RotateBy::create(5.0f, 360.0f)));
        return;
    }
    if (n != 2) return;
    // Runs 1, 2, 3: the first two deliveries start another cycle after 0.2 s, the third ends the
    // level.
    ++madeCount;
    unschedule("movePlatform");
    for (Sprite* w : p.beltWheels) w->stopAllActions();
    if (madeCount < kCycles) {
        scheduleOnce([this](float) { ToolEntry(); }, 0.2f, "ToolEntry");
        return;
    }
    // The level is done: nothing turns the touches or the menu on until the pop-up.
    beginCompletion();
    Sprite* background = p.background;
    runAction(Sequence::create(
        {DelayTime::create(1.0f), CallFunc::create([this, background] { DelayParticle(3, background, centreOf(background)); }),
         DelayTime::create(1.0f), CallFunc::create([this] { Next_Wait(3); })}));
}

void PlasticItemMaking::movePlatform(float) {
    Parts& p = parts_;
    const float wrapRight = 1536 * scaleX;
    const float wrapLeft = -visibleSize.width / 2;
    const float width = 1024 * scaleX;
    for (size_t pair = 0; pair < std::size(kBeltPairs); ++pair) {
        for (int half = 0; half < 2; ++half) {
            Sprite* strip = p.beltStrips[2 * pair + half];
            const Sprite* partner = p.beltStrips[2 * pair + 1 - half];
            float x = strip->getPositionX();
            if (kBeltPairs[pair].leftwards) {
                if (x > wrapLeft) x -= kBeltStep;
                if (x <= wrapLeft) x = partner->getPositionX() + width;
            } else {
                if (x < wrapRight) x += kBeltStep;
                // Placed against the partner and not at a fixed x, so the overshoot past the edge
                // is taken into account. At scaleX 1 the first strip passes 1536 at 1538 and, with
                // its partner at 511, goes to 511 - 1024 = -513.
                if (x >= wrapRight) x = partner->getPositionX() - width;
            }
            strip->setPositionX(x);
        }
    }
    Sprite* product = p.product;
    if (product->getPositionX() < 1200 * scaleX) product->setPositionX(product->getPositionX() + kBeltStep);
    // The delivery line at 1190 lies short of the 1200 where the product stops moving, so it is
    // sure to be crossed. At scaleX 1, shape 1 starts at 514 and is delivered at 1192, after 226
    // frames.
    if (product->getPositionX() >= 1190 * scaleX && product->getTag() != kDeliveredTag) {
        product->setTag(kDeliveredTag);
        DelayTask(2);
        // DelayTask(2) has unscheduled this method, but the current call still finishes. The next
        // cycle starts 0.2 s later at the earliest, so the product is hidden and back between the
        // moulds in time.
        product->setPosition(bottleStarts[chosenBottle - 1]);
        product->setVisible(false);
    }
}
