/*
 * Registers itself with the engine as the handler for message boxes and links, then shows, opens
 * or logs what arrives. The handlers hold a pointer to this object, so it must outlive their use;
 * the destructor clears them. The window is read at each call, so it may be set after install.
 */
#include "platform/DesktopDialogs.h"

#include <SDL.h>

#include "engine/base/Log.h"
#include "engine/services/MessageBox.h"
#include "engine/services/OpenURL.h"

namespace platform {

DesktopDialogs::~DesktopDialogs() {
    // An object that was never installed must not clear handlers someone else registered.
    if (!installed_) return;
    engine::setMessageBoxHandler(nullptr);
    engine::setURLOpenHandler(nullptr);
}

void DesktopDialogs::install() {
    engine::setMessageBoxHandler(
        [this](const std::string& message, const std::string& title) { showMessage(title, message); });
    engine::setURLOpenHandler([this](const std::string& url) { return openLink(url); });
    installed_ = true;
}

bool DesktopDialogs::isWebPage(const std::string& url) { return engine::isOpenableURL(url); }

void DesktopDialogs::showMessage(const std::string& title, const std::string& message) const {
    engine::log("message box: \"%s\" \"%s\"", title.c_str(), message.c_str());
    if (!window_) return;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), message.c_str(), window_) != 0)
        engine::log("message box: cannot show it (%s)", SDL_GetError());
}

bool DesktopDialogs::openLink(const std::string& url) const {
    if (!openLinks_) {
        engine::log("link: %s (not opened; --open-links opens links)", url.c_str());
        return false;
    }
    // Checked before SDL_OpenURL, which hands the system other schemes too, such as file.
    if (!isWebPage(url)) {
        engine::log("link: not opening %s: only http and https pages are opened", url.c_str());
        return false;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        engine::log("link: cannot open %s (%s)", url.c_str(), SDL_GetError());
        return false;
    }
    engine::log("link: opened %s", url.c_str());
    return true;
}

}  // namespace platform
