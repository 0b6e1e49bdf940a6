// DesktopWindow: the program's window. Turns the mouse into touches of one
// finger, key presses and releases into the game's keys, and minimising or
// hiding the window into the application's background and foreground calls.
#pragma once
#include <string>

struct SDL_Window;
union SDL_Event;

namespace platform {

class DesktopWindow {
public:
    /// True when a window can be tried at all: a display is named in the environment
    /// (DISPLAY, WAYLAND_DISPLAY, or SDL_VIDEODRIVER chosen on purpose).
    static bool displayNamed();
    /// True for SDL's video drivers that show nothing (offscreen, dummy) when SDL_VIDEODRIVER
    /// (`asked`, may be null) does not name them: SDL falls back to them when no display
    /// server answers, and such a window is taken as no window at all.
    static bool isUnaskedStandInDriver(const char* driver, const char* asked);

    DesktopWindow() = default;
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    /// Starts SDL video and opens a window of width x height view pixels. False (with a
    /// log line, nothing left open) when there is no usable display, or only a stand-in
    /// driver SDL fell back to.
    bool open(const std::string& title, int width, int height);
    void close();
    SDL_Window* sdlWindow() const { return window_; }

    /// Handles every waiting event; false once the window was closed.
    bool pollEvents();
    /// Sleeps until an event comes or `seconds` pass.
    void waitEvent(double seconds);
    /// Handles one event (exposed for tests); false when it asks to quit.
    bool handle(const SDL_Event& event);

    bool inBackground() const { return background_; }

private:
    void toBackground();
    void toForeground();
    /// Window coordinates -> view pixels (the window may be scaled by the desktop).
    void toView(int x, int y, float& vx, float& vy) const;

    SDL_Window* window_ = nullptr;
    bool videoStarted_ = false;
    bool pressed_ = false;
    bool background_ = false;
    int viewWidth_ = 0;
    int viewHeight_ = 0;
};

}  // namespace platform
