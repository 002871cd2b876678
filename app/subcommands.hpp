// Subcommands of the program (`lumirrow NAME ...`), each with options of its own. A subcommand
// runs instead of the game when it is named on the command line.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace lumirrow {

struct Subcommand {
    std::string name;
    std::string description;
    // Adds the subcommand's options and positionals to its own CLI11 app (store them in state the
    // two functions share).
    std::function<void(CLI::App&)> configure;
    // Runs it; the return value is the program's exit code.
    std::function<int()> run;
};

// Every subcommand of the program, in the order `--help` lists them (see subcommands.cpp).
std::vector<Subcommand> lumirrowSubcommands();

}  // namespace lumirrow
