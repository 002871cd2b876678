/*
 * Converts recorded games between text and events, in both directions. The parser goes line by
 * line, checks each number against its bounds and appends events in time order, stopping at the
 * first bad line with a message that quotes it. The writer produces one line per event in the same
 * grammar, so a change to an event's form must be made on both sides. Both directions treat typed
 * text apart from the other events, because its spaces must survive.
 */
#include "app/recording.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace lumirrow {
namespace {

using T = eng::InputEvent::Type;

// Trimming needs a dot in the string, so zeros of the whole part stay: 100.00 becomes 100, not 1.
std::string number(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    // 521.00 → 521, 1.50 → 1.5: short lines that still hold the value to a hundredth.
    while (s.find('.') != std::string::npos && (s.back() == '0' || s.back() == '.')) {
        bool dot = s.back() == '.';
        s.pop_back();
        if (dot) break;
    }
    // Small negative values round to "-0.00" and are trimmed to "-0"; they are written as plain 0.
    if (s == "-0") s = "0";
    return s;
}

// The whole word must be a number: for "12x" strtod stops at the x and the word is refused. strtod
// also accepts "inf" and "nan", hence the isfinite test. out may be written even when the result
// is false.
bool parseNumber(const std::string& word, double& out) {
    if (word.empty()) return false;
    char* end = nullptr;
    out = std::strtod(word.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

}  // namespace

bool parseRecording(const std::string& text, Recording& out, std::string& error) {
    // Filled on the side and moved into out at the end, so a failed parse leaves the caller's
    // recording as it was.
    Recording rec;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // Captures by reference, so the message names the line being read at the time of the call.
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why + " (\"" + line + "\")";
        return false;
    };
    double last = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so the number in an error matches what a text editor
        // shows.
        ++number;
        // getline removes only the \n, so a file with Windows line ends would otherwise keep a \r
        // at the end of typed text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        if (line[first] == '#') {
            std::istringstream c(line.substr(first + 1));
            std::string word;
            unsigned long long seed;
            // A comment that does not read as "seed" and a number is skipped without an error. If
            // several do, the last one counts.
            if (c >> word && word == "seed" && c >> seed) rec.seed = seed;
            continue;
        }
        std::istringstream words(line);
        std::string timeWord, kind;
        words >> timeWord >> kind;
        RecordedEvent e;
        if (!parseNumber(timeWord, e.t) || e.t < 0) return fail("the line must start with the game time in seconds");
        if (e.t > kMaxGameSeconds) return fail("the game time must be at most 1000000 seconds");
        // The small allowance lets rounding noise through: after 2, a time of 1.9999999995 is
        // accepted and then raised to 2.
        if (e.t + 1e-9 < last) return fail("events must be in time order");
        // Times a hair apart stay in order when they are written rounded.
        e.t = std::max(e.t, last);
        last = e.t;
        std::vector<std::string> args;
        std::string a;
        auto restOfLine = [&]() {
            // The text after "type " as it stands, spaces included.
            size_t pos = line.find(kind, line.find(timeWord) + timeWord.size());
            std::string rest = pos == std::string::npos ? "" : line.substr(pos + kind.size());
            if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
            return rest;
        };
        // Handled before the line is split into words, since the text may hold any number of words
        // and spaces.
        if (kind == "type") {
            e.type = T::Text;
            e.text = restOfLine();
            if (e.text.empty()) return fail("\"type\" needs the text to type");
            rec.events.push_back(e);
            continue;
        }
        while (words >> a) args.push_back(a);
        // Reads args[from] and args[from + 1] without a check of its own, so callers must test the
        // number of arguments first, as the || chains below do.
        auto coords = [&](size_t from, RecordedEvent& ev) {
            double x, y;
            if (!parseNumber(args[from], x) || !parseNumber(args[from + 1], y)) return false;
            // Far beyond any screen, yet small enough that the window's pixels and a recording of
            // them stay finite.
            if (std::fabs(x) > kMaxCoordinate || std::fabs(y) > kMaxCoordinate) return false;
            ev.design = eng::Vec2(float(x), float(y));
            return true;
        };
        if (kind == "tap") {
            if (args.size() != 2 || !coords(0, e)) return fail("\"tap\" needs x and y (from -1000000 to 1000000)");
            // One line becomes two events with the same time and point. touchId keeps its initial
            // 0.
            e.type = T::TouchDown;
            rec.events.push_back(e);
            e.type = T::TouchUp;
            rec.events.push_back(e);
        } else if (kind == "down" || kind == "move" || kind == "up" || kind == "cancel") {
            double id;
            // The id is read as a double, so 1.5 can be refused instead of cut to 1. The range
            // test comes before the cast to int below, which would be undefined for a value that
            // does not fit.
            if (args.size() != 3 || !parseNumber(args[0], id) || id < 0 || id > 1000 || id != std::floor(id) ||
                !coords(1, e))
                return fail("\"" + kind + "\" needs a touch number, x and y (from -1000000 to 1000000)");
            e.touchId = int(id);
            e.type = kind == "down" ? T::TouchDown : kind == "move" ? T::TouchMove : kind == "up" ? T::TouchUp : T::TouchCancel;
            rec.events.push_back(e);
        } else if (kind == "back" || kind == "enter" || kind == "backspace" || kind == "background" ||
                   kind == "foreground") {
            if (!args.empty()) return fail("\"" + kind + "\" takes nothing after it");
            e.type = kind == "back" ? T::Back : kind == "enter" ? T::Enter : kind == "backspace" ? T::Backspace
                     : kind == "background" ? T::Background : T::Foreground;
            rec.events.push_back(e);
        } else {
            return fail(kind.empty() ? "an event name must follow the time" : "unknown event \"" + kind + "\"");
        }
    }
    out = std::move(rec);
    return true;
}

// Times get three decimals, so 1.5 is written as "1.500". A tap has no form of its own here: it
// comes out as the down and up it was parsed into.
std::string formatRecordedEvent(const RecordedEvent& e) {
    char t[32];
    std::snprintf(t, sizeof t, "%.3f", e.t);
    std::string head = std::string(t) + " ";
    auto touch = [&](const char* kind) {
        return head + kind + " " + std::to_string(e.touchId) + " " + number(e.design.x) + " " + number(e.design.y);
    };
    switch (e.type) {
        case T::TouchDown: return touch("down");
        case T::TouchMove: return touch("move");
        case T::TouchUp: return touch("up");
        case T::TouchCancel: return touch("cancel");
        case T::Back: return head + "back";
        case T::Enter: return head + "enter";
        case T::Backspace: return head + "backspace";
        case T::Background: return head + "background";
        case T::Foreground: return head + "foreground";
        case T::Text: {
            // One line per event: line breaks in typed text cannot be written.
            std::string text = e.text;
            std::replace(text.begin(), text.end(), '\n', ' ');
            std::replace(text.begin(), text.end(), '\r', ' ');
            // Empty text gives no line at all, because the parser refuses a "type" with nothing
            // after it.
            return text.empty() ? std::string() : head + "type " + text;
        }
        default: return {};
    }
}

std::string formatRecording(const Recording& r) {
    std::string out;
    // The seed is written as a comment line, which parseRecording picks out again.
    if (r.seed) out += "# seed " + std::to_string(*r.seed) + "\n";
    for (const auto& e : r.events) {
        std::string line = formatRecordedEvent(e);
        // Events without a written form come back as an empty string and are left out, rather than
        // leaving blank lines.
        if (!line.empty()) out += line + "\n";
    }
    return out;
}

}  // namespace lumirrow
