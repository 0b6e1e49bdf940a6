/*
 * Draws coloured squares into a RenderTexture and reads them back in three ways: as an Image, as
 * saved files and through its sprite in a rendered scene. The tests share one picture with known
 * colours at known points, drawn between begin and end. Coordinates count from the bottom left,
 * and pixelAt turns them into image rows, which run from the top.
 */
#include <gtest/gtest.h>

#include "engine/render/MediaTestSupport.h"
#include "engine/scene/Director.h"
#include "engine/services/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/scene/Node.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/render/Texture2D.h"

using engine::Color4B;
using engine::RenderTexture;
using media_test::pixelAt;

namespace {

// Solid sprites with hard edges let a test check a single pixel in the middle of a square.
class RenderTextureTest : public media_test::TempFolderTest {
protected:
    engine::Sprite* solidSprite(int w, int h, Color4B c) {
        return engine::Sprite::createWithTexture(media_test::textureOf(media_test::solidPixels(w, h, c), w, h));
    }
    /// A 40 x 30 picture: a red 10 x 10 square around (10, 10) and a green one around (30, 20).
    RenderTexture* drawnPicture() {
        RenderTexture* rt = RenderTexture::create(40, 30);
        auto* red = solidSprite(10, 10, {255, 0, 0, 255});
        red->setPosition(10, 10);
        // The green square sits inside a plain node, so it appears only if visit also draws
        // children.
        auto* parent = engine::Node::create();
        auto* green = solidSprite(10, 10, {0, 255, 0, 255});
        green->setPosition(30, 20);
        parent->addChild(green);
        // Drawing must happen between begin and end. Red covers x and y 5 to 15, green x 25 to 35
        // and y 15 to 25.
        rt->begin();
        rt->visit(red);
        rt->visit(parent);
        rt->end();
        return rt;
    }
};

TEST_F(RenderTextureTest, DrawsVisitedNodesIntoItsTexture) {
    RenderTexture* rt = drawnPicture();
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->getContentSize(), engine::Size(40, 30));
    EXPECT_EQ(rt->getTexture()->getPixelsWide(), 40);
    EXPECT_EQ(rt->getSprite()->getTexture(), rt->getTexture());
    engine::Image img;
    ASSERT_TRUE(rt->newImage(img));
    // The extra parentheses are needed because the macro would otherwise split its arguments at
    // the commas inside the braces.
    EXPECT_EQ(pixelAt(img, 10, 10), (Color4B{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(img, 30, 20), (Color4B{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(img, 30, 5).a, 0);  // untouched: transparent

    // A hidden node draws nothing; a cleared picture starts over.
    auto* hidden = solidSprite(10, 10, {0, 0, 255, 255});
    hidden->setPosition(30, 5);
    hidden->setVisible(false);
    // The hidden square is placed on a spot that was already empty, and the clear must also wipe
    // the red square from the first drawing.
    rt->beginWithClear({0, 0, 0, 0});
    rt->visit(hidden);
    rt->end();
    ASSERT_TRUE(rt->newImage(img));
    EXPECT_EQ(pixelAt(img, 30, 5).a, 0);
    EXPECT_EQ(pixelAt(img, 10, 10).a, 0);
}

TEST_F(RenderTextureTest, SavedPngAndJpegDecodeBackAtItsSize) {
    RenderTexture* rt = drawnPicture();
    ASSERT_TRUE(rt->saveToFile("webPoster1.png", engine::Image::Format::PNG));
    ASSERT_TRUE(rt->saveToFile("RenderedImage.jpg", engine::Image::Format::JPEG));
    auto& fu = engine::FileUtils::getInstance();
    std::string folder = fu.getWritablePath();

    engine::Image png;
    ASSERT_TRUE(png.initWithImageFile(folder + "webPoster1.png"));
    EXPECT_EQ(png.getWidth(), 40);
    EXPECT_EQ(png.getHeight(), 30);
    EXPECT_EQ(pixelAt(png, 10, 10), (Color4B{255, 0, 0, 255}));
    // The transparent background has to survive the PNG file and not be filled in.
    EXPECT_EQ(pixelAt(png, 30, 5).a, 0);

    engine::Image jpg;
    ASSERT_TRUE(jpg.initWithImageFile(folder + "RenderedImage.jpg"));
    EXPECT_EQ(jpg.getWidth(), 40);
    EXPECT_EQ(jpg.getHeight(), 30);
    // JPEG changes colours slightly, so the red is checked by range, and as the format has no
    // alpha the pixel must come back opaque.
    Color4B p = pixelAt(jpg, 10, 10);
    EXPECT_GT(p.r, 200);
    EXPECT_LT(p.g, 60);
    EXPECT_EQ(p.a, 255);
}

TEST_F(RenderTextureTest, SaveFailuresAreReported) {
    RenderTexture* rt = drawnPicture();
    // The format is passed explicitly for these names, so only the path can be at fault: outside
    // the writable folder, absolute, or empty.
    struct Case {
        const char* name;
    } cases[] = {{"../outside.png"}, {"/etc/poster.png"}, {""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        size_t before = logLines_.size();
        EXPECT_FALSE(rt->saveToFile(c.name, engine::Image::Format::PNG));
        EXPECT_GT(logLines_.size(), before);
    }
    // No format is passed here, so the call has only the extension to go by.
    EXPECT_FALSE(rt->saveToFile("poster.bmp"));
    // A folder in the way of the file.
    std::filesystem::create_directories(writable_ + "taken.png");
    EXPECT_FALSE(rt->saveToFile("taken.png"));
    // A side of zero or one that is far too long gives null instead of an unusable object.
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
    EXPECT_EQ(RenderTexture::create(10, 100000), nullptr);
}

TEST_F(RenderTextureTest, ItsSpriteShowsThePictureInAScene) {
    engine::Director::getInstance()->setVisibleSize(engine::Size(64, 48));
    engine::Renderer renderer;
    ASSERT_TRUE(renderer.createHeadless(64, 48));
    auto* scene = engine::Scene::create();
    RenderTexture* rt = drawnPicture();
    rt->setPosition(32, 24);  // picture spans x 12..52, y 9..39
    scene->addChild(rt);
    renderer.drawFrame(scene);
    engine::Image img;
    ASSERT_TRUE(renderer.readPixels(img));
    // The picture's corner lies at (12, 9), so its point (10, 10) lands on (22, 19) and (30, 20)
    // on (42, 29).
    EXPECT_EQ(pixelAt(img, 22, 19), (Color4B{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(img, 42, 29), (Color4B{0, 255, 0, 255}));
    // This is the picture's untouched point (30, 5); being transparent, it shows the opaque black
    // background of the frame.
    EXPECT_EQ(pixelAt(img, 42, 14), (Color4B{0, 0, 0, 255}));
}

}  // namespace
