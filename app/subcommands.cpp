#include "app/subcommands.hpp"

namespace lumirrow {

std::vector<Subcommand> lumirrowSubcommands() {
    std::vector<Subcommand> list;
    // Subcommands are added here, e.g. the particle and skeleton viewer:
    //   list.push_back(makePreviewSubcommand());   // lumirrow preview FILE
    return list;
}

}  // namespace lumirrow
