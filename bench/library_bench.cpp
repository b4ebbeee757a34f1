// The library computing alone, for bench/python_bench.py to hold the Python
// module against: every figure of N scenarios (yields spread evenly on a
// logarithmic scale from 1 to 1000 kt, at 15 mph) through the public API's
// FigureTable, each answer's values into one buffer that the next reuses.
// Prints the seconds taken.
//
//   kestravo_library_bench [N]      (N: 1000000)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kestravo/kestravo.h"

int main(int argc, char** argv) {
    const long n = argc > 1 ? std::atol(argv[1]) : 1000000;
    kestravo::api::Question question;
    question.yieldKt = 1;
    const kestravo::api::FigureTable table(question);
    std::vector<double> values(table.size());
    std::vector<std::string> words(table.wordCount());
    double sum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < n; ++i) {
        question.yieldKt = std::pow(1000.0, double(i) / double(n > 1 ? n - 1 : 1));
        table.fill(question, values.data(), words.data());
        sum += values[values.size() - 1];
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.6f %g\n", seconds, sum);
}
