/*
 * Slides a poster picture over the running scene, fetched through the network or read back from a
 * saved file, and reports its fate through global variables. In feed mode the work is a chain of
 * callbacks: the feed is downloaded, written to disk, read back and parsed, then the picture comes
 * from the slot's own file or from a second download. A downloaded picture is rendered into the
 * slot's file once it has slid in. Closing records the slot, advances the turn index, and removes
 * the pop-up after the slide-out. The download callbacks capture this, so requests must be
 * cancelled before the object goes.
 */
#include "popups/RingAlert.h"

#include <cstdio>
#include <new>

#include "app/AdmobHelper.h"
#include "app/AppSettings.h"
#include "app/Globals.h"
#include "engine/base/FinishCreate.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerTouchAllAtOnce.h"
#include "engine/input/Touch.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/HttpResponse.h"
#include "engine/services/UserDefault.h"
#include "engine/ui/Button.h"
#include "popups/PromotionDownload.h"
#include "popups/PromotionFeed.h"

using engine::CallFunc;
using engine::MoveTo;
using engine::ScaleTo;
using engine::Sequence;
using engine::Vec2;

namespace {

constexpr const char* kClick = "playSound.mp3";
constexpr const char* kFeedTag = "GET test1";
// Opacity runs to 255, so the dim picture ends at about 57 percent.
constexpr int kDimOpacity = 145;
// Where the poster waits before sliding in and where it ends after sliding out, far below the
// screen.
constexpr float kPosterHiddenY = -1500.0f;

// The poster's slide, in design units: it overshoots its resting place by 30,
// drops 30 below and settles; leaving, it rises, dips and falls out below.
struct Slide {
    // The x stays the same for the whole slide; rest is the y at which the poster settles.
    float x, rest;
};
constexpr Slide kLandscape{512, 384};
constexpr Slide kPortrait{384, 512};
// In landscape the slide-in therefore passes through y 414, then 354, and stops at 384.
constexpr float kOvershoot = 30.0f;
constexpr Vec2 kCloseLandscape(885, 655);  // in the poster's own pixels
constexpr Vec2 kClosePortrait(655, 885);

engine::UserDefault* settings() { return engine::UserDefault::getInstance(); }

// The pattern must hold exactly one %d. The longest one used, isWebPosterLoadedInCache%d, gives 25
// characters for a one-digit slot; snprintf would cut a longer key at 63 rather than overrun the
// buffer.
std::string slotKey(const char* pattern, int slot) {
    char key[64];
    std::snprintf(key, sizeof key, pattern, slot);
    return key;
}

std::string posterFile(int slot) { return slotKey("webPoster%d.png", slot); }

void click() { engine::AudioEngine::getInstance()->playEffect(kClick, false, 1.0f, 0.0f, 1.0f); }

}  // namespace

// --- factory and set-up ------------------------------------------------------------------------

RingAlert* RingAlert::create() { return engine::finishCreate(new (std::nothrow) RingAlert()); }

// The feed request starts in init, before the pop-up has a parent. One that is released without
// entering a scene gets no onExit, so the cancel has to be repeated here.
RingAlert::~RingAlert() { PromotionDownload::cancelFor(this); }

void RingAlert::onExit() {
    // Gone from the scene: no response may reach this pop-up any more.
    PromotionDownload::cancelFor(this);
    engine::Layer::onExit();
}

int RingAlert::currentSlot() {
    const int slot = settings()->getIntegerForKey("getPosterTurnIndex");
    // The slot goes into setting keys and file names, so a stored 0 or 6 is turned into 1 before
    // it can name a slot that does not exist.
    return slot >= 1 && slot <= kSlots ? slot : 1;
}

// Every orientation value except 2 counts as landscape.
bool RingAlert::landscape() const { return deviceOrientation != 2; }

bool RingAlert::init() {
    if (!engine::Layer::init()) return false;
    auto* director = engine::Director::getInstance();
    visibleSize = director->getVisibleSize();
    origin = director->getVisibleOrigin();
    // The layout is drawn for 1024 x 768. On a visible area of 1136 x 640, scaleX is about 1.11
    // and scaleY about 0.83, so minScale is 0.83 and the poster fits both ways without distortion.
    scaleX = visibleSize.width / 1024.0f;
    scaleY = visibleSize.height / 768.0f;
    minScale = scaleX < scaleY ? scaleX : scaleY;
    engine::TextureCache::getInstance().removeUnusedTextures();
    engine::log("PopupShow2");

    // Closing sets AlertIndex back to 0 while the pop-up still exists, so the mode it was opened
    // for is kept in a member.
    mode_ = AlertIndex;
    if (mode_ == PosterFromFeed) {
        // Set-up still succeeds without a connection, but poster_, close_ and touchListener_ stay
        // null.
        if (!AdmobHelper::isInternetConnected()) return true;  // stays empty
        buildPoster();
        PromotionDownload::requestFeed(this, AppSettings::kBannerFeedPath, kFeedTag,
                                       [this](engine::HttpResponse* r) { onFeedResponse(r); });
    } else if (mode_ == PosterFromCache) {
        openCachedPoster();
    }
    return true;
}

