// The language popup: a scrolling list of the 55 languages (flag, code, name). Choosing a row makes
// that language the active one for good (stored, and it wins over the device language from then
// on) and restarts at a new main screen; the close button dismisses the popup without a change.
// The main screen, the player selection and the game selection screen open it from their language
// buttons and add it over themselves at z-order 100; while it is open they ignore touches and their
// back key closes it (removing it and clearing isMultiLanguagePopupOpen themselves).
#pragma once

#include <memory>
#include <vector>

#include "engine/label.hpp"
#include "engine/node.hpp"
#include "engine/sprite.hpp"

class VEScrollView;

class LanguageSelection : public eng::Layer {
public:
    static constexpr int kBackgroundTag = 1000;
    static constexpr int kCloseTag = 1001;
    static constexpr int kFirstRowTag = 10000;  // row i has tag 10000 + i
    // Rows are sky blue; the active language's row is marked in sunflower yellow, and the popup
    // opens scrolled so that it shows in the middle of the list.
    static constexpr eng::Color3B kRowColor{27, 181, 247};
    static constexpr eng::Color3B kCurrentRowColor{255, 200, 40};

    static std::shared_ptr<LanguageSelection> create();
    bool init();

    // The scroll view's tap callback: the language of the tapped row was chosen.
    void scrollTouchHandler(eng::Node* cell);

    // Scrolls the list so that `row` (a cell of the scroll view) is in the middle of its window.
    void showRow(eng::Node& row);

    // Only a touch that ends on the close button does anything.
    void onTouchesEnded(const std::vector<eng::Touch*>& touches) override;

    eng::Sprite* background = nullptr;
    eng::Sprite* closeButton = nullptr;
    VEScrollView* scrollView = nullptr;
};
