// Menu: a full-screen layer of menu items. It places itself at (0, 0) with the
// anchor ignored and cascades its opacity to the items.
//
// A touch goes to the top-most item under it that is visible (with every
// ancestor), enabled, in an enabled menu; the item shows its selected image
// while the finger stays on it, and its call-back runs when the finger lifts
// inside it. The menu swallows the touches it claims and follows one at a time.
#pragma once
#include <vector>

#include "engine/scene/Layer.h"
#include "engine/ui/MenuItem.h"

namespace engine {

class EventListenerTouchOneByOne;
class Touch;

class Menu : public Layer {
public:
    /// A menu of the given items (MenuItem pointers), drawn in the order given.
    template <typename... Items>
    static Menu* create(Items*... items) {
        return createWithArray(std::vector<MenuItem*>{items...});
    }
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    ~Menu() override;
    bool init() override;

    /// A disabled menu takes no touch; disabling lets go of a pressed item.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    /// The item under the finger right now, or null.
    MenuItem* getSelectedItem() const { return selectedItem_; }

    void onEnter() override;
    void onExit() override;
    const char* className() const override { return "Menu"; }

protected:
    Menu() = default;
    bool initWithArray(const std::vector<MenuItem*>& items);

private:
    bool touchBegan(Touch* touch);
    void touchMoved(Touch* touch);
    void touchEnded(Touch* touch);
    void touchCancelled(Touch* touch);
    MenuItem* itemAt(const Vec2& worldPoint) const;
    bool isShownWithAncestors() const;
    void letGo();

    EventListenerTouchOneByOne* listener_ = nullptr;
    Touch* trackedTouch_ = nullptr;
    MenuItem* pressedItem_ = nullptr;
    MenuItem* selectedItem_ = nullptr;
    bool enabled_ = true;
};

}  // namespace engine
