// The levelled console logger: "[LEVEL] message" lines on stderr, filtered by a
// threshold; tests can capture the lines instead. Any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kv {

enum class LogLevel { Error, Warn, Info, Debug, Verbose };

// Lines above the threshold are dropped. Default: Info.
void setLogLevel(LogLevel level);
LogLevel logLevel();
bool logEnabled(LogLevel level);

void log(LogLevel level, std::string_view message);
inline void logError(std::string_view m) {
    log(LogLevel::Error, m);
}
inline void logWarn(std::string_view m) {
    log(LogLevel::Warn, m);
}
inline void logInfo(std::string_view m) {
    log(LogLevel::Info, m);
}
inline void logDebug(std::string_view m) {
    log(LogLevel::Debug, m);
}
inline void logVerbose(std::string_view m) {
    log(LogLevel::Verbose, m);
}

// "ERROR", "WARN", "INFO", "DEBUG", "VERBOSE".
const char* logLevelName(LogLevel level);

// While alive, the lines that pass the threshold go here instead of stderr.
// Captures nest; the innermost one receives.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The captured lines, "[LEVEL] message" each.
    std::vector<std::string> lines() const;

  private:
    friend void log(LogLevel, std::string_view);
    LogCapture* previous_;
    std::vector<std::string> lines_;  // guarded by the logger's mutex
};

// Threshold back to Info; captures are left to their owners.
void resetLogForTests();

}  // namespace kv
