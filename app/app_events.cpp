#include "app/app_events.hpp"

#include "engine/director.hpp"
#include "engine/engine.hpp"

namespace lumirrow {

AppEventSource::AppEventSource(std::unique_ptr<eng::EventSource> live, Recording replay, std::ofstream* record,
                               bool timed)
    : live_(std::move(live)), replay_(std::move(replay)), record_(record), timed_(timed) {}

bool AppEventSource::passesLive(const eng::InputEvent& e) const {
    using T = eng::InputEvent::Type;
    // The window itself (closing, a new size, a redraw) always counts.
    if (e.type == T::Quit || e.type == T::Resize || e.type == T::Expose) return true;
    // While a recording plays, the window's own input would change the game.
    if (!replayDone()) return false;
    // Losing the focus pauses live play; a timed run plays on (another window taking the focus
    // for a moment would otherwise shift everything after it).
    if (timed_ && (e.type == T::Background || e.type == T::Foreground)) return false;
    return true;
}

void AppEventSource::poll(std::vector<eng::InputEvent>& out) {
    eng::Director& d = eng::director();
    double now = d.getTotalTime();
    size_t first = out.size();
    if (live_) {
        buffer_.clear();
        live_->poll(buffer_);
        for (auto& e : buffer_)
            if (passesLive(e)) out.push_back(std::move(e));
    }
    // An event is due in the frame whose time is nearest to it.
    while (next_ < replay_.events.size() && replay_.events[next_].t <= now + 0.5 / 60.0) {
        const RecordedEvent& r = replay_.events[next_++];
        eng::InputEvent e;
        e.type = r.type;
        e.touchId = r.touchId;
        e.text = r.text;
        e.pixel = d.convertToUI(r.design);
        out.push_back(std::move(e));
    }
    if (record_) {
        for (size_t i = first; i < out.size(); ++i) {
            const eng::InputEvent& e = out[i];
            RecordedEvent r;
            r.t = now;
            r.type = e.type;
            r.touchId = e.touchId;
            r.text = e.text;
            r.design = d.convertToGL(e.pixel);
            std::string line = formatRecordedEvent(r);
            if (!line.empty()) *record_ << line << '\n';
        }
        record_->flush();
    }
}

}  // namespace lumirrow
