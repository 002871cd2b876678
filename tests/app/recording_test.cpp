// The recorded-game file: one event a line with its game time, in design coordinates.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/recording.hpp"

namespace {

using lumirrow::Recording;
using lumirrow::RecordedEvent;
using T = eng::InputEvent::Type;

// Reads recordings from text, writes events back as text and checks that the two directions agree.
// Parsing gives a seed and a list of timed events, or returns false with a message that starts
// with the number of the bad line. Writing rounds times and coordinates, so a first round trip is
// compared with tolerances, while the text of a second one must be identical.
TEST(Recording, ReadsEveryKindOfLine) {
    Recording r;
    std::string error;
    ASSERT_TRUE(lumirrow::parseRecording("# a game\n# seed 42\n\n1.50 tap 521 148\n2.00 down 0 300 200\n"
                                         "2.10 move 3 320.5 210\r\n2.20 up 0 320 210\n2.25 cancel 1 0 0\n3.00 back\n"
                                         "4.00 type Anna Lee\n4.20 backspace\n4.50 enter\n5.00 background\n"
                                         "6 foreground\n",
                                         r, error))
        << error;
    // The seed comes from a line that begins with # like a comment, whereas "# a game" is passed
    // over.
    EXPECT_EQ(r.seed, 42u);
    struct Want {
        double t;
        T type;
        int id;
        float x, y;
        std::string text;
    } want[] = {
        {1.5, T::TouchDown, 0, 521, 148, ""}, {1.5, T::TouchUp, 0, 521, 148, ""},
        {2.0, T::TouchDown, 0, 300, 200, ""}, {2.1, T::TouchMove, 3, 320.5f, 210, ""},
        {2.2, T::TouchUp, 0, 320, 210, ""},   {2.25, T::TouchCancel, 1, 0, 0, ""},
        {3.0, T::Back, 0, 0, 0, ""},          {4.0, T::Text, 0, 0, 0, "Anna Lee"},
        {4.2, T::Backspace, 0, 0, 0, ""},     {4.5, T::Enter, 0, 0, 0, ""},
        {5.0, T::Background, 0, 0, 0, ""},    {6.0, T::Foreground, 0, 0, 0, ""},
    };
    // A tap becomes a TouchDown and a TouchUp at the same time and place, so the 11 event lines
    // give 12 events.
    ASSERT_EQ(r.events.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(r.events[i].t, want[i].t);
        EXPECT_EQ(r.events[i].type, want[i].type);
        EXPECT_EQ(r.events[i].touchId, want[i].id);
        // An exact comparison works because the coordinates are whole or end in .5, which a float
        // holds exactly. The move line ends in \r\n, so its 210 also shows that the carriage
        // return does no harm.
        EXPECT_EQ(r.events[i].design, eng::Vec2(want[i].x, want[i].y));
        EXPECT_EQ(r.events[i].text, want[i].text);
    }
}

// Besides wrong words and counts of fields, the cases cover values that are numbers but not
// usable: a negative or fractional touch id, infinities, and NaN, which fails every comparison and
// so slips past a plain "less than zero" test. The limit of 1000000 is itself allowed, as the last
// test in these files' recordings shows; 1000000.001 and -1000001 are not.
TEST(Recording, AMalformedLineIsAnErrorNamingIt) {
    struct Case {
        const char* text;
        const char* line;
    } cases[] = {
        {"1.0 tap 1 2\nhello\n", "line 2:"},
        {"1.0 jump 1 2\n", "line 1: unknown event \"jump\""},
        {"1.0 tap 1\n", "line 1:"},
        {"1.0 tap 1 two\n", "line 1:"},
        {"1.0 down 0 1\n", "line 1:"},
        {"1.0 down -1 1 2\n", "line 1:"},
        {"1.0 down 0.5 1 2\n", "line 1:"},
        {"1.0 back now\n", "line 1:"},
        {"1.0 type\n", "line 1:"},
        {"2.0 back\n1.0 back\n", "line 2: events must be in time order"},
        {"-1 back\n", "line 1:"},
        {"nan back\n", "line 1:"},
        {"1.0\n", "line 1:"},
        {"\n\n# fine\n1.0 tap 1 inf\n", "line 4:"},
        // A time past the longest run would overflow the run's frame count.
        {"1.00 tap 100 100\n1e300 back\n", "line 2: the game time must be at most 1000000 seconds"},
        {"1000000.001 back\n", "line 1:"},
        // A coordinate past the float range would be recorded again as "inf".
        {"1.00 down 0 1e39 100\n1.10 up 0 1e39 100\n", "line 1:"},
        {"1.0 tap 5 -1000001\n", "line 1:"},
    };
    for (auto& c : cases) {
        Recording r;
        // A seed that none of the texts contains, so any write to the recording's seed before the
        // failure would show.
        r.seed = 9;
        std::string error;
        EXPECT_FALSE(lumirrow::parseRecording(c.text, r, error)) << c.text;
        EXPECT_EQ(error.rfind(c.line, 0), 0u) << c.text << " gave: " << error;
        EXPECT_EQ(r.seed, 9u) << "left untouched";
    }
}

TEST(Recording, WrittenLinesReadBackTheSame) {
    std::vector<RecordedEvent> events;
    auto add = [&](double t, T type, int id = 0, eng::Vec2 p = {}, std::string text = {}) {
        RecordedEvent e;
        e.t = t;
        e.type = type;
        e.touchId = id;
        e.design = p;
        e.text = std::move(text);
        events.push_back(e);
    };
    // One frame is 1/60 s, or 0.016667. Written as 0.017 it gives 0.017 × 60 = 1.02, which rounds
    // back to frame 1.
    add(1.0 / 60, T::TouchDown, 0, {521.25f, 148});
    // Coordinates may lie below zero, and touch ids need not start at 0.
    add(61.0 / 60, T::TouchMove, 2, {-3, 800});
    add(2.5, T::TouchUp, 2, {0, 0});
    // The text has a letter outside ASCII and two spaces in a row; both must come back unchanged.
    add(3, T::Text, 0, {}, "Ånna  B");
    add(3.1, T::Back);
    add(3.2, T::Background);
    std::string text;
    // formatRecordedEvent returns a line without its end, so the line break is added here.
    for (auto& e : events) text += lumirrow::formatRecordedEvent(e) + "\n";
    // An event with no written form gives an empty string. It is kept out of the list above
    // because it would become a blank line, which the parser skips, and the event counts would
    // then differ.
    EXPECT_EQ(lumirrow::formatRecordedEvent(RecordedEvent{0, T::Resize, 0, {}, ""}), "") << "not recorded";
    Recording back;
    std::string error;
    ASSERT_TRUE(lumirrow::parseRecording(text, back, error)) << error << "\n" << text;
    ASSERT_EQ(back.events.size(), events.size());
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(text);
        // Times to the millisecond: always the same frame at 60 frames a second.
        EXPECT_EQ(std::llround(back.events[i].t * 60), std::llround(events[i].t * 60));
        EXPECT_EQ(back.events[i].type, events[i].type);
        EXPECT_EQ(back.events[i].touchId, events[i].touchId);
        EXPECT_NEAR(back.events[i].design.x, events[i].design.x, 0.01);
        EXPECT_NEAR(back.events[i].design.y, events[i].design.y, 0.01);
        EXPECT_EQ(back.events[i].text, events[i].text);
    }
}

