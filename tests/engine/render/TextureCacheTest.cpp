/*
 * Checks how the texture cache finds, replaces and drops pictures. The tests write files into the
 * fixture's asset folder, request them from the one shared cache, and compare the returned
 * pointers and entry counts, so they rely on starting with an empty cache. Textures that cannot be
 * loaded come back as placeholders, which later requests may replace. Draining the autorelease
 * pool matters before a purge, because references still waiting there would count as holders.
 */
#include <gtest/gtest.h>

#include "engine/render/MediaTestSupport.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/services/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/scene/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

using engine::TextureCache;

namespace {

class TextureCacheTest : public media_test::TempFolderTest {
protected:
    // The assertions need a void function, and a failing one leaves only this helper; the calling
    // test carries on.
    void writePng(const std::string& name, int w, int h) {
        // Every byte is 200, alpha included; the tests look at the size of these pictures, not at
        // their colours.
        std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 200);
        engine::Image img;
        ASSERT_TRUE(img.initWithRawData(px.data(), w, h));
        auto bytes = img.encode(engine::Image::Format::PNG);
        ASSERT_TRUE(engine::FileUtils::writeAtFullPath(assets_ + name, bytes.data(), bytes.size()));
    }
    void writeAsset(const std::string& name, const std::string& text) {
        ASSERT_TRUE(engine::FileUtils::writeAtFullPath(assets_ + name, reinterpret_cast<const uint8_t*>(text.data()),
                                                       text.size()));
    }
    static void drainPool() { engine::AutoreleasePool::current().drain(); }
};

TEST_F(TextureCacheTest, SameFileGivesTheSameTextureKeyedByFullPath) {
    writePng("BT_Menu.png", 6, 4);
    auto& cache = TextureCache::getInstance();
    engine::Texture2D* t = cache.addImage("BT_Menu.png");
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->isPlaceholder());
    EXPECT_EQ(t->getPixelsWide(), 6);
    EXPECT_EQ(t->getPixelsHigh(), 4);
    EXPECT_EQ(t->getPath(), assets_ + "BT_Menu.png");
    EXPECT_EQ(cache.addImage("BT_Menu.png"), t);
    // The bare name and the full path must lead to one entry, or the same picture would be held
    // twice.
    EXPECT_EQ(cache.addImage(assets_ + "BT_Menu.png"), t);
    EXPECT_EQ(cache.getTextureForKey(assets_ + "BT_Menu.png"), t);
    EXPECT_EQ(cache.getTextureForKey("BT_Menu.png"), t);
    EXPECT_EQ(cache.size(), 1u);
    drainPool();
}

TEST_F(TextureCacheTest, MissingOrBrokenFileGivesACheckeredPlaceholderAndOneLogLine) {
    writeAsset("broken.png", "not a picture");
    auto& cache = TextureCache::getInstance();
    for (const char* name : {"no_such_art.png", "broken.png"}) {
        SCOPED_TRACE(name);
        engine::Texture2D* t = cache.addImage(name);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->isPlaceholder());
        EXPECT_EQ(t->getPixelsWide(), 64);
        EXPECT_EQ(t->getPixelsHigh(), 64);
        // A second request for the same bad name returns the same placeholder, and the log count
        // below shows that it adds no further line.
        EXPECT_EQ(cache.addImage(name), t);
        EXPECT_EQ(logCount(std::string("placeholder")) > 0, true);
        int lines = 0;
        // Lines must name both the cache and the file, so messages about the other bad name or
        // from other sources are not counted.
        for (const auto& l : logLines_)
            if (l.find("TextureCache") != std::string::npos && l.find(name) != std::string::npos) ++lines;
        EXPECT_EQ(lines, 1);
        // Checkered: neighbouring cells differ.
        const auto& px = t->getPixels();
        // Byte 32 is the red value of pixel 8 in the first row, which has to lie in another cell
        // than pixel 0.
        EXPECT_NE(px[0], px[8 * 4]);
        EXPECT_EQ(px[3], 255);
    }
    drainPool();
}

