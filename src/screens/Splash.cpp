/*
 * Runs the title screen in three stages: a loading bar, a timed intro, and then a screen that
 * takes taps. init() builds the pieces under a loading layer, with the title and buttons out of
 * sight; updateLines() fills the bar and calls startIntro(), whose more-games button chain ends by
 * turning touches on and setting ready_. From then on checkSchedule() gives touches back after
 * pop-ups, until a tap on Play sets leaving_ and leads through Next_Wait() to the level map.
 * Meanwhile the featured game's feed and icon arrive in callbacks that use this object, so leaving
 * the scene cancels them.
 */
#include "screens/Splash.h"

#include <cstdio>
#include <new>

#include "app/AdmobHelper.h"
#include "app/AppSettings.h"
#include "app/DesignScale.h"
#include "app/Globals.h"
#include "app/ScreenManager.h"
#include "app/SoundSetting.h"
#include "engine/services/AudioEngine.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/base/FinishCreate.h"
#include "engine/scene/Director.h"
#include "engine/actions/EaseBounceOut.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerKeyboard.h"
#include "engine/input/EventListenerTouchAllAtOnce.h"
#include "engine/actions/FadeTo.h"
#include "engine/services/FileUtils.h"
#include "engine/actions/JumpTo.h"
#include "engine/base/Log.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "engine/actions/MoveTo.h"
#include "engine/render/ParticleSystemQuad.h"
#include "engine/ui/ProgressTimer.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/RotateTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/scene/Scene.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Show.h"
#include "engine/actions/Spawn.h"
#include "engine/scene/Sprite.h"
#include "engine/input/Touch.h"
#include "engine/render/Texture2D.h"
#include "engine/services/HttpResponse.h"
#include "popups/MyAds.h"
#include "popups/PromotionDownload.h"
#include "popups/PromotionFeed.h"
#include "popups/RingAlert.h"
#include "popups/RingAlertExtra.h"
#include "popups/RingAlert_MoreGame.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::FadeTo;
using engine::MoveTo;
using engine::RepeatForever;
using engine::RotateBy;
using engine::RotateTo;
using engine::ScaleTo;
using engine::Sequence;
using engine::Show;
using engine::Spawn;
using engine::Sprite;
using engine::Vec2;

namespace {

constexpr const char* kMusic = "background music.mp3";
constexpr const char* kClick = "playSound.mp3";
constexpr const char* kSoundOnImage = "BT_Sound.png";
constexpr const char* kHearts = "Pink_Hearts.plist";
constexpr const char* kMoreGamesFeed = "moregame.json";
constexpr const char* kFeaturedFeed = "singlegame.json";
/// A stored more-games feed this small holds no games.
constexpr size_t kEmptyFeedBytes = 15;

void playEffect(const char* file) { engine::AudioEngine::getInstance()->playEffect(file, false, 1.0f, 0.0f, 1.0f); }

// The trees sway in two groups out of step: some breathe first and then rest,
// the others rest first, so the wood never moves all at once.
struct TreeDef {
    const char* file;
    float x, y;  // design units; anchored at the foot
    bool restFirst;
};
// addTrees() walks trees_ and reads this table by the same index, so it needs a row for each slot
// of that array.
constexpr TreeDef kTrees[] = {
    {"main_bg_tree.png", 337, 105, false},  {"main_bg_tree.png", 575, 220, true},
    {"main_bg_tree1.png", 636, 30, false},  {"main_bg_tree1.png", 54, 671, true},
    {"main_bg_tree3.png", 936, 334, false},
};
constexpr float kTreeBreath = 1.0f;
constexpr float kTreeRest = 2.0f;

// The title's letters, placed in the title's own pixels above where they
// land; letters 1 to 4 drop 500 pixels one after another, letter 5 fades in.
struct LetterDef {
    float x, y;
    float dropAt;  // seconds after the bar is full (letter 5: when it fades in)
};
// The drops start 0.6 seconds apart, which is the time one drop takes (two moves of 0.3), so a
// letter sets off as the one before it lands.
constexpr LetterDef kLetters[] = {
    {316, 825, 1.5f}, {292, 724, 2.1f}, {251, 629, 2.7f}, {255, 553, 3.3f}, {390, 324, 3.9f},
};
constexpr int kDroppingLetters = 4;
// Both are distances down from the start height, not successive steps. Letter 1 goes from 825 to
// 825 - 200 = 625, where the sound plays, and on to 825 - 500 = 325.
constexpr float kLetterFall = 200.0f;
constexpr float kLetterLand = 500.0f;

constexpr Vec2 kTitleStart(465, 833);  // above the top edge
/// When the Play box and letter 5 appear, and when the buttons do (after the bar).
constexpr float kPlayBoxAppears = 3.9f;
constexpr float kMenuAppears = 4.9f;

// Menu buttons: design points.
constexpr Vec2 kSoundAt(60, 15);
constexpr Vec2 kMoreGamesAt(964, 15);
constexpr Vec2 kRateUsStart(512, -100);  // below the bottom edge
constexpr Vec2 kRateUsAt(512, 50);
constexpr Vec2 kInfoAt(964, 700);
constexpr Vec2 kPlayBoxAt(802, 273);
constexpr Vec2 kHeartsAt(85, 85);  // in the Play box's pixels

}  // namespace

