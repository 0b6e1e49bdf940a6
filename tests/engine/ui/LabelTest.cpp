/*
 * Checks a Label through what it renders: its content size, its texture's pixels and whether it
 * fell back to another font. The size tests compare labels with each other instead of with fixed
 * numbers, so they do not depend on exact font metrics. The font tests use the fixture's asset
 * folder and its count of log lines.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/MediaTestSupport.h"
#include "engine/ui/Label.h"
#include "engine/render/Texture2D.h"

using engine::Label;

namespace {

class LabelTest : public media_test::TempFolderTest {};

TEST_F(LabelTest, ContentSizeFollowsTheText) {
    Label* label = Label::createWithTTF("Hello", "Arial_Rounded_MT_Bold.ttf", 18);
    ASSERT_NE(label, nullptr);
    engine::Size one = label->getContentSize();
    EXPECT_GT(one.width, 20.0f);
    EXPECT_GT(one.height, 10.0f);
    EXPECT_EQ(label->getAnchorPoint(), engine::Vec2::ANCHOR_MIDDLE);

    label->setString("Hello Hello");
    // Two words and a space should be at least about twice as wide; 1.8 leaves some slack. The
    // height must not change, as it is still one line.
    EXPECT_GT(label->getContentSize().width, one.width * 1.8f);
    EXPECT_FLOAT_EQ(label->getContentSize().height, one.height);
    EXPECT_EQ(label->getString(), "Hello Hello");

    label->setString("Hello\nHello");
    EXPECT_GT(label->getContentSize().height, one.height * 1.8f);

    label->setString("");
    EXPECT_EQ(label->getContentSize(), engine::Size::ZERO);
    EXPECT_EQ(label->getTexture(), nullptr);

    Label* big = Label::createWithTTF("Hello", "Arial_Rounded_MT_Bold.ttf", 36);
    EXPECT_GT(big->getContentSize().height, one.height * 1.6f);
}

TEST_F(LabelTest, MissingFontFallsBackWithOneLogLine) {
    Label* a = Label::createWithTTF("A", "no_such_font_for_labels.ttf", 18);
    // A different size on purpose: the same missing font must be logged once in all, not once per
    // label or size.
    Label* b = Label::createWithTTF("B", "no_such_font_for_labels.ttf", 24);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(a->isUsingFallbackFont());
    EXPECT_GT(a->getContentSize().width, 0.0f);
    EXPECT_EQ(logCount("no_such_font_for_labels.ttf"), 1);
}

TEST_F(LabelTest, FontIsFoundInTheAssetFolder) {
    // A copy of the fallback font under another name is a font file that surely loads, and the
    // flag must still be false because it was found by the name asked for.
    std::filesystem::copy_file(Label::kFallbackFont, assets_ + "Rounded.ttf");
    Label* label = Label::createWithTTF("Hi", "Rounded.ttf", 18);
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->isUsingFallbackFont());
    EXPECT_EQ(logCount("Rounded.ttf"), 0);
}

TEST_F(LabelTest, GlyphsAreWhiteOnTransparentSoColoursTintThem) {
    Label* label = Label::createWithTTF("I", "x.ttf", 30);
    label->setTextColor({0, 0, 0, 255});
    const auto& px = label->getTexture()->getPixels();
    int opaque = 0, transparent = 0;
    // Four bytes per pixel with alpha last. Solid pixels must stay 255 although the text colour is
    // black, so the colour is not baked into the texture. Half-transparent edge pixels count in
    // neither total.
    for (size_t i = 0; i < px.size(); i += 4) {
        if (px[i + 3] == 255) {
            ++opaque;
            EXPECT_EQ(px[i], 255);
        }
        if (px[i + 3] == 0) ++transparent;
    }
    EXPECT_GT(opaque, 10);
    EXPECT_GT(transparent, 10);
    EXPECT_EQ(label->getTextColor(), (engine::Color4B{0, 0, 0, 255}));
}

}  // namespace
