/*
 * Holds the web service host and the plain HTTP switch, and builds feed URLs from them. A new host
 * has to pass isValidHost before it replaces the stored one, so webServiceUrl can join the parts
 * without checking again. The scheme is chosen afresh for each URL, so moving to a host that is
 * not loopback brings HTTPS back even while the switch is on.
 */
#include "app/AppSettings.h"

#include <cctype>

#include "engine/base/Log.h"

namespace {

// Built on first use, so it is ready even for a caller that runs during static initialisation.
std::string& hostStorage() {
    static std::string host = AppSettings::kDefaultWebServiceHost;
    return host;
}

bool plainHttp = false;

// The cast matters: isalnum is undefined for negative values, which a plain char can hold.
bool isHostChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-';
}

// "[hex:...]": an IPv6 address as URLs write it.
bool isBracketedAddress(const std::string& name) {
    // The shortest form is "[::]", 4 characters; the longest is eight groups of four digits with
    // seven colons, 39, plus the brackets.
    if (name.size() < 4 || name.size() > 41 || name.front() != '[' || name.back() != ']') return false;
    for (size_t i = 1; i + 1 < name.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i])) && name[i] != ':') return false;
    return true;
}

/// Splits "name[:port]" or "[v6][:port]"; the colon position of the port, or npos.
size_t portColon(const std::string& host) {
    if (!host.empty() && host.front() == '[') {
        const size_t close = host.find(']');
        if (close == std::string::npos || close + 1 >= host.size()) return std::string::npos;
        // "[::1]:80" gives 5, while "[::1]x" gives 6, the string's own size, which marks a bad
        // tail.
        return host[close + 1] == ':' ? close + 1 : host.size();
    }
    // The first colon counts, so "a:1:2" leaves "1:2" as the port, which fails the digit test.
    return host.find(':');
}

// "name" or "name:port"; the port is 1..65535.
bool isValidHost(const std::string& host) {
    const size_t colon = portColon(host);
    if (colon == host.size()) return false;  // something other than a port after "]"
    const std::string name = host.substr(0, colon);
    if (name.empty() || name.size() > 253) return false;
    if (name.front() == '[') {
        if (!isBracketedAddress(name)) return false;
    } else {
        for (char c : name)
            if (!isHostChar(c)) return false;
        if (name.front() == '.' || name.front() == '-') return false;
    }
    if (colon == std::string::npos) return true;
    const std::string port = host.substr(colon + 1);
    // Five digits at most keep the value under 100000, so the sum below cannot overflow.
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

bool AppSettings::isLoopbackHost(const std::string& host) {
    if (!isValidHost(host)) return false;
    const std::string name = host.substr(0, portColon(host));
    return name == "127.0.0.1" || name == "[::1]" || name == "localhost";
}

std::string AppSettings::webServiceUrl(const char* path) {
    // Feeds only leave the machine over HTTPS, whatever was asked for.
    const bool plain = plainHttp && isLoopbackHost(hostStorage());
    // No slash is added between host and path, so the path must begin with one.
    return std::string(plain ? "http://" : "https://") + hostStorage() + path;
}

void AppSettings::resetWebService() {
    hostStorage() = kDefaultWebServiceHost;
    plainHttp = false;
}
