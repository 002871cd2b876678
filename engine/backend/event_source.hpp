// The input seam: window events in window pixels (origin top-left, y down), polled once a frame.
#pragma once

#include <string>
#include <vector>

#include "engine/math.hpp"

namespace eng {

struct InputEvent {
    enum class Type {
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        Back,        // Escape / Android back
        Text,        // text typed into the focused edit box (UTF-8 in `text`)
        Backspace,   // delete the last character of the focused edit box
        Enter,       // return key of the focused edit box
        Background,  // the window lost focus / the app went to the background
        Foreground,
        Resize,      // new window pixel size in `pixel`
        Expose,      // the window's picture was lost (uncovered, restored): draw the next frame
        Quit,
    };
    Type type = Type::TouchDown;
    int touchId = 0;
    Vec2 pixel;  // window pixels, y down
    std::string text;
};

class EventSource {
public:
    virtual ~EventSource() = default;
    // Appends the events that arrived since the last call.
    virtual void poll(std::vector<InputEvent>& out) = 0;
};

// A queue fed by the program itself: the test harness and --replay.
class QueuedEventSource : public EventSource {
public:
    void push(InputEvent e) { queue_.push_back(std::move(e)); }
    void poll(std::vector<InputEvent>& out) override {
        out.insert(out.end(), queue_.begin(), queue_.end());
        queue_.clear();
    }
    bool empty() const { return queue_.empty(); }

private:
    std::vector<InputEvent> queue_;
};

}  // namespace eng
