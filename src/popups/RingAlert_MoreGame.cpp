/*
 * Shows a two-column scrolling grid of games, each with an icon and a name, and passes a tapped
 * entry's link to AdmobHelper. Set-up takes one of three routes: build at once from textures kept
 * by an earlier pop-up, start downloading behind a connecting layer, or signal closed when there
 * is no connection. The download is a chain of callbacks: the feed is saved to a file, read back
 * and parsed, then icons arrive one at a time and the first of them reveals the grid.
 * AlertIndex_MoreGame must be set before creation and is checked again as responses arrive, while
 * RingIndex tells the opener that the pop-up has closed.
 */
#include "popups/RingAlert_MoreGame.h"

#include <algorithm>
#include <new>

#include "app/AdmobHelper.h"
#include "app/AppSettings.h"
#include "app/Globals.h"
#include "engine/base/FinishCreate.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Color.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerTouchAllAtOnce.h"
#include "engine/input/Touch.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/HttpResponse.h"
#include "engine/services/MessageBox.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollView.h"
#include "popups/PromotionDownload.h"
#include "popups/PromotionFeed.h"

using engine::Button;
using engine::ScaleTo;
using engine::Sequence;
using engine::Sprite;
using engine::Vec2;

namespace {

constexpr const char* kClick = "playSound.mp3";
constexpr const char* kFeedTag = "GET test1";
constexpr const char* kFont = "Arial_Rounded_MT_Bold.ttf";
constexpr float kFontSize = 18.0f;
// Out of 255, so about 57% opaque; the grid's dim and the connecting picture share it.
constexpr int kDimOpacity = 145;
// Above the grid's dim and panel, which are added at the default depth.
constexpr int kConnectingDepth = 15;

// Where the grid's parts sit, by orientation: the panel's own pixels for the
// scroll view, header and close; the scroll view's for the entry columns.
struct GridLayout {
    const char* panel;
    const char* box;
    // Height of the visible window; rows beyond it are reached by scrolling.
    float viewHeight;
    float leftX, rightX;
    // Distance from the top of the scrolled content down to the first row's position.
    float firstRowBelowTop;
    Vec2 close;
};
constexpr GridLayout kLandscape{"web_moregameAlert.png", "game_box.png", 580, 210, 621, 68, {788, 636}};
constexpr GridLayout kPortrait{"web_moregameAlert1.png", "game_box1.png", 920, 192, 560, 60, {704, 987}};
constexpr Vec2 kScrollViewAt(0, 18);
constexpr Vec2 kIconAt(59, 59.5f);  // in the entry's pixels
constexpr Vec2 kNameAt(120, 90);
constexpr Vec2 kHeaderLandscapeAt(415.5f, 338);

void click() { engine::AudioEngine::getInstance()->playEffect(kClick, false, 1.0f, 0.0f, 1.0f); }

}  // namespace

// --- factory and set-up ------------------------------------------------------------------------

RingAlert_MoreGame* RingAlert_MoreGame::create() { return engine::finishCreate(new (std::nothrow) RingAlert_MoreGame()); }

// Set-up already sends the feed request, before the pop-up has a parent, so one destroyed without
// ever entering a scene still has a callback to cancel here.
RingAlert_MoreGame::~RingAlert_MoreGame() { PromotionDownload::cancelFor(this); }

void RingAlert_MoreGame::onExit() {
    // Gone from the scene (the title screen's unseen copy goes with the title screen):
    // no response may reach this pop-up any more.
    PromotionDownload::cancelFor(this);
    engine::Layer::onExit();
}

// Clamping keeps every index below kFeedEntryCount, the number of slots the feed loop fills: a
// negative CallCount gives 0 and an oversized one gives kFeedEntryCount.
int RingAlert_MoreGame::entryCount() { return std::clamp(CallCount, 0, kFeedEntryCount); }

// Any orientation value other than 2 counts as landscape.
bool RingAlert_MoreGame::landscape() const { return deviceOrientation != 2; }

