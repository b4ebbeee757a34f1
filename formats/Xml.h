// Text inside the XML formats (the SVG drawing, the KML map): the five
// characters that XML reserves written as their entities.
#pragma once

#include <string>
#include <string_view>

namespace kestravo::xml {

inline std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += ch;
        }
    }
    return out;
}

}  // namespace kestravo::xml
