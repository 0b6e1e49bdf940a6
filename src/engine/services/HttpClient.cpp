/*
 * Runs HTTP transfers on one worker thread and hands their results back through the game thread's
 * queue. send() keeps the request in live_ and queues a copied HttpTransfer; run() drives it with
 * libcurl's multi interface and passes the outcome through finish() to complete(), which posts
 * deliverCompleted(). Delivery looks the id up in live_, so removing the entry is enough to
 * silence a cancelled request. The mutex covers inbox_, cancelled_, completed_ and the request to
 * quit. live_ is used without it, so sending, cancelling and delivering belong on the game thread.
 */
#include "engine/services/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/scene/Director.h"
#include "engine/services/HttpRequest.h"
#include "engine/services/HttpResponse.h"
#include "engine/base/Log.h"

namespace engine {

/// One transfer as the worker sees it: copies of everything it needs, so the
/// worker never touches a request (reference counts belong to the game thread).
class HttpTransfer {
public:
    uint64_t id = 0;
    std::string url;
    HttpRequest::Type type = HttpRequest::Type::GET;
    std::vector<char> body;
    std::vector<std::string> headers;
    long connectTimeoutMs = 0;
    long transferTimeoutMs = 0;
    size_t maxBytes = 0;

    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::vector<char> received;
    std::vector<char> receivedHeader;
    bool tooBig = false;
    char errorText[CURL_ERROR_SIZE] = {};

    ~HttpTransfer() {
        // The easy handle refers to the header list, so it is cleaned up first. It must already be
        // out of the multi handle, which run() sees to before it destroys a transfer.
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
    }
};

namespace {

std::shared_ptr<HttpClient>& instanceSlot() {
    static std::shared_ptr<HttpClient> instance;
    return instance;
}

/// The scheme of a URL, lower-cased, or "" when it has none.
std::string schemeOf(const std::string& url) {
    size_t colon = url.find("://");
    if (colon == std::string::npos || colon == 0) return {};
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<HttpTransfer*>(user);
    size_t n = size * count;
    // With maxBytes 1000 and 900 bytes held, a chunk of 200 is refused whole, while one of 100
    // still fits. The flag lets finish() tell this abort from other write errors.
    if (t->received.size() + n > t->maxBytes) {
        t->tooBig = true;
        return 0;  // aborts the transfer
    }
    t->received.insert(t->received.end(), data, data + n);
    return n;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<HttpTransfer*>(user);
    size_t n = size * count;
    // Header lines of every hop of a redirect add up; keep them bounded too.
    if (t->receivedHeader.size() + n <= 64u * 1024u) t->receivedHeader.insert(t->receivedHeader.end(), data, data + n);
    // Answers n even when the line was dropped, since a smaller count would make libcurl abort the
    // transfer. Past 65,536 bytes headers are lost, but the body still arrives.
    return n;
}

bool setUp(HttpTransfer& t) {
    t.easy = curl_easy_init();
    if (!t.easy) return false;
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
    // Keeps libcurl from using signals for its timeouts, which would be unsafe in a program with
    // several threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // Outside input must not reach files, other protocols or other schemes through a redirect.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to match the host name; the line above checks the
    // certificate chain.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, t.connectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, t.transferTimeoutMs);
    // Stops a transfer early when the server announces a length that is too large. onBody() covers
    // bodies whose length is not known beforehand.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.maxBytes));
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
    // libcurl keeps this address, as it does those of the buffers above, so a transfer must not
    // move while its handle exists. That is why transfers are passed around by unique_ptr. run()
    // reads the pointer back when the transfer is done.
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    for (const auto& h : t.headers) t.headerList = curl_slist_append(t.headerList, h.c_str());
    if (t.headerList) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);
    switch (t.type) {
        case HttpRequest::Type::POST:
            // The size is given explicitly because the body may contain zero bytes. libcurl does
            // not copy POSTFIELDS, so t.body has to stay unchanged until the transfer ends.
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(t.body.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.body.data());
            break;
        case HttpRequest::Type::PUT:
            // This changes only the method word; the POSTFIELDS options are what send the body.
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT");
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(t.body.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.body.data());
            break;
        case HttpRequest::Type::DELETE: curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "DELETE"); break;
        default: curl_easy_setopt(e, CURLOPT_HTTPGET, 1L); break;
    }
    return true;
}

