// printf-style log lines with levels. Lines go to stderr (or a sink a test installs).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace eng {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3, Off = 4 };

void setLogLevel(LogLevel level);
LogLevel logLevel();
// Parses "debug", "info", "warn", "error", "off"; false for anything else.
bool parseLogLevel(std::string_view text, LogLevel& out);

// Receives every line at or above the current level: (level, tag, text). Returns the previous sink.
using LogSink = std::function<void(LogLevel, const std::string& tag, const std::string& text)>;
LogSink setLogSink(LogSink sink);

void logLine(LogLevel level, const char* tag, const std::string& text);
void logf(LogLevel level, const char* tag, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// Logs only the first time `key` is seen in this process (until resetLogOnce), e.g. one warning per
// missing file however often it is asked for.
void logOnce(LogLevel level, const std::string& key, const char* tag, const std::string& text);
void resetLogOnce();

std::string formatv(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The line of a broken precondition (ENG_FAIL_IF): "file:line: what", at error level.
void logMisuse(const char* tag, const char* file, int line, const char* fmt, ...) __attribute__((format(printf, 4, 5)));

}  // namespace eng

#define ENG_LOGD(tag, ...) ::eng::logf(::eng::LogLevel::Debug, tag, __VA_ARGS__)
#define ENG_LOGI(tag, ...) ::eng::logf(::eng::LogLevel::Info, tag, __VA_ARGS__)
#define ENG_LOGW(tag, ...) ::eng::logf(::eng::LogLevel::Warn, tag, __VA_ARGS__)
#define ENG_LOGE(tag, ...) ::eng::logf(::eng::LogLevel::Error, tag, __VA_ARGS__)

// Preconditions of the engine's API. A call that breaks one is a bug in its caller: the line says so
// at error level, with the source file and line of the check and what was wrong, and the call
// returns without doing anything (ENG_FAIL_IF_V returns `value`). The game goes on.
#define ENG_FAIL_IF(cond, tag, ...)                                     \
    do {                                                                \
        if (cond) {                                                     \
            ::eng::logMisuse(tag, __FILE__, __LINE__, __VA_ARGS__);     \
            return;                                                     \
        }                                                               \
    } while (0)
#define ENG_FAIL_IF_V(cond, value, tag, ...)                            \
    do {                                                                \
        if (cond) {                                                     \
            ::eng::logMisuse(tag, __FILE__, __LINE__, __VA_ARGS__);     \
            return value;                                               \
        }                                                               \
    } while (0)
