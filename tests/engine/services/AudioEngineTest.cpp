/*
 * Checks the audio engine's bookkeeping of music and effects, both silent and with an output
 * attached. Without a backend the engine keeps all states itself: one-shot effects end at the next
 * frame, while music and loops last until stopped. With the recording backend, tests see which
 * calls get through and with what values, and decide themselves when a clip ends. The engine
 * learns of such ends by polling once a frame, so tests run a frame before they look. The engine
 * is shared by all tests, so the fixture resets it before and after each.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/AudioBackend.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/FileUtils.h"
#include "engine/base/Log.h"
#include "support/TestClock.h"

using engine::AudioEngine;
using testing_support::runFrames;
namespace fs = std::filesystem;

namespace {

/// Records what the engine asks of its output; tests say which effects have ended.
class RecordingBackend : public engine::AudioBackend {
public:
    struct Played {
        std::string path;
        bool loop;
        float pitch, pan, gain;
    };
    // Shared, so a test can still read it after the engine has destroyed the backend.
    std::shared_ptr<std::vector<std::string>> journal = std::make_shared<std::vector<std::string>>();
    // Starts of effects are recorded here and not in the journal. Stopping an effect does not
    // remove its entry.
    std::map<unsigned int, Played> effects;
    std::vector<unsigned int> finished;
    bool musicEnded = false;
    // Volumes run from 0 to 1, so -1 shows that none has been passed on yet.
    float musicVolume = -1.0f, effectsVolume = -1.0f;
    // When set, music and effects fail to start.
    bool refuse = false;

    bool playMusic(const std::string& path, bool loop) override {
        // Only the file name is kept, since the folder differs from run to run.
        journal->push_back("playMusic " + fs::path(path).filename().string() + (loop ? " loop" : ""));
        // The end of earlier music must not be taken for the end of this one.
        musicEnded = false;
        return !refuse;
    }
    void stopMusic() override { journal->push_back("stopMusic"); }
    void pauseMusic() override { journal->push_back("pauseMusic"); }
    void resumeMusic() override { journal->push_back("resumeMusic"); }
    void rewindMusic() override { journal->push_back("rewindMusic"); }
    void setMusicVolume(float v) override { musicVolume = v; }
    bool hasMusicEnded() override { return musicEnded; }
    bool playEffect(unsigned int id, const std::string& path, bool loop, float pitch, float pan,
                    float gain) override {
        // A refused effect leaves no entry, as if it had never been asked for.
        if (refuse) return false;
        effects[id] = {path, loop, pitch, pan, gain};
        return true;
    }
    void stopEffect(unsigned int id) override { journal->push_back("stopEffect " + std::to_string(id)); }
    void pauseEffect(unsigned int id) override { journal->push_back("pauseEffect " + std::to_string(id)); }
    void resumeEffect(unsigned int id) override { journal->push_back("resumeEffect " + std::to_string(id)); }
    void setEffectsVolume(float v) override { effectsVolume = v; }
    // Hands over the list and leaves it empty, so each end is reported once.
    std::vector<unsigned int> takeFinishedEffects() override { return std::exchange(finished, {}); }
};

class AudioEngineTest : public testing_support::DirectorTest {
protected:
    void SetUp() override {
        DirectorTest::SetUp();
        char pattern[] = "/tmp/audioengine-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // Text is enough: nothing here decodes the clips, they only have to be found.
        for (const char* name : {"bg_music.mp3", "other_music.mp3", "click.mp3", "splash.wav"})
            std::ofstream(dir + "/" + name) << "not really sound";
        engine::FileUtils::getInstance().setSearchPaths({dir});
        // Clears what an earlier test may have left in the shared engine: its backend, sounds and
        // volumes.
        audio()->setBackend(nullptr);
        audio()->end();
        // Set last, so that lines logged while setting up are not counted by the tests.
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        // The sink refers to this fixture, so it goes first, before the steps below can log into
        // it.
        engine::setLogSink(nullptr);
        audio()->end();
        audio()->setBackend(nullptr);
        engine::FileUtils::getInstance().reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
        DirectorTest::TearDown();
    }
    static AudioEngine* audio() { return AudioEngine::getInstance(); }
    // The engine owns the backend. The returned pointer is good only until the next setBackend,
    // which the teardown also calls.
    RecordingBackend* useRecorder() {
        auto backend = std::make_unique<RecordingBackend>();
        RecordingBackend* raw = backend.get();
        audio()->setBackend(std::move(backend));
        return raw;
    }
    size_t linesMentioning(const std::string& part) const {
        return static_cast<size_t>(std::count_if(logLines.begin(), logLines.end(), [&](const std::string& l) {
            return l.find(part) != std::string::npos;
        }));
    }

    std::string dir;
    std::vector<std::string> logLines;
};

TEST_F(AudioEngineTest, MusicStartsPausesResumesAndStops) {
    AudioEngine* a = audio();
    EXPECT_FALSE(a->isBackgroundMusicPlaying());
    EXPECT_EQ(a->getBackgroundMusicFile(), "");

    // There is no backend here, so everything checked below is the engine's own state.
    a->playBackgroundMusic("bg_music.mp3", true);
    EXPECT_TRUE(a->isBackgroundMusicPlaying());
    EXPECT_EQ(a->getBackgroundMusicFile(), "bg_music.mp3");
    EXPECT_TRUE(a->isBackgroundMusicLooping());

    a->pauseBackgroundMusic();
    EXPECT_FALSE(a->isBackgroundMusicPlaying()) << "paused music is not playing";
    EXPECT_TRUE(a->isBackgroundMusicPaused());
    // Pausing keeps the file name; only stopping or ending clears it.
    EXPECT_EQ(a->getBackgroundMusicFile(), "bg_music.mp3");
    a->rewindBackgroundMusic();
    EXPECT_TRUE(a->isBackgroundMusicPaused()) << "rewinding keeps it paused";
    runFrames(3);
    EXPECT_TRUE(a->isBackgroundMusicPaused());

    a->resumeBackgroundMusic();
    EXPECT_TRUE(a->isBackgroundMusicPlaying());
    runFrames(3);
    EXPECT_TRUE(a->isBackgroundMusicPlaying()) << "silent music lasts until stopped";

    // Replaces the current music without a stop in between, and looping is off unless asked for.
    a->playBackgroundMusic("other_music.mp3");
    EXPECT_EQ(a->getBackgroundMusicFile(), "other_music.mp3");
    EXPECT_FALSE(a->isBackgroundMusicLooping());

    a->stopBackgroundMusic();
    EXPECT_FALSE(a->isBackgroundMusicPlaying());
    EXPECT_FALSE(a->isBackgroundMusicPaused());
    EXPECT_EQ(a->getBackgroundMusicFile(), "");
}

TEST_F(AudioEngineTest, MusicCallsReachTheBackendOnlyWhenTheyChangeSomething) {
    RecordingBackend* out = useRecorder();
    AudioEngine* a = audio();
    a->pauseBackgroundMusic();   // nothing plays
    a->resumeBackgroundMusic();  // nothing paused
    a->rewindBackgroundMusic();
    a->stopBackgroundMusic();
    // With no music there is nothing to act on, so all four calls end inside the engine.
    EXPECT_TRUE(out->journal->empty());

    // Seven calls, five journal entries: the resume of playing music and the second pause change
    // nothing and are held back. The rewind goes through although the music is paused.
    a->playBackgroundMusic("bg_music.mp3", true);
    a->resumeBackgroundMusic();  // not paused
    a->pauseBackgroundMusic();
    a->pauseBackgroundMusic();
    a->rewindBackgroundMusic();
    a->resumeBackgroundMusic();
    a->stopBackgroundMusic();
    EXPECT_EQ(*out->journal, (std::vector<std::string>{"playMusic bg_music.mp3 loop", "pauseMusic", "rewindMusic",
                                                    "resumeMusic", "stopMusic"}));
}

TEST_F(AudioEngineTest, MusicWithoutLoopEndsWhenTheBackendSaysSo) {
    RecordingBackend* out = useRecorder();
    audio()->playBackgroundMusic("bg_music.mp3", false);
    runFrames(2);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    // The flag alone changes nothing; the engine asks for it in the next frame.
    out->musicEnded = true;
    runFrames(1);
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_EQ(audio()->getBackgroundMusicFile(), "");
}

TEST_F(AudioEngineTest, SilentOneShotEffectsEndOnTheNextFrameLoopsLastUntilStopped) {
    AudioEngine* a = audio();
    unsigned int click = a->playEffect("click.mp3");
    unsigned int loop = a->playEffect("splash.wav", true);
    EXPECT_NE(click, loop);
    EXPECT_TRUE(a->isEffectLive(click));
    EXPECT_EQ(a->getEffectFile(click), "click.mp3");
    // Both count as live at once, before any frame has run.
    EXPECT_EQ(a->getLiveEffectCount(), 2u);

    // Without a backend a one-shot effect has no length, so a single frame ends it.
    runFrames(1);
    EXPECT_FALSE(a->isEffectLive(click));
    EXPECT_EQ(a->getEffectFile(click), "");
    EXPECT_TRUE(a->isEffectLive(loop));
    runFrames(30);
    EXPECT_TRUE(a->isEffectLive(loop));

    a->stopEffect(loop);
    EXPECT_FALSE(a->isEffectLive(loop));
    a->stopEffect(loop);      // twice: harmless
    a->stopEffect(123456u);   // never played: harmless
    EXPECT_EQ(a->getLiveEffectCount(), 0u);
}

TEST_F(AudioEngineTest, PausedEffectsStayLiveUntilResumed) {
    AudioEngine* a = audio();
    unsigned int one = a->playEffect("click.mp3");
    unsigned int two = a->playEffect("splash.wav", true);
    // Acts on the effects live at this moment. It is not a lasting mode, as the effect started
    // later shows.
    a->pauseAllEffects();
    EXPECT_TRUE(a->isEffectPaused(one));
    EXPECT_TRUE(a->isEffectPaused(two));
    runFrames(5);
    EXPECT_TRUE(a->isEffectLive(one)) << "a paused clip does not run out";

    unsigned int fresh = a->playEffect("click.mp3");
    EXPECT_FALSE(a->isEffectPaused(fresh)) << "effects started after the pause play";
    a->resumeAllEffects();
    EXPECT_FALSE(a->isEffectPaused(one));
    // The resumed one-shot and the fresh one both end in this frame; the loop goes on.
    runFrames(1);
    EXPECT_FALSE(a->isEffectLive(one));
    EXPECT_FALSE(a->isEffectLive(fresh));
    EXPECT_TRUE(a->isEffectLive(two));

    a->stopAllEffects();
    EXPECT_EQ(a->getLiveEffectCount(), 0u);
}

TEST_F(AudioEngineTest, EffectsEndWhenTheBackendReportsThem) {
    RecordingBackend* out = useRecorder();
    AudioEngine* a = audio();
    unsigned int shortOne = a->playEffect("click.mp3");
    // The same clip twice, under two ids: the end of one must not end the other.
    unsigned int longOne = a->playEffect("click.mp3");
    unsigned int looping = a->playEffect("splash.wav", true);
    runFrames(10);
    EXPECT_EQ(a->getLiveEffectCount(), 3u) << "a real clip lasts until it is reported done";

    // Only the first id ends. The loop is left alone because it ends by being stopped, not by a
    // report.
    out->finished = {shortOne, looping, 999u};  // a looping effect and an unknown id are ignored
    runFrames(1);
    EXPECT_FALSE(a->isEffectLive(shortOne));
    EXPECT_TRUE(a->isEffectLive(longOne));
    EXPECT_TRUE(a->isEffectLive(looping));

    out->finished = {longOne};
    runFrames(1);
    EXPECT_FALSE(a->isEffectLive(longOne));
}

TEST_F(AudioEngineTest, EffectSettingsReachTheBackendWithinRange) {
    RecordingBackend* out = useRecorder();
    AudioEngine* a = audio();
    struct Case {
        float pitch, pan, gain;
        float wantPitch, wantPan, wantGain;
    };
    // Pan is held to -1..1 and gain to 0..1, so -3 becomes -1 and a gain of 2 becomes 1. Pitch is
    // not clamped to an edge: 0 and -2 both turn into the normal 1.
    const Case cases[] = {
        {1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f},
        {1.5f, -0.5f, 0.25f, 1.5f, -0.5f, 0.25f},
        {0.0f, -3.0f, 2.0f, 1.0f, -1.0f, 1.0f},
        {-2.0f, 3.0f, -1.0f, 1.0f, 1.0f, 0.0f},
    };
    for (const auto& c : cases) {
        unsigned int id = a->playEffect("click.mp3", false, c.pitch, c.pan, c.gain);
        // Checked first because the [] below would quietly insert an empty entry for a missing id.
        ASSERT_EQ(out->effects.count(id), 1u);
        const auto& p = out->effects[id];
        // The backend gets the full path found through the search folder, not the name as given.
        EXPECT_EQ(p.path, engine::FileUtils::getInstance().fullPathForFilename("click.mp3"));
        EXPECT_EQ(p.pitch, c.wantPitch);
        EXPECT_EQ(p.pan, c.wantPan);
        EXPECT_EQ(p.gain, c.wantGain);
    }
}

TEST_F(AudioEngineTest, VolumesAreClampedAndPassedOn) {
    RecordingBackend* out = useRecorder();
    AudioEngine* a = audio();
    struct Case {
        float set, want;
    };
    // Values outside 0..1 move to the nearer end: 1.5 gives 1 and -0.2 gives 0. The getters and
    // the backend must agree on the result.
    for (const Case& c : {Case{0.4f, 0.4f}, Case{1.5f, 1.0f}, Case{-0.2f, 0.0f}, Case{0.0f, 0.0f}}) {
        a->setEffectsVolume(c.set);
        a->setBackgroundMusicVolume(c.set);
        EXPECT_EQ(a->getEffectsVolume(), c.want);
        EXPECT_EQ(a->getBackgroundMusicVolume(), c.want);
        EXPECT_EQ(out->effectsVolume, c.want);
        EXPECT_EQ(out->musicVolume, c.want);
    }
    // Ending the engine puts both volumes back to full; the last case had left them at 0.
    a->end();
    EXPECT_EQ(a->getEffectsVolume(), 1.0f);
    EXPECT_EQ(a->getBackgroundMusicVolume(), 1.0f);
}

TEST_F(AudioEngineTest, MissingClipsLogOncePerNameAndPlayNothing) {
    RecordingBackend* out = useRecorder();
    AudioEngine* a = audio();
    // Started so that the failed request for other music, further down, has something to stop.
    a->playBackgroundMusic("bg_music.mp3", true);
    // Even a failed play uses up an id of its own, so a caller can hold it and ask about it like
    // any other.
    unsigned int first = a->playEffect("nothere.mp3");
    unsigned int second = a->playEffect("nothere.mp3");
    a->preloadEffect("nothere.mp3");
    EXPECT_NE(first, second);
    EXPECT_FALSE(a->isEffectLive(first));
    EXPECT_FALSE(a->isEffectLive(second));
    EXPECT_TRUE(out->effects.empty());
    // Two plays and a preload share the one line logged for this name.
    EXPECT_EQ(linesMentioning("nothere.mp3"), 1u);

    a->playBackgroundMusic("gone_music.mp3", true);
    a->playBackgroundMusic("gone_music.mp3", true);
    EXPECT_EQ(linesMentioning("gone_music.mp3"), 1u);
    EXPECT_FALSE(a->isBackgroundMusicPlaying()) << "asking for other music stops the old one";
    EXPECT_EQ(a->getBackgroundMusicFile(), "");

    // A name that leads out of the search folder starts nothing.
    unsigned int outside = a->playEffect("../etc/passwd");
    EXPECT_FALSE(a->isEffectLive(outside));
    a->playEffect("");
    EXPECT_EQ(a->getLiveEffectCount(), 0u);
}

TEST_F(AudioEngineTest, ABackendThatCannotPlayLeavesNothingLive) {
    RecordingBackend* out = useRecorder();
    out->refuse = true;
    // The file exists, so the failure comes from the backend and not from the lookup.
    unsigned int id = audio()->playEffect("click.mp3");
    audio()->playBackgroundMusic("bg_music.mp3", true);
    EXPECT_FALSE(audio()->isEffectLive(id));
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    // At least one line for the effect and one for the music.
    EXPECT_GE(linesMentioning("cannot play"), 2u);
}

TEST_F(AudioEngineTest, ReplacingTheBackendStopsWhatPlays) {
    // Takes a share of the journal rather than the backend pointer, since the backend is destroyed
    // when it is replaced below.
    auto journal = useRecorder()->journal;
    audio()->playBackgroundMusic("bg_music.mp3", true);
    unsigned int id = audio()->playEffect("splash.wav", true);
    audio()->setBackend(std::make_unique<RecordingBackend>());
    // The old backend is told to stop the music first and then the effect, before it goes. The
    // effect's start is missing because it is not journaled.
    EXPECT_EQ(*journal, (std::vector<std::string>{"playMusic bg_music.mp3 loop", "stopMusic",
                                                  "stopEffect " + std::to_string(id)}));
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_FALSE(audio()->isEffectLive(id));
}

TEST_F(AudioEngineTest, ADirectorResetDoesNotStrandEffects) {
    AudioEngine* a = audio();
    unsigned int before = a->playEffect("click.mp3");
    engine::Director::getInstance()->reset();  // drops the queued poll
    runFrames(2);
    // The reset took away the poll that ends effects. Playing again must get it going, so that one
    // more frame leaves neither the old nor the new effect live.
    unsigned int after = a->playEffect("click.mp3");
    runFrames(1);
    EXPECT_FALSE(a->isEffectLive(before));
    EXPECT_FALSE(a->isEffectLive(after));
}

TEST_F(AudioEngineTest, EffectIdsAreNeverReused) {
    std::vector<unsigned int> ids;
    for (int i = 0; i < 50; ++i) {
        // Odd rounds play a real clip and even rounds a missing one, so ids from failed plays are
        // compared too.
        ids.push_back(audio()->playEffect(i % 2 ? "click.mp3" : "nothere.mp3"));
        // Lets the effects played so far end from time to time, so an id given out again after its
        // effect ended would show up.
        if (i % 10 == 0) runFrames(1);
    }
    std::vector<unsigned int> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    // Sorting brings equal ids side by side, so one pass over neighbours finds any repeat.
    EXPECT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
    // Zero is never handed out as an id, not even for a failed play.
    EXPECT_EQ(std::find(ids.begin(), ids.end(), 0u), ids.end());
}

}  // namespace
