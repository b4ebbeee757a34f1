// The Linux console's key table, built from what the kernel says of its
// keymap: which string each function and editing key sends, under which
// modifiers, and which key a string shared by several keys stands for.
#include "terminal/ConsoleKeymap.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/ConsoleKeymaps.h"
#include "support/KeyTesting.h"

namespace kestravo {
namespace {

namespace km = kernel_keymap;
using testing::StubKeymap;
using testing::console_keymap::fn;
using testing::console_keymap::kernelDefault;

std::optional<Key> keyFor(const std::vector<SequenceKey>& table, const std::string& bytes) {
    for (const SequenceKey& entry : table)
        if (entry.bytes == bytes) return entry.key;
    return std::nullopt;
}

Key ext(int code) { return Key::ext(std::uint8_t(code)); }

TEST(ConsoleKeymap, EachStringStandsForOneKey) {
    struct Case {
        const char* what;
        std::function<void(StubKeymap&)> change;  // applied to the kernel's default keymap
        std::string bytes;
        std::optional<Key> key;
    };
    const int f1 = km::functionKeycode(1);
    const int f12 = km::functionKeycode(12);
    const std::vector<Case> cases = {
        {"default: F13's string is Shift+F1", [](StubKeymap&) {}, "\x1b[25~", ext(84)},
        {"default: F12 on its own key code", [](StubKeymap&) {}, "\x1b[24~", ext(134)},
        {"default: Find is Home", [](StubKeymap&) {}, "\x1b[1~", ext(71)},
        {"default: strings no key sends are not in the table", [](StubKeymap&) {}, "\x1b[M", std::nullopt},
        {"a string shared with Shift: the plain key",
         [&](StubKeymap& m) {
             m.actions[{km::kShiftTable, f1}] = km::functionAction(fn(12));
         },
         "\x1b[24~", ext(134)},
        {"a string shared by Shift and Ctrl: Shift",
         [&](StubKeymap& m) {
             m.actions[{km::kCtrlTable, f1}] = km::functionAction(fn(13));
         },
         "\x1b[25~", ext(84)},
        {"Ctrl+F1 with a string of its own",
         [&](StubKeymap& m) {
             m.actions[{km::kCtrlTable, f1}] = km::functionAction(fn(25));
             m.strings[fn(25)] = "\x1b[1;5P";
         },
         "\x1b[1;5P", ext(94)},
        {"Ctrl+Alt: the Alt code",
         [&](StubKeymap& m) {
             m.actions[{km::kAltTable | km::kCtrlTable, f1}] = km::functionAction(fn(60));
             m.strings[fn(60)] = "\x1b[1;7P";
         },
         "\x1b[1;7P", ext(104)},
        {"a string that is text types its characters", [&](StubKeymap& m) { m.strings[fn(12)] = "ls\r"; },
         "ls\r", std::nullopt},
        {"a key that is no function key: nothing",
         [&](StubKeymap& m) {
             m.actions[{0, f12}] = 0x0000;
         },
         "\x1b[24~", std::nullopt},
    };
    for (const Case& c : cases) {
        StubKeymap keymap = kernelDefault();
        c.change(keymap);
        EXPECT_EQ(keyFor(consoleKeys(keymap), c.bytes), c.key) << c.what;
    }
}

TEST(ConsoleKeymap, NothingWhereTheKernelRefuses) {
    class Refusing : public KernelKeymap {
    public:
        std::optional<std::uint16_t> action(int, int) const override { return std::nullopt; }
        std::optional<std::string> functionString(int) const override { return std::nullopt; }
    };
    EXPECT_TRUE(consoleKeys(Refusing()).empty());
    // A file that is no console answers no keyboard request.
    const int fd = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(readConsoleKeys(fd).empty());
    ::close(fd);
}

// Where the machine has a Linux console, its real keymap: whatever keymap is
// loaded, F1 to F12 send escape sequences of their own, and no string stands
// for two keys.
TEST(ConsoleKeymap, TheRealConsolesKeymapWhereThereIsOne) {
    const int fd = ::open("/dev/tty1", O_RDONLY | O_NOCTTY);
    if (fd < 0) GTEST_SKIP() << "no Linux console to read";
    const std::vector<SequenceKey> table = readConsoleKeys(fd);
    ::close(fd);
    if (table.empty()) GTEST_SKIP() << "/dev/tty1 is no Linux console";
    for (int n = 1; n <= 12; ++n) {
        const auto f = pckey::functionKey(n);
        EXPECT_TRUE(std::any_of(table.begin(), table.end(),
                                [&](const SequenceKey& e) { return e.key == ext(f.plain); }))
            << "F" << n << " sends no escape sequence";
    }
    for (std::size_t i = 0; i < table.size(); ++i)
        for (std::size_t j = i + 1; j < table.size(); ++j) EXPECT_NE(table[i].bytes, table[j].bytes);
}

}  // namespace
}  // namespace kestravo
