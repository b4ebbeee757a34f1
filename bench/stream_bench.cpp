// The command line at scale: how fast a stream of scenarios is written, and
// how much memory the program takes for it.
//
//   kestravo_stream_bench PATH_TO_kestravo
//
// 1. In this process, for csv and jsonl: 10^6 scenarios of one grid (every
//    yield of 0.0002:200:0.0002 at 15 mph), first only assessed (the answer
//    of each, every figure computed as the report computes it), then
//    assessed and written through the report's writer to /dev/null. Writing
//    is the difference; it is held to at most twice the computing, both
//    measured in the same run.
// 2. The program itself, its output to /dev/null: the peak resident memory
//    (getrusage of the child) of 10^6 scenarios in csv and in jsonl and 10^5
//    in text, each against a run of 380 scenarios in the same format; held
//    to under 8 MB and within 1 MB of the short run.
//
// Prints one line per figure and "over" where a bound is not met; the exit
// status is 1 when one is not.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "request/CommandLine.h"
#include "assess/Answer.h"
#include "formats/Reports.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

class NullSink : public kestravo::Sink {
public:
    NullSink() : fd_(::open("/dev/null", O_WRONLY | O_CLOEXEC)) {}
    ~NullSink() override { ::close(fd_); }
    bool write(std::string_view bytes) override { return ::write(fd_, bytes.data(), bytes.size()) >= 0; }

private:
    int fd_;
};

kestravo::ReportRequest requestOf(std::vector<std::string> args) {
    std::vector<const char*> argv{"kestravo"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    const kestravo::CommandLineReading reading = kestravo::readCommandLine(int(argv.size()) - 1, argv.data());
    if (!reading.ok) {
        std::fprintf(stderr, "%s\n", reading.errorLines.front().c_str());
        std::exit(2);
    }
    return reading.command.report;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Every scenario's figures, computed and dropped.
double computeOnly(const kestravo::ReportRequest& request, std::uint64_t& count) {
    const auto started = Clock::now();
    double sum = 0;
    const kestravo::ScenarioInputs& inputs = request.defaults;
    kestravo::Question question{inputs.scenario, inputs.groundZero, inputs.fallout, {}};
    kestravo::Answer answer;
    for (kestravo::ListCursor y(request.yields); !y.atEnd(); y.next()) {
        question.scenario.yieldKt = y.value();
        if (kestravo::assess(question, answer) != kestravo::EffectsFault::None) std::exit(1);
        sum += answer.effects.falloutContours[0].downwindMiles + answer.fallout.tips[7].arrivalH;
        ++count;
    }
    const double took = seconds(Clock::now() - started);
    if (sum < 0) std::printf("%g\n", sum);  // keeps the work from being optimised away
    return took;
}

double computeAndWrite(const kestravo::ReportRequest& request) {
    NullSink output, messages;
    const auto started = Clock::now();
    if (kestravo::writeReport(request, nullptr, output, messages) != kestravo::ReportEnd::Done) std::exit(1);
    return seconds(Clock::now() - started);
}

// The peak resident memory of the program with these arguments, in KB.
long peakKb(const char* program, const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ) != 0) return -1;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PATH_TO_kestravo\n", argv[0]);
        return 2;
    }
    bool met = true;
    const std::string grid = "0.0002:200:0.0002";  // 10^6 yields, none above 200 kt
    for (const char* format : {"csv", "jsonl"}) {
        const kestravo::ReportRequest request = requestOf({"-y", grid, "-f", format});
        std::uint64_t count = 0;
        const double computing = computeOnly(request, count);
        const double whole = computeAndWrite(request);
        const double writing = whole - computing;
        const bool ok = writing <= 2 * computing;
        met = met && ok;
        std::printf(
            "stream %-5s %llu scenarios to /dev/null: %.0f scenarios/s; computing %.2f s, writing %.2f s"
            " (%.2fx of computing, <= 2x) %s\n",
            format, static_cast<unsigned long long>(count), double(count) / whole, computing, writing,
            writing / computing, ok ? "ok" : "over");
    }
    const struct {
        const char* format;
        std::string longRange;  // the long run's yields
        const char* scenarios;
    } runs[] = {
        {"csv", grid, "10^6"},
        {"jsonl", grid, "10^6"},
        {"text", "0.002:200:0.002", "10^5"},
    };
    for (const auto& run : runs) {
        const long big = peakKb(argv[1], {"-q", "-y", run.longRange, "-f", run.format});
        const long small = peakKb(argv[1], {"-q", "-y", "1:380:1", "-f", run.format});
        const bool ok = big > 0 && small > 0 && big < 8 * 1024 && big - small <= 1024;
        met = met && ok;
        std::printf(
            "memory %-5s %s scenarios: peak resident %ld KB; 380 scenarios: %ld KB (< 8192 KB, within"
            " 1024 KB) %s\n",
            run.format, run.scenarios, big, small, ok ? "ok" : "over");
    }
    return met ? 0 : 1;
}
