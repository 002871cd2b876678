// Recorded games: every input of a game with its game time, one event a line, in design
// coordinates:
//   1.50 tap 521 148        a touch down and up at one point (written by hand; never recorded)
//   2.00 down 0 300 200     touch 0 begins         2.10 move 0 320 210     2.20 up 0 320 210
//   2.30 cancel 1 10 10     a touch taken away (the window lost focus)
//   3.00 back               4.00 type Anna          4.20 backspace          4.50 enter
//   5.00 background         6.00 foreground
// Blank lines and lines starting with '#' are ignored; "# seed N" names the random seed the game
// was recorded with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/backend/event_source.hpp"
#include "engine/math.hpp"

namespace lumirrow {

struct RecordedEvent {
    double t = 0;
    eng::InputEvent::Type type = eng::InputEvent::Type::TouchDown;
    int touchId = 0;
    eng::Vec2 design;   // touches: the point in design coordinates
    std::string text;   // type: the text typed
};

struct Recording {
    std::vector<RecordedEvent> events;  // in time order
    std::optional<uint64_t> seed;
};

// The bounds of a recording's numbers: game times from 0 to kMaxGameSeconds (as --seconds),
// coordinates within ±kMaxCoordinate.
inline constexpr double kMaxGameSeconds = 1e6;
inline constexpr double kMaxCoordinate = 1e6;

// Parses a recording. On a malformed line (a number that is not finite or out of bounds included)
// returns false and sets `error` to a message naming the line ("line 3: ...").
bool parseRecording(const std::string& text, Recording& out, std::string& error);

// One line (without the newline) for an event; empty for events that are not recorded (window
// resizes, quitting).
std::string formatRecordedEvent(const RecordedEvent& e);

// A whole recording as text: its seed, then one line per event. It parses again to the same
// events, with times rounded to a thousandth and coordinates to a hundredth.
std::string formatRecording(const Recording& r);

}  // namespace lumirrow