// Everything that parses writes out as a recording that parses to the same events, rounded once
// (the fuzz target checks this over generated inputs; these are its seeds and edge cases).
TEST(Recording, AParsedRecordingWritesOutAndReadsBackTheSame) {
    const std::string seeds = LUMIRROW_SOURCE_DIR "/fuzz/corpus/replay/";
    // The first text sits exactly on the limits for time and coordinates. In the second the time
    // steps back by 5e-13 s, which is accepted, whereas the step from 2.0 to 1.0 in the malformed
    // cases is refused. The seed in the third is 2^64 - 1, which needs a full unsigned 64-bit
    // value.
    std::vector<std::string> texts = {
        "1000000 tap 1000000 -1000000\n",
        "0.0015000000005 back\n0.0015 back\n",  // a hair out of order, kept in order
        "# seed 18446744073709551615\n1 type  two  spaces\r\n2 type a\rb\n",
    };
    std::ifstream in(seeds + "typical.rec");
    texts.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        Recording first, second, third;
        std::string error;
        ASSERT_TRUE(lumirrow::parseRecording(text, first, error)) << error;
        const std::string written = lumirrow::formatRecording(first);
        ASSERT_TRUE(lumirrow::parseRecording(written, second, error)) << error << "\n" << written;
        EXPECT_EQ(second.seed, first.seed);
        ASSERT_EQ(second.events.size(), first.events.size());
        for (size_t i = 0; i < first.events.size(); ++i) {
            // The tolerances are half of the last written digit: 0.0005 s for milliseconds and
            // 0.005 for hundredths of a unit.
            EXPECT_NEAR(second.events[i].t, first.events[i].t, 0.0005);
            EXPECT_EQ(second.events[i].type, first.events[i].type);
            EXPECT_NEAR(second.events[i].design.x, first.events[i].design.x, 0.005);
            EXPECT_NEAR(second.events[i].design.y, first.events[i].design.y, 0.005);
        }
        // The values were rounded when first written, so writing them again must change nothing.
        // This also compares the typed texts, which the loop above leaves out.
        EXPECT_EQ(lumirrow::formatRecording(second), written);
    }
}

}  // namespace
