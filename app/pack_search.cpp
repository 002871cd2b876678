/*
 * Finds the folder the game loads its resource pack from and words the search for messages and
 * help. An ordered candidate list is built from the program's folder, or from the explicit folder
 * alone; each candidate is inspected on disk until one is usable, and every look is kept with its
 * result so a failure can be explained. Nothing is cached, so each call reads the disk afresh.
 */
#include "app/pack_search.hpp"

#include <filesystem>
#include <system_error>

#include "shell/MultiLanguage.hpp"

namespace lumirrow {
namespace fs = std::filesystem;

std::string executableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    return exe.parent_path().string();
}

std::vector<PackCandidate> packSearchOrder(const std::string& exeDir) {
    std::vector<PackCandidate> order;
    if (exeDir.empty()) return order;
    // Where `cmake --install` (and the Debian package) put the pack, relative to the program.
    order.push_back({(fs::path(exeDir) / LUMIRROW_PACK_FROM_BIN).lexically_normal().string(), "installed with the program"});
    // The build tree's own pack, for the program that build made; an installed copy never looks
    // at the tree it was built in.
    std::error_code ec;
    // Compares the folders themselves, not their spelling, so a symlinked path to the build folder
    // still matches. If either path cannot be resolved, the error goes to ec and the candidate is
    // left out.
    if (fs::equivalent(exeDir, LUMIRROW_BUILD_BIN_DIR, ec))
        order.push_back({LUMIRROW_BUILD_PACK_DIR, "this build tree"});
    return order;
}

PackState inspectPack(const std::string& dir) {
    std::error_code ec;
    if (dir.empty() || !fs::is_directory(dir, ec)) return PackState::Missing;
    if (fs::is_regular_file(fs::path(dir) / kMultiLanguageFile, ec)) return PackState::Complete;
    // Looks only at the folder's direct entries, and the extension match is case-sensitive:
    // "a.png" counts, "a.PNG" does not. A folder that cannot be opened skips the loop and is
    // reported as Empty.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".png" && it->is_regular_file(ec)) return PackState::Partial;
    return PackState::Empty;
}

PackChoice findPack(const std::string& explicitDir, const std::string& exeDir) {
    PackChoice choice;
    std::vector<PackCandidate> order;
    // An explicit folder gets no fallback: if it holds no pack, the result's dir stays empty.
    if (!explicitDir.empty()) order.push_back({explicitDir, "--resources"});
    else order = packSearchOrder(exeDir);
    for (PackCandidate& c : order) {
        PackState s = inspectPack(c.dir);
        choice.looked.push_back({std::move(c), s});
        // Partial also ends the search, even if a later candidate would be Complete.
        if (s != PackState::Missing && s != PackState::Empty) {
            // Read from the stored look because c was moved from above.
            choice.dir = choice.looked.back().candidate.dir;
            break;
        }
    }
    return choice;
}

std::string describeLooks(const std::vector<PackLook>& looked) {
    if (looked.empty()) return "found no folder to look in (the program's own folder is unknown)";
    std::string s = "looked in ";
    for (size_t i = 0; i < looked.size(); ++i) {
        const PackLook& l = looked[i];
        if (i) s += ", ";
        s += l.candidate.dir + " (" + l.candidate.why + ": ";
        switch (l.state) {
            case PackState::Missing: s += "no such folder"; break;
            case PackState::Empty: s += "holds neither the string table nor any picture"; break;
            case PackState::Partial: s += "pictures without the string table"; break;
            case PackState::Complete: s += "a pack"; break;
        }
        s += ")";
    }
    return s;
}

std::string packSearchHelp(const std::string& exeDir) {
    std::string s = "Resource pack: the folder given with --resources, else the first of these that holds one:\n";
    const auto order = packSearchOrder(exeDir);
    for (size_t i = 0; i < order.size(); ++i)
        s += "  " + std::to_string(i + 1) + ". " + order[i].dir + " (" + order[i].why + ")\n";
    if (order.empty()) s += "  (none: the program's own folder cannot be told)\n";
    return s;
}

}  // namespace lumirrow
