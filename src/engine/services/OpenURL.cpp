/*
 * Lets an address out only after a check of its scheme and bytes, then hands it to the handler
 * held for the process and returns that handler's answer. With no handler set, an address that
 * passed is logged and the result is false.
 */
#include "engine/services/OpenURL.h"

#include <algorithm>
#include <cctype>
#include "engine/base/HandlerSlot.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

HandlerSlot<URLOpenHandler>& handlerSlot() {
    static HandlerSlot<URLOpenHandler> slot;
    return slot;
}

// Only s is folded to lower case, so prefix must be given in lower case.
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
    size_t host = url.find("://") + 3;
    if (host >= url.size()) return false;
    for (char c : url) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || u == ' ') return false;
    }
    return true;
}

bool openURL(const std::string& url) {
    if (!isOpenableURL(url)) {
        // Only the scheme goes to the log: the rest may be anything a feed sent.
        size_t colon = url.find(':');
        // Without a colon the scheme is logged as empty; otherwise at most its first 32 characters
        // are.
        std::string scheme = colon == std::string::npos ? std::string() : url.substr(0, std::min<size_t>(colon, 32));
        for (char& c : scheme)
            if (!std::isprint(static_cast<unsigned char>(c))) c = '?';
        log("openURL: refused an address that is not http or https (scheme \"%s\")", scheme.c_str());
        return false;
    }
    if (auto handler = handlerSlot().get()) return (*handler)(url);
    log("openURL: %s (nothing here opens addresses)", url.c_str());
    return false;
}

void setURLOpenHandler(URLOpenHandler handler) { handlerSlot().set(std::move(handler)); }

}  // namespace engine
