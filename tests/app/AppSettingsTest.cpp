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
    AppSettings::setWebServicePlainHttp(true);
    EXPECT_EQ(AppSettings::webServiceUrl(AppSettings::kBannerFeedPath),
              "http://a-b.example.com:443/webservice/api/banner/29");
}

// A host from the command line must not smuggle in a scheme, path, query or credentials.
TEST_F(AppSettingsTest, RefusesAnythingButAHostAndKeepsThePreviousOne) {
    ASSERT_TRUE(AppSettings::setWebServiceHost("good.example.com"));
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
                             "-example.com"};
    for (const char* host : refused) {
        EXPECT_FALSE(AppSettings::setWebServiceHost(host)) << host;
        EXPECT_EQ(AppSettings::webServiceHost(), "good.example.com") << host;
    }
    EXPECT_EQ(AppSettings::webServiceUrl(AppSettings::kSingleGameFeedPath),
              "https://good.example.com/webservice/api/singlegame/29");
}

}  // namespace
