// Shared helpers for the media tests: a temp folder per test set as the only
// search path and the writable folder, and captured log lines.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/TextureCache.h"

namespace media_test {

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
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

}  // namespace media_test
