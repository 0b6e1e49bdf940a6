/*
 * Runs the game as numbered steps, with everything timed in seconds converted to step counts
 * first. run() decides when a step is due and step() fixes the order inside it: host work,
 * scripted input, monkey input, the director's main loop, then captures. frames_ ties these
 * together: before the main loop it is the number of the step about to run, afterwards the count
 * of steps completed. finished() is asked before a step and may restart an ended game, and
 * reportMissed() turns captures that failed or never came due into the exit status.
 */
#include "platform/GameLoop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/scene/Director.h"
#include "engine/input/KeyCode.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "platform/MonkeyInput.h"
#include "platform/SceneDumper.h"

namespace platform {
namespace {

// A time given in seconds rarely lands exactly on a frame boundary in binary;
// this much slack keeps 0.5 s at frame 30 instead of 31.
constexpr double kSlack = 1e-6;

// While the app is in the background the frame loop is stopped; check back
// this often for the window coming back.
constexpr double kBackgroundPoll = 0.05;

std::string formatSeconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", s);
    return buf;
}

}  // namespace

GameLoop::GameLoop(Hooks hooks) : hooks_(std::move(hooks)) {
    // Filling in a default here lets captureDue() call print without a check; the other hooks may
    // stay null and are tested where they are used. Flushing puts each text out at once even when
    // the output is a pipe or file.
    if (!hooks_.print) hooks_.print = [](const std::string& text) {
        std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
    };
}

// No picture exists before the first step has run, so a capture at 0 s, or at a negative time, is
// taken after step 1.
uint64_t GameLoop::frameAt(double seconds) { return std::max<uint64_t>(1, frameBefore(seconds)); }

uint64_t GameLoop::frameBefore(double seconds) {
    // A time past any frame count (1e300 on a command line) is never reached; converting
    // it as it stands would be undefined, and comes out as frame 0 on common hardware.
    constexpr double kNever = 18446744073709551616.0;  // 2^64
    // Rounds up to the first step not earlier than the time: 0.5 s gives 30 and 0.51 s gives
    // ceil(30.6) = 31. Negative results become 0, and values too large for the counter become its
    // maximum.
    double f = std::ceil(seconds * 60.0 - kSlack);
    if (f < 0.0) return 0;
    return f < kNever ? static_cast<uint64_t>(f) : std::numeric_limits<uint64_t>::max();
}

// Replay starts from the first event again. The events must be in time order, because step() stops
// at the first one that is not yet due and would hold back earlier ones behind it.
void GameLoop::setScript(std::vector<InputEvent> events) {
    script_ = std::move(events);
    scriptNext_ = 0;
}

void GameLoop::addScreenshot(double seconds, const std::string& file) {
    screenshots_.push_back({frameAt(seconds), seconds, file});
}

void GameLoop::addSceneDump(double seconds) { dumps_.push_back({frameAt(seconds), seconds, {}}); }

void GameLoop::deliver(const InputEvent& event) {
    auto* director = engine::Director::getInstance();
    const std::vector<int> finger{0};
    const std::vector<engine::Vec2> point{engine::Vec2(event.x, event.y)};
    switch (event.kind) {
        case InputEvent::Kind::Down: director->handleTouchesBegin(finger, point); break;
        case InputEvent::Kind::Move: director->handleTouchesMove(finger, point); break;
        case InputEvent::Kind::Up: director->handleTouchesEnd(finger, point); break;
        case InputEvent::Kind::Key:
            // Press and release arrive within the same step, so a scripted key is never held
            // across frames.
            director->handleKey(engine::KeyCode::KEY_BACK, true);
            director->handleKey(engine::KeyCode::KEY_BACK, false);
            break;
    }
}

// An event at 0.5 s goes in when frames_ is 30, just before the 31st step, while a screenshot for
// 0.5 s is taken at the end of the 30th. The picture therefore shows the game before it reacts to
// that event.
void GameLoop::step() {
    if (hooks_.beforeStep) hooks_.beforeStep(frames_);
    while (scriptNext_ < script_.size() && frameBefore(script_[scriptNext_].time) <= frames_)
        deliver(script_[scriptNext_++]);
    if (monkey_)
        for (const InputEvent& e : monkey_->eventsForFrame(frames_)) deliver(e);
    auto* director = engine::Director::getInstance();
    // Has to be decided before the main loop draws. The + 1 matches the value frames_ will have
    // when captureDue() looks, so a step that ends in a screenshot is drawn.
    if (drawSeenOnly_) director->setDrawingEnabled(screenshotDueBy(frames_ + 1));
    director->mainLoop(static_cast<float>(kStep));
    ++frames_;
    captureDue();
}

