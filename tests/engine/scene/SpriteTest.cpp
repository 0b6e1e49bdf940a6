/*
 * Checks how a sprite takes its size, name and texture from a file or a texture object, and that
 * it gives the texture back. The fixture writes small PNGs into a fresh folder and makes that the
 * only search path, so file names resolve to images of known size. Reference counts and the live
 * object count show who holds a texture at each point.
 */
#include "engine/scene/Sprite.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/services/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "support/TestClock.h"

namespace {

using engine::Rect;
using engine::Size;
using engine::Sprite;
using engine::Texture2D;
using engine::Vec2;

/// A temp folder as the only search path, holding PNGs of known sizes.
class SpriteTest : public testing_support::DirectorTest {
protected:
    void SetUp() override {
        DirectorTest::SetUp();
        // mkdtemp writes the chosen name over the X's, so this must be a writable array.
        char tmpl[] = "/tmp/sprite_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = std::string(tmpl) + "/";
        engine::FileUtils::getInstance().setSearchPaths({root_});
        // The cache outlives a test, and a texture kept under the same name would hide the file
        // written below.
        engine::TextureCache::getInstance().removeAllTextures();
        writePng("wide.png", 40, 10);
        writePng("tall.png", 8, 30);
    }
    void TearDown() override {
        // The director lets go of its nodes first, then the cache drops its textures, and the
        // folder goes last.
        DirectorTest::TearDown();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::FileUtils::getInstance().reset();
        std::error_code ec;
        // With an error code given, a failed removal is not thrown out of the teardown.
        std::filesystem::remove_all(root_, ec);
    }
    void writePng(const std::string& name, int w, int h) {
        // Four bytes a pixel. The cast comes first so that the product is computed in size_t, not
        // int.
        std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 200);
        engine::Image img;
        ASSERT_TRUE(img.initWithRawData(px.data(), w, h));
        ASSERT_TRUE(img.saveToFullPath(root_ + name));
    }
    std::string root_;
};

TEST_F(SpriteTest, FileSpriteTakesTheImageSizeAndKeepsTheNameAsGiven) {
    Sprite* s = Sprite::create("wide.png");
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->getTexture(), nullptr);
    EXPECT_EQ(s->getContentSize(), Size(40, 10));
    EXPECT_EQ(s->getTextureRect(), Rect(0, 0, 40, 10));
    EXPECT_EQ(s->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    EXPECT_EQ(s->getFileName(), "wide.png");
    EXPECT_EQ(s->className(), std::string("Sprite"));

    s->setPosition(100, 100);
    s->setTexture("tall.png");
    EXPECT_EQ(s->getContentSize(), Size(8, 30));
    EXPECT_EQ(s->getFileName(), "tall.png");
    // The middle anchor stays at (100, 100), so the corner is at 100 - 8/2 = 96 and 100 - 30/2 =
    // 85.
    EXPECT_EQ(s->getBoundingBox(), Rect(96, 85, 8, 30));  // still about its centre
}

TEST_F(SpriteTest, SameFileSharesOneTexture) {
    Sprite* a = Sprite::create("wide.png");
    Sprite* b = Sprite::create("wide.png");
    EXPECT_EQ(a->getTexture(), b->getTexture());
}

TEST_F(SpriteTest, MissingFileGivesAPlaceholderNotANull) {
    std::vector<std::string> lines;
    engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
    Sprite* s = Sprite::create("nowhere.png");
    // The sink refers to the local list, so it is taken out before an ASSERT can leave the test.
    engine::setLogSink(nullptr);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->getTexture(), nullptr);
    EXPECT_TRUE(s->getTexture()->isPlaceholder());
    EXPECT_GT(s->getContentSize().width, 0.0f);
    EXPECT_EQ(s->getFileName(), "nowhere.png");
    EXPECT_FALSE(lines.empty());
}

TEST_F(SpriteTest, TextureObjectsAndRects) {
    Texture2D* t = Texture2D::createWithSize(64, 32);
    Sprite* s = Sprite::createWithTexture(t);
    EXPECT_EQ(s->getContentSize(), Size(64, 32));
    EXPECT_EQ(t->getReferenceCount(), 2u);  // the pool's and the sprite's
    EXPECT_EQ(s->getFileName(), "");

    // The content size follows the part of the texture that is shown, not the whole texture.
    s->setTextureRect(Rect(16, 0, 16, 8));
    EXPECT_EQ(s->getContentSize(), Size(16, 8));
    // A new texture also drops the old rectangle and shows the whole 5 by 6 image.
    s->setTexture(Texture2D::createWithSize(5, 6));
    EXPECT_EQ(s->getContentSize(), Size(5, 6));
    // No frame has run, so the pool's reference is the one that remains.
    EXPECT_EQ(t->getReferenceCount(), 1u);  // the sprite let go

    Sprite* empty = Sprite::create();
    EXPECT_EQ(empty->getTexture(), nullptr);
    EXPECT_EQ(empty->getContentSize(), Size::ZERO);
    EXPECT_EQ(empty->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
}

TEST_F(SpriteTest, FlipsDoNotChangeTheBox) {
    Sprite* s = Sprite::createWithTexture(Texture2D::createWithSize(20, 10));
    s->setPosition(50, 50);
    Rect box = s->getBoundingBox();
    s->setFlippedX(true);
    s->setFlippedY(true);
    EXPECT_TRUE(s->isFlippedX());
    EXPECT_TRUE(s->isFlippedY());
    EXPECT_EQ(s->getBoundingBox(), box);
    s->setFlippedX(false);
    EXPECT_FALSE(s->isFlippedX());
}

TEST_F(SpriteTest, FreedSpriteReleasesItsTexture) {
    long before = engine::Ref::liveObjectCount();
    Texture2D* t = Texture2D::createWithSize(4, 4);
    t->retain();
    // Only the pool holds this sprite, so the next frame frees it. The texture then loses both the
    // pool's and the sprite's references, leaving the one retained above.
    Sprite::createWithTexture(t);
    testing_support::runFrames(1);
    EXPECT_EQ(t->getReferenceCount(), 1u);
    t->release();
    EXPECT_EQ(engine::Ref::liveObjectCount(), before);
}

}  // namespace
