// HttpClient: HTTP and HTTPS requests run on one worker thread (several at once),
// each response delivered to its request's closure on the game thread, at the
// start of a later frame (through the director's game-thread queue).
//
// Only http and https are allowed, for the first URL and for every redirect;
// certificates are verified. Defaults: 10 s to connect, 30 s for the whole
// transfer, bodies up to 16 MiB (a larger one fails with an error).
//
// A request can be cancelled (alone, by tag, or by owner); once cancelled its
// closure is never called, even when the transfer had already finished and its
// delivery was waiting for the next frame. A screen that goes away cancels its
// requests first. Game thread only, except where a function says otherwise.
//
// A Director::reset drops deliveries queued for the next frame; their requests
// stay held until a later delivery, a cancel or destroyInstance.
#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class HttpRequest;
class HttpTransfer;

class HttpClient {
public:
    static HttpClient* getInstance();
    /// Stops the worker (transfers under way are abandoned, nothing more is delivered),
    /// releases every request still held, and forgets the client. Does not wait for the network.
    static void destroyInstance();

    /// Starts a request (retained until delivered or cancelled). A URL with another scheme
    /// than http or https is refused: its closure gets a failed response in a later frame.
    void send(HttpRequest* request);
    /// Cancels one request; its closure will not be called. Unknown requests are ignored.
    void cancel(HttpRequest* request);
    void cancelAllForTag(const std::string& tag);
    void cancelAllForOwner(const void* owner);
    void cancelAll();
    /// Requests sent and neither delivered nor cancelled yet.
    size_t getPendingCount() const { return live_.size(); }

    /// Settings for requests sent from now on.
    void setConnectTimeout(std::chrono::milliseconds t) { connectTimeout_ = t; }
    std::chrono::milliseconds getConnectTimeout() const { return connectTimeout_; }
    void setTransferTimeout(std::chrono::milliseconds t) { transferTimeout_ = t; }
    std::chrono::milliseconds getTransferTimeout() const { return transferTimeout_; }
    void setTimeoutForConnect(int seconds) { connectTimeout_ = std::chrono::seconds(seconds); }
    int getTimeoutForConnect() const;
    void setTimeoutForRead(int seconds) { transferTimeout_ = std::chrono::seconds(seconds); }
    int getTimeoutForRead() const;
    /// Largest body accepted, in bytes.
    void setMaxResponseSize(size_t bytes) { maxResponseSize_ = bytes; }
    size_t getMaxResponseSize() const { return maxResponseSize_; }

    static constexpr size_t kDefaultMaxResponseSize = 16u * 1024u * 1024u;

    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// The outcome of one transfer, handed from the worker to the game thread.
    struct Result {
        uint64_t id = 0;
        bool succeed = false;
        long code = 0;
        std::vector<char> body;
        std::vector<char> header;
        std::string error;
    };

private:
    HttpClient();
    void startWorker();
    void stopWorker();
    void run();
    /// Any thread: queues a result and asks the game thread to deliver it.
    void complete(Result result);
    /// Game thread: hands every finished result to its closure.
    void deliverCompleted();
    void cancelIds(const std::vector<uint64_t>& ids);

    std::weak_ptr<HttpClient> self_;

    // Game thread only.
    std::map<uint64_t, HttpRequest*> live_;
    uint64_t nextId_ = 1;
    std::chrono::milliseconds connectTimeout_{10000};
    std::chrono::milliseconds transferTimeout_{30000};
    size_t maxResponseSize_ = kDefaultMaxResponseSize;
    bool shutDown_ = false;

    // Shared with the worker, under mutex_.
    std::mutex mutex_;
    std::deque<std::unique_ptr<HttpTransfer>> inbox_;
    std::vector<uint64_t> cancelled_;
    std::deque<Result> completed_;
    bool quit_ = false;
    void* multi_ = nullptr;  // the worker's CURLM; woken from the game thread
    std::thread worker_;
};

}  // namespace engine
