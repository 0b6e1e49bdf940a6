// SilentAudioBackend: plays nothing, for headless runs and tests. It cannot
// know how long a clip is, so a one-shot effect counts as played to its end at
// the next poll after it started (the next frame) unless it is paused then;
// looping effects and music last until stopped.
#pragma once
#include <set>

#include "engine/services/AudioBackend.h"

namespace engine {

class SilentAudioBackend : public AudioBackend {
public:
    bool playMusic(const std::string&, bool) override { return true; }
    void stopMusic() override {}
    void pauseMusic() override {}
    void resumeMusic() override {}
    void rewindMusic() override {}
    void setMusicVolume(float) override {}
    bool hasMusicEnded() override { return false; }

    bool playEffect(unsigned int id, const std::string&, bool loop, float, float, float) override {
        if (!loop) oneShots_.insert(id);
        return true;
    }
    void stopEffect(unsigned int id) override {
        oneShots_.erase(id);
        paused_.erase(id);
    }
    // A paused clip does not advance, so it cannot end until resumed.
    void pauseEffect(unsigned int id) override {
        if (oneShots_.erase(id)) paused_.insert(id);
    }
    void resumeEffect(unsigned int id) override {
        if (paused_.erase(id)) oneShots_.insert(id);
    }
    void setEffectsVolume(float) override {}
    std::vector<unsigned int> takeFinishedEffects() override {
        std::vector<unsigned int> done(oneShots_.begin(), oneShots_.end());
        oneShots_.clear();
        return done;
    }

private:
    std::set<unsigned int> oneShots_;
    std::set<unsigned int> paused_;
};

}  // namespace engine
