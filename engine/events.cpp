/*
 * Writes recorded events as one-line JSON and keeps the latest of them in memory. An added event
 * is stamped by the clock if there is one, shown to the listener and then stored, oldest at the
 * front, until the limit pushes it out. The filters return copies taken from what is still stored.
 */
#include "engine/events.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

namespace eng {

std::string GameEvent::toJson() const {
    nlohmann::ordered_json j;
    // Rounded to milliseconds: 1.23456 is written as 1.235.
    j["t"] = std::round(t * 1000.0) / 1000.0;
    j["kind"] = kind;
    if (kind == "scene") {
        j["name"] = name;
    } else if (kind == "effect" || kind == "music") {
        j["op"] = op;
        if (op == "play") {
            j["file"] = file;
            j["loop"] = loop;
            if (kind == "effect") j["id"] = id;
        } else if (kind == "effect" && op == "stop") {
            j["id"] = id;
        }
    } else if (kind == "volume") {
        j["target"] = target;
        j["value"] = value;
    } else if (kind == "platform") {
        j["method"] = method;
        j["arg"] = arg ? nlohmann::ordered_json(*arg) : nlohmann::ordered_json(nullptr);
    } else if (kind == "store") {
        j["key"] = key;
        // An empty storeJson is parsed as null. Exceptions are off, so malformed text does not
        // throw here.
        j["value"] = nlohmann::ordered_json::parse(storeJson.empty() ? "null" : storeJson, nullptr, false);
    } else if (kind == "screenshot") {
        j["file"] = file;
    } else if (kind == "learn") {
        j["op"] = op;
        j["game"] = game;
        if (wordType != 0) {
            j["type"] = wordType;
            j["index"] = wordIndex;
        }
        if (latency) j["latency"] = std::round(*latency * 1000.0) / 1000.0;
    }
    // Bytes that are not valid UTF-8 become the replacement character; the default handler would
    // throw.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void EventLog::add(GameEvent e) {
    if (clock_) e.t = clock_();
    if (listener_) listener_(e);
    // Must precede the size test: with a limit of 0 that test holds for an empty deque, where
    // pop_front is undefined.
    if (kept_ == 0) return;
    if (events_.size() >= kept_) events_.pop_front();
    events_.push_back(std::move(e));
}

void EventLog::setKept(size_t n) {
    kept_ = n;
    while (events_.size() > kept_) events_.pop_front();
}

std::vector<GameEvent> EventLog::ofKind(const std::string& kind) const {
    std::vector<GameEvent> out;
    for (auto& e : events_)
        if (e.kind == kind) out.push_back(e);
    return out;
}

std::vector<std::string> EventLog::effectsPlayed() const {
    std::vector<std::string> out;
    for (auto& e : events_)
        if (e.kind == "effect" && e.op == "play") out.push_back(e.file);
    return out;
}

}  // namespace eng
