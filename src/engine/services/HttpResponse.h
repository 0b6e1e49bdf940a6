// HttpResponse: what came back for a request, handed to the request's closure
// on the game thread. Valid during the closure; retain it to keep it longer.
#pragma once
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class HttpRequest;

class HttpResponse : public Ref {
public:
    /// Retains the request for as long as the response lives.
    explicit HttpResponse(HttpRequest* request);
    ~HttpResponse() override;

    HttpRequest* getHttpRequest() const { return request_; }
    /// True when the transfer completed with an HTTP status of 200 to 299.
    bool isSucceed() const { return succeed_; }
    /// The HTTP status, or 0 when no response came (refused, timed out, not allowed).
    long getResponseCode() const { return responseCode_; }
    /// The body as received (also for error statuses; empty when the transfer failed).
    std::vector<char>* getResponseData() { return &data_; }
    /// The response's header lines as received.
    std::vector<char>* getResponseHeader() { return &header_; }
    /// Why it failed ("" on success).
    const char* getErrorBuffer() const { return error_.c_str(); }

    void setSucceed(bool succeed) { succeed_ = succeed; }
    void setResponseCode(long code) { responseCode_ = code; }
    void setResponseData(std::vector<char> data) { data_ = std::move(data); }
    void setResponseHeader(std::vector<char> header) { header_ = std::move(header); }
    void setErrorBuffer(const std::string& error) { error_ = error; }

private:
    HttpRequest* request_ = nullptr;
    bool succeed_ = false;
    long responseCode_ = 0;
    std::vector<char> data_;
    std::vector<char> header_;
    std::string error_;
};

}  // namespace engine
