// Times programs from spawn to exit, side by side: each round runs every
// program once, in an order that rotates from round to round, so that all
// of them see the same machine. Standard input comes from a file (read from
// its start each time), standard output and error go to /dev/null.
//
//   kestravo_spawn_timing ROUNDS INPUT PROGRAM...
//
// A PROGRAM with blanks in it is the program and its arguments
// ("kestravo -y 20 -f json").
//
// Prints, per program, the median and the 10th and 90th percentiles in
// microseconds, the median against the first program's, and the median CPU
// time (user and system, as the kernel accounts it: coarse).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
    double wallUs, userUs, systemUs;
};

// One run from spawn to exit, in microseconds; wall time negative when it
// failed.
Run timedRun(const std::string& command, const char* input) {
    std::vector<std::string> words;
    for (std::size_t from = 0; from < command.size();) {
        const std::size_t blank = std::min(command.find(' ', from), command.size());
        if (blank > from) words.push_back(command.substr(from, blank - from));
        from = blank + 1;
    }
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const char* program = argv.front();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return {-1, 0, 0};
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) return {-1, 0, 0};
    }
    const auto elapsed = std::chrono::steady_clock::now() - started;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {-1, 0, 0};
    const auto us = [](const timeval& t) { return double(t.tv_sec) * 1e6 + double(t.tv_usec); };
    return {std::chrono::duration<double, std::micro>(elapsed).count(), us(usage.ru_utime),
            us(usage.ru_stime)};
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::size_t(p * double(v.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s ROUNDS INPUT PROGRAM...\n", argv[0]);
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    const char* input = argv[2];
    const std::vector<const char*> programs(argv + 3, argv + argc);
    const std::size_t n = programs.size();
    if (rounds < 1) return 2;
    std::vector<std::vector<double>> times(n), cpu(n);
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t i = (std::size_t(round) + k) % n;
            const Run run = timedRun(programs[i], input);
            if (run.wallUs < 0) {
                std::fprintf(stderr, "%s failed\n", programs[i]);
                return 1;
            }
            times[i].push_back(run.wallUs);
            cpu[i].push_back(run.userUs + run.systemUs);
        }
    }
    const double base = percentile(times[0], 0.5);
    for (std::size_t i = 0; i < n; ++i) {
        const double median = percentile(times[i], 0.5);
        std::printf("%s median_us %.1f p10_us %.1f p90_us %.1f ratio %.2f cpu_us %.1f\n", programs[i], median,
                    percentile(times[i], 0.1), percentile(times[i], 0.9), median / base,
                    percentile(cpu[i], 0.5));
    }
    return 0;
}
