// AudioBackend: what actually makes the sound. The AudioEngine keeps the state
// the game sees (which music, paused or not, live effects, volumes) and tells
// the backend what to play; the backend reports back what has ended by itself.
// The desktop program plugs in a real output; the default is SilentAudioBackend.
//
// Paths given to a backend are full paths of existing files. Volumes and gains
// are 0..1; pan is -1 (left) .. 1 (right); pitch 1 is the clip's own speed.
// All calls come from the game thread.
#pragma once
#include <string>
#include <vector>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    /// Starts music from the beginning, replacing any music playing. False: it cannot be played.
    virtual bool playMusic(const std::string& fullPath, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    /// Back to the beginning; paused music stays paused.
    virtual void rewindMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;
    /// True once music started without loop has played to its end.
    virtual bool hasMusicEnded() = 0;

    /// Starts an effect under the engine's id. False: it cannot be played (nothing is live).
    virtual bool playEffect(unsigned int id, const std::string& fullPath, bool loop, float pitch, float pan,
                            float gain) = 0;
    virtual void stopEffect(unsigned int id) = 0;
    virtual void pauseEffect(unsigned int id) = 0;
    virtual void resumeEffect(unsigned int id) = 0;
    /// The volume all effects are played at (on top of each one's gain).
    virtual void setEffectsVolume(float volume) = 0;
    /// Ids of effects that have played to their end since the last call.
    virtual std::vector<unsigned int> takeFinishedEffects() = 0;
};

}  // namespace engine
