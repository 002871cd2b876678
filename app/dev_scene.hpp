// Built-in test scenes for checking the front end without the game (`--dev-scene NAME`, a
// hidden option): they use only the engine and make their pictures in memory.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/node.hpp"

namespace lumirrow {

// "render-test", on the 1024 × 768 design grid over a light background:
//   sprites 100 × 60, left half red, right half blue: plain at (150, 620); turned 90° clockwise at
//   (400, 620); scaled 1.5 at (620, 620); flipped at (150, 450); opacity 128 at (400, 450);
//   turning 90° a second at (650, 450);
//   a nine-slice (10-pixel green border, white middle) of 300 × 100 at (860, 620);
//   a 200 × 150 clipping rectangle at (40, 60) holding four 200 × 50 bars (yellow, cyan, magenta,
//   orange) at heights 5, 55, 105, 155 inside it, the yellow one shifted 150 to the right;
//   dark blue labels in GROBOLD 40: "Hello" at (400, 300), "مرحبا" at (650, 300), "नमस्ते" at
//   (400, 180), "你好" at (650, 180).
// "input-test": answers every input with an entry of the event log — touches play effects named
// "down ID X Y rN.mp3" (N a random draw), "move ID X Y.mp3" and "up ID X Y.mp3"; the back key plays
// "back.mp3"; typed text is stored under "typed" and the return key flushes the store.
// "skeleton-crowd": twenty mesh characters playing their idle loop — the test skeleton
// "crowd.json" with "features.atlas" from the resource path (`--resources
// tests/engine/data/skeletons`), 60 bones, 20 weighted meshes and 2 IK constraints each; what
// scripts/bench-skeletons times in a window.
std::shared_ptr<eng::Scene> makeDevScene(const std::string& name);
std::vector<std::string> devSceneNames();

}  // namespace lumirrow
