/*
 * Opens an SDL window and turns its events into calls on the engine's director and application.
 * open() starts SDL's video subsystem before it creates the window, and close() undoes both, so
 * failed starts, reopening and destruction share one way out. pollEvents() drains the queue
 * through handle(), which maps mouse positions with toView() before passing them on as touches.
 * Two flags filter what gets through: one pairs touch begins with ends, the other keeps background
 * and foreground calls alternating.
 */
#include "platform/DesktopWindow.h"

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "engine/scene/Application.h"
#include "engine/scene/Director.h"
#include "engine/input/KeyCode.h"
#include "engine/base/Log.h"

namespace platform {
namespace {

// A variable that is set but empty counts as not set, so DISPLAY= names no display.
bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

engine::KeyCode keyFor(SDL_Keycode key) {
    // The game treats every release as Back; Escape keeps its own code for listeners that care.
    return key == SDLK_ESCAPE ? engine::KeyCode::KEY_ESCAPE : engine::KeyCode::KEY_BACK;
}

}  // namespace

bool DesktopWindow::displayNamed() {
    return envSet("DISPLAY") || envSet("WAYLAND_DISPLAY") || envSet("SDL_VIDEODRIVER");
}

bool DesktopWindow::isUnaskedStandInDriver(const char* driver, const char* asked) {
    if (!driver || (SDL_strcasecmp(driver, "offscreen") != 0 && SDL_strcasecmp(driver, "dummy") != 0)) return false;
    // SDL_VIDEODRIVER may list several drivers, comma separated.
    std::string list = asked ? asked : "";
    // Walks the list one entry at a time. For "x11,dummy" and driver "dummy", the first entry ends
    // at 3 and does not match, start becomes 4, and the second entry matches, so the driver was
    // asked for and the answer is false. The last entry ends at size(), which moves start past the
    // end and stops the loop.
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        if (SDL_strcasecmp(list.substr(start, comma - start).c_str(), driver) == 0) return false;
        start = comma + 1;
    }
    return true;
}

DesktopWindow::~DesktopWindow() { close(); }

bool DesktopWindow::open(const std::string& title, int width, int height) {
    // Calling open() again replaces the earlier window, and the subsystem start below stays paired
    // with one quit.
    close();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        engine::log("window: no display (%s)", SDL_GetError());
        return false;
    }
    // Set before the checks that follow, because close() quits the subsystem only when this flag
    // is on; the failure paths below rely on that.
    videoStarted_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (isUnaskedStandInDriver(driver, std::getenv("SDL_VIDEODRIVER"))) {
        engine::log("window: no display server answered and SDL offers only its %s video driver, which shows "
                    "nothing; taking it as no display (SDL_VIDEODRIVER=%s asks for it by name)",
                    driver, driver);
        close();
        return false;
    }
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_SHOWN);
    if (!window_) {
        engine::log("window: cannot open a %dx%d window (%s)", width, height, SDL_GetError());
        close();
        return false;
    }
    viewWidth_ = width;
    viewHeight_ = height;
    return true;
}

// Can be called repeatedly or when nothing is open, since each resource is checked and then marked
// as gone. The window goes before the subsystem it belongs to. Clearing both flags lets the next
// window start with no finger down and in the foreground; neither the director nor the application
// is told.
void DesktopWindow::close() {
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted_ = false;
    pressed_ = false;
    background_ = false;
}

// Scales by view size over current window size: with a view 400 wide in a window 800 wide, x = 200
// becomes 100. Without a window the view size stands in for the window size, so coordinates pass
// unchanged. A zero size gives 0 instead of a division by zero.
void DesktopWindow::toView(int x, int y, float& vx, float& vy) const {
    int w = viewWidth_, h = viewHeight_;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    vx = w > 0 ? static_cast<float>(x) * static_cast<float>(viewWidth_) / static_cast<float>(w) : 0.0f;
    vy = h > 0 ? static_cast<float>(y) * static_cast<float>(viewHeight_) / static_cast<float>(h) : 0.0f;
}

void DesktopWindow::toBackground() {
    // Minimising and hiding both lead here, and the application must hear of it once. The flag
    // changes even when no application exists yet.
    if (background_) return;
    background_ = true;
    if (auto* app = engine::Application::getInstance()) app->applicationDidEnterBackground();
}

void DesktopWindow::toForeground() {
    if (!background_) return;
    background_ = false;
    if (auto* app = engine::Application::getInstance()) app->applicationWillEnterForeground();
}

bool DesktopWindow::handle(const SDL_Event& event) {
    auto* director = engine::Director::getInstance();
    const std::vector<int> finger{0};
    auto touch = [&](int x, int y, auto method) {
        float vx = 0, vy = 0;
        toView(x, y, vx, vy);
        (director->*method)(finger, std::vector<engine::Vec2>{engine::Vec2(vx, vy)});
    };
    switch (event.type) {
        case SDL_QUIT: return false;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: return false;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN: toBackground(); break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_MAXIMIZED: toForeground(); break;
                default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // A touch begins with the left button and stays open until that button is released.
            // Motion without a begun touch, such as plain hovering, is dropped, and so is a
            // release that has no matching press.
            if (event.button.button == SDL_BUTTON_LEFT && !pressed_) {
                pressed_ = true;
                touch(event.button.x, event.button.y, &engine::Director::handleTouchesBegin);
            }
            break;
        case SDL_MOUSEMOTION:
            if (pressed_) touch(event.motion.x, event.motion.y, &engine::Director::handleTouchesMove);
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && pressed_) {
                pressed_ = false;
                touch(event.button.x, event.button.y, &engine::Director::handleTouchesEnd);
            }
            break;
        case SDL_KEYDOWN:
            // Holding a key down makes SDL send repeated key-downs; the game gets the first one.
            if (!event.key.repeat) director->handleKey(keyFor(event.key.keysym.sym), true);
            break;
        case SDL_KEYUP: director->handleKey(keyFor(event.key.keysym.sym), false); break;
        default: break;
    }
    return true;
}

bool DesktopWindow::pollEvents() {
    SDL_Event event;
    bool open = true;
    // The queue is emptied even after a close request, so events behind it are still handled, and
    // a later one cannot turn the answer back to true.
    while (SDL_PollEvent(&event))
        if (!handle(event)) open = false;
    return open;
}

void DesktopWindow::waitEvent(double seconds) {
    int ms = static_cast<int>(seconds * 1000.0);
    if (ms <= 0) return;
    // Leave the event in the queue for pollEvents; we only want to wake up for it.
    SDL_PumpEvents();
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return;
    SDL_Delay(static_cast<Uint32>(ms));
}

}  // namespace platform
