// Collects the log lines written while it lives (at debug level and above).
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "engine/log.hpp"

// Swaps the global log sink for one that stores into lines_, after lowering the level to Debug.
// The destructor puts back the earlier sink and level, so nested captures must end in reverse
// order of their making. The sink holds `this`, so the object has to stay where it is while it is
// installed.
class LogCapture {
public:
    struct Line {
        eng::LogLevel level;
        std::string tag, text;
    };

    LogCapture() : previousLevel_(eng::logLevel()) {
        eng::setLogLevel(eng::LogLevel::Debug);
        previous_ = eng::setLogSink([this](eng::LogLevel level, const std::string& tag, const std::string& text) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back({level, tag, text});
        });
    }
    ~LogCapture() {
        eng::setLogSink(previous_);
        eng::setLogLevel(previousLevel_);
    }

    std::vector<Line> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    // Texts of the lines with this tag, in order.
    std::vector<std::string> texts(const std::string& tag) const {
        std::vector<std::string> out;
        // lines() takes the lock and returns a copy, so this loop runs unlocked over a snapshot.
        for (auto& l : lines())
            if (l.tag == tag) out.push_back(l.text);
        return out;
    }
    bool has(const std::string& tag, const std::string& text) const {
        for (auto& l : lines())
            if (l.tag == tag && l.text == text) return true;
        return false;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    eng::LogSink previous_;
    eng::LogLevel previousLevel_;
};
