// MixerAudioBackend: the desktop's sound output, through SDL_mixer. Music is
// streamed (mp3 and ogg as the system's SDL_mixer was built with), effects are
// loaded once per file and played on mixer channels.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/AudioBackend.h"

struct _Mix_Music;
struct Mix_Chunk;

namespace platform {

class MixerAudioBackend : public engine::AudioBackend {
public:
    /// Opens the audio device; null (with a log line) when there is none to open.
    static std::unique_ptr<MixerAudioBackend> open();
    ~MixerAudioBackend() override;

    bool playMusic(const std::string& fullPath, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void rewindMusic() override;
    void setMusicVolume(float volume) override;
    bool hasMusicEnded() override;

    bool playEffect(unsigned int id, const std::string& fullPath, bool loop, float pitch, float pan,
                    float gain) override;
    void stopEffect(unsigned int id) override;
    void pauseEffect(unsigned int id) override;
    void resumeEffect(unsigned int id) override;
    void setEffectsVolume(float volume) override;
    std::vector<unsigned int> takeFinishedEffects() override;

    /// Effect files held in memory.
    size_t loadedEffectCount() const { return chunks_.size(); }

private:
    MixerAudioBackend() = default;
    struct Playing {
        int channel;
        float gain;
    };

    Mix_Chunk* chunkFor(const std::string& fullPath);
    /// Moves the effects whose channel is over to the finished list.
    void retireWhere(const std::function<bool(int channel)>& over);
    /// Retires effects whose channel is no longer playing.
    void sweepFinished();
    void applyVolume(const Playing& p) const;

    _Mix_Music* music_ = nullptr;
    bool musicLoop_ = false;
    bool musicStarted_ = false;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<unsigned int, Playing> playing_;
    std::vector<unsigned int> finished_;
    float effectsVolume_ = 1.0f;
};

}  // namespace platform
