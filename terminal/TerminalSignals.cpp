#include "terminal/TerminalSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kestravo::terminal_signals {
namespace {

int pipeFds[2] = {-1, -1};
// Lock-free atomics, which handlers may use: each is taken and cleared in
// one step, so that a signal that comes meanwhile is never lost.
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> endSignal{0};
std::atomic<int> stopFlag{0};
std::atomic<int> resumedFlag{0};
std::atomic<int> resizedFlag{0};
// Set before each wake-up byte: the self-pipe is read only when it may hold
// one, so that a look with nothing new costs no system call.
std::atomic<int> arrived{0};

// What the crash handler restores, prepared beforehand.
char crashBytes[256];
volatile sig_atomic_t crashLength = 0;
termios crashTermios;
volatile sig_atomic_t crashTtyFd = -1;
volatile sig_atomic_t crashOutFd = -1;

// A stack of its own for the crash handler, so that even a stack overflow
// gets the terminal back. It is mapped when the handlers are installed
// rather than kept among the zero-filled globals: there it would stand
// between the small globals above and put them on a page of their own, one
// more private page for a stack that is only ever used in a crash.
constexpr std::size_t kCrashStackSize = 64 * 1024;

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void wake() {
    const int savedErrno = errno;
    const char byte = 0;
    arrived = 1;
    [[maybe_unused]] const ssize_t n = write(pipeFds[1], &byte, 1);  // a full pipe is awake already
    errno = savedErrno;
}

void onEnd(int sig) {
    endSignal = sig;
    wake();
}
void onStop(int) {
    stopFlag = 1;
    wake();
}
void onResume(int) {
    resumedFlag = 1;
    wake();
}
void onResize(int) {
    resizedFlag = 1;
    wake();
}

void onCrash(int sig) {
    // The action is back to the default already (SA_RESETHAND).
    if (crashOutFd >= 0 && crashLength > 0) {
        [[maybe_unused]] const ssize_t n = write(crashOutFd, crashBytes, std::size_t(crashLength));
    }
    if (crashTtyFd >= 0) tcsetattr(crashTtyFd, TCSANOW, &crashTermios);
    raise(sig);  // SA_NODEFER: delivered at once, with the default action
}

void setHandler(int sig, void (*handler)(int), int flags) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(sig, &action, nullptr);
}

void unblock(int sig) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace

void ignoreBrokenPipe() { setHandler(SIGPIPE, SIG_IGN, 0); }

void install() {
    if (pipeFds[0] >= 0) return;
    if (pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) pipeFds[0] = pipeFds[1] = -1;
    for (int sig : kEndSignals) setHandler(sig, onEnd, SA_RESTART);
    setHandler(SIGTSTP, onStop, SA_RESTART);
    setHandler(SIGCONT, onResume, SA_RESTART);
    setHandler(SIGWINCH, onResize, SA_RESTART);

    void* crashStack = mmap(nullptr, kCrashStackSize, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (crashStack != MAP_FAILED) {
        stack_t stack;
        std::memset(&stack, 0, sizeof stack);
        stack.ss_sp = crashStack;
        stack.ss_size = kCrashStackSize;
        sigaltstack(&stack, nullptr);
    }
    for (int sig : kCrashSignals) setHandler(sig, onCrash, SA_RESETHAND | SA_NODEFER | SA_ONSTACK);
}

int wakeFd() { return pipeFds[0]; }

Pending take() {
    if (arrived.exchange(0) == 0) return {};
    char buffer[64];
    if (pipeFds[0] >= 0) {
        while (read(pipeFds[0], buffer, sizeof buffer) > 0) {
        }
    }
    Pending pending;
    pending.endSignal = endSignal.exchange(0);
    pending.stop = stopFlag.exchange(0) != 0;
    pending.resumed = resumedFlag.exchange(0) != 0;
    pending.resized = resizedFlag.exchange(0) != 0;
    return pending;
}

void setCrashRestore(int fd, const termios* original, int outFd, std::string_view bytes) {
    // The handler may run between any two of these stores: the fences keep
    // the compiler from moving the plain copies past the flags that publish
    // them, so it never uses half-copied bytes or settings.
    crashLength = 0;
    crashTtyFd = -1;
    crashOutFd = -1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    const std::size_t length = std::min(bytes.size(), sizeof crashBytes);
    if (length > 0) std::memcpy(crashBytes, bytes.data(), length);
    if (original) crashTermios = *original;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (original) crashTtyFd = fd;
    crashOutFd = outFd;
    crashLength = sig_atomic_t(length);
}

std::string_view restoreBytes() { return {crashBytes, std::size_t(crashLength)}; }

void endBy(int sig) {
    setHandler(sig, SIG_DFL, 0);
    unblock(sig);
    raise(sig);
    // A signal whose default action does not end the process ends it here.
    _exit(128 + sig);
}

void stopSelf() {
    setHandler(SIGTSTP, SIG_DFL, 0);
    unblock(SIGTSTP);
    // The flag was cleared when the stop was taken: set, a SIGCONT has
    // continued the process since, and stopping now would wait for another.
    // It is looked at right before each stop, to leave the least room.
    if (!resumedFlag) raise(SIGTSTP);  // stops here until SIGCONT
    if (!resumedFlag) raise(SIGSTOP);  // SIGTSTP does nothing in an orphaned process group
    setHandler(SIGTSTP, onStop, SA_RESTART);
}

}  // namespace kestravo::terminal_signals
