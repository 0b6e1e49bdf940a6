/*
 * Runs the HTTP client against a small server in the same process and checks what reaches the
 * request closures. sendGet hands a request to the client, the transfer proceeds without frames,
 * and its delivery waits in the director's game thread queue until runFrames lets the closure run
 * and fill a Delivery. Tests therefore have to pump frames to see a result, or hold them back to
 * examine the moment before. The fixture destroys the client around each test and compares the
 * number of live Ref objects to find leaked requests and responses.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/scene/Director.h"
#include "engine/services/HttpClient.h"
#include "engine/services/HttpRequest.h"
#include "engine/services/HttpResponse.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "support/TestClock.h"

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using testing_support::runFrames;
using namespace std::chrono_literals;

namespace {

/// A local server on an ephemeral port with the routes the tests need.
class TestServer {
public:
    // Routes are registered before the listening thread starts, so the handler table is not
    // changed while requests are being served.
    TestServer() {
        server_.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello body", "text/plain");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nope", "text/plain");
        });
        server_.Get("/error", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("boom", "text/plain");
        });
        server_.Get("/redirect-ok", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
        // The target is read when the request arrives, so a test can change it between requests
        // without a new route.
        server_.Get("/redirect-elsewhere", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(redirectTarget);
        });
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // Counted before the wait, so a test can tell that the request has really reached the
            // server.
            ++slowEntered;
            std::unique_lock<std::mutex> lock(mutex_);
            // Ends after 20 s or as soon as the destructor sets released_, whichever comes first.
            cv_.wait_for(lock, 20s, [this] { return released_; });
            res.set_content("late", "text/plain");
        });
        server_.Get("/bytes", [](const httplib::Request& req, httplib::Response& res) {
            // The whole body is handed over at once, so its length is announced before the data.
            res.set_content(std::string(std::stoul(req.get_param_value("n")), 'b'), "application/octet-stream");
        });
        server_.Get("/chunked", [](const httplib::Request& req, httplib::Response& res) {
            size_t total = std::stoul(req.get_param_value("n"));
            // Chunked encoding announces no total length, so the client can find an oversized body
            // only by counting. The provider is called again with a growing offset: n=5000 gives
            // five parts of 1000, and the call at offset 5000 ends the body.
            res.set_chunked_content_provider("application/octet-stream",
                                             [total](size_t offset, httplib::DataSink& sink) {
                                                 if (offset >= total) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 std::string part(std::min<size_t>(1000, total - offset), 'c');
                                                 sink.write(part.data(), part.size());
                                                 return true;
                                             });
        });
        // Answers only once three requests are inside at the same time (or after 5 s).
        server_.Get("/together", [this](const httplib::Request&, httplib::Response& res) {
            // The wait gives up the mutex, which lets the other handlers enter and raise together_
            // while the first ones sleep.
            std::unique_lock<std::mutex> lock(mutex_);
            ++together_;
            cv_.notify_all();
            // The wait also ends on released_, so the count is tested once more: one request let
            // go by shutdown answers "alone".
            bool met = cv_.wait_for(lock, 5s, [this] { return together_ >= 3 || released_; }) && together_ >= 3;
            res.set_content(met ? "together" : "alone", "text/plain");
        });
        // Bound here and not on the thread, so port_ is known before a test asks for a url.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() before the accept loop runs would be lost and the loop would never end.
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~TestServer() {
        {
            // Set under the mutex, so a handler cannot test the flag, miss the notification and
            // then sleep. It comes before the join because a handler still waiting would hold up
            // the server's end.
            std::lock_guard<std::mutex> lock(mutex_);
            released_ = true;
        }
        cv_.notify_all();
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int port() const { return port_; }

    std::string redirectTarget;
    // Written on a server thread and read by the test, hence atomic.
    std::atomic<int> slowEntered{0};

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool released_ = false;
    int together_ = 0;
};

/// What one closure saw.
struct Delivery {
    int calls = 0;
    bool succeed = false;
    // Starts at -1 because 0 is a real result: a transfer that ended without an HTTP status.
    long code = -1;
    std::string body;
    std::string error;
    std::string tag;
    std::thread::id thread;
    uint64_t frame = 0;
    // Kept only to compare identity. No reference is taken, so the object may be gone once the
    // closure has returned.
    HttpRequest* request = nullptr;
};

/// Sends a GET whose closure fills d; the sender's reference is dropped at once, as the game does.
HttpRequest* sendGet(const std::string& url, Delivery& d, const std::string& tag = "", const void* owner = nullptr) {
    auto* request = new HttpRequest();
    request->setUrl(url);
    request->setRequestType(HttpRequest::Type::GET);
    request->setTag(tag);
    request->setOwner(owner);
    // d is captured by reference and must live until the delivery has run or can no longer come.
    // The values are copied out because the tests read them after the closure has returned.
    request->setResponseCallback([&d](HttpClient*, HttpResponse* response) {
        ++d.calls;
        d.succeed = response->isSucceed();
        d.code = response->getResponseCode();
        d.body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
        d.error = response->getErrorBuffer();
        d.tag = response->getHttpRequest()->getTag();
        d.request = response->getHttpRequest();
        d.thread = std::this_thread::get_id();
        d.frame = engine::Director::getInstance()->getTotalFrames();
    });
    HttpClient::getInstance()->send(request);
    // Gives up the reference that came with new; from here the request lives on what the client
    // holds.
    request->release();
    return request;  // still alive: the client holds it
}

/// Runs frames until pred holds (or 10 s of wall time pass).
bool runFramesUntil(const std::function<bool()>& pred) {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    // The condition is tested before the first frame, so one that already holds runs no frames at
    // all.
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        runFrames(1);
        // Gives the transfer time to progress between frames instead of spinning through them.
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

/// Waits, without running frames, until a delivery is queued for the game thread.
bool waitForQueuedDelivery() {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (engine::Director::getInstance()->getGameThreadQueue()->pendingCount() == 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Finds a local port that nobody listens on: binding to port 0 makes the system choose a free one,
// getsockname reads which, and closing the socket leaves it unused.
int closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    // The socket call stores the port in network byte order.
    return ntohs(addr.sin_port);
}

class HttpClientTest : public testing_support::DirectorTest {
protected:
    void SetUp() override {
        // A client left from earlier goes first, so its objects are not counted in baseObjects.
        HttpClient::destroyInstance();
        DirectorTest::SetUp();
        baseObjects = engine::Ref::liveObjectCount();
        engine::setLogSink([this](const std::string& line) {
            // Log lines may come from threads other than the test's, so the vector needs the lock.
            std::lock_guard<std::mutex> lock(logMutex);
            logLines.push_back(line);
        });
    }
    void TearDown() override {
        // The client goes before the sink and the leak check: it may still hold requests that
        // would otherwise count as leaked.
        HttpClient::destroyInstance();
        engine::setLogSink(nullptr);
        DirectorTest::TearDown();
        EXPECT_EQ(engine::Ref::liveObjectCount(), baseObjects) << "requests or responses leaked";
    }

    // A member of the fixture, so the server still runs while TearDown destroys the client and is
    // stopped only afterwards.
    TestServer server;
    long baseObjects = 0;
    std::mutex logMutex;
    std::vector<std::string> logLines;
};

TEST_F(HttpClientTest, StatusBodyAndErrorOfEachResponse) {
    struct Case {
        const char* path;
        bool succeed;
        long code;
        const char* body;
        const char* error;
    };
    const Case cases[] = {
        {"/ok", true, 200, "hello body", ""},
        {"/redirect-ok", true, 200, "hello body", ""},
        {"/missing", false, 404, "nope", "HTTP status 404"},
        {"/error", false, 500, "boom", "HTTP status 500"},
    };
    // Sized once at the start, because the closures keep references to the elements and growing
    // the vector would move them.
    std::vector<Delivery> got(std::size(cases));
    // All four are under way together. Comparing each slot's tag and body with its own case would
    // expose answers given to the wrong request.
    for (size_t i = 0; i < std::size(cases); ++i) sendGet(server.url(cases[i].path), got[i], cases[i].path);
    ASSERT_TRUE(runFramesUntil([&] { return HttpClient::getInstance()->getPendingCount() == 0; }));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].path);
        EXPECT_EQ(got[i].calls, 1);
        EXPECT_EQ(got[i].succeed, cases[i].succeed);
        EXPECT_EQ(got[i].code, cases[i].code);
        EXPECT_EQ(got[i].body, cases[i].body);
        EXPECT_EQ(got[i].error, cases[i].error);
        EXPECT_EQ(got[i].tag, cases[i].path);
    }
}

TEST_F(HttpClientTest, ARefusedConnectionFailsWithoutAStatus) {
    Delivery d;
    sendGet("http://127.0.0.1:" + std::to_string(closedPort()) + "/ok", d);
    ASSERT_TRUE(runFramesUntil([&] { return d.calls > 0; }));
    EXPECT_FALSE(d.succeed);
    // No HTTP answer was received, so the status is 0 and the reason is found only in the error
    // text.
    EXPECT_EQ(d.code, 0);
    EXPECT_FALSE(d.error.empty());
    EXPECT_TRUE(d.body.empty());
}

TEST_F(HttpClientTest, AServerSlowerThanTheTimeoutFails) {
    // Far below the 20 s for which the slow route holds its answer, so the client's own limit has
    // to end the transfer.
    HttpClient::getInstance()->setTransferTimeout(300ms);
    Delivery slow, quick;
    sendGet(server.url("/slow"), slow);
    sendGet(server.url("/ok"), quick);
    ASSERT_TRUE(runFramesUntil([&] { return slow.calls > 0; }));
    EXPECT_FALSE(slow.succeed);
    EXPECT_EQ(slow.code, 0);
    EXPECT_NE(slow.error.find("timed out"), std::string::npos) << slow.error;
    // There is no separate wait for this one: it must have been delivered by the time the slow
    // request timed out.
    EXPECT_TRUE(quick.succeed) << "a slow transfer does not hold up the others";
}

TEST_F(HttpClientTest, BodiesOverTheLimitFail) {
    const size_t big = HttpClient::kDefaultMaxResponseSize;
    struct Case {
        size_t limit;
        std::string path;
        bool succeed;
    };
    // The limit itself is allowed: 1000 bytes pass and 1001 fail. The last two rows repeat this
    // edge at the default limit.
    const Case cases[] = {
        {1000, "/bytes?n=1000", true},
        {1000, "/bytes?n=1001", false},     // length known up front
        {1000, "/chunked?n=5000", false},   // length only known by counting
        {1000, "/chunked?n=1000", true},
        {big, "/bytes?n=" + std::to_string(big), true},
        {big, "/bytes?n=" + std::to_string(big + 1), false},
    };
    EXPECT_EQ(HttpClient::getInstance()->getMaxResponseSize(), 16u * 1024u * 1024u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The client is shared by all cases, so the limit is set again before each request.
        HttpClient::getInstance()->setMaxResponseSize(c.limit);
        Delivery d;
        sendGet(server.url(c.path), d);
        ASSERT_TRUE(runFramesUntil([&] { return d.calls > 0; }));
        EXPECT_EQ(d.succeed, c.succeed);
        if (c.succeed) {
            // The expected size is the number after the equals sign, so "/bytes?n=1000" expects
            // 1000.
            EXPECT_EQ(d.body.size(), std::stoul(c.path.substr(c.path.find('=') + 1)));
        } else {
            // Data received before the limit was crossed is dropped and not handed over as a
            // partial body.
            EXPECT_TRUE(d.body.empty());
            EXPECT_NE(d.error.find("larger than"), std::string::npos) << d.error;
        }
    }
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsAreFetched) {
    // Other schemes, one of them in capitals, an empty url and an address without a scheme must
    // all be turned down in the same way.
    const std::string urls[] = {
        "file:///etc/passwd", "FILE:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/",
        "dict://127.0.0.1/", "", "127.0.0.1/ok", "javascript://x",
    };
    std::vector<Delivery> got(std::size(urls));
    for (size_t i = 0; i < std::size(urls); ++i) sendGet(urls[i], got[i]);
    for (const auto& d : got) EXPECT_EQ(d.calls, 0) << "refusals are delivered in a later frame too";
    // One frame is enough because a refused url needs no transfer; its failure only waits for the
    // frame loop.
    runFrames(1);
    for (size_t i = 0; i < std::size(urls); ++i) {
        SCOPED_TRACE(urls[i]);
        EXPECT_EQ(got[i].calls, 1);
        EXPECT_FALSE(got[i].succeed);
        EXPECT_EQ(got[i].code, 0);
        EXPECT_NE(got[i].error.find("scheme"), std::string::npos) << got[i].error;
    }
}

TEST_F(HttpClientTest, ARedirectToAnotherSchemeIsNotFollowed) {
    char path[] = "/tmp/httpclient-secret-XXXXXX";
    // mkstemp fills in the X characters in place, so path must be a writable array. It also
    // creates the file, and the descriptor is not needed after that.
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // A known text in the file shows whether its content found its way into a response body.
    std::ofstream(path) << "SECRET-MARKER";
    for (std::string target : {std::string("file://") + path, std::string("ftp://127.0.0.1/x")}) {
        SCOPED_TRACE(target);
        // Set while no request is under way, since the handler reads it on a server thread.
        server.redirectTarget = target;
        Delivery d;
        sendGet(server.url("/redirect-elsewhere"), d);
        ASSERT_TRUE(runFramesUntil([&] { return d.calls > 0; }));
        EXPECT_FALSE(d.succeed);
        EXPECT_EQ(d.body.find("SECRET-MARKER"), std::string::npos);
        // Without its first letter the word matches both "Protocol" and "protocol".
        EXPECT_NE(d.error.find("rotocol"), std::string::npos) << d.error;
    }
    ::unlink(path);
}

TEST_F(HttpClientTest, ResponsesArriveOnTheGameThreadInALaterFrame) {
    Delivery d;
    uint64_t sentInFrame = engine::Director::getInstance()->getTotalFrames();
    HttpRequest* request = sendGet(server.url("/ok"), d, "GET test1");
    // Stops once the answer is in the queue without running a frame. The zero calls checked next
    // then mean the delivery is held back, not that the transfer is unfinished.
    ASSERT_TRUE(waitForQueuedDelivery());
    EXPECT_EQ(d.calls, 0) << "nothing is delivered before the frame loop runs";
    runFrames(1);
    EXPECT_EQ(d.calls, 1);
    EXPECT_EQ(d.thread, std::this_thread::get_id());
    EXPECT_GT(d.frame, sentInFrame);
    EXPECT_EQ(d.request, request);
    EXPECT_EQ(d.tag, "GET test1");
    // More frames would repeat the delivery if it had stayed in the queue.
    runFrames(3);
    EXPECT_EQ(d.calls, 1) << "delivered once";
}

TEST_F(HttpClientTest, CancelledRequestsAreNeverDelivered) {
    HttpClient* client = HttpClient::getInstance();
    // Only the addresses of these two matter; they serve as distinct owner keys.
    int owner = 0, otherOwner = 0;
    Delivery inFlight, queued, tagged, taggedToo, owned, kept, keptOwner;

    HttpRequest* r = sendGet(server.url("/ok"), queued);
    ASSERT_TRUE(waitForQueuedDelivery());
    client->cancel(r);  // finished, delivery waiting for the next frame

    // Cancelled straight after sending. The returned pointer is still valid because the client
    // keeps the request and no frame has run in between.
    client->cancel(sendGet(server.url("/slow"), inFlight));
    sendGet(server.url("/ok"), tagged, "GET test1");
    sendGet(server.url("/missing"), taggedToo, "GET test1");
    sendGet(server.url("/ok"), owned, "", &owner);
    sendGet(server.url("/ok"), keptOwner, "", &otherOwner);
    sendGet(server.url("/ok"), kept, "other");
    // Takes out two requests by tag, and the next call one by owner. The requests with another tag
    // and another owner are the controls: they must still arrive.
    client->cancelAllForTag("GET test1");
    client->cancelAllForOwner(&owner);
    client->cancel(nullptr);  // harmless

    ASSERT_TRUE(runFramesUntil([&] { return kept.calls > 0 && keptOwner.calls > 0; }));
    // Extra frames give a wrongly kept delivery the chance to show itself before the counts are
    // checked.
    runFrames(30);
    EXPECT_EQ(client->getPendingCount(), 0u);
    for (const Delivery* d : {&inFlight, &queued, &tagged, &taggedToo, &owned}) EXPECT_EQ(d->calls, 0);
    EXPECT_EQ(kept.calls, 1);
    EXPECT_EQ(keptOwner.calls, 1);
    EXPECT_EQ(engine::Ref::liveObjectCount(), baseObjects) << "cancelled requests are released";
}

TEST_F(HttpClientTest, SeveralTransfersRunAtOnce) {
    // The server answers "together" only from the third arrival on. A client sending one at a time
    // would get "alone" for the first two, each after 5 s.
    Delivery a, b, c;
    sendGet(server.url("/together"), a);
    sendGet(server.url("/together"), b);
    sendGet(server.url("/together"), c);
    ASSERT_TRUE(runFramesUntil([&] { return a.calls && b.calls && c.calls; }));
    for (const Delivery* d : {&a, &b, &c}) EXPECT_EQ(d->body, "together");
}

TEST_F(HttpClientTest, ShutdownDoesNotWaitForTransfersUnderWay) {
    Delivery d;
    sendGet(server.url("/slow"), d);  // the server holds it for 20 s
    // Waits for the handler to be entered, so the shutdown below really meets a transfer in
    // progress.
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (server.slowEntered == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(server.slowEntered, 1);
    auto start = std::chrono::steady_clock::now();
    HttpClient::destroyInstance();
    // The bound lies well under the 20 s the server would take, so waiting for the answer would
    // fail the test.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "shutdown hung on the transfer";
    // Running frames afterwards shows that nothing left in the queue still calls the closure.
    runFrames(5);
    EXPECT_EQ(d.calls, 0);
    EXPECT_EQ(engine::Ref::liveObjectCount(), baseObjects);
}

TEST_F(HttpClientTest, AClosureMayChainAnotherRequestOrShutTheClientDown) {
    Delivery second;
    int first = 0;
    auto* request = new HttpRequest();
    request->setUrl(server.url("/ok"));
    request->setResponseCallback([&](HttpClient* client, HttpResponse* response) {
        ++first;
        EXPECT_EQ(client, HttpClient::getInstance());
        // Sends from inside a delivery, so the client must accept a new request while it is
        // running a closure.
        if (response->isSucceed()) sendGet(server.url("/missing"), second);
    });
    HttpClient::getInstance()->send(request);
    request->release();
    ASSERT_TRUE(runFramesUntil([&] { return second.calls > 0; }));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second.code, 404);

    Delivery a, b;
    bool destroyed = false;
    auto* killer = new HttpRequest();
    killer->setUrl(server.url("/ok"));
    killer->setResponseCallback([&](HttpClient*, HttpResponse*) {
        // Destroys the client during its own delivery, so the code that called this closure must
        // not rely on that client once it returns.
        HttpClient::destroyInstance();
        destroyed = true;
    });
    HttpClient::getInstance()->send(killer);
    killer->release();
    sendGet(server.url("/ok"), a);
    sendGet(server.url("/ok"), b);
    // The order of the three answers is not fixed, so a and b may arrive before the shutdown or
    // not at all. Either outcome ends this wait.
    ASSERT_TRUE(runFramesUntil([&] { return destroyed || (a.calls && b.calls); }));
    // Covers the case where a and b came first and the killer is still due. The result is not
    // used, because destroyed is checked below.
    runFramesUntil([&] { return destroyed; });
    runFrames(5);
    EXPECT_TRUE(destroyed);
    // Whatever came after the shutdown was not delivered to a dead client.
    EXPECT_LE(a.calls, 1);
    EXPECT_LE(b.calls, 1);
}

TEST_F(HttpClientTest, DefaultLimits) {
    // SetUp destroyed the previous client, so this is a new one and limits set by other tests do
    // not show here.
    HttpClient* client = HttpClient::getInstance();
    EXPECT_EQ(client->getTimeoutForConnect(), 10);
    EXPECT_EQ(client->getTimeoutForRead(), 30);
    EXPECT_EQ(client->getMaxResponseSize(), 16u * 1024u * 1024u);
}

}  // namespace
