// Animate: plays an Animation on a sprite, setting the sprite's image by file
// name each time the frame changes. The last frame stays showing at the end
// unless the animation restores the original image (only at its end: stopped
// early, it leaves the frame it was on). Other nodes are left alone.
#pragma once
#include <string>

#include "engine/actions/Action.h"

namespace engine {

class Animation;
class Sprite;

class Animate : public ActionInterval {
public:
    /// Plays animation (retained); lasts its frames times its delay, fixed here.
    static Animate* create(Animation* animation);
    ~Animate() override;

    Animate* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animation* getAnimation() const { return animation_; }
    /// Index of the frame showing, or -1 before the first.
    int getCurrentFrameIndex() const { return shown_; }

protected:
    Animate() = default;

private:
    Animation* animation_ = nullptr;
    Sprite* sprite_ = nullptr;
    std::string originalFrame_;
    int shown_ = -1;
    bool playedToEnd_ = false;
};

}  // namespace engine
