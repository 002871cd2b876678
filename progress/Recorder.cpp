/*
 * Turns the games' calls into time-stamped events and queues them, in order, for a writer that
 * commits them in batches. A game's call goes through `learn` to the running Recorder, which
 * builds the event, mirrors it and submits it. The writer opens the database lazily, at its first
 * batch or first read. Decided answers also update a slot's mastery book in memory, which is
 * filled from the record at first use and kept current from then on. Recorder flushes before it
 * reads the record, so that queued changes are included.
 */
#include "progress/Recorder.hpp"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <thread>

#include "engine/engine.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"
#include "progress/AdaptiveChoice.hpp"
#include "progress/Summary.hpp"
#include "shell/Globals.hpp"
#include "words/WordChoice.hpp"
#include "words/WordDraws.hpp"

namespace progress {
namespace {

constexpr const char* kTag = "record";

// Monotonic, so setting the system clock cannot stretch or shrink a wait measured with it. Its
// zero is arbitrary: only the difference of two values means anything.
double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

class SystemClock final : public RecordClock {
public:
    double now() override {
        using namespace std::chrono;
        return duration<double>(system_clock::now().time_since_epoch()).count();
    }
    int dayOf(double at) override { return localDay(at); }
    double gameSeconds() override {
        // The two sources count from different zeros, so a latency only makes sense when both of
        // its ends came from the same one.
        if (eng::Engine::exists()) return eng::director().getTotalTime();
        return steadySeconds();
    }
};

class GameTimeClock final : public RecordClock {
public:
    explicit GameTimeClock(double startAt) : start_(startAt) {}
    // With a start of 1000 and 60 game seconds played, now is 1060. Without an engine the game
    // time is 0 and the clock stands still at its start.
    double now() override { return start_ + gameSeconds(); }
    int dayOf(double at) override { return localDay(at); }
    double gameSeconds() override { return eng::Engine::exists() ? eng::director().getTotalTime() : 0.0; }

private:
    double start_;
};

// Commits on the main thread, from pump(), once `flushSeconds` have passed since the last commit.
class InlineWriter final : public RecordWriter {
public:
    InlineWriter(std::string path, double flushSeconds) : path_(std::move(path)), every_(flushSeconds) {}
    ~InlineWriter() override { flush(); }

