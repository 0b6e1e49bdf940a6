// Shared set-up for the promotion tests: the game sandbox with the stand-in
// host online, a local web service (FeedServer) that the game's feed requests
// go to over plain http, an opener layer to lay pop-ups over, and a way to run
// frames until a response has come.
#pragma once
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/services/HttpClient.h"
#include "engine/services/MessageBox.h"
#include "engine/services/UserDefault.h"
#include "support/FeedServer.h"
#include "support/GameTest.h"
#include "support/TestClock.h"

namespace promotions_test {

using testing_support::FeedServer;
using testing_support::runFrames;
using testing_support::runSeconds;

inline const char* const kSounds[] = {"playSound.mp3", "background music.mp3", "whoo_came.mp3", "particle.mp3",
                                      "popup_open.mp3", "pop_up_close.mp3"};

inline constexpr const char* kBannerPath = "/webservice/api/banner/29";
inline constexpr const char* kMoreGamesPath = "/webservice/api/moregames/29";
inline constexpr const char* kSingleGamePath = "/webservice/api/singlegame/29";

/// A loopback port with nothing listening on it (a refused connection).
inline int closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

class PromotionTest : public testing_support::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        if (HasFatalFailure()) return;
        writeSounds(kSounds);
        online_ = true;
        for (const char* method : {"hideAd", "showAd", "isAvailAd", "loadAdmob", "loadChartboost"})
            addHostVoid(method);
        for (const char* method : {"setValueForCheckScreen", "showMoreApps"}) addHostString(method);
        addHostBool("isConnected", [this] { return online_; });
        engine::setMessageBoxHandler([this](const std::string& message, const std::string& title) {
            messages_.push_back(title + ": " + message);
        });
        captureLog();

        server_ = std::make_unique<FeedServer>();
        ASSERT_TRUE(AppSettings::setWebServiceHost(server_->host()));
        AppSettings::setWebServicePlainHttp(true);

        scene_ = engine::Scene::create();
        opener_ = engine::Layer::create();
        scene_->addChild(opener_);
        engine::Director::getInstance()->runWithScene(scene_);
        runFrames(1);
    }

    void TearDown() override {
        engine::setMessageBoxHandler(nullptr);
        GameTest::TearDown();
        server_.reset();
    }

    /// Runs frames (1/60 s of game time each) until cond() holds or 5 s of wall time pass.
    template <typename Cond>
    static bool pump(Cond cond) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!cond()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            runFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    /// Runs frames until no promotion request is under way (a response delivered or dropped).
    static bool settle() {
        return pump([] { return engine::HttpClient::getInstance()->getPendingCount() == 0; });
    }

    /// True when a log line contains the text.
    bool logged(const std::string& text) const {
        for (const std::string& line : logLines_)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    engine::UserDefault* settings() { return engine::UserDefault::getInstance(); }
    static std::string writable(const std::string& name) {
        return engine::FileUtils::getInstance().getWritablePath() + name;
    }

    std::unique_ptr<FeedServer> server_;
    bool online_ = true;
    std::vector<std::string> messages_;
    engine::Scene* scene_ = nullptr;
    engine::Layer* opener_ = nullptr;
};

}  // namespace promotions_test
