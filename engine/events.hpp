// The observable record of what the game did: scene changes, audio calls, platform-side calls,
// store writes and flushes, screenshots. Tests read it; --events-out writes it as JSON lines.
// Events go to the listener as they happen; only the latest `kept()` stay in memory (the program
// keeps none, so a long game does not grow it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace eng {

struct GameEvent {
    double t = 0;              // game seconds since the engine started
    std::string kind;          // "scene", "effect", "music", "volume", "platform", "store", "flush", "screenshot", "learn"
    std::string op;            // effect/music: "play", "stop", "stopAll", "pauseAll", "resumeAll", "pause", "resume";
                               // learn: "shown", "heard", "asked", "right", "wrong", "found", "missed", "built",
                               // "drop", "enter", "leave"
    std::string name;          // scene: class name
    std::string file;          // effect/music play, screenshot
    bool loop = false;         // effect/music play
    uint32_t id = 0;           // effect play/stop
    std::string target;        // volume: "music" or "effects"
    double value = 0;          // volume value
    std::string method;        // platform: the platform-side method name
    std::optional<std::string> arg;  // platform: the argument, if any
    std::string key;           // store
    std::string storeJson;     // store: the value as JSON (1, true, "Anna")
    std::string game;          // learn: the game's class name
    int wordType = 0;          // learn: the word (0 for "enter" and "leave")
    int wordIndex = 0;
    std::optional<double> latency;  // learn answers: seconds from the word being spoken

    std::string toJson() const;  // one line, no newline
};

class EventLog {
public:
    void setClock(std::function<double()> clock) { clock_ = std::move(clock); }
    // Enough for any test's whole run.
    static constexpr size_t kDefaultKept = 100000;

    void add(GameEvent e);
    // The events kept, oldest first.
    const std::deque<GameEvent>& all() const { return events_; }
    void clear() { events_.clear(); }
    // How many of the latest events stay in memory; 0 keeps none (the listener still hears all).
    void setKept(size_t n);
    size_t kept() const { return kept_; }
    // Called for every event as it is added (--events-out streams through this).
    void setListener(std::function<void(const GameEvent&)> listener) { listener_ = std::move(listener); }

    // Convenience filters for tests.
    std::vector<GameEvent> ofKind(const std::string& kind) const;
    std::vector<std::string> effectsPlayed() const;  // file names of effect plays, in order

private:
    std::deque<GameEvent> events_;
    size_t kept_ = kDefaultKept;
    std::function<double()> clock_;
    std::function<void(const GameEvent&)> listener_;
};

}  // namespace eng
