/*
 * Exercises engine::Image by passing small generated pictures through encode, save, load and
 * decode and comparing what comes back. The tests for damaged and oversized pictures start from a
 * valid encoding and alter chosen bytes, so a refusal can be tied to one cause. A refused input
 * must leave the image empty, and usually a captured log line as well. saveToFile writes below the
 * writable folder, while initWithImageFile is given either a full path or a name looked up in the
 * search path.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "engine/render/MediaTestSupport.h"
#include "engine/services/FileUtils.h"
#include "engine/render/Image.h"

using engine::Image;

namespace {

// The temp folder and the log capture come from the base class; this class adds only generated
// inputs.
class ImageTest : public media_test::TempFolderTest {
protected:
    /// A w*h picture: a red left half and a blue right half, alpha by row.
    static std::vector<uint8_t> twoColourPixels(int w, int h, bool withAlpha) {
        std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
                // Integer halving gives an odd middle column to the blue side: with w = 5, columns
                // 0 and 1 are red and 2 to 4 are blue.
                bool left = x < w / 2;
                p[0] = left ? 220 : 20;
                p[1] = 30;
                p[2] = left ? 20 : 220;
                // Rows 0 to 3 get alpha 255, 215, 175 and 135. The value stays in byte range up to
                // row 6 (15), so pictures with alpha must not be taller than 7 rows.
                p[3] = withAlpha ? static_cast<uint8_t>(255 - y * 40) : 255;
            }
        return px;
    }
    std::vector<uint8_t> encodedPng() {
        Image img;
        auto px = twoColourPixels(4, 3, true);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so works only in
        // void functions.
        EXPECT_TRUE(img.initWithRawData(px.data(), 4, 3));
        return img.encode(Image::Format::PNG);
    }
};

TEST_F(ImageTest, PngRoundTripKeepsEveryPixelAndAlpha) {
    auto px = twoColourPixels(5, 4, true);
    Image img;
    ASSERT_TRUE(img.initWithRawData(px.data(), 5, 4));
    ASSERT_TRUE(img.saveToFile("round.png"));

    Image back;
    ASSERT_TRUE(back.initWithImageFile(engine::FileUtils::getInstance().getWritablePath() + "round.png"));
    EXPECT_EQ(back.getWidth(), 5);
    EXPECT_EQ(back.getHeight(), 4);
    // PNG is lossless, so equality is exact. The rows with partial alpha would differ if colours
    // came back premultiplied.
    EXPECT_EQ(back.getData(), px);
}

TEST_F(ImageTest, JpegRoundTripKeepsSizeAndColoursApproximately) {
    const int w = 32, h = 16;
    // JPEG stores no alpha, so the source is opaque. With w = 32 the colour edge is at x = 16, on
    // a block boundary, which leaves each block one plain colour.
    auto px = twoColourPixels(w, h, false);
    Image img;
    ASSERT_TRUE(img.initWithRawData(px.data(), w, h));
    ASSERT_TRUE(img.saveToFile("photo.jpg"));

    Image back;
    ASSERT_TRUE(back.initWithImageFile(engine::FileUtils::getInstance().getWritablePath() + "photo.jpg"));
    // The size must be right before the loop below indexes by w and h, or it could read outside
    // the data.
    ASSERT_EQ(back.getWidth(), w);
    ASSERT_EQ(back.getHeight(), h);
    // Away from the colour edge, JPEG at quality 90 stays within a few levels.
    for (int x : {2, w - 3})
        for (int y : {2, h - 3}) {
            const uint8_t* got = &back.getData()[(static_cast<size_t>(y) * w + x) * 4];
            const uint8_t* want = &px[(static_cast<size_t>(y) * w + x) * 4];
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 12) << "x=" << x << " y=" << y << " c=" << c;
            EXPECT_EQ(got[3], 255);
        }
}

TEST_F(ImageTest, DecodesFromMemory) {
    auto bytes = encodedPng();
    Image img;
    ASSERT_TRUE(img.initWithImageData(bytes.data(), bytes.size()));
    EXPECT_EQ(img.getWidth(), 4);
    EXPECT_EQ(img.getHeight(), 3);
    EXPECT_EQ(img.getData(), twoColourPixels(4, 3, true));
}

TEST_F(ImageTest, GarbageAndTruncatedBytesFailCleanly) {
    auto png = encodedPng();
    Image jpgSource;
    auto px = twoColourPixels(16, 16, false);
    ASSERT_TRUE(jpgSource.initWithRawData(px.data(), 16, 16));
    auto jpg = jpgSource.encode(Image::Format::JPEG);
    ASSERT_FALSE(jpg.empty());

    std::vector<uint8_t> garbage(300);
    // A fixed seed gives the same garbage on every run with a given C library.
    srand(7);
    for (auto& b : garbage) b = static_cast<uint8_t>(rand());
    // The PNG signature is 8 bytes long, so this input passes a signature check and then has no
    // chunk to read.
    std::vector<uint8_t> pngHeaderOnly(png.begin(), png.begin() + 8);
    std::vector<uint8_t> pngHalf(png.begin(), png.begin() + png.size() / 2);
    std::vector<uint8_t> jpgHalf(jpg.begin(), jpg.begin() + 40);
    std::vector<uint8_t> text = {'<', 'h', 't', 'm', 'l', '>'};

    struct Case {
        const char* what;
        const std::vector<uint8_t>* bytes;
    } cases[] = {{"garbage", &garbage}, {"png signature only", &pngHeaderOnly}, {"half a png", &pngHalf},
                 {"head of a jpeg", &jpgHalf}, {"html", &text}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is compared with its size before the call, because lines from earlier cases are
        // still in it.
        size_t before = logLines_.size();
        Image img;
        EXPECT_FALSE(img.initWithImageData(c.bytes->data(), c.bytes->size()));
        EXPECT_TRUE(img.isEmpty());
        EXPECT_EQ(img.getWidth(), 0);
        EXPECT_GT(logLines_.size(), before);
    }
    Image img;
    EXPECT_FALSE(img.initWithImageData(nullptr, 0));
}

TEST_F(ImageTest, OversizedHeaderIsRefusedBeforeDecoding) {
    auto png = encodedPng();
    // IHDR width and height, big-endian, right after the signature and chunk header; the
    // chunk's CRC is made to match, so only the size can be what refuses it.
    auto patched = [&](uint32_t w, uint32_t h) {
        auto b = png;
        auto put32 = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
        };
        // The signature takes bytes 0 to 7, the chunk length 8 to 11 and the type 12 to 15, so
        // width is at 16, height at 20 and the CRC at 29.
        put32(16, w);
        put32(20, h);
        put32(29, static_cast<uint32_t>(crc32(0, b.data() + 12, 17)));  // type + 13 data bytes
        return b;
    };
    // The first two pairs exceed the limit on one side only, so each side has to be checked by
    // itself. The third would need 40 GB as RGBA, more than a 32-bit size can hold.
    for (auto [w, h] : {std::pair<uint32_t, uint32_t>{8193, 3}, {4, 8193}, {100000, 100000}}) {
        auto bytes = patched(w, h);
        Image img;
        EXPECT_FALSE(img.initWithImageData(bytes.data(), bytes.size())) << w << "x" << h;
        EXPECT_TRUE(img.isEmpty());
    }
    EXPECT_GE(logCount("refused"), 2);
}

/// Offset of the first JPEG marker 0xFF `code`, or 0.
size_t jpegMarker(const std::vector<uint8_t>& b, uint8_t code) {
    // The search starts at 2 to skip the start-of-image marker, so 0 can never be a real hit and
    // is free to mean not found.
    for (size_t i = 2; i + 1 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == code) return i;
    return 0;
}

TEST_F(ImageTest, HostileBytesAndFilesAreRefusedWithALogLine) {
    Image source;
    auto px = twoColourPixels(16, 16, false);
    ASSERT_TRUE(source.initWithRawData(px.data(), 16, 16));
    const auto jpg = source.encode(Image::Format::JPEG);
    const size_t dht = jpegMarker(jpg, 0xC4), sof = jpegMarker(jpg, 0xC0);
    ASSERT_NE(dht, 0u);
    ASSERT_NE(sof, 0u);

    // A Huffman table whose sixteen code counts add up to more than the 256 symbols there are.
    auto hugeHuffman = jpg;
    // After the marker come two length bytes and one table id byte, so the counts start at offset
    // 5. Sixteen times 200 makes 3200 symbols.
    for (int i = 0; i < 16; ++i) hugeHuffman[dht + 5 + i] = 200;
    // A frame header claiming 30000 x 30000 pixels.
    auto hugeJpeg = jpg;
    // Height is at offset 5 of the frame header and width at 7, after marker, length and
    // precision. 30000 is 0x7530, stored as 0x75 then 0x30.
    for (size_t at : {sof + 5, sof + 7}) {
        hugeJpeg[at] = 30000 >> 8;
        hugeJpeg[at + 1] = 30000 & 0xFF;
    }
    auto cutJpeg = std::vector<uint8_t>(jpg.begin(), jpg.end() - jpg.size() / 3);
    auto zeroSizedJpeg = jpg;
    for (size_t at : {sof + 5, sof + 7}) zeroSizedJpeg[at] = zeroSizedJpeg[at + 1] = 0;

    struct Case {
        const char* what;
        const std::vector<uint8_t>* bytes;
        const char* logged;
    } cases[] = {
        {"a Huffman table of more than 256 symbols", &hugeHuffman, "decode failed"},
        {"a 30000 x 30000 frame header", &hugeJpeg, "refused 30000x30000"},
        {"a JPEG cut short", &cutJpeg, "decode failed"},
        {"a JPEG of no pixels", &zeroSizedJpeg, "decode failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing first lets the check below demand exactly one matching line for this case.
        logLines_.clear();
        Image img;
        EXPECT_FALSE(img.initWithImageData(c.bytes->data(), c.bytes->size()));
        EXPECT_TRUE(img.isEmpty());
        EXPECT_EQ(logCount(c.logged), 1) << c.logged;
    }

    // Files that are not what their names say: nothing is read whole, nothing blocks.
    const auto png = encodedPng();
    // Each entry builds its own file on disk: a valid PNG stretched to 3 GiB, a pipe whose opening
    // for reading would wait for a writer, and a link to a device that never ends.
    struct FileCase {
        const char* name;
        std::function<void(const std::string&)> make;
    } files[] = {
        {"sparse.png",
         [&](const std::string& path) {
             ASSERT_TRUE(engine::FileUtils::writeAtFullPath(path, png.data(), png.size()));
             // The start stays a valid PNG, so it is the length and not the content that has to
             // stop the read.
             std::filesystem::resize_file(path, 3ull << 30);
         }},
        {"fifo.png", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }},
        {"zero.png", [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        f.make(assets_ + f.name);
        logLines_.clear();
        Image img;
        EXPECT_FALSE(img.initWithImageFile(f.name));
        EXPECT_EQ(logCount(std::string("cannot open ") + f.name), 1);
    }
    std::vector<uint8_t> bytes;
    // Reading the big file directly must fail too and leave the output vector empty. The log was
    // last cleared for zero.png, so the single line expected here comes from this call.
    EXPECT_FALSE(engine::FileUtils::readAtFullPath(assets_ + "sparse.png", bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(logCount("larger than the size allowed"), 1);
}

TEST_F(ImageTest, MissingFileAndBadSaveNamesFail) {
    Image img;
    EXPECT_FALSE(img.initWithImageFile("nothing_here.png"));
    EXPECT_EQ(logCount("nothing_here.png"), 1);

    auto px = twoColourPixels(2, 2, true);
    ASSERT_TRUE(img.initWithRawData(px.data(), 2, 2));
    // The image holds valid pixels by now, so only the name can make these two saves fail: an
    // extension with no matching format, and a path that leaves the writable folder.
    EXPECT_FALSE(img.saveToFile("picture.bmp"));
    EXPECT_FALSE(img.saveToFile("../escape.png"));
    Image empty;
    // Here the name is fine but there are no pixels, and no file may be left behind.
    EXPECT_FALSE(empty.saveToFile("empty.png"));
    EXPECT_FALSE(engine::FileUtils::getInstance().isFileExist(writable_ + "empty.png"));
}

}  // namespace
