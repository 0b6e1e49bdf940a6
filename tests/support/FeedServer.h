// A local stand-in for the promotions web service: an HTTP server on
// 127.0.0.1 (an ephemeral port) answering each path with what the test set for
// it, counting the requests per path. A path may be held back for a while (a
// slow server); the destructor releases anything held and stops the server.
#pragma once
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/Image.h"

namespace testing_support {

class FeedServer {
public:
    struct Route {
        int status = 200;
        std::string body;
        std::chrono::milliseconds delay{0};
    };

    FeedServer() {
        server_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FeedServer() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        cv_.notify_all();
        server_.stop();
        thread_.join();
    }
    FeedServer(const FeedServer&) = delete;
    FeedServer& operator=(const FeedServer&) = delete;

    void set(const std::string& path, std::string body, int status = 200) {
        std::lock_guard<std::mutex> lock(mutex_);
        routes_[path] = Route{status, std::move(body), {}};
    }
    /// Holds the answer for that path back by `delay` (or until the server stops).
    void delay(const std::string& path, std::chrono::milliseconds delay) {
        std::lock_guard<std::mutex> lock(mutex_);
        routes_[path].delay = delay;
    }
    /// Requests seen for one path, and for all.
    int hits(const std::string& path) const {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = hits_.find(path);
        return it == hits_.end() ? 0 : it->second;
    }
    int totalHits() const {
        std::lock_guard<std::mutex> lock(mutex_);
        int n = 0;
        for (const auto& [path, count] : hits_) n += count;
        return n;
    }
    /// Paths in the order they were asked for.
    std::vector<std::string> order() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return order_;
    }
    int port() const { return port_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string url(const std::string& path) const { return "http://" + host() + path; }

    /// PNG bytes of a flat picture of that size.
    static std::string png(int width, int height, uint8_t shade = 200) {
        std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, shade);
        engine::Image image;
        image.initWithRawData(rgba.data(), width, height);
        std::vector<uint8_t> bytes = image.encode(engine::Image::Format::PNG);
        return std::string(bytes.begin(), bytes.end());
    }

private:
    void answer(const httplib::Request& req, httplib::Response& res) {
        std::unique_lock<std::mutex> lock(mutex_);
        ++hits_[req.path];
        order_.push_back(req.path);
        auto it = routes_.find(req.path);
        if (it == routes_.end()) {
            res.status = 404;
            res.set_content("no such feed", "text/plain");
            return;
        }
        const Route route = it->second;
        if (route.delay.count() > 0) cv_.wait_for(lock, route.delay, [this] { return stopping_; });
        res.status = route.status;
        res.set_content(route.body, "application/octet-stream");
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool stopping_ = false;
    std::map<std::string, Route> routes_;
    std::map<std::string, int> hits_;
    std::vector<std::string> order_;
};

}  // namespace testing_support
