// KESTRAVO: entry point. Placeholder until the driver lands.
int main() { return 0; }
