/*
 * Tracks music and effects for the game and forwards the playing to a replaceable backend.
 * Requests resolve a name to a full path, start the backend and only then record the state, so a
 * failed start leaves nothing live. Starting or resuming also calls keepPolling, which posts a
 * callback to the director's game-thread queue; that callback runs update to drop what has ended
 * and posts itself again while needsPolling holds. Volumes live here and are handed on to each new
 * backend.
 */
#include "engine/services/AudioEngine.h"

#include "engine/scene/Director.h"
#include "engine/services/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/services/SilentAudioBackend.h"

namespace engine {

namespace {

// The test is negated because comparisons with NaN are false, which sends NaN to 0. For example,
// -0.5 gives 0 and 1.7 gives 1.
float clampUnit(float v) {
    if (!(v > 0.0f)) return 0.0f;  // also NaN
    return v > 1.0f ? 1.0f : v;
}

}  // namespace

AudioEngine* AudioEngine::getInstance() {
    static AudioEngine instance;
    return &instance;
}

AudioEngine::AudioEngine() : backend_(std::make_unique<SilentAudioBackend>()) {}

// insert reports whether the name was new, which limits the log to one line per name until end()
// clears the set. An empty name skips the lookup and counts as missing.
std::string AudioEngine::findClip(const std::string& file) {
    std::string path = file.empty() ? std::string() : FileUtils::getInstance().fullPathForFilename(file);
    if (path.empty() && missingLogged_.insert(file).second) log("AudioEngine: sound file not found: %s", file.c_str());
    return path;
}

// --- background music ------------------------------------------------------------------

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    std::string path = findClip(file);
    // A missing file was already logged by findClip, so only a refusal by the backend is logged
    // here. Either way the previous music is stopped and its name forgotten.
    if (path.empty() || !backend_->playMusic(path, loop)) {
        if (!path.empty()) log("AudioEngine: cannot play music %s", file.c_str());
        stopBackgroundMusic();
        return;
    }
    backend_->setMusicVolume(musicVolume_);
    musicState_ = MusicState::Playing;
    musicFile_ = file;
    musicLoop_ = loop;
    keepPolling();
}

void AudioEngine::stopBackgroundMusic(bool) {
    if (musicState_ != MusicState::Stopped) backend_->stopMusic();
    musicState_ = MusicState::Stopped;
    musicFile_.clear();
    musicLoop_ = false;
}

void AudioEngine::pauseBackgroundMusic() {
    if (musicState_ != MusicState::Playing) return;
    backend_->pauseMusic();
    musicState_ = MusicState::Paused;
}

void AudioEngine::resumeBackgroundMusic() {
    if (musicState_ != MusicState::Paused) return;
    backend_->resumeMusic();
    musicState_ = MusicState::Playing;
    // Paused music alone does not keep the poll going, so it may have lapsed during the pause and
    // has to be started again.
    keepPolling();
}

void AudioEngine::rewindBackgroundMusic() {
    if (musicState_ != MusicState::Stopped) backend_->rewindMusic();
}

bool AudioEngine::isBackgroundMusicPlaying() const { return musicState_ == MusicState::Playing; }

void AudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = clampUnit(volume);
    backend_->setMusicVolume(musicVolume_);
}

void AudioEngine::preloadBackgroundMusic(const std::string& file) { findClip(file); }

// --- effects ---------------------------------------------------------------------------

unsigned int AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    // The id is taken before anything can fail, so a failed call still uses one up and returns an
    // id that is not live. Zero is skipped when the counter wraps.
    unsigned int id = nextEffectId_++;
    if (nextEffectId_ == 0) nextEffectId_ = 1;
    std::string path = findClip(file);
    if (path.empty()) return id;
    float safePitch = pitch > 0.0f ? pitch : 1.0f;
    // Only NaN differs from itself, and it becomes the centre; -3 becomes -1 and 2.5 becomes 1.
    float safePan = pan != pan ? 0.0f : (pan < -1.0f ? -1.0f : (pan > 1.0f ? 1.0f : pan));
    if (!backend_->playEffect(id, path, loop, safePitch, safePan, clampUnit(gain))) {
        log("AudioEngine: cannot play effect %s", file.c_str());
        return id;
    }
    effects_[id] = Effect{file, loop, false};
    keepPolling();
    return id;
}