void RingAlert::buildPoster() {
    const Slide& s = landscape() ? kLandscape : kPortrait;
    // The bundled picture only gives the sprite something to hold; showPoster replaces its texture
    // and makes it visible once the real picture is there.
    poster_ = engine::Sprite::create(landscape() ? "web_poster1.png" : "web_posterPortrait.png");
    poster_->setPosition(design(s.x, kPosterHiddenY));
    poster_->setScale(minScale);
    poster_->setVisible(false);
    addChild(poster_);

    close_ = engine::Button::create("web_close.png");
    close_->setZoomScale(0.01f);
    close_->addClickEventListener([this](engine::Ref* sender) { onwebClose(sender); });
    // The button is a child of the poster, so it slides and scales with it and its position needs
    // no design scaling.
    close_->setPosition(landscape() ? kCloseLandscape : kClosePortrait);
    poster_->addChild(close_);

    // Created here and not in init, so a pop-up that built no poster has no listener; TouchStatus
    // checks for that.
    touchListener_ = engine::EventListenerTouchAllAtOnce::create();
    touchListener_->onTouchesBegan = [this](const auto& t, engine::Event* e) { onTouchesBegan(t, e); };
    touchListener_->onTouchesMoved = [this](const auto& t, engine::Event* e) { onTouchesMoved(t, e); };
    touchListener_->onTouchesEnded = [](const auto&, engine::Event*) {};
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_,
                                                                                                  this);
}

// --- the download chain -------------------------------------------------------------------------

void RingAlert::onFeedResponse(engine::HttpResponse* response) {
    // Tests the global and not mode_: if AlertIndex changed while the feed was on its way, the
    // late answer is dropped.
    if (AlertIndex != PosterFromFeed) return;
    if (!PromotionDownload::succeeded(response)) {
        closeWithoutPoster();
        return;
    }
    engine::log("%s", "");
    writeFileFromRequest(response, kFeedFile);
}

// The loader called here ignores the response and reads kFeedFile from disk, so fileName has to be
// kFeedFile for the new feed to be the one parsed.
void RingAlert::writeFileFromRequest(engine::HttpResponse* response, const char* fileName) {
    feedPath_ = PromotionDownload::writeFeedFile(response, fileName, true);
    loadDataWithRapidJson(response);
}

void RingAlert::loadDataWithRapidJson(engine::HttpResponse*) {
    if (AlertIndex != PosterFromFeed) return;
    const int slot = currentSlot();
    const std::string text = PromotionDownload::readFeedFile(kFeedFile);
    if (PromotionFeed::isEmpty(text)) {
        engine::log("RingAlert: the poster feed is empty");
        closeWithoutPoster();
        return;
    }
    const auto entries = PromotionFeed::parseBanner(text, slot, landscape());
    if (entries.empty()) {
        // Nothing for this slot: there is no poster to show, so nothing may hold the title screen.
        engine::log("RingAlert: the poster feed has no poster for slot %d", slot);
        closeWithoutPoster();
        return;
    }
    // Each element overwrites the one before, so when the slot has several, the last one is shown.
    for (const auto& entry : entries) {
        webPosterURL = entry.image;
        webPosterGameLink = entry.link;
    }

    const std::string linkKey = slotKey("webPosterGameLink%d", slot);
    // The stored link must be read before the next line replaces it, or the comparison below would
    // find no change.
    const std::string oldLink = settings()->getStringForKey(linkKey);
    settings()->setStringForKey(linkKey, webPosterGameLink);
    // The saved picture is used only if the feed still gives the same link and the slot's flag is
    // set. A changed link leads to a download even when the flag is set.
    if (oldLink == webPosterGameLink && settings()->getBoolForKey(slotKey("isWebPosterLoadedInCache%d", slot)))
        showFromCache(slot);
    else
        getProfilePictureFromServer(webPosterURL);
}

void RingAlert::getProfilePictureFromServer(const std::string& url) {
    PromotionDownload::requestImage(this, url, [this](engine::HttpResponse* r) { onPictureResponse(r); });
}

