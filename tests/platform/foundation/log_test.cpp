/*
 * Checks which log lines get through at a given threshold, that lines written by several threads
 * stay whole, and that nested captures do not share lines. A LogCapture collects what is logged
 * while it exists, and the tests compare its lines with the expected text.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "foundation/Log.h"

namespace {

using kv::LogLevel;

class LogTest : public ::testing::Test {
  protected:
    // The threshold outlives a test, so it is put back for the next one.
    void TearDown() override { kv::resetLogForTests(); }
};

TEST_F(LogTest, ThresholdDecidesWhichLevelsAreWritten) {
    struct Case {
        LogLevel threshold;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {LogLevel::Error, {"[ERROR] e"}},
        {LogLevel::Info, {"[ERROR] e", "[WARN] w", "[INFO] i"}},
        {LogLevel::Verbose, {"[ERROR] e", "[WARN] w", "[INFO] i", "[DEBUG] d", "[VERBOSE] v"}},
    };
    for (const Case& c : cases) {
        kv::setLogLevel(c.threshold);
        kv::LogCapture capture;
        kv::logError("e");
        kv::logWarn("w");
        kv::logInfo("i");
        kv::logDebug("d");
        kv::logVerbose("v");
        EXPECT_EQ(capture.lines(), c.expected) << kv::logLevelName(c.threshold);
    }
}

TEST_F(LogTest, LinesFromManyThreadsArriveWhole) {
    kv::LogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 250; ++i)
                kv::logInfo("thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    }
    // Joining first guarantees that all 4 * 250 = 1000 calls have finished before the lines are
    // read.
    for (auto& th : threads) th.join();
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1000u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    for (const auto& line : lines) EXPECT_EQ(line.rfind("[INFO] thread ", 0), 0u) << line;
}

TEST_F(LogTest, InnerCaptureTakesLinesUntilItEnds) {
    kv::LogCapture outer;
    {
        kv::LogCapture inner;
        kv::logError("inner");
        EXPECT_EQ(inner.lines(), std::vector<std::string>{"[ERROR] inner"});
    }
    kv::logError("outer");
    EXPECT_EQ(outer.lines(), std::vector<std::string>{"[ERROR] outer"});
}

}  // namespace