// --- factory -------------------------------------------------------------------------------------

engine::Scene* Splash::createScene() { return engine::Scene::createWith(create()); }

Splash* Splash::create() { return engine::finishCreate(new (std::nothrow) Splash()); }

// Covers a screen that is destroyed without having left a scene: init() may already have sent a
// request whose callback holds this pointer.
Splash::~Splash() { PromotionDownload::cancelFor(this); }

void Splash::onExit() {
    // Gone from the scene: the featured game's responses must not reach it any more.
    PromotionDownload::cancelFor(this);
    engine::Layer::onExit();
}

// Later steps use what earlier ones made, so the order matters: the scales before anything is
// placed, and the listener and menu_ before TouchStatus(false), which skips parts that are still
// null.
bool Splash::init() {
    if (!engine::Layer::init()) return false;
    auto* director = engine::Director::getInstance();
    visibleSize = director->getVisibleSize();
    origin = director->getVisibleOrigin();
    const DesignScale frame = DesignScale::of(visibleSize);
    frame.into(scaleX, scaleY, minScale);
    averageScale = frame.average();

    AdmobHelper::hideAd();
    AdManage = true;
    MyAds::addTo(this);

    // LevelSelect puts the chosen level here; zero clears the last choice on the way back through
    // the title.
    LevelNumber = 0;

    background_ = Sprite::create("main_bg.png");
    background_->setPosition(design(512, 384));
    background_->setScale(scaleX, scaleY);
    addChild(background_);

    addTrees();
    addTitle();

    touchListener_ = engine::EventListenerTouchAllAtOnce::create();
    touchListener_->onTouchesBegan = [this](const auto& t, engine::Event* e) { onTouchesBegan(t, e); };
    touchListener_->onTouchesMoved = [this](const auto& t, engine::Event* e) { onTouchesMoved(t, e); };
    touchListener_->onTouchesEnded = [this](const auto& t, engine::Event* e) { onTouchesEnded(t, e); };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_, this);

    addMenuItem();
    SoundChecking();
    ForMoreAlert();

    featuredGamePosition_ = design(89.5f, 666.5f);

    openPosterOrInterstitial();
    requestNewGameIconWeb();
    TouchStatus(false);
    Generatebird();

    keyListener_ = engine::EventListenerKeyboard::create();
    keyListener_->onKeyReleased = [this](engine::KeyCode code, engine::Event* e) { onKeyReleased(code, e); };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keyListener_, this);

    schedule([this](float) { checkSchedule(); }, "checkSchedule");
    return true;
}

void Splash::addTrees() {
    const float m = minScale;
    for (size_t i = 0; i < trees_.size(); ++i) {
        const TreeDef& def = kTrees[i];
        Sprite* tree = Sprite::create(def.file);
        tree->setScale(m);
        tree->setAnchorPoint(Vec2(0.5f, 0.0f));
        tree->setPosition(design(def.x, def.y));
        addChild(tree, 0);
        auto* rest = DelayTime::create(kTreeRest);
        auto* squash = ScaleTo::create(kTreeBreath, m, 0.92f * m);
        auto* stretch = ScaleTo::create(kTreeBreath, m);
        // A round lasts 1 + 1 + 2 = 4 seconds. One group moves in seconds 0 to 2 and the other in
        // seconds 2 to 4, so they take turns exactly.
        auto* round = def.restFirst ? Sequence::create(rest, squash, stretch) : Sequence::create(squash, stretch, rest);
        tree->runAction(RepeatForever::create(round));
        trees_[i] = tree;
    }
}

