/*
 * Stores learning events and game sessions in an SQLite database and reads them back per slot. A
 * writer opens the file through openFile, which checks it and lets migrate bring the schema up to
 * date; if that fails, startFresh moves the file aside and tries again, ending with a database in
 * memory. A reader opens the file read-only and neither creates nor migrates it. Changes enter
 * through apply, which has write put the whole batch into one transaction. sessionIds_ links
 * session tokens to their rows between batches, so a session can be ended in a later batch than
 * the one that started it.
 */
#include "progress/LearningRecord.hpp"

#include <sqlite3.h>

#include <array>
#include <ctime>
#include <filesystem>

#include "engine/log.hpp"

namespace progress {
namespace {

constexpr const char* kTag = "record";

// Indexed by the numeric value of Op, so the order must match the enum. The names are also what
// the op column stores, and firstAnswers spells two of them out in its SQL; renaming one would cut
// off rows already written.
constexpr std::array<const char*, 11> kOpNames = {"shown", "heard", "asked", "right", "wrong", "found",
                                                  "missed", "built", "drop", "enter", "leave"};

// Schema migrations: entry v takes a database from version v to v + 1. Never edit a released
// entry; add the next one.
const std::vector<const char*>& migrations() {
    // Each entry must end with a semicolon, because migrate appends its own statements directly
    // after it.
    static const std::vector<const char*> m = {
        // 0 -> 1: events and sessions.
        "CREATE TABLE events("
        " id INTEGER PRIMARY KEY,"
        " slot INTEGER NOT NULL,"
        " at REAL NOT NULL,"
        " day INTEGER NOT NULL,"
        " game TEXT NOT NULL,"
        " op TEXT NOT NULL,"
        " type INTEGER NOT NULL DEFAULT 0,"
        " idx INTEGER NOT NULL DEFAULT 0,"
        " lang INTEGER NOT NULL DEFAULT 13,"
        " letter_case INTEGER NOT NULL DEFAULT 0,"
        " latency REAL,"
        " first INTEGER NOT NULL DEFAULT 0,"
        " other_type INTEGER NOT NULL DEFAULT 0,"
        " other_idx INTEGER NOT NULL DEFAULT 0);"
        "CREATE INDEX events_by_slot ON events(slot, id);"
        "CREATE TABLE sessions("
        " id INTEGER PRIMARY KEY,"
        " slot INTEGER NOT NULL,"
        " game TEXT NOT NULL,"
        " day INTEGER NOT NULL,"
        " start REAL NOT NULL,"
        " end REAL NOT NULL);"
        "CREATE INDEX sessions_by_slot ON sessions(slot, id);",
    };
    return m;
}

// A prepared statement that finalises itself.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        // On failure the object stays usable but empty: it tests false and step reports
        // SQLITE_MISUSE, so callers check it before binding.
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            // The callers report what failed; a report opening a half-made file meets this too.
            ENG_LOGD(kTag, "cannot prepare a query of the learning record: %s", sqlite3_errmsg(db));
            stmt_ = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    explicit operator bool() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }
    // Parameters are numbered from 1, while the column readers below count from 0. Returning the
    // statement lets binds be chained.
    Statement& bind(int i, int64_t v) {
        sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    // Without this overload an int argument would be ambiguous between int64_t and double.
    Statement& bind(int i, int v) { return bind(i, static_cast<int64_t>(v)); }
    Statement& bind(int i, double v) {
        sqlite3_bind_double(stmt_, i, v);
        return *this;
    }
    Statement& bind(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the string may go away before the step.
        sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int i, const char* v) {
        // SQLITE_STATIC makes no copy: the pointer must stay valid until the statement has run and
        // been reset or rebound. The constant names from opName meet this.
        sqlite3_bind_text(stmt_, i, v, -1, SQLITE_STATIC);
        return *this;
    }
    Statement& bindNull(int i) {
        sqlite3_bind_null(stmt_, i);
        return *this;
    }
    int step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE; }
    // A statement that has been stepped must be reset before it takes new values. Clearing the
    // bindings as well turns a parameter that is not bound again into NULL instead of leaving the
    // previous row's value.
    void reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    int64_t integer(int col) const { return sqlite3_column_int64(stmt_, col); }
    int integer32(int col) const { return sqlite3_column_int(stmt_, col); }
    double real(int col) const { return sqlite3_column_double(stmt_, col); }
    bool isNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
    std::string text(int col) const {
        auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        // A NULL column becomes an empty string. The length is asked for after the text, as SQLite
        // may convert the value while fetching it.
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

bool damagedCode(int rc) {
    // Extended result codes keep the primary code in their low byte: 267 (SQLITE_CORRUPT_VTAB)
    // masks to 11, which is SQLITE_CORRUPT.
    rc &= 0xff;
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
}

// readEvent reads these by position, so a change of order or a new column has to be made in both
// places.
constexpr const char* kEventColumns =
    "id, slot, at, day, game, op, type, idx, lang, letter_case, latency, first, other_type, other_idx";

Event readEvent(const Statement& s) {
    Event e;
    e.id = s.integer(0);
    e.slot = s.integer32(1);
    e.at = s.real(2);
    e.day = s.integer32(3);
    e.game = s.text(4);
    // An op name this code does not know is read as Op::Shown rather than dropping the row.
    e.op = opFromName(s.text(5)).value_or(Op::Shown);
    e.type = s.integer32(6);
    e.index = s.integer32(7);
    e.lang = s.integer32(8);
    e.letterCase = s.integer32(9);
    // A NULL latency leaves the optional empty, which keeps "not measured" apart from a latency of
    // 0.
    if (!s.isNull(10)) e.latency = s.real(10);
    e.first = s.integer32(11) != 0;
    e.otherType = s.integer32(12);
    e.otherIndex = s.integer32(13);
    return e;
}

}  // namespace

// The value is used as an index without a check, so it must be one of the named operations.
const char* opName(Op op) { return kOpNames[static_cast<size_t>(op)]; }

std::optional<Op> opFromName(std::string_view name) {
    for (size_t i = 0; i < kOpNames.size(); ++i)
        if (name == kOpNames[i]) return static_cast<Op>(i);
    return std::nullopt;
}

LearningRecord::LearningRecord(std::string path, Mode mode) : path_(std::move(path)), mode_(mode) {
    if (mode_ == Mode::Reader) {
        int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
        if (rc == SQLITE_OK) {
            // Waits up to two seconds for a lock held by another connection before giving up with
            // a busy error.
            sqlite3_busy_timeout(db_, 2000);
            // A file that is no database shows it at the first read.
            Statement probe(db_, "SELECT count(*) FROM sqlite_schema");
            rc = probe ? probe.step() : sqlite3_errcode(db_);
            if (rc == SQLITE_ROW) return;
        }
        // A failed open usually still yields a handle that carries the message and must be closed.
        // The text is copied before the close, which would invalidate it.
        error_ = db_ ? sqlite3_errmsg(db_) : "cannot open";
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    if (!openFile()) startFresh("it cannot be opened");
}

LearningRecord::~LearningRecord() { sqlite3_close(db_); }

bool LearningRecord::openFile() {
    sqlite3_close(db_);
    db_ = nullptr;
    // Set anew at each attempt, because startFresh relies on it to decide whether there is a file
    // to move aside.
    inMemory_ = path_ == ":memory:";
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return false;
    sqlite3_busy_timeout(db_, 2000);
    int version = 0;
    {
        Statement v(db_, "PRAGMA user_version");
        // Opening reads nothing from the file yet, so this is the first place where a file that is
        // not a database is noticed.
        if (!v || v.step() != SQLITE_ROW) return false;
        version = v.integer32(0);
    }
    // Comes before the journal mode and the migrations, so that a newer file is not altered by
    // them.
    if (version > kSchemaVersion) {
        ENG_LOGW(kTag, "the learning record %s was written by a newer version (schema %d, this one knows %d); "
                 "it is left as it is and this run records in memory only", path_.c_str(), version, kSchemaVersion);
        sqlite3_close(db_);
        db_ = nullptr;
        // Set before the open, so that a failure here does not make startFresh move the intact
        // newer file aside.
        inMemory_ = true;
        if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) return false;
        return migrate();
    }
    // A database in memory has no file to check and cannot use a write-ahead log.
    if (!inMemory_) {
        Statement wal(db_, "PRAGMA journal_mode=WAL");
        if (!wal || wal.step() != SQLITE_ROW) return false;
        Statement check(db_, "PRAGMA quick_check");
        // quick_check answers with a single row "ok" when it finds nothing; otherwise its rows
        // describe the problems, and the first one is enough to reject the file.
        if (!check || check.step() != SQLITE_ROW || check.text(0) != "ok") return false;
    }
    // With a write-ahead log this setting can lose the latest commits in a power cut but does not
    // damage the database. The result is ignored, since the record also works with the default.
    sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    return migrate();
}

// A new database reports version 0 and runs through every entry; one that is up to date skips the
// loop.
bool LearningRecord::migrate() {
    Statement v(db_, "PRAGMA user_version");
    if (!v || v.step() != SQLITE_ROW) return false;
    int version = v.integer32(0);
    const auto& steps = migrations();
    while (version < static_cast<int>(steps.size())) {
        char* err = nullptr;
        // The schema change and the new version number share one transaction, so a database is
        // never left with the tables of one version and the number of another. From version 0 the
        // script creates the tables, sets user_version to 1 and commits.
        std::string sql = std::string("BEGIN IMMEDIATE;") + steps[static_cast<size_t>(version)] +
                          "PRAGMA user_version=" + std::to_string(version + 1) + ";COMMIT;";
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            ENG_LOGE(kTag, "cannot bring the learning record %s to schema %d: %s", path_.c_str(), version + 1,
                     err ? err : "?");
            sqlite3_free(err);
            // A script that stops halfway leaves its transaction open, and that has to be undone
            // before the connection can be used again.
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
        ++version;
    }
    return true;
}

// Replaces the current database with an empty one, keeping a damaged file under another name.
// openFile does not call back into this method, so there is one attempt at the path and then the
// fallback to memory.
void LearningRecord::startFresh(const std::string& why) {
    sqlite3_close(db_);
    db_ = nullptr;
    // The row numbers belong to the database being given up and would point at unrelated rows in
    // the new one.
    sessionIds_.clear();
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!inMemory_ && fs::exists(path_, ec)) {
        // At time 1000, a path of "a.db" gives "a.db.corrupt-1000". Appending to the full path
        // keeps the file in its directory, so the rename stays on one volume.
        std::string aside = path_ + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
        fs::rename(path_, aside, ec);
        if (ec) {
            ENG_LOGW(kTag, "the learning record %s is damaged (%s) and cannot be moved aside (%s); recording in memory",
                     path_.c_str(), why.c_str(), ec.message().c_str());
            inMemory_ = true;
            sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
            migrate();
            return;
        }
        // The journal files belong to the damaged file; they go with it.
        for (const char* suffix : {"-wal", "-shm"}) {
            // SQLite finds these files by the database's name plus the suffix. Keeping that
            // pairing lets the set-aside copy still be opened with its log, and the new database
            // does not meet a foreign one.
            if (fs::exists(path_ + suffix, ec)) fs::rename(path_ + suffix, aside + suffix, ec);
        }
        setAside_ = aside;
        ENG_LOGW(kTag, "the learning record %s is damaged (%s); kept as %s, starting a fresh one", path_.c_str(),
                 why.c_str(), aside.c_str());
    }
    // Also reached when there was no file at all, for instance when the first open failed before
    // creating one.
    if (openFile()) return;
    ENG_LOGE(kTag, "cannot start a learning record at %s; recording in memory for this run", path_.c_str());
    sqlite3_close(db_);
    db_ = nullptr;
    inMemory_ = true;
    sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    migrate();
}

