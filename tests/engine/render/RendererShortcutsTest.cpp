// The software renderer's shortcuts (opaque copies without blending, one-colour
// sheets as filled rectangles) must give exactly the pixels SDL's blended copy
// gives: every case is drawn both ways over the same busy background and
// compared byte for byte, and the shortcut must have been the one taken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/MediaTestSupport.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

using engine::Color3B;
using engine::Color4B;

// The design size set in SetUp equals the frame size, so one design unit is one pixel and
// positions below can be read as pixels.
constexpr int kW = 160;
constexpr int kH = 120;

// Every channel value comes up somewhere, so blending rounding shows if it differs.
std::vector<uint8_t> busyPixels(int w, int h, bool opaque) {
    // The cast makes the whole product size_t, so it is not computed in int.
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            // The casts keep the low eight bits, so values wrap round: x = 40, y = 0 gives 280,
            // stored as 24. Each channel uses its own formula, which keeps the four from moving
            // together.
            p[0] = static_cast<uint8_t>(x * 7 + y * 3);
            p[1] = static_cast<uint8_t>(x * 13 + y * 29);
            p[2] = static_cast<uint8_t>(x ^ (y * 5));
            p[3] = opaque ? 255 : static_cast<uint8_t>(x * 31 + y * 17);
        }
    return px;
}

struct Sheet {
    // Also becomes the test's name through the suite's name generator, so it must be unique and
    // hold no spaces.
    const char* name;
    Color4B texel;      // the texture's one colour
    int side;           // texture side in pixels
    Color3B tint;
    uint8_t opacity;
    float x, y, scale, rotation;
    Color4B clear;      // the frame's clear colour (transparent: a render texture's picture)
    // Among the rows, an opaque, unturned sheet counts as a fill when it is untinted, or white
    // under a tint. A tint over grey, a turn or a see-through texel makes this false.
    bool filled;        // expected to go the filled-rectangle way
};

constexpr Color3B kNoTint{255, 255, 255};
constexpr Color4B kOpaqueClear{10, 20, 30, 255};
constexpr Color4B kClearClear{0, 0, 0, 0};

// Sizes follow from side times scale: 4 x 45 is 180 and covers the 160 x 120 frame, while 32 x 5
// is 160. The off-pixel sheet spans x 112.5 to 162.5 and y -3.75 to 46.25, so it has fractional
// edges and crosses two borders. Opacities 1 and 254 sit next to the ends of the range, where a
// rounding difference is easiest to miss.
const Sheet kSheets[] = {
    {"DimmingSheetAtHalf", {0, 0, 0, 255}, 160, kNoTint, 128, 80, 60, 1, 0, kOpaqueClear, true},
    {"DimmingSheetNearlyGone", {0, 0, 0, 255}, 160, kNoTint, 1, 80, 60, 1, 0, kOpaqueClear, true},
    {"DimmingSheetNearlyFull", {0, 0, 0, 255}, 160, kNoTint, 254, 80, 60, 1, 0, kOpaqueClear, true},
    {"DimmingSheetFull", {0, 0, 0, 255}, 160, kNoTint, 255, 80, 60, 1, 0, kOpaqueClear, true},
    {"SmallSheetScaledOverTheScreen", {0, 0, 0, 255}, 4, kNoTint, 150, 80, 60, 45, 0, kOpaqueClear, true},
    {"TintedWhiteSheet", {255, 255, 255, 255}, 32, {200, 100, 50}, 90, 80, 60, 5, 0, kOpaqueClear, true},
    {"GreySheetUntinted", {128, 77, 200, 255}, 32, kNoTint, 200, 80, 60, 5, 0, kOpaqueClear, true},
    {"SheetOffPixelAndPartlyOut", {0, 0, 0, 255}, 50, kNoTint, 100, 137.5f, 21.25f, 1, 0, kOpaqueClear, true},
    {"SheetOverATransparentPicture", {0, 0, 0, 255}, 160, kNoTint, 128, 80, 60, 1, 0, kClearClear, true},
    // Not a fill, yet the same pixels as ever.
    {"GreySheetTinted", {128, 77, 200, 255}, 32, {200, 200, 200}, 200, 80, 60, 5, 0, kOpaqueClear, false},
    {"TurnedSheet", {0, 0, 0, 255}, 60, kNoTint, 128, 80, 60, 1, 30, kOpaqueClear, false},
    {"HalfTransparentTexels", {0, 0, 0, 128}, 160, kNoTint, 200, 80, 60, 1, 0, kOpaqueClear, false},
};

