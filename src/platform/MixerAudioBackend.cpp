/*
 * Plays one music track and many overlapping effects through SDL_mixer. The caller knows an effect
 * by id, the mixer by channel; playing_ ties the two together, and when a channel has gone quiet
 * its id moves to finished_, where takeFinishedEffects collects it. The mixer reuses free
 * channels, so stale entries must go before a new one is added, or a later stop or volume change
 * would hit the wrong sound. open starts the audio system and the destructor shuts it down.
 */
#include "platform/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace platform {
namespace {

constexpr int kFrequency = 44100;
constexpr int kChunkSize = 1024;
// Enough for every effect a busy level scene overlaps, with room to spare.
constexpr int kChannels = 32;

// Maps 0..1 to 0..MIX_MAX_VOLUME, which is 128: 0.5 gives 64. NaN and infinity become silence;
// clamp alone would pass a NaN on to lround.
int mixerVolume(float v) {
    v = std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f);
    return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

}  // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::log("audio: no sound output (%s); playing silently", SDL_GetError());
        return nullptr;
    }
    int formats = Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (!(formats & MIX_INIT_MP3)) engine::log("audio: this SDL_mixer has no mp3 support; music may not play");
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, 2, kChunkSize) != 0) {
        engine::log("audio: cannot open the sound device (%s); playing silently", Mix_GetError());
        // Undoes the two init calls above, since no object exists yet whose destructor could do
        // it.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    engine::log("audio: SDL_mixer on %s", SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?");
    return std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend());
}

MixerAudioBackend::~MixerAudioBackend() {
    // Playback stops before the music and chunks are freed, and both are freed before the device
    // closes.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    for (auto& [path, chunk] : chunks_) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerAudioBackend::playMusic(const std::string& fullPath, bool loop) {
    stopMusic();
    music_ = Mix_LoadMUS(fullPath.c_str());
    if (!music_) {
        engine::log("audio: cannot load music %s (%s)", fullPath.c_str(), Mix_GetError());
        return false;
    }
    // Music counts plays, so 1 means once; the channel call in playEffect counts repeats and uses
    // 0 for once.
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
        engine::log("audio: cannot play music %s (%s)", fullPath.c_str(), Mix_GetError());
        Mix_FreeMusic(music_);
        music_ = nullptr;
        return false;
    }
    musicLoop_ = loop;
    // Set only after a successful start, so hasMusicEnded does not take a failed load for an ended
    // track.
    musicStarted_ = true;
    return true;
}

void MixerAudioBackend::stopMusic() {
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    music_ = nullptr;
    musicStarted_ = false;
}

void MixerAudioBackend::pauseMusic() { Mix_PauseMusic(); }

void MixerAudioBackend::resumeMusic() { Mix_ResumeMusic(); }

void MixerAudioBackend::rewindMusic() {
    if (!music_) return;
    bool paused = Mix_PausedMusic();
    if (Mix_PlayingMusic()) {
        Mix_RewindMusic();
    } else {
        // Music that ended has no stream position left to rewind: start it again.
        Mix_PlayMusic(music_, musicLoop_ ? -1 : 1);
        // Starting again would lift the pause, so it is put back.
        if (paused) Mix_PauseMusic();
    }
}

void MixerAudioBackend::setMusicVolume(float volume) { Mix_VolumeMusic(mixerVolume(volume)); }

bool MixerAudioBackend::hasMusicEnded() {
    // Paused music still counts as playing to SDL_mixer, so this is only a real end.
    return musicStarted_ && !musicLoop_ && !Mix_PlayingMusic();
}

// Loads a file on first use and keeps the chunk until the destructor; callers only borrow the
// pointer. A failed load is not remembered, so the next request tries again.
Mix_Chunk* MixerAudioBackend::chunkFor(const std::string& fullPath) {
    if (auto it = chunks_.find(fullPath); it != chunks_.end()) return it->second;
    Mix_Chunk* chunk = Mix_LoadWAV(fullPath.c_str());
    if (!chunk) {
        engine::log("audio: cannot load effect %s (%s)", fullPath.c_str(), Mix_GetError());
        return nullptr;
    }
    chunks_[fullPath] = chunk;
    return chunk;
}

// The product is clamped, not the gain: gain 2 at effects volume 0.5 plays at full level.
void MixerAudioBackend::applyVolume(const Playing& p) const {
    Mix_Volume(p.channel, mixerVolume(p.gain * effectsVolume_));
}

void MixerAudioBackend::retireWhere(const std::function<bool(int channel)>& over) {
    for (auto it = playing_.begin(); it != playing_.end();) {
        if (over(it->second.channel)) {
            finished_.push_back(it->first);
            it = playing_.erase(it);
        } else {
            ++it;
        }
    }
}

void MixerAudioBackend::sweepFinished() {
    // A paused channel still counts as playing, so pausing does not end an effect.
    retireWhere([](int channel) { return !Mix_Playing(channel); });
}

bool MixerAudioBackend::playEffect(unsigned int id, const std::string& fullPath, bool loop, float /*pitch*/,
                                   float pan, float gain) {
    // SDL_mixer cannot change a clip's speed; the game only ever plays at pitch 1.
    Mix_Chunk* chunk = chunkFor(fullPath);
    if (!chunk) return false;
    sweepFinished();
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) {
        engine::log("audio: no free channel for %s", fullPath.c_str());
        return false;
    }
    // The channel may have come free between the sweep and the play: whatever held it is over.
    retireWhere([channel](int held) { return held == channel; });
    // Added after the retire above, which would otherwise take the new effect for the old holder.
    Playing p{channel, gain};
    playing_[id] = p;
    applyVolume(p);
    float right = std::clamp(std::isfinite(pan) ? pan : 0.0f, -1.0f, 1.0f);
    // Pan only turns down the far side: 0 gives 255 on both, 0.5 gives 128 left and 255 right, -1
    // gives 255 left and 0 right.
    auto leftLevel = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - right)));
    auto rightLevel = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + right)));
    Mix_SetPanning(channel, leftLevel, rightLevel);
    return true;
}

// An effect stopped here leaves playing_ without passing through finished_, so the stop is not
// reported as a finish.
void MixerAudioBackend::stopEffect(unsigned int id) {
    auto it = playing_.find(id);
    if (it == playing_.end()) return;
    Mix_HaltChannel(it->second.channel);
    playing_.erase(it);
}

void MixerAudioBackend::pauseEffect(unsigned int id) {
    if (auto it = playing_.find(id); it != playing_.end()) Mix_Pause(it->second.channel);
}

void MixerAudioBackend::resumeEffect(unsigned int id) {
    if (auto it = playing_.find(id); it != playing_.end()) Mix_Resume(it->second.channel);
}

void MixerAudioBackend::setEffectsVolume(float volume) {
    effectsVolume_ = std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f);
    for (const auto& [id, p] : playing_) applyVolume(p);
}

std::vector<unsigned int> MixerAudioBackend::takeFinishedEffects() {
    sweepFinished();
    std::vector<unsigned int> done;
    // The swap empties finished_, so an end is handed over only once.
    done.swap(finished_);
    return done;
}

}  // namespace platform
