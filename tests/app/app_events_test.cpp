// What of the window's live input reaches the game: live play pauses when the window loses the
// focus; a timed run (--seconds) plays on, so that another window taking the focus for a moment
// does not shift its timeline; while a recording plays, only the window's own events (quit, a new
// size, a redraw) and the recording's events count.
#include <gtest/gtest.h>

#include "app/app_events.hpp"
#include "tests/support/harness.hpp"

namespace {

using T = eng::InputEvent::Type;

class Fixed final : public eng::EventSource {
public:
    explicit Fixed(std::vector<T> types) : types_(std::move(types)) {}
    void poll(std::vector<eng::InputEvent>& out) override {
        for (T t : types_) out.push_back(eng::InputEvent{t, 0, {10, 10}, {}});
        types_.clear();
    }

private:
    std::vector<T> types_;
};

TEST(AppEvents, TheWindowsFocusPausesLivePlayButNeitherATimedRunNorAReplay) {
    harness::Options o;
    o.bootGame = false;
    harness::Harness h(o);
    h.frames(3);
    struct Case {
        const char* what;
        bool timed;
        bool replaying;  // a recording with events still to come
        std::vector<T> live, reach;
    };
    const std::vector<T> window{T::Background, T::TouchDown, T::Foreground, T::Resize, T::Expose, T::Quit};
    const Case cases[] = {
        {"live play", false, false, window, window},
        {"a timed run", true, false, window, {T::TouchDown, T::Resize, T::Expose, T::Quit}},
        // The recording's own background event (due now) is played whatever the window does.
        {"a replay", false, true, window, {T::Resize, T::Expose, T::Quit, T::Background}},
        {"a timed replay", true, true, window, {T::Resize, T::Expose, T::Quit, T::Background}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lumirrow::Recording replay;
        if (c.replaying) {
            replay.events.push_back({h.time(), T::Background, 0, {}, ""});
            replay.events.push_back({h.time() + 100, T::Foreground, 0, {}, ""});
        }
        lumirrow::AppEventSource source(std::make_unique<Fixed>(c.live), replay, nullptr, c.timed);
        std::vector<eng::InputEvent> out;
        source.poll(out);
        std::vector<T> got;
        for (auto& e : out) got.push_back(e.type);
        EXPECT_EQ(got, c.reach);
    }
}

}  // namespace
