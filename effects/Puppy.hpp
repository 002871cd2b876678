// The puppy that idles in a corner of the flash cards, the bingo and build the word: the dog and
// its shadow ("puppy", "spuppy"), mirrored; a random move from a table on each tick of the game's
// move timer; a tap that plays "Tap_2" with "Dog.mp3" and is re-armed by the game after 1.5 s.
#pragma once

#include <array>

#include "effects/SkeletonPair.hpp"
#include "engine/audio.hpp"
#include "engine/engine.hpp"

using PuppyMoves = std::array<const char*, 8>;
// The moves a tick draws from (the bingo's puppy has "Idle" where the others tap).
inline constexpr PuppyMoves kPuppyMoves = {"Idle", "Down", "Left", "Idle_EB", "Right", "Tap", "Idle_EB", "Up"};
// Seconds from a tap to the game's re-arm of the tap.
inline constexpr float kPuppyRearm = 1.5f;

struct PuppyLook {
    eng::Vec2 at;          // in the layer's space
    int bodyZ = 5;
    int shadowZ = 4;
    int track = 1;         // where the first animation and the tap play
    const char* first = "Idle_EB";
    const char* skin = nullptr;
};

// The dog and its shadow (a little larger), mirrored, added to `layer`.
SkeletonPair addPuppy(eng::Node& layer, const PuppyLook& look);

// One move of a tick, queued on track 1 of both.
inline void queuePuppyMove(const SkeletonPair& puppy, const char* move) { puppy.addAnimation(1, move); }

// A tap on the puppy, on `game`: Rearm (the game's re-arm of the tap) is due in kPuppyRearm, Moves
// (the game's move timer) stops, "Tap_2" plays on `track` for both with "Dog.mp3", and Moves starts
// again every `movesInterval` seconds.
template <auto Moves, auto Rearm, class Game>
void tapPuppy(Game& game, const SkeletonPair& puppy, int track, float movesInterval) {
    game.template scheduleOnce<Rearm>(kPuppyRearm);
    game.template unschedule<Moves>();
    puppy.setAnimation(track, "Tap_2", false);
    eng::audio().playEffect("Dog.mp3");
    game.template schedule<Moves>(movesInterval);
}
