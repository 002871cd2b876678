/*
 * Writes a progress report for one player, or one class report over the data folders of several
 * devices. Each folder is read in turn by booting the engine on a scratch copy of its store,
 * collecting texts and summaries as plain values, and shutting the engine down again. The engine
 * and the game's globals are shared by the whole process, so each reading must be finished before
 * the next begins. The report is written only after every folder has been read.
 */
#include "app/report.hpp"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>

#include "app/lumirrow_app.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "progress/LearningRecord.hpp"
#include "progress/Recorder.hpp"
#include "progress/Report.hpp"
#include "progress/ReportTexts.hpp"
#include "progress/Summary.hpp"
#include "shell/Globals.hpp"
#include "shell/Languages.hpp"
#include "shell/MultiLanguage.hpp"

namespace lumirrow {
namespace fs = std::filesystem;

namespace {

// One data folder read as the game would read it: its settings (names, the chosen language) from
// a copy of its store, so that nothing in the folder is touched, and its learning record.
struct FolderReading {
    std::vector<progress::ReportChild> children;
    std::map<std::string, std::string> texts;  // the report's texts in the folder's language
    std::string problem;                        // why the record could not be read
    // Not an error, unlike problem: a chosen player still gets a summary made from no events,
    // while a merged folder adds no children.
    bool noRecord = false;
};

FolderReading readFolder(const std::string& folder, const std::vector<int>& onlySlots, int today,
                         const ReportOptions& o, const std::string& resources) {
    FolderReading r;
    // The process id keeps runs at the same time apart. Ids are used again by the system, so a
    // leftover folder of that name is cleared first.
    std::string scratch = (fs::temp_directory_path() / ("lumirrow-report-" + std::to_string(::getpid()))).string();
    std::error_code ec;
    fs::remove_all(scratch, ec);
    fs::create_directories(scratch, ec);
    // The error is ignored on purpose of the flow: a folder without a store is still read, with an
    // empty scratch folder as its data.
    fs::copy_file(fs::path(folder) / eng::kStoreFileName, fs::path(scratch) / eng::kStoreFileName, ec);

    eng::EngineConfig cfg;
    cfg.dataDir = scratch;
    cfg.resourcePaths = {resources};
    // The language from --lang, or else from the environment, is offered as the device's language.
    cfg.deviceLanguage = o.language.empty() ? languageFromEnvironment() : o.language;
    eng::Engine::boot(std::move(cfg));
    // Several folders are read in one process, so values left from the previous one must go before
    // this folder's language is settled.
    resetGlobalsForNewProcess();
    settleLanguageID();
    // Copied out while the engine is running; the report is written after it has been shut down.
    for (const std::string& key : progress::reportTextKeys()) r.texts[key] = TeskMultiLanguageString(key);

    const std::string path = (fs::path(folder) / progress::kRecordFileName).string();
    std::vector<int> slots = onlySlots;
    std::optional<progress::LearningRecord> record;
    if (fs::exists(path, ec)) {
        // The record is opened in its own folder, as a reader, and not from the scratch copy,
        // which holds only the store.
        record.emplace(path, progress::LearningRecord::Mode::Reader);
        if (!record->ok()) r.problem = "cannot read the learning record " + path + ": " + record->error();
    } else {
        r.noRecord = true;
    }
    if (r.problem.empty()) {
        // An empty list asks for every slot in the record. Without a record it stays empty, and no
        // children are added.
        if (slots.empty() && record) slots = record->slots();
        const progress::MasterySettings settings;
        for (int slot : slots) {
            // With no record the same summary is built from empty lists, so the report has its
            // usual form for a child who has not played yet.
            progress::PlayerSummary s = record ? progress::summarize(*record, slot, today, settings)
                                               : progress::summarize(std::vector<progress::Event>{},
                                                                     std::vector<progress::Session>{}, slot, today, settings);
            // The folder's absolute path goes along with the summary, as slot numbers repeat from
            // one device to the next.
            r.children.push_back(progress::reportChildFromGame(std::move(s), fs::absolute(folder, ec).string()));
        }
    }
    // An unreadable record also comes through here instead of returning early, so the engine is
    // shut down and the scratch folder removed in that case too.
    record.reset();
    eng::Engine::shutdown();
    fs::remove_all(scratch, ec);
    return r;
}

}  // namespace

// Options are checked before any folder is read, so a wrong --out or --today fails at once. Bad
// options return kExitUsage; folders, records or a report file that fail return kExitFailure.
int runReport(const ReportOptions& o, std::ostream& out, std::ostream& err) {
    eng::LogLevel level = eng::LogLevel::Warn;
    eng::parseLogLevel(o.logLevel, level);
    eng::setLogLevel(level);
    auto usage = [&](const std::string& why) {
        err << "lumirrow report: " << why << "\nRun lumirrow report --help for the options.\n";
        return kExitUsage;
    };
    if (o.merge.empty() && o.player != 1 && o.player != 2) return usage("give --player 1 or 2, or --merge DIR...");
    if (!o.merge.empty() && o.player != 0) return usage("--player and --merge do not go together");
    if (!progress::reportFormatOf(o.out)) return usage("--out must name a .pdf, .csv or .json file");

    // The day is worked out once and passed to every folder, so all children are summarised for
    // the same date even if the run passes midnight.
    int today = progress::localDay(
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
    if (!o.today.empty()) {
        auto d = progress::dayFromText(o.today);
        if (!d) return usage("--today takes a date as YYYY-MM-DD");
        today = *d;
    }
    const std::string resources = o.resources.empty() ? defaultResourcesDir() : o.resources;

    std::vector<progress::ReportChild> children;
    std::map<std::string, std::string> texts;
    // Without --merge this is a list of one, which lets both kinds of report share the loop below.
    const std::vector<std::string> folders = o.merge.empty()
                                                 ? std::vector<std::string>{o.dataDir.empty() ? defaultDataDir() : o.dataDir}
                                                 : o.merge;
    for (size_t i = 0; i < folders.size(); ++i) {
        std::error_code ec;
        if (!fs::is_directory(folders[i], ec)) {
            err << "lumirrow report: " << folders[i] << " is not a folder\n";
            return kExitFailure;
        }
        // Players are counted from 1 and slots from 0, so --player 2 reads slot 1. The empty list
        // for a merge takes every slot the record has.
        FolderReading r = readFolder(folders[i], o.merge.empty() ? std::vector<int>{o.player - 1} : std::vector<int>{},
                                     today, o, resources);
        // One unreadable folder stops the whole run before anything is written, rather than giving
        // a class report with children missing.
        if (!r.problem.empty()) {
            err << "lumirrow report: " << r.problem << "\n";
            return kExitFailure;
        }
        if (r.noRecord) err << "lumirrow report: " << folders[i] << " has no learning record yet (nothing played)\n";
        // The report has a single language, that of the first folder, whatever the others use.
        if (i == 0) texts = std::move(r.texts);
        for (auto& c : r.children) children.push_back(std::move(c));
    }
    // A key without a text is returned as it stands, so a gap shows up in the report by its name.
    // The lambda refers to the local texts, which must outlive it.
    progress::ReportText text = [&texts](const std::string& key) {
        auto it = texts.find(key);
        return it == texts.end() ? key : it->second;
    };
    std::string error;
    // front() relies on children holding one entry: without --merge there is one folder and one
    // slot, and readFolder adds a child for it even when there is no record.
    bool ok = o.merge.empty() ? progress::writeChildReport(children.front(), text, o.out, error)
                              : progress::writeClassReport(children, text, o.out, error);
    if (!ok) {
        err << "lumirrow report: " << error << "\n";
        return kExitFailure;
    }
    out << "wrote " << o.out;
    if (!o.merge.empty()) out << " (" << children.size() << (children.size() == 1 ? " child" : " children") << ")";
    out << "\n";
    return kExitOk;
}

// The options are held by a shared pointer, because the parser fills the bound fields after this
// function has returned and run reads them later.
Subcommand makeReportSubcommand() {
    auto o = std::make_shared<ReportOptions>();
    Subcommand s;
    s.name = "report";
    s.description = "Write a child's progress report (--player N) or a class report (--merge DIR...) as PDF, CSV or JSON";
    s.configure = [o](CLI::App& app) {
        app.add_option("--player", o->player, "The player slot, 1 or 2");
        app.add_option("--data-dir", o->dataDir, "The data folder of the game")->default_str(defaultDataDir());
        // Takes one or more folders after a single --merge, with no upper limit.
        app.add_option("--merge", o->merge, "Data folders of several devices: one row per child")->expected(1, -1);
        app.add_option("--out", o->out, "The report file: .pdf, .csv or .json")->required();
        app.add_option("--resources", o->resources, "Resource pack folder")->default_str(defaultResourcesDir());
        app.add_option("--lang", o->language, "Language of the texts when the game has no language chosen");
        app.add_option("--today", o->today, "The report's date, YYYY-MM-DD (default: today)");
        app.add_option("--log-level", o->logLevel, "debug, info, warn, error or off")->default_str("warn");
    };
    s.run = [o]() { return runReport(*o, std::cout, std::cerr); };
    return s;
}

}  // namespace lumirrow
