// A static program that does nothing: the floor of what starting a process
// costs, for bench/spawn_timing.cpp.
int main() { return 0; }
