/*
 * Checks the pair appInit() and appShutdown(): the first makes the one application object,
 * replacing and destroying an earlier one, and the second removes it, after which both lookups
 * return null.
 */
#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "app/AppInit.h"
#include "app/AppTestFixture.h"
#include "engine/scene/Application.h"

namespace {

class AppInitTest : public AppTestFixture {
protected:
    // Shuts down first, because the delegate's destruction touches the audio engine that the base
    // class then resets. After the second test no object is left, so appShutdown() must accept
    // that.
    void TearDown() override {
        appShutdown();
        AppTestFixture::TearDown();
    }
};

TEST_F(AppInitTest, MakesTheApplicationObjectAndLogsOneLine) {
    appInit();
    ASSERT_NE(appDelegate(), nullptr);
    EXPECT_EQ(engine::Application::getInstance(), appDelegate());
    EXPECT_EQ(lines_, std::vector<std::string>{"D/main: appInit"});
}

TEST_F(AppInitTest, SecondCallLeavesOneApplicationObject) {
    addFile("background music.mp3");
    appInit();
    AppDelegate* first = appDelegate();
    audio()->playBackgroundMusic("background music.mp3", true);

    appInit();
    AppDelegate* second = appDelegate();
    EXPECT_NE(second, first);
    EXPECT_EQ(engine::Application::getInstance(), second);
    // The first object is gone: its destruction shut the audio down.
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_EQ(countLogged("D/main: appInit"), 2);

    appShutdown();
    EXPECT_EQ(appDelegate(), nullptr);
    EXPECT_EQ(engine::Application::getInstance(), nullptr);
}

}  // namespace
