#include "app/AppSettings.h"

#include <cctype>

#include "engine/base/Log.h"

namespace {

std::string& hostStorage() {
    static std::string host = AppSettings::kDefaultWebServiceHost;
    return host;
}

bool plainHttp = false;

bool isHostChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-';
}

// "name" or "name:port"; the port is 1..65535.
bool isValidHost(const std::string& host) {
    const size_t colon = host.find(':');
    const std::string name = host.substr(0, colon);
    if (name.empty() || name.size() > 253) return false;
    for (char c : name)
        if (!isHostChar(c)) return false;
    if (name.front() == '.' || name.front() == '-') return false;
    if (colon == std::string::npos) return true;
    const std::string port = host.substr(colon + 1);
    if (port.empty() || port.size() > 5) return false;
    long value = 0;
    for (char c : port) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

}  // namespace

const std::string& AppSettings::webServiceHost() { return hostStorage(); }

bool AppSettings::setWebServiceHost(const std::string& host) {
    if (!isValidHost(host)) {
        engine::log("Web service host refused (expected name or name:port): %s", host.c_str());
        return false;
    }
    hostStorage() = host;
    return true;
}

void AppSettings::setWebServicePlainHttp(bool plain) { plainHttp = plain; }

bool AppSettings::isWebServicePlainHttp() { return plainHttp; }

std::string AppSettings::webServiceUrl(const char* path) {
    return std::string(plainHttp ? "http://" : "https://") + hostStorage() + path;
}

void AppSettings::resetWebService() {
    hostStorage() = kDefaultWebServiceHost;
    plainHttp = false;
}
