#include "terminal/Charset.h"

#include <iconv.h>
#include <langinfo.h>

#include <cctype>
#include <optional>

#include "console/Cp437.h"

namespace kestravo {
namespace {

// Stand-ins for bytes 0x80 to 0xAF: accented letters as their base letter.
constexpr std::string_view kLatinStandIns =
    "CueaaaaceeeiiiAA"
    "E\?\?ooouuyOUc?Y?f"
    "aiounNao\?\?\?\?\?!<>";
static_assert(kLatinStandIns.size() == 0x30);

char standInForCodePoint(char32_t cp) {
    switch (cp) {
    case U'\u2500':
        return '-';  // single horizontal line
    case U'\u2550':
        return '=';  // double horizontal line
    case U'\u2502':  // single vertical line
    case U'\u2551':
        return '|';  // double vertical line
    case U'\u2261':
        return '=';
    case U'\u2264':
        return '<';
    case U'\u2265':
        return '>';
    case U'\u00F7':
        return '/';
    case U'\u2248':
        return '~';
    case U'\u00B0':
        return 'o';
    case U'\u2219':
    case U'\u00B7':
        return '.';
    case U'\u00B5':
        return 'u';
    case U'\u00A0':
        return ' ';
    default:
        break;
    }
    if (cp >= U'\u2500' && cp <= U'\u257F') return '+';                       // corners and junctions
    if ((cp >= U'\u2580' && cp <= U'\u2593') || cp == U'\u25A0') return '#';  // blocks and shades
    return '?';
}

// A wrapper that closes the iconv descriptor on every path.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != iconv_t(-1); }

    // The whole input converted, or nothing when any of it cannot be.
    std::optional<std::string> convert(std::string_view in) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial shift state
        std::string input(in);
        char out[16];
        char* inPtr = input.data();
        std::size_t inLeft = input.size();
        char* outPtr = out;
        std::size_t outLeft = sizeof out;
        if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == std::size_t(-1) || inLeft != 0) {
            return std::nullopt;
        }
        // Flush any shift sequence a stateful charset needs to end on.
        if (iconv(cd_, nullptr, nullptr, &outPtr, &outLeft) == std::size_t(-1)) return std::nullopt;
        return std::string(out, std::size_t(outPtr - out));
    }

private:
    iconv_t cd_;
};

std::string normalizedCodeset(std::string_view codeset) {
    std::string name;
    for (char c : codeset) {
        if (c != '-' && c != '_') name += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return name;
}

}  // namespace

char asciiStandIn(std::uint8_t c) {
    if (c >= 0x20 && c < 0x7F) return char(c);
    if (c == 0x00) return ' ';
    if (c >= 0x80 && c < 0x80 + kLatinStandIns.size()) return kLatinStandIns[c - 0x80];
    return standInForCodePoint(cp437::toUnicode(c));
}

void OutputCharset::set(int c, std::string_view bytes) {
    auto& e = bytes_[std::size_t(c)];
    e[0] = char(bytes.size());
    for (std::size_t i = 0; i < bytes.size() && i < 3; ++i) e[i + 1] = bytes[i];
}

OutputCharset OutputCharset::utf8() {
    OutputCharset set;
    set.utf8_ = true;
    for (int c = 0; c < 256; ++c) set.set(c, cp437::utf8Of(std::uint8_t(c)));
    return set;
}

OutputCharset OutputCharset::ascii() {
    OutputCharset set;
    for (int c = 0; c < 256; ++c) set.set(c, std::string(1, asciiStandIn(std::uint8_t(c))));
    return set;
}

OutputCharset OutputCharset::forCodeset(std::string_view codeset) {
    if (isUtf8Codeset(codeset)) return utf8();
    OutputCharset set = ascii();
    Converter toLocale(std::string(codeset).c_str(), "UTF-8");
    if (!toLocale.ok()) return set;
    for (int c = 0; c < 256; ++c) {
        if (c >= 0x20 && c < 0x7F) continue;  // ASCII is the same in every locale charset
        const auto converted = toLocale.convert(cp437::utf8Of(std::uint8_t(c)));
        // One byte per cell keeps every cell one column wide; a control byte
        // would act on the terminal instead of showing.
        if (!converted || converted->size() != 1) continue;
        const auto byte = std::uint8_t((*converted)[0]);
        if (byte < 0x20 || byte == 0x7F) continue;
        set.set(c, *converted);
    }
    return set;
}

std::string localeCodeset() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset ? codeset : "";
}

OutputCharset OutputCharset::fromLocale() { return forCodeset(localeCodeset()); }

bool isUtf8Codeset(std::string_view codeset) { return normalizedCodeset(codeset) == "utf8"; }

InputCharset InputCharset::utf8Charset() { return InputCharset{}; }

InputCharset InputCharset::singleByte(const std::array<std::int16_t, 256>& table) {
    InputCharset charset;
    charset.utf8 = false;
    charset.toCp437 = table;
    return charset;
}

InputCharset inputCharsetForCodeset(std::string_view codeset) {
    if (isUtf8Codeset(codeset)) return InputCharset::utf8Charset();
    std::array<std::int16_t, 256> table;
    table.fill(-1);
    for (int b = 0; b < 0x80; ++b) table[b] = std::int16_t(b);
    Converter toUtf8("UTF-8", std::string(codeset).c_str());
    if (toUtf8.ok()) {
        for (int b = 0x80; b < 256; ++b) {
            const auto converted = toUtf8.convert(std::string(1, char(b)));
            if (!converted) continue;  // a lead byte of a multi-byte character, or unassigned
            const auto step = cp437::decodeUtf8(*converted);
            if (step.length != converted->size()) continue;
            if (const auto c = cp437::fromUnicode(step.codePoint)) table[b] = *c;
        }
    }
    return InputCharset::singleByte(table);
}

}  // namespace kestravo
