// The more-games grid against a local web service: the unseen copy that
// downloads the feed and the icons one after another, the grid built at once
// from what was kept, and the failures that close it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollView.h"
#include "popups/PromotionTestFixture.h"
#include "popups/RingAlert_MoreGame.h"

namespace {

using namespace promotions_test;
using testing_support::tap;

// Runs RingAlert_MoreGame against the local server_ and reads what it leaves behind. SetUp()
// serves a feed of sixteen games, open() attaches a grid in or out of sight, and preload() runs an
// unseen one until isLoadedAllImageFromServer turns 1. That run fills the globals webTexture and
// webStrMoregameURL, from which a later grid builds without a request. The tests then compare the
// grid, these globals, RingIndex, AlertIndex_MoreGame and the server's own record of requests.
class MoreGamesTest : public PromotionTest {
protected:
    void SetUp() override {
        PromotionTest::SetUp();
        // A fatal failure in the base SetUp() only returns from that function, so without this
        // check the lines below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        // The panel and the entries at the sizes their children are laid out for.
        writeImage("web_moregameAlert.png", 831, 676);
        writeImage("game_box.png", 390, 120);
        serveGames(16);
    }

    static std::string iconPath(int i) { return "/icon" + std::to_string(i) + ".png"; }
    static std::string link(int i) { return "https://store.example.com/app" + std::to_string(i); }

    /// n games; icon i is (10 + i) pixels wide, so the order shows on the textures.
    void serveGames(int n) {
        std::string json = "{\"moregame\": [";
        for (int i = 0; i < n; ++i) {
            // The comma goes before every element but the first, so n = 0 still gives a
            // well-formed empty array.
            json += std::string(i ? "," : "") + "{\"icon\": \"" + server_->url(iconPath(i)) +
                    "\", \"ituneslink\": \"" + link(i) + "\", \"appname\": \"Game " + std::to_string(i) + "\"}";
            server_->set(iconPath(i), FeedServer::png(10 + i, 10));
        }
        server_->set(kMoreGamesPath, json + "]}");
    }

    // AlertIndex_MoreGame is set before create(), so a test that still finds MoreGamesGrid in it
    // knows that the grid has not reported itself closed.
    RingAlert_MoreGame* open(bool outOfSight = false) {
        AlertIndex_MoreGame = MoreGamesGrid;
        RingAlert_MoreGame* grid = RingAlert_MoreGame::create();
        if (!grid) return nullptr;
        opener_->addChild(grid, RingAlert_MoreGame::kDepth, RingAlert_MoreGame::kTag);
        if (outOfSight) {
            grid->setPosition(engine::Vec2(50000, 6000));
            grid->setScale(0.0f);
        }
        // Tests go on reading the grid after it has left its parent, in isOpen() for instance, so
        // it has to outlive its removal.
        keep(grid);
        return grid;
    }
    /// The title screen's unseen copy, run until its chain has ended.
    RingAlert_MoreGame* preload() {
        RingAlert_MoreGame* grid = open(true);
        // The result of pump() is dropped here. A test that depends on the finished download
        // checks the flag itself.
        pump([] { return isLoadedAllImageFromServer == 1; });
        settle();
        return grid;
    }
    // Closing takes the grid off its parent, so having a parent is what counts as open.
    static bool isOpen(const RingAlert_MoreGame* g) { return g->getParent() != nullptr; }
    static void tapButton(engine::Button* b) {
        // convertToWorldSpace() takes the button's own coordinates, so half its size is the middle
        // whatever its anchor: (195, 60) for a 390 by 120 entry.
        const engine::Size s = b->getContentSize();
        tap(b->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2)));
    }
    static std::string nameOn(engine::Button* entry) {
        for (engine::Node* child : entry->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child)) return label->getString();
        return "(none)";
    }
};

