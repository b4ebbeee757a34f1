// A C++ program that does nothing, linked like the program: against the
// shared C++ library. What loading that library alone costs, for
// bench/spawn_timing.cpp.
#include <string>

int main(int argc, char** argv) { return std::string(argv[0]).size() > 4096 + std::size_t(argc) ? 1 : 0; }
