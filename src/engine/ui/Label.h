// Label: a line (or lines, split at '\n') of TrueType text.
//
// The font file is found through FileUtils; a missing or unreadable font
// falls back to the system's DejaVu Sans, with one log line per font name.
// The text is rendered into a texture when it changes; the content size is
// that texture's size. The anchor defaults to the centre.
#pragma once
#include <string>

#include "engine/scene/Node.h"

namespace engine {

class Texture2D;

class Label : public Node {
public:
    /// Used when a font file cannot be opened.
    static constexpr const char* kFallbackFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    /// text in UTF-8; fontSize in design units (points); null only when no font at all can be opened.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize);
    ~Label() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    /// The glyph colour (alpha included); the node colour tints on top of it.
    void setTextColor(const Color4B& color) { textColor_ = color; }
    const Color4B& getTextColor() const { return textColor_; }
    const std::string& getFontFile() const { return fontFile_; }
    float getFontSize() const { return fontSize_; }
    /// True when the named font could not be opened and the fallback is used.
    bool isUsingFallbackFont() const { return usingFallback_; }

    /// White glyphs on transparent (the renderer colours them); null for an empty string.
    Texture2D* getTexture() const { return texture_; }

    const char* className() const override { return "Label"; }

protected:
    Label() = default;
    bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize);

private:
    void renderText();

    std::string text_;
    std::string fontFile_;
    float fontSize_ = 12.0f;
    Color4B textColor_;
    bool usingFallback_ = false;
    void* font_ = nullptr;  // TTF_Font, shared through the font cache in Label.cpp
    Texture2D* texture_ = nullptr;
};

}  // namespace engine
