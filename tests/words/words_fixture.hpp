// A bare engine with a fresh store and the game's globals at their start values, plus helpers to
// switch types on, exclude words and script the random source.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/log.hpp"
#include "engine/random.hpp"
#include "shell/Globals.hpp"
#include "tests/support/harness.hpp"
#include "words/WordSelection.hpp"

class WordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetGlobalsForNewProcess();
        previousSink_ = eng::setLogSink([this](eng::LogLevel level, const std::string& tag, const std::string& text) {
            if (level >= eng::LogLevel::Warn && tag == "words") warnings.push_back(text);
        });
    }
    void TearDown() override { eng::setLogSink(previousSink_); }

    // Only these types are switched on for the slot (in memory, as the game selection screen
    // leaves them).
    void switchOn(std::initializer_list<int> types, int slot = 0) {
        for (int t = 1; t <= 7; ++t) yes_button_show[t * 2 + slot] = 0;
        for (int t : types) yes_button_show[t * 2 + slot] = 1;
    }
    // Stores the exclusion flag 1 for the given words of a type.
    void exclude(int type, const std::vector<int>& indexes, int slot = 0) {
        for (int i : indexes) h.store().setIntegerForKey(exclusionKey(type, i, slot), 1);
    }
    // Excludes every word of the type except the given indexes.
    void keepOnly(int type, const std::vector<int>& keep, int slot = 0) {
        for (int i = 1; i <= wordCount(type); ++i) {
            bool kept = false;
            for (int k : keep) kept = kept || k == i;
            h.store().setIntegerForKey(exclusionKey(type, i, slot), kept ? 0 : 1);
        }
    }
    // The random source returns these values first, then a seeded stream; `consumed()` tells how
    // many of the scripted values were taken.
    void script(std::vector<uint32_t> values, uint64_t seed = 7) {
        auto state = std::make_shared<Script>();
        state->values = std::move(values);
        state->after = eng::seededRandomSource(seed);
        script_ = state;
        eng::setRandomSource([state]() -> uint32_t {
            if (state->pos < state->values.size()) return state->values[state->pos++];
            ++state->pos;
            return state->after();
        });
    }
    size_t consumed() const { return script_ ? script_->pos : 0; }
    // A real random source (libc's arc4random).
    void realRandom() { eng::setRandomSource({}); }

    harness::Harness h{harness::Options{.bootGame = false}};
    std::vector<std::string> warnings;

private:
    struct Script {
        std::vector<uint32_t> values;
        size_t pos = 0;
        eng::RandomSource after;
    };
    std::shared_ptr<Script> script_;
    eng::LogSink previousSink_;
};
