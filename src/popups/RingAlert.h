// RingAlert: the web poster, a full-screen picture of another of the maker's
// games laid over the title screen. The banner feed offers five slots; each
// visit shows the current slot ("getPosterTurnIndex") and closing the poster
// moves on to the next one, 5 wrapping to 1. A tap on the poster opens its
// store link. Each slot's poster is rendered once into "webPoster%d.png" and
// shown from there while the feed keeps the same link for the slot.
//
// Modes (AlertIndex, read in set-up): PosterFromFeed on the title screen,
// PosterFromCache for the slot closed last, from its picture alone. Opening:
// set the mode, turn your touches off where needed, add the pop-up at kDepth
// with kTag. Closing writes RingIndex = PopupClosedSignal and AlertIndex = 0;
// a poster from the feed also reports PosterOnScreen / PosterDismissed through
// isWebPosterLoaded.
#pragma once
#include <string>
#include <vector>

#include "engine/base/Vec2.h"
#include "engine/scene/Layer.h"

namespace engine {
class Button;
class Event;
class EventListenerTouchAllAtOnce;
class HttpResponse;
class Ref;
class Sprite;
class Texture2D;
class Touch;
}  // namespace engine

class RingAlert : public engine::Layer {
public:
    static constexpr int kDepth = 102;
    static constexpr int kTag = 102;
    /// The feed's poster slots; the slot number always stays within 1..kSlots.
    static constexpr int kSlots = 5;
    static constexpr const char* kFeedFile = "bannerFile.json";

    /// The pop-up for the mode now in AlertIndex (autoreleased); null when set-up fails.
    static RingAlert* create();
    ~RingAlert() override;

    bool init() override;
    void onExit() override;
    const char* className() const override { return "RingAlert"; }

    /// The current slot: "getPosterTurnIndex", or 1 when the stored value is outside 1..5.
    static int currentSlot();

    // --- the download chain ----------------------------------------------------------------
    void writeFileFromRequest(engine::HttpResponse* response, const char* fileName);
    void loadDataWithRapidJson(engine::HttpResponse* response);
    void getProfilePictureFromServer(const std::string& url);

    /// Renders the shown poster into "webPoster%d.png" of the current slot.
    void generatePosterImage();
    void onwebClose(engine::Ref* sender);
    void onwebCloseDelay();
    /// Enables or disables the pop-up's touch listener.
    void TouchStatus(bool on);

    // --- what the pop-up shows (tests) ---------------------------------------------------------
    int getMode() const { return mode_; }
    engine::Sprite* getPoster() const { return poster_; }
    engine::Button* getCloseButton() const { return close_; }
    engine::Sprite* getDim() const { return dim_; }
    const std::string& getFeedPath() const { return feedPath_; }

protected:
    RingAlert() = default;

private:
    engine::Vec2 design(float x, float y) const { return {x * scaleX, y * scaleY}; }
    bool landscape() const;
    void buildPoster();
    void onFeedResponse(engine::HttpResponse* response);
    void onPictureResponse(engine::HttpResponse* response);
    void showFromCache(int slot);
    void showPoster(engine::Texture2D* texture, bool renderAfterSlide);
    void closeWithoutPoster();
    void openCachedPoster();

    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event);
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event);

    int mode_ = 0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float minScale = 1.0f;
    engine::Size visibleSize;
    engine::Vec2 origin;
    engine::Sprite* poster_ = nullptr;
    engine::Button* close_ = nullptr;
    engine::Sprite* dim_ = nullptr;
    engine::EventListenerTouchAllAtOnce* touchListener_ = nullptr;
    std::string feedPath_;
    bool renderPending_ = false;  ///< a downloaded poster not yet rendered into its file
};
