// The recorder: the games' way into the learning record. The games call it where things happen
// (a word shown, heard, asked, answered; a game entered and left); it stamps each event with the
// player slot, language and letter case in use, mirrors it into the event log as a "learn" line,
// and hands it to a writer that commits batches to the database off the frame path.
//
// Writers (one seam, `RecordWriter`):
//   - a writer thread (the default where threads exist): the frame only appends to a queue under a
//     short lock; the thread commits what has queued every `flushSeconds`;
//   - on the main thread (a build without threads, and the tests): the queue is committed from
//     pump() once `flushSeconds` have passed, in one small transaction.
// Either way a killed process loses at most the events of its last second, and the database, in
// WAL mode, is never left broken.
//
// The record's clock is a seam too: the real one reads the system time and the local date; a
// simulation fakes both (RecordClock).
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "progress/LearningRecord.hpp"
#include "progress/Mastery.hpp"
#include "words/WordCatalogue.hpp"

namespace progress {

// Where the record's times and days come from.
class RecordClock {
public:
    virtual ~RecordClock() = default;
    // Seconds since 1970.
    virtual double now() = 0;
    // The calendar day of a moment: days since 1970-01-01 in local time.
    virtual int dayOf(double at) = 0;
    // A steady count of seconds for latencies: the game's own time, so a replay measures the same.
    virtual double gameSeconds() = 0;
};
// The system time and the local time zone; latencies in game time while an engine runs.
std::unique_ptr<RecordClock> makeSystemClock();
// A clock that runs with the game's own time from `startAt` (seconds since 1970), local dates: a
// headless run as fast as it goes still records the minutes the game played.
std::unique_ptr<RecordClock> makeGameTimeClock(double startAt);
// Days since 1970-01-01 of a moment, in the local time zone.
int localDay(double at);

// Commits batches of changes to a learning record.
class RecordWriter {
public:
    virtual ~RecordWriter() = default;
    // Hands over changes in order (called on the main thread; never waits for the disk).
    virtual void submit(std::vector<Change>&& changes) = 0;
    // Called once a frame on the main thread: an inline writer commits here when it is time.
    virtual void pump() {}
    // Returns once every change handed over is committed.
    virtual void flush() = 0;
    // Runs `f` on the record with nothing else using it (opening the record if need be).
    virtual void withRecord(const std::function<void(LearningRecord&)>& f) = 0;
};
// `thread`: a writer thread; otherwise commits from pump() on the main thread.
std::unique_ptr<RecordWriter> makeRecordWriter(std::string databasePath, bool thread, double flushSeconds);

#ifndef LUMIRROW_RECORD_THREAD
#define LUMIRROW_RECORD_THREAD 1
#endif

struct RecorderOptions {
    std::string dataDir;             // the record lives in <dataDir>/LearningRecord.sqlite
    bool writerThread = LUMIRROW_RECORD_THREAD != 0;
    double flushSeconds = 0.25;      // how long changes may wait before they are committed
    MasterySettings mastery;
    bool mirrorToEventLog = true;    // "learn" lines in the engine's event log
};

// What the rule says about one slot's words, per language (kept up to date as answers come in).
class MasteryBook {
public:
    struct Key {
        int lang, type, index;
        auto operator<=>(const Key&) const = default;
    };
    const WordMastery* find(int lang, int type, int index) const;
    WordMastery& at(int lang, int type, int index) { return words_[{lang, type, index}]; }
    const std::map<Key, WordMastery>& words() const { return words_; }
    // Known words of a language.
    int knownCount(int lang) const;
    long nextSeq() { return seq_++; }

private:
    std::map<Key, WordMastery> words_;
    long seq_ = 0;
};

class Recorder {
public:
    explicit Recorder(RecorderOptions options, std::unique_ptr<RecordClock> clock = makeSystemClock(),
                      std::unique_ptr<RecordWriter> writer = nullptr);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // --- events (main thread). The slot, language and letter case are those in use (lblvalue,
    // LanguageID, var_touch_case) unless `lang` names the language of the word's text and sound. ---
    void shown(const std::string& game, Word w, std::optional<int> lang = {});
    void heard(const std::string& game, Word w, std::optional<int> lang = {});
    // A word spoken for the child to find: a new asking of it starts (its latency clock too).
    void asked(const std::string& game, Word w, std::optional<int> lang = {});
    // An answer to the asking of `asked`: right, or `chosen` instead. The first answer of an asking
    // decides it for the mastery rule; the latency runs from the asking to `at` (game seconds of the
    // tap, for a game that judges it later), or to now.
    void answered(const std::string& game, Word asked, bool right, Word chosen = {}, std::optional<double> at = {},
                  std::optional<int> lang = {});
    void pairFound(const std::string& game, Word w, std::optional<int> lang = {});
    void pairMissed(const std::string& game, Word first, Word second, std::optional<int> lang = {});
    void wordBuilt(const std::string& game, Word w, std::optional<int> lang = {});
    void wrongDrop(const std::string& game, Word w, std::optional<int> lang = {});
    // A game entered: its play session starts (a session still open ends first). Returns the
    // session's number for gameLeft, which ends it unless it has ended already.
    uint64_t gameEntered(const std::string& game);
    void gameLeft(uint64_t session);

