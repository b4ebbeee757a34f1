// The shortest text of a single-precision number, two ways: the standard
// library's std::to_chars and the fmt library's (Dragonbox, fmt::format_to
// with "{}", and the bare dragonbox::to_decimal that both of fmt's ways are
// built on), header-only (fmt::fmt-header-only) as the program would link it.
//
//   kestravo_float_text_bench [THREADS]     (default: 6)
//
// 1. Speed, in nanoseconds a number, the best of several rounds of each way
//    over the same arrays: figures like the reports' (log-uniform from 1e-4
//    to 1e6, as the distances, heights and rates run) and random bit
//    patterns (every finite single equally likely).
// 2. Exactness: every one of the 2^32 bit patterns written both ways (fmt's
//    compiled format_to, the fastest of its public ways) and read back with
//    std::from_chars<float>; a finite number must come back with the same
//    bits (-0 as -0), an infinity or a NaN as the same class. The numbers
//    whose two texts differ are counted, with the first few shown. THREADS
//    threads share the patterns.
//
// Prints the figures; the exit status is 1 when a text does not read back.
#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::size_t withStd(float value, char* text) {
    return static_cast<std::size_t>(std::to_chars(text, text + 64, value).ptr - text);
}

std::size_t withFmt(float value, char* text) {
    return static_cast<std::size_t>(fmt::format_to(text, "{}", value) - text);
}

// The format compiled away: the conversion called directly.
std::size_t withFmtCompiled(float value, char* text) {
    return static_cast<std::size_t>(fmt::format_to(text, FMT_COMPILE("{}"), value) - text);
}

// The digits and exponent alone: what a writer of its own layout would use.
std::size_t withDragonbox(float value, char* text) {
    const auto decimal = fmt::detail::dragonbox::to_decimal(value);
    const auto [end, error] = std::to_chars(text, text + 32, decimal.significand);
    (void)error;
    char* out = end;
    *out++ = 'e';
    return static_cast<std::size_t>(std::to_chars(out, text + 64, decimal.exponent).ptr - text);
}

template <typename Convert>
double nanosecondsEach(const std::vector<float>& values, Convert convert, std::size_t& sink) {
    double best = 1e300;
    char text[72];
    for (int round = 0; round < 7; ++round) {
        const auto start = Clock::now();
        std::size_t length = 0;
        for (const float value : values) {
            length += convert(value, text);
            sink += static_cast<unsigned char>(text[length % 8]);
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        sink += length;
        best = std::min(best, seconds * 1e9 / static_cast<double>(values.size()));
    }
    return best;
}

bool readsBack(std::string_view text, float value) {
    float back = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), back);
    if (end != text.data() + text.size()) return false;
    if (std::isnan(value)) return std::isnan(back);
    if (error != std::errc{}) return false;
    return std::bit_cast<std::uint32_t>(back) == std::bit_cast<std::uint32_t>(value);
}

struct Tally {
    std::atomic<std::uint64_t> stdWrong{0}, fmtWrong{0}, differing{0};
    std::mutex lock;
    std::vector<std::string> examples;
};

// fmt writes "inf" and "nan" as std::to_chars does; both read back by class.
void checkRange(std::uint64_t first, std::uint64_t last, Tally& tally) {
    char a[72], b[72];
    std::uint64_t stdWrong = 0, fmtWrong = 0, differing = 0;
    for (std::uint64_t bits = first; bits < last; ++bits) {
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        const std::string_view sa(a, withStd(value, a));
        const std::string_view sb(b, withFmtCompiled(value, b));
        if (!readsBack(sa, value)) ++stdWrong;
        if (!readsBack(sb, value)) ++fmtWrong;
        if (sa != sb) {
            ++differing;
            if (differing <= 4) {
                std::lock_guard guard(tally.lock);
                if (tally.examples.size() < 8)
                    tally.examples.push_back(std::string(sa) + " / " + std::string(sb));
            }
        }
    }
    tally.stdWrong += stdWrong;
    tally.fmtWrong += fmtWrong;
    tally.differing += differing;
}

}  // namespace

int main(int argc, char** argv) {
    const unsigned threads = argc > 1 ? static_cast<unsigned>(std::max(1, std::atoi(argv[1]))) : 6u;

    std::mt19937_64 random(20270104);
    std::vector<float> figures(1 << 20), patterns(1 << 20);
    std::uniform_real_distribution<double> decades(-4, 6);
    for (float& value : figures) value = static_cast<float>(std::pow(10.0, decades(random)));
    for (float& value : patterns) {
        do value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        while (!std::isfinite(value));
    }
    std::size_t sink = 0;
    std::printf("== speed, ns a number (best of 7 rounds of 2^20 numbers) ==\n");
    std::printf("%-28s %12s %12s\n", "", "figures", "bit patterns");
    struct Way {
        const char* name;
        std::size_t (*convert)(float, char*);
    };
    for (const Way way : {Way{"std::to_chars", withStd}, Way{"fmt::format_to \"{}\"", withFmt},
                          Way{"fmt::format_to FMT_COMPILE", withFmtCompiled},
                          Way{"fmt dragonbox::to_decimal", withDragonbox}}) {
        const double a = nanosecondsEach(figures, way.convert, sink);
        const double b = nanosecondsEach(patterns, way.convert, sink);
        std::printf("%-28s %12.2f %12.2f\n", way.name, a, b);
    }

    std::printf("== every single read back, %u threads ==\n", threads);
    const auto start = Clock::now();
    Tally tally;
    std::vector<std::thread> workers;
    const std::uint64_t total = std::uint64_t{1} << 32, share = total / threads + 1;
    for (unsigned t = 0; t < threads; ++t) {
        const std::uint64_t first = t * share, last = std::min(total, first + share);
        workers.emplace_back(checkRange, first, last, std::ref(tally));
    }
    for (auto& worker : workers) worker.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("2^32 patterns in %.0f s: std::to_chars %llu wrong, fmt %llu wrong; texts differ for %llu\n",
                seconds, static_cast<unsigned long long>(tally.stdWrong.load()),
                static_cast<unsigned long long>(tally.fmtWrong.load()),
                static_cast<unsigned long long>(tally.differing.load()));
    for (const std::string& example : tally.examples) std::printf("  differ: %s\n", example.c_str());
    std::fprintf(stderr, "%s", sink == 42 ? " " : "");
    return tally.stdWrong == 0 && tally.fmtWrong == 0 ? 0 : 1;
}
