#include "terminal/CursorShapeQuery.h"

namespace kestravo {
namespace {

constexpr char kEsc = '\x1B';
// An answer is short: "1$r" and a shape such as "2 q". Anything longer is not one.
constexpr std::size_t kLongestSetting = 16;
// The shapes ESC [ n SP q knows: 0 to 6.
constexpr int kLastShape = 6;

// The shape in a setting of the form "n SP q" (no number: 0).
std::optional<int> shapeOf(std::string_view setting) {
    if (setting.size() < 2 || setting.substr(setting.size() - 2) != " q") return std::nullopt;
    const std::string_view digits = setting.substr(0, setting.size() - 2);
    if (digits.size() > 1) return std::nullopt;
    if (digits.empty()) return 0;
    if (digits[0] < '0' || digits[0] - '0' > kLastShape) return std::nullopt;
    return digits[0] - '0';
}

}  // namespace

CursorShapeAnswer cursorShapeAnswerAt(std::string_view in) {
    using Kind = CursorShapeAnswer::Kind;
    const CursorShapeAnswer partial{Kind::Partial, in.size(), std::nullopt};
    // ESC P, the validity digit, "$r".
    constexpr std::string_view kIntro = "\x1bP";
    if (in.size() < 2) return {};
    if (in.substr(0, 2) != kIntro) return {};
    if (in.size() == 2) return partial;
    if (in[2] != '0' && in[2] != '1') return {};
    for (std::size_t i = 3; i < 5; ++i) {
        if (in.size() == i) return partial;
        if (in[i] != "$r"[i - 3]) return {};
    }
    // The setting, up to ESC \.
    for (std::size_t i = 5; i < in.size(); ++i) {
        if (in[i] == kEsc) {
            if (i + 1 == in.size()) return partial;
            if (in[i + 1] != '\\') return {};
            return {Kind::Complete, i + 2, shapeOf(in.substr(5, i - 5))};
        }
        if (in[i] < 0x20 || in[i] > 0x7E || i - 5 >= kLongestSetting) return {};
    }
    return partial;
}

std::optional<CursorShapeAnswer> takeCursorShapeAnswer(std::string& bytes) {
    for (std::size_t at = bytes.find("\x1bP"); at != std::string::npos; at = bytes.find("\x1bP", at + 1)) {
        const CursorShapeAnswer answer = cursorShapeAnswerAt(std::string_view(bytes).substr(at));
        if (answer.kind == CursorShapeAnswer::Kind::Complete) {
            bytes.erase(at, answer.length);
            return answer;
        }
    }
    return std::nullopt;
}

std::string cursorShapeRestore(std::optional<int> reported) {
    return "\x1b[" + std::to_string(reported.value_or(0)) + " q";
}

}  // namespace kestravo
