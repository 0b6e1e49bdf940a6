/*
 * Checks an address and passes it to an installed handler, which does the opening. An address that
 * isOpenableURL rejects never reaches the handler. The result is the handler's own answer, or
 * false when the address is refused or no handler is set.
 */
#include "OpenURL.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

#include "Log.h"

namespace engine {

namespace {

std::mutex& handlerMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<URLOpenHandler>& handlerSlot() {
    static std::shared_ptr<URLOpenHandler> handler;
    return handler;
}

bool startsWithNoCase(const std::string& s, const char* prefix) {
    for (size_t i = 0; prefix[i]; ++i) {
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool isOpenableURL(const std::string& url) {
    bool scheme = startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://");
    if (!scheme) return false;
    // The index just past "://", 7 for http and 8 for https; an address ending there names no
    // host.
    size_t host = url.find("://") + 3;
    if (host >= url.size()) return false;
    for (char c : url) {
        auto u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass, so UTF-8 text is accepted.
        if (u < 0x20 || u == 0x7f || u == ' ') return false;
    }
    return true;
}

bool openURL(const std::string& url) {
    if (!isOpenableURL(url)) {
        // Only the scheme goes to the log: the rest may be anything a feed sent.
        size_t colon = url.find(':');
        std::string scheme = colon == std::string::npos ? std::string() : url.substr(0, std::min<size_t>(colon, 32));
        for (char& c : scheme)
            if (!std::isprint(static_cast<unsigned char>(c))) c = '?';
        log("openURL: refused an address that is not http or https (scheme \"%s\")", scheme.c_str());
        return false;
    }
    std::shared_ptr<URLOpenHandler> handler;
    {
        std::lock_guard<std::mutex> lock(handlerMutex());
        handler = handlerSlot();
    }
    if (handler && *handler) return (*handler)(url);
    log("openURL: %s (nothing here opens addresses)", url.c_str());
    return false;
}

void setURLOpenHandler(URLOpenHandler handler) {
    std::lock_guard<std::mutex> lock(handlerMutex());
    if (handler)
        handlerSlot() = std::make_shared<URLOpenHandler>(std::move(handler));
    else
        handlerSlot().reset();
}

}  // namespace engine
