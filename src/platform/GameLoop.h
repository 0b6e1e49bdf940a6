// GameLoop: drives the director in fixed steps of 1/60 s. With a real clock it
// paces the steps against it (a window); without one it runs them back to back
// (headless). Between steps it hands in replayed and monkey input, and after a
// step it takes the screenshots and scene dumps that fall due. Headless, it can
// leave undrawn the frames no screenshot looks at: drawing is nearly all of a
// headless frame's cost.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/FixedStepClock.h"
#include "platform/InputEvent.h"

namespace platform {

class MonkeyInput;

class GameLoop {
public:
    static constexpr double kStep = 1.0 / 60.0;

    struct Hooks {
        /// Handles window events; returns false once the window was closed. Null: no window.
        std::function<bool()> pollEvents;
        /// Shows what was drawn after a batch of steps. Null: nothing to show.
        std::function<void()> present;
        /// Monotonic real time in seconds. Set: steps are paced against it. Null: as fast as possible.
        std::function<double()> realClock;
        /// Sleeps up to the given seconds (or until an event comes) while no step is due.
        std::function<void(double)> wait;
        /// Writes the last drawn frame as a PNG file; false when it could not.
        std::function<bool(const std::string&)> screenshot;
        /// Where scene dumps and notes go; default: standard output.
        std::function<void(const std::string&)> print;
        /// Runs before each step with its 0-based number (the host's delayed answers).
        std::function<void(uint64_t)> beforeStep;
        /// Once the game has ended: starts it again and returns true to play on (monkey
        /// runs). Null, or false: the run ends there.
        std::function<bool()> restartGame;
    };

    enum class End { FrameLimit, GameEnded, WindowClosed };

    explicit GameLoop(Hooks hooks);

    /// Stops after this many steps (the run's --seconds times 60).
    void setFrameLimit(uint64_t frames) { frameLimit_ = frames; }
    /// Timed events to replay (sorted by time, as InputScript gives them).
    void setScript(std::vector<InputEvent> events);
    /// Random input for the whole run; not owned.
    void setMonkey(MonkeyInput* monkey) { monkey_ = monkey; }
    /// On: a step draws only when a screenshot falls due at its end (headless runs).
    /// Off (the default): every step draws.
    void setDrawSeenFramesOnly(bool on) { drawSeenOnly_ = on; }
    void addScreenshot(double seconds, const std::string& file);
    void addSceneDump(double seconds);

    /// Runs to the frame limit, the game's end or the window closing. Returns 0, or 1 when a
    /// screenshot or scene dump that was asked for could not be made.
    int run();

    /// Steps run so far.
    uint64_t frames() const { return frames_; }
    /// Scripted events handed to the game so far.
    size_t replayed() const { return scriptNext_; }
    End end() const { return end_; }
    /// Times the game ended and was started again.
    uint64_t restarts() const { return restarts_; }

    /// The step count at whose end game time `seconds` has been reached (at least 1).
    static uint64_t frameAt(double seconds);
    /// The 0-based step before which an event at `seconds` is handed in.
    static uint64_t frameBefore(double seconds);
    /// Hands one event to the director: finger 0 for touches, a Back press and release for keys.
    static void deliver(const InputEvent& event);

private:
    struct Timed {
        uint64_t frame;
        double seconds;
        std::string file;  // screenshots only
        bool done = false;
    };

    /// One step of the director with its input before and its captures after.
    void step();
    void captureDue();
    /// True when a screenshot not yet taken falls due by the end of step `frame`.
    bool screenshotDueBy(uint64_t frame) const;
    bool finished();
    int reportMissed();

    Hooks hooks_;
    FixedStepClock clock_{kStep, 5};
    std::optional<uint64_t> frameLimit_;
    std::vector<InputEvent> script_;
    size_t scriptNext_ = 0;
    MonkeyInput* monkey_ = nullptr;
    std::vector<Timed> screenshots_;
    std::vector<Timed> dumps_;
    uint64_t frames_ = 0;
    uint64_t restarts_ = 0;
    bool drawSeenOnly_ = false;
    End end_ = End::FrameLimit;
    bool captureFailed_ = false;
};

}  // namespace platform