bool RingAlert_MoreGame::init() {
    if (!engine::Layer::init()) return false;
    auto* director = engine::Director::getInstance();
    visibleSize = director->getVisibleSize();
    origin = director->getVisibleOrigin();
    scaleX = visibleSize.width / 1024.0f;
    scaleY = visibleSize.height / 768.0f;
    // The smaller factor keeps the panel undistorted and within the screen: a visible size of 2048
    // x 1152 gives 2 and 1.5, so 1.5 is used.
    minScale = scaleX < scaleY ? scaleX : scaleY;
    engine::TextureCache::getInstance().removeUnusedTextures();

    mode_ = AlertIndex_MoreGame;
    // Any other mode leaves a bare layer, and set-up still succeeds.
    if (mode_ != MoreGamesGrid) return true;
    // The flag is set once the last icon has arrived, so names, links and textures are all held
    // and no request is needed.
    if (isLoadedAllImageFromServer == 1) {
        buildGrid(true);
        // An entry without a kept texture goes on showing the placeholder picture from buildGrid.
        for (int i = 0; i < entryCount(); ++i)
            if (webTexture[i]) icons_[i]->setTexture(webTexture[i]);
        addNames();
        popIn();
        addTouchListener();
    } else if (AdmobHelper::isInternetConnected()) {
        addConnectingLayer();
        // The callback captures this, so it relies on cancelFor in onExit and the destructor to
        // keep it from running on a pop-up that has gone.
        PromotionDownload::requestFeed(this, AppSettings::kMoreGamesFeedPath, kFeedTag,
                                       [this](engine::HttpResponse* r) { onFeedResponse(r); });
    } else {
        closeOffline();
    }
    return true;
}

// Runs inside init, before the opener has the pointer, so it reports the close through the shared
// flags and leaves the layer itself in place.
void RingAlert_MoreGame::closeOffline() {
    unscheduleAllCallbacks();
    AlertIndex_MoreGame = 0;
    RingIndex = PopupClosedSignal;
    isWebPosterLoaded = PosterDismissed;
    engine::Director::getInstance()->resume();
    engine::showMessageBox("Please check your internet connection and try again", "No connection to store");
}

void RingAlert_MoreGame::addConnectingLayer() {
    connecting_ = engine::Layer::create();
    addChild(connecting_, kConnectingDepth);
    Sprite* back = Sprite::create("web_connecting_alert.png");
    back->setPosition(landscape() ? design(512, 384) : design(384, 512));
    back->setScale(scaleX, scaleY);
    back->setOpacity(kDimOpacity);
    connecting_->addChild(back);
    Sprite* spinner = Sprite::create("web_progress_loading.png");
    spinner->setPosition(landscape() ? design(512, 360) : design(384, 492));
    spinner->setScale(minScale);
    // One turn every 1.5 s, until removal with cleanup stops the action.
    spinner->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.5f, 360.0f)));
    connecting_->addChild(spinner);
}

// Does nothing when no connecting layer exists, as when the grid was built from kept textures.
void RingAlert_MoreGame::removeConnectingLayer() {
    if (!connecting_) return;
    connecting_->removeFromParentAndCleanup(true);
    // The parent may have held the last reference, so the pointer must not be used again.
    connecting_ = nullptr;
}

void RingAlert_MoreGame::addTouchListener() {
    // A second listener would make each move be handled twice.
    if (touchListener_) return;
    touchListener_ = engine::EventListenerTouchAllAtOnce::create();
    // Taps need no handling here: the entries and the close button carry their own click
    // listeners.
    touchListener_->onTouchesBegan = [](const auto&, engine::Event*) {};
    touchListener_->onTouchesMoved = [this](const auto& t, engine::Event* e) { onTouchesMoved(t, e); };
    touchListener_->onTouchesEnded = [](const auto&, engine::Event*) {};
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_,
                                                                                                  this);
}

