// Printable reports of the learning record: one child's (PDF with the charts and word lists, or the
// numbers as CSV or JSON) and a class report merging several devices (one row per child). The
// PDF is drawn with cairo's C API, its text laid out by Pango so every script of the game prints.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "progress/Summary.hpp"

namespace progress {

// One child as a report shows it.
struct ReportChild {
    std::string name;          // the player's name (or "Player1" / "Player2")
    std::string folder;        // the data folder it came from
    std::string languageName;  // the language the numbers are for, in its own name
    PlayerSummary summary;
    std::array<std::string, kWordTypeCount> groupNames;  // "Pre-K", "Grade K", ...
    // Texts of every word of the summary's language, by type (index i at element i - 1).
    std::array<std::vector<std::string>, kWordTypeCount> wordTexts;

    std::string wordText(Word w) const;
};

// The report's own texts, by string-table key (the same keys as the parents' area).
using ReportText = std::function<std::string(const std::string& key)>;
// Every key a report looks up.
const std::vector<std::string>& reportTextKeys();

enum class ReportFormat { Pdf, Csv, Json };
// By the file's extension (.pdf, .csv, .json, any letter case); nothing for another one.
std::optional<ReportFormat> reportFormatOf(const std::string& path);

// Writes one child's report. False with `error` set when the file cannot be written.
bool writeChildReport(const ReportChild& child, const ReportText& text, const std::string& path, std::string& error);
// Draws the first page of a child's PDF report into a PNG picture (`scale` pixels a point).
bool writeChildReportPicture(const ReportChild& child, const ReportText& text, const std::string& path, double scale,
                             std::string& error);
// Writes the class report: one row per child, in the order given.
bool writeClassReport(const std::vector<ReportChild>& children, const ReportText& text, const std::string& path,
                      std::string& error);

}  // namespace progress
