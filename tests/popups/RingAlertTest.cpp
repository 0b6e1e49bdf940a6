// The web poster against a local web service: the slot cycle, the rendered
// picture reused while a slot's link stays, the failures that close it, and
// responses that come after it has gone.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "engine/services/FileUtils.h"
#include "engine/ui/Button.h"
#include "popups/PromotionTestFixture.h"
#include "popups/RingAlert.h"

namespace {

using namespace promotions_test;
using testing_support::tap;

// The pattern must hold exactly one %d. The number is not limited to 1..5: tests also build names
// for slots such as -3 or 1000 to show that these are not used.
std::string key(const char* pattern, int slot) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, slot);
    return buf;
}

class RingAlertTest : public PromotionTest {
protected:
    void SetUp() override {
        PromotionTest::SetUp();
        // A fatal failure in the base set-up returns from that function only. Without this check
        // the lines below would go on to use a server that may not exist.
        if (HasFatalFailure()) return;
        settings()->setIntegerForKey("getPosterTurnIndex", 1);  // as the first run writes it
        for (int slot = 1; slot <= 5; ++slot) {
            links_[slot] = "https://store.example.com/game" + std::to_string(slot);
            // Each picture has its own width, 41 for slot 1 up to 45 for slot 5, so a test can
            // tell from the texture which slot is on screen.
            server_->set(picturePath(slot), FeedServer::png(40 + slot, 30));
        }
        // Comes last because the feed is built from links_. A test that changes a link has to call
        // it again for the server to send the new one.
        serveFeed();
    }

    static std::string picturePath(int slot) { return "/poster" + std::to_string(slot) + ".png"; }

    /// The banner feed: one poster a slot (an older element first, which the last one overrides).
    void serveFeed() {
        std::string json = "{";
        for (int slot = 1; slot <= 5; ++slot) {
            const std::string url = server_->url(picturePath(slot));
            // Every slot gets an array of two elements, and the older one points to /old.png. A
            // hit on that path would mean the wrong element was used.
            json += "\"banner" + std::to_string(slot) + "\": [" +
                    "{\"bannerlandscape\": \"" + server_->url("/old.png") + "\", \"ituneslink\": \"old\"}," +
                    "{\"bannerlandscape\": \"" + url + "\", \"bannerportrait\": \"" + url +
                    "\", \"ituneslink\": \"" + links_[slot] + "\"}]" + (slot < 5 ? "," : "");
        }
        server_->set(kBannerPath, json + "}");
    }

    RingAlert* open(int mode = PosterFromFeed) {
        // The mode goes into the global before create(), which is where the poster takes it from.
        AlertIndex = mode;
        RingAlert* poster = RingAlert::create();
        if (!poster) return nullptr;
        opener_->addChild(poster, RingAlert::kDepth, RingAlert::kTag);
        // Held by the fixture, so tests may go on asking a poster about its parent and pictures
        // after it has closed itself.
        keep(poster);
        return poster;
    }
    // There is no poster sprite until a picture has arrived, hence the null check first.
    static bool shown(const RingAlert* p) { return p->getPoster() && p->getPoster()->isVisible(); }
    static bool isOpen(const RingAlert* p) { return p->getParent() != nullptr; }

    /// Opens a poster from the feed and waits until it rests on screen (the slide takes 0.8 s).
    RingAlert* openShown() {
        RingAlert* p = open();
        // Also stops when the pop-up closes, so a failed load ends the wait early. The poster
        // returned may then be closed, and callers check shown() themselves.
        EXPECT_TRUE(pump([p] { return shown(p) || !isOpen(p); }));
        runSeconds(1.0);
        return p;
    }
    void closeWithButton(RingAlert* p) {
        engine::Button* close = p->getCloseButton();
        const engine::Size s = close->getContentSize();
        // The centre is taken in the button's own space and then converted, so the tap lands on it
        // wherever the slide has left the poster.
        tap(close->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2)));
        // Gives the closing time to finish; callers expect the poster to be detached and the
        // settings written when this returns.
        runSeconds(1.1);
    }
    static std::vector<uint8_t> fileBytes(const std::string& path) {
        std::vector<uint8_t> bytes;
        engine::FileUtils::readAtFullPath(path, bytes);
        return bytes;
    }

    // Indexed by slot number from 1 to 5, so element 0 stays unused.
    std::string links_[6];
};

