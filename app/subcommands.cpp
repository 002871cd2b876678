#include "app/subcommands.hpp"

#include "app/preview.hpp"
#if !defined(__EMSCRIPTEN__)
#include "app/report.hpp"
#endif

namespace lumirrow {

std::vector<Subcommand> lumirrowSubcommands() {
    std::vector<Subcommand> list;
    list.push_back(makePreviewSubcommand());  // lumirrow preview FILE
#if !defined(__EMSCRIPTEN__)  // the browser build has no printable reports
    list.push_back(makeReportSubcommand());   // lumirrow report --player N --out FILE
#endif
    return list;
}

}  // namespace lumirrow