class RendererShortcutsTest : public media_test::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        engine::Director::getInstance()->setVisibleSize(engine::Size(kW, kH));
        ASSERT_TRUE(renderer_.createHeadless(kW, kH));
        scene_ = engine::Scene::create();
        // Holds the scene for the whole test, across every pool drain; TearDown gives this
        // reference back.
        scene_->retain();
    }
    void TearDown() override {
        scene_->release();
        renderer_.detach();
        TempFolderTest::TearDown();
    }
    // Children added later are drawn over earlier ones, so the order of calls in a test is the
    // order of the layers.
    engine::Sprite* add(std::vector<uint8_t> px, int w, int h, float x, float y) {
        auto* s = engine::Sprite::createWithTexture(media_test::textureOf(px, w, h));
        s->setPosition(x, y);
        scene_->addChild(s);
        return s;
    }
    /// The frame both ways: shortcuts on (returned first) and off.
    std::pair<std::vector<uint8_t>, std::vector<uint8_t>> bothWays() {
        std::vector<uint8_t> frames[2];
        // The first pass draws with the shortcuts, the second draws the same scene without them.
        // The setting is left off afterwards, which does no harm because each call sets it again
        // before drawing.
        for (int off = 0; off < 2; ++off) {
            renderer_.setCopyShortcuts(off == 0);
            if (off == 0) renderer_.resetStats();
            renderer_.drawFrame(scene_);
            // Taken before the second pass draws, so the counts describe the shortcut frame alone.
            if (off == 0) shortcutStats_ = renderer_.getStats();
            engine::Image img;
            EXPECT_TRUE(renderer_.readPixels(img));
            frames[off] = img.getData();
        }
        return {frames[0], frames[1]};
    }
    static size_t differingBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        // A size mismatch counts as one difference, so frames of unequal length can never compare
        // as equal even when the shorter one matches the start of the longer.
        size_t n = a.size() == b.size() ? 0 : 1;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) n += a[i] != b[i];
        return n;
    }

    engine::Renderer renderer_;
    engine::Scene* scene_ = nullptr;
    engine::Renderer::Stats shortcutStats_;
};

class RendererSheetTest : public RendererShortcutsTest, public testing::WithParamInterface<Sheet> {};

TEST_P(RendererSheetTest, ASheetOverABusyFrameGivesTheBlendedPixels) {
    const Sheet& c = GetParam();
    renderer_.setClearColor(c.clear);
    // Covers x 10 to 130 and y 10 to 100, so the clear colour still shows around it and the sheet
    // is tested over that too.
    add(busyPixels(120, 90, true), 120, 90, 70, 55);   // opaque: a plain copy
    add(busyPixels(64, 64, false), 64, 64, 100, 70);   // see-through: blended
    auto* sheet = add(media_test::solidPixels(c.side, c.side, c.texel), c.side, c.side, c.x, c.y);
    sheet->setColor(c.tint);
    sheet->setOpacity(c.opacity);
    sheet->setScale(c.scale);
    sheet->setRotation(c.rotation);

    auto [fast, blended] = bothWays();
    EXPECT_EQ(differingBytes(fast, blended), 0u);
    // Without this count the pixel comparison could pass simply because both frames were blended.
    EXPECT_EQ(shortcutStats_.filledRects, c.filled ? 1u : 0u);
    // The see-through sprite and the sheet must not be counted here, whichever way the sheet
    // itself is drawn.
    EXPECT_EQ(shortcutStats_.plainCopies, 1u) << "the opaque background";
}

INSTANTIATE_TEST_SUITE_P(Sheets, RendererSheetTest, testing::ValuesIn(kSheets),
                         [](const testing::TestParamInfo<Sheet>& info) { return std::string(info.param.name); });

TEST_F(RendererShortcutsTest, OnlyAnOpaqueUprightCopyAtFullOpacitySkipsBlending) {
    renderer_.setClearColor(kOpaqueClear);
    // Fills the frame and is itself a plain copy, so every case starts from a count of one.
    add(busyPixels(kW, kH, true), kW, kH, kW / 2.0f, kH / 2.0f);
    struct Case {
        const char* name;
        bool opaque;
        uint8_t opacity;
        float rotation;
        bool flipped;
        bool plain;
    };
    const Case cases[] = {
        {"opaque upright", true, 255, 0, false, true},
        {"opaque at partial opacity", true, 200, 0, false, false},
        {"opaque turned", true, 255, 20, false, false},
        {"opaque mirrored", true, 255, 0, true, false},
        {"see-through upright", false, 255, 0, false, false},
    };
    for (const Case& k : cases) {
        // With a width of 50 the x edges fall on 36.5 and 86.5, so both ways of drawing must also
        // round half pixels alike.
        auto* s = add(busyPixels(50, 40, k.opaque), 50, 40, 61.5f, 47.0f);
        s->setOpacity(k.opacity);
        s->setRotation(k.rotation);
        s->setFlippedX(k.flipped);
        auto [fast, blended] = bothWays();
        EXPECT_EQ(differingBytes(fast, blended), 0u) << k.name;
        // Two means background and sprite were both copied plainly; one means the sprite was
        // blended.
        EXPECT_EQ(shortcutStats_.plainCopies, k.plain ? 2u : 1u) << k.name;
        // Leaves the background alone in the scene, so the next case's count is not raised by this
        // sprite.
        s->removeFromParent();
    }
}

TEST_F(RendererShortcutsTest, ATextureThatStopsBeingOneColourIsCopiedAgain) {
    renderer_.setClearColor(kOpaqueClear);
    auto* sheet = add(media_test::solidPixels(kW, kH, {0, 0, 0, 255}), kW, kH, kW / 2.0f, kH / 2.0f);
    sheet->setOpacity(128);
    // Drawing once while the sheet is black lets the renderer settle on a fill, so a conclusion
    // kept from this frame would show up below.
    auto [before, beforeBlended] = bothWays();
    EXPECT_EQ(shortcutStats_.filledRects, 1u);

    const std::vector<uint8_t> busy = busyPixels(kW, kH, true);
    // Same size as before, so only the contents of the texture change.
    sheet->getTexture()->mutablePixels() = busy;
    auto [after, afterBlended] = bothWays();
    EXPECT_EQ(shortcutStats_.filledRects, 0u);
    EXPECT_EQ(differingBytes(after, afterBlended), 0u);
    // The two later frames would also match each other if both still showed the old black sheet;
    // comparing with the first frame rules that out.
    EXPECT_NE(differingBytes(after, before), 0u) << "the new pixels never reached the screen";
}

}  // namespace
