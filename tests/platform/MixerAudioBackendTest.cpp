// The sound output on SDL's dummy audio driver: it mixes in real time without
// a sound card, so clips really play to their end.
#include "platform/MixerAudioBackend.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>

namespace {

using platform::MixerAudioBackend;

// Writes a mono 16-bit PCM WAV with a 44-byte header and a square wave. For 0.05 s at 22050 Hz
// that is 1102 samples (1102.5 cut down), so 2204 bytes of sound.
void writeWav(const std::string& path, double seconds) {
    const uint32_t rate = 22050;
    const auto samples = static_cast<uint32_t>(rate * seconds);
    // Both helpers copy the number's bytes as they lie in memory. WAV wants the low byte first, so
    // this relies on a little-endian machine.
    auto u32 = [](std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream o(path, std::ios::binary);
    o.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 header bytes plus the samples,
    // 2240 for the short clip.
    u32(o, 36 + samples * 2);
    o.write("WAVEfmt ", 8);
    u32(o, 16);
    u16(o, 1);  // PCM
    u16(o, 1);  // mono
    u32(o, rate);
    // Bytes per second: one channel of 2 bytes, so 44100. It must agree with the block size and
    // bit depth below.
    u32(o, rate * 2);
    u16(o, 2);
    u16(o, 16);
    o.write("data", 4);
    u32(o, samples * 2);
    // 25 samples high and 25 low give a period of 50, a tone of 441 Hz.
    for (uint32_t i = 0; i < samples; ++i) u16(o, static_cast<uint16_t>((i % 50) < 25 ? 3000 : -3000));
}

// Gives each test a fresh backend and two clips: one that ends almost at once and one that
// outlasts any test here.
class MixerAudioBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before open, because SDL reads this variable when it starts its audio.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_NE(mkdtemp(dir_), nullptr);
        shortClip_ = std::string(dir_) + "/short.wav";
        longClip_ = std::string(dir_) + "/long.wav";
        writeWav(shortClip_, 0.05);
        writeWav(longClip_, 30.0);
        backend_ = MixerAudioBackend::open();
        ASSERT_TRUE(backend_) << "the dummy audio driver should always open";
    }
    void TearDown() override {
        // Closes the backend first, so it no longer plays clips from the folder that is about to
        // go.
        backend_.reset();
        std::system((std::string("rm -rf '") + dir_ + "'").c_str());
    }

    /// Polls like the audio engine does once a frame, until `id` is reported or 3 s pass.
    bool finishes(unsigned int id, double limitSeconds = 3.0) {
        // Counts only the delays, so 3.0 means about 300 polls and the real wait is somewhat
        // longer.
        for (double waited = 0; waited < limitSeconds; waited += 0.01) {
            // Taking the reports also removes them. Other ids in the same batch are lost to later
            // calls, so wait for one effect at a time.
            auto done = backend_->takeFinishedEffects();
            if (std::find(done.begin(), done.end(), id) != done.end()) return true;
            SDL_Delay(10);
        }
        return false;
    }

    char dir_[64] = "/tmp/mixer-XXXXXX";
    std::string shortClip_, longClip_;
    std::unique_ptr<MixerAudioBackend> backend_;
};

TEST_F(MixerAudioBackendTest, AOneShotEffectIsReportedOnceWhenItEnds) {
    ASSERT_TRUE(backend_->playEffect(7, shortClip_, false, 1.0f, 0.0f, 1.0f));
    EXPECT_TRUE(finishes(7));
    // The report was handed over by the call before, so a second one would mean a duplicate.
    EXPECT_TRUE(backend_->takeFinishedEffects().empty());
}

TEST_F(MixerAudioBackendTest, LoopingPausedAndStoppedEffectsDoNotEndByThemselves) {
    ASSERT_TRUE(backend_->playEffect(1, shortClip_, true, 1.0f, -1.0f, 0.5f));
    ASSERT_TRUE(backend_->playEffect(2, longClip_, false, 1.0f, 1.0f, 1.0f));
    backend_->pauseEffect(2);
    // The clip lasts 0.05 s, so without looping it would have ended well within 0.3 s.
    EXPECT_FALSE(finishes(1, 0.3));
    backend_->stopEffect(1);
    backend_->resumeEffect(2);
    backend_->stopEffect(2);
    EXPECT_TRUE(backend_->takeFinishedEffects().empty()) << "a stopped effect is the engine's business";
}

TEST_F(MixerAudioBackendTest, ManyEffectsShareTheLoadedClipAndChannelsAreReused) {
    for (unsigned int id = 1; id <= 100; ++id) {
        ASSERT_TRUE(backend_->playEffect(id, shortClip_, false, 1.0f, 0.0f, 1.0f)) << id;
        // After every 20 starts, 120 ms is enough for the 50 ms clips to end and free their
        // channels for the next batch.
        if (id % 20 == 0) SDL_Delay(120);
    }
    EXPECT_EQ(backend_->loadedEffectCount(), 1u);
    EXPECT_TRUE(finishes(100));
}

TEST_F(MixerAudioBackendTest, MissingOrBrokenFilesPlayNothing) {
    EXPECT_FALSE(backend_->playEffect(1, std::string(dir_) + "/none.wav", false, 1.0f, 0.0f, 1.0f));
    std::ofstream(std::string(dir_) + "/junk.mp3") << "not a sound";
    EXPECT_FALSE(backend_->playMusic(std::string(dir_) + "/junk.mp3", true));
    // Music that never started must not look like music that has ended.
    EXPECT_FALSE(backend_->hasMusicEnded());
}

TEST_F(MixerAudioBackendTest, MusicEndsOnlyWhenPlayedOnceToTheEnd) {
    ASSERT_TRUE(backend_->playMusic(longClip_, true));
    backend_->pauseMusic();
    SDL_Delay(100);
    EXPECT_FALSE(backend_->hasMusicEnded());
    backend_->resumeMusic();
    // Starts the short clip over the looping one without a stop in between; the new music takes
    // its place.
    ASSERT_TRUE(backend_->playMusic(shortClip_, false));
    bool ended = false;
    for (int i = 0; i < 300 && !ended; ++i) {
        SDL_Delay(10);
        ended = backend_->hasMusicEnded();
    }
    EXPECT_TRUE(ended);
    backend_->stopMusic();
    // An explicit stop clears the ended state.
    EXPECT_FALSE(backend_->hasMusicEnded());
}

}  // namespace
