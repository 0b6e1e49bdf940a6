// Animation: the frames of a frame animation, as image file names shown in turn
// for the same time each. Shared by the Animate actions that play it.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Animation : public Ref {
public:
    /// No frames yet; delayPerFrame in seconds.
    static Animation* create(float delayPerFrame = 0.0f);
    /// Frames by image file name (a name may repeat), each shown delayPerFrame seconds.
    /// restoreOriginalFrame: once played to its end, the sprite gets back its image of before.
    static Animation* create(const std::vector<std::string>& frames, float delayPerFrame,
                             bool restoreOriginalFrame = false);

    void addFrame(const std::string& fileName) { frames_.push_back(fileName); }
    const std::vector<std::string>& getFrames() const { return frames_; }
    size_t getFrameCount() const { return frames_.size(); }
    /// Seconds each frame shows.
    float getDelayPerFrame() const { return delayPerFrame_; }
    void setDelayPerFrame(float seconds);
    /// Seconds for all frames.
    float getDuration() const { return delayPerFrame_ * static_cast<float>(frames_.size()); }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }

protected:
    Animation() = default;

private:
    std::vector<std::string> frames_;
    float delayPerFrame_ = 0.0f;
    bool restoreOriginalFrame_ = false;
};

}  // namespace engine