void AudioEngine::stopEffect(unsigned int id) {
    // erase returns 0 for an id that is not live, so the backend hears only of effects the engine
    // still holds.
    if (effects_.erase(id)) backend_->stopEffect(id);
}

void AudioEngine::pauseEffect(unsigned int id) {
    auto it = effects_.find(id);
    if (it == effects_.end() || it->second.paused) return;
    backend_->pauseEffect(id);
    it->second.paused = true;
}

void AudioEngine::resumeEffect(unsigned int id) {
    auto it = effects_.find(id);
    if (it == effects_.end() || !it->second.paused) return;
    backend_->resumeEffect(id);
    it->second.paused = false;
    keepPolling();
}

void AudioEngine::pauseAllEffects() {
    for (unsigned int id : getLiveEffectIds()) pauseEffect(id);
}

void AudioEngine::resumeAllEffects() {
    for (unsigned int id : getLiveEffectIds()) resumeEffect(id);
}

// Walks a copy of the ids because stopEffect erases from the map, which would invalidate an
// iterator over it.
void AudioEngine::stopAllEffects() {
    for (unsigned int id : getLiveEffectIds()) stopEffect(id);
}

void AudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = clampUnit(volume);
    backend_->setEffectsVolume(effectsVolume_);
}

void AudioEngine::preloadEffect(const std::string& file) { findClip(file); }

bool AudioEngine::isEffectPaused(unsigned int id) const {
    auto it = effects_.find(id);
    return it != effects_.end() && it->second.paused;
}

std::string AudioEngine::getEffectFile(unsigned int id) const {
    auto it = effects_.find(id);
    return it == effects_.end() ? std::string() : it->second.file;
}

std::vector<unsigned int> AudioEngine::getLiveEffectIds() const {
    std::vector<unsigned int> ids;
    ids.reserve(effects_.size());
    for (const auto& [id, effect] : effects_) ids.push_back(id);
    return ids;
}

// --- engine ----------------------------------------------------------------------------

void AudioEngine::end() {
    stopBackgroundMusic();
    stopAllEffects();
    setBackgroundMusicVolume(1.0f);
    setEffectsVolume(1.0f);
    missingLogged_.clear();
    ++pollToken_;  // a poll still queued finds nothing to do
    pollPending_ = false;
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    // Stopping has to come before the swap so that the old backend receives the stop calls. The
    // new one starts with nothing playing and is given the volumes already chosen.
    stopBackgroundMusic();
    stopAllEffects();
    backend_ = backend ? std::move(backend) : std::make_unique<SilentAudioBackend>();
    backend_->setMusicVolume(musicVolume_);
    backend_->setEffectsVolume(effectsVolume_);
}

void AudioEngine::update() {
    for (unsigned int id : backend_->takeFinishedEffects()) {
        auto it = effects_.find(id);
        // A looping effect never ends by itself; a backend that says so is ignored.
        if (it != effects_.end() && !it->second.loop) effects_.erase(it);
    }
    // The backend is asked only about playing, unlooped music. musicLoop_ is already false here,
    // so the state and the name are all there is to reset.
    if (musicState_ == MusicState::Playing && !musicLoop_ && backend_->hasMusicEnded()) {
        musicState_ = MusicState::Stopped;
        musicFile_.clear();
    }
}

// Paused music needs no poll, but a paused effect still does, since it stays in effects_.
bool AudioEngine::needsPolling() const {
    return musicState_ == MusicState::Playing || !effects_.empty();
}

void AudioEngine::keepPolling() {
    Director* director = Director::getInstance();
    uint64_t frame = director->getTotalFrames();
    // A poll is queued once a frame; one that a director reset dropped (two frames
    // went by without it running) is replaced.
    if (pollPending_ && frame <= pollPostedFrame_ + 1) return;
    // The new token disables any older callback still queued. A poll posted at frame 10 blocks
    // further posts at frames 10 and 11; if still pending at frame 12 it is replaced, and should
    // it run later its token no longer matches.
    uint64_t token = ++pollToken_;
    pollPending_ = true;
    pollPostedFrame_ = frame;
    director->getGameThreadQueue()->post([this, token] {
        if (token != pollToken_) return;
        // Cleared before the keepPolling call below, which would otherwise see a pending poll and
        // return without posting the next one.
        pollPending_ = false;
        update();
        if (needsPolling()) keepPolling();
    });
}

}  // namespace engine