TEST_F(MoreGamesTest, TheUnseenCopyFillsSixteenEntriesInEightRowsIconAfterIcon) {
    RingAlert_MoreGame* grid = preload();
    ASSERT_EQ(isLoadedAllImageFromServer, 1);
    EXPECT_EQ(grid->getConnectingLayer(), nullptr);
    EXPECT_TRUE(grid->getPanel()->isVisible());
    EXPECT_EQ(grid->getIconCounter(), 16);

    const engine::ScrollView* view = grid->getScrollView();
    // Sixteen entries in two columns make 8 rows, and 8 rows of 128 make 1024.
    EXPECT_FLOAT_EQ(view->getInnerContainerSize().height, 1024.0f);
    ASSERT_EQ(grid->getEntries().size(), 16u);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        engine::Button* entry = grid->getEntries()[i];
        EXPECT_FLOAT_EQ(entry->getPositionX(), i % 2 == 0 ? 210.0f : 621.0f);
        // The integer division gives both entries of a row the same height: 4 and 5 are in row 2,
        // at 956 - 256 = 700, and the last row is at 60.
        EXPECT_FLOAT_EQ(entry->getPositionY(), 956.0f - 128.0f * static_cast<float>(i / 2));
        EXPECT_EQ(entry->getTag(), i);
        EXPECT_EQ(nameOn(entry), "Game " + std::to_string(i));
        EXPECT_EQ(grid->getIcons()[i]->getTexture()->getPixelsWide(), 10 + i);
        // Fatal, because the next line reads through the pointer.
        ASSERT_NE(webTexture[i], nullptr);
        EXPECT_EQ(webTexture[i]->getPixelsWide(), 10 + i);
        EXPECT_EQ(webStrMoregameURL[i], link(i));
    }
    // The feed first, then the icons one after another, each asked for once.
    std::vector<std::string> expected{kMoreGamesPath};
    for (int i = 0; i < 16; ++i) expected.push_back(iconPath(i));
    // Comparing the whole list also catches a repeated request or icons asked for side by side,
    // which hit counts alone would not tell apart.
    EXPECT_EQ(server_->order(), expected);
    EXPECT_EQ(AlertIndex_MoreGame, MoreGamesGrid) << "the unseen copy never closes";
    EXPECT_EQ(RingIndex, 0);
}

TEST_F(MoreGamesTest, AFailedIconStopsTheChainThere) {
    server_->set(iconPath(5), "gone", 404);
    RingAlert_MoreGame* grid = open(true);
    ASSERT_TRUE(pump([this] { return server_->hits(iconPath(5)) == 1; }));
    settle();
    // Extra time in which a chain that wrongly went on would ask for icon 6.
    runSeconds(0.5);
    // Icons 0 to 4 arrived, and the failed one is not counted.
    EXPECT_EQ(grid->getIconCounter(), 5);
    EXPECT_EQ(isLoadedAllImageFromServer, 0);
    EXPECT_EQ(server_->hits(iconPath(6)), 0);
    // Downloaded, icon 5 would be 15 pixels wide and icon 15 would be 25, so equal widths show
    // that neither was replaced.
    EXPECT_EQ(grid->getIcons()[5]->getTexture()->getPixelsWide(), grid->getIcons()[15]->getTexture()->getPixelsWide())
        << "the later entries keep the stand-in icon";
    EXPECT_TRUE(isOpen(grid));
}

TEST_F(MoreGamesTest, ALaterOpeningBuildsAtOnceFromTheKeptDataWithoutTheNetwork) {
    preload();
    const int hits = server_->totalHits();
    RingAlert_MoreGame* grid = open();
    EXPECT_EQ(grid->getConnectingLayer(), nullptr);
    ASSERT_EQ(grid->getEntries().size(), 16u);
    for (int i = 0; i < 16; ++i) {
        // Compares pointers, not widths: the grid must use the very texture that was kept.
        EXPECT_EQ(grid->getIcons()[i]->getTexture(), webTexture[i]) << i;
        EXPECT_EQ(nameOn(grid->getEntries()[i]), "Game " + std::to_string(i)) << i;
    }
    EXPECT_FLOAT_EQ(grid->getPanel()->getScale(), 0.0f);
    runSeconds(0.8);
    EXPECT_NEAR(grid->getPanel()->getScale(), 1.0f, 1e-4f) << "pops in to its resting size";
    settle();
    EXPECT_EQ(server_->totalHits(), hits);

    // An entry opens its store page; one tapped while the grid closes still does.
    tapButton(grid->getEntries()[3]);
    // Close is tapped before entry 0, so that second tap falls into the closing animation. The
    // grid leaves its parent within the 0.7 s run further down.
    tapButton(grid->getCloseButton());
    tapButton(grid->getEntries()[0]);
    const auto pages = callsOf("showMoreApps");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].arg, link(3));
    EXPECT_EQ(pages[1].arg, link(0));
    runSeconds(0.7);
    EXPECT_FALSE(isOpen(grid));
    EXPECT_EQ(RingIndex, PopupClosedSignal);
    EXPECT_EQ(isWebPosterLoaded, PosterDismissed);
    EXPECT_EQ(AlertIndex_MoreGame, 0);
}