void Splash::addTitle() {
    title_ = Sprite::create("title.png");
    title_->setPosition(design(kTitleStart.x, kTitleStart.y));
    title_->setScale(minScale);
    // Anchored at its lower edge and placed at 833 in a 768-high frame, the whole title starts out
    // of sight above the screen.
    title_->setAnchorPoint(Vec2(0.5f, 0.0f));
    addChild(title_, 1);

    char name[32];
    for (size_t i = 0; i < letters_.size(); ++i) {
        std::snprintf(name, sizeof name, "title%zu.png", i + 1);
        Sprite* letter = Sprite::create(name);
        letter->setPosition(Vec2(kLetters[i].x, kLetters[i].y));
        title_->addChild(letter);
        letters_[i] = letter;
    }

    // Letter 5 hangs from its top and rocks; it stays clear until the intro fades it in.
    Sprite* last = letters_.back();
    last->setAnchorPoint(Vec2(0.35f, 1.0f));
    last->setOpacity(0);
    // A swing takes 4 * 0.8 = 3.2 seconds and starts now, while the letter is still clear, so it
    // is already rocking when introLetters() fades it in.
    last->runAction(
        RepeatForever::create(Sequence::create(RotateTo::create(0.8f, -8.0f), RotateTo::create(0.8f, 0.0f),
                                               RotateTo::create(0.8f, 8.0f), RotateTo::create(0.8f, 0.0f))));
}

// Builds the Play box and the four menu items in their hidden starting states, which
// introPlayBox() and introMenu() later animate from. The Play box is a plain sprite, not a menu
// item, so onTouchesBegan() tests it for taps.
void Splash::addMenuItem() {
    playBox_ = Sprite::create("play.png");
    playBox_->setPosition(design(kPlayBoxAt.x, kPlayBoxAt.y));
    playBox_->setVisible(false);
    playBox_->setScale(0.0f);
    addChild(playBox_, 0);

    const engine::Size box = playBox_->getContentSize();
    playInner_ = Sprite::create("play1.png");
    playInner_->setPosition(Vec2(box.width / 2 + 5, box.height / 4 + 6));
    playInner_->setAnchorPoint(Vec2(0.5f, 0.0f));
    playBox_->addChild(playInner_);
    playInner_->runAction(
        RepeatForever::create(Sequence::create(RotateTo::create(0.3f, 6.0f), RotateTo::create(0.3f, 0.0f),
                                               RotateTo::create(0.3f, -9.0f), RotateTo::create(0.3f, 0.0f))));

    // Sound and more games stand flat on the bottom edge until the intro raises them.
    soundItem_ = engine::MenuItemImage::create(kSoundOnImage, kSoundOnImage, [this](engine::Ref* s) { onSound(s); });
    soundItem_->setPosition(design(kSoundAt.x, kSoundAt.y));
    // Zero height with the anchor on the lower edge: growing to minScale later makes the button
    // rise from its foot instead of swelling from the middle.
    soundItem_->setScale(minScale, 0.0f);
    soundItem_->setAnchorPoint(Vec2(0.5f, 0.0f));

    moreGamesItem_ = engine::MenuItemImage::create("BT_Level_MoreApps.png", "BT_Level_MoreApps.png",
                                                   [this](engine::Ref* s) { onMoreGame(s); });
    moreGamesItem_->setPosition(design(kMoreGamesAt.x, kMoreGamesAt.y));
    moreGamesItem_->setScale(minScale, 0.0f);
    moreGamesItem_->setAnchorPoint(Vec2(0.5f, 0.0f));

    rateUsItem_ = engine::MenuItemImage::create("BT_rate_us_splash.png", "BT_rate_us_splash.png",
                                                [this](engine::Ref* s) { onRateUs(s); });
    rateUsItem_->setPosition(design(kRateUsStart.x, kRateUsStart.y));
    rateUsItem_->setScale(minScale);

    infoItem_ = engine::MenuItemImage::create("BT_info.png", "BT_info.png", [this](engine::Ref* s) { onSocial(s); });
    infoItem_->setPosition(design(kInfoAt.x, kInfoAt.y));
    infoItem_->setScale(minScale);
    infoItem_->setOpacity(0);

    menu_ = engine::Menu::create(soundItem_, moreGamesItem_, rateUsItem_, infoItem_);
    menu_->setPosition(Vec2(0, 0));
    addChild(menu_, kMenuDepth);
}

void Splash::SoundChecking() { SoundSetting::applyAtStart(soundItem_); }

void Splash::ForMoreAlert() {
    if (isPlayGoogleAccountIndex != 1 || !AdmobHelper::isInternetConnected()) return;
    openMoreGamesPreload();
}

