/*
 * Checks what becomes of message boxes and links on the desktop, by reading the log. A sink
 * gathers the log lines into one string, and the tests search it for the line that a message or a
 * refused link leaves. The handlers are tried directly first, then through the engine's own calls,
 * which reach them only while a DesktopDialogs is installed.
 */
#include "platform/DesktopDialogs.h"

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/services/MessageBox.h"
#include "engine/services/OpenURL.h"

namespace {

using platform::DesktopDialogs;

class DesktopDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogSink([this](const std::string& l) { lines_ += l + "\n"; });
    }
    // The sink holds a pointer to this test object, so it must be gone before the object is.
    void TearDown() override { engine::setLogSink(nullptr); }
    std::string lines_;
};

TEST_F(DesktopDialogsTest, HeadlessMessagesAreLogLines) {
    // No window, and links not allowed.
    DesktopDialogs dialogs(nullptr, false);
    dialogs.showMessage("No Ad to show", "");
    EXPECT_EQ(lines_, "message box: \"No Ad to show\" \"\"\n");
}

TEST_F(DesktopDialogsTest, LinksOpenOnlyWhenAllowedAndOnlyWebPages) {
    DesktopDialogs closed(nullptr, false);
    EXPECT_FALSE(closed.openLink("https://store.example.com/x"));
    EXPECT_NE(lines_.find("not opened; --open-links"), std::string::npos) << lines_;

    DesktopDialogs open(nullptr, true);
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "https://", "", "ftp://x/y"}) {
        lines_.clear();
        EXPECT_FALSE(open.openLink(url)) << url;
        EXPECT_NE(lines_.find("only http and https"), std::string::npos) << url;
    }
    EXPECT_TRUE(DesktopDialogs::isWebPage("https://a.example/b?c=d"));
    EXPECT_TRUE(DesktopDialogs::isWebPage("http://a.example"));
    // A line break makes an otherwise good address unacceptable.
    EXPECT_FALSE(DesktopDialogs::isWebPage("https://a.example/\nrm"));
}

TEST_F(DesktopDialogsTest, TheEnginesMessageBoxesAndLinksComeHereWhileInstalled) {
    {
        DesktopDialogs dialogs(nullptr, false);
        dialogs.install();
        // The engine takes the text first and the title second; the log line has the title first.
        engine::showMessageBox("Please check your internet connection and try again", "No connection to store");
        EXPECT_NE(lines_.find("message box: \"No connection to store\" \"Please check your internet connection and "
                              "try again\"\n"),
                  std::string::npos)
            << lines_;
        lines_.clear();
        EXPECT_FALSE(engine::openURL("https://store.example.com/x"));
        EXPECT_NE(lines_.find("not opened; --open-links"), std::string::npos) << lines_;
    }
    lines_.clear();
    // The block's end destroyed the dialogs, which must have taken their handlers away with them.
    engine::showMessageBox("m", "t");
    EXPECT_EQ(lines_.find("message box:"), std::string::npos) << "handler left behind: " << lines_;
}

}  // namespace
