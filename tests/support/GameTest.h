// The sandbox every game test runs in: a fresh director and globals; a private
// asset and writable folder (mkdtemp) that the file lookup, the settings store
// and the texture cache use; an audio output that records what is played; a
// stand-in host that records what the game asks of it; the log lines, when a
// test asks for them; and references a test keeps past a node's removal.
#pragma once
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/FileUtils.h"
#include "engine/services/HostBridge.h"
#include "engine/services/HttpClient.h"
#include "engine/render/Image.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/render/TextureCache.h"
#include "engine/services/UserDefault.h"
#include "support/RecordingAudio.h"
#include "support/TestClock.h"

namespace testing_support {

/// A host call as the stand-in host saw it.
struct HostCall {
    std::string method;
    std::string arg;  // the one string argument, if any
};

class GameTest : public DirectorTest {
protected:
    void SetUp() override {
        DirectorTest::SetUp();
        resetGlobals();
        played_.clear();
        stopped_.clear();
        music_.clear();
        calls_.clear();
        logLines_.clear();
        char pattern[] = "/tmp/game-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        assets_ = root_ + "/assets/";
        std::filesystem::create_directories(assets_);
        auto& files = engine::FileUtils::getInstance();
        files.setSearchPaths({assets_});
        files.setWritablePath(root_ + "/writable/");
        engine::UserDefault::getInstance()->setFolder(root_ + "/writable");
        engine::TextureCache::getInstance().removeAllTextures();

        engine::AudioEngine::getInstance()->end();
        engine::AudioEngine::getInstance()->setBackend(std::make_unique<RecordingAudio>(&played_, &stopped_, &music_));
    }

    void TearDown() override {
        for (engine::Ref* r : kept_) r->release();
        kept_.clear();
        DirectorTest::TearDown();
        // Nothing still on the way may be delivered into the next test.
        engine::HttpClient::destroyInstance();
        releasePromotionTextures();
        AppSettings::resetWebService();
        engine::AudioEngine::getInstance()->setBackend(nullptr);
        engine::AudioEngine::getInstance()->end();
        engine::HostBridge::reset();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::UserDefault::getInstance()->setFilePath("");
        engine::FileUtils::getInstance().reset();
        engine::setLogSink(nullptr);
        resetGlobals();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    /// Sends the log lines to logLines_ instead of the console.
    void captureLog() {
        engine::setLogSink([this](const std::string& line) { logLines_.push_back(line); });
    }

    /// A stand-in host method with no arguments: records the call, then runs then().
    void addHostVoid(const std::string& method, std::function<void()> then = {}) {
        engine::HostBridge::addStaticVoidMethod(AppSettings::kHostClassPath, method, "()V",
                                                [this, method, then](const engine::HostArgs&) {
                                                    calls_.push_back({method, ""});
                                                    if (then) then();
                                                });
    }
    /// A stand-in host method taking one string: records the call with it.
    void addHostString(const std::string& method) {
        engine::HostBridge::addStaticVoidMethod(AppSettings::kHostClassPath, method, "(Ljava/lang/String;)V",
                                                [this, method](const engine::HostArgs& args) {
                                                    calls_.push_back({method, args.getString(0)});
                                                });
    }
    /// A stand-in host question: records the call and answers with answer().
    void addHostBool(const std::string& method, std::function<bool()> answer) {
        engine::HostBridge::addStaticBooleanMethod(AppSettings::kHostClassPath, method, "()Z",
                                                   [this, method, answer](const engine::HostArgs&) {
                                                       calls_.push_back({method, ""});
                                                       return answer();
                                                   });
    }

    /// Host calls of one method, in order.
    std::vector<HostCall> callsOf(const std::string& method) const {
        std::vector<HostCall> out;
        for (const HostCall& c : calls_)
            if (c.method == method) out.push_back(c);
        return out;
    }
    size_t countOf(const std::string& method) const { return callsOf(method).size(); }

    size_t timesPlayed(const std::string& file) const {
        size_t n = 0;
        for (const std::string& f : played_) n += f == file;
        return n;
    }

    void writeAsset(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(engine::FileUtils::writeAtFullPath(assets_ + name, reinterpret_cast<const uint8_t*>(bytes.data()),
                                                       bytes.size()));
    }
    /// Each named sound as a file; the audio engine plays only files that exist.
    template <typename Names>
    void writeSounds(const Names& names) {
        for (const char* sound : names) writeAsset(sound, "not really a sound");
    }
    /// An opaque PNG of the given size, so sprites of that name get that size.
    void writeImage(const std::string& name, int width, int height) {
        std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 255);
        engine::Image image;
        ASSERT_TRUE(image.initWithRawData(rgba.data(), width, height));
        ASSERT_TRUE(image.saveToFullPath(assets_ + name));
    }

    /// Keeps a reference for the test's life, so a test may look at an object after it has gone.
    void keep(engine::Ref* r) {
        r->retain();
        kept_.push_back(r);
    }

    std::string root_;
    std::string assets_;
    std::vector<std::string> played_;
    std::vector<std::string> stopped_;
    std::vector<std::string> music_;
    std::vector<HostCall> calls_;
    std::vector<std::string> logLines_;
    std::vector<engine::Ref*> kept_;
};

}  // namespace testing_support
