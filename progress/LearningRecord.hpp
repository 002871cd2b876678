// The learning record: what every player slot saw, heard and answered, and when it played, kept in
// an SQLite database in the data folder ("LearningRecord.sqlite"). Plain SQLite (no extensions, no
// threads of its own), journal in WAL mode with synchronous=NORMAL: a killed process keeps every
// committed transaction and never leaves a broken file; only a power cut can lose the last
// commits.
//
// The file carries its schema version (PRAGMA user_version); opening a file of an older version
// runs the migrations up to the current one. A file that is not a database or fails its check is
// renamed to "<file>.corrupt-<time>" (never deleted, like the settings file) and a fresh record
// started, with a warning. A file of a newer version than this program knows is left alone: the
// record then lives in memory for this run.
//
// One object is used by one thread at a time. Every query takes bound parameters only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;

namespace progress {

inline constexpr const char* kRecordFileName = "LearningRecord.sqlite";
inline constexpr int kSchemaVersion = 1;

// What happened to a word (or to a game, for Enter and Leave).
enum class Op {
    Shown,   // a word shown on its own to be read (a flash card)
    Heard,   // a word spoken (a speaker, the machine, the voice button, a card)
    Asked,   // a word spoken for the child to find; its answers follow
    Right,   // the asked word found
    Wrong,   // something else chosen for the asked word
    Found,   // a pair of cards found (matching cards)
    Missed,  // two cards turned that are not a pair
    Built,   // a word built letter by letter (build the word)
    Drop,    // a letter dropped where it does not belong
    Enter,   // a game entered
    Leave,   // a game left
};
const char* opName(Op op);
std::optional<Op> opFromName(std::string_view name);

struct Event {
    int64_t id = 0;        // order of recording (set by the database)
    int slot = 0;          // player slot 0 or 1
    double at = 0;         // seconds since 1970 (the record's clock)
    int day = 0;           // calendar day of `at`, days since 1970-01-01 (local time)
    std::string game;      // the game's class name ("phase1", "Phase_3", ...)
    Op op = Op::Shown;
    int type = 0;          // the word, 0 for Enter and Leave
    int index = 0;
    int lang = 13;         // language number of the word's text and sound
    int letterCase = 0;    // letter-case style of the shown text
    std::optional<double> latency;  // answers: seconds from the word being spoken
    bool first = false;    // answers: the first answer to that asking
    int otherType = 0;     // Wrong: the word chosen instead; Missed: the second card
    int otherIndex = 0;
};

// A stretch of play in one game.
struct Session {
    int64_t id = 0;
    int slot = 0;
    std::string game;
    int day = 0;       // day of the start
    double start = 0;  // seconds since 1970
    double end = 0;
};

// The changes the writer applies, in order, one transaction per batch.
struct SessionStart {
    uint64_t token;  // names the session for later changes (the database id is not known yet)
    int slot;
    std::string game;
    int day;
    double start;
};
struct SessionEnd {
    uint64_t token;
    double end;
    bool closed;  // false: the session goes on (its end so far, so a killed process keeps it)
};
struct ForgetSlot {
    int slot;
};
using Change = std::variant<Event, SessionStart, SessionEnd, ForgetSlot>;

class LearningRecord {
public:
    enum class Mode {
        Owner,   // the game: creates the file, migrates it, sets a damaged one aside
        Reader,  // a report: opens an existing file as it is and changes nothing
    };

    // Opens the database file (":memory:" for one in memory).
    explicit LearningRecord(std::string path, Mode mode = Mode::Owner);
    ~LearningRecord();
    LearningRecord(const LearningRecord&) = delete;
    LearningRecord& operator=(const LearningRecord&) = delete;

    // False when the file could not be opened at all (a Reader of a missing or damaged file).
    bool ok() const { return db_ != nullptr; }
    // Why a Reader could not open the file (empty when it could).
    const std::string& error() const { return error_; }
    const std::string& path() const { return path_; }
    // The file that was set aside at opening, if any.
    const std::string& setAside() const { return setAside_; }
    bool inMemory() const { return inMemory_; }
    int schemaVersion() const;

    // Applies the changes in one transaction. False (logged) when they could not be written; a
    // damaged file found on the way is set aside and the changes go to a fresh one.
    bool apply(const std::vector<Change>& changes);

    // Every event of a slot in recording order (optionally only answers that decided an asking).
    std::vector<Event> events(int slot) const;
    std::vector<Event> firstAnswers(int slot) const;
    std::vector<Session> sessions(int slot) const;
    // Slots that have any event or session.
    std::vector<int> slots() const;
    int64_t eventCount(int slot) const;

    // "ok" when SQLite's integrity check finds nothing wrong, else its first finding.
    std::string integrityCheck() const;

    sqlite3* handle() const { return db_; }

private:
    bool openFile();
    bool migrate();
    void startFresh(const std::string& why);
    bool write(const std::vector<Change>& changes);

    std::string path_;
    Mode mode_;
    sqlite3* db_ = nullptr;
    bool inMemory_ = false;
    std::string error_;
    std::string setAside_;
    std::map<uint64_t, int64_t> sessionIds_;  // token -> row id, for open sessions
};

}  // namespace progress
