// A test-only library, preloaded into the program (LD_PRELOAD), whose
// allocations fail on demand, as they do when memory runs out:
//
//   KESTRAVO_FAILMALLOC=once:N[:PATH]     the Nth allocation fails, no other
//   KESTRAVO_FAILMALLOC=always:N[:PATH]   the Nth and every later one fail
//   KESTRAVO_FAILMALLOC=count             none fails; at main's start standard
//                                         error gets "failmalloc: L at load, S
//                                         at start" (below)
//
// Allocations are counted from the program's main on, or with PATH from the
// first one made once the file PATH exists (so a test can choose the
// moment), or with KESTRAVO_FAILMALLOC_FROM=start from the process's very
// first one: those made at load (the shared libraries' constructors, run
// before the program starts), then those made at start (the program's own
// static initialisation, before main).
// Every allocation function of the C library counts (operator new goes
// through malloc); a failed one returns null with errno ENOMEM.
#include <dlfcn.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* old, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

enum class Mode { Unread, Off, Once, Always, Count };
Mode mode = Mode::Unread;
unsigned long failAt = 0;
unsigned long counted = 0;
const char* armPath = nullptr;
bool armed = false;
bool started = false;  // allocations count from here: main, or the process's start

enum class Phase { Load, Start, Main };
Phase phase = Phase::Load;
unsigned long madeIn[2] = {0, 0};  // allocations at load and at start

using MainFn = int (*)(int, char**, char**);
MainFn programMain = nullptr;

// The decimal digits of a number into `out`, their end returned.
char* digits(unsigned long n, char* out) {
    char reversed[24];
    int count = 0;
    do {
        reversed[count++] = char('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (count > 0) *out++ = reversed[--count];
    return out;
}

void reportCount() {
    char line[96];
    char* at = line;
    for (const char* c = "failmalloc: "; *c != '\0'; ++c) *at++ = *c;
    at = digits(madeIn[0], at);
    for (const char* c = " at load, "; *c != '\0'; ++c) *at++ = *c;
    at = digits(madeIn[1], at);
    for (const char* c = " at start\n"; *c != '\0'; ++c) *at++ = *c;
    if (write(2, line, std::size_t(at - line)) < 0) return;
}

int countingMain(int argc, char** argv, char** envp) {
    phase = Phase::Main;
    started = true;
    if (mode == Mode::Count) reportCount();
    return programMain(argc, argv, envp);
}

// Reads the setting on the first allocation (getenv allocates nothing).
void readSetting() {
    mode = Mode::Off;
    const char* setting = std::getenv("KESTRAVO_FAILMALLOC");
    if (setting == nullptr) return;
    Mode wanted;
    if (const char* from = std::getenv("KESTRAVO_FAILMALLOC_FROM");
        from != nullptr && std::strcmp(from, "start") == 0)
        started = true;
    if (std::strcmp(setting, "count") == 0) {
        mode = Mode::Count;
        return;
    }
    if (std::strncmp(setting, "once:", 5) == 0) {
        wanted = Mode::Once;
        setting += 5;
    } else if (std::strncmp(setting, "always:", 7) == 0) {
        wanted = Mode::Always;
        setting += 7;
    } else {
        return;
    }
    char* end = nullptr;
    failAt = std::strtoul(setting, &end, 10);
    if (failAt == 0) return;
    if (*end == ':') armPath = end + 1;
    armed = armPath == nullptr;
    mode = wanted;
}

bool fails() {
    if (mode == Mode::Unread) readSetting();
    if (phase != Phase::Main) ++madeIn[int(phase)];
    if (mode == Mode::Off || mode == Mode::Count || !started) return false;
    if (!armed && access(armPath, F_OK) != 0) return false;
    armed = true;
    ++counted;
    if (counted == failAt || (mode == Mode::Always && counted > failAt)) {
        errno = ENOMEM;
        return true;
    }
    return false;
}

}  // namespace

extern "C" {

// The C library's start of every program: main is wrapped to start counting.
int __libc_start_main(MainFn main, int argc, char** argv, void (*init)(), void (*fini)(), void (*rtldFini)(),
                      void* stackEnd) {
    using StartFn = int (*)(MainFn, int, char**, void (*)(), void (*)(), void (*)(), void*);
    const auto next = reinterpret_cast<StartFn>(dlsym(RTLD_NEXT, "__libc_start_main"));
    programMain = main;
    phase = Phase::Start;
    return next(countingMain, argc, argv, init, fini, rtldFini, stackEnd);
}

void* malloc(std::size_t size) { return fails() ? nullptr : __libc_malloc(size); }

void* calloc(std::size_t count, std::size_t size) { return fails() ? nullptr : __libc_calloc(count, size); }

void* realloc(void* old, std::size_t size) { return fails() ? nullptr : __libc_realloc(old, size); }

void* memalign(std::size_t alignment, std::size_t size) {
    return fails() ? nullptr : __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }

int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
    void* p = memalign(alignment, size);
    if (p == nullptr) return ENOMEM;
    *result = p;
    return 0;
}

}  // extern "C"
