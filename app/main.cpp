// Desktop entry point of Lumirrow.
#include <iostream>

#include "app/lumirrow_app.hpp"
#include "engine/memory.hpp"

int main(int argc, char** argv) {
    // Before the window, the GL driver and the first picture allocate anything.
    eng::tuneAllocator();
    return lumirrow::lumirrowMain(argc, argv, std::cout, std::cerr);
}
