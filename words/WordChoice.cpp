/*
 * Keeps one shared chooser for the whole program; the raw pointer handed out does not own it.
 */
#include "words/WordChoice.hpp"

namespace {
std::shared_ptr<WordChooser>& installed() {
    static std::shared_ptr<WordChooser> chooser;
    return chooser;
}
}  // namespace

void setWordChooser(std::shared_ptr<WordChooser> chooser) { installed() = std::move(chooser); }

WordChooser* wordChooser() { return installed().get(); }
