// Benchmarks of the program's hot paths against the in-memory console: a
// whole typical run, rendering screens into terminal bytes, decoding keys and
// the line editor.
//
//   kestravo_bench [benchmark flags]   the benchmarks
//   kestravo_bench --exact-bound       the least bytes any renderer needs for
//                                      the screens the typical run waits on
//                                      (used by bench/measure.py), then exits
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bench/ExactBound.h"
#include "support/FakePort.h"
#include "support/TypicalRun.h"
#include "terminal/KeyDecoder.h"
#include "console/LineEditor.h"
#include "terminal/Charset.h"
#include "terminal/Renderer.h"

namespace {

using namespace kestravo;

using testing::runTypical;  // the typical run (support/TypicalRun.h)

// The screens the typical run waits on: the chain of the exact bound.
const std::vector<Screen>& typicalScreens() {
    static const std::vector<Screen> screens = [] {
        FakePort port(/*redirected=*/true);
        runTypical(port);
        return port.waitScreens();
    }();
    return screens;
}

// A full screen of double-line boxes and text, every row in use.
Screen boxScreen() {
    Screen screen;
    for (int row = 1; row <= kRows; ++row) {
        for (int col = 1; col <= kCols; ++col) {
            std::uint8_t c = 0xCD;  // ═
            if (col == 1 || col == kCols)
                c = 0xBA;  // ║
            else if ((row + col) % 5 == 0)
                c = std::uint8_t('A' + (row * col) % 26);
            screen.setCell(row, col, c);
        }
    }
    return screen;
}

void BM_TypicalRun(benchmark::State& state) {
    for (auto _ : state) {
        FakePort port(/*redirected=*/true);
        benchmark::DoNotOptimize(runTypical(port));
    }
}
BENCHMARK(BM_TypicalRun)->Unit(benchmark::kMicrosecond);

// A full screen from nothing known (as after a clear of a fresh terminal).
void BM_RenderFullScreen(benchmark::State& state) {
    const Screen screen = boxScreen();
    Renderer renderer(OutputCharset::utf8());
    std::string out;
    for (auto _ : state) {
        renderer.invalidate();
        out.clear();
        renderer.render(screen, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = double(out.size());
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(out.size()));
}
BENCHMARK(BM_RenderFullScreen);

// The same screen once more: nothing to write.
void BM_RenderUnchangedScreen(benchmark::State& state) {
    const Screen screen = boxScreen();
    Renderer renderer(OutputCharset::utf8());
    std::string out;
    renderer.render(screen, out);
    for (auto _ : state) {
        out.clear();
        renderer.render(screen, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = double(out.size());
}
BENCHMARK(BM_RenderUnchangedScreen);

// One typed character at an entry on a full screen: the cell and the cursor.
void BM_RenderEcho(benchmark::State& state) {
    Screen screen = boxScreen();
    Renderer renderer(OutputCharset::utf8());
    std::string out;
    screen.setCursor(10, 40);
    screen.setCursorShape(CursorShape::Underline);
    renderer.render(screen, out);
    int n = 0;
    for (auto _ : state) {
        out.clear();
        screen.setCell(10, 40, std::uint8_t('0' + n % 10));
        screen.setCursor(10, 41);
        renderer.render(screen, out);
        screen.setCell(10, 40, ' ');
        screen.setCursor(10, 40);
        renderer.render(screen, out);
        ++n;
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = double(out.size()) / 2;
}
BENCHMARK(BM_RenderEcho);

// Every screen the typical run waits on, one after the other.
void BM_RenderTypicalRun(benchmark::State& state) {
    const std::vector<Screen>& screens = typicalScreens();
    std::size_t bytes = 0;
    for (auto _ : state) {
        Renderer renderer(OutputCharset::utf8());
        std::string out;
        for (const Screen& screen : screens) renderer.render(screen, out);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = double(bytes);
    state.counters["screens"] = double(screens.size());
}
BENCHMARK(BM_RenderTypicalRun)->Unit(benchmark::kMicrosecond);

// Keys as terminals send them: typing, cursor and editing keys, function
// keys with modifiers, UTF-8 characters.
void BM_DecodeKeys(benchmark::State& state) {
    std::string bytes;
    for (int i = 0; i < 64; ++i) {
        bytes += "20\r\x7f\x1b[A\x1b[1;5D\x1b[3~\x1bOP\x1b[15;2~";
        bytes += "\xC3\xA9\xE2\x95\x90";  // é ═
    }
    std::size_t keys = 0;
    for (auto _ : state) {
        KeyDecoder decoder;
        decoder.feed(bytes, std::chrono::milliseconds(0));
        for (Key key = decoder.next(std::chrono::milliseconds(0)); key.kind != Key::Kind::None;
             key = decoder.next(std::chrono::milliseconds(0))) {
            ++keys;
        }
    }
    state.SetItemsProcessed(std::int64_t(keys));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
BENCHMARK(BM_DecodeKeys);

// An entry typed, edited and erased.
void BM_LineEditor(benchmark::State& state) {
    std::vector<Key> keys;
    for (char c : std::string_view("12345 KILOTONS")) keys.push_back(Key::ch(std::uint8_t(c)));
    for (Key k : {Key::ext(scan::Home), Key::ext(scan::CtrlRight), Key::ext(scan::Ins), Key::ch('9'),
                  Key::ext(scan::Del), Key::ch(8), Key::ext(scan::End), Key::ch(9), Key::ch(27)})
        keys.push_back(k);
    for (auto _ : state) {
        LineEditor editor;
        for (Key k : keys) benchmark::DoNotOptimize(editor.press(k));
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(keys.size()));
}
BENCHMARK(BM_LineEditor);

// --- the exact bound for the typical run's screens ----------------------------

// The least bytes any renderer needs for the chain of screens the typical run
// waits on (bench/ExactBound.h): without scrolling, with one scroll per
// screen, and with neither BS nor scrolling.
int printExactBound() {
    const std::vector<Screen>& chain = typicalScreens();
    const std::pair<int, int> start{1, 1};  // where the in-memory port's cursor starts
    const bench::ChainBound exact = bench::chainBound(chain, start);
    const bench::ChainBound scrolling = bench::chainBound(chain, start, {.scroll = true});
    const bench::ChainBound noBackspace = bench::chainBound(chain, start, {.backspace = false});
    std::printf("exact_bound_bytes %zu\nscroll_bound_bytes %zu\nno_backspace_bound_bytes %zu\nscreens %zu\n",
                exact.total, scrolling.total, noBackspace.total, chain.size());
    for (std::size_t i = 0; i < chain.size(); ++i) std::printf("screen_%zu %zu\n", i + 1, exact.steps[i]);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--exact-bound") == 0) return printExactBound();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
