// Shared set-up for the level map tests: a fresh director, globals and
// settings store, a private asset and writable folder with a full-size town
// picture, a stand-in host that records what the map asks of it, and an audio
// output that records the effects played.
#pragma once
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "engine/AudioEngine.h"
#include "engine/Button.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HostBridge.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/SilentAudioBackend.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "engine/TransitionFade.h"
#include "engine/UserDefault.h"
#include "screens/LevelSelect.h"
#include "support/TestClock.h"

namespace level_map_test {

using testing_support::kFrame;
using testing_support::runFrames;
using testing_support::runSeconds;

/// Records every effect started, by file name (the path's last component).
class RecordingAudio : public engine::SilentAudioBackend {
public:
    explicit RecordingAudio(std::vector<std::string>* played) : played_(played) {}
    bool playEffect(unsigned int id, const std::string& path, bool loop, float pitch, float pan,
                    float gain) override {
        played_->push_back(std::filesystem::path(path).filename().string());
        return engine::SilentAudioBackend::playEffect(id, path, loop, pitch, pan, gain);
    }

private:
    std::vector<std::string>* played_;
};

/// A host call as the stand-in host saw it.
struct HostCall {
    std::string method;
    std::string arg;  // the one string argument, if any
};

// The sounds the map plays; the audio engine plays only files that exist.
inline const char* const kSounds[] = {"particle.mp3", "popup_story_open.mp3", "playSound.mp3",
                                      "background music.mp3"};

/// Whole frames for a time.
inline int frames(double seconds) { return static_cast<int>(seconds * 60.0 + 0.5); }

class LevelMapTest : public testing_support::DirectorTest {
protected:
    void SetUp() override {
        DirectorTest::SetUp();
        resetGlobals();
        played_.clear();
        calls_.clear();
        logLines_.clear();
        online_ = false;
        mapScene_ = nullptr;
        char pattern[] = "/tmp/level-map-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        assets_ = root_ + "/assets/";
        std::filesystem::create_directories(assets_);
        auto& files = engine::FileUtils::getInstance();
        files.setSearchPaths({assets_});
        files.setWritablePath(root_ + "/writable/");
        settings()->setFolder(root_ + "/writable");
        engine::TextureCache::getInstance().removeAllTextures();
        for (const char* sound : kSounds) writeAsset(sound, "not really a sound");
        // The town picture at its real size, so button places in it mean what they mean in the game.
        writeImage("selection_bg.png", 1768, 769);

        engine::AudioEngine::getInstance()->end();
        engine::AudioEngine::getInstance()->setBackend(std::make_unique<RecordingAudio>(&played_));
        registerHost();
        engine::seedRandom(1);
        engine::setLogSink([this](const std::string& line) { logLines_.push_back(line); });
    }

    void TearDown() override {
        for (engine::Ref* r : kept_) r->release();
        kept_.clear();
        DirectorTest::TearDown();
        engine::AudioEngine::getInstance()->setBackend(nullptr);
        engine::AudioEngine::getInstance()->end();
        engine::HostBridge::reset();
        engine::TextureCache::getInstance().removeAllTextures();
        settings()->setFilePath("");
        engine::FileUtils::getInstance().reset();
        engine::setLogSink(nullptr);
        resetGlobals();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    static engine::UserDefault* settings() { return engine::UserDefault::getInstance(); }
    static engine::Director* director() { return engine::Director::getInstance(); }

    /// The stand-in host activity: records the calls and answers the connection test.
    void registerHost() {
        const char* cls = AppSettings::kHostClassPath;
        for (const char* method : {"hideAd", "loadAdmob"}) {
            std::string name = method;
            engine::HostBridge::addStaticVoidMethod(cls, name, "()V",
                                                    [this, name](const engine::HostArgs&) { calls_.push_back({name, ""}); });
        }
        engine::HostBridge::addStaticVoidMethod(cls, "showMoreApps", "(Ljava/lang/String;)V",
                                                [this](const engine::HostArgs& args) {
                                                    calls_.push_back({"showMoreApps", args.getString(0)});
                                                });
        engine::HostBridge::addStaticBooleanMethod(cls, "isConnected", "()Z",
                                                   [this](const engine::HostArgs&) { return online_; });
    }

    std::vector<HostCall> callsOf(const std::string& method) const {
        std::vector<HostCall> out;
        for (const HostCall& c : calls_)
            if (c.method == method) out.push_back(c);
        return out;
    }

    size_t timesPlayed(const std::string& file) const {
        size_t n = 0;
        for (const std::string& f : played_) n += f == file;
        return n;
    }

    void writeAsset(const std::string& name, const std::string& bytes) {
        engine::FileUtils::writeAtFullPath(assets_ + name, reinterpret_cast<const uint8_t*>(bytes.data()),
                                           bytes.size());
    }
    void writeImage(const std::string& name, int width, int height) {
        std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 255);
        engine::Image image;
        ASSERT_TRUE(image.initWithRawData(rgba.data(), width, height));
        ASSERT_TRUE(image.saveToFullPath(assets_ + name));
    }

    /// Marks levels completed, as the level-complete pop-up does.
    static void complete(std::initializer_list<int> levels) {
        for (int n : levels) settings()->setBoolForKey("Played_Level_" + std::to_string(n), true);
    }
    /// The scroll hint has run its ten times.
    static void hintSeen() { settings()->setIntegerForKey("isScrollTime", LevelSelect::kLastHintVisit + 1); }

    /// Builds a map and runs it as the first scene; the map is kept for the test's life.
    LevelSelect* runMap() {
        engine::Scene* scene = LevelSelect::createScene();
        if (!scene) return nullptr;
        auto* map = dynamic_cast<LevelSelect*>(scene->getChildren().front());
        keep(map);
        keep(scene);
        mapScene_ = scene;
        director()->runWithScene(scene);
        runFrames(1);
        return map;
    }
    void keep(engine::Ref* r) {
        r->retain();
        kept_.push_back(r);
    }

    /// World (GL) point of a node's centre.
    static engine::Vec2 centreOf(const engine::Node* n) {
        const engine::Size s = n->getContentSize();
        return n->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
    }
    static void tap(const engine::Vec2& p) { testing_support::tap(p); }
    static void tapLevel(LevelSelect* map, int n) { tap(centreOf(map->getLevelButton(n))); }

    /// True once the director runs (or fades to) a scene other than the last map's:
    /// the router has taken the player somewhere else.
    bool leftTheMap() const {
        const engine::Scene* scene = director()->getRunningScene();
        if (auto* fade = dynamic_cast<const engine::TransitionFade*>(scene)) scene = fade->getInScene();
        return scene && scene != mapScene_;
    }

    /// Children of node with the class name.
    static int childrenNamed(const engine::Node* node, const char* className) {
        int n = 0;
        for (const engine::Node* c : node->getChildren()) n += std::string(c->className()) == className;
        return n;
    }

    std::string root_;
    std::string assets_;
    std::vector<std::string> played_;
    std::vector<HostCall> calls_;
    bool online_ = false;
    std::vector<engine::Ref*> kept_;
    std::vector<std::string> logLines_;
    const engine::Scene* mapScene_ = nullptr;
};

}  // namespace level_map_test
