/*
 * Runs a timed fade between two scenes through a colour. create holds the incoming scene,
 * setOutScene the outgoing one, and advance adds up frame time until finish ends the outgoing
 * scene. The finished_ flag decides who answers for the scenes: before it is set, exit and cleanup
 * of the fade pass on to both; afterwards the incoming scene is left running.
 */
#include "engine/scene/TransitionFade.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace engine {
namespace {
// Sixty steps of 1/60 s in float add up to a hair under or over a second.
constexpr double kTimeSlack = 1e-6;
}  // namespace

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    if (!scene) {
        log("TransitionFade::create: no scene to fade to");
        return nullptr;
    }
    if (dynamic_cast<TransitionFade*>(scene)) {
        log("TransitionFade::create: cannot fade to another fade");
        return nullptr;
    }
    TransitionFade* fade = new TransitionFade();
    if (!fade->init()) {
        delete fade;
        return nullptr;
    }
    // A negative or NaN duration becomes 0, and the first advance then finishes the fade.
    fade->duration_ = std::max(0.0f, duration);
    fade->color_ = color;
    assignRetained(fade->inScene_, scene);
    fade->autorelease();
    return fade;
}

TransitionFade::~TransitionFade() {
    if (inScene_) inScene_->release();
    if (outScene_) outScene_->release();
}

// Rises linearly to full cover at the midpoint, then falls again. With duration 2, elapsed 0.5 and
// 1.5 both give cover 0.5, which rounds to 128; elapsed 1 gives 255.
uint8_t TransitionFade::getFadeOpacity() const {
    if (finished_ || duration_ <= 0.0f) return 0;
    double half = duration_ * 0.5;
    double cover = elapsed_ < half ? elapsed_ / half : 1.0 - (elapsed_ - half) / half;
    cover = std::clamp(cover, 0.0, 1.0);
    return static_cast<uint8_t>(cover * 255.0 + 0.5);
}

bool TransitionFade::isShowingInScene() const { return finished_ || elapsed_ + kTimeSlack >= duration_ * 0.5; }

void TransitionFade::setOutScene(Scene* out) { assignRetained(outScene_, out); }

void TransitionFade::onEnter() {
    Scene::onEnter();
    // The new scene starts at once, so its opening actions run under the fade.
    if (inScene_ && !inScene_->isRunning()) inScene_->onEnter();
}

void TransitionFade::onExit() {
    Scene::onExit();
    // Torn down before the end (director reset): both scenes go.
    if (!finished_) {
        if (inScene_ && inScene_->isRunning()) inScene_->onExit();
        if (outScene_ && outScene_->isRunning()) outScene_->onExit();
    }
}

void TransitionFade::cleanup() {
    Scene::cleanup();
    if (!finished_) {
        if (inScene_) inScene_->cleanup();
        if (outScene_) outScene_->cleanup();
    }
}

void TransitionFade::advance(float dt) {
    if (finished_) return;
    elapsed_ += dt;
    if (elapsed_ + kTimeSlack >= duration_) finish();
}

void TransitionFade::finish() {
    if (finished_) return;
    finished_ = true;
    elapsed_ = duration_;
    // The member is cleared before the calls below, so getOutScene already gives null while the
    // old scene exits, and the destructor does not release it a second time.
    Scene* out = outScene_;
    outScene_ = nullptr;
    if (out) {
        if (out->isRunning()) out->onExit();
        out->cleanup();
        out->release();
    }
}

}  // namespace engine
