// The title screen's promotions against a local web service: the featured
// game, the poster and the unseen grid copy it opens, the grid from its
// more-games button, and what must not happen once Play was tapped or the
// screen has gone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/ScreenManager.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionFade.h"
#include "engine/ui/Button.h"
#include "engine/ui/MenuItemImage.h"
#include "popups/PromotionTestFixture.h"
#include "popups/RingAlert.h"
#include "popups/RingAlert_MoreGame.h"
#include "screens/Splash.h"

namespace {

using namespace promotions_test;
using testing_support::runUntil;
using testing_support::tap;

// Fixture for the title screen with a web service behind it: SetUp puts a two-element feed and its
// icons on server_, open() brings the screen up through the router, and the tests then pump until
// the requests have been answered. A test that needs another feed sets it before calling open().
class SplashPromotionTest : public PromotionTest {
protected:
    void SetUp() override {
        PromotionTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so without this return the
        // lines below would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        settings()->setBoolForKey("isSound", true);
        settings()->setIntegerForKey("getPosterTurnIndex", 1);
        // The icons differ in size so that a texture's width tells which one was loaded: 20 for
        // the first element, 33 for the last.
        server_->set("/icon-old.png", FeedServer::png(20, 20));
        server_->set("/icon-new.png", FeedServer::png(33, 33));
        server_->set(kSingleGamePath, R"({"singlegame": [{"icon": ")" + server_->url("/icon-old.png") +
                                          R"(", "ituneslink": "old-link"}, {"icon": ")" +
                                          server_->url("/icon-new.png") + R"(", "ituneslink": "new-link"}]})");
    }

    // While a fade runs, the running scene is the fade itself, so the title screen is looked for
    // in the scene it leads to. Null when there is no scene or it has no Splash child.
    static Splash* shown() {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        if (auto* fade = dynamic_cast<engine::TransitionFade*>(scene)) scene = fade->getInScene();
        if (!scene) return nullptr;
        for (engine::Node* child : scene->getChildren())
            if (auto* splash = dynamic_cast<Splash*>(child)) return splash;
        return nullptr;
    }
    Splash* open() {
        ScreenManager::onSplash();
        runFrames(1);
        Splash* s = shown();
        // A test may still read the screen after another scene has replaced it, so it is handed to
        // keep() as soon as it is found.
        if (s) keep(s);
        return s;
    }
    // At most 1800 frames, 30 s at 60 a second. The result is dropped, so a screen that never gets
    // ready shows only in the checks that follow.
    static void runUntilReady(Splash* s) { runUntil([s] { return s->isReady(); }, 60 * 30); }
    static engine::Vec2 centreOf(const engine::Node* n) {
        const engine::Size size = n->getContentSize();
        return n->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    }
    // Yields the one child the tag lookup returns; with two grids on the screen, the other has to
    // be found by walking the children.
    static RingAlert_MoreGame* gridOn(Splash* s) {
        return dynamic_cast<RingAlert_MoreGame*>(s->getChildByTag(RingAlert_MoreGame::kTag));
    }
    void serveGrid() {
        std::string json = R"({"moregame": [)";
        for (int i = 0; i < 16; ++i) {
            // A path of its own for each icon lets a test slow down a single one.
            const std::string path = "/g" + std::to_string(i) + ".png";
            server_->set(path, FeedServer::png(12, 12));
            json += std::string(i ? "," : "") + R"({"icon": ")" + server_->url(path) +
                    R"(", "ituneslink": "l", "appname": "n"})";
        }
        server_->set(kMoreGamesPath, json + "]}");
    }
};