TEST_F(RingAlertTest, EachCloseMovesToTheNextSlotAndTheSixthVisitShowsSlotOneFromItsPicture) {
    for (int visit = 1; visit <= 5; ++visit) {
        SCOPED_TRACE("visit " + std::to_string(visit));
        RingAlert* p = openShown();
        ASSERT_TRUE(shown(p));
        EXPECT_EQ(isWebPosterLoaded, PosterOnScreen);
        EXPECT_EQ(server_->hits(picturePath(visit)), 1);
        EXPECT_EQ(server_->hits("/old.png"), 0) << "the last element of the slot counts";
        // Slot 3, for example, must show a texture 43 pixels wide, which proves that the right
        // picture was downloaded and not just some picture.
        EXPECT_EQ(p->getPoster()->getTexture()->getPixelsWide(), 40 + visit);
        EXPECT_EQ(settings()->getStringForKey(key("webPosterGameLink%d", visit)), links_[visit]);
        EXPECT_TRUE(std::filesystem::exists(writable(key("webPoster%d.png", visit))))
            << "rendered at the end of the slide";

        closeWithButton(p);
        EXPECT_FALSE(isOpen(p));
        EXPECT_EQ(settings()->getIntegerForKey("lastPosterWas"), visit);
        // The turn runs 1, 2, 3, 4, 5 and back to 1, while lastPosterWas keeps the slot just
        // closed. The cached mode later reads the latter.
        EXPECT_EQ(settings()->getIntegerForKey("getPosterTurnIndex"), visit == 5 ? 1 : visit + 1);
        EXPECT_TRUE(settings()->getBoolForKey(key("isWebPosterLoadedInCache%d", visit)));
        EXPECT_EQ(RingIndex, PopupClosedSignal);
        EXPECT_EQ(isWebPosterLoaded, PosterDismissed);
        EXPECT_EQ(AlertIndex, 0);
        // Cleared so that the next visit's check sees a signal of its own and not this one.
        RingIndex = 0;
    }
    EXPECT_EQ(callsOf("showMoreApps").size(), 0u) << "a tap on close only closes";

    // Back on slot 1 with the same link: shown from its picture, which is not rendered again.
    const std::string picture = writable("webPoster1.png");
    // A picture 7 pixels wide takes the place of the one rendered for slot 1. If 7 comes back as
    // the texture width, the poster was read from disk, since the server's picture is 41 wide.
    std::string marker = FeedServer::png(7, 5);
    ASSERT_TRUE(engine::FileUtils::writeAtFullPath(picture, reinterpret_cast<const uint8_t*>(marker.data()),
                                                   marker.size()));
    const std::vector<uint8_t> before = fileBytes(picture);
    RingAlert* p = openShown();
    ASSERT_TRUE(shown(p));
    EXPECT_EQ(p->getPoster()->getTexture()->getPixelsWide(), 7);
    EXPECT_EQ(server_->hits(picturePath(1)), 1) << "no second download";
    // Equal bytes show that the slide's end did not render over the file this time.
    EXPECT_EQ(fileBytes(picture), before);
}

TEST_F(RingAlertTest, ALinkChangedSinceTheLastVisitDownloadsAgain) {
    // The first visit leaves the picture, its flag and the old link behind, so the changed link is
    // the one reason left to download again.
    closeWithButton(openShown());
    // Closing moved the turn on to slot 2; it is put back so that slot 1 is visited twice.
    settings()->setIntegerForKey("getPosterTurnIndex", 1);
    links_[1] = "https://store.example.com/another";
    serveFeed();
    RingAlert* p = openShown();
    EXPECT_TRUE(shown(p));
    EXPECT_EQ(server_->hits(picturePath(1)), 2);
    EXPECT_EQ(settings()->getStringForKey("webPosterGameLink1"), links_[1]);
}

