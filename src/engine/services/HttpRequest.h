// HttpRequest: one request for the HttpClient: URL, method, tag, body, headers
// and the closure that gets the response on the game thread.
//
// Made with new (one reference, the maker's); HttpClient::send retains it until
// the response is delivered or the request is cancelled, so the maker releases
// its own reference right after sending.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class HttpClient;
class HttpResponse;

class HttpRequest : public Ref {
public:
    enum class Type { GET, POST, PUT, DELETE, UNKNOWN };
    using Callback = std::function<void(HttpClient*, HttpResponse*)>;

    HttpRequest() = default;

    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }
    void setRequestType(Type type) { type_ = type; }
    Type getRequestType() const { return type_; }
    /// A free text the response handler can read back; also what cancelAllForTag matches.
    void setTag(const std::string& tag) { tag_ = tag; }
    const char* getTag() const { return tag_.c_str(); }
    /// Body sent with POST and PUT.
    void setRequestData(const char* data, size_t size) { data_.assign(data, data + size); }
    const std::vector<char>& getRequestData() const { return data_; }
    /// Extra header lines, "Name: value".
    void setHeaders(const std::vector<std::string>& headers) { headers_ = headers; }
    const std::vector<std::string>& getHeaders() const { return headers_; }
    /// Called on the game thread with the response (unless the request was cancelled).
    void setResponseCallback(Callback callback) { callback_ = std::move(callback); }
    const Callback& getCallback() const { return callback_; }
    /// Who the response is for (a screen, a pop-up); what cancelAllForOwner matches. Never dereferenced.
    void setOwner(const void* owner) { owner_ = owner; }
    const void* getOwner() const { return owner_; }

private:
    std::string url_;
    Type type_ = Type::GET;
    std::string tag_;
    std::vector<char> data_;
    std::vector<std::string> headers_;
    Callback callback_;
    const void* owner_ = nullptr;
};

}  // namespace engine