void Splash::openPosterOrInterstitial() {
    // Visits alternate for the whole process; the first one is a poster visit.
    if (isLoadChartBoost) {
        isLoadChartBoost = false;
        AdmobHelper::loadChartBoost();
        return;
    }
    // The flag turns before the connection is checked, so an offline visit still uses up the
    // poster's turn.
    isLoadChartBoost = true;
    if (AdmobHelper::isInternetConnected()) openWebPoster();
}

// Builds the featured game's badge hidden, then shows it at once if an earlier visit kept the
// icon. Otherwise it starts a chain of two downloads, the feed and then the picture it names, and
// onFeaturedIconResponse() shows the badge at the end. Offline, or when a download fails, the
// badge stays hidden and tapFeaturedGame() ignores it.
void Splash::requestNewGameIconWeb() {
    const float m = minScale;
    featuredFrame_ = Sprite::create("web_New_Game_Frame.png");
    featuredFrame_->setScale(m);
    featuredFrame_->setPosition(featuredGamePosition_);
    addChild(featuredFrame_, kFeaturedGameDepth);
    featuredFrame_->runAction(
        RepeatForever::create(Sequence::create(ScaleTo::create(0.25f, 0.95f * m), ScaleTo::create(0.25f, m))));
    const engine::Size frame = featuredFrame_->getContentSize();

    featuredIcon_ = Sprite::create("web_new_game_icon.png");
    featuredIcon_->setPosition(Vec2(frame.width / 2, frame.height / 2 + 13));
    featuredIcon_->setScale(55.0f / 51.0f);
    featuredFrame_->addChild(featuredIcon_, -1);

    Sprite* rays = Sprite::create("web_rays.png");
    rays->setPosition(Vec2(frame.width / 2, frame.height / 2));
    rays->runAction(RepeatForever::create(RotateBy::create(4.0f, 360.0f)));
    featuredFrame_->addChild(rays, -2);

    featuredFrame_->setVisible(false);
    if (isNewGameTextureLoaded && webNewGameTexture) {
        featuredFrame_->setVisible(true);
        featuredIcon_->setTexture(webNewGameTexture);
        return;
    }
    if (!AdmobHelper::isInternetConnected()) return;
    PromotionDownload::requestFeed(this, AppSettings::kSingleGameFeedPath, "",
                                   [this](engine::HttpResponse* r) { onFeaturedFeedResponse(r); });
}

void Splash::onFeaturedFeedResponse(engine::HttpResponse* response) {
    if (!PromotionDownload::succeeded(response)) return;
    engine::log("%s", "");
    writeFileFromRequest(response, kFeaturedFeed);
}

void Splash::writeFileFromRequest(engine::HttpResponse* response, const char* fileName) {
    // Written first, because loadDataWithRapidJson() reads the stored file back and does not look
    // at the response it is given. It reads kFeaturedFeed whatever fileName says, so the two names
    // must match.
    feedPath_ = PromotionDownload::writeFeedFile(response, fileName, false);
    loadDataWithRapidJson(response);
}

void Splash::loadDataWithRapidJson(engine::HttpResponse*) {
    const std::string text = PromotionDownload::readFeedFile(kFeaturedFeed);
    if (PromotionFeed::isEmpty(text)) {
        engine::log("Splash: the featured-game feed is empty");
        return;
    }
    const auto games = PromotionFeed::parseSingleGame(text);
    if (games.empty()) engine::log("Splash: the featured-game feed names no game");
    // Each pass writes the same slot and the same link, so with several games in the feed the last
    // one wins.
    for (size_t i = 0; i < games.size(); ++i) {
        webStrIconURL1[1] = games[i].image;
        webIconLink_Stable = games[i].link;
        engine::log("URL Value icon is%d: %s", static_cast<int>(i), webStrIconURL1[1].c_str());
    }
    getProfilePictureFromServer(webStrIconURL1[1]);
}

void Splash::getProfilePictureFromServer(const std::string& url) {
    PromotionDownload::requestImage(this, url, [this](engine::HttpResponse* r) { onFeaturedIconResponse(r); });
}

void Splash::onFeaturedIconResponse(engine::HttpResponse* response) {
    if (!response->isSucceed()) {
        engine::log("Splash: the featured game's icon did not come (%s)", response->getErrorBuffer());
        return;
    }
    engine::Texture2D* texture = PromotionDownload::textureFromBody(response);
    // tapPlay() clears isSplash, so an icon that arrives after Play is dropped.
    if (!texture || !isSplash) return;
    featuredFrame_->setVisible(true);
    featuredIcon_->setTexture(texture);
    // Kept in a global, so the next title screen can show the badge without a download.
    PromotionDownload::keepTexture(webNewGameTexture, texture);
    isNewGameTextureLoaded = true;
}

