/*
 * Filters, formats and writes log lines. The printf-style entry points build their text with
 * vformat() and end in logLine(), which drops lines below g_level and hands the others to the
 * installed sink or to stderr. The level is atomic and is read without a lock, while g_mutex
 * guards the sink and the set of keys already logged.
 */
#include "engine/log.hpp"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <unordered_set>

namespace eng {
namespace {

std::atomic<int> g_level{static_cast<int>(LogLevel::Info)};
std::mutex g_mutex;  // the callbacks of the platform side may log from another thread
LogSink g_sink;
std::unordered_set<std::string> g_once;

const char* levelName(LogLevel l) {
    switch (l) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warn: return "warn";
        case LogLevel::Error: return "error";
        default: return "off";
    }
}

std::string vformat(const char* fmt, va_list ap) {
    va_list copy;
    // The first vsnprintf consumes its argument list, so measuring works on a copy and `ap` stays
    // usable for the second pass.
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    // Covers both a formatting error (negative) and an empty result.
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    // The extra byte is the string's own terminator: "%d" with 42 measures 2 and writes 3 bytes.
    std::vsnprintf(out.data(), out.size() + 1, fmt, ap);
    return out;
}

}  // namespace

void setLogLevel(LogLevel level) { g_level = static_cast<int>(level); }
LogLevel logLevel() { return static_cast<LogLevel>(g_level.load()); }

bool parseLogLevel(std::string_view text, LogLevel& out) {
    static const std::pair<const char*, LogLevel> names[] = {
        {"debug", LogLevel::Debug}, {"info", LogLevel::Info}, {"warn", LogLevel::Warn},
        {"warning", LogLevel::Warn}, {"error", LogLevel::Error}, {"off", LogLevel::Off}};
    for (auto& [name, level] : names) {
        if (text == name) {
            out = level;
            return true;
        }
    }
    return false;
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard lock(g_mutex);
    // After the swap the parameter holds the previous sink. Installing an empty one brings back
    // stderr.
    std::swap(g_sink, sink);
    return sink;
}

void logLine(LogLevel level, const char* tag, const std::string& text) {
    if (static_cast<int>(level) < g_level.load()) return;
    std::lock_guard lock(g_mutex);
    if (g_sink) {
        // The sink runs with g_mutex held, and the mutex is not recursive, so a sink must not log
        // or call setLogSink().
        g_sink(level, tag ? tag : "", text);
        return;
    }
    std::fprintf(stderr, "[%s] %s: %s\n", levelName(level), tag ? tag : "", text.c_str());
}

void logf(LogLevel level, const char* tag, const char* fmt, ...) {
    // Checked before formatting, so a suppressed line costs no string work.
    if (static_cast<int>(level) < g_level.load()) return;
    va_list ap;
    va_start(ap, fmt);
    std::string text = vformat(fmt, ap);
    va_end(ap);
    logLine(level, tag, text);
}

void logOnce(LogLevel level, const std::string& key, const char* tag, const std::string& text) {
    {
        // The lock ends with this block because logLine() takes the same mutex. The key is
        // recorded even when the level then suppresses the line.
        std::lock_guard lock(g_mutex);
        if (!g_once.insert(key).second) return;
    }
    logLine(level, tag, text);
}

void resetLogOnce() {
    std::lock_guard lock(g_mutex);
    g_once.clear();
}

std::string formatv(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string s = vformat(fmt, ap);
    va_end(ap);
    return s;
}

void logMisuse(const char* tag, const char* file, int line, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string what = vformat(fmt, ap);
    va_end(ap);
    logLine(LogLevel::Error, tag, formatv("%s:%d: %s", file, line, what.c_str()));
}

}  // namespace eng
