// AppTestFixture: a fresh director, globals, settings store and audio engine per
// test, with the settings file and the game's files in a temporary folder, and
// the log lines captured.
#pragma once
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/FileUtils.h"
#include "engine/services/HostBridge.h"
#include "engine/base/Log.h"
#include "engine/services/UserDefault.h"
#include "support/TestClock.h"

class AppTestFixture : public testing_support::DirectorTest {
protected:
    void SetUp() override {
        DirectorTest::SetUp();
        // mkdtemp() overwrites the six X in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/pellowick-app-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // The slash at the end lets addFile() append a name directly.
        folder_ = std::string(pattern) + "/";
        auto& files = engine::FileUtils::getInstance();
        files.reset();
        files.setWritablePath(folder_);
        files.addSearchPath(folder_, true);
        engine::UserDefault::getInstance()->setFolder(folder_);
        engine::AudioEngine::getInstance()->end();
        engine::HostBridge::reset();
        resetGlobals();
        // Installed last, so lines_ starts without anything the resets may have logged.
        engine::setLogSink([this](const std::string& line) { lines_.push_back(line); });
    }

    void TearDown() override {
        // The sink holds this, so it goes before the members it writes to and before the steps
        // below can log.
        engine::setLogSink(nullptr);
        engine::AudioEngine::getInstance()->end();
        engine::HostBridge::reset();
        resetGlobals();
        DirectorTest::TearDown();
        engine::FileUtils::getInstance().reset();
        engine::UserDefault::getInstance()->setFilePath("");
        // With an error code remove_all() reports a failed removal there instead of throwing, so
        // leftovers do not fail a test.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    engine::UserDefault* settings() { return engine::UserDefault::getInstance(); }
    engine::AudioEngine* audio() { return engine::AudioEngine::getInstance(); }

    /// A game file (an empty one does for the silent audio output).
    void addFile(const std::string& name) {
        // On failure ASSERT_TRUE returns from this helper only; the test is marked as failed but
        // goes on.
        ASSERT_TRUE(engine::FileUtils::getInstance().writeStringToFile("", folder_ + name));
    }

    // Compares whole lines; a line that merely contains the text does not count.
    bool logged(const std::string& line) const {
        return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
    }
    long countLogged(const std::string& line) const { return std::count(lines_.begin(), lines_.end(), line); }

    std::string folder_;
    std::vector<std::string> lines_;
};
