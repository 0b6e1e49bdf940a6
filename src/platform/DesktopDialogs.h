// DesktopDialogs: the engine's message boxes and web links on the desktop.
// With a window, a message is a system message box over it and a link opens
// in the browser (only when links were allowed); headless, both are log lines.
#pragma once
#include <string>

struct SDL_Window;

namespace platform {

class DesktopDialogs {
public:
    /// window: null when headless. openLinks: links may open the browser.
    DesktopDialogs(SDL_Window* window, bool openLinks) : window_(window), openLinks_(openLinks) {}
    ~DesktopDialogs();
    DesktopDialogs(const DesktopDialogs&) = delete;
    DesktopDialogs& operator=(const DesktopDialogs&) = delete;

    /// Routes the engine's message box and link handlers here (undone on destruction).
    void install();
    /// The window message boxes belong to, once there is one (null: log lines only).
    void setWindow(SDL_Window* window) { window_ = window; }

    /// Shows (or logs) one message; returns once it was dismissed.
    void showMessage(const std::string& title, const std::string& message) const;
    /// Opens (or logs) a web page; false when it was not opened.
    bool openLink(const std::string& url) const;

    /// Only http and https pages go to the browser (the engine's openURL rule): the address may come from a feed.
    static bool isWebPage(const std::string& url);

private:
    SDL_Window* window_;
    bool openLinks_;
    bool installed_ = false;
};

}  // namespace platform
