// Desktop entry point of Lumirrow.
#include <cstdio>

int main(int argc, char** argv) {
    std::fprintf(stderr, "lumirrow: the desktop front end is not built yet\n");
    return 1;
}