// --- the grid -------------------------------------------------------------------------------------

void RingAlert_MoreGame::buildGrid(bool visible) {
    // With visible false the dim and panel are built hidden, and the close button with them as the
    // panel's child, so names and icons can be filled in before anything shows.
    const GridLayout& g = landscape() ? kLandscape : kPortrait;
    const Vec2 centre = landscape() ? design(512, 384) : design(384, 512);

    dim_ = Sprite::create("black_screen.png");
    dim_->setPosition(centre);
    dim_->setScale(scaleX, scaleY);
    dim_->setOpacity(kDimOpacity);
    dim_->setVisible(visible);
    addChild(dim_);

    panel_ = Sprite::create(g.panel);
    panel_->setPosition(centre);
    // Starts at zero size because popIn grows it; without that call the panel would stay unseen
    // even when visible.
    panel_->setScale(0.0f);
    panel_->setVisible(visible);
    addChild(panel_);
    const engine::Size panelSize = panel_->getContentSize();

    const int count = entryCount();
    // Two entries share a row, so 8 entries give content four rows high.
    const float innerHeight = static_cast<float>(count / 2) * kRowHeight;
    scrollView_ = engine::ScrollView::create();
    scrollView_->setDirection(engine::ScrollView::Direction::VERTICAL);
    scrollView_->setTouchEnabled(true);
    scrollView_->setPosition(kScrollViewAt);
    scrollView_->setContentSize(engine::Size(panelSize.width, g.viewHeight));
    scrollView_->setBounceEnabled(true);
    scrollView_->setInnerContainerSize(engine::Size(panelSize.width, innerHeight));
    scrollView_->setScrollBarEnabled(false);
    panel_->addChild(scrollView_);

    // Two columns; entry i sits one row below entry i - 2.
    const float firstRowY = innerHeight - g.firstRowBelowTop;
    // Entry i, its icon, name, link and texture all share index i, so both lists must be rebuilt
    // together from empty.
    entries_.clear();
    icons_.clear();
    for (int i = 0; i < count; ++i) {
        Button* entry = Button::create(g.box);
        entry->addClickEventListener([this](engine::Ref* sender) { onwebMoreApp(sender); });
        // The tag is how onwebMoreApp finds the tapped entry's link.
        entry->setTag(i);
        entry->setZoomScale(0.01f);
        // Entry 3 in landscape goes to the right column, x 621, one row below the first: 3 / 2 is
        // 1.
        entry->setPosition(Vec2(i % 2 == 0 ? g.leftX : g.rightX, firstRowY - static_cast<float>(i / 2) * kRowHeight));
        scrollView_->addChild(entry);
        Sprite* icon = Sprite::create("web_icon.png");
        icon->setPosition(kIconAt);
        entry->addChild(icon);
        entries_.push_back(entry);
        icons_.push_back(icon);
    }

    // Added after the scroll view at the same depth, so it draws over entries that scroll beneath
    // it.
    header_ = Button::create(landscape() ? "web_alert_upper.png" : "web_alert_upper1.png");
    header_->setPosition(landscape() ? kHeaderLandscapeAt : Vec2(panelSize.width / 2, panelSize.height / 2));
    header_->setZoomScale(0.0f);
    // The button serves as a plain picture: with touch off and no zoom it does not react to a
    // press.
    header_->setTouchEnabled(false);
    panel_->addChild(header_);

    close_ = Button::create("web_close.png");
    close_->setPosition(g.close);
    close_->setZoomScale(0.01f);
    close_->addClickEventListener([this](engine::Ref* sender) { onwebClose(sender); });
    panel_->addChild(close_);
}

