// The key decoder over arbitrary bytes arriving in arbitrary pieces at
// arbitrary times, in both modes (terminal: escape sequences decoded;
// redirected: every character a key of its own) and both input charsets,
// with or without the start's answers owed and a terminal's own sequences
// (as the Linux console's keymap gives them).
//
// Invariants: no more keys than bytes; never a "nothing waiting" or "end of
// input" key out of next(); after taking every ready key at a time, the
// deadline is either absent or later than that time (so a port that sleeps
// until the deadline never spins); once the input has ended everything held
// back comes out and nothing is left; ASCII text without Esc gives its own
// characters; and the pieces do not matter: bytes that all arrive within the
// Esc timeout decode exactly as when they come at once.
#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "FuzzBytes.h"
#include "console/Cp437.h"
#include "terminal/KeyDecoder.h"

namespace {

using kestravo::InputCharset;
using kestravo::Key;
using kestravo::KeyDecoder;
using kestravo::fuzz::Bytes;
using kestravo::fuzz::check;
using kestravo::fuzz::quoted;
using std::chrono::milliseconds;

// A single-byte charset: the bytes as Latin-1, mapped into code page 437.
InputCharset latin1() {
    std::array<std::int16_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        const auto cp = kestravo::cp437::fromUnicode(char32_t(b));
        table[std::size_t(b)] = cp ? std::int16_t(*cp) : std::int16_t(-1);
    }
    return InputCharset::singleByte(table);
}

struct Run {
    std::vector<Key> keys;
    std::string bytes;
};

// Takes every key that is ready at `now`.
void drain(KeyDecoder& decoder, milliseconds now, Run& run) {
    for (;;) {
        const Key key = decoder.next(now);
        if (key.kind == Key::Kind::None) break;
        check(key.kind != Key::Kind::EndOfInput, "the decoder never reports the end of input as a key");
        run.keys.push_back(key);
        check(run.keys.size() <= run.bytes.size(), "no more keys than bytes",
              [&] { return std::string(quoted(run.bytes)); });
    }
    const auto deadline = decoder.deadline();
    check(!deadline || *deadline > now, "after the ready keys, the deadline lies ahead",
          [&] { return std::string(quoted(run.bytes)); });
}

void finish(KeyDecoder& decoder, milliseconds now, Run& run) {
    decoder.finishInput();
    drain(decoder, now, run);
    check(!decoder.deadline(), "nothing is held back once the input has ended",
          [&] { return std::string(quoted(run.bytes)); });
    check(decoder.next(now + milliseconds(1000)).kind == Key::Kind::None, "nothing comes after the end",
          [&] { return std::string(quoted(run.bytes)); });
}

bool sameKeys(const std::vector<Key>& a, const std::vector<Key>& b) { return a == b; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    const std::uint8_t flags = in.byte();
    const bool decodeEscapes = (flags & 1) == 0;
    const InputCharset charset = (flags & 2) ? latin1() : InputCharset::utf8Charset();
    const bool answersOwed = (flags & 4) != 0;
    const bool ownSequences = (flags & 8) != 0;
    const auto configured = [&] {
        KeyDecoder decoder(charset, decodeEscapes);
        if (answersOwed) decoder.expectCursorReport();
        if (ownSequences)
            decoder.useSequenceKeys(
                {{"\x1b[25~", Key::ext(84)}, {"\x1b[[A", Key::ext(59)}, {"\x1b[1;5P", Key::ext(94)}});
        return decoder;
    };

    // The schedule: 0xF0 to 0xFE let 0 to 56 ms pass and take the ready
    // keys; 0xFF b is the byte b; any other byte is fed as it stands, runs
    // of them in one piece.
    KeyDecoder decoder = configured();
    Run run;
    milliseconds now{flags >> 4};
    const milliseconds first = now;
    std::string piece;
    const auto feedPiece = [&] {
        if (piece.empty()) return;
        decoder.feed(piece, now);
        run.bytes += piece;
        piece.clear();
    };
    while (!in.empty()) {
        const std::uint8_t b = in.byte();
        if (b >= 0xF0 && b != 0xFF) {
            feedPiece();
            now += milliseconds((b - 0xF0) * 4);
            drain(decoder, now, run);
        } else {
            piece += char(b == 0xFF ? in.byte() : b);
        }
    }
    feedPiece();
    drain(decoder, now, run);
    finish(decoder, now, run);

    // The same bytes at once.
    KeyDecoder whole = configured();
    Run atOnce;
    atOnce.bytes = run.bytes;
    whole.feed(run.bytes, milliseconds(0));
    drain(whole, milliseconds(0), atOnce);
    finish(whole, milliseconds(0), atOnce);
    if ((!decodeEscapes || now - first < KeyDecoder::kEscTimeout)) {
        check(sameKeys(run.keys, atOnce.keys), "the pieces bytes come in do not change the keys",
              [&] { return std::string(quoted(run.bytes)); });
    }

    // Plain ASCII without Esc: each byte is its own character key, except
    // for the few bytes that stand for keys on a terminal.
    bool plain = true;
    for (char c : run.bytes) plain = plain && std::uint8_t(c) < 0x80 && c != '\x1B';
    if (plain) {
        std::vector<Key> expected;
        for (char c : run.bytes) {
            const auto b = std::uint8_t(c);
            if (decodeEscapes && b == 0x00)
                expected.push_back(Key::ext(3));
            else if (decodeEscapes && b == 0x1C)
                expected.push_back(Key::brk());
            else if (decodeEscapes && b == 0x7F)
                expected.push_back(Key::ch(8));
            else
                expected.push_back(Key::ch(b));
        }
        check(sameKeys(atOnce.keys, expected), "ASCII text without Esc gives its own characters",
              [&] { return std::string(quoted(run.bytes)); });
    }
    return 0;
}