// A failed download or a picture that does not decode leaves the poster hidden and
// isWebPosterLoaded unchanged.
void RingAlert::onPictureResponse(engine::HttpResponse* response) {
    if (!response->isSucceed()) {
        engine::log("RingAlert: the poster picture did not come (%s)", response->getErrorBuffer());
        return;
    }
    if (AlertIndex != PosterFromFeed) return;
    // With isSplash false the picture is not shown: the mode is cleared, the closed signal given
    // and the director resumed.
    if (!isSplash) {
        AlertIndex = 0;
        RingIndex = PopupClosedSignal;
        engine::Director::getInstance()->resume();
        return;
    }
    // Only a picture that decoded may hold the title screen's touches.
    engine::Texture2D* texture = PromotionDownload::textureFromBody(response);
    if (!texture) return;
    isWebPosterLoaded = PosterOnScreen;
    showPoster(texture, true);
}

void RingAlert::showFromCache(int slot) {
    engine::Texture2D* texture = PromotionDownload::textureFromWritableFile(posterFile(slot));
    if (!texture) {
        engine::log("RingAlert: %s cannot be read; every slot's poster will be downloaded again",
                    posterFile(slot).c_str());
        // The stored links stay as they are, so these flags are what sends the next visit to the
        // download instead of back to the unreadable file.
        for (int n = 1; n <= kSlots; ++n) settings()->setBoolForKey(slotKey("isWebPosterLoadedInCache%d", n), false);
        webPosterGameLink.clear();
        closeWithoutPoster();
        return;
    }
    isWebPosterLoaded = PosterOnScreen;
    showPoster(texture, false);
}

// Ends a visit that has nothing to show. The pop-up may be freed by the last call, so callers must
// return straight after this without touching a member.
void RingAlert::closeWithoutPoster() {
    AlertIndex = 0;
    RingIndex = PopupClosedSignal;
    engine::Director::getInstance()->resume();
    removeFromParentAndCleanup(true);  // may be the last reference: nothing after this
}

// --- showing ------------------------------------------------------------------------------------

void RingAlert::showPoster(engine::Texture2D* texture, bool renderAfterSlide) {
    // The poster was built hidden, so the texture is in place before the sprite can be seen.
    poster_->setTexture(texture);
    poster_->setVisible(true);

    const Slide& s = landscape() ? kLandscape : kPortrait;
    dim_ = engine::Sprite::create("black_screen.png");
    dim_->setScale(scaleX, scaleY);
    dim_->setPosition(landscape() ? design(512, 384) : design(384, 512));
    dim_->setOpacity(0);
    // Depth -1 keeps the dim picture behind the poster, which was added at the default depth.
    addChild(dim_, -1);
    dim_->runAction(engine::FadeTo::create(1.0f, kDimOpacity));

    poster_->setPosition(design(s.x, kPosterHiddenY));
    // The three moves take 0.4, 0.2 and 0.2 seconds, so a downloaded poster is rendered 0.8
    // seconds after it starts to slide.
    auto* slideIn = Sequence::create(MoveTo::create(0.4f, design(s.x, s.rest + kOvershoot)),
                                     MoveTo::create(0.2f, design(s.x, s.rest - kOvershoot)),
                                     MoveTo::create(0.2f, design(s.x, s.rest)));
    // Lets onwebClose know that the render at the end of the slide has not run yet.
    renderPending_ = renderAfterSlide;
    if (renderAfterSlide)
        poster_->runAction(Sequence::create(slideIn, CallFunc::create([this] { generatePosterImage(); })));
    else
        poster_->runAction(slideIn);
}

// Draws a copy of the poster's texture into an off-screen canvas and saves that as a PNG. It takes
// the slot from the stored turn index, so it must run before onwebClose advances that index.
void RingAlert::generatePosterImage() {
    renderPending_ = false;
    const int slot = currentSlot();
    engine::Texture2D* texture = poster_->getTexture();
    if (!texture) return;
    const float w = texture->getContentSize().width * minScale;
    const float h = texture->getContentSize().height * minScale;
    engine::Sprite* copy = engine::Sprite::createWithTexture(texture);
    copy->setScale(minScale);
    // The canvas measures w by h, so half of each puts the copy in its middle and fills it from
    // edge to edge.
    copy->setPosition(Vec2(w / 2, h / 2));
    addChild(copy);
    engine::RenderTexture* canvas = engine::RenderTexture::create(static_cast<int>(w), static_cast<int>(h));
    if (canvas) {
        canvas->begin();
        canvas->visit(copy);
        canvas->end();
        if (!canvas->saveToFile(posterFile(slot), engine::Image::Format::PNG))
            engine::log("RingAlert: %s could not be written", posterFile(slot).c_str());
    }
    // The copy stays a child of the pop-up. It is hidden in the same call that added it, so it
    // does not remain over the scene.
    copy->setVisible(false);
}

