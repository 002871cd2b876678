// Shell figures: a text lookup in the string table (kept in memory with a freshness check, against
// reading and parsing the file at every lookup), and the cold start of the program.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/resources.hpp"
#include "shell/Globals.hpp"
#include "shell/Languages.hpp"
#include "shell/MultiLanguage.hpp"
#include "tests/shell/string_table.hpp"
#include "tests/support/harness.hpp"

extern char** environ;

namespace fs = std::filesystem;

namespace {

const int kWordCounts[] = {40, 49, 44, 46, 41, 92};

// Keeps the missing-picture warnings of a pack-less build out of the figures.
const bool kQuiet = (eng::setLogLevel(eng::LogLevel::Error), true);

// The resource folder holding the string table: the generated pack when it has one, else a table
// of the same shape (every word key and every text key, 55 entries each) written for the run.
std::string tableFolder() {
    static std::string folder = [] {
        if (fs::exists(fs::path(harness::packDir()) / kMultiLanguageFile)) return harness::packDir();
        std::map<std::string, std::vector<std::string>> table;
        for (int t = 1; t <= 6; ++t)
            for (int i = 1; i <= kWordCounts[t - 1]; ++i) {
                std::string key = "word" + std::to_string(t) + std::to_string(i);
                for (int n = 0; n < kLanguageCount; ++n) table[key].push_back("w" + std::to_string(t * 100 + i) + "l" + std::to_string(n));
            }
        for (const char* key : {"Pre-K", "Kindergarden", "Grade", "Noun", "All Words", "Grade K", "SETTINGS", "EFFECTS",
                                "MUSIC", "ABC", "Abc", "abc", "Game requires at least 16 selected words!", "Your name",
                                "Select a Character", "LoadingText", "Score", "NEXT", "WELL", "DONE", "Timer",
                                "GREAT WORK", "ALIENS ARE FINALLY HOME", "Lumirrow"})
            for (int n = 0; n < kLanguageCount; ++n) table[key].push_back(std::string(key) + " in language " + std::to_string(n));
        std::string dir = harness::makeTempDir("lumirrow-bench-text");
        shelltest::writeFile(dir + "/" + kMultiLanguageFile, shelltest::stringTableXml(table));
        return dir;
    }();
    return folder;
}

// What the lookup costs as the game does it: settle the language, stat the file, answer from memory.
void BM_TextLookupCached(benchmark::State& state) {
    harness::Harness h({.language = "de", .bootGame = false, .resources = tableFolder()});
    resetMultiLanguageCache();
    TeskMultiLanguageString("word312");
    for (auto _ : state) benchmark::DoNotOptimize(TeskMultiLanguageString("word312"));
    state.SetLabel(tableFolder() == harness::packDir() ? "pack table" : "generated table");
}
BENCHMARK(BM_TextLookupCached)->Unit(benchmark::kMicrosecond);

// A literal reading: settle the language, read and parse the whole file, take one entry.
void BM_TextLookupFreshParse(benchmark::State& state) {
    harness::Harness h({.language = "de", .bootGame = false, .resources = tableFolder()});
    for (auto _ : state) {
        settleLanguageID();
        auto table = eng::resources().readStringArrayDict(kMultiLanguageFile);
        benchmark::DoNotOptimize(lookupMultiLanguage(table, "word312", LanguageID));
    }
    state.SetLabel(tableFolder() == harness::packDir() ? "pack table" : "generated table");
}
BENCHMARK(BM_TextLookupFreshParse)->Unit(benchmark::kMicrosecond);

// In this process: engine boot, launch handler and the splash's first frame, on a fresh store.
void BM_BootToSplashFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        harness::Harness h;
        h.frames(1);
        benchmark::DoNotOptimize(h.sceneName());
    }
}
BENCHMARK(BM_BootToSplashFirstFrame)->Unit(benchmark::kMillisecond);

std::string programPath() {
    return (fs::read_symlink("/proc/self/exe").parent_path() / "lumirrow").string();
}

// A whole process: `lumirrow --headless` from exec to exit after `frames` frames, on a fresh data
// folder. One frame shows the splash; the main screen's first frame is frame 30 (after 0.5 s).
void coldStart(benchmark::State& state, int frames) {
    const std::string program = programPath();
    if (!fs::exists(program)) {
        state.SkipWithError("build/bin/lumirrow is missing");
        return;
    }
    const std::string seconds = std::to_string(frames / 60.0);
    for (auto _ : state) {
        state.PauseTiming();
        const std::string data = harness::makeTempDir("lumirrow-bench-start");
        std::vector<std::string> args = {program, "--headless", "--seconds", seconds, "--data-dir", data,
                                         "--resources", harness::packDir(), "--log-level", "off"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        state.ResumeTiming();
        pid_t pid = 0;
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start lumirrow");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        state.PauseTiming();
        fs::remove_all(data);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("lumirrow failed");
        state.ResumeTiming();
    }
}

void BM_ColdStartProcessToSplashFirstFrame(benchmark::State& state) { coldStart(state, 1); }
BENCHMARK(BM_ColdStartProcessToSplashFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ColdStartProcessToMainScreenFirstFrame(benchmark::State& state) { coldStart(state, 30); }
BENCHMARK(BM_ColdStartProcessToMainScreenFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
