#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(LogTest, SinkGetsEachFormattedLine) {
    std::vector<std::string> lines;
    engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
    engine::log("score %d of %s", 7, "ten");
    engine::log("%s", std::string(2000, 'x').c_str());  // longer than any small buffer
    engine::setLogSink(nullptr);
    engine::log("not captured");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "score 7 of ten");
    EXPECT_EQ(lines[1], std::string(2000, 'x'));
}

TEST(LogTest, SinkMayLogAndThreadsMayShareIt) {
    int calls = 0;
    engine::setLogSink([&](const std::string& line) {
        ++calls;  // only touched by the thread below and this one, one after the other
        if (line == "outer") engine::log("inner");
    });
    engine::log("outer");
    std::thread([] { engine::log("from a worker"); }).join();
    engine::setLogSink(nullptr);
    EXPECT_EQ(calls, 3);
}

}  // namespace