HttpClient::Result finish(HttpTransfer& t, CURLcode code) {
    HttpClient::Result r;
    r.id = t.id;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    r.code = status;
    r.header = std::move(t.receivedHeader);
    // Size comes first because an abort by onBody() also arrives as a failed code, with a less
    // useful message. Here and in the next branch the received bytes are not passed on.
    if (t.tooBig || code == CURLE_FILESIZE_EXCEEDED) {
        r.error = "response body larger than " + std::to_string(t.maxBytes) + " bytes";
    } else if (code != CURLE_OK) {
        r.error = t.errorText[0] ? t.errorText : curl_easy_strerror(code);
    } else if (status < 200 || status > 299) {
        r.error = "HTTP status " + std::to_string(status);
        // A 404 counts as failed but still carries its body, so the callback can read the server's
        // explanation. Any status from 200 to 299 succeeds.
        r.body = std::move(t.received);
    } else {
        r.succeed = true;
        r.body = std::move(t.received);
    }
    return r;
}

}  // namespace

// --- life ------------------------------------------------------------------------------

HttpClient* HttpClient::getInstance() {
    auto& slot = instanceSlot();
    if (!slot) {
        slot.reset(new HttpClient());
        // complete() takes its weak reference from self_. The constructor cannot set it, as no
        // shared_ptr owns the object yet.
        slot->self_ = slot;
    }
    return slot.get();
}

void HttpClient::destroyInstance() {
    auto& slot = instanceSlot();
    if (!slot) return;
    // Emptying the slot first means a getInstance() call made during the shutdown below creates a
    // new client instead of returning this one.
    std::shared_ptr<HttpClient> dying = std::move(slot);
    dying->stopWorker();
    dying->shutDown_ = true;
    // The entries move to a local map so that nothing a release sets off can disturb the loop.
    // shutDown_ is already set, which makes send() ignore new requests and a running delivery
    // stop.
    auto live = std::move(dying->live_);
    dying->live_.clear();
    for (auto& [id, request] : live) request->release();
    // A delivery running right now keeps its own reference; the client goes when it returns.
}

HttpClient::HttpClient() {
    // Being static, the set-up runs once per process; a client created after destroyInstance()
    // reuses the result.
    static const CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (init != CURLE_OK) log("HttpClient: network set-up failed: %s", curl_easy_strerror(init));
}

HttpClient::~HttpClient() {
    stopWorker();
    for (auto& [id, request] : live_) request->release();
}

int HttpClient::getTimeoutForConnect() const {
    // Whole seconds, rounded toward zero: 1500 ms reads back as 1.
    return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(connectTimeout_).count());
}

int HttpClient::getTimeoutForRead() const {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(transferTimeout_).count());
}

void HttpClient::startWorker() {
    if (worker_.joinable()) return;
    multi_ = curl_multi_init();
    if (!multi_) {
        log("HttpClient: cannot start the network worker");
        return;
    }
    // Has to be cleared before the thread starts, or a worker restarted after a stop would quit at
    // once.
    quit_ = false;
    worker_ = std::thread([this] { run(); });
}

