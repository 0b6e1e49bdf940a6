// Shared set-up for the level tests: a fresh director, globals and settings; a
// private asset and writable folder (mkdtemp); sized images, sounds and
// particle files written into it; an audio output that records the effects
// started; a stand-in host that records what the game asks of it.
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
#include "engine/FileUtils.h"
#include "engine/HostBridge.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/ParticleSystemQuad.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SilentAudioBackend.h"
#include "engine/TextureCache.h"
#include "engine/TransitionFade.h"
#include "engine/UserDefault.h"
#include "support/TestClock.h"

namespace levels_test {

using testing_support::kFrame;
using testing_support::runFrames;
using testing_support::runSeconds;

/// Records every effect started, by file name.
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

/// Every clip the levels and their pop-ups play; each must exist to be played.
inline const char* const kSounds[] = {
    "playSound.mp3", "background music.mp3", "particle.mp3", "pop_up_close.mp3", "win_contest_music.mp3",
    "awesome.mp3", "fabuslous.mp3", "fantastic.mp3", "have_so_much_funn.mp3", "impressive.mp3",
    "looks_great.mp3", "my_favorite-02.mp3", "nicework.mp3", "perfect-04.mp3", "super.mp3",
    "thank_kindly.mp3", "woderful.mp3", "wow-01.mp3", "fruit_fly_to_shake.mp3", "itemThrow.mp3",
    "tool_pick_up.mp3", "tool_back_to_place.mp3", "rubbing_soap.mp3", "spray.mp3", "towel.mp3",
    "truck.mp3", "whoo_came.mp3",
};

class LevelTest : public testing_support::DirectorTest {
public:
    /// Every particle system under node (the node included) made from the named file.
    static std::vector<engine::ParticleSystemQuad*> particlesUnder(const engine::Node* node,
                                                                   const std::string& file) {
        std::vector<engine::ParticleSystemQuad*> out;
        collectParticles(node, file, out);
        return out;
    }

protected:
    void SetUp() override {
        DirectorTest::SetUp();
        resetGlobals();
        engine::seedRandom(1);
        char dirTemplate[] = "/tmp/levels-test-XXXXXX";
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
        engine::AudioEngine::getInstance()->setBackend(std::make_unique<RecordingAudio>(&played_));
        registerHost();
    }

    void TearDown() override {
        DirectorTest::TearDown();
        engine::AudioEngine::getInstance()->setBackend(nullptr);
        engine::AudioEngine::getInstance()->end();
        engine::HostBridge::reset();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::UserDefault::getInstance()->setFilePath("");
        engine::FileUtils::getInstance().reset();
        resetGlobals();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    /// The stand-in host: records the calls; answers the connection test with `online_`.
    void registerHost() {
        const char* cls = AppSettings::kHostClassPath;
        for (const char* method : {"hideAd", "showAd", "loadChartboost"}) {
            std::string name = method;
            engine::HostBridge::addStaticVoidMethod(cls, name, "()V",
                                                    [this, name](const engine::HostArgs&) { calls_.push_back(name); });
        }
        engine::HostBridge::addStaticVoidMethod(cls, "showMoreApps", "(Ljava/lang/String;)V",
                                                [this](const engine::HostArgs& args) {
                                                    calls_.push_back("showMoreApps " + args.getString(0));
                                                });
        engine::HostBridge::addStaticBooleanMethod(AppSettings::kHostClassPath, "isConnected", "()Z",
                                                   [this](const engine::HostArgs&) { return online_; });
    }

    size_t countCalls(const std::string& call) const {
        size_t n = 0;
        for (const std::string& c : calls_) n += c == call;
        return n;
    }
    size_t timesPlayed(const std::string& file) const {
        size_t n = 0;
        for (const std::string& f : played_) n += f == file;
        return n;
    }

    void writeAsset(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(engine::FileUtils::writeAtFullPath(assets_ + name, reinterpret_cast<const uint8_t*>(bytes.data()),
                                                       bytes.size()));
    }
    /// An opaque PNG of the given size, so sprites of that name get that size.
    void writeImage(const std::string& name, int width, int height) {
        std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 255);
        engine::Image image;
        ASSERT_TRUE(image.initWithRawData(rgba.data(), width, height));
        ASSERT_TRUE(image.saveToFullPath(assets_ + name));
    }
    /// A particle file whose texture name is the file's own name, so a test can tell systems apart.
    void writeParticle(const std::string& name) {
        writeAsset(name,
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                   "<key>maxParticles</key><real>4</real>\n<key>duration</key><real>0.5</real>\n"
                   "<key>particleLifespan</key><real>0.5</real>\n"
                   "<key>textureFileName</key><string>" +
                       name + "</string>\n</dict>\n</plist>\n");
    }
    static engine::Vec2 worldCentre(const engine::Node* n) {
        const engine::Size s = n->getContentSize();
        return n->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
    }

    std::string root_;
    std::string assets_;
    std::vector<std::string> played_;
    std::vector<std::string> calls_;
    bool online_ = false;

private:
    static void collectParticles(const engine::Node* node, const std::string& file,
                                 std::vector<engine::ParticleSystemQuad*>& out) {
        if (auto* p = dynamic_cast<const engine::ParticleSystemQuad*>(node);
            p && p->getConfig().textureFileName == file)
            out.push_back(const_cast<engine::ParticleSystemQuad*>(p));
        for (const engine::Node* child : node->getChildren()) collectParticles(child, file, out);
    }
};

/// Seconds as whole frames.
inline int frames(double seconds) { return static_cast<int>(seconds * 60.0 + 0.5); }

/// The running scene, or the one a fade leads to.
inline engine::Scene* shownScene() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (auto* fade = dynamic_cast<engine::TransitionFade*>(scene)) scene = fade->getInScene();
    return scene;
}

}  // namespace levels_test
