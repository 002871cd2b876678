// A learning record filled without the game: days of play written straight into the database, for
// report tests and benchmarks. A simple learner answers each asking right with a chance that grows
// with how often it met the word.
#pragma once

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "progress/LearningRecord.hpp"
#include "words/WordCatalogue.hpp"

namespace progress_test {

struct SimulatedPlay {
    int firstDay = 20000;
    int days = 365;
    int slot = 0;
    int askingsPerDay = 120;     // plus a "heard" and an "asked" event for each
    double minutesPerDay = 15;
    std::vector<int> types{1, 2, 3};
    int lang = 13;
    uint32_t seed = 1;
};

// Writes the days into the record, one transaction a day. Returns the number of events written.
inline long long simulatePlay(progress::LearningRecord& record, const SimulatedPlay& p) {
    std::mt19937 rng(p.seed);
    std::vector<std::pair<int, int>> words;
    for (int t : p.types)
        for (int i = 1; i <= wordCount(t); ++i) words.push_back({t, i});
    std::vector<int> met(words.size(), 0);
    std::uniform_real_distribution<double> unit(0, 1);
    long long written = 0;
    for (int d = 0; d < p.days; ++d) {
        const int day = p.firstDay + d;
        const double start = day * 86400.0 + 17 * 3600;
        std::vector<progress::Change> changes;
        changes.reserve(static_cast<size_t>(p.askingsPerDay) * 3 + 2);
        changes.emplace_back(progress::SessionStart{static_cast<uint64_t>(d + 1), p.slot, "Phase_3", day, start});
        // Practice a few dozen words at a time, moving on as the days go by.
        const size_t window = std::min<size_t>(words.size(), 30 + static_cast<size_t>(d) * 2);
        for (int a = 0; a < p.askingsPerDay; ++a) {
            size_t w = static_cast<size_t>(rng() % window);
            const double at = start + (p.minutesPerDay * 60.0) * a / p.askingsPerDay;
            const double chance = 1.0 - 0.85 * std::exp(-met[w] / 6.0);
            const bool right = unit(rng) < chance;
            const double latency = right ? 0.6 + 2.2 * unit(rng) * std::exp(-met[w] / 10.0) : 1.5 + unit(rng);
            ++met[w];
            for (progress::Op op : {progress::Op::Heard, progress::Op::Asked, right ? progress::Op::Right : progress::Op::Wrong}) {
                progress::Event e;
                e.slot = p.slot;
                e.at = at;
                e.day = day;
                e.game = "Phase_3";
                e.op = op;
                e.type = words[w].first;
                e.index = words[w].second;
                e.lang = p.lang;
                e.letterCase = 40;
                if (op == progress::Op::Right || op == progress::Op::Wrong) {
                    e.latency = latency;
                    e.first = true;
                }
                changes.emplace_back(std::in_place_type<progress::Event>, e);
                ++written;
            }
        }
        changes.emplace_back(progress::SessionEnd{static_cast<uint64_t>(d + 1), start + p.minutesPerDay * 60.0, true});
        record.apply(changes);
    }
    return written;
}

}  // namespace progress_test