    // Once a frame: keeps the open session's end up to date and lets an inline writer commit.
    void pump();
    // Everything recorded so far is on disk when this returns.
    void flush();
    // Deletes the slot's whole record (events, play time, mastery).
    void forget(int slot);

    // --- what the record says ---
    // The slot's mastery book, read from the record the first time it is asked for.
    const MasteryBook& mastery(int slot);
    // Runs `f` on the record after a flush (the parents' area and tests read it this way).
    void withRecord(const std::function<void(LearningRecord&)>& f);
    RecordClock& clock() { return *clock_; }
    int today() { return clock_->dayOf(clock_->now()); }
    const MasterySettings& settings() const { return options_.mastery; }
    const RecorderOptions& options() const { return options_; }
    std::string databasePath() const;
    // Events recorded by this process (answers included), for tests and benchmarks.
    long long recordedCount() const { return recorded_; }

private:
    struct OpenAsk {
        std::string game;
        int slot;
        Word word;
        double at;  // game seconds
        bool answered = false;
    };
    Event makeEvent(const std::string& game, Op op, Word w, std::optional<int> lang);
    void record(Event e);
    void mirror(const Event& e);

    RecorderOptions options_;
    std::unique_ptr<RecordClock> clock_;
    std::unique_ptr<RecordWriter> writer_;
    std::vector<OpenAsk> asks_;
    std::array<std::optional<MasteryBook>, 2> books_;
    struct OpenSession {
        uint64_t token;
        std::string game;
        double lastTouch;
    };
    std::optional<OpenSession> session_;
    uint64_t nextToken_ = 1;
    long long recorded_ = 0;
};

// --- the process's recorder ---------------------------------------------------------------------

// Starts the learning record of a data folder (replacing one that runs): the recorder, its
// once-a-frame pump on the running director, and the adaptive word choice for the draws.
Recorder& startLearningRecord(RecorderOptions options, std::unique_ptr<RecordClock> clock = makeSystemClock());
// Flushes and stops it (before the engine shuts down).
void stopLearningRecord();
// The running recorder, or null (then recording does nothing).
Recorder* learningRecord();

// The games' calls: to the running recorder, nothing when none runs.
namespace learn {
void shown(const std::string& game, Word w, std::optional<int> lang = {});
void heard(const std::string& game, Word w, std::optional<int> lang = {});
void asked(const std::string& game, Word w, std::optional<int> lang = {});
void answered(const std::string& game, Word asked, bool right, Word chosen = {}, std::optional<double> at = {},
              std::optional<int> lang = {});
void pairFound(const std::string& game, Word w);
void pairMissed(const std::string& game, Word first, Word second);
void wordBuilt(const std::string& game, Word w, std::optional<int> lang = {});
void wrongDrop(const std::string& game, Word w, std::optional<int> lang = {});
uint64_t gameEntered(const std::string& game);
void gameLeft(uint64_t session);
// The record's game seconds now: the moment of a tap that a game judges later.
double now();
}  // namespace learn

}  // namespace progress
