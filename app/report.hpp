// `lumirrow report`: a printable report of what a child knows, from a data folder's learning
// record — `--player N` (1 or 2) for one child, `--merge DIR...` for a class (one row per child of
// every folder). The file's extension chooses the form: .pdf (charts and word lists), .csv or
// .json (the numbers). Texts are in the language chosen in the game (the first folder's, for a
// class); word texts in the language the child played last. Nothing in the data folders changes.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "app/subcommands.hpp"

namespace lumirrow {

struct ReportOptions {
    int player = 0;                   // 1 or 2; 0 with --merge
    std::string dataDir;              // empty: the default data folder
    std::vector<std::string> merge;   // data folders of a class report
    std::string out;
    std::string resources;            // empty: the default pack
    std::string language;             // device language when the game has no choice stored; empty: the environment's
    std::string today;                // YYYY-MM-DD; empty: today
    std::string logLevel = "warn";
};

// Exit codes as the program's: 0 written, 1 a record unreadable or the file not written, 2 bad options.
int runReport(const ReportOptions& options, std::ostream& out, std::ostream& err);

Subcommand makeReportSubcommand();

}  // namespace lumirrow
