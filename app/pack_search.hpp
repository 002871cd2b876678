// Where the program finds its resource pack: the folder installed beside the program
// (<exe dir>/../share/lumirrow/resources), else, for a program run from its build tree, the pack
// that build generated. --resources DIR names the folder instead. A folder counts as a pack when
// it holds the string table or at least one picture; one with some files missing still runs
// (the missing pictures show their placeholders).
#pragma once

#include <string>
#include <vector>

namespace lumirrow {

// What a candidate folder holds.
enum class PackState {
    Missing,    // no such folder
    Empty,      // a folder without the string table and without pictures
    Partial,    // pictures, but no string table
    Complete,   // the string table is there (other files may still be missing)
};

struct PackCandidate {
    std::string dir;
    std::string why;  // "installed with the program", "this build tree", "--resources"
};

struct PackLook {
    PackCandidate candidate;
    PackState state = PackState::Missing;
};

struct PackChoice {
    std::string dir;              // the pack to use; empty when no candidate holds one
    std::vector<PackLook> looked;  // every folder looked at, in order
};

// The folder the running program lies in (from the operating system, not argv[0]); empty when
// it cannot be told.
std::string executableDir();

// The folders searched when no --resources is given, for a program in `exeDir`.
std::vector<PackCandidate> packSearchOrder(const std::string& exeDir);

PackState inspectPack(const std::string& dir);

// `explicitDir` (from --resources) alone when given, else the search order for `exeDir`.
PackChoice findPack(const std::string& explicitDir, const std::string& exeDir);

// "looked in A (no such folder), B (holds neither the string table nor any picture)".
std::string describeLooks(const std::vector<PackLook>& looked);

// The search order as --help prints it, one folder a line.
std::string packSearchHelp(const std::string& exeDir);

}  // namespace lumirrow