// --- promotion pop-ups ----------------------------------------------------------------------------

void Splash::openWebPoster() {
    isSplash = true;
    AlertIndex = PosterFromFeed;
    RingAlert* poster = RingAlert::create();
    if (!poster) {
        AlertIndex = 0;
        return;
    }
    addChild(poster, kPosterDepth, kPosterTag);
}

void Splash::openMoreGamesPreload() {
    // On failure the touches are not given back here, unlike in openMoreGamesGrid(): this runs
    // from init(), and introMenu() turns them on at the end of the intro.
    TouchStatus(false);
    AlertIndex_MoreGame = MoreGamesGrid;
    RingAlert_MoreGame* grid = RingAlert_MoreGame::create();
    if (!grid) {
        AlertIndex_MoreGame = 0;
        return;
    }
    addChild(grid, kMoreGamesDepth, kMoreGamesTag);
    // Out of sight: this copy only fills the kept feed and icons.
    grid->setPosition(Vec2(50000, 6000));
    grid->setScale(0.0f);
}

void Splash::openMoreGamesGrid() {
    // LevelSelect reads this flag too: once it is set, the more-games button on the map can open
    // the grid instead of the store page.
    isLoadMoreGames = true;
    TouchStatus(false);
    AlertIndex_MoreGame = MoreGamesGrid;
    RingAlert_MoreGame* grid = RingAlert_MoreGame::create();
    if (!grid) {
        // Nothing opened, so no closed signal will come: give the touches back now.
        AlertIndex_MoreGame = 0;
        TouchStatus(true);
        return;
    }
    addChild(grid, kMoreGamesDepth, kMoreGamesTag);
}

void Splash::tapFeaturedGame(const Vec2& point) {
    if (!featuredFrame_ || !featuredFrame_->isVisible()) return;
    // The box is in the coordinates of this layer, the frame's parent, so the point must be as
    // well; onTouchesBegan() converts it.
    if (!featuredFrame_->getBoundingBox().containsPoint(point)) return;
    // The exact float comparison works because design() made the starting height from the same
    // product.
    if (title_->getPositionY() == kTitleStart.y * scaleY) return;  // the title has not left its place yet
    playEffect(kClick);
    AdmobHelper::showMoreApps(webIconLink_Stable);
}

// --- loading layer --------------------------------------------------------------------------------

void Splash::Generatebird() {
    const float m = minScale;
    loadingLayer_ = engine::Layer::create();
    addChild(loadingLayer_, kLoadingDepth);

    Sprite* bg = Sprite::create("loading_bg.png");
    bg->setPosition(design(512, 384));
    bg->setScale(scaleX, scaleY);
    loadingLayer_->addChild(bg);

    Sprite* rays = Sprite::create("loading_rays.png");
    rays->setPosition(design(512, 460));
    rays->setScale(m);
    rays->runAction(RepeatForever::create(RotateBy::create(5.0f, 360.0f)));
    loadingLayer_->addChild(rays);

    Sprite* title = Sprite::create("loading_title.png");
    title->setPosition(design(512, 460));
    title->setScale(0.5f * m);
    title->runAction(RepeatForever::create(Sequence::create(
        ScaleTo::create(0.5f, m, 0.95f * m), ScaleTo::create(0.5f, 0.95f * m, m), ScaleTo::create(0.5f, m))));
    loadingLayer_->addChild(title);

    Sprite* barBack = Sprite::create("loading_bar_back.png");
    barBack->setPosition(design(512, 130));
    barBack->setScale(m);
    loadingLayer_->addChild(barBack);

    progressBar_ = engine::ProgressTimer::create(Sprite::create("loadnig_line_inside.png"));
    progressBar_->setType(engine::ProgressTimer::Type::BAR);
    progressBar_->setBarChangeRate(Vec2(1, 0));
    progressBar_->setMidpoint(Vec2(0, 1));
    progressBar_->setPosition(243, 23);
    progressBar_->setPercentage(0.0f);
    barBack->addChild(progressBar_);

    schedule([this](float dt) { updateLines(dt); }, "updateLines", kLoadingTickSeconds);
}

