// Desktop entry point of Lumirrow.
#include <iostream>

#include "app/lumirrow_app.hpp"

int main(int argc, char** argv) { return lumirrow::lumirrowMain(argc, argv, std::cout, std::cerr); }
