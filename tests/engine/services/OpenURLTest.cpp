/*
 * Checks that URL opening passes only complete http and https addresses to the installed handler,
 * returns the handler's answer, and logs a line when it refuses or has no handler. Handler and log
 * sink are engine-wide, so the fixture records the log for each test and clears both at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/services/OpenURL.h"

namespace {

class OpenURLTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        engine::setURLOpenHandler(nullptr);
        engine::setLogSink(nullptr);
    }
    std::vector<std::string> logLines;
};

TEST_F(OpenURLTest, OnlyHttpAndHttpsReachTheHandler) {
    struct Case {
        std::string url;
        bool opens;
    };
    // The explicit length of 22 keeps the last case whole: 20 characters of URL, the nul and the
    // x. Without it the string would end at the nul and be a plain URL that opens.
    const Case cases[] = {
        {"https://apps.example.com/app/id123456", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"file:///etc/passwd", false},
        {"market://details?id=com.example", false},
        {"itms-apps://example.com/app", false},
        {"javascript:alert(1)", false},
        {"https:example.com", false},
        {"https://", false},
        {"", false},
        {"example.com", false},
        {" https://example.com", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--flag", false},
        {std::string("https://example.com/\0x", 22), false},
    };
    std::vector<std::string> opened;
    engine::setURLOpenHandler([&](const std::string& url) {
        opened.push_back(url);
        // Answering true here means a false result from openURL can only come from its own check.
        return true;
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        size_t before = opened.size();
        logLines.clear();
        EXPECT_EQ(engine::openURL(c.url), c.opens);
        EXPECT_EQ(opened.size(), before + (c.opens ? 1 : 0));
        if (c.opens) {
            EXPECT_EQ(opened.back(), c.url);
        } else {
            ASSERT_EQ(logLines.size(), 1u) << "a refusal says so";
            EXPECT_NE(logLines[0].find("refused"), std::string::npos);
        }
    }
}

TEST_F(OpenURLTest, TheHandlersAnswerIsReturnedAndNoHandlerMeansNotOpened) {
    engine::setURLOpenHandler([](const std::string&) { return false; });
    EXPECT_FALSE(engine::openURL("https://example.com"));
    engine::setURLOpenHandler(nullptr);
    // Only what the call without a handler logs may count below.
    logLines.clear();
    EXPECT_FALSE(engine::openURL("https://example.com"));
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("https://example.com"), std::string::npos);
}

}  // namespace
