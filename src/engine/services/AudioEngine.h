// AudioEngine: background music and sound effects as the game sees them.
//
// The engine keeps the state itself (which music, playing or paused, the live
// effects, the volumes) and hands the playing to an AudioBackend: silence by
// default, the desktop program's sound output when it sets one. Files are
// names found through FileUtils; a missing one logs once per name and plays
// nothing (playEffect still returns an id, one that is never live).
//
// A one-shot effect is live until its backend reports it played to its end.
// The engine polls the backend once a frame (through the game-thread queue,
// while anything is playing), so with the silent backend a one-shot effect
// ends at the start of the next frame, or earlier when stopped. Looping
// effects last until stopped. Game thread only.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/services/AudioBackend.h"

namespace engine {

class AudioEngine {
public:
    static AudioEngine* getInstance();

    // --- background music ------------------------------------------------------------
    /// Starts a file from the beginning, replacing the music playing. A missing file stops
    /// the music playing and starts nothing.
    void playBackgroundMusic(const std::string& file, bool loop = false);
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    /// Back to the beginning; paused music stays paused.
    void rewindBackgroundMusic();
    /// True while music is started and not paused (nor ended).
    bool isBackgroundMusicPlaying() const;
    bool isBackgroundMusicPaused() const { return musicState_ == MusicState::Paused; }
    /// The name given to playBackgroundMusic for the music started (playing or paused), or "".
    const std::string& getBackgroundMusicFile() const { return musicFile_; }
    bool isBackgroundMusicLooping() const { return musicLoop_; }
    /// 0..1 (values outside are clamped).
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return musicVolume_; }
    /// Checks the file is there (logs a missing one once); data is loaded when played.
    void preloadBackgroundMusic(const std::string& file);

    // --- effects -----------------------------------------------------------------------
    /// Plays a file; pitch 1 is the clip's own speed, pan -1 (left) .. 1 (right), gain 0..1.
    /// Returns the effect's id (ids are never reused).
    unsigned int playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                            float gain = 1.0f);
    /// Ends an effect; an id that is not live is ignored.
    void stopEffect(unsigned int id);
    void pauseEffect(unsigned int id);
    void resumeEffect(unsigned int id);
    void pauseAllEffects();
    /// Resumes the effects that are paused.
    void resumeAllEffects();
    void stopAllEffects();
    /// 0..1 (values outside are clamped); applies to live effects too.
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return effectsVolume_; }
    void preloadEffect(const std::string& file);
    void unloadEffect(const std::string& file) {}

    // --- state (tests, diagnostics) ------------------------------------------------------
    bool isEffectLive(unsigned int id) const { return effects_.count(id) != 0; }
    bool isEffectPaused(unsigned int id) const;
    /// The name an effect was played with, or "" when it is not live.
    std::string getEffectFile(unsigned int id) const;
    size_t getLiveEffectCount() const { return effects_.size(); }
    std::vector<unsigned int> getLiveEffectIds() const;

    // --- engine --------------------------------------------------------------------------
    /// Stops the music and every effect and goes back to the start state (volumes 1).
    /// The backend stays.
    void end();
    /// Replaces the output (null: silence). Whatever plays is stopped first.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend* getBackend() const { return backend_.get(); }
    /// Takes what the backend reports ended. Runs once a frame by itself; tests may call it.
    void update();

private:
    AudioEngine();
    enum class MusicState { Stopped, Playing, Paused };
    struct Effect {
        std::string file;
        bool loop = false;
        bool paused = false;
    };

    /// Full path of a clip, or "" after logging a missing name (once per name).
    std::string findClip(const std::string& file);
    void keepPolling();
    bool needsPolling() const;

    std::unique_ptr<AudioBackend> backend_;
    MusicState musicState_ = MusicState::Stopped;
    std::string musicFile_;
    bool musicLoop_ = false;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    std::map<unsigned int, Effect> effects_;
    unsigned int nextEffectId_ = 1;
    std::set<std::string> missingLogged_;
    uint64_t pollToken_ = 0;
    bool pollPending_ = false;
    uint64_t pollPostedFrame_ = 0;
};

}  // namespace engine