void Splash::updateLines(float) {
    // progressBar_ is cleared when the bar is full, so a late tick stops here and the intro cannot
    // start twice.
    if (!progressBar_ || progressBar_->getPercentage() >= 100.0f) return;
    TouchStatus(false);
    ++loadingTicks_;
    const float percentage = static_cast<float>(loadingTicks_) * (100.0f / kLoadingTicks);
    progressBar_->setPercentage(percentage);
    if (percentage < 100.0f) return;

    // The layer goes in the next action step; forget it now so nothing reaches for it after.
    engine::Node* layer = loadingLayer_;
    loadingLayer_ = nullptr;
    progressBar_ = nullptr;
    layer->runAction(engine::RemoveSelf::create(true));
    unschedule("updateLines");
    startIntro();
}

// --- intro ------------------------------------------------------------------------------------------

void Splash::startIntro() {
    // The four timelines start together and count from this moment; they are matched through their
    // delays, not through calls. Letter 4 lands at 3.3 + 0.6 = 3.9 seconds, just as the Play box
    // appears and letter 5 begins to fade in, and the buttons follow at 4.9.
    introTitle();
    introLetters();
    introPlayBox();
    introMenu();
}

void Splash::introTitle() {
    const float m = minScale;
    // This endless breathing and the drop below run on the same node at once, which works because
    // one changes the scale and the other the position.
    title_->runAction(RepeatForever::create(Sequence::create(
        ScaleTo::create(0.5f, m, 0.98f * m), ScaleTo::create(0.5f, 0.98f * m, m), ScaleTo::create(0.5f, m))));
    // Falls past its place, from 833 to 300, rises to 350 and settles at 333, in 0.75 + 1 + 1 =
    // 2.75 seconds. The first letters drop while it is still settling and stay in step with it,
    // since their positions are relative to the title.
    title_->runAction(Sequence::create(Show::create(), CallFunc::create([this] { DelaySound(1); }),
                                       MoveTo::create(0.75f, design(465, 300)), MoveTo::create(1.0f, design(465, 350)),
                                       MoveTo::create(1.0f, design(465, 333))));
}

void Splash::introLetters() {
    for (int i = 0; i < kDroppingLetters; ++i) {
        const LetterDef& def = kLetters[i];
        // The second leg covers 300 pixels in the time the first takes for 200, so the letter
        // speeds up as it falls. JumpTo ends where it starts and so gives two small hops on the
        // spot.
        letters_[i]->runAction(Sequence::create(
            DelayTime::create(def.dropAt), Show::create(), MoveTo::create(0.3f, Vec2(def.x, def.y - kLetterFall)),
            CallFunc::create([this] { DelaySound(1); }), MoveTo::create(0.3f, Vec2(def.x, def.y - kLetterLand)),
            engine::JumpTo::create(0.5f, Vec2(def.x, def.y - kLetterLand), 10.0f, 2)));
    }
    letters_.back()->runAction(
        Sequence::create(DelayTime::create(kLetters[kDroppingLetters].dropAt), FadeTo::create(1.0f, 255)));
}

void Splash::introPlayBox() {
    const float m = minScale;
    // The Play box keeps pulsing until the screen goes.
    auto* pulse = Sequence::create(ScaleTo::create(0.5f, m, 0.9f * m), ScaleTo::create(0.2f, 0.9f * m, m),
                                   ScaleTo::create(0.2f, m));
    // Grows with a full turn until 4.9 seconds, bursts into hearts, shrinks to 0.7 with a turn
    // back, grows again by 5.9 and then pulses. The turns are whole, so the box ends upright. The
    // pulse uses Repeat with a huge count because a Sequence needs steps that end, which
    // RepeatForever does not.
    playBox_->runAction(Sequence::create(
        DelayTime::create(kPlayBoxAppears), Show::create(), CallFunc::create([this] { DelaySound(1); }),
        Spawn::create(ScaleTo::create(1.0f, m), RotateBy::create(1.0f, 360.0f)),
        CallFunc::create([this] { DelaySound(3); }),
        Spawn::create(ScaleTo::create(0.5f, 0.7f * m), RotateBy::create(0.5f, -360.0f)),
        Spawn::create(ScaleTo::create(0.5f, m), RotateBy::create(0.5f, 360.0f)),
        engine::Repeat::create(pulse, 0xffffffffu)));
}

