/*
 * Checks how AppSettings builds feed addresses from a host and a path, which hosts it accepts and
 * when it drops from HTTPS to plain http. The host and the plain http switch are static state that
 * outlives a test, so the fixture resets them each time. A refused host must leave that state as
 * it was.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/AppSettings.h"

namespace {

class AppSettingsTest : public ::testing::Test {
protected:
    void TearDown() override { AppSettings::resetWebService(); }
};

TEST_F(AppSettingsTest, FeedUrlsUseHttpsOnTheBuiltInHost) {
    EXPECT_EQ(AppSettings::webServiceUrl(AppSettings::kSingleGameFeedPath),
              std::string("https://") + AppSettings::kDefaultWebServiceHost + "/webservice/api/singlegame/29");
    EXPECT_EQ(AppSettings::webServiceUrl(AppSettings::kBannerFeedPath),
              std::string("https://") + AppSettings::kDefaultWebServiceHost + "/webservice/api/banner/29");
    EXPECT_EQ(AppSettings::webServiceUrl(AppSettings::kMoreGamesFeedPath),
              std::string("https://") + AppSettings::kDefaultWebServiceHost + "/webservice/api/moregames/29");
}

TEST_F(AppSettingsTest, AcceptsHostNamesAndPorts) {
    for (const char* host : {"127.0.0.1:8080", "localhost", "feeds.example.net", "a-b.example.com:443"}) {
        EXPECT_TRUE(AppSettings::setWebServiceHost(host)) << host;
        EXPECT_EQ(AppSettings::webServiceHost(), host);
    }
    // An IPv6 address comes in brackets, since its own colons could not be told from the one
    // before the port.
    EXPECT_TRUE(AppSettings::setWebServiceHost("[::1]:8080"));
}

// Plain http is for a local test server only: any other host keeps HTTPS.
TEST_F(AppSettingsTest, PlainHttpOnlyForLoopbackHosts) {
    AppSettings::setWebServicePlainHttp(true);
    const struct {
        const char* host;
        bool plain;
    } cases[] = {{"127.0.0.1:8080", true},   {"localhost", true},         {"[::1]:9000", true},
                 {"[::1]", true},            {"127.0.0.2", false},        {"localhost.example.com", false},
                 {"a-b.example.com:443", false}, {"[::2]:80", false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(AppSettings::setWebServiceHost(c.host)) << c.host;
        EXPECT_EQ(AppSettings::isLoopbackHost(c.host), c.plain) << c.host;
        EXPECT_EQ(AppSettings::webServiceUrl(AppSettings::kBannerFeedPath),
                  std::string(c.plain ? "http://" : "https://") + c.host + "/webservice/api/banner/29");
    }
}

// A host from the command line must not smuggle in a scheme, path, query or credentials.
TEST_F(AppSettingsTest, RefusesAnythingButAHostAndKeepsThePreviousOne) {
    ASSERT_TRUE(AppSettings::setWebServiceHost("good.example.com"));
    // Ports end at 65535 and 0 is refused, so 0 and 65536 are the nearest values outside. The
    // bracket cases cover a missing end, trailing text that is no port, a letter that is no hex
    // digit, and empty brackets.
    const char* refused[] = {"",
                             "http://evil.example.com",
                             "evil.example.com/path",
                             "evil.example.com?x=1",
                             "user@evil.example.com",
                             "evil.example.com:",
                             "evil.example.com:0",
                             "evil.example.com:65536",
                             "evil.example.com:80:81",
                             "evil example.com",
                             ".example.com",
                             "-example.com",
                             "[::1",
                             "[::1]x",
                             "[g::1]:80",
                             "[]"};
    for (const char* host : refused) {
        EXPECT_FALSE(AppSettings::setWebServiceHost(host)) << host;
        // The earlier host must survive each refusal, not only the last, so it is checked inside
        // the loop.
        EXPECT_EQ(AppSettings::webServiceHost(), "good.example.com") << host;
    }
    EXPECT_EQ(AppSettings::webServiceUrl(AppSettings::kSingleGameFeedPath),
              "https://good.example.com/webservice/api/singlegame/29");
}

}  // namespace
