// MenuItemImage: a sprite menu item made from image file names.
#pragma once
#include <string>

#include "engine/ui/MenuItemSprite.h"

namespace engine {

class MenuItemImage : public MenuItemSprite {
public:
    /// An empty selectedFile means no selected image. A missing file shows the placeholder.
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 Callback callback = nullptr);

    const char* className() const override { return "MenuItemImage"; }

protected:
    MenuItemImage() = default;
};

}  // namespace engine
