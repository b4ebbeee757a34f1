#include "terminal/CursorShapeQuery.h"

namespace kestravo {
namespace {

// The shapes ESC [ n SP q knows: 0 to 6.
constexpr int kLastShape = 6;

}  // namespace

std::optional<int> cursorShapeOfAnswer(std::string_view body) {
    // The validity digit, "$r", then the setting "n SP q" (no number: 0).
    if (body.size() > kLongestShapeAnswer || body.size() < 5) return std::nullopt;
    if ((body[0] != '0' && body[0] != '1') || body.substr(1, 2) != "$r") return std::nullopt;
    const std::string_view setting = body.substr(3);
    if (setting.substr(setting.size() - 2) != " q") return std::nullopt;
    const std::string_view digits = setting.substr(0, setting.size() - 2);
    if (digits.empty()) return 0;
    if (digits.size() > 1 || digits[0] < '0' || digits[0] - '0' > kLastShape) return std::nullopt;
    return digits[0] - '0';
}

std::string cursorShapeRestore(int reported) {
    return "\x1b[" + std::to_string(reported == 1 ? 0 : reported) + " q";
}

}  // namespace kestravo
