#include "app/subcommands.hpp"

#include "app/preview.hpp"

namespace lumirrow {

std::vector<Subcommand> lumirrowSubcommands() {
    std::vector<Subcommand> list;
    list.push_back(makePreviewSubcommand());  // lumirrow preview FILE
    return list;
}

}  // namespace lumirrow
