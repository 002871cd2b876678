// The seam through which a higher layer may choose which word a draw takes (adaptive practice:
// progress/AdaptiveChoice.hpp). A draw works out, as always, which words its rules accept — the
// switched-on types, the exclusions, its own rules against repeats, the fix-up pass's "no index 1,
// no word twice" — and only then offers those candidates to the chooser. So a chooser can change
// which of the acceptable words comes up, never the slots, counts, exclusions or duplicate rules.
//
// Without a chooser, or when it declines (returns nothing), the draw makes its own plain random
// choice and consumes exactly the random numbers it always did.
#pragma once

#include <memory>
#include <optional>
#include <span>

struct WordChoiceRequest {
    int slot = 0;                    // player slot the draw is for
    int type = 0;                    // word type of the draw (already chosen by the type draw)
    std::span<const int> candidates; // acceptable indexes of that type, in increasing order
    bool distractor = false;         // a word shown beside the asked one (listen and tap's doors)
};

class WordChooser {
public:
    virtual ~WordChooser() = default;
    // A game starts a new set of words for the slot (a board, a deal of cards, a game's questions).
    virtual void beginRound(int slot) {}
    // One of the candidates, or nothing for the plain draw.
    virtual std::optional<int> choose(const WordChoiceRequest& request) = 0;
};

// The chooser the game-facing draws consult (null: plain draws only).
void setWordChooser(std::shared_ptr<WordChooser> chooser);
WordChooser* wordChooser();
