/*
 * Renders text through SDL_ttf into a texture that the label owns. initWithTTF picks a font from a
 * cache shared by the labels, then setString stores the text and renderText rebuilds the texture
 * and the content size. The label only borrows its font, which the cache closes at exit.
 */
#include "engine/ui/Label.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "engine/services/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"

namespace engine {
namespace {

constexpr int kMinPointSize = 1;
constexpr int kMaxPointSize = 512;

// Fonts stay open for the whole run (a game uses a handful of font and size
// pairs) and are closed at exit, before TTF_Quit.
class FontCache {
public:
    ~FontCache() {
        for (auto& [key, font] : fonts_) TTF_CloseFont(font);
        fonts_.clear();
        if (ready_) TTF_Quit();
    }
    bool ready() {
        // Initialisation is tried once; after a failure later calls return false without trying or
        // logging again.
        if (!ready_ && !failed_) {
            ready_ = TTF_Init() == 0;
            failed_ = !ready_;
            if (failed_) log("Label: TTF_Init failed: %s", TTF_GetError());
        }
        return ready_;
    }
    TTF_Font* open(const std::string& path, int pointSize) {
        auto key = std::make_pair(path, pointSize);
        if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
        TTF_Font* font = TTF_OpenFont(path.c_str(), pointSize);
        // Only fonts that opened are stored, so a failed path is tried again on the next request.
        if (font) fonts_[key] = font;
        return font;
    }

private:
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    bool ready_ = false;
    bool failed_ = false;
};

FontCache& fontCache() {
    static FontCache cache;
    return cache;
}

}  // namespace

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize) {
    auto* label = new Label();
    if (!label->initWithTTF(text, fontFile, fontSize)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

Label::~Label() {
    if (texture_) texture_->release();
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    fontFile_ = fontFile;
    fontSize_ = fontSize;
    if (!fontCache().ready()) return false;
    // The point size is rounded and then limited: 12.5 opens at 13, 0.3 rounds to 0 and becomes 1,
    // and 600 becomes 512. fontSize_ keeps the value as given.
    int points = std::clamp(static_cast<int>(std::lround(fontSize)), kMinPointSize, kMaxPointSize);

    std::string path = FileUtils::getInstance().fullPathForFilename(fontFile);
    TTF_Font* font = path.empty() ? nullptr : fontCache().open(path, points);
    // Reached both when the file is not found and when it is found but cannot be opened.
    if (!font) {
        static std::set<std::string> reported;
        if (reported.insert(fontFile).second)
            log("Label: font %s not found, using %s", fontFile.c_str(), kFallbackFont);
        font = fontCache().open(kFallbackFont, points);
        usingFallback_ = true;
    }
    if (!font) {
        log("Label: no font could be opened for \"%s\"", text.c_str());
        return false;
    }
    // Must be set before setString, because renderText draws nothing without a font.
    font_ = font;
    setString(text);
    return true;
}

void Label::setString(const std::string& text) {
    // Unchanged text is skipped only if its texture exists or none is needed, so text whose
    // rendering failed is tried again when set again.
    if (text == text_ && (texture_ || text.empty())) return;
    text_ = text;
    renderText();
}

void Label::renderText() {
    auto* font = static_cast<TTF_Font*>(font_);
    Texture2D* made = nullptr;
    if (font && !text_.empty()) {
        const SDL_Color white{255, 255, 255, 255};
        // Wrapping at width 0 splits only at newlines.
        SDL_Surface* glyphs = text_.find('\n') == std::string::npos
                                  ? TTF_RenderUTF8_Blended(font, text_.c_str(), white)
                                  : TTF_RenderUTF8_Blended_Wrapped(font, text_.c_str(), white, 0);
        // Converts to bytes in R, G, B, A order on any platform, four per pixel, as the copy below
        // expects.
        SDL_Surface* rgba = glyphs ? SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        if (rgba) {
            std::vector<uint8_t> pixels(static_cast<size_t>(rgba->w) * rgba->h * 4);
            SDL_LockSurface(rgba);
            // Copied row by row because a surface row may be padded: at width 5 a packed row takes
            // 20 bytes, so row 2 starts at byte 40 in pixels, but at twice the pitch in the
            // surface.
            for (int y = 0; y < rgba->h; ++y)
                std::memcpy(&pixels[static_cast<size_t>(y) * rgba->w * 4],
                            static_cast<uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                            static_cast<size_t>(rgba->w) * 4);
            SDL_UnlockSurface(rgba);
            Image image;
            if (image.initWithRawData(pixels.data(), rgba->w, rgba->h)) made = Texture2D::createWithImage(image);
        } else {
            log("Label: cannot render \"%s\": %s", text_.c_str(), TTF_GetError());
        }
        // SDL_FreeSurface accepts null, so this also serves the failed paths.
        SDL_FreeSurface(rgba);
        SDL_FreeSurface(glyphs);
    }
    // For empty text or a failed rendering made is null, and the label's size becomes zero.
    assignRetained(texture_, made);
    setContentSize(texture_ ? texture_->getContentSize() : Size::ZERO);
}

}  // namespace engine
