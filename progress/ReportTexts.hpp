// A report's child from the running game's own texts: the player's name from the store, the group
// labels and the word texts from the string table (words as stored, without a letter-case style),
// the language's own name from the language-name table.
#pragma once

#include <string>

#include "progress/Report.hpp"

namespace progress {

// The label of a word group in the active language ("Pre-K", "Grade K", "Grade 1", ...).
std::string groupLabel(int type);
// The name of a player slot as the settings screen shows it: the typed name, else "Player1" or
// "Player2".
std::string playerName(int slot);

ReportChild reportChildFromGame(PlayerSummary summary, const std::string& folder);

// The report's texts in the active language.
ReportText gameReportText();

}  // namespace progress