// Each case spoils the feed in its own way. Both outcomes send PopupClosedSignal, and they differ
// in whether the grid stays attached, in isWebPosterLoaded and in the logged failure.
TEST_F(MoreGamesTest, AFailedFeedLeavesAnEmptyPopUpAndAnEmptyFeedClosesIt) {
    struct Case {
        const char* name;
        std::function<void(FeedServer&)> arrange;
        bool removed;  // an empty feed takes the pop-up away; a failed one leaves it empty
    };
    const Case cases[] = {
        {"server error", [](FeedServer& s) { s.set(kMoreGamesPath, "oops", 503); }, false},
        {"refused connection",
         [](FeedServer&) { AppSettings::setWebServiceHost("127.0.0.1:" + std::to_string(closedPort())); }, false},
        {"slow server past the timeout",
         [](FeedServer& s) {
             // The answer takes 3000 ms and the client gives up after 200 ms, so the timeout comes
             // first by a wide margin.
             s.delay(kMoreGamesPath, std::chrono::milliseconds(3000));
             engine::HttpClient::getInstance()->setTransferTimeout(std::chrono::milliseconds(200));
         },
         false},
        {"oversized body",
         [](FeedServer& s) {
             // 4096 bytes against a limit of 1024: the size is what makes this response fail.
             s.set(kMoreGamesPath, std::string(4096, '['));
             engine::HttpClient::getInstance()->setMaxResponseSize(1024);
         },
         false},
        {"one-byte feed", [](FeedServer& s) { s.set(kMoreGamesPath, "x"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is rebuilt by hand for each case. The first pass drops the set-up gtest
        // made, and gtest's own TearDown() ends the last one.
        TearDown();
        SetUp();
        // Must follow SetUp(), which serves the good feed on the same path and would overwrite the
        // spoiled one.
        c.arrange(*server_);
        RingAlert_MoreGame* grid = open(true);
        ASSERT_NE(grid->getConnectingLayer(), nullptr);
        ASSERT_TRUE(pump([] { return RingIndex == PopupClosedSignal; }));
        EXPECT_EQ(isOpen(grid), !c.removed);
        if (!c.removed) {
            EXPECT_EQ(grid->getConnectingLayer(), nullptr) << "the spinner goes";
        }
        EXPECT_EQ(AlertIndex_MoreGame, 0);
        EXPECT_EQ(isWebPosterLoaded, c.removed ? PosterIdle : PosterDismissed);
        // The one-byte feed is a successful response, so it must close the grid without this log
        // line.
        EXPECT_EQ(logged("onHttpRequestCompleted - Response failed"), !c.removed);
        settle();
        EXPECT_EQ(server_->hits(iconPath(0)), 0);
    }
}

TEST_F(MoreGamesTest, OfflineItTellsThePlayerAndReportsClosed) {
    // Set before open(), because the checks below expect the outcome at once, with no frame run in
    // between.
    online_ = false;
    RingAlert_MoreGame* grid = open();
    EXPECT_EQ(grid->getPanel(), nullptr);
    EXPECT_EQ(RingIndex, PopupClosedSignal);
    EXPECT_EQ(AlertIndex_MoreGame, 0);
    EXPECT_EQ(isWebPosterLoaded, PosterDismissed);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "No connection to store: Please check your internet connection and try again");
    settle();
    EXPECT_EQ(server_->totalHits(), 0);
}

// After the title screen has gone an icon is not kept: the chain ends and reports closed.
TEST_F(MoreGamesTest, AnIconAfterTheTitleScreenWentEndsTheChain) {
    // The delay leaves time to clear isSplash after the request has reached the server and before
    // the icon comes back.
    server_->delay(iconPath(0), std::chrono::milliseconds(200));
    RingAlert_MoreGame* grid = open(true);
    ASSERT_TRUE(pump([this] { return server_->hits(iconPath(0)) == 1; }));
    isSplash = false;
    ASSERT_TRUE(pump([] { return RingIndex == PopupClosedSignal; }));
    EXPECT_EQ(AlertIndex_MoreGame, 0);
    // The icon did arrive, but it is neither counted nor kept.
    EXPECT_EQ(grid->getIconCounter(), 0);
    EXPECT_EQ(webTexture[0], nullptr);
    settle();
    EXPECT_EQ(server_->hits(iconPath(1)), 0);
}

TEST_F(MoreGamesTest, AResponseAfterTheGridLeftReachesNothing) {
    server_->delay(kMoreGamesPath, std::chrono::milliseconds(300));
    RingAlert_MoreGame* grid = open(true);
    // Waiting for the hit makes sure that the request is under way when the grid is removed.
    ASSERT_TRUE(pump([this] { return server_->hits(kMoreGamesPath) == 1; }));
    opener_->removeChild(grid, true);
    // 600 ms is twice the feed's delay, so the response comes in while events are still being
    // pumped.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    pump([&] { return std::chrono::steady_clock::now() > until; });
    EXPECT_EQ(RingIndex, 0);
    EXPECT_EQ(AlertIndex_MoreGame, MoreGamesGrid);
    EXPECT_EQ(grid->getEntries().size(), 0u);
    EXPECT_EQ(server_->hits(iconPath(0)), 0);
}

TEST_F(MoreGamesTest, FeedElementsPastTheHundredthAreIgnored) {
    // Indexes run from 0 to 129, so thirty elements lie past the limit, and index 99 is the last
    // one whose link is expected.
    serveGames(130);
    open(true);
    pump([] { return isLoadedAllImageFromServer == 1; });
    EXPECT_EQ(webStrMoregameURL[99], link(99));
    EXPECT_EQ(server_->hits(iconPath(16)), 0) << "only CallCount icons are fetched";
}

}  // namespace