TEST_F(TextureCacheTest, FileThatArrivesLaterIsLoadedOverItsPlaceholder) {
    auto& cache = TextureCache::getInstance();
    engine::Texture2D* before = cache.addImage("late.png");
    ASSERT_TRUE(before->isPlaceholder());
    writePng("late.png", 5, 3);
    // A placeholder is not a final answer: asking again finds the file that has since appeared.
    // The old pointer is not used past this point, as it may have been replaced.
    engine::Texture2D* after = cache.addImage("late.png");
    ASSERT_NE(after, nullptr);
    EXPECT_FALSE(after->isPlaceholder());
    EXPECT_EQ(after->getPixelsWide(), 5);
    drainPool();
}

TEST_F(TextureCacheTest, PlaceholderSizeComesFromTheAssetFolder) {
    struct Case {
        // Two numbers give width and height, with a trailing newline allowed, and a single number
        // gives a square. Zero, text that is not a size, and a side as large as 9000 all fall back
        // to 64 x 64.
        const char* text;
        int w, h;
    } cases[] = {{"100x50\n", 100, 50}, {"96", 96, 96}, {"0", 64, 64}, {"huge 99999", 64, 64}, {"9000x2", 64, 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        writeAsset("placeholder-size.txt", c.text);
        // Without this the placeholder made for the previous case could be returned, still in the
        // old size.
        TextureCache::getInstance().removeAllTextures();
        engine::Texture2D* t = TextureCache::getInstance().addImage("missing.png");
        EXPECT_EQ(t->getPixelsWide(), c.w);
        EXPECT_EQ(t->getPixelsHigh(), c.h);
    }
    drainPool();
}

TEST_F(TextureCacheTest, PurgeKeepsTexturesHeldBySpritesAndGlobalsAndDropsTheRest) {
    for (const char* n : {"a.png", "b.png", "c.png"}) writePng(n, 2, 2);
    auto& cache = TextureCache::getInstance();
    engine::Sprite* sprite = engine::Sprite::create("a.png");
    // Keeps the sprite, and through it the texture, alive when the pool is drained.
    sprite->retain();
    engine::Texture2D* global = cache.addImage("b.png");
    global->retain();
    cache.addImage("c.png");
    cache.addImage("missing.png");
    // Drops the references waiting in the pool, so the purge sees just the cache's own and those
    // of the two holders.
    drainPool();
    // Placeholders take up an entry too: three pictures and the missing one make four, and
    // draining the pool alone removes none of them.
    ASSERT_EQ(cache.size(), 4u);

    cache.removeUnusedTextures();
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.getTextureForKey(assets_ + "a.png"), sprite->getTexture());
    EXPECT_EQ(cache.getTextureForKey(assets_ + "b.png"), global);
    EXPECT_EQ(cache.getTextureForKey(assets_ + "c.png"), nullptr);

    // Once the holders let go, the next purge frees them too.
    sprite->release();
    global->release();
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.size(), 0u);
}

TEST_F(TextureCacheTest, TextureFromImageCopiesPixels) {
    std::vector<uint8_t> px = {1, 2, 3, 4, 5, 6, 7, 8};
    engine::Image img;
    ASSERT_TRUE(img.initWithRawData(px.data(), 2, 1));
    engine::Texture2D* t = engine::Texture2D::createWithImage(img);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixels(), px);
    EXPECT_EQ(t->getContentSize(), engine::Size(2, 1));
    engine::Image empty;
    // An image without pixels gives null, not an empty texture, so callers have to check the
    // result.
    EXPECT_EQ(engine::Texture2D::createWithImage(empty), nullptr);
    engine::Texture2D* blank = engine::Texture2D::createWithSize(3, 2);
    ASSERT_NE(blank, nullptr);
    // A new texture starts fully transparent: 3 x 2 pixels of four bytes are 24 zeros.
    EXPECT_EQ(blank->getPixels(), std::vector<uint8_t>(24, 0));
    uint64_t v = blank->getVersion();
    blank->mutablePixels()[0] = 9;
    // Asking for writable pixels raises the version, which lets code that keeps a copy, such as
    // the renderer, see that it is out of date.
    EXPECT_GT(blank->getVersion(), v);
    drainPool();
}

}  // namespace