int LearningRecord::schemaVersion() const {
    if (!db_) return 0;
    Statement v(db_, "PRAGMA user_version");
    return v && v.step() == SQLITE_ROW ? v.integer32(0) : 0;
}

bool LearningRecord::apply(const std::vector<Change>& changes) {
    // An empty batch succeeds before the other checks, even for a reader or without a database.
    if (changes.empty()) return true;
    if (!db_ || mode_ == Mode::Reader) return false;
    if (write(changes)) return true;
    if (!damagedCode(sqlite3_extended_errcode(db_))) {
        ENG_LOGE(kTag, "cannot write %zu changes to the learning record: %s", changes.size(), sqlite3_errmsg(db_));
        return false;
    }
    // The message becomes a string before the call, so it survives the closing of the connection
    // that owns it.
    startFresh(sqlite3_errmsg(db_));
    // The whole batch is repeated on the new database. Since the session ids were cleared, an end
    // whose start is not in this batch finds no row and is skipped.
    return write(changes);
}

// Applies the changes in order within one transaction: either all of them are stored or none.
bool LearningRecord::write(const std::vector<Change>& changes) {
    // IMMEDIATE takes the write lock at once, so any waiting for another writer happens here and
    // not in the middle of the batch. If it fails, there is nothing to undo yet.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    Statement insertEvent(db_,
                          "INSERT INTO events(slot, at, day, game, op, type, idx, lang, letter_case, latency, first, "
                          "other_type, other_idx) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
    // ?4 fills both start and end, so a session whose end never arrives stays in the record with
    // length zero.
    Statement insertSession(db_, "INSERT INTO sessions(slot, game, day, start, end) VALUES(?1, ?2, ?3, ?4, ?4)");
    // max keeps the end from moving backwards: a stored end of 100 stays 100 when 90 arrives.
    Statement updateSession(db_, "UPDATE sessions SET end = max(end, ?1) WHERE id = ?2");
    Statement forgetEvents(db_, "DELETE FROM events WHERE slot = ?1");
    Statement forgetSessions(db_, "DELETE FROM sessions WHERE slot = ?1");
    bool good = insertEvent && insertSession && updateSession && forgetEvents && forgetSessions;
    // Rows of sessions started in this batch are held here until the commit, because a rollback
    // would leave sessionIds_ pointing at rows that do not exist.
    std::map<uint64_t, int64_t> started;
    for (const Change& c : changes) {
        if (!good) break;
        if (auto e = std::get_if<Event>(&c)) {
            insertEvent.bind(1, e->slot).bind(2, e->at).bind(3, e->day).bind(4, e->game).bind(5, opName(e->op));
            insertEvent.bind(6, e->type).bind(7, e->index).bind(8, e->lang).bind(9, e->letterCase);
            if (e->latency) insertEvent.bind(10, *e->latency);
            else insertEvent.bindNull(10);
            insertEvent.bind(11, e->first ? 1 : 0).bind(12, e->otherType).bind(13, e->otherIndex);
            good = insertEvent.step() == SQLITE_DONE;
            insertEvent.reset();
        } else if (auto s = std::get_if<SessionStart>(&c)) {
            insertSession.bind(1, s->slot).bind(2, s->game).bind(3, s->day).bind(4, s->start);
            good = insertSession.step() == SQLITE_DONE;
            insertSession.reset();
            if (good) started[s->token] = sqlite3_last_insert_rowid(db_);
        } else if (auto s = std::get_if<SessionEnd>(&c)) {
            // This batch's starts are searched before the earlier ones, so a session can start and
            // end within the same batch.
            auto it = started.find(s->token);
            int64_t row = 0;
            if (it != started.end()) row = it->second;
            else if (auto known = sessionIds_.find(s->token); known != sessionIds_.end()) row = known->second;
            if (row == 0) continue;  // its start was lost (a fresh record); nothing to end
            updateSession.bind(1, s->end).bind(2, row);
            good = updateSession.step() == SQLITE_DONE;
            // An update that matches no row also finishes with SQLITE_DONE and so does not fail
            // the batch.
            updateSession.reset();
        } else if (auto f = std::get_if<ForgetSlot>(&c)) {
            // Order matters: changes for the slot that come earlier in the batch are deleted too,
            // while those that follow are kept.
            forgetEvents.bind(1, f->slot);
            forgetSessions.bind(1, f->slot);
            good = forgetEvents.step() == SQLITE_DONE && forgetSessions.step() == SQLITE_DONE;
            forgetEvents.reset();
            forgetSessions.reset();
        }
    }
    if (good && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
        for (auto& [token, row] : started) sessionIds_[token] = row;
        // An end that is not marked closed keeps its token, so a later one can move the end of the
        // same row further.
        for (const Change& c : changes)
            if (auto s = std::get_if<SessionEnd>(&c); s && s->closed) sessionIds_.erase(s->token);
        return true;
    }
    // Keep the error of the failing statement for the caller while the transaction is undone.
    int code = sqlite3_extended_errcode(db_);
    std::string message = sqlite3_errmsg(db_);
    // SQLite may already have rolled back by itself after some errors; this then fails harmlessly,
    // which is why its result is ignored.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (damagedCode(code)) return false;
    ENG_LOGD(kTag, "learning record write failed: %s", message.c_str());
    return false;
}

