// The program's event source: the window's live input, the events of a replayed game at their
// game times, and the recording of everything that reaches the game.
#pragma once

#include <fstream>
#include <memory>
#include <vector>

#include "app/recording.hpp"
#include "engine/backend/event_source.hpp"

namespace lumirrow {

class AppEventSource final : public eng::EventSource {
public:
    // `timed`: the run ends at a set game time (--seconds), so it must play the same timeline as
    // the same run without a window. The window's focus and minimising (background / foreground)
    // are then the window's business, not the game's: they do not pause it. A replay's own
    // background and foreground events always reach the game.
    AppEventSource(std::unique_ptr<eng::EventSource> live, Recording replay, std::ofstream* record, bool timed);

    void poll(std::vector<eng::InputEvent>& out) override;

    bool replayDone() const { return next_ >= replay_.events.size(); }

private:
    bool passesLive(const eng::InputEvent& e) const;

    std::unique_ptr<eng::EventSource> live_;
    Recording replay_;
    size_t next_ = 0;
    std::ofstream* record_;
    bool timed_;
    std::vector<eng::InputEvent> buffer_;
};

}  // namespace lumirrow
