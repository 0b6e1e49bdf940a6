// The photo screen and its closing variant: layout, the buttons' delayed
// steps, saving and sharing the picture, a missing or damaged picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/ScreenManager.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionFade.h"
#include "engine/services/FileUtils.h"
#include "engine/services/UserDefault.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "popups/RingAlertExtra.h"
#include "screens/Certificate.h"
#include "screens/LastScreen.h"
#include "support/GameTest.h"
#include "support/TestClock.h"

namespace {

using testing_support::runFrames;
using testing_support::runSeconds;
using testing_support::runUntil;

// Drives the Certificate and LastScreen screens through the director and checks what they draw,
// write to the picture file and ask of the host. show() puts a screen into a running scene,
// tapItem() presses its buttons, and the run helpers advance frames so that delays can be
// measured. Host calls are recorded in calls_ and log lines in logLines_. Both outlive
// director()->reset(), so tests that loop over cases clear the one they count. Settings, pictures
// and the visible size have to be in place before a screen is created, because it is laid out and
// loaded from them.
engine::Director* director() { return engine::Director::getInstance(); }

const char* const kSounds[] = {"playSound.mp3", "camera.mp3", "takephotos.mp3"};

// A LastScreen whose cached poster is a plain node, so the choice can be seen.
class PosterLastScreen : public LastScreen {
public:
    static PosterLastScreen* create() { return finishCreate(new PosterLastScreen()); }
    int postersOpened = 0;

protected:
    // Counts the request and adds an empty node with the depth and tag of a real poster, so the
    // test needs no poster picture.
    engine::Node* addCachedPoster() override {
        ++postersOpened;
        engine::Node* poster = engine::Node::create();
        addChild(poster, kPosterDepth, kPosterTag);
        return poster;
    }
};

class CertificateTest : public testing_support::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Stops here if the base set-up failed, because a fatal failure there does not end this
        // function.
        if (HasFatalFailure()) return;
        writeSounds(kSounds);
        for (const char* m : {"hideAd", "showAd", "loadAdmob", "loadChartboost", "SaveImageAndroidJNI",
                              "ShareImageJNI"})
            addHostVoid(m);
        addHostString("showMoreApps");
        // The host reports no connection throughout these tests.
        addHostBool("isConnected", [] { return false; });
        captureLog();
    }

    // Built from the screen's own kPictureFile, so the tests plant and read the same file that the
    // screen uses.
    std::string picturePath() const {
        return engine::FileUtils::getInstance().getWritablePath() + Certificate::kPictureFile;
    }

    /// A flat picture of one colour.
    static bool writeColour(const std::string& path, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
        // The cast makes the whole product size_t arithmetic. A 64 by 48 picture takes 12288
        // bytes, four to a pixel.
        std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
        for (size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = r;
            rgba[i + 1] = g;
            rgba[i + 2] = b;
            rgba[i + 3] = 255;
        }
        engine::Image image;
        // The file is written only if the image accepted the pixels, and either failure returns
        // false.
        return image.initWithRawData(rgba.data(), w, h) && image.saveToFullPath(path);
    }

    // Returns the encoded file, not its pixels, so two results differ as soon as the picture has
    // been written anew with other content.
    std::vector<uint8_t> pictureBytes() const {
        std::vector<uint8_t> bytes;
        engine::FileUtils::readAtFullPath(picturePath(), bytes);
        return bytes;
    }

    // Returns the screen with its own type, so tests can call its getters. The one frame lets the
    // scene start, which means that animations are already a frame old when show() returns.
    template <typename Screen>
    Screen* show(Screen* layer) {
        EXPECT_NE(layer, nullptr);
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(layer);
        director()->runWithScene(scene);
        runFrames(1);
        return layer;
    }

    static void tapItem(engine::MenuItemImage* item) {
        // An item's position is in its parent's coordinates, so the conversion has to go through
        // the parent. Going through the item itself would add its offset twice.
        testing_support::tap(item->getParent()->convertToWorldSpace(item->getPosition()));
    }

    bool logged(const std::string& part) const {
        for (const std::string& l : logLines_)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(CertificateTest, LaysOutTheFramedPictureAndButtonsOnEitherScreen) {
    struct Case {
        engine::Size screen;
        int food;
        bool title;
    };
    // Foods 1 and 3 have a title and foods 0 and 2 have none, and each outcome is tried on both
    // screen shapes.
    const Case cases[] = {{{1024, 768}, 1, true}, {{1136, 640}, 3, true}, {{1136, 640}, 0, false},
                          {{1024, 768}, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.width << "x" << c.screen.height << " food " << c.food);
        director()->reset();
        // Comes after reset() and before create(), since the layout is worked out from the visible
        // size.
        director()->setVisibleSize(c.screen);
        FoodIndex = c.food;
        Certificate* screen = show(Certificate::create());
        // Places are laid out for 1024 by 768. At 1136 by 640 sx is about 1.109, sy about 0.833,
        // and ms takes the smaller, 0.833.
        const float sx = c.screen.width / 1024.0f, sy = c.screen.height / 768.0f;
        const float ms = std::min(sx, sy);

        EXPECT_FLOAT_EQ(screen->getBackground()->getScaleX(), sx);
        EXPECT_FLOAT_EQ(screen->getBackground()->getScaleY(), sy);
        engine::Sprite* frame = screen->getFrame();
        EXPECT_EQ(frame->getLocalZOrder(), Certificate::kFrameDepth);
        EXPECT_LT(frame->getScaleX(), 0.1f) << "the frame starts from nothing";
        runSeconds(0.5);
        // The frame is stretched on each axis separately: at 1136 by 640 it ends near 1.054 by
        // 0.792.
        EXPECT_NEAR(frame->getScaleX(), 0.95f * sx, 1e-4);
        EXPECT_NEAR(frame->getScaleY(), 0.95f * sy, 1e-4);
        // The frame may come to rest after whole turns, so 720 degrees has to count as 0.
        EXPECT_NEAR(std::fmod(frame->getRotation(), 360.0f), 0.0f, 1e-3);

        struct Item {
            engine::MenuItemImage* item;
            float x;
        };
        for (const Item& i : {Item{screen->getHomeItem(), 322}, Item{screen->getMoreGamesItem(), 452},
                              Item{screen->getShareItem(), 572}, Item{screen->getSaveItem(), 702}}) {
            // On the wide screen the home button lands at about (357.2, 45.8).
            EXPECT_FLOAT_EQ(i.item->getPosition().x, i.x * sx);
            EXPECT_FLOAT_EQ(i.item->getPosition().y, 55 * sy);
            // Buttons take the smaller scale on both axes, so they keep their proportions where
            // the background is stretched.
            EXPECT_FLOAT_EQ(i.item->getScale(), ms);
        }
        // Fatal, because the block below reads the title whenever one is expected.
        ASSERT_EQ(screen->getTitle() != nullptr, c.title);
        if (c.title) {
            EXPECT_EQ(screen->getTitle()->getLocalZOrder(), Certificate::kTitleDepth);
            EXPECT_FLOAT_EQ(screen->getTitle()->getScale(), 0.75f * ms);
            EXPECT_EQ(screen->getTitle()->getOpacity(), 255) << "shown from 0.5 s";
        }
        EXPECT_TRUE(screen->isTouchEnabled());
    }
}

TEST_F(CertificateTest, TheTitleShowsAtOnceAfterHalfASecond) {
    FoodIndex = 1;
    Certificate* screen = show(Certificate::create());
    EXPECT_EQ(screen->getTitle()->getOpacity(), 0);
    runUntil([screen] { return screen->getTitle()->getOpacity() == 255; }, 60);
    // runUntil() also ends at its limit of 60 frames, so this line proves that the title did show.
    EXPECT_NEAR(screen->getTitle()->getOpacity(), 255, 0);
    EXPECT_EQ(countOf("loadAdmob"), 0u);
    runSeconds(1.0);
    // About 0.5 s passed before the title and 1.0 s since, which reaches the 1.5 s mark.
    EXPECT_EQ(countOf("loadAdmob"), 1u) << "an interstitial is asked for 1.5 s after set-up";
}

TEST_F(CertificateTest, AMissingOrDamagedPictureShowsTheEmptyFrameWithOneLogLine) {
    struct Case {
        const char* name;
        std::string bytes;  // empty: no file
    };
    // The damaged text has no zero byte, so building a string from the literal keeps all of it.
    const Case cases[] = {{"missing", ""}, {"damaged", "\xff\xd8\xff\xe0 not a real jpeg at all"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        director()->reset();
        // Lines from the previous case would otherwise count towards the single line expected
        // below.
        logLines_.clear();
        std::error_code ignored;
        // Removes what an earlier case left. The error_code form does not throw, and having no
        // file to remove is fine.
        std::filesystem::remove(picturePath(), ignored);
        if (!c.bytes.empty()) {
            ASSERT_TRUE(engine::FileUtils::writeAtFullPath(
                picturePath(), reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()));
        }
        Certificate* screen = show(Certificate::create());
        runSeconds(1.0);
        EXPECT_EQ(screen->getPhoto(), nullptr);
        EXPECT_NE(screen->getFrame(), nullptr);
        size_t lines = 0;
        // Each comparison adds 0 or 1, so this counts matching lines rather than occurrences.
        for (const std::string& l : logLines_) lines += l.find("Certificate:") != std::string::npos;
        EXPECT_EQ(lines, 1u);
    }
}

TEST_F(CertificateTest, ThePictureSitsInsideTheFrameBehindIt) {
    // The frame gets a known size, which makes its middle (512, 384), the place expected for the
    // photo below.
    writeImage("whiteFrame.png", 1024, 768);
    ASSERT_TRUE(writeColour(picturePath(), 1024, 768, 10, 200, 10));
    Certificate* screen = show(Certificate::create());
    engine::Sprite* photo = screen->getPhoto();
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->getParent(), screen->getFrame());
    // A child with a negative order is drawn before its parent, so the frame's border covers the
    // edge of the photo.
    EXPECT_EQ(photo->getLocalZOrder(), -1);
    EXPECT_EQ(photo->getPosition(), engine::Vec2(512, 384));
    EXPECT_EQ(photo->getContentSize(), engine::Size(1024, 768));
}

TEST_F(CertificateTest, SaveRendersThePictureWithoutTheMenuAndAsksTheHostLater) {
    for (const engine::Size screenSize : {engine::Size(1024, 768), engine::Size(1136, 640)}) {
        SCOPED_TRACE(testing::Message() << screenSize.width << "x" << screenSize.height);
        director()->reset();
        // The host must be asked exactly once per screen size, so calls from the previous round
        // have to go.
        calls_.clear();
        director()->setVisibleSize(screenSize);
        FoodIndex = 1;
        // A green background and bright red buttons: the saved picture must show no red.
        ASSERT_TRUE(writeColour(assets_ + "main_bg.png", 1024, 768, 20, 160, 20));
        for (const char* button : {"BT_Menu.png", "BT_Level_MoreApps.png", "BT_Share.png", "BT_Save.png"})
            ASSERT_TRUE(writeColour(assets_ + button, 100, 100, 250, 0, 0));
        Certificate* screen = show(Certificate::create());
        runSeconds(0.6);
        // In the second round the file already holds the first round's picture, so the capture is
        // recognised by a change of content, not by the file appearing.
        const std::vector<uint8_t> before = pictureBytes();

        tapItem(screen->getSaveItem());
        EXPECT_FALSE(screen->isTouchEnabled());
        const int toCapture = runUntil([&] { return pictureBytes() != before; }, 60);
        // 0.4 s is 24 frames at 60 a second, and the check accepts 20 to 24.
        EXPECT_NEAR(toCapture, 24 - 2, 2) << "the capture follows the 0.4 s pulse";
        EXPECT_EQ(countOf("SaveImageAndroidJNI"), 0u);
        // The menu is left out of the picture but must be back once the capture is done.
        EXPECT_TRUE(screen->getMenu()->isVisible());

        engine::Image saved;
        const std::vector<uint8_t> bytes = pictureBytes();
        ASSERT_TRUE(saved.initWithImageData(bytes.data(), bytes.size()));
        EXPECT_EQ(saved.getWidth(), static_cast<int>(screenSize.width));
        EXPECT_EQ(saved.getHeight(), static_cast<int>(screenSize.height));
        // Where the save button sits (view rows from the top), the background shows.
        const engine::Vec2 at = screen->getSaveItem()->getPosition();
        // Positions count up from the bottom and image rows count down from the top. On the 768
        // high screen y = 55 becomes row 713.
        const size_t row = static_cast<size_t>(screenSize.height - at.y);
        // Four bytes to a pixel: row 713, column 702 of a 1024 wide picture starts at byte (713 *
        // 1024 + 702) * 4.
        const size_t px = (row * static_cast<size_t>(saved.getWidth()) + static_cast<size_t>(at.x)) * 4;
        // The background has red 20 and green 160, the buttons red 250 and green 0. A limit of 100
        // tells them apart with room for small changes made by saving.
        EXPECT_LT(saved.getData()[px], 100) << "red at the save button: the menu was captured";
        EXPECT_GT(saved.getData()[px + 1], 100);

        const int toTouches = runUntil([screen] { return screen->isTouchEnabled(); }, 10);
        EXPECT_NEAR(toTouches, 1, 1) << "touches back 0.01 s after the capture";
        const int toHost = runUntil([this] { return countOf("SaveImageAndroidJNI") > 0; }, 10);
        // The second wait starts where the first ended, so the sum counts from the capture. 0.03 s
        // is just under two frames.
        EXPECT_NEAR(toTouches + toHost, 2, 1) << "the host saves 0.03 s after the capture";
        EXPECT_EQ(countOf("SaveImageAndroidJNI"), 1u);
    }
}

TEST_F(CertificateTest, ShareBeforeAnySaveHandsOverThePictureLoadedAtSetUp) {
    ASSERT_TRUE(writeColour(picturePath(), 64, 48, 1, 2, 3));
    // Taken before the screen exists, so any rendering by the share button would show as a
    // difference at the end.
    const std::vector<uint8_t> loaded = pictureBytes();
    Certificate* screen = show(Certificate::create());
    ASSERT_NE(screen->getPhoto(), nullptr);
    tapItem(screen->getShareItem());
    EXPECT_FALSE(screen->isTouchEnabled());
    const int frames = runUntil([this] { return countOf("ShareImageJNI") > 0; }, 60);
    // The same 0.4 s pulse as for saving, with the same window of 20 to 24 frames.
    EXPECT_NEAR(frames, 24 - 2, 2);
    EXPECT_TRUE(screen->isTouchEnabled());
    EXPECT_EQ(pictureBytes(), loaded) << "share does not render";
}

TEST_F(CertificateTest, HomeLeavesForTheMapAfterItsPulseAndBackDoesNothing) {
    Certificate* screen = show(Certificate::create());
    // The test still reads the menu after the director has moved on to the fade, so the screen has
    // to stay alive.
    keep(screen);
    testing_support::pressKey();
    runFrames(5);
    // The key must not bring up a RingAlertExtra among the screen's children.
    for (engine::Node* child : screen->getChildren()) EXPECT_EQ(dynamic_cast<RingAlertExtra*>(child), nullptr);
    EXPECT_TRUE(screen->isTouchEnabled());

    tapItem(screen->getHomeItem());
    EXPECT_FALSE(screen->isTouchEnabled());
    // The cast gives null until the running scene is a fade, so the pointer itself serves as the
    // condition.
    const int frames = runUntil([] { return dynamic_cast<engine::TransitionFade*>(director()->getRunningScene()); },
                                60);
    EXPECT_GE(frames, 21) << "the map comes only after the 0.4 s pulse";
    EXPECT_LE(frames, 26);
    // With the menu off, a second tap during the fade cannot start another step.
    EXPECT_FALSE(screen->getMenu()->isEnabled());
}

TEST_F(CertificateTest, TheRouterOpensThePhotoScreenWithoutAFade) {
    ScreenManager::onPhoto();
    runFrames(1);
    engine::Scene* scene = director()->getRunningScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(dynamic_cast<engine::TransitionFade*>(scene), nullptr);
    bool found = false;
    // The router builds the screen itself, so the test has to look for it by type among the
    // scene's children.
    for (engine::Node* child : scene->getChildren()) found |= dynamic_cast<Certificate*>(child) != nullptr;
    EXPECT_TRUE(found);
}

TEST_F(CertificateTest, LastScreenShowsTheCachedPosterOfTheLastSlotOrAsksForAnInterstitial) {
    struct Case {
        int slot;
        bool cached;
        bool poster;
    };
    // Slot 3 shows its poster only when it is cached. Slots 0 and 9 lead to an interstitial
    // although the cached flags are set.
    const Case cases[] = {{3, true, true}, {3, false, false}, {0, true, false}, {9, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << (c.cached ? " cached" : ""));
        director()->reset();
        calls_.clear();
        auto* settings = engine::UserDefault::getInstance();
        settings->setIntegerForKey("lastPosterWas", c.slot);
        // Flags 1 to 9 are all written, so slot 9 is turned down for its number and not for want
        // of a flag.
        for (int s = 1; s <= 9; ++s)
            settings->setBoolForKey("isWebPosterLoadedInCache" + std::to_string(s), c.cached);
        PosterLastScreen* screen = show(PosterLastScreen::create());
        EXPECT_EQ(indexScene, 1);
        EXPECT_EQ(screen->getTitle(), nullptr);
        EXPECT_EQ(screen->getFrame()->getLocalZOrder(), 0);
        runSeconds(1.4);
        // The choice falls at 1.5 s. At 1.4 s neither way may have been taken, and the sum is 0
        // only if both counts are.
        EXPECT_EQ(screen->postersOpened + countOf("loadChartboost"), 0u);
        runSeconds(0.2);
        EXPECT_EQ(screen->postersOpened, c.poster ? 1 : 0);
        EXPECT_EQ(countOf("loadChartboost"), c.poster ? 0u : 1u);
        EXPECT_EQ(countOf("loadAdmob"), 0u);
        EXPECT_EQ(screen->isTouchEnabled(), !c.poster);
        if (c.poster) {
            EXPECT_EQ(AlertIndex, PosterFromCache);
            // The test plays the closing poster by writing the signal itself. Within one frame the
            // screen must take it, give touches and menu back, and reset RingIndex to 0 so that it
            // is not acted on twice.
            RingIndex = PopupClosedSignal;
            runFrames(1);
            EXPECT_TRUE(screen->isTouchEnabled());
            EXPECT_TRUE(screen->getMenu()->isEnabled());
            EXPECT_EQ(RingIndex, 0);
        }
    }
}

TEST_F(CertificateTest, LastScreenButtonsActAtOnce) {
    ASSERT_TRUE(writeColour(picturePath(), 64, 48, 1, 2, 3));
    const std::vector<uint8_t> loaded = pictureBytes();
    LastScreen* screen = show(LastScreen::create());
    keep(screen);
    tapItem(screen->getSaveItem());
    // No frames are run here between tap and check, since this variant has no pulse to wait for.
    EXPECT_EQ(countOf("SaveImageAndroidJNI"), 1u);
    EXPECT_EQ(timesPlayed("takephotos.mp3"), 1u);
    // The host is handed the picture planted above, whose bytes must be unchanged.
    EXPECT_EQ(pictureBytes(), loaded) << "no new picture is rendered";
    tapItem(screen->getShareItem());
    EXPECT_EQ(countOf("ShareImageJNI"), 1u);
    // Saving and sharing do not block touches here, unlike on the Certificate screen.
    EXPECT_TRUE(screen->isTouchEnabled());
    tapItem(screen->getHomeItem());
    EXPECT_FALSE(screen->getMenu()->isEnabled());
    runFrames(2);
    EXPECT_NE(dynamic_cast<engine::TransitionFade*>(director()->getRunningScene()), nullptr);
}

}  // namespace
