#include "app/subcommands.hpp"

#include "app/preview.hpp"
#include "app/report.hpp"

namespace lumirrow {

std::vector<Subcommand> lumirrowSubcommands() {
    std::vector<Subcommand> list;
    list.push_back(makePreviewSubcommand());  // lumirrow preview FILE
    list.push_back(makeReportSubcommand());   // lumirrow report --player N --out FILE
    return list;
}

}  // namespace lumirrow
