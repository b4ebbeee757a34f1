// Writes the man page's section of figures from the catalogue.
//
//   kestravo-man-figures              the section on standard output
//   kestravo-man-figures PAGE         PAGE (doc/kestravo.1) with its section rewritten
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "formats/ManPage.h"

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: %s [PAGE]\n", argv[0]);
        return 2;
    }
    if (argc == 1) {
        std::cout << kestravo::figuresManSection();
        return std::cout.flush() ? 0 : 1;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream page;
    page << in.rdbuf();
    if (!in) {
        std::fprintf(stderr, "kestravo-man-figures: %s: cannot read it\n", argv[1]);
        return 1;
    }
    const std::string written = kestravo::withFiguresSection(page.str());
    if (written == page.str() && page.str().find(kestravo::kFiguresSectionStart) == std::string::npos) {
        std::fprintf(stderr, "kestravo-man-figures: %s: no section of figures to rewrite\n", argv[1]);
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << written;
    return out.flush() ? 0 : 1;
}
