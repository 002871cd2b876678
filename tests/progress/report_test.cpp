// The report files: a child's PDF (charts on page 1, every word from page 2), CSV (a line a word)
// and JSON (the numbers), and the class report (a row a child) — with the numbers of the summary.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/backend/image.hpp"
#include "progress/Report.hpp"
#include "progress/ReportTexts.hpp"
#include "tests/progress/progress_fixture.hpp"
#include "tests/progress/simulated_record.hpp"
#include "tests/support/screenshots.hpp"

namespace {

using namespace progress;
using progress_test::TempDir;

// Simulates 40 days of play, sums them up for one child and writes that child's report in each
// format, then reads the files back. The numbers expected in JSON and CSV come mostly from the
// same summary the writer was given, so these tests check the writing and not the summing up. The
// ending of the path picks the format. PDF files are checked only for their signature and page
// count, since their contents are not easily compared.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

size_t countOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// dir is declared first and so destroyed last, which keeps the folder in place until the harness
// and the rest are gone.
class ReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        LearningRecord record(dir.file(kRecordFileName));
        progress_test::SimulatedPlay play;
        play.days = 40;
        // 40 days with the last one today: from day 20811 - 39 = 20772 to day 20811.
        play.firstDay = today - 39;
        simulatePlay(record, play);
        summary = summarize(record, 0, today, MasterySettings{});
        // The name has to be in the store before reportChildFromGame runs, which is how the child
        // comes to be called Anna.
        h.store().setStringForKey("Player1", "Anna");
        child = reportChildFromGame(summary, dir.path());
    }

    TempDir dir;
    const int today = dayNumber(2026, 12, 24);
    harness::Harness h{harness::Options{.bootGame = false}};
    PlayerSummary summary;
    ReportChild child;
};

TEST_F(ReportTest, APdfWithTheChartsAndEveryWord) {
    const std::string path = dir.file("anna.pdf");
    std::string error;
    ASSERT_TRUE(writeChildReport(child, gameReportText(), path, error)) << error;
    const std::string pdf = readAll(path);
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    // The line break or space after the word keeps /Type /Pages, the node that lists the pages,
    // out of the count.
    EXPECT_GE(countOf(pdf, "/Type /Page\n") + countOf(pdf, "/Type /Page "), 2u);
}

// The first page as a picture, for people to look at (the README shows it), and the whole PDF.
using ReportScreenshots = ReportTest;
// The alias gives this test a suite name of its own with the same fixture, so it can be picked or
// left out by a filter.
TEST_F(ReportScreenshots, TheFirstPage) {
    std::string error;
    const std::string png = harness::screenshotPath("report_page1.png");
    ASSERT_TRUE(writeChildReportPicture(child, gameReportText(), png, 1.5, error)) << error;
    eng::Image img;
    ASSERT_TRUE(eng::loadImage(png, img));
    // At a scale of 1.5 this means a page about 595 units wide; another scale or page size changes
    // the number.
    EXPECT_EQ(img.width, 893);
    EXPECT_TRUE(writeChildReport(child, gameReportText(), harness::screenshotPath("report_anna.pdf"), error));
}

TEST_F(ReportTest, TheJsonHoldsTheSummarysNumbers) {
    const std::string path = dir.file("anna.json");
    std::string error;
    ASSERT_TRUE(writeChildReport(child, gameReportText(), path, error)) << error;
    auto j = nlohmann::json::parse(readAll(path));
    EXPECT_EQ(j["name"], "Anna");
    EXPECT_EQ(j["today"], "2026-12-24");
    EXPECT_EQ(j["known"], summary.known);
    EXPECT_EQ(j["learning"], summary.learning);
    // Guards the comparisons above: with an empty summary they would hold as 0 == 0.
    EXPECT_GT(summary.known, 0);
    EXPECT_GT(summary.learning, 0);
    ASSERT_EQ(j["groups"].size(), 6u);
    EXPECT_EQ(j["groups"][0]["group"], "Pre-K");
    EXPECT_EQ(j["groups"][0]["known"], summary.groups[0].known);
    EXPECT_EQ(j["knownByDay"].size(), 30u);
    // Days run from oldest to newest, so the last of the 30 entries is today, while knownOn counts
    // days back from today.
    EXPECT_EQ(j["knownByDay"][29]["known"], summary.knownOn(0));
    EXPECT_EQ(j["knownByDay"][29]["day"], "2026-12-24");
    EXPECT_EQ(j["minutesByDay"].size(), 14u);
    EXPECT_DOUBLE_EQ(j["minutesByDay"][13]["minutes"].get<double>(), 15.0);
    EXPECT_EQ(j["hardest"].size(), summary.hardest.size());
    EXPECT_EQ(j["hardest"][0]["word"], child.wordText(summary.hardest[0].word));
    EXPECT_EQ(j["hardest"][0]["misses"], summary.hardest[0].misses);
    EXPECT_EQ(j["dueWords"].size(), summary.dueToday.size());
    EXPECT_EQ(j["daysPlayed"], 40);
    // 40 days of 15 minutes each.
    EXPECT_DOUBLE_EQ(j["minutes"].get<double>(), 600.0);
}

