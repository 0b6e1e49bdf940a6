// Shared helpers for the media tests: a temp folder per test set as the only
// search path and the writable folder, and captured log lines.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/scene/Director.h"
#include "engine/services/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"

namespace media_test {

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::getInstance()->reset();
        char tmpl[] = "/tmp/media_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        assets_ = root_ + "/assets/";
        writable_ = root_ + "/writable/";
        std::filesystem::create_directories(assets_);
        auto& fu = engine::FileUtils::getInstance();
        fu.setSearchPaths({assets_});
        fu.setWritablePath(writable_);
        engine::TextureCache::getInstance().removeAllTextures();
        engine::setLogSink([this](const std::string& line) { logLines_.push_back(line); });
    }
    void TearDown() override {
        engine::Director::getInstance()->reset();
        engine::setLogSink(nullptr);
        engine::TextureCache::getInstance().removeAllTextures();
        engine::FileUtils::getInstance().reset();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    /// Number of captured log lines containing the text.
    int logCount(const std::string& text) const {
        int n = 0;
        for (const auto& l : logLines_)
            if (l.find(text) != std::string::npos) ++n;
        return n;
    }

    std::string root_, assets_, writable_;
    std::vector<std::string> logLines_;
};

/// RGBA pixels of one colour.
inline std::vector<uint8_t> solidPixels(int w, int h, engine::Color4B c) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.r;
        px[i + 1] = c.g;
        px[i + 2] = c.b;
        px[i + 3] = c.a;
    }
    return px;
}

/// A texture from RGBA pixels (autoreleased).
inline engine::Texture2D* textureOf(const std::vector<uint8_t>& px, int w, int h) {
    engine::Image img;
    if (!img.initWithRawData(px.data(), w, h)) return nullptr;
    return engine::Texture2D::createWithImage(img);
}

/// The pixel at GL-space (x, y) (bottom-left origin) of an image the size of the output.
inline engine::Color4B pixelAt(const engine::Image& img, int x, int y) {
    int row = img.getHeight() - 1 - y;
    const uint8_t* p = &img.getData()[(static_cast<size_t>(row) * img.getWidth() + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace media_test