// --- mode 202: the slot closed last, from its picture -------------------------------------------

void RingAlert::openCachedPoster() {
    const int last = settings()->getIntegerForKey("lastPosterWas");
    // The range is checked first, so a stored value outside 1..5 is not used to look up a flag or
    // a file.
    const bool cached = last >= 1 && last <= kSlots && settings()->getBoolForKey(slotKey("isWebPosterLoadedInCache%d", last));
    engine::Texture2D* texture = cached ? PromotionDownload::textureFromWritableFile(posterFile(last)) : nullptr;
    if (!texture) {
        if (cached) engine::log("RingAlert: %s cannot be read", posterFile(last).c_str());
        // This runs inside init, before the pop-up has a parent, so it signals the close but has
        // nothing to remove itself from.
        RingIndex = PopupClosedSignal;
        unscheduleAllCallbacks();
        AlertIndex = 0;
        engine::Director::getInstance()->resume();
        return;  // shows nothing
    }
    buildPoster();
    showPoster(texture, false);
}

// --- closing ------------------------------------------------------------------------------------

void RingAlert::onwebClose(engine::Ref*) {
    click();
    // Must come before the turn index moves on: a tap during the slide-out would otherwise open
    // the next slot's link.
    TouchStatus(false);
    if (mode_ == PosterFromFeed) {
        // Closed before the slide-in ended: render now, so the slot's cache flag tells the truth.
        if (renderPending_) generatePosterImage();
        const int slot = currentSlot();
        settings()->setBoolForKey(slotKey("isWebPosterLoadedInCache%d", slot), true);
        close_->setEnabled(false);
        settings()->setIntegerForKey("lastPosterWas", slot);
        // Slot 3 is followed by 4; slot 5 would give 6, which is past kSlots, so it wraps to 1.
        settings()->setIntegerForKey("getPosterTurnIndex", slot + 1 > kSlots ? 1 : slot + 1);
        const Slide& s = landscape() ? kLandscape : kPortrait;
        // Also drops a slide-in still under way together with its render callback, which would now
        // save this picture under the next slot's name.
        poster_->stopAllActions();
        poster_->runAction(Sequence::create(MoveTo::create(0.3f, design(s.x, s.rest + kOvershoot)),
                                            MoveTo::create(0.3f, design(s.x, s.rest - kOvershoot)),
                                            MoveTo::create(0.4f, design(s.x, kPosterHiddenY)),
                                            CallFunc::create([this] { onwebCloseDelay(); })));
    } else {
        close_->setEnabled(false);
        // The poster already stands at minScale, so the first step is a 0.3 second hold before it
        // shrinks away.
        poster_->runAction(Sequence::create(ScaleTo::create(0.3f, minScale), ScaleTo::create(0.3f, 0.0f),
                                            CallFunc::create([this] { onwebCloseDelay(); })));
    }
}

void RingAlert::onwebCloseDelay() {
    RingIndex = PopupClosedSignal;
    // A poster opened from its saved picture leaves isWebPosterLoaded as it was.
    if (mode_ != PosterFromCache) isWebPosterLoaded = PosterDismissed;
    unscheduleAllCallbacks();
    AlertIndex = 0;
    engine::Director::getInstance()->resume();
    removeFromParentAndCleanup(true);  // may be the last reference: nothing after this
}

void RingAlert::TouchStatus(bool on) {
    if (touchListener_) touchListener_->setEnabled(on);
}

// --- touches ------------------------------------------------------------------------------------

void RingAlert::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    // Only a poster from the feed opens a store link; one shown from its saved picture reacts to
    // nothing but its close button.
    if (mode_ != PosterFromFeed || touches.empty() || !poster_ || !poster_->isVisible()) return;
    const Vec2 world = touches.front()->getLocation();
    // The close button answers its own taps.
    if (close_->getBoundingBox().containsPoint(poster_->convertToNodeSpace(world))) return;
    // The poster's box is in this layer's coordinates, while the button's box above is in the
    // poster's, so the touch is converted separately for each test.
    if (!poster_->getBoundingBox().containsPoint(convertToNodeSpace(world))) return;
    click();
    // The link is read again from the current slot's setting, where loadDataWithRapidJson stored
    // it.
    webPosterGameLink = settings()->getStringForKey(slotKey("webPosterGameLink%d", currentSlot()));
    AdmobHelper::showMoreApps(webPosterGameLink);
    engine::log("Request to: %s", webPosterGameLink.c_str());
}

void RingAlert::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (touches.empty()) return;
    const Vec2 p = touches.front()->getLocation();
    engine::log("Move: X= %f  and  Y=%f", p.x, p.y);
}
