// MenuItemSprite: a menu item shown by a normal sprite and, while pressed, a
// selected one (the normal sprite stays when there is none). The item takes the
// normal sprite's size; the sprites are its children, laid over its rectangle.
#pragma once
#include "engine/ui/MenuItem.h"

namespace engine {

class Sprite;

class MenuItemSprite : public MenuItem {
public:
    /// selected may be null. The item adopts both sprites as children.
    static MenuItemSprite* create(Sprite* normal, Sprite* selected, Callback callback = nullptr);
    ~MenuItemSprite() override;

    /// Replaces the normal sprite (null leaves it as it is); the item takes its size.
    void setNormalImage(Sprite* image);
    /// Replaces the selected sprite; null removes it.
    void setSelectedImage(Sprite* image);
    Sprite* getNormalImage() const { return normal_; }
    Sprite* getSelectedImage() const { return selected_; }

    void selected() override;
    void unselected() override;

    const char* className() const override { return "MenuItemSprite"; }

protected:
    MenuItemSprite() = default;
    bool initWithSprites(Sprite* normal, Sprite* selected, Callback callback);

private:
    void adopt(Sprite* image);
    void updateImages();

    Sprite* normal_ = nullptr;
    Sprite* selected_ = nullptr;
};

}  // namespace engine
