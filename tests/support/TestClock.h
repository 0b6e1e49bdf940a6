// Test helpers: a fixed-step virtual clock for the director, synthetic touches
// and key releases, and a fresh director per test.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/scene/Director.h"
#include "engine/input/KeyCode.h"
#include "engine/base/Vec2.h"

namespace testing_support {

inline constexpr float kFrame = 1.0f / 60.0f;

/// Runs whole frames of 1/60 s on the director.
inline void runFrames(int frames) {
    auto* d = engine::Director::getInstance();
    for (int i = 0; i < frames; ++i) d->mainLoop(kFrame);
}

/// Runs frames until `seconds` of game time have passed (rounded to whole frames).
inline void runSeconds(double seconds) { runFrames(static_cast<int>(std::lround(seconds * 60.0))); }

/// Runs frames until done() holds (checked before each frame) or maxFrames have run;
/// returns the number of frames run, so a test can assert when something happened.
template <typename Done>
inline int runUntil(Done done, int maxFrames = 60 * 60) {
    int frames = 0;
    while (frames < maxFrames && !done()) {
        runFrames(1);
        ++frames;
    }
    return frames;
}

/// View-space point (top-left origin) for a GL-space point (bottom-left origin).
inline engine::Vec2 toView(const engine::Vec2& gl) {
    auto* d = engine::Director::getInstance();
    return {gl.x, d->getVisibleSize().height - gl.y};
}

/// Touch down at a GL-space point (delivered in the next frame).
inline void touchDown(const engine::Vec2& gl, int id = 0) {
    engine::Director::getInstance()->handleTouchesBegin({id}, {toView(gl)});
}
inline void touchMove(const engine::Vec2& gl, int id = 0) {
    engine::Director::getInstance()->handleTouchesMove({id}, {toView(gl)});
}
inline void touchUp(const engine::Vec2& gl, int id = 0) {
    engine::Director::getInstance()->handleTouchesEnd({id}, {toView(gl)});
}

/// Down and up at one GL-space point, with one frame between.
inline void tap(const engine::Vec2& gl) {
    touchDown(gl);
    runFrames(1);
    touchUp(gl);
    runFrames(1);
}

/// Down at `from`, `steps` moves along the line to `to`, up at `to`; one frame per event.
inline void drag(const engine::Vec2& from, const engine::Vec2& to, int steps = 10) {
    touchDown(from);
    runFrames(1);
    for (int i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        touchMove(from + (to - from) * t);
        runFrames(1);
    }
    touchUp(to);
    runFrames(1);
}

/// A key press and release (the game treats any release as Back).
inline void pressKey(engine::KeyCode code = engine::KeyCode::KEY_BACK) {
    auto* d = engine::Director::getInstance();
    d->handleKey(code, true);
    d->handleKey(code, false);
    runFrames(1);
}

/// Gives each test a clean director and drains it afterwards.
class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Director::getInstance()->reset(); }
    void TearDown() override { engine::Director::getInstance()->reset(); }
};

}  // namespace testing_support
