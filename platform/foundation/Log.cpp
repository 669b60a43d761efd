/*
 * Turns a message into one line and sends it either to the innermost live capture or to stderr.
 * The threshold is an atomic read without the mutex, so a dropped message costs neither formatting
 * nor locking. The mutex guards the chain of captures, their lines and the output; the chain runs
 * from gCapture, the newest, back through previous_.
 */
#include "foundation/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace kv {

namespace {

std::atomic<LogLevel> gThreshold{LogLevel::Info};

// Never destroyed: workers may still log while the process exits.
std::mutex& logMutex() {
    static auto* m = new std::mutex;
    return *m;
}

LogCapture* gCapture = nullptr;  // guarded by logMutex()

}  // namespace

void setLogLevel(LogLevel level) {
    gThreshold.store(level);
}
LogLevel logLevel() {
    return gThreshold.load();
}
bool logEnabled(LogLevel level) {
    // Relies on the enum's order from Error to Verbose: with the threshold at Info (2), Warn (1)
    // passes and Debug (3) doesn't.
    return static_cast<int>(level) <= static_cast<int>(gThreshold.load());
}

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Error:
            return "ERROR";
        case LogLevel::Warn:
            return "WARN";
        case LogLevel::Info:
            return "INFO";
        case LogLevel::Debug:
            return "DEBUG";
        case LogLevel::Verbose:
            return "VERBOSE";
    }
    return "?";
}

void log(LogLevel level, std::string_view message) {
    if (!logEnabled(level)) return;
    std::string line;
    // The longest prefix, "[VERBOSE] ", takes 10 characters and the newline one more, so 12 extra
    // cover both.
    line.reserve(message.size() + 12);
    line.append("[").append(logLevelName(level)).append("] ").append(message);
    std::lock_guard lock(logMutex());
    if (gCapture) {
        gCapture->lines_.push_back(std::move(line));
        return;
    }
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
}

LogCapture::LogCapture() {
    std::lock_guard lock(logMutex());
    previous_ = gCapture;
    gCapture = this;
}

LogCapture::~LogCapture() {
    std::lock_guard lock(logMutex());
    // Captures end in reverse order of creation; unlink wherever this one sits.
    if (gCapture == this) {
        gCapture = previous_;
        return;
    }
    // With A, B and C created in that order, ending B first stops at C, whose previous_ then
    // becomes A.
    for (LogCapture* c = gCapture; c; c = c->previous_) {
        if (c->previous_ == this) {
            c->previous_ = previous_;
            return;
        }
    }
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard lock(logMutex());
    return lines_;
}

void resetLogForTests() {
    gThreshold.store(LogLevel::Info);
}

}  // namespace kv
