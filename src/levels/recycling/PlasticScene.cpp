/*
 * Moves one container between its waiting place and a hidden hopper zone, and builds the sprites,
 * hint hands and blinking light around it. A scene calls setUpCarry first, then forwards its
 * touches to pickContainer, dragContainer and releaseContainer. These share toolHeld: picking sets
 * it to 1, and either the drop or the release sets it back to 0, so one drag ends in one of the
 * two.
 */
#include "levels/recycling/PlasticScene.h"

#include "app/AdmobHelper.h"
#include "app/Globals.h"
#include "engine/actions/Animate.h"
#include "engine/actions/Animation.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "popups/MyAds.h"

using engine::MoveTo;
using engine::Sequence;
using engine::Sprite;
using engine::Vec2;

namespace {
// Both the first blink frame and the rest picture, so a stopped light looks as it did at the start
// of a blink.
constexpr const char* kLightRest = "plastic_screen1_light_ani1.png";
constexpr float kLightFrameSeconds = 0.2f;
// In design units: with scaleY at 1.5 the hand rises 30 layer points.
constexpr float kHandRise = 20.0f;
}  // namespace

LevelSkeletonParams PlasticScene::plasticParams(engine::Scene* (*next)()) {
    LevelSkeletonParams p;
    p.menuRowY = 625;
    p.homeSlideX = 168;
    p.soundSlideX = 268;
    p.menuDepth = 46;
    p.storyIntroWait = 2;
    p.levelCompleteWait = 0;
    p.nextSceneWait = 1;
    p.nextScene = next;
    // The modulus has to match the number of clips, so change the two together.
    p.praiseClips = LevelSkeletonParams::ninePraiseClips();
    p.praiseModulus = 9;
    p.effects = {{1, "whoo_came.mp3", false, 0}};
    p.soundStop99 = true;
    p.particles = {{1, "successSparkle_small.plist", 0, "particle.mp3", false, true},
                   {3, "full_clean.plist", 0, "particle.mp3", true, false}};
    return p;
}

void PlasticScene::Show_add() {
    AdmobHelper::showAd();
    AdManage = true;
    MyAds::addTo(this);
}

// --- carrying the container -------------------------------------------------------------------

bool PlasticScene::pickContainer() {
    Sprite* c = carry.container;
    // Before setUpCarry the container is null and the touch is ignored. After a drop the tag is
    // kUsedTag, so a container on the hopper can't be picked up again.
    if (!c || c->getTag() != kArmedTag || !c->getBoundingBox().containsPoint(touchPoint)) return false;
    toolHeld = 1;
    click();
    carry.waitHand->setVisible(false);
    carry.dropHand->setVisible(true);
    onContainerPicked();
    return true;
}

bool PlasticScene::dragContainer() {
    if (toolHeld != 1) return false;
    Sprite* c = carry.container;
    // Moved before the overlap test, so the box compared with the zone is the one at the finger's
    // current place.
    c->setPosition(touchPoint);
    if (c->getTag() != kArmedTag || !c->getBoundingBox().intersectsRect(carry.dropZone->getBoundingBox()))
        return false;
    // Clearing toolHeld here makes the releaseContainer call for the same finger return false;
    // otherwise lifting it would send the tipped container home.
    c->setTag(kUsedTag);
    toolHeld = 0;
    TouchStatus(false);
    carry.dropHand->setVisible(false);
    c->setPosition(carry.pourAt);
    c->runAction(engine::RotateTo::create(kTiltSeconds, carry.tilt));
    // Runs as the tilt starts, not after it: work that needs the container fully tipped must wait
    // kTiltSeconds itself.
    onContainerDropped();
    return true;
}

