// The terminal port presents nothing for a screen equal to the one it
// presented last, taking the renderer at its word that such a screen needs
// no bytes: this holds the renderer to it, after every kind of change and
// in windows of every size.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/ScreenText.h"
#include "terminal/Renderer.h"

namespace kestravo {
namespace {

using testing::putText;
using testing::repeated;

struct Change {
    const char* what;
    std::function<void(Screen&)> apply;
};

const std::vector<Change> kChanges = {
    {"a framed page",
     [](Screen& s) {
         putText(s, 1, 1, "╔" + repeated("═", 78) + "╗");
         for (int r = 2; r <= 23; ++r) putText(s, r, 1, "║" + repeated(" ", 78) + "║");
         putText(s, 24, 1, "╚" + repeated("═", 78) + "╝");
     }},
    {"text and the cursor after it",
     [](Screen& s) {
         putText(s, 10, 1, "WHAT IS THE YIELD IN KILOTONS TO BE CALCULATED FOR ? 20");
         s.setCursor(10, 56);
         s.setCursorShape(CursorShape::Underline);
     }},
    {"the cursor's shape", [](Screen& s) { s.setCursorShape(CursorShape::HalfBlock); }},
    {"the cursor hidden past column 80",
     [](Screen& s) {
         s.setCursorShape(CursorShape::Hidden);
         s.setCursor(24, 81);
     }},
    {"a scroll of the window",
     [](Screen& s) {
         s.scrollWindow();
         putText(s, 24, 1, "Redo from start");
     }},
    {"two scrolls",
     [](Screen& s) {
         s.scrollWindow();
         s.scrollWindow();
     }},
    {"a clear of the window", [](Screen& s) { s.clearWindow(); }},
    {"the key label line", [](Screen& s) { putText(s, 25, 1, "1       2       3       4       5"); }},
};

struct Window {
    int rows;
    int cols;
};

TEST(RendererUnchangedScreen, WritesNothingForTheScreenItDrewLast) {
    for (const Window window : {Window{25, 80}, Window{24, 80}, Window{10, 40}, Window{50, 132}}) {
        Renderer renderer(OutputCharset::utf8(), CursorShapeDialect::Decscusr, window.rows, window.cols);
        Screen screen;
        std::string out;
        renderer.render(screen, out);
        for (const Change& change : kChanges) {
            change.apply(screen);
            out.clear();
            renderer.render(screen, out);
            std::string again;
            renderer.render(screen, again);
            EXPECT_EQ(again, "") << change.what << " in a " << window.rows << "x" << window.cols << " window";
        }
    }
}

}  // namespace
}  // namespace kestravo
