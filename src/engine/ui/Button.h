// Button: an image button. While pressed it shows its pressed image (the normal
// one when it has none) and grows by (1 + zoom scale); a release inside it
// clicks. Inside a scroll view a tap clicks, while a drag scrolls the view and
// lets go of the button without a click.
#pragma once
#include <functional>
#include <string>

#include "engine/ui/Widget.h"

namespace engine {

class Sprite;

class Button : public Widget {
public:
    using ClickCallback = std::function<void(Ref* sender)>;

    /// An empty pressedImage means none. A missing file shows the placeholder.
    static Button* create(const std::string& normalImage, const std::string& pressedImage = "");
    ~Button() override;
    bool init() override;

    /// Replaces both images (empty pressed: none); the button takes the normal image's size.
    void loadTextures(const std::string& normalImage, const std::string& pressedImage);
    void loadTextureNormal(const std::string& normalImage);
    void loadTexturePressed(const std::string& pressedImage);
    /// The sprites drawn for each state (children of the button); the pressed one may be null.
    Sprite* getNormalRenderer() const { return normal_; }
    Sprite* getPressedRenderer() const { return pressed_; }

    /// Extra scale while pressed, as a fraction (0.1: 10 % larger). Default 0.1.
    void setZoomScale(float zoom) { zoomScale_ = zoom; }
    float getZoomScale() const { return zoomScale_; }
    /// Whether pressing zooms at all. Default on.
    void setPressedActionEnabled(bool on) { pressedActionEnabled_ = on; }
    bool isPressedActionEnabled() const { return pressedActionEnabled_; }

    /// The call-back of a click, with the button as sender (replaces any earlier one).
    void addClickEventListener(ClickCallback callback) { click_ = std::move(callback); }
    /// True while the finger holds the button down (pressed look shown).
    bool isHighlighted() const { return highlighted_; }

    void abandonPress() override;
    const char* className() const override { return "Button"; }

protected:
    Button() = default;
    bool touchBegan(Touch* touch) override;
    void touchMoved(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void touchCancelled(Touch* touch) override;
    void dropTouch() override;

private:
    void setImage(Sprite*& slot, const std::string& fileName);
    void setHighlighted(bool on);
    void endTouch(Touch* touch, bool cancelled);

    Sprite* normal_ = nullptr;
    Sprite* pressed_ = nullptr;
    ClickCallback click_;
    float zoomScale_ = 0.1f;
    bool pressedActionEnabled_ = true;
    Touch* trackedTouch_ = nullptr;
    ScrollView* forwardTo_ = nullptr;  // retained while the touch is shared with it
    bool armed_ = false;               // a release inside still clicks
    bool highlighted_ = false;
    bool zoomed_ = false;
    float restScaleX_ = 1.0f;
    float restScaleY_ = 1.0f;
};

}  // namespace engine
