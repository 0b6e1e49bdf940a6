/*
 * Loads the sprites by file name and leaves the rest to initWithSprites.
 */
#include "engine/ui/MenuItemImage.h"

#include <new>

#include "engine/scene/Sprite.h"

namespace engine {

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     Callback callback) {
    auto* item = new (std::nothrow) MenuItemImage();
    if (!item) return nullptr;
    Sprite* normal = Sprite::create(normalFile);
    Sprite* selected = selectedFile.empty() ? nullptr : Sprite::create(selectedFile);
    if (!item->initWithSprites(normal, selected, std::move(callback))) {
        // Plain delete is right here, because the item has not yet been handed to autorelease,
        // which would release it later.
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

}  // namespace engine