bool GameLoop::screenshotDueBy(uint64_t frame) const {
    return std::any_of(screenshots_.begin(), screenshots_.end(),
                       [frame](const Timed& shot) { return !shot.done && shot.frame <= frame; });
}

void GameLoop::captureDue() {
    for (Timed& shot : screenshots_) {
        if (shot.done || shot.frame > frames_) continue;
        // Marked before the attempt, so a failed screenshot is not tried again after every later
        // step. The failure is kept in captureFailed_ for the exit status.
        shot.done = true;
        bool ok = hooks_.screenshot && hooks_.screenshot(shot.file);
        if (ok) {
            engine::log("screenshot at %s s (frame %llu): %s", formatSeconds(shot.seconds).c_str(),
                        static_cast<unsigned long long>(frames_), shot.file.c_str());
        } else {
            engine::log("screenshot at %s s could not be written to %s", formatSeconds(shot.seconds).c_str(),
                        shot.file.c_str());
            captureFailed_ = true;
        }
    }
    for (Timed& dump : dumps_) {
        if (dump.done || dump.frame > frames_) continue;
        dump.done = true;
        auto* scene = engine::Director::getInstance()->getRunningScene();
        std::string text = "scene at " + formatSeconds(dump.seconds) + " s (frame " + std::to_string(frames_) +
                           "):\n" + (scene ? SceneDumper::dump(scene) : std::string("(no running scene)\n"));
        hooks_.print(text);
    }
}

bool GameLoop::finished() {
    // The limit is checked before the game's end, so a game that ends on the last allowed step is
    // not restarted.
    if (frameLimit_ && frames_ >= *frameLimit_) {
        end_ = End::FrameLimit;
        return true;
    }
    if (engine::Director::getInstance()->hasEnded()) {
        // Asking whether the run is over can itself start the game again, so a call to finished()
        // is more than a query.
        if (hooks_.restartGame && hooks_.restartGame()) {
            ++restarts_;
            return false;
        }
        end_ = End::GameEnded;
        return true;
    }
    return false;
}

int GameLoop::run() {
    auto* director = engine::Director::getInstance();
    double last = hooks_.realClock ? hooks_.realClock() : 0.0;
    while (!finished()) {
        if (hooks_.pollEvents && !hooks_.pollEvents()) {
            end_ = End::WindowClosed;
            break;
        }
        // Without a clock each pass runs one step straight away, with no waiting and no
        // presenting.
        if (!hooks_.realClock) {
            step();
            continue;
        }
        if (!director->isAnimating()) {
            // In the background: no steps, and no burst of catch-up steps on return.
            clock_.reset();
            if (hooks_.wait) hooks_.wait(kBackgroundPoll);
            // Reading the clock again after the wait keeps time spent in the background out of the
            // next elapsed value.
            last = hooks_.realClock();
            continue;
        }
        double now = hooks_.realClock();
        int steps = clock_.advance(now - last);
        last = now;
        // The end is checked between the steps of a batch too, so catching up cannot run past the
        // frame limit. The batch is presented once, after its last step.
        for (int i = 0; i < steps && !finished(); ++i) step();
        if (steps > 0) {
            if (hooks_.present) hooks_.present();
        } else if (hooks_.wait) {
            hooks_.wait(clock_.untilNextStep());
        }
    }
    // Leaves drawing switched on for whoever uses the director after this run.
    if (drawSeenOnly_) director->setDrawingEnabled(true);
    return reportMissed();
}

int GameLoop::reportMissed() {
    // The player closing the window is not a failure, whatever was still due.
    if (end_ == End::WindowClosed) return 0;
    bool missed = captureFailed_;
    // Steps are turned back into game time for the messages: 90 steps read as 1.500 s.
    const std::string endedAt = formatSeconds(static_cast<double>(frames_) * kStep);
    for (const Timed& shot : screenshots_) {
        if (shot.done) continue;
        engine::log("screenshot at %s s not taken: the run ended at %s s", formatSeconds(shot.seconds).c_str(),
                    endedAt.c_str());
        missed = true;
    }
    for (const Timed& dump : dumps_) {
        if (dump.done) continue;
        engine::log("scene dump at %s s not made: the run ended at %s s", formatSeconds(dump.seconds).c_str(),
                    endedAt.c_str());
        missed = true;
    }
    return missed ? 1 : 0;
}

}  // namespace platform
