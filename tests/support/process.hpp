// Running the program (or a tool) as a process from a test: its exit code and what it printed.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace harness {

struct ProcessResult {
    int code = -1;    // the exit code; -1 when it did not exit normally
    std::string out;  // stdout and stderr together
};

// Runs a shell command line (stderr joins stdout).
inline ProcessResult runCommand(const std::string& command) {
    ProcessResult r;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// A path or word quoted for the shell.
inline std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The X display for the real-window tests: the Xvfb the test script started, or the session's own;
// empty when there is none.
inline std::string testDisplay() {
    if (const char* d = std::getenv("LUMIRROW_TEST_DISPLAY"); d && *d) return d;
    if (const char* d = std::getenv("DISPLAY"); d && *d) return d;
    return "";
}

}  // namespace harness
