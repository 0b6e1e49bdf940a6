// PromotionDownload: the steps the title screen, the web poster and the
// more-games grid share to fetch their promotions: a feed request to the web
// service, the failure log lines, the feed written into the writable folder and
// read back, and picture downloads turned into textures.
//
// Every request names its owner (the screen or pop-up whose closure it holds);
// an owner that leaves the scene calls cancelFor(this), after which none of its
// closures runs, so a late response never reaches a freed object.
// Game thread only.
#pragma once
#include <functional>
#include <string>

namespace engine {
class HttpResponse;
class Texture2D;
}  // namespace engine

class PromotionDownload {
public:
    using Handler = std::function<void(engine::HttpResponse*)>;

    /// Largest width or height of a downloaded picture, in pixels: more than any
    /// poster or icon needs, and small enough that decoding it stays cheap.
    static constexpr int kMaxImageSide = 2048;

    /// GET of a feed path on the web service host; tag may be empty.
    static void requestFeed(const void* owner, const char* path, const std::string& tag, Handler handler);
    /// GET of a picture URL taken from a feed (logged as it is).
    static void requestImage(const void* owner, const std::string& url, Handler handler);
    /// Drops every request of owner still under way; none of their closures will run.
    static void cancelFor(const void* owner);

    /// True for a successful response; otherwise logs the three failure lines and returns false.
    static bool succeeded(engine::HttpResponse* response);
    /// Writes the body over the feed file of that name in the writable folder and returns
    /// the file's full path (logged as "Path= %s" when logPath). A failed write leaves the
    /// file as it was, and the parse that follows reads that.
    static std::string writeFeedFile(engine::HttpResponse* response, const char* name, bool logPath);
    /// The feed file of that name from the writable folder; "" when there is none.
    static std::string readFeedFile(const char* name);

    /// A texture (autoreleased) from a downloaded picture; null, with a log line, when
    /// the body is no PNG or JPEG or declares a side larger than kMaxImageSide.
    static engine::Texture2D* textureFromBody(engine::HttpResponse* response);
    /// A texture (autoreleased) from a picture the game wrote into the writable folder,
    /// read afresh (not from the texture cache, which may hold an older copy); null when
    /// it is missing or unreadable.
    static engine::Texture2D* textureFromWritableFile(const std::string& name);
    /// Keeps a texture in a process-wide slot: retains the new one, releases the old.
    static void keepTexture(engine::Texture2D*& slot, engine::Texture2D* texture);
};