// Rows come back in the order they were written. Without a database, or if the query cannot be
// prepared, for instance because the table does not exist, the list is empty, so a caller cannot
// tell that from a slot without events.
std::vector<Event> LearningRecord::events(int slot) const {
    std::vector<Event> out;
    if (!db_) return out;
    Statement s(db_, (std::string("SELECT ") + kEventColumns + " FROM events WHERE slot = ?1 ORDER BY id").c_str());
    if (!s) return out;
    s.bind(1, slot);
    while (s.step() == SQLITE_ROW) out.push_back(readEvent(s));
    return out;
}

std::vector<Event> LearningRecord::firstAnswers(int slot) const {
    std::vector<Event> out;
    if (!db_) return out;
    Statement s(db_, (std::string("SELECT ") + kEventColumns +
                      " FROM events WHERE slot = ?1 AND first = 1 AND op IN ('right', 'wrong') ORDER BY id")
                         .c_str());
    if (!s) return out;
    s.bind(1, slot);
    while (s.step() == SQLITE_ROW) out.push_back(readEvent(s));
    return out;
}

std::vector<Session> LearningRecord::sessions(int slot) const {
    std::vector<Session> out;
    if (!db_) return out;
    Statement s(db_, "SELECT id, slot, game, day, start, end FROM sessions WHERE slot = ?1 ORDER BY id");
    if (!s) return out;
    s.bind(1, slot);
    while (s.step() == SQLITE_ROW) {
        Session x;
        x.id = s.integer(0);
        x.slot = s.integer32(1);
        x.game = s.text(2);
        x.day = s.integer32(3);
        x.start = s.real(4);
        x.end = s.real(5);
        out.push_back(std::move(x));
    }
    return out;
}

// UNION removes duplicates, so a slot with both events and sessions appears once; the result is in
// ascending order.
std::vector<int> LearningRecord::slots() const {
    std::vector<int> out;
    if (!db_) return out;
    Statement s(db_, "SELECT slot FROM events UNION SELECT slot FROM sessions ORDER BY 1");
    if (!s) return out;
    while (s.step() == SQLITE_ROW) out.push_back(s.integer32(0));
    return out;
}

int64_t LearningRecord::eventCount(int slot) const {
    if (!db_) return 0;
    Statement s(db_, "SELECT count(*) FROM events WHERE slot = ?1");
    if (!s) return 0;
    s.bind(1, slot);
    return s.step() == SQLITE_ROW ? s.integer(0) : 0;
}

// Returns "ok" for a sound database, otherwise the first problem found or SQLite's error text.
// Only the first row is read, so further problems are not listed.
std::string LearningRecord::integrityCheck() const {
    if (!db_) return "no database";
    Statement s(db_, "PRAGMA integrity_check");
    if (!s) return sqlite3_errmsg(db_);
    return s.step() == SQLITE_ROW ? s.text(0) : std::string(sqlite3_errmsg(db_));
}

}  // namespace progress