// The tag stays armed, so the container can be picked up again. onArrival may be null; when given,
// it runs after the trip home and before the hint returns.
bool PlasticScene::releaseContainer(engine::FiniteTimeAction* onArrival) {
    logRelease(carry.container);
    if (toolHeld != 1) return false;
    toolHeld = 0;
    TouchStatus(false);
    carry.dropHand->setVisible(false);
    auto* back = MoveTo::create(kReturnSeconds, carry.home);
    auto* hint = engine::CallFunc::create([this] { HandIndication(); });
    carry.container->runAction(onArrival ? Sequence::create(back, onArrival, hint) : Sequence::create(back, hint));
    return true;
}

void PlasticScene::logRelease(const engine::Node* space) const {
    engine::log("Move: X= %f  and  Y=%f", touchPoint.x, touchPoint.y);
    // touchPoint is in this layer's space, so it goes through world space to reach the other
    // node's. A null space logs 0, 0.
    const Vec2 local = space ? space->convertToNodeSpace(convertToWorldSpace(touchPoint)) : Vec2::ZERO;
    engine::log("temploc loc: X= %f  and  Y=%f", local.x, local.y);
}

void PlasticScene::setUpCarry(Sprite* container, const Vec2& zoneAt, const Vec2& waitHandAt, const Vec2& dropHandAt,
                              const Vec2& home, const Vec2& pourAt, float tilt) {
    carry.container = container;
    // The size of this picture times minScale is the area the container has to touch, so another
    // picture would change how easily it drops.
    carry.dropZone = addLayerSprite("web_close.png", zoneAt.x, zoneAt.y, minScale, minScale, -10);
    carry.waitHand = addHand(waitHandAt.x, waitHandAt.y, kHandDepth, raised(waitHandAt.x, waitHandAt.y));
    carry.dropHand = addHand(dropHandAt.x, dropHandAt.y, kHintDepth, raised(dropHandAt.x, dropHandAt.y));
    carry.home = home;
    carry.pourAt = pourAt;
    carry.tilt = tilt;
}

Sprite* PlasticScene::addLayerSprite(const std::string& file, float x, float y, float sx, float sy, int depth) {
    Sprite* s = Sprite::create(file);
    s->setPosition(design(x, y));
    s->setScale(sx, sy);
    addChild(s, depth);
    return s;
}

// --- hands, light, sprites ------------------------------------------------------------------------

Vec2 PlasticScene::raised(float x, float y) const { return design(x, y) + Vec2(0, kHandRise * scaleY); }

// The bob runs even while the hand is hidden, one round taking 0.7 + 0.7 = 1.4 s, so showing a
// hint only means making it visible.
Sprite* PlasticScene::addHand(float x, float y, int depth, const Vec2& to) {
    Sprite* hand = Sprite::create("Indication_Hand.png");
    hand->setPosition(design(x, y));
    hand->setScale(minScale);
    hand->setRotation(210.0f);
    hand->setVisible(false);
    addChild(hand, depth);
    const Vec2 home = hand->getPosition();
    hand->runAction(engine::RepeatForever::create(
        Sequence::create(MoveTo::create(kBobSeconds, to), MoveTo::create(kBobSeconds, home))));
    return hand;
}

void PlasticScene::runLight(Sprite* light) {
    // Three frames of 0.2 s give a blink of 0.6 s, repeated until stopLight.
    auto* frames = engine::Animation::create(
        {kLightRest, "plastic_screen1_light_ani2.png", "plastic_screen1_light_ani3.png"}, kLightFrameSeconds);
    light->runAction(engine::RepeatForever::create(engine::Animate::create(frames)));
}

void PlasticScene::stopLight(Sprite* light) {
    // Stopping leaves whichever frame was showing, hence the texture reset afterwards. It also
    // ends any other action on the light.
    light->stopAllActions();
    light->setTexture(kLightRest);
}

// Unlike addLayerSprite, this takes the point as it is, without design conversion or scaling.
Sprite* PlasticScene::addChildSprite(engine::Node* parent, const std::string& file, const Vec2& at, int depth) {
    Sprite* s = Sprite::create(file);
    s->setPosition(at);
    parent->addChild(s, depth);
    return s;
}