TEST_F(ReportTest, TheCsvHasALineAWord) {
    // The ending in capitals is deliberate: the format has to be found whatever the case.
    const std::string path = dir.file("anna.CSV");
    std::string error;
    ASSERT_TRUE(writeChildReport(child, gameReportText(), path, error)) << error;
    std::istringstream in(readAll(path));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "group,type,index,word,state,asked,misses,due");
    int lines = 0, known = 0, learning = 0;
    while (std::getline(in, line)) {
        ++lines;
        // The commas on both sides tie the match to a whole field; the comparison adds 1 or 0.
        known += line.find(",known,") != std::string::npos;
        learning += line.find(",learning,") != std::string::npos;
    }
    // 312 lines, a fixed sum that does not depend on which words the simulated play reached.
    EXPECT_EQ(lines, 40 + 49 + 44 + 46 + 41 + 92);
    EXPECT_EQ(known, summary.known);
    EXPECT_EQ(learning, summary.learning);
}

TEST_F(ReportTest, TheClassReportHasARowAChild) {
    ReportChild ben = child;
    // A comma and quotes force CSV quoting: the field is wrapped in quotes and each inner quote
    // doubled, which with the comma after it gives the 13 characters compared below.
    ben.name = "Ben, \"B\"";
    ben.summary.known = 3;
    std::string error;
    const std::string csvPath = dir.file("class.csv");
    ASSERT_TRUE(writeClassReport({child, ben}, gameReportText(), csvPath, error)) << error;
    std::istringstream in(readAll(csvPath));
    std::string header, anna, benLine, extra;
    std::getline(in, header);
    std::getline(in, anna);
    std::getline(in, benLine);
    // Reading a fourth line has to fail: a header and two children, nothing more.
    EXPECT_FALSE(std::getline(in, extra));
    EXPECT_EQ(header.substr(0, 25), "name,folder,slot,language");
    EXPECT_EQ(anna.substr(0, 5), "Anna,");
    EXPECT_EQ(benLine.substr(0, 13), "\"Ben, \"\"B\"\"\",");
    const std::string pdfPath = dir.file("class.pdf");
    ASSERT_TRUE(writeClassReport({child, ben}, gameReportText(), pdfPath, error)) << error;
    EXPECT_EQ(readAll(pdfPath).substr(0, 5), "%PDF-");
    ASSERT_TRUE(writeClassReport({child, ben}, gameReportText(), dir.file("class.json"), error)) << error;
    auto j = nlohmann::json::parse(readAll(dir.file("class.json")));
    ASSERT_EQ(j["children"].size(), 2u);
    EXPECT_EQ(j["children"][1]["known"], 3);
}

TEST_F(ReportTest, AFileThatCannotBeWrittenIsAnError) {
    std::string error;
    EXPECT_FALSE(writeChildReport(child, gameReportText(), dir.file("no/such/folder/x.pdf"), error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(writeChildReport(child, gameReportText(), dir.file("x.csv/"), error));
    // An unknown ending is refused; there is no format to fall back on.
    EXPECT_FALSE(writeChildReport(child, gameReportText(), dir.file("x.txt"), error));
    EXPECT_EQ(reportFormatOf("a/b.Json"), ReportFormat::Json);
    EXPECT_FALSE(reportFormatOf("report").has_value());
}

TEST(Days, DatesAndDayNumbers) {
    EXPECT_EQ(dayText(0), "1970-01-01");
    EXPECT_EQ(dayNumber(2026, 12, 24), 20811);
    EXPECT_EQ(dayText(20811), "2026-12-24");
    // Holds only if the text was accepted: an empty result never equals a number. 2024 is a leap
    // year, so the day exists.
    EXPECT_EQ(dayFromText("2024-02-29"), dayNumber(2024, 2, 29));
    // The right shape is not enough, the date has to exist; below, another notation and a single
    // trailing character are refused too.
    EXPECT_FALSE(dayFromText("2026-02-30").has_value());
    EXPECT_FALSE(dayFromText("24.12.2026").has_value());
    EXPECT_FALSE(dayFromText("2026-12-24x").has_value());
}

}  // namespace
