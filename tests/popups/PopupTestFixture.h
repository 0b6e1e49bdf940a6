// Shared set-up for the pop-up tests: a fresh director and globals, a private
// asset and writable folder, a stand-in host that records what the game asks
// of it, an audio output that records the effects played, and an opener scene
// to lay pop-ups over.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/EventListenerTouchAllAtOnce.h"
#include "engine/FileUtils.h"
#include "engine/HostBridge.h"
#include "engine/Image.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SilentAudioBackend.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "engine/TransitionFade.h"
#include "engine/UserDefault.h"
#include "popups/RingAlertExtra.h"
#include "support/TestClock.h"

namespace popups_test {

using testing_support::kFrame;
using testing_support::runFrames;
using testing_support::runSeconds;

/// Records every effect started and every effect stopped, by file name (the
/// path's last component).
class RecordingAudio : public engine::SilentAudioBackend {
public:
    RecordingAudio(std::vector<std::string>* played, std::vector<std::string>* stopped)
        : played_(played), stopped_(stopped) {}
    bool playEffect(unsigned int id, const std::string& path, bool loop, float pitch, float pan,
                    float gain) override {
        files_[id] = std::filesystem::path(path).filename().string();
        played_->push_back(files_[id]);
        return engine::SilentAudioBackend::playEffect(id, path, loop, pitch, pan, gain);
    }
    void stopEffect(unsigned int id) override {
        if (auto it = files_.find(id); it != files_.end()) stopped_->push_back(it->second);
        engine::SilentAudioBackend::stopEffect(id);
    }

private:
    std::vector<std::string>* played_;
    std::vector<std::string>* stopped_;
    std::map<unsigned int, std::string> files_;
};

/// A host call as the stand-in host saw it.
struct HostCall {
    std::string method;
    std::string arg;  // the one string argument, if any
};

// The effects this part of the game plays; they must exist for the audio engine to play them.
inline const char* const kSounds[] = {"playSound.mp3", "pop_up_close.mp3", "win_contest_music.mp3",
                                      "popup_open.mp3"};

class PopupTest : public testing_support::DirectorTest {
protected:
    void SetUp() override {
        DirectorTest::SetUp();
        resetGlobals();
        played_.clear();
        stopped_.clear();
        calls_.clear();
        bannerShown_ = false;
        char dirTemplate[] = "/tmp/popups-test-XXXXXX";
        ASSERT_NE(mkdtemp(dirTemplate), nullptr);
        root_ = dirTemplate;
        assets_ = root_ + "/assets/";
        std::filesystem::create_directories(assets_);
        auto& files = engine::FileUtils::getInstance();
        files.setSearchPaths({assets_});
        files.setWritablePath(root_ + "/writable/");
        engine::UserDefault::getInstance()->setFolder(root_ + "/writable");
        engine::TextureCache::getInstance().removeAllTextures();
        for (const char* sound : kSounds) writeAsset(sound, "not really a sound");

        engine::AudioEngine::getInstance()->end();
        engine::AudioEngine::getInstance()->setBackend(std::make_unique<RecordingAudio>(&played_, &stopped_));
        registerHost();

        scene_ = engine::Scene::create();
        opener_ = engine::Layer::create();
        scene_->addChild(opener_);
        engine::Director::getInstance()->runWithScene(scene_);
    }

    void TearDown() override {
        for (engine::Ref* r : kept_) r->release();
        kept_.clear();
        DirectorTest::TearDown();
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

    /// The stand-in host activity: records the calls, keeps a banner state.
    void registerHost() {
        const char* cls = AppSettings::kHostClassPath;
        for (const char* method : {"hideAd", "showAd", "isAvailAd", "loadAdmob", "loadChartboost",
                                   "loadAdcolony_Reward"}) {
            std::string name = method;
            engine::HostBridge::addStaticVoidMethod(cls, name, "()V", [this, name](const engine::HostArgs&) {
                calls_.push_back({name, ""});
                if (name == "showAd") bannerShown_ = true;
                if (name == "hideAd") bannerShown_ = false;
            });
        }
        for (const char* method : {"setValueForCheckScreen", "showMoreApps"}) {
            std::string name = method;
            engine::HostBridge::addStaticVoidMethod(cls, name, "(Ljava/lang/String;)V",
                                                    [this, name](const engine::HostArgs& args) {
                                                        calls_.push_back({name, args.getString(0)});
                                                    });
        }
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
        engine::FileUtils::writeAtFullPath(assets_ + name, reinterpret_cast<const uint8_t*>(bytes.data()),
                                           bytes.size());
    }
    /// An opaque PNG of the given size under the asset folder, so sprites get that size.
    void writeImage(const std::string& name, int width, int height) {
        std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 255);
        engine::Image image;
        ASSERT_TRUE(image.initWithRawData(rgba.data(), width, height));
        ASSERT_TRUE(image.saveToFullPath(assets_ + name));
    }

    /// Opens a pop-up of the mode on the opener, as the game's openers do, and keeps
    /// a reference so the test may look at it after it has gone.
    RingAlertExtra* open(int mode) {
        RingAlertExtra* alert = RingAlertExtra::openOn(opener_, mode);
        if (alert) keep(alert);
        return alert;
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

    /// Frames until cond() holds, at most limit; -1 when it never does.
    template <typename Cond>
    static int framesUntil(Cond cond, int limit) {
        for (int i = 1; i <= limit; ++i) {
            runFrames(1);
            if (cond()) return i;
        }
        return -1;
    }

    static bool isOpen(const RingAlertExtra* alert) { return alert->getParent() != nullptr; }

    std::string root_;
    std::string assets_;
    std::vector<std::string> played_;
    std::vector<std::string> stopped_;
    std::vector<HostCall> calls_;
    bool bannerShown_ = false;
    engine::Scene* scene_ = nullptr;
    engine::Layer* opener_ = nullptr;
    std::vector<engine::Ref*> kept_;
};

/// True when the running scene (or the one a fade leads to) is the destination:
/// the router's stand-in for it, or a scene holding the destination's layer.
inline bool showsDestination(const std::string& name) {
    const engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (auto* fade = dynamic_cast<const engine::TransitionFade*>(scene)) scene = fade->getInScene();
    if (!scene) return false;
    if (std::string(scene->className()) == "Placeholder:" + name) return true;
    for (const engine::Node* child : scene->getChildren())
        if (std::string(child->className()) == name) return true;
    return false;
}

/// Seconds as whole frames.
inline int frames(double seconds) { return static_cast<int>(seconds * 60.0 + 0.5); }

}  // namespace popups_test
