// The man page's section of figures, written from the catalogue: every key
// the reports write or a scenario file gives, grouped by where it stands,
// with its quantity, unit, precision, meaning and what a null means.
// doc/kestravo.1 holds it between the two marker lines; the tests check that
// the page holds exactly what this writes.
#pragma once

#include <string>
#include <string_view>

namespace kestravo {

inline constexpr std::string_view kFiguresSectionStart =
    ".\\\" The figures, written from the catalogue by kestravo-man-figures: do not edit.\n";
inline constexpr std::string_view kFiguresSectionEnd = ".\\\" The end of the figures.\n";

// The section, its marker lines included.
std::string figuresManSection();

// The page with its section of figures replaced by figuresManSection(); the
// page as it is when it has no such section.
std::string withFiguresSection(std::string_view page);

}  // namespace kestravo