TEST_F(RingAlertTest, AMissingPictureClearsEveryCacheFlagAndCloses) {
    // Flags and link claim a usable picture for slot 1, but no file was ever written. The poster
    // must find that out from the file and not trust the settings.
    for (int slot = 1; slot <= 5; ++slot) settings()->setBoolForKey(key("isWebPosterLoadedInCache%d", slot), true);
    settings()->setStringForKey("webPosterGameLink1", links_[1]);
    RingAlert* p = open();
    ASSERT_TRUE(pump([p] { return !isOpen(p); }));
    // The flags of all five slots go, not just that of the slot whose file was missing.
    for (int slot = 1; slot <= 5; ++slot)
        EXPECT_FALSE(settings()->getBoolForKey(key("isWebPosterLoadedInCache%d", slot))) << slot;
    EXPECT_TRUE(webPosterGameLink.empty());
    EXPECT_EQ(RingIndex, PopupClosedSignal);
    EXPECT_EQ(AlertIndex, 0);
    // This visit closes without fetching the picture. With the flags cleared, a later one has no
    // cached copy to rely on.
    EXPECT_EQ(server_->hits(picturePath(1)), 0);
}

// Whatever goes wrong with the feed, the pop-up goes and the screen below carries on.
TEST_F(RingAlertTest, AFeedThatFailsOrHoldsNothingClosesThePopUp) {
    struct Case {
        const char* name;
        std::function<void(FeedServer&)> arrange;
        // True where the request itself fails. The last three cases get a proper response whose
        // content holds no poster for slot 1, so the log line must be absent there.
        bool failureLines;
    };
    const Case cases[] = {
        {"server error", [](FeedServer& s) { s.set(kBannerPath, "oops", 500); }, true},
        {"refused connection",
         [](FeedServer&) { AppSettings::setWebServiceHost("127.0.0.1:" + std::to_string(closedPort())); }, true},
        {"slow server past the timeout",
         [](FeedServer& s) {
             s.delay(kBannerPath, std::chrono::milliseconds(3000));
             engine::HttpClient::getInstance()->setTransferTimeout(std::chrono::milliseconds(200));
         },
         true},
        {"oversized body",
         [](FeedServer& s) {
             s.set(kBannerPath, std::string(4096, '{'));
             engine::HttpClient::getInstance()->setMaxResponseSize(1024);
         },
         true},
        {"two-byte feed", [](FeedServer& s) { s.set(kBannerPath, "{}"); }, false},
        {"not JSON", [](FeedServer& s) { s.set(kBannerPath, "<html>maintenance</html>"); }, false},
        {"no poster for the slot",
         [](FeedServer& s) { s.set(kBannerPath, R"({"banner2": [{"bannerlandscape": 5}]})"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs the fixture's own cycle by hand, so each case starts from a fresh feed and settings
        // and not from what the case before arranged.
        TearDown();
        SetUp();
        c.arrange(*server_);
        RingAlert* p = open();
        ASSERT_TRUE(pump([p] { return !isOpen(p); }));
        EXPECT_EQ(RingIndex, PopupClosedSignal);
        EXPECT_EQ(AlertIndex, 0);
        EXPECT_EQ(isWebPosterLoaded, PosterIdle) << "the title screen's touches are not held";
        EXPECT_EQ(logged("onHttpRequestCompleted - Response failed"), c.failureLines);
        EXPECT_EQ(server_->hits(picturePath(1)), 0);
    }
}

// A picture larger than any poster needs is refused before it is decoded.
TEST_F(RingAlertTest, AnOversizedPictureIsNotShownAndHoldsNothing) {
    // The width alone makes this picture too large, as it is a single row high.
    server_->set(picturePath(1), FeedServer::png(2049, 1));
    RingAlert* p = open();
    // Waits until the picture has been asked for, then lets the response be dealt with. Checking
    // earlier would pass simply because nothing had arrived.
    ASSERT_TRUE(pump([this] { return server_->hits(picturePath(1)) == 1; }));
    ASSERT_TRUE(settle());
    runFrames(2);
    // Unlike a failed feed, a refused picture does not close the pop-up; it stays open with
    // nothing on screen.
    EXPECT_TRUE(isOpen(p));
    EXPECT_FALSE(shown(p));
    EXPECT_EQ(isWebPosterLoaded, PosterIdle);
    EXPECT_TRUE(logged("Promotion picture refused"));
}

TEST_F(RingAlertTest, ATapOnThePosterOpensTheSlotsStoredLink) {
    RingAlert* p = openShown();
    // The point (5, 5) is in the poster's own space, inside its 41 x 30 pixels and near a corner.
    tap(p->getPoster()->convertToWorldSpace(engine::Vec2(5, 5)));
    const auto pages = callsOf("showMoreApps");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].arg, links_[1]);
    EXPECT_TRUE(isOpen(p));
}

// The slot read back from the settings names files and feed members: it stays 1..5.
TEST_F(RingAlertTest, AStoredSlotOutsideOneToFiveCountsAsSlotOne) {
    // Values just outside the range on both sides, a negative one and a large one. After the visit
    // the settings must read as after a normal slot 1: last 1, next 2.
    for (int stored : {0, -3, 6, 1000}) {
        SCOPED_TRACE(stored);
        TearDown();
        SetUp();
        settings()->setIntegerForKey("getPosterTurnIndex", stored);
        RingAlert* p = openShown();
        EXPECT_TRUE(shown(p));
        EXPECT_EQ(server_->hits(picturePath(1)), 1);
        closeWithButton(p);
        EXPECT_EQ(settings()->getIntegerForKey("lastPosterWas"), 1);
        EXPECT_EQ(settings()->getIntegerForKey("getPosterTurnIndex"), 2);
        EXPECT_FALSE(std::filesystem::exists(writable(key("webPoster%d.png", stored))));
    }
}

// A poster taken away (the title screen's Play) while its feed is on the way,
// then a later visit that sets the same mode again: the old response reaches nothing.
TEST_F(RingAlertTest, AResponseAfterThePosterWentChangesNothing) {
    server_->delay(kBannerPath, std::chrono::milliseconds(300));
    RingAlert* p = open();
    // The request must have reached the server before the poster goes, otherwise there would be no
    // late response to test.
    ASSERT_TRUE(pump([this] { return server_->hits(kBannerPath) == 1; }));
    opener_->removeChild(p, true);
    // With the mode set again, a check of AlertIndex alone would let the old response through. It
    // has to be tied to the poster that sent it.
    AlertIndex = PosterFromFeed;
    runFrames(1);
    // Twice the feed's delay of 300 milliseconds, so the response has come in while frames were
    // still being run.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    pump([&] { return std::chrono::steady_clock::now() > until; });
    EXPECT_FALSE(std::filesystem::exists(writable(RingAlert::kFeedFile)));
    EXPECT_EQ(server_->hits(picturePath(1)), 0);
    EXPECT_FALSE(shown(p));
    EXPECT_EQ(RingIndex, 0);
    EXPECT_EQ(AlertIndex, PosterFromFeed);
}

TEST_F(RingAlertTest, TheCachedModeShowsTheSlotClosedLastWithoutTheNetwork) {
    const std::string picture = FeedServer::png(9, 6);
    ASSERT_TRUE(engine::FileUtils::writeAtFullPath(writable("webPoster3.png"),
                                                   reinterpret_cast<const uint8_t*>(picture.data()), picture.size()));
    settings()->setIntegerForKey("lastPosterWas", 3);
    settings()->setBoolForKey("isWebPosterLoadedInCache3", true);
    RingAlert* p = open(PosterFromCache);
    // Checked with no waiting at all: in this mode the picture is on screen as soon as open()
    // returns.
    ASSERT_TRUE(shown(p));
    EXPECT_EQ(p->getPoster()->getTexture()->getPixelsWide(), 9);
    runSeconds(1.0);
    tap(p->getPoster()->convertToWorldSpace(engine::Vec2(5, 5)));
    EXPECT_TRUE(callsOf("showMoreApps").empty()) << "taps on the poster do nothing in this mode";
    closeWithButton(p);
    EXPECT_FALSE(isOpen(p));
    EXPECT_EQ(RingIndex, PopupClosedSignal);
    EXPECT_EQ(AlertIndex, 0);
    EXPECT_EQ(isWebPosterLoaded, PosterIdle);
    EXPECT_EQ(server_->totalHits(), 0);

    // The flag is set for these slots too, so the range check on the slot is what has to turn them
    // down. The pop-up then signals closed during opening and never creates a poster.
    for (int last : {0, 6, -1}) {
        SCOPED_TRACE(last);
        RingIndex = 0;
        settings()->setIntegerForKey("lastPosterWas", last);
        settings()->setBoolForKey(key("isWebPosterLoadedInCache%d", last), true);
        RingAlert* none = open(PosterFromCache);
        EXPECT_EQ(none->getPoster(), nullptr);
        EXPECT_EQ(RingIndex, PopupClosedSignal);
        EXPECT_EQ(AlertIndex, 0);
    }
}

}  // namespace
