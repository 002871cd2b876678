// `lumirrow preview FILE`: shows a particle plist, or a skeleton's .json with its .atlas (a binary
// .skel is named as not read), the way the game draws it — for content makers checking a file before it goes into the
// pack. Headless (the default) it renders for a number of seconds and saves PNG frames; with
// --show it opens a window instead. It prints what the file holds (particle settings; bones, skins
// and animations), then one line "FILE: everything shows" or "FILE: cannot show: ..." naming what
// the game would leave out (unsupported attachment or key types, physics constraints, missing
// atlas regions or pictures), and fails with the loader's reason when the file cannot be read.
#pragma once

#include <iosfwd>
#include <string>

#include "app/subcommands.hpp"

namespace lumirrow {

struct PreviewOptions {
    std::string file;       // .plist (particles), .json or .skel (skeleton)
    std::string atlas;      // skeleton atlas; empty: FILE with .atlas for .json
    std::string animation;  // empty: the skeleton's first animation
    std::string skin;       // empty: the default skin
    bool once = false;      // play the animation once instead of looping
    bool restart = false;   // fire a finished one-shot particle system again
    double seconds = 2;     // length of the headless run (and of a window run when given)
    bool secondsGiven = false;
    double every = 0.25;    // seconds between saved frames
    std::string out = "preview";  // folder for the frames
    bool show = false;      // a window instead of frames
    int width = 1024, height = 768;
    double scale = 0;       // 0: fit a skeleton into the view; particles at 1
    std::string resources;  // the pack, searched after the file's own folder; empty: the default
    std::string logLevel = "info";
};

// Exit codes as the program's: 0 done, 1 the file could not be read or a frame not saved,
// 2 bad options, 3 no display for --show.
int runPreview(const PreviewOptions& options, std::ostream& out, std::ostream& err);

// The `preview` subcommand for the command line.
Subcommand makePreviewSubcommand();

}  // namespace lumirrow
