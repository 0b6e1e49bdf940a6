/*
 * Builds small scenes, draws them offscreen and probes single pixels that lie clearly inside or
 * outside the expected shapes. Most tests add nodes to the fixture's scene, call frame() to draw
 * and read back, and compare through EXPECT_PIXEL; the fade test instead lets the director draw.
 * Probe coordinates run upwards like design space, so a sprite placed at (20, 30) is looked for at
 * (20, 30). Tests that loop over cases empty the shared scene first, since it would otherwise keep
 * the sprites of earlier cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "engine/render/MediaTestSupport.h"
#include "engine/scene/Director.h"
#include "engine/render/Image.h"
#include "engine/ui/Label.h"
#include "engine/scene/Node.h"
#include "engine/ui/ProgressTimer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/TransitionFade.h"
#include "support/TestClock.h"

using engine::Color4B;
using media_test::pixelAt;

namespace {

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
// Also what an uncovered pixel reads as, because these tests leave the renderer's clear colour
// alone.
constexpr Color4B kBlack{0, 0, 0, 255};

// Alpha is not compared. The tolerance takes up blending rounding, and the channel differences are
// computed as int, so a negative one does not wrap.
bool near(Color4B a, Color4B b, int tol = 3) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

std::string str(Color4B c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// The message part is evaluated only on failure, so passing frame() as img draws one frame when
// the check passes and more when it fails. A braced colour must be put in parentheses, or the
// preprocessor splits it at its commas.
#define EXPECT_PIXEL(img, x, y, colour) \
    EXPECT_TRUE(near(pixelAt(img, x, y), colour)) << "at (" << x << "," << y << ") got " << str(pixelAt(img, x, y))

/// A tiny 64x48 world drawn into a 64x48 offscreen frame, once with rectangles as
/// rotated copies (the software path) and once with every quad as triangles (as on a GPU).
class RendererTest : public media_test::TempFolderTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        engine::Director::getInstance()->setVisibleSize(engine::Size(64, 48));
        ASSERT_TRUE(renderer_.createHeadless(64, 48));
        // True selects rectangle copies and false triangles, matching the names given to the suite
        // at the end.
        renderer_.setRectCopies(GetParam());
        scene_ = engine::Scene::create();
        scene_->retain();
    }
    void TearDown() override {
        scene_->release();
        renderer_.detach();
        TempFolderTest::TearDown();
    }
    engine::Sprite* solidSprite(int w, int h, Color4B c) {
        return engine::Sprite::createWithTexture(media_test::textureOf(media_test::solidPixels(w, h, c), w, h));
    }
    /// w x h, left half red, right half green.
    engine::Sprite* leftRightSprite(int w, int h) {
        auto px = media_test::solidPixels(w, h, kRed);
        for (int y = 0; y < h; ++y)
            for (int x = w / 2; x < w; ++x) {
                // Red is cleared here and green set on the next line; blue and alpha already have
                // the right values from the solid fill.
                px[(static_cast<size_t>(y) * w + x) * 4] = 0;
                px[(static_cast<size_t>(y) * w + x) * 4 + 1] = 255;
            }
        return engine::Sprite::createWithTexture(media_test::textureOf(px, w, h));
    }
    /// w x h, top half red, bottom half green.
    engine::Sprite* topBottomSprite(int w, int h) {
        auto px = media_test::solidPixels(w, h, kRed);
        // Texture rows run from the top down, so the rows from h / 2 on are the bottom half,
        // although probes in the frame count upwards.
        for (int y = h / 2; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                px[(static_cast<size_t>(y) * w + x) * 4] = 0;
                px[(static_cast<size_t>(y) * w + x) * 4 + 1] = 255;
            }
        return engine::Sprite::createWithTexture(media_test::textureOf(px, w, h));
    }
    // Reads the frame back right after drawing it, so the image shows the scene as it stands at
    // the call; later changes need another call.
    engine::Image frame() {
        renderer_.drawFrame(scene_);
        engine::Image img;
        EXPECT_TRUE(renderer_.readPixels(img));
        return img;
    }

    engine::Renderer renderer_;
    engine::Scene* scene_ = nullptr;
};

// The sprite spans x 10 to 30 and y 25 to 35. Two probes sit just inside opposite corners and four
// lie two pixels beyond an edge, so a wrong anchor or a shift of a few pixels is caught.
TEST_P(RendererTest, SpriteCoversItsRectangleAroundTheAnchor) {
    auto* s = solidSprite(20, 10, kRed);
    s->setPosition(20, 30);
    scene_->addChild(s);
    auto img = frame();
    EXPECT_PIXEL(img, 20, 30, kRed);
    EXPECT_PIXEL(img, 11, 26, kRed);
    EXPECT_PIXEL(img, 28, 34, kRed);
    EXPECT_PIXEL(img, 8, 30, kBlack);
    EXPECT_PIXEL(img, 32, 30, kBlack);
    EXPECT_PIXEL(img, 20, 23, kBlack);
    EXPECT_PIXEL(img, 20, 37, kBlack);
}

TEST_P(RendererTest, RotationIsClockwiseInDesignSpace) {
    // A 30 x 10 sprite, left half red and right half green, turned about its centre (32, 24):
    // where the red and the green half land, and a point the sprite must not cover.
    struct Case {
        // At 90 degrees the left, red half goes to the top, (32, 34), and green to (32, 14). With
        // flipX red starts on the right and so ends at the bottom, which shows that the flip
        // applies before the turn. The last row checks that -90 acts as 270 and 450 as 90.
        float degrees;
        bool flipX;
        int redX, redY, greenX, greenY, emptyX, emptyY;
    } cases[] = {
        {90, false, 32, 34, 32, 14, 42, 24},  {270, false, 32, 14, 32, 34, 42, 24},
        {180, false, 42, 24, 22, 24, 32, 34}, {90, true, 32, 14, 32, 34, 22, 24},
        {-90, false, 32, 14, 32, 34, 42, 24}, {450, false, 32, 34, 32, 14, 22, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << " degrees, flipX " << c.flipX);
        // Otherwise the sprites of earlier angles would still cover some of the points that must
        // be empty.
        scene_->removeAllChildren();
        auto* s = leftRightSprite(30, 10);
        s->setPosition(32, 24);
        s->setRotation(c.degrees);
        s->setFlippedX(c.flipX);
        scene_->addChild(s);
        auto img = frame();
        EXPECT_PIXEL(img, c.redX, c.redY, kRed);
        EXPECT_PIXEL(img, c.greenX, c.greenY, kGreen);
        EXPECT_PIXEL(img, c.emptyX, c.emptyY, kBlack);
    }
    // Off the quarter turns the sprite is drawn as two triangles: 45 degrees puts red up-left.
    scene_->removeAllChildren();
    auto* s = leftRightSprite(30, 10);
    s->setPosition(32, 24);
    s->setRotation(45);
    scene_->addChild(s);
    auto img = frame();
    // The red end points up and to the left; (-7, +7) is about 9.9 from the centre along the
    // sprite, inside its half length of 15.
    EXPECT_PIXEL(img, 32 - 7, 24 + 7, kRed);
    EXPECT_PIXEL(img, 32 + 7, 24 - 7, kGreen);
    // The same distance across the sprite is well past its half height of 5, so this point stays
    // empty.
    EXPECT_PIXEL(img, 32 + 7, 24 + 7, kBlack);
}

TEST_P(RendererTest, FlipsMirrorTheTexture) {
    struct Case {
        // The third flag picks both the sprite and the axis that is probed: a horizontal flip
        // needs halves side by side, a vertical one needs them stacked.
        bool flipX, flipY, leftRight;
        Color4B first, second;  // left then right, or top then bottom
    } cases[] = {
        {false, false, true, kRed, kGreen}, {true, false, true, kGreen, kRed},
        {false, false, false, kRed, kGreen}, {false, true, false, kGreen, kRed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flipX " << c.flipX << " flipY " << c.flipY);
        scene_->removeAllChildren();
        auto* s = c.leftRight ? leftRightSprite(20, 20) : topBottomSprite(20, 20);
        s->setPosition(32, 24);
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        scene_->addChild(s);
        auto img = frame();
        if (c.leftRight) {
            // The sprite spans x 22 to 42 and y 14 to 34, so the probes fall six pixels either
            // side of the centre, clear of the seam.
            EXPECT_PIXEL(img, 26, 24, c.first);
            EXPECT_PIXEL(img, 38, 24, c.second);
        } else {
            EXPECT_PIXEL(img, 32, 30, c.first);
            EXPECT_PIXEL(img, 32, 18, c.second);
        }
    }
}

// Full red at opacity 128 over black gives 255 x 128 / 255 = 128. A red tint of 128 scales the
// texel by the same factor, so both routes must end at the same colour.
TEST_P(RendererTest, OpacityAndColourBlend) {
    struct Case {
        uint8_t opacity;
        engine::Color3B tint;
        bool cascadeFromParent;
        Color4B want;
    } cases[] = {
        {128, {255, 255, 255}, false, {128, 0, 0, 255}},
        {255, {255, 255, 255}, false, kRed},
        {0, {255, 255, 255}, false, kBlack},
        {255, {128, 255, 255}, false, {128, 0, 0, 255}},
        {128, {255, 255, 255}, true, {128, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "opacity " << int(c.opacity) << " cascade " << c.cascadeFromParent);
        scene_->removeAllChildren();
        auto* s = solidSprite(20, 20, kRed);
        s->setPosition(32, 24);
        s->setColor(c.tint);
        if (c.cascadeFromParent) {
            auto* parent = engine::Node::create();
            // The child's own opacity is never set in this branch, so a half red result can come
            // only from the parent.
            parent->setCascadeOpacityEnabled(true);
            parent->addChild(s);
            parent->setOpacity(c.opacity);
            scene_->addChild(parent);
        } else {
            s->setOpacity(c.opacity);
            scene_->addChild(s);
        }
        auto img = frame();
        EXPECT_PIXEL(img, 32, 24, c.want);
    }
}

// With equal global orders the local order decides, so red at 10 covers green at 0. Raising
// green's global order to 1 must then outweigh that difference of ten.
TEST_P(RendererTest, HigherGlobalZOrderDrawsOverHigherLocalZOrder) {
    auto* low = solidSprite(20, 20, kRed);
    low->setPosition(32, 24);
    auto* high = solidSprite(20, 20, kGreen);
    high->setPosition(32, 24);
    scene_->addChild(high, 0);
    scene_->addChild(low, 10);
    EXPECT_PIXEL(frame(), 32, 24, kRed);
    high->setGlobalZOrder(1);
    EXPECT_PIXEL(frame(), 32, 24, kGreen);
}

TEST_P(RendererTest, HiddenParentHidesItsChildren) {
    auto* parent = engine::Node::create();
    auto* child = solidSprite(20, 20, kRed);
    child->setPosition(32, 24);
    parent->addChild(child);
    scene_->addChild(parent);
    EXPECT_PIXEL(frame(), 32, 24, kRed);
    // Hiding the parent must be enough by itself; the child's own flag is left as it was, and is
    // tried separately once the parent is visible again.
    parent->setVisible(false);
    EXPECT_PIXEL(frame(), 32, 24, kBlack);
    parent->setVisible(true);
    child->setVisible(false);
    EXPECT_PIXEL(frame(), 32, 24, kBlack);
}

TEST_P(RendererTest, ChildUsesItsParentsTransform) {
    auto* parent = engine::Node::create();
    parent->setPosition(10, 10);
    parent->setScale(2.0f);
    auto* child = solidSprite(4, 4, kRed);
    // The parent's scale applies to the child's position as well as its size: 10 + 5 x 2 = 20, and
    // 4 x 2 = 8, so the child spans 16 to 24 both ways.
    child->setPosition(5, 5);  // world (20, 20), 8 x 8
    parent->addChild(child);
    scene_->addChild(parent);
    auto img = frame();
    EXPECT_PIXEL(img, 20, 20, kRed);
    EXPECT_PIXEL(img, 17, 17, kRed);
    EXPECT_PIXEL(img, 23, 23, kRed);
    EXPECT_PIXEL(img, 26, 20, kBlack);
}

TEST_P(RendererTest, SkewedQuadsAreStillFilled) {
    // A turned child under a stretched parent is a rhombus, not a rectangle.
    auto* parent = engine::Node::create();
    parent->setPosition(32, 24);
    // The stretch is applied after the child's turn, which is why the corners stop being square.
    parent->setScale(2.0f, 1.0f);
    auto* child = solidSprite(10, 10, kRed);
    child->setRotation(45);
    parent->addChild(child);
    scene_->addChild(parent);
    auto img = frame();
    EXPECT_PIXEL(img, 32, 24, kRed);
    EXPECT_PIXEL(img, 32 + 11, 24, kRed);   // half a diagonal (7) stretched twice
    EXPECT_PIXEL(img, 32, 24 + 5, kRed);
    EXPECT_PIXEL(img, 32, 24 + 9, kBlack);  // not stretched upwards
    // Inside the shape's bounding box, which reaches about 14 across and 7 up, but outside its
    // slanted edge. Filling the bounding box instead of the quad would turn this point red.
    EXPECT_PIXEL(img, 32 + 9, 24 + 5, kBlack);
}

TEST_P(RendererTest, DesignSpaceStretchesOverALargerOutput) {
    // A second renderer is needed because the fixture's frame is as large as the design space. The
    // visible size stays 64 x 48, so each unit becomes 128 / 64 = 2 pixels.
    engine::Renderer big;
    ASSERT_TRUE(big.createHeadless(128, 96));
    // The test parameter was applied to the fixture's renderer only, so it has to be passed on
    // here as well.
    big.setRectCopies(GetParam());
    auto* s = solidSprite(10, 10, kRed);
    s->setPosition(10, 10);  // design (5..15) -> pixels (10..30)
    scene_->addChild(s);
    big.drawFrame(scene_);
    engine::Image img;
    ASSERT_TRUE(big.readPixels(img));
    // Probes on this frame are in output pixels, not design units.
    EXPECT_PIXEL(img, 12, 12, kRed);
    EXPECT_PIXEL(img, 28, 28, kRed);
    EXPECT_PIXEL(img, 33, 20, kBlack);
}

TEST_P(RendererTest, ScrollViewClipsItsChildren) {
    auto* view = engine::ScrollView::create();
    view->setContentSize(engine::Size(20, 20));
    view->setPosition(10, 10);
    // Centred on world (20, 20), it reaches from -10 to 50 across and 0 to 40 up, well beyond the
    // view's 10 to 30. Every black probe below therefore lies on the child and is black only
    // through clipping.
    auto* inside = solidSprite(60, 40, kRed);
    inside->setPosition(10, 10);
    view->addChild(inside);
    scene_->addChild(view);
    auto img = frame();
    EXPECT_PIXEL(img, 15, 15, kRed);
    EXPECT_PIXEL(img, 28, 28, kRed);
    EXPECT_PIXEL(img, 32, 20, kBlack);
    EXPECT_PIXEL(img, 5, 5, kBlack);
    // The point that was just cut off must turn red, which proves that the child really reaches
    // there.
    view->setClippingEnabled(false);
    EXPECT_PIXEL(frame(), 32, 20, kRed);
}

TEST_P(RendererTest, ProgressBarShowsTheFilledPart) {
    struct Case {
        float percent;
        // The midpoint's x names the edge the fill grows from, 0 for left and 1 for right. A rate
        // of (1, 0) lets the percentage change the width and leaves the height full.
        engine::Vec2 midpoint, rate;
        int redX, blackX;  // a column inside and one outside the filled part (y = 24)
    } cases[] = {
        {50, {0, 1}, {1, 0}, 24, 40},   // fills left to right
        {50, {1, 0}, {1, 0}, 40, 24},   // right to left
        {100, {0, 1}, {1, 0}, 46, 60},  // full
        {25, {0, 1}, {1, 0}, 18, 30},   // a quarter of 40 px from x = 12
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.percent << "% midpoint " << c.midpoint.x);
        scene_->removeAllChildren();
        auto* timer = engine::ProgressTimer::create(solidSprite(40, 10, kRed));
        timer->setType(engine::ProgressTimer::Type::BAR);
        timer->setMidpoint(c.midpoint);
        timer->setBarChangeRate(c.rate);
        timer->setPercentage(c.percent);
        timer->setPosition(32, 24);  // x 12..52
        scene_->addChild(timer);
        auto img = frame();
        EXPECT_PIXEL(img, c.redX, 24, kRed);
        EXPECT_PIXEL(img, c.blackX, 24, kBlack);
    }
}

// The sprite spans x 12 to 52 and y 4 to 44, and each probe lies eight pixels from the centre both
// ways, in the middle of a quarter. At 25 percent only the upper right quarter is filled; at 75
// the upper left is the one still missing; at 0 nothing is drawn.
TEST_P(RendererTest, RadialProgressSweepsClockwiseFromTheTop) {
    auto* timer = engine::ProgressTimer::create(solidSprite(40, 40, kRed));
    timer->setType(engine::ProgressTimer::Type::RADIAL);
    timer->setPosition(32, 24);
    timer->setPercentage(25);
    scene_->addChild(timer);
    auto img = frame();
    EXPECT_PIXEL(img, 40, 32, kRed);    // upper right
    EXPECT_PIXEL(img, 40, 16, kBlack);  // lower right
    EXPECT_PIXEL(img, 24, 32, kBlack);  // upper left
    timer->setPercentage(75);
    img = frame();
    EXPECT_PIXEL(img, 40, 16, kRed);
    EXPECT_PIXEL(img, 24, 16, kRed);
    EXPECT_PIXEL(img, 24, 32, kBlack);
    timer->setPercentage(0);
    EXPECT_PIXEL(frame(), 40, 32, kBlack);
}

TEST_P(RendererTest, LabelDrawsItsTextInItsColour) {
    // The test writes no such font file, yet it expects a label and readable glyphs, so a missing
    // font must not leave the text blank.
    auto* label = engine::Label::createWithTTF("HH", "missing-font.ttf", 20);
    ASSERT_NE(label, nullptr);
    label->setTextColor({0, 255, 0, 255});
    label->setPosition(32, 24);
    scene_->addChild(label);
    auto img = frame();
    int green = 0, other = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            Color4B p = pixelAt(img, x, y);
            // Faint edge pixels, with green at 128 or less and little red or blue, count as
            // neither. That keeps smoothed glyph edges from failing the test, while text in
            // another colour lands in the second count.
            if (p.g > 128 && p.r < 40) ++green;
            else if (p.r > 40 || p.b > 40) ++other;
        }
    EXPECT_GT(green, 20);
    EXPECT_EQ(other, 0);
}

TEST_P(RendererTest, FadeTransitionShowsTheSceneOfTheMomentUnderItsColour) {
    auto* director = engine::Director::getInstance();
    // This test never calls drawFrame itself; the frames come from the director, so the renderer
    // has to be installed before the scenes run.
    renderer_.installInDirector();
    auto* out = engine::Scene::create();
    auto* outSprite = solidSprite(64, 48, kRed);
    outSprite->setPosition(32, 24);
    out->addChild(outSprite);
    auto* in = engine::Scene::create();
    auto* inSprite = solidSprite(64, 48, kGreen);
    inSprite->setPosition(32, 24);
    in->addChild(inSprite);

    director->runWithScene(out);
    director->replaceScene(engine::TransitionFade::create(1.0f, in, engine::Color3B::WHITE));
    engine::Image img;
    // At about 60 frames a second, 16 frames are 0.27 s. The cover is full at 0.5 s, so it is now
    // about half opaque.
    testing_support::runFrames(16);  // about a quarter in: the old scene under half the white
    ASSERT_TRUE(renderer_.readPixels(img));
    Color4B p = pixelAt(img, 32, 24);
    // Red and white both have full red, so that channel stays at 255 while the white cover lifts
    // green from 0 to near the middle.
    EXPECT_EQ(p.r, 255);
    EXPECT_GT(p.g, 80);
    EXPECT_LT(p.g, 180);
    // By now 46 frames have run, about 0.77 s, and the cover is fading away: green is full in both
    // the new scene and the white, and red measures what is left of the white.
    testing_support::runFrames(30);  // about three quarters: the new scene, fading in
    ASSERT_TRUE(renderer_.readPixels(img));
    p = pixelAt(img, 32, 24);
    EXPECT_EQ(p.g, 255);
    EXPECT_GT(p.r, 80);
    EXPECT_LT(p.r, 180);
    // The total of 76 frames is past the one-second transition, so no white may remain.
    testing_support::runFrames(30);
    ASSERT_TRUE(renderer_.readPixels(img));
    EXPECT_PIXEL(img, 32, 24, kGreen);
}

TEST_P(RendererTest, ScreenshotIsAPngOfTheFrame) {
    auto* s = solidSprite(20, 10, kRed);
    s->setPosition(20, 30);
    scene_->addChild(s);
    renderer_.drawFrame(scene_);
    std::string path = root_ + "/shot.png";
    ASSERT_TRUE(renderer_.saveScreenshot(path));
    engine::Image back;
    ASSERT_TRUE(back.initWithImageFile(writable_ + "../shot.png") == false);  // names stay checked
    // Makes the bare file name resolve; the picture was written to a folder the loader is now told
    // to search.
    engine::FileUtils::getInstance().addSearchPath(root_);
    ASSERT_TRUE(back.initWithImageFile("shot.png"));
    EXPECT_EQ(back.getWidth(), 64);
    EXPECT_EQ(back.getHeight(), 48);
    // Checks that the saved picture is the right way up: upside down, the sprite would be found
    // around y = 18.
    EXPECT_PIXEL(back, 20, 30, kRed);
    EXPECT_PIXEL(back, 50, 10, kBlack);
    // Any other name is a PNG too; a path that cannot be written is reported.
    ASSERT_TRUE(renderer_.saveScreenshot(root_ + "/frame-0001"));
    // The name has no extension, so loading it back cannot depend on one.
    ASSERT_TRUE(back.initWithImageFile("frame-0001"));
    EXPECT_PIXEL(back, 20, 30, kRed);
    // A folder already holding the target name makes the write fail whatever rights the user
    // running the tests has.
    std::filesystem::create_directories(root_ + "/taken.png");
    EXPECT_FALSE(renderer_.saveScreenshot(root_ + "/taken.png"));
}

TEST_P(RendererTest, TextureChangesReachTheScreen) {
    auto* texture = media_test::textureOf(media_test::solidPixels(8, 8, kRed), 8, 8);
    auto* s = engine::Sprite::createWithTexture(texture);
    s->setPosition(32, 24);
    scene_->addChild(s);
    EXPECT_PIXEL(frame(), 32, 24, kRed);
    // Called after the first frame, when the renderer has already drawn the red pixels. Each call
    // raises the texture's version, so the change can be noticed.
    auto& px = texture->mutablePixels();
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = 0;
        px[i + 2] = 255;
    }
    // The extra parentheses keep the macro from taking the commas between the braces as argument
    // separators.
    EXPECT_PIXEL(frame(), 32, 24, (Color4B{0, 0, 255, 255}));
    // The changed texture must take over its own cache entry instead of adding a second one beside
    // the outdated picture.
    EXPECT_EQ(renderer_.cachedTextureCount(), 1u);
}

TEST_P(RendererTest, ShapesNotFiniteOrFarOutsideNeverReachSdl) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        // The last row's sprite would be 8 x 1e6 = 8 million units wide and would cover the
        // screen, yet it is expected to be dropped: size alone rules a shape out, even when part
        // of it would be visible.
        float x, y, scale;
        bool drawn;
    } cases[] = {
        {"on screen", 32, 24, 1, true},
        {"partly on screen", 0, 0, 1, true},
        {"infinite x", inf, 24, 1, false},
        {"not a number", std::nanf(""), 24, 1, false},
        {"wholly outside", 200, 24, 1, false},
        {"a billion units away", 1e9f, 1e9f, 1, false},
        {"covering the screen from far outside", 32, 24, 1e6f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene_->removeAllChildren();
        auto* s = solidSprite(8, 8, kRed);
        s->setPosition(c.x, c.y);
        s->setScale(c.scale);
        scene_->addChild(s);
        // The counts add up over frames, so without this an earlier case's triangles would make a
        // dropped shape look drawn.
        renderer_.resetStats();
        auto img = frame();
        // The triangle count must be above zero for drawn shapes in both modes, so this check
        // needs no separate branch for rectangle copies.
        EXPECT_EQ(renderer_.getStats().triangles > 0, c.drawn);
        if (c.drawn) {
            // Converting to int happens only for drawn cases, whose positions are small and
            // finite; for infinity or a NaN it would be undefined. The lower bound of 1 moves the
            // probe for the sprite at (0, 0) off the frame's corner, still inside its visible 4 x
            // 4 part.
            EXPECT_PIXEL(img, std::max(1, static_cast<int>(c.x)), std::max(1, static_cast<int>(c.y)), kRed);
        } else {
            EXPECT_PIXEL(img, 32, 24, kBlack);
        }
    }
}

// Runs every test of the fixture twice, so a new test must hold for both ways of drawing.
INSTANTIATE_TEST_SUITE_P(BothQuadPaths, RendererTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("RectCopies") : std::string("Triangles");
                         });

}  // namespace