void Splash::introMenu() {
    const float m = minScale;
    soundItem_->runAction(Sequence::create(DelayTime::create(kMenuAppears), CallFunc::create([this] { DelaySound(1); }),
                                           ScaleTo::create(0.5f, m)));
    // The last button to grow ends the intro: touches on, ready.
    moreGamesItem_->runAction(Sequence::create(DelayTime::create(kMenuAppears), ScaleTo::create(0.5f, m),
                                               CallFunc::create([this] { TouchStatus(true); }),
                                               CallFunc::create([this] { DelayTask(1); })));
    rateUsItem_->runAction(
        Sequence::create(DelayTime::create(kMenuAppears),
                         engine::EaseBounceOut::create(MoveTo::create(0.5f, design(kRateUsAt.x, kRateUsAt.y)))));
    // The fade ends at 5.9 seconds, half a second after the more-games button has turned the
    // touches on, so Info can already be tapped while it is fading.
    infoItem_->runAction(Sequence::create(DelayTime::create(kMenuAppears), FadeTo::create(1.0f, 255)));
}

void Splash::DelaySound(int n) {
    // The number picks the effect: 1 plays the sound, 3 adds the hearts to the Play box, and other
    // values do nothing. The hearts are children of the box and so share its scale and turns.
    if (n == 1) {
        playEffect("whoo_came.mp3");
    } else if (n == 3) {
        auto* hearts = engine::ParticleSystemQuad::create(kHearts);
        hearts->setPosition(kHeartsAt);
        playBox_->addChild(hearts);
    }
}

void Splash::DelayTask(int n) {
    // Step 1 ends the intro and lets checkSchedule() and onKeyReleased() act; step 2 is the
    // delayed half of onRateUs().
    if (n == 1)
        ready_ = true;
    else if (n == 2)
        AdmobHelper::showMoreApps(AppSettings::kAppStorePage);
}

void Splash::Next_Wait(int) {
    // This global outlives the screen; left at a poster state, it would be picked up by the next
    // title screen's checkSchedule().
    isWebPosterLoaded = PosterIdle;
    ScreenManager::onLevelSelect();
}

// --- input gate and per-frame check ---------------------------------------------------------------

void Splash::TouchStatus(bool on) {
    // Keys are not switched off here; onKeyReleased() reads the menu's state to follow along.
    if (touchListener_) touchListener_->setEnabled(on);
    if (menu_) menu_->setEnabled(on);
}

bool Splash::isTouchEnabled() const {
    return touchListener_ && touchListener_->isEnabled() && menu_ && menu_->isEnabled();
}

void Splash::checkSchedule() {
    // A pop-up that closes under the loading screen or the intro (the poster, the
    // hidden grid preload) must not let taps through before the screen is ready,
    // nor after Play, when a second tap would start the way to the map again.
    const bool mayTouch = ready_ && !leaving_;
    if (RingIndex == PopupClosedSignal) {
        // Cleared even when the touches stay off, so a signal from the loading time is dropped.
        // Nothing is lost by that, as the end of the intro turns them on.
        RingIndex = 0;
        if (mayTouch) TouchStatus(true);
    }
    // The intro's end may turn touches on under an open poster; this turns them off again on the
    // next check.
    if (isWebPosterLoaded == PosterOnScreen) {
        if (menu_->isEnabled()) TouchStatus(false);
    } else if (isWebPosterLoaded == PosterDismissed && mayTouch) {
        // Unlike the signal above, a dismissal is kept until mayTouch is true, so a poster closed
        // during the intro is dealt with on the first check after it.
        isWebPosterLoaded = PosterIdle;
        if (!menu_->isEnabled()) TouchStatus(true);
    }
}

// --- touches and keys ------------------------------------------------------------------------------

void Splash::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (touches.empty()) return;
    const Vec2 p = convertToNodeSpace(touches.front()->getLocation());
    engine::log("Began: X= %f  and  Y=%f", p.x, p.y);
    if (playBox_->getBoundingBox().containsPoint(p)) tapPlay();
    if (isNewGameTextureLoaded && ready_) tapFeaturedGame(p);
}

void Splash::tapPlay() {
    // From here the screen is on its way out: isSplash off makes a late icon be dropped, and
    // leaving_ keeps checkSchedule() from turning touches on again before Next_Wait() runs.
    isSplash = false;
    leaving_ = true;
    // A poster still waiting for its picture goes now, so its download finds no pop-up to fill.
    if (getChildByTag(kPosterTag)) {
        removeChildByTag(kPosterTag, true);
        AlertIndex = 0;
    }
    // So does the unseen grid copy: an icon of its chain arriving in the next second
    // would only report a closing to a screen that is leaving. What it has kept stays kept.
    if (getChildByTag(kMoreGamesTag)) {
        removeChildByTag(kMoreGamesTag, true);
        AlertIndex_MoreGame = 0;
    }
    playEffect("particle.mp3");
    TouchStatus(false);
    DelaySound(3);  // the hearts
    playBox_->runAction(
        Sequence::create(ScaleTo::create(0.2f, minScale, 0.95f * minScale), ScaleTo::create(0.2f, minScale)));
    scheduleOnce([this](float) { Next_Wait(0); }, kPlayToMapSeconds, "Next_Wait");
}