// Needs the grid built and webStrName filled first, since it walks entries_ and reads the name at
// the same index.
void RingAlert_MoreGame::addNames() {
    for (size_t i = 0; i < entries_.size(); ++i) {
        auto* name = engine::Label::createWithTTF(webStrName[i], kFont, kFontSize);
        // A label that cannot be made leaves its entry with just the icon.
        if (!name) continue;
        name->setTextColor(engine::Color4B{0, 0, 0, 255});
        // Anchored at the left middle, so names of any length start at the same x and grow to the
        // right.
        name->setAnchorPoint(Vec2(0.0f, 0.5f));
        name->setPosition(kNameAt);
        entries_[i]->addChild(name);
    }
}

void RingAlert_MoreGame::popIn() {
    // Overshoots by a tenth and settles: with minScale 1.5 the panel reaches 1.65 after 0.5 s,
    // then 1.5 after another 0.2 s.
    panel_->runAction(Sequence::create(ScaleTo::create(0.5f, 1.1f * minScale), ScaleTo::create(0.2f, minScale)));
}

// --- the download chain -------------------------------------------------------------------------

void RingAlert_MoreGame::onFeedResponse(engine::HttpResponse* response) {
    // The mode may have been cleared while the request was under way; the response is then
    // dropped.
    if (AlertIndex_MoreGame != MoreGamesGrid) return;
    if (!PromotionDownload::succeeded(response)) {
        unscheduleAllCallbacks();
        removeConnectingLayer();
        AlertIndex_MoreGame = 0;
        RingIndex = PopupClosedSignal;
        isWebPosterLoaded = PosterDismissed;
        return;  // the pop-up stays, empty
    }
    engine::log("Http Test, dump data: ");
    engine::log("%s", "");
    writeFileFromRequest(response, kFeedFile);
}

// fileName has to be kFeedFile, because the next step reads the feed back from that file and not
// from the response.
void RingAlert_MoreGame::writeFileFromRequest(engine::HttpResponse* response, const char* fileName) {
    feedPath_ = PromotionDownload::writeFeedFile(response, fileName, true);
    loadDataWithRapidJson(response);
}

void RingAlert_MoreGame::loadDataWithRapidJson(engine::HttpResponse*) {
    if (AlertIndex_MoreGame != MoreGamesGrid) return;
    // Built before the text is examined, since addNames and the icon callbacks need the entries to
    // exist.
    buildGrid(false);
    const std::string text = PromotionDownload::readFeedFile(kFeedFile);
    if (PromotionFeed::isEmpty(text)) {
        engine::log("RingAlert_MoreGame: the more-games feed is empty");
        AlertIndex_MoreGame = 0;
        RingIndex = PopupClosedSignal;
        engine::Director::getInstance()->resume();
        // Takes the connecting layer and the hidden grid away too, as they are its children.
        removeFromParentAndCleanup(true);  // may be the last reference: nothing after this
        return;
    }
    const auto games = PromotionFeed::parseMoreGames(text, kFeedEntryCount);
    if (games.empty()) engine::log("RingAlert_MoreGame: the more-games feed lists no games");
    for (size_t i = 0; i < static_cast<size_t>(kFeedEntryCount); ++i) {
        // Entries past the feed's end are left empty, not holding an older feed's games.
        const PromotionFeed::Entry empty;
        const PromotionFeed::Entry& game = i < games.size() ? games[i] : empty;
        // These arrays outlast the pop-up: a later one built from kept textures reads its names
        // and links from them.
        webStrIconURL[i] = game.image;
        webStrMoregameURL[i] = game.link;
        webStrName[i] = game.name;
        if (i >= games.size()) continue;
        const int n = static_cast<int>(i);
        engine::log("URL Value icon is%d: %s", n, game.image.c_str());
        engine::log("URL Value ituneslink is%d: %s", n, game.link.c_str());
        engine::log("URL Value appname is%d: %s", n, game.name.c_str());
    }
    addNames();
    // Requests just the first icon; onIconResponse asks for each next one.
    if (entryCount() > 0) getProfilePictureFromServer(webStrIconURL[0]);
}

void RingAlert_MoreGame::getProfilePictureFromServer(const std::string& url) {
    PromotionDownload::requestImage(this, url, [this](engine::HttpResponse* r) { onIconResponse(r); });
}

