// TransitionFade: a scene that fades from the running scene to a new one
// through a colour. The old scene fades out over the first half, the new one
// in over the second. The new scene enters at the start (its actions and
// schedules run from the start); no input reaches either during the fade; at
// the end the old scene exits and is released and the new one runs alone.
#pragma once
#include "engine/base/Color.h"
#include "engine/scene/Scene.h"

namespace engine {

class TransitionFade : public Scene {
public:
    /// duration in seconds; colour of the fade (black by default).
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color = Color3B::BLACK);
    ~TransitionFade() override;

    Scene* getInScene() const { return inScene_; }
    Scene* getOutScene() const { return outScene_; }
    float getDuration() const { return duration_; }
    const Color3B& getFadeColor() const { return color_; }
    /// 0..255: how much of the fade colour covers the scene shown now.
    uint8_t getFadeOpacity() const;
    /// True in the second half (the new scene is the one shown).
    bool isShowingInScene() const;
    /// Finishes at once: the old scene exits and is released (a second replace
    /// during the fade uses it). The director then runs the new scene alone.
    void finish();
    /// Advances the fade by dt seconds; finishes it once the duration has passed.
    /// The director calls it once a frame.
    void advance(float dt);
    bool isFinished() const { return finished_; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    const char* className() const override { return "TransitionFade"; }

    /// Called by the director with the scene running when the transition starts.
    void setOutScene(Scene* out);

protected:
    TransitionFade() = default;

private:
    Scene* inScene_ = nullptr;
    Scene* outScene_ = nullptr;
    float duration_ = 0.0f;
    double elapsed_ = 0.0;
    Color3B color_;
    bool finished_ = false;
};

}  // namespace engine
