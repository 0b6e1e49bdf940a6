/*
 * Takes promotions from web request to texture in separate steps that the caller chains. Both
 * request functions go through send(), which files the request under its owner so that cancelFor()
 * can find it, and the handler later gets the response. Ask succeeded() first: writeFeedFile() and
 * textureFromBody() use the response without a null check.
 */
#include "popups/PromotionDownload.h"

#include <cstdint>
#include <vector>

#include "app/AppSettings.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/services/FileUtils.h"
#include "engine/services/HttpClient.h"
#include "engine/services/HttpRequest.h"
#include "engine/services/HttpResponse.h"

namespace {

void send(const void* owner, const std::string& url, const std::string& tag, PromotionDownload::Handler handler) {
    auto* request = new engine::HttpRequest();
    request->setUrl(url);
    request->setRequestType(engine::HttpRequest::Type::GET);
    if (!tag.empty()) request->setTag(tag);
    request->setOwner(owner);
    // The handler is moved into the closure, so it lives as long as the request's callback and
    // needs nothing from this call's stack.
    request->setResponseCallback(
        [handler = std::move(handler)](engine::HttpClient*, engine::HttpResponse* response) { handler(response); });
    engine::HttpClient::getInstance()->send(request);
    request->release();  // the client holds it until it completes
}

}  // namespace

void PromotionDownload::requestFeed(const void* owner, const char* path, const std::string& tag, Handler handler) {
    send(owner, AppSettings::webServiceUrl(path), tag, std::move(handler));
}

void PromotionDownload::requestImage(const void* owner, const std::string& url, Handler handler) {
    engine::log("%s", url.c_str());
    send(owner, url, "", std::move(handler));
}

void PromotionDownload::cancelFor(const void* owner) { engine::HttpClient::getInstance()->cancelAllForOwner(owner); }

bool PromotionDownload::succeeded(engine::HttpResponse* response) {
    // A null response counts as a failure and is logged with code 0 and an empty error text.
    if (response && response->isSucceed()) return true;
    engine::log("onHttpRequestCompleted - Response code: %lu",
                static_cast<unsigned long>(response ? response->getResponseCode() : 0));
    engine::log("onHttpRequestCompleted - Response failed");
    engine::log("onHttpRequestCompleted - Error buffer: %s", response ? response->getErrorBuffer() : "");
    return false;
}

std::string PromotionDownload::writeFeedFile(engine::HttpResponse* response, const char* name, bool logPath) {
    auto& files = engine::FileUtils::getInstance();
    // The name is joined on with no separator, so the writable path has to end in one.
    // readFeedFile() builds the same path, and the two must stay in step.
    const std::string path = files.getWritablePath() + name;
    if (logPath) engine::log("Path= %s", path.c_str());
    const std::vector<char>& body = *response->getResponseData();
    // The path is returned whether or not the write worked, so a caller can't tell a failed write
    // from the result.
    if (!files.writeDataToFile(std::vector<uint8_t>(body.begin(), body.end()), path))
        engine::log("Promotion feed %s could not be written; reading what it held", name);
    return path;
}

std::string PromotionDownload::readFeedFile(const char* name) {
    auto& files = engine::FileUtils::getInstance();
    return files.getStringFromFile(files.getWritablePath() + name);
}

engine::Texture2D* PromotionDownload::textureFromBody(engine::HttpResponse* response) {
    const std::vector<char>& body = *response->getResponseData();
    engine::Image image;
    // The side limit goes to the decoder along with the bytes, so an oversized picture is refused
    // here, before any texture is made.
    if (!image.initWithImageData(reinterpret_cast<const uint8_t*>(body.data()), body.size(), kMaxImageSide)) {
        engine::log("Promotion picture refused (%zu bytes from %s)", body.size(),
                    response->getHttpRequest()->getUrl().c_str());
        return nullptr;
    }
    return engine::Texture2D::createWithImage(image);
}

engine::Texture2D* PromotionDownload::textureFromWritableFile(const std::string& name) {
    auto& files = engine::FileUtils::getInstance();
    engine::Image image;
    // Unlike textureFromBody(), this passes no side limit and logs nothing on failure.
    if (!image.initWithImageFile(files.getWritablePath() + name)) return nullptr;
    return engine::Texture2D::createWithImage(image);
}

// The slot owns one reference. A new texture is autoreleased, so without the retain the slot would
// point to a freed object once the pool drains. Passing the texture already held changes nothing,
// and passing null empties the slot.
void PromotionDownload::keepTexture(engine::Texture2D*& slot, engine::Texture2D* texture) {
    if (slot == texture) return;
    if (texture) texture->retain();
    if (slot) slot->release();
    slot = texture;
}