// k_ is the index of the icon being waited for, which holds because one request is made at a time.
// Each early return ends the chain before the all-loaded flag is set, so this run does not mark
// the icons as complete.
void RingAlert_MoreGame::onIconResponse(engine::HttpResponse* response) {
    if (!response->isSucceed()) {
        engine::log("RingAlert_MoreGame: icon %d did not come (%s); the grid stops there", k_,
                    response->getErrorBuffer());
        return;
    }
    if (AlertIndex_MoreGame != MoreGamesGrid) return;
    if (!isSplash) {
        AlertIndex_MoreGame = 0;
        RingIndex = PopupClosedSignal;
        return;
    }
    // Guards the indexing of icons_ and webTexture below.
    if (k_ >= static_cast<int>(icons_.size())) return;
    engine::Texture2D* texture = PromotionDownload::textureFromBody(response);
    if (!texture) return;  // as a failed download: the chain stops here
    icons_[k_]->setTexture(texture);
    // Kept outside the pop-up so that a later one can show the icon without downloading it.
    PromotionDownload::keepTexture(webTexture[k_], texture);
    ++k_;
    // True for the first icon only, since the panel is made visible just below; the grid appears
    // then and later icons fill in while it is on screen.
    if (!panel_->isVisible()) {
        addTouchListener();
        popIn();
        removeConnectingLayer();
    }
    dim_->setVisible(true);
    panel_->setVisible(true);
    // k_ has already moved on: with 6 entries it is 6 after the last icon, 6 <= 5 fails, and the
    // set is marked complete.
    if (k_ <= entryCount() - 1)
        getProfilePictureFromServer(webStrIconURL[k_]);
    else
        isLoadedAllImageFromServer = 1;
}

// --- entries and closing ------------------------------------------------------------------------

void RingAlert_MoreGame::onwebMoreApp(engine::Ref* sender) {
    click();
    const int i = static_cast<engine::Node*>(sender)->getTag();
    // The tag indexes webStrMoregameURL, so a value outside the feed's slots is ignored after the
    // click sound.
    if (i < 0 || i >= kFeedEntryCount) return;
    AdmobHelper::showMoreApps(webStrMoregameURL[i]);
    engine::log("Request to: %s", webStrMoregameURL[i].c_str());
}

void RingAlert_MoreGame::onwebClose(engine::Ref*) {
    click();
    // Stops the pop-up's own listener only; the buttons are separate, which is why close_ is
    // disabled as well.
    TouchStatus(false);
    close_->setEnabled(false);  // one close: a second tap must not send the signal twice
    // For a panel at rest the first step is a 0.3 s hold and the second shrinks it away, so
    // onwebCloseDelay runs about 0.6 s after the tap.
    panel_->runAction(Sequence::create(ScaleTo::create(0.3f, minScale), ScaleTo::create(0.3f, 0.0f),
                                       engine::CallFunc::create([this] { onwebCloseDelay(); })));
}

void RingAlert_MoreGame::onwebCloseDelay() {
    // The shared flags are written before the removal, because this object may not exist after it.
    RingIndex = PopupClosedSignal;
    isWebPosterLoaded = PosterDismissed;
    unscheduleAllCallbacks();
    AlertIndex_MoreGame = 0;
    engine::Director::getInstance()->resume();
    removeFromParentAndCleanup(true);  // may be the last reference: nothing after this
}

void RingAlert_MoreGame::TouchStatus(bool on) {
    // There is no listener until the grid is shown, so an earlier call has no effect.
    if (touchListener_) touchListener_->setEnabled(on);
}

// Logs the first touch's position and moves nothing; scrolling belongs to the scroll view.
void RingAlert_MoreGame::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (touches.empty()) return;
    const Vec2 p = touches.front()->getLocation();
    engine::log("Move: X= %f  and  Y=%f", p.x, p.y);
}