void Splash::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (touches.empty()) return;
    const Vec2 p = touches.front()->getLocation();
    engine::log("Move: X= %f  and  Y=%f", p.x, p.y);
    const Vec2 inTitle = title_->convertToNodeSpace(p);
    engine::log("Location1: X= %f  and  Y=%f", inTitle.x, inTitle.y);
}

void Splash::onTouchesEnded(const std::vector<engine::Touch*>&, engine::Event*) {}

void Splash::onKeyReleased(engine::KeyCode, engine::Event*) {
    // Any key is Back. Only once the intro is over and the title is whole.
    if (!menu_->isEnabled() || !ready_ || letters_.back()->getOpacity() != 255) return;
    playEffect(kClick);
    AdmobHelper::isAvailAd();
    // Turned on again by checkSchedule() when the prompt reports that it has closed.
    TouchStatus(false);
    RingAlertExtra::openOn(this, ExtraExitPrompt);
}

// --- menu handlers ---------------------------------------------------------------------------------------

void Splash::pulse(engine::Node* item, float peak) {
    // The peak is a factor of minScale: 1.05 swells the item, 0.9 shrinks it. Both end at
    // minScale, the size the intro left it at.
    item->runAction(Sequence::create(ScaleTo::create(0.2f, peak * minScale), ScaleTo::create(0.2f, minScale)));
}

void Splash::onSound(engine::Ref*) {
    pulse(soundItem_, 1.05f);
    playEffect(kClick);
    auto* audio = engine::AudioEngine::getInstance();
    // The new state is the opposite of the stored one, and it is stored last, after the sound and
    // the picture have been changed. The click above still starts at the old effects volume.
    const bool on = !SoundSetting::isOn();
    if (on) {
        audio->playBackgroundMusic(kMusic, true);
        audio->setEffectsVolume(1.0f);
    } else {
        audio->pauseBackgroundMusic();
        audio->setEffectsVolume(0.0f);
    }
    SoundSetting::showImage(soundItem_, on);
    SoundSetting::store(on);
}

void Splash::onMoreGame(engine::Ref*) {
    pulse(moreGamesItem_, 0.9f);
    playEffect(kClick);
    if (isPlayGoogleAccountIndex != 1) {
        AdmobHelper::showMoreApps(AppSettings::kDeveloperStorePage);
        return;
    }
    if (!AdmobHelper::isInternetConnected()) return;
    auto& files = engine::FileUtils::getInstance();
    const size_t feedBytes = files.getDataFromFile(files.getWritablePath() + kMoreGamesFeed).size();
    // The grid needs a feed of at least 16 bytes and isLoadedAllImageFromServer at 1; with 15
    // bytes or fewer, or another flag value, the tap goes to the store page.
    if (feedBytes > kEmptyFeedBytes && isLoadedAllImageFromServer == 1)
        openMoreGamesGrid();
    else
        AdmobHelper::showMoreApps(AppSettings::kDeveloperStorePage);
}

void Splash::onRateUs(engine::Ref*) {
    // The background's idle delay is the debounce timer.
    if (background_->getNumberOfRunningActions() > 0) return;
    playEffect(kClick);
    background_->runAction(DelayTime::create(kRateUsDebounceSeconds));
    rateUsItem_->runAction(Sequence::create(ScaleTo::create(0.15f, 1.05f * minScale), ScaleTo::create(0.15f, minScale),
                                            CallFunc::create([this] { DelayTask(2); })));
}

void Splash::onSocial(engine::Ref*) {
    pulse(infoItem_, 1.05f);
    playEffect(kClick);
    TouchStatus(false);
    RingAlertExtra::openOn(this, ExtraSocialLinks);
}

// --- accessors ----------------------------------------------------------------------------------------------

engine::Sprite* Splash::getTree(int i) const {
    // Trees count from 0, letters from 1; a number outside the range gives null.
    return i >= 0 && i < static_cast<int>(trees_.size()) ? trees_[i] : nullptr;
}

engine::Sprite* Splash::getLetter(int n) const {
    return n >= 1 && n <= static_cast<int>(letters_.size()) ? letters_[n - 1] : nullptr;
}