    void submit(std::vector<Change>&& changes) override {
        // The wait runs from the oldest queued change: only a submit into an empty queue sets the
        // time, so a steady stream of events cannot push the commit back.
        if (pending_.empty()) firstPending_ = steadySeconds();
        for (auto& c : changes) pending_.push_back(std::move(c));
    }
    void pump() override {
        if (!pending_.empty() && steadySeconds() - firstPending_ >= every_) flush();
    }
    void flush() override {
        if (pending_.empty()) return;
        std::vector<Change> batch;
        batch.swap(pending_);
        open().apply(batch);
        eng::noteFilesWritten();  // the browser keeps its copy of the data folder
    }
    // Does not commit the queue itself; Recorder flushes before calling it. `f` may change the
    // record, so the files count as written afterwards.
    void withRecord(const std::function<void(LearningRecord&)>& f) override {
        f(open());
        eng::noteFilesWritten();
    }

private:
    LearningRecord& open() {
        if (!record_) record_ = std::make_unique<LearningRecord>(path_);
        return *record_;
    }
    std::string path_;
    double every_;
    double firstPending_ = 0;
    std::vector<Change> pending_;
    std::unique_ptr<LearningRecord> record_;
};

// Commits from a thread of its own: the frame only appends under a short lock.
class ThreadWriter final : public RecordWriter {
public:
    ThreadWriter(std::string path, double flushSeconds) : path_(std::move(path)), every_(flushSeconds) {
        // Started in the body, when every member that run() uses has been built.
        thread_ = std::thread([this] { run(); });
    }
    ~ThreadWriter() override {
        {
            // Set under the queue lock, so the thread cannot miss it between testing its wait
            // condition and going to sleep. The join below then waits for the last commit.
            std::lock_guard lock(queueMutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    // The thread is not woken here: it looks at the queue every `every_` seconds, so changes
    // gather into one batch.
    void submit(std::vector<Change>&& changes) override {
        std::lock_guard lock(queueMutex_);
        for (auto& c : changes) pending_.push_back(std::move(c));
        // Moving the elements out leaves the vector's size as it was, so the count is right.
        submitted_ += changes.size();
    }
    void flush() override {
        std::unique_lock lock(queueMutex_);
        // Waits only for what was handed over before this call: with 5 submitted and 3 written it
        // returns once written_ reaches 5, whatever is queued meanwhile.
        const uint64_t target = submitted_;
        flushWanted_ = true;
        wake_.notify_all();
        done_.wait(lock, [&] { return written_ >= target || stop_; });
    }
    void withRecord(const std::function<void(LearningRecord&)>& f) override {
        // Keeps the thread's commits out while `f` runs. `f` must not call flush or withRecord:
        // the mutex is not recursive, and a flush could wait for a thread that is waiting for this
        // lock.
        std::lock_guard lock(recordMutex_);
        f(open());
    }

private:
    // Called with recordMutex_ held, as the writer thread and a caller of withRecord both come
    // here and either may be the first to open the record.
    LearningRecord& open() {
        if (!record_) record_ = std::make_unique<LearningRecord>(path_);
        return *record_;
    }
    void run() {
        std::unique_lock lock(queueMutex_);
        for (;;) {
            wake_.wait_for(lock, std::chrono::duration<double>(every_), [&] { return stop_ || flushWanted_; });
            // Cleared before the batch is taken: a flush that arrives during the commit sets it
            // again, and the next wait ends at once.
            flushWanted_ = false;
            std::vector<Change> batch;
            batch.swap(pending_);
            // Read under the same lock as the swap, so it marks exactly the end of this batch.
            const uint64_t upTo = submitted_;
            const bool last = stop_;
            // The commit runs without the queue lock, so submit does not have to wait for the
            // disk.
            lock.unlock();
            if (!batch.empty()) {
                std::lock_guard recordLock(recordMutex_);
                open().apply(batch);
            }
            lock.lock();
            written_ = upTo;
            done_.notify_all();
            // `last` was read before the commit. Changes queued during it get another round, as
            // the wait no longer blocks once stop_ is set.
            if (last && pending_.empty()) return;
        }
    }

    std::string path_;
    double every_;
    std::mutex queueMutex_;
    std::condition_variable wake_, done_;
    std::vector<Change> pending_;
    uint64_t submitted_ = 0, written_ = 0;
    bool stop_ = false, flushWanted_ = false;
    std::mutex recordMutex_;
    std::unique_ptr<LearningRecord> record_;
    std::thread thread_;
};

std::unique_ptr<Recorder>& current() {
    static std::unique_ptr<Recorder> r;
    return r;
}

}  // namespace

int localDay(double at) {
    // Rounded down and not towards zero, so -0.5 falls in the second before 1970. tm counts years
    // from 1900 and months from 0, hence the additions below.
    std::time_t t = static_cast<std::time_t>(std::floor(at));
    std::tm tm{};
    localtime_r(&t, &tm);
    return dayNumber(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

std::unique_ptr<RecordClock> makeSystemClock() { return std::make_unique<SystemClock>(); }

std::unique_ptr<RecordClock> makeGameTimeClock(double startAt) { return std::make_unique<GameTimeClock>(startAt); }

std::unique_ptr<RecordWriter> makeRecordWriter(std::string databasePath, bool thread, double flushSeconds) {
    if (thread) return std::make_unique<ThreadWriter>(std::move(databasePath), flushSeconds);
    return std::make_unique<InlineWriter>(std::move(databasePath), flushSeconds);
}

// --- MasteryBook --------------------------------------------------------------------------------

const WordMastery* MasteryBook::find(int lang, int type, int index) const {
    // A look-up adds no entry, unlike at(), so asking about a word that was never answered does
    // not put it in words().
    auto it = words_.find({lang, type, index});
    return it == words_.end() ? nullptr : &it->second;
}

int MasteryBook::knownCount(int lang) const {
    int n = 0;
    for (auto& [k, m] : words_) n += k.lang == lang && m.known;
    return n;
}

// --- Recorder -----------------------------------------------------------------------------------

Recorder::Recorder(RecorderOptions options, std::unique_ptr<RecordClock> clock, std::unique_ptr<RecordWriter> writer)
    : options_(std::move(options)), clock_(std::move(clock)), writer_(std::move(writer)) {
    if (!clock_) clock_ = makeSystemClock();
    if (!writer_) writer_ = makeRecordWriter(databasePath(), options_.writerThread, options_.flushSeconds);
}

Recorder::~Recorder() {
    // Ending the session queues its end and the Leave event, so the flush has to come after it.
    if (session_) gameLeft(session_->token);
    writer_->flush();
}

std::string Recorder::databasePath() const {
    if (options_.dataDir.empty()) return ":memory:";
    return (std::filesystem::path(options_.dataDir) / kRecordFileName).string();
}

Event Recorder::makeEvent(const std::string& game, Op op, Word w, std::optional<int> lang) {
    Event e;
    // Any value but 1 counts as slot 0, so e.slot can index the two books.
    e.slot = lblvalue == 1 ? 1 : 0;
    e.at = clock_->now();
    // Taken from e.at and not from a second reading, so time and day agree around midnight.
    e.day = clock_->dayOf(e.at);
    e.game = game;
    e.op = op;
    e.type = w.type;
    e.index = w.index;
    e.lang = lang.value_or(LanguageID);
    e.letterCase = var_touch_case;
    return e;
}

void Recorder::mirror(const Event& e) {
    if (!options_.mirrorToEventLog || !eng::Engine::exists()) return;
    eng::GameEvent g;
    g.kind = "learn";
    g.op = opName(e.op);
    g.game = e.game;
    g.wordType = e.type;
    g.wordIndex = e.index;
    g.latency = e.latency;
    eng::events().add(std::move(g));
}

void Recorder::record(Event e) {
    ++recorded_;
    // Mirrored first, because the event is moved away below.
    mirror(e);
    std::vector<Change> one;
    one.emplace_back(std::move(e));
    writer_->submit(std::move(one));
}

void Recorder::shown(const std::string& game, Word w, std::optional<int> lang) {
    record(makeEvent(game, Op::Shown, w, lang));
}

void Recorder::heard(const std::string& game, Word w, std::optional<int> lang) {
    record(makeEvent(game, Op::Heard, w, lang));
}

void Recorder::asked(const std::string& game, Word w, std::optional<int> lang) {
    Event e = makeEvent(game, Op::Asked, w, lang);
    // A new asking of the same word replaces one that was never answered.
    std::erase_if(asks_, [&](const OpenAsk& a) { return a.game == game && a.slot == e.slot && a.word == w; });
    asks_.push_back({game, e.slot, w, clock_->gameSeconds()});
    // Unanswered askings would pile up while a game stays open. Beyond 64 the oldest is dropped;
    // an answer to it is still recorded, but without a latency and not as a first answer.
    if (asks_.size() > 64) asks_.erase(asks_.begin());
    record(std::move(e));
}

void Recorder::answered(const std::string& game, Word asked, bool right, Word chosen, std::optional<double> at,
                        std::optional<int> lang) {
    Event e = makeEvent(game, right ? Op::Right : Op::Wrong, asked, lang);
    if (!right) {
        e.otherType = chosen.type;
        e.otherIndex = chosen.index;
    }
    // Asked at 10.0, a wrong answer at 11.5 gets latency 1.5 and first = true, and leaves the
    // asking open. The right one at 13.0 gets latency 3.0 and first = false, and closes it.
    auto it = std::find_if(asks_.begin(), asks_.end(),
                           [&](const OpenAsk& a) { return a.game == game && a.slot == e.slot && a.word == asked; });
    if (it != asks_.end()) {
        // An `at` that lies before the asking gives 0, not a negative latency.
        e.latency = std::max(0.0, at.value_or(clock_->gameSeconds()) - it->at);
        e.first = !it->answered;
        it->answered = true;
        if (right) asks_.erase(it);
    }
    if (e.first) {
        // Only a book already loaded is updated. One that is not will read this answer from the
        // record in mastery(), so the answer counts once. `first` is set only together with the
        // latency, so there is a value to read.
        if (auto& book = books_[static_cast<size_t>(e.slot)]) {
            Answer a{e.day, right, *e.latency};
            applyAnswer(book->at(e.lang, e.type, e.index), a, options_.mastery, book->nextSeq());
        }
    }
    record(std::move(e));
}

void Recorder::pairFound(const std::string& game, Word w, std::optional<int> lang) {
    record(makeEvent(game, Op::Found, w, lang));
}

void Recorder::pairMissed(const std::string& game, Word first, Word second, std::optional<int> lang) {
    Event e = makeEvent(game, Op::Missed, first, lang);
    e.otherType = second.type;
    e.otherIndex = second.index;
    record(std::move(e));
}

void Recorder::wordBuilt(const std::string& game, Word w, std::optional<int> lang) {
    record(makeEvent(game, Op::Built, w, lang));
}

void Recorder::wrongDrop(const std::string& game, Word w, std::optional<int> lang) {
    record(makeEvent(game, Op::Drop, w, lang));
}

uint64_t Recorder::gameEntered(const std::string& game) {
    if (session_) gameLeft(session_->token);
    Event e = makeEvent(game, Op::Enter, {}, {});
    // The session and its Enter event share one time, e.at.
    session_ = OpenSession{nextToken_++, game, e.at};
    std::vector<Change> changes;
    changes.emplace_back(SessionStart{session_->token, e.slot, game, e.day, e.at});
    writer_->submit(std::move(changes));
    record(std::move(e));
    return session_->token;
}

void Recorder::gameLeft(uint64_t session) {
    if (!session_ || session_->token != session) return;  // ended already (another game entered)
    // Copied, because session_ is reset before the name is last used.
    const std::string game = session_->game;
    Event e = makeEvent(game, Op::Leave, {}, {});
    std::vector<Change> changes;
    changes.emplace_back(SessionEnd{session_->token, e.at, true});
    writer_->submit(std::move(changes));
    session_.reset();
    // Open askings of this game go for both slots, so that an old asking cannot time an answer
    // after the game is entered again.
    std::erase_if(asks_, [&](const OpenAsk& a) { return a.game == game; });
    record(std::move(e));
}

void Recorder::pump() {
    if (session_) {
        double now = clock_->now();
        // Once a second and not each frame, so the queue does not fill with updates of the same
        // end time.
        if (now - session_->lastTouch >= 1.0) {
            session_->lastTouch = now;
            std::vector<Change> changes;
            changes.emplace_back(SessionEnd{session_->token, now, false});
            writer_->submit(std::move(changes));
        }
    }
    writer_->pump();
}

void Recorder::flush() { writer_->flush(); }

void Recorder::forget(int slot) {
    if (slot != 0 && slot != 1) return;
    std::vector<Change> changes;
    changes.emplace_back(ForgetSlot{slot});
    // Queued like any event, so answers submitted earlier come before the deletion and later ones
    // after it.
    writer_->submit(std::move(changes));
    std::erase_if(asks_, [&](const OpenAsk& a) { return a.slot == slot; });
    // An empty book rather than none: mastery() then finds it loaded and does not read the record
    // again.
    books_[static_cast<size_t>(slot)] = MasteryBook{};
    // The new words adaptive practice brought in for that child go too.
    if (auto* chooser = dynamic_cast<AdaptiveChooser*>(wordChooser())) chooser->planner(slot).forgetIntroduced();
    ENG_LOGI(kTag, "the learning record of player %d was deleted", slot + 1);
}

const MasteryBook& Recorder::mastery(int slot) {
    slot = slot == 1 ? 1 : 0;
    auto& book = books_[static_cast<size_t>(slot)];
    if (!book) {
        book.emplace();
        // Without this, answers still queued would be absent from the book, as answered() adds
        // only those that come after it is loaded.
        writer_->flush();
        writer_->withRecord([&](LearningRecord& r) {
            for (const Event& e : r.firstAnswers(slot)) {
                if (!e.latency) continue;
                Answer a{e.day, e.op == Op::Right, *e.latency};
                // The same rule and settings as for live answers, replayed in recording order, so
                // a loaded book continues without a break.
                applyAnswer(book->at(e.lang, e.type, e.index), a, options_.mastery, book->nextSeq());
            }
        });
    }
    return *book;
}

void Recorder::withRecord(const std::function<void(LearningRecord&)>& f) {
    writer_->flush();
    writer_->withRecord(f);
}

// --- the process's recorder ---------------------------------------------------------------------

Recorder& startLearningRecord(RecorderOptions options, std::unique_ptr<RecordClock> clock) {
    // The old recorder goes first, so its queue is handled before a new one opens a record in its
    // place.
    stopLearningRecord();
    current() = std::make_unique<Recorder>(std::move(options), std::move(clock));
    // The hook looks the recorder up each frame instead of holding a pointer, so it does nothing
    // when none runs.
    if (eng::Engine::exists()) eng::director().setFrameHook([] {
        if (auto* r = learningRecord()) r->pump();
    });
    installAdaptiveChoice();
    return *current();
}

void stopLearningRecord() {
    if (!current()) return;
    // The word choice and the hook are taken down while the recorder still exists; the reset then
    // ends an open session and flushes the rest.
    uninstallAdaptiveChoice();
    if (eng::Engine::exists()) eng::director().setFrameHook({});
    current().reset();
}

Recorder* learningRecord() { return current().get(); }

namespace learn {

void shown(const std::string& game, Word w, std::optional<int> lang) {
    if (auto* r = learningRecord()) r->shown(game, w, lang);
}
void heard(const std::string& game, Word w, std::optional<int> lang) {
    if (auto* r = learningRecord()) r->heard(game, w, lang);
}
void asked(const std::string& game, Word w, std::optional<int> lang) {
    if (auto* r = learningRecord()) r->asked(game, w, lang);
}
void answered(const std::string& game, Word asked, bool right, Word chosen, std::optional<double> at,
              std::optional<int> lang) {
    if (auto* r = learningRecord()) r->answered(game, asked, right, chosen, at, lang);
}
void pairFound(const std::string& game, Word w) {
    if (auto* r = learningRecord()) r->pairFound(game, w);
}
void pairMissed(const std::string& game, Word first, Word second) {
    if (auto* r = learningRecord()) r->pairMissed(game, first, second);
}
void wordBuilt(const std::string& game, Word w, std::optional<int> lang) {
    if (auto* r = learningRecord()) r->wordBuilt(game, w, lang);
}
void wrongDrop(const std::string& game, Word w, std::optional<int> lang) {
    if (auto* r = learningRecord()) r->wrongDrop(game, w, lang);
}
uint64_t gameEntered(const std::string& game) {
    auto* r = learningRecord();
    // Tokens count from 1, so 0 matches no session and a later gameLeft(0) ends nothing.
    return r ? r->gameEntered(game) : 0;
}
void gameLeft(uint64_t session) {
    if (auto* r = learningRecord()) r->gameLeft(session);
}
double now() {
    auto* r = learningRecord();
    // The same time base as the start of an asking. Asked at 20.0, tapped at 21.2 and judged at
    // 23.0, a word gets latency 1.2 when the game passes the tap's time as `at`.
    return r ? r->clock().gameSeconds() : 0.0;
}

}  // namespace learn

}  // namespace progress
