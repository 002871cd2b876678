// Every place a game shows a word in keeps the word inside its box, however long the word: the
// flash card, the doors of listen and tap, the gears, the bingo cells, the windows of speakers and
// train, the matching cards. A fixture string table makes every word far wider than any real
// one (24 letters), so each place has to shrink it; a place that did not, or shrank it to a width
// wider than its box, would let it out.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "games/FleshCard.hpp"
#include "games/GearView.hpp"
#include "games/Phase_3.hpp"
#include "games/Phase_4.hpp"
#include "games/Phase_7.hpp"
#include "games/phase1.hpp"
#include "shell/Globals.hpp"
#include "shell/Languages.hpp"
#include "shell/ScreenDirectory.hpp"
#include "tests/shell/string_table.hpp"
#include "tests/support/game_helpers.hpp"
#include "words/WordCatalogue.hpp"

namespace {

using harness::Harness;

const std::string kLongWord = "Wonderfullygiganticwoxyz";

// The English text of every word becomes a long word of its own (unique, so no two cards match by
// text where they should not).
std::string longWordsFolder() {
    auto data = eng::Resources().readStringArrayDict(harness::packDir() + "/MultiLanguage.plist");
    std::map<std::string, std::vector<std::string>> table(data.begin(), data.end());
    for (int t = 1; t <= kWordTypeCount; ++t)
        for (int i = 1; i <= wordCount(t); ++i) {
            auto& texts = table[wordKey(t, i)];
            if (texts.size() <= size_t(kEnglish)) texts.resize(size_t(kEnglish) + 1);
            texts[size_t(kEnglish)] = kLongWord.substr(0, kLongWord.size() - 3) + char('a' + t) + char('a' + i / 26) +
                                      char('a' + i % 26);
        }
    std::string dir = harness::makeTempDir("lumirrow-long-words");
    shelltest::writeFile(dir + "/MultiLanguage.plist", shelltest::stringTableXml(table));
    return dir;
}

struct WordInBox {
    const eng::Label* word;
    const eng::Node* box;  // the label's parent, or a sibling drawn behind it
};

struct Place {
    const char* name;
    int game;       // Selected_Level
    double shownAt;  // seconds after entering, when the words are on their boxes
    std::function<std::vector<WordInBox>(Harness&)> words;
};

// Where the text of a label is drawn, in its parent's space: its rendered width placed by its
// alignment in its line, around the line's vertical middle.
eng::Rect textInParent(const eng::Label& label) {
    const eng::Size line = label.getContentSize(), text = label.getRenderedSize();
    float x = 0;
    if (label.getHorizontalAlignment() == eng::TextHAlign::Center) x = (line.width - text.width) / 2;
    if (label.getHorizontalAlignment() == eng::TextHAlign::Right) x = line.width - text.width;
    return label.getNodeToParentTransform().applyRect(eng::Rect(x, line.height / 2, text.width, 0));
}

TEST(WordPlaces, AWordWiderThanAnyPlaceStaysInsideItsBoxInEveryGame) {
    const Place places[] = {
        {"flash cards", 6, 3.0,
         [](Harness& h) {
             auto* g = h.find<FleshCard>();
             return std::vector<WordInBox>{{g->wordLabel, g->card}};
         }},
        {"listen and tap", 2, 11.0,
         [](Harness& h) {
             auto* g = h.find<phase1>();
             std::vector<WordInBox> v;
             for (int d = 0; d < phase1::kDoors; ++d) v.push_back({g->doorWords[d], g->doorPanels[d]});
             return v;
         }},
        {"gears", 1, 4.0,
         [](Harness& h) {
             auto* g = h.find<GearView>();
             std::vector<WordInBox> v;
             for (size_t k = 0; k < g->wordTexts.size(); ++k) v.push_back({g->wordTexts[k], g->wordGears[k]});
             return v;
         }},
        {"bingo", 3, 3.0,
         [](Harness& h) {
             auto* g = h.find<Phase_3>();
             std::vector<WordInBox> v;
             for (int r = 0; r < Phase_3::kRows; ++r)
                 for (int c = 0; c < Phase_3::kColumns; ++c) v.push_back({g->cellWords[r][c], g->cells[r][c]});
             return v;
         }},
        {"speakers and train", 4, 3.0,
         [](Harness& h) {
             auto* g = h.find<Phase_4>();
             std::vector<WordInBox> v;
             for (int i = 0; i < Phase_4::kColumns; ++i) v.push_back({g->windowLabels[i], g->windowBacks[i]});
             return v;
         }},
        {"matching cards", 7, 3.0,
         [](Harness& h) {
             auto* g = h.find<Phase_7>();
             std::vector<WordInBox> v;
             for (int c = 0; c < Phase_7::kCards; ++c) v.push_back({g->frontWords[c], g->fronts[c]});
             return v;
         }},
    };
    harness::TempFolder folder{longWordsFolder()};
    const struct {
        const char* name;
        int width, height;
    } displays[] = {{"tablet", 1024, 768}, {"wide phone", 1136, 640}};
    for (const auto& d : displays) {
        for (const Place& place : places) {
            SCOPED_TRACE(std::string(place.name) + " on the " + d.name);
            Harness h({.width = d.width, .height = d.height, .overlays = {folder.path}});
            h.advance(1.0);
            harness::switchOnWordTypes(0, {1, 6});
            Selected_Level = place.game;
            auto scene = makeGameScreen(place.game);
            ASSERT_TRUE(scene);
            eng::director().replaceScene(scene, eng::FadeTransition{1.0f});
            h.frames(1);
            harness::advanceTo(h, h.time() - Harness::kFrame, place.shownAt);
            int checked = 0;
            for (const WordInBox& w : place.words(h)) {
                if (!w.word || !w.box || w.word->getString().size() != kLongWord.size()) continue;  // not a word yet
                SCOPED_TRACE(w.word->getString());
                ++checked;
                const eng::Rect text = textInParent(*w.word);
                const eng::Rect box = w.word->getParent() == w.box
                                          ? eng::Rect(0, 0, w.box->getContentSize().width, w.box->getContentSize().height)
                                          : w.box->getBoundingBox();
                ASSERT_TRUE(w.word->getParent() == w.box || w.word->getParent() == w.box->getParent());
                EXPECT_GE(text.getMinX(), box.getMinX() - 0.01f);
                EXPECT_LE(text.getMaxX(), box.getMaxX() + 0.01f);
                EXPECT_GE(text.getMidY(), box.getMinY());  // its line's middle lies on the box
                EXPECT_LE(text.getMidY(), box.getMaxY());
            }
            EXPECT_GT(checked, 0) << "no long word was on its box";
        }
    }
}

}  // namespace
