/*
 * Checks that a message box request goes to the installed handler, or to the log when there is
 * none. The handler and the log sink are global to the engine, so the fixture installs a sink that
 * records lines before each test and clears both afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/services/MessageBox.h"

namespace {

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        // Both callbacks capture objects of the running test, the handler a local vector and the
        // sink the fixture, so neither may stay installed for the next test.
        engine::setMessageBoxHandler(nullptr);
        engine::setLogSink(nullptr);
    }
    std::vector<std::string> logLines;
};

TEST_F(MessageBoxTest, WithoutAHandlerTheMessageIsLogged) {
    engine::showMessageBox("", "No Ad to show");
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("No Ad to show"), std::string::npos);
}

TEST_F(MessageBoxTest, TheHandlerGetsMessageAndTitleAsGiven) {
    std::vector<std::pair<std::string, std::string>> shown;
    engine::setMessageBoxHandler([&](const std::string& m, const std::string& t) { shown.emplace_back(m, t); });
    engine::showMessageBox("Please check your internet connection and try again", "No connection to store");
    engine::showMessageBox("100% %s %n", "");  // printf-like text is passed as it stands
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].first, "Please check your internet connection and try again");
    EXPECT_EQ(shown[0].second, "No connection to store");
    EXPECT_EQ(shown[1].first, "100% %s %n");
    // The handler replaces the log rather than adding to it.
    EXPECT_TRUE(logLines.empty());

    engine::setMessageBoxHandler(nullptr);
    engine::showMessageBox("back", "to the log");
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(logLines.size(), 1u);
}

}  // namespace