TEST_F(SplashPromotionTest, TheFeaturedGameShowsTheLastElementsIconAndOpensItsLinkOnceReady) {
    Splash* s = open();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->getFeaturedFrame()->isVisible()) << "hidden until its icon is there";
    ASSERT_TRUE(pump([s] { return s->getFeaturedFrame()->isVisible(); }));
    // The first element's icon is served too, so a wrong choice would show up here as a hit.
    EXPECT_EQ(server_->hits("/icon-old.png"), 0);
    EXPECT_EQ(server_->hits("/icon-new.png"), 1);
    EXPECT_EQ(s->getFeaturedIcon()->getTexture(), webNewGameTexture);
    EXPECT_EQ(webNewGameTexture->getPixelsWide(), 33);
    EXPECT_TRUE(isNewGameTextureLoaded);
    EXPECT_EQ(webIconLink_Stable, "new-link");
    EXPECT_EQ(s->getFeedPath(), writable("singlegame.json"));

    // During the loading bar and the intro a tap on the frame does nothing.
    tap(centreOf(s->getFeaturedFrame()));
    EXPECT_TRUE(callsOf("showMoreApps").empty());
    runUntilReady(s);
    tap(centreOf(s->getFeaturedFrame()));
    const auto pages = callsOf("showMoreApps");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].arg, "new-link");
}

TEST_F(SplashPromotionTest, ATwoByteFeedAsksForNoIcon) {
    server_->set(kSingleGamePath, "{}");
    Splash* s = open();
    ASSERT_TRUE(pump([this] { return server_->hits(kSingleGamePath) == 1; }));
    // The hit is counted when the request comes in, before the screen has dealt with the answer,
    // so settle() and two more frames give a wrong icon request time to turn up.
    settle();
    runFrames(2);
    EXPECT_FALSE(s->getFeaturedFrame()->isVisible());
    EXPECT_EQ(server_->hits("/icon-new.png") + server_->hits("/icon-old.png"), 0);
}

TEST_F(SplashPromotionTest, ACachedIconShowsAtOnceOnTheNextVisitWithoutTraffic) {
    Splash* first = open();
    ASSERT_TRUE(pump([first] { return first->getFeaturedFrame()->isVisible(); }));
    settle();
    // Taken after settle(), so that requests of the first visit are not mistaken for traffic of
    // the second.
    const int feeds = server_->hits(kSingleGamePath);
    Splash* second = open();
    ASSERT_NE(second, first);
    // Checked right after the single frame that open() runs, without pumping, so the icon has to
    // come from what the first visit loaded.
    EXPECT_TRUE(second->getFeaturedFrame()->isVisible());
    EXPECT_EQ(second->getFeaturedIcon()->getTexture(), webNewGameTexture);
    settle();
    EXPECT_EQ(server_->hits(kSingleGamePath), feeds);
    EXPECT_EQ(server_->hits("/icon-new.png"), 1);
}

// Online, the first visit lays the poster and the unseen grid copy over the title;
// once the grid is all there, more games opens a visible grid that gives the touches back.
TEST_F(SplashPromotionTest, ThePosterTheUnseenGridAndTheGridFromMoreGames) {
    serveGrid();
    server_->set("/poster.png", FeedServer::png(64, 48));
    server_->set(kBannerPath, R"({"banner1": [{"bannerlandscape": ")" + server_->url("/poster.png") +
                                  R"(", "ituneslink": "poster-link"}]})");
    Splash* s = open();
    auto* poster = dynamic_cast<RingAlert*>(s->getChildByTag(RingAlert::kTag));
    ASSERT_NE(poster, nullptr);
    RingAlert_MoreGame* preload = gridOn(s);
    ASSERT_NE(preload, nullptr);
    // Scale 0 and a place far to the right keep this copy out of sight while it loads its icons.
    EXPECT_FLOAT_EQ(preload->getScale(), 0.0f);
    EXPECT_FLOAT_EQ(preload->getPositionX(), 50000.0f);
    ASSERT_TRUE(pump([] { return isLoadedAllImageFromServer == 1 && isWebPosterLoaded == PosterOnScreen; }));
    runUntilReady(s);
    EXPECT_FALSE(s->isTouchEnabled()) << "held while the poster is on screen";

    const engine::Size closeSize = poster->getCloseButton()->getContentSize();
    tap(poster->getCloseButton()->convertToWorldSpace(engine::Vec2(closeSize.width / 2, closeSize.height / 2)));
    runSeconds(1.2);
    EXPECT_EQ(s->getChildByTag(RingAlert::kTag), nullptr);
    EXPECT_TRUE(s->isTouchEnabled());

    // Counted once everything is loaded; the same number at the end shows that the visible grid
    // was built without asking the server again.
    const int traffic = server_->totalHits();
    tap(centreOf(s->getMoreGamesItem()));
    EXPECT_TRUE(isLoadMoreGames);
    EXPECT_FALSE(s->isTouchEnabled());
    RingAlert_MoreGame* visible = nullptr;
    // Both grids are children of the same type, so the unseen copy is told apart by its pointer.
    for (engine::Node* child : s->getChildren())
        if (auto* g = dynamic_cast<RingAlert_MoreGame*>(child); g && g != preload) visible = g;
    ASSERT_NE(visible, nullptr);
    EXPECT_EQ(visible->getEntries().size(), 16u);
    runSeconds(0.8);
    const engine::Size size = visible->getCloseButton()->getContentSize();
    tap(visible->getCloseButton()->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
    runSeconds(0.8);
    EXPECT_TRUE(s->isTouchEnabled());
    EXPECT_EQ(server_->totalHits(), traffic);
}