void HttpClient::stopWorker() {
    if (!worker_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    // Cuts short the worker's wait, which can otherwise last a second. The multi handle may be
    // freed only after the join, because run() uses it to the end.
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    worker_.join();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
    multi_ = nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    inbox_.clear();
    cancelled_.clear();
    completed_.clear();
}

// --- game thread -----------------------------------------------------------------------

void HttpClient::send(HttpRequest* request) {
    if (!request || shutDown_) return;
    // This reference is given back exactly once, by delivery, cancelling or shutdown, whichever
    // takes the entry out of live_. Sending the same request twice makes two ids and two
    // references.
    request->retain();
    uint64_t id = nextId_++;
    live_[id] = request;

    const std::string& url = request->getUrl();
    std::string scheme = schemeOf(url);
    if (scheme != "http" && scheme != "https") {
        log("HttpClient: refused a URL that is not http or https (scheme \"%s\")", scheme.c_str());
        Result r;
        r.id = id;
        r.error = "URL scheme not allowed: \"" + scheme + "\" (only http and https)";
        complete(std::move(r));
        return;
    }

    auto t = std::make_unique<HttpTransfer>();
    t->id = id;
    t->url = url;
    t->type = request->getRequestType();
    t->body = request->getRequestData();
    t->headers = request->getHeaders();
    // At least 1, because libcurl does not read 0 as an immediate timeout: it means the default
    // connect limit here and no limit at all on the next line.
    t->connectTimeoutMs = static_cast<long>(std::max<int64_t>(1, connectTimeout_.count()));
    t->transferTimeoutMs = static_cast<long>(std::max<int64_t>(1, transferTimeout_.count()));
    t->maxBytes = maxResponseSize_;
    startWorker();
    if (!multi_) {
        Result r;
        r.id = id;
        r.error = "network worker not running";
        complete(std::move(r));
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        inbox_.push_back(std::move(t));
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void HttpClient::cancel(HttpRequest* request) {
    // The ids are collected first because cancelIds() erases from live_, which would break this
    // loop.
    std::vector<uint64_t> ids;
    for (const auto& [id, r] : live_)
        if (r == request) ids.push_back(id);
    cancelIds(ids);
}

void HttpClient::cancelAllForTag(const std::string& tag) {
    std::vector<uint64_t> ids;
    for (const auto& [id, r] : live_)
        if (tag == r->getTag()) ids.push_back(id);
    cancelIds(ids);
}

void HttpClient::cancelAllForOwner(const void* owner) {
    // Without this, a null owner would match every request that has none.
    if (!owner) return;
    std::vector<uint64_t> ids;
    for (const auto& [id, r] : live_)
        if (r->getOwner() == owner) ids.push_back(id);
    cancelIds(ids);
}

void HttpClient::cancelAll() {
    std::vector<uint64_t> ids;
    for (const auto& [id, r] : live_) ids.push_back(id);
    cancelIds(ids);
}

void HttpClient::cancelIds(const std::vector<uint64_t>& ids) {
    if (ids.empty()) return;
    for (uint64_t id : ids) {
        auto it = live_.find(id);
        if (it == live_.end()) continue;
        HttpRequest* request = it->second;
        live_.erase(it);
        request->release();
    }
    // A result already queued for delivery is dropped there: its id is no longer live.
    if (!multi_) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        cancelled_.insert(cancelled_.end(), ids.begin(), ids.end());
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void HttpClient::complete(Result result) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        completed_.push_back(std::move(result));
    }
    // One delivery call per result; each takes everything finished so far, so a call
    // dropped by a director reset is made up for by the next one.
    std::weak_ptr<HttpClient> weak = self_;
    Director::getInstance()->getGameThreadQueue()->post([weak] {
        // The client may be gone by the time this runs. Holding it locked keeps it alive through
        // the delivery, even if a callback destroys the instance.
        if (auto client = weak.lock()) client->deliverCompleted();
    });
}

void HttpClient::deliverCompleted() {
    std::deque<Result> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Taking the whole batch out lets callbacks run without the lock. A callback may call
        // send() or cancel(), which lock the same mutex and would deadlock.
        batch.swap(completed_);
    }
    for (auto& r : batch) {
        if (shutDown_) return;  // a closure destroyed the client
        auto it = live_.find(r.id);
        if (it == live_.end()) continue;  // cancelled
        HttpRequest* request = it->second;
        // Erased before the callback, so cancelling this request from inside it finds nothing and
        // cannot release it a second time. The reference is kept until after the call.
        live_.erase(it);
        auto* response = new HttpResponse(request);
        response->setSucceed(r.succeed);
        response->setResponseCode(r.code);
        response->setResponseData(std::move(r.body));
        response->setResponseHeader(std::move(r.header));
        response->setErrorBuffer(r.error);
        HttpRequest::Callback callback = request->getCallback();
        if (callback) callback(this, response);
        response->release();
        request->release();
    }
}

// --- worker ------------------------------------------------------------------------------

void HttpClient::run() {
    CURLM* multi = static_cast<CURLM*>(multi_);
    std::map<uint64_t, std::unique_ptr<HttpTransfer>> running;
    for (;;) {
        std::deque<std::unique_ptr<HttpTransfer>> incoming;
        std::vector<uint64_t> cancels;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (quit_) break;
            incoming.swap(inbox_);
            cancels.swap(cancelled_);
        }
        for (auto& t : incoming) {
            uint64_t id = t->id;
            // On failure the transfer stays in incoming, and its destructor frees whatever setUp()
            // had made.
            if (!setUp(*t) || curl_multi_add_handle(multi, t->easy) != CURLM_OK) {
                Result r;
                r.id = id;
                r.error = "cannot start the transfer";
                complete(std::move(r));
                continue;
            }
            running[id] = std::move(t);
        }
        // Cancels come after the additions, so a request sent and cancelled before the same pass
        // is already in running and gets removed. Ids that have finished or never reached the
        // worker are skipped.
        for (uint64_t id : cancels) {
            auto it = running.find(id);
            if (it == running.end()) continue;
            curl_multi_remove_handle(multi, it->second->easy);
            running.erase(it);
        }

        int stillRunning = 0;
        curl_multi_perform(multi, &stillRunning);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            HttpTransfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
            // Read before the handle is removed, because removing it invalidates msg.
            CURLcode code = msg->data.result;
            curl_multi_remove_handle(multi, msg->easy_handle);
            if (!t) continue;
            uint64_t id = t->id;
            complete(finish(*t, code));
            // Erasing destroys the transfer and its handle, so finish() must have read them and
            // the id must have been copied by now.
            running.erase(id);
        }
        // Waits for network activity, a wakeup or one second. A wakeup sent before the wait begins
        // still ends it, so work queued during this pass is not left waiting.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // Handles must leave the multi handle before running goes out of scope and cleans them up.
    // These transfers produce no result.
    for (auto& [id, t] : running) curl_multi_remove_handle(multi, t->easy);
}

}  // namespace engine
