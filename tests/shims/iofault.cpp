// A test-only library, preloaded into the program (LD_PRELOAD), that makes
// reading and writing the standard streams and terminals as awkward as the
// system may make it: a call is interrupted (EINTR), refused for now
// (EAGAIN), or takes fewer bytes than asked (a short count); a poll is
// interrupted. The faults follow a seeded pseudo-random sequence:
//
//   KESTRAVO_IOFAULT=SEED[:PERCENT]   each call goes wrong with that chance (default 30)
//
// A program that handles every case writes the same bytes as without it.
#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using ReadFn = ssize_t (*)(int, void*, std::size_t);
using WriteFn = ssize_t (*)(int, const void*, std::size_t);
using PollFn = int (*)(pollfd*, nfds_t, int);

std::uint64_t state = 0;
unsigned percent = 30;
bool configured = false;
bool active = false;

void configure() {
    configured = true;
    const char* setting = std::getenv("KESTRAVO_IOFAULT");
    if (setting == nullptr) return;
    char* end = nullptr;
    state = std::strtoull(setting, &end, 10) * 0x9E3779B97F4A7C15ull + 1;
    if (*end == ':') percent = unsigned(std::strtoul(end + 1, nullptr, 10));
    active = true;
}

std::uint64_t nextRandom() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

// What goes wrong with this call, if anything.
enum class Fault { None, Interrupted, Again, Short };

Fault faultFor(int fd) {
    if (!configured) configure();
    if (!active || (fd > 2 && isatty(fd) != 1)) return Fault::None;
    if (nextRandom() % 100 >= percent) return Fault::None;
    switch (nextRandom() % 3) {
    case 0:
        return Fault::Interrupted;
    case 1:
        return Fault::Again;
    default:
        return Fault::Short;
    }
}

template <typename Fn>
Fn real(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

std::size_t shortened(std::size_t count) {
    return count > 1 ? 1 + std::size_t(nextRandom() % (count - 1)) : count;
}

// A read or write of `count` bytes on `fd`, with its fault if it gets one;
// `call(n)` makes the real call for n bytes.
template <typename Call>
ssize_t withFault(int fd, std::size_t count, Call call) {
    switch (faultFor(fd)) {
    case Fault::Interrupted:
        errno = EINTR;
        return -1;
    case Fault::Again:
        errno = EAGAIN;
        return -1;
    case Fault::Short:
        return call(shortened(count));
    case Fault::None:
        break;
    }
    return call(count);
}

}  // namespace

extern "C" {

ssize_t read(int fd, void* buffer, std::size_t count) {
    static const ReadFn next = real<ReadFn>("read");
    return withFault(fd, count, [&](std::size_t n) { return next(fd, buffer, n); });
}

ssize_t write(int fd, const void* buffer, std::size_t count) {
    static const WriteFn next = real<WriteFn>("write");
    return withFault(fd, count, [&](std::size_t n) { return next(fd, buffer, n); });
}

int poll(pollfd* fds, nfds_t count, int timeout) {
    static const PollFn next = real<PollFn>("poll");
    if (count > 0 && timeout != 0 && faultFor(fds[0].fd) == Fault::Interrupted) {
        errno = EINTR;
        return -1;
    }
    return next(fds, count, timeout);
}

}  // extern "C"