// In the second after Play the screen is leaving: a pop-up reporting its closing then
// must not turn the touches back on, or a second Play would start the hand-over again.
TEST_F(SplashPromotionTest, AClosingAfterPlayLeavesTheTouchesOffAndTheGridCopyGoes) {
    serveGrid();
    server_->delay("/g3.png", std::chrono::milliseconds(2000));
    Splash* s = open();
    runUntilReady(s);
    // A poster still marked as on screen would switch the touches off again on the next frame, so
    // the states are cleared before the touches are turned on by hand.
    RingIndex = 0;
    isWebPosterLoaded = PosterIdle;
    s->TouchStatus(true);
    ASSERT_NE(gridOn(s), nullptr);
    tap(centreOf(s->getPlayBox()));
    EXPECT_TRUE(s->isLeaving());
    EXPECT_EQ(gridOn(s), nullptr) << "the unseen copy stops its downloads with the screen";
    EXPECT_EQ(AlertIndex_MoreGame, 0);

    RingIndex = PopupClosedSignal;
    // With the line above, this is what a closed poster leaves behind; on a ready screen that is
    // not leaving, it would bring the touches back.
    isWebPosterLoaded = PosterDismissed;
    runFrames(2);
    EXPECT_EQ(RingIndex, 0) << "the signal is taken, not left for the next scene";
    EXPECT_FALSE(s->isTouchEnabled());
    tap(centreOf(s->getPlayBox()));
    EXPECT_EQ(timesPlayed("particle.mp3"), 1u) << "one Play";
}

// The title screen goes with its feed still on the way: nothing of it is reached later.
TEST_F(SplashPromotionTest, AFeedArrivingAfterTheTitleScreenWentReachesNothing) {
    server_->delay(kSingleGamePath, std::chrono::milliseconds(400));
    server_->delay(kMoreGamesPath, std::chrono::milliseconds(400));
    Splash* s = open();
    // Both requests must have reached the server before the screen goes, or no answer would be on
    // its way to arrive late.
    ASSERT_TRUE(pump([this] { return server_->hits(kSingleGamePath) == 1 && server_->hits(kMoreGamesPath) == 1; }));
    ScreenManager::onLevelSelect();
    runSeconds(1.0);
    ASSERT_NE(shown(), s);
    RingIndex = 0;
    // The server's delay runs in real time while runSeconds() counts frames, so this wait goes by
    // the clock: 700 ms against answers held back for 400 ms.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
    pump([&] { return std::chrono::steady_clock::now() > until; });
    EXPECT_FALSE(std::filesystem::exists(writable("singlegame.json")));
    EXPECT_FALSE(std::filesystem::exists(writable("moregame.json")));
    EXPECT_EQ(server_->hits("/icon-new.png"), 0);
    EXPECT_EQ(RingIndex, 0);
    EXPECT_FALSE(s->getFeaturedFrame()->isVisible());
}

}  // namespace
