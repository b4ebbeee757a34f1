// Turns the bytes a terminal sends into the console's keys.
//
// The decoder is pure: it reads no clock and no file. The terminal port feeds
// it the bytes it reads together with the time they arrived, and asks for the
// next key at a given time. Escape sequences of xterm, VTE-based terminals,
// st, tmux, GNU screen, rxvt/urxvt and the Linux console become PC extended
// keys; typed characters become code page 437 bytes.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/Key.h"
#include "terminal/Charset.h"

namespace kestravo {

// A terminal's answer to a cursor position query, ESC [ row ; col R, at the
// front of the bytes: its row, column and length in bytes. An empty number
// is 1, as in every sequence's parameters (ESC [ ; R is row 1, column 1).
struct CursorReport {
    int row = 0;
    int col = 0;
    std::size_t length = 0;
};
std::optional<CursorReport> cursorReportAt(std::string_view bytes);
// How many bytes at the front of `bytes` can begin such an answer (all of
// them when it may go on in bytes not read yet), and whether they make a
// whole one. Zero when the first bytes cannot.
struct CursorReportStart {
    std::size_t length = 0;
    bool whole = false;
};
CursorReportStart cursorReportStart(std::string_view bytes);

// One escape sequence with the key it means on this terminal, in place of
// what the decoder would otherwise make of it.
struct SequenceKey {
    std::string bytes;
    Key key;
};

class KeyDecoder {
public:
    static constexpr std::chrono::milliseconds kEscTimeout{50};
    // decodeEscapes == false: redirected input, where every character is a key of its own.
    explicit KeyDecoder(InputCharset charset = InputCharset::utf8Charset(), bool decodeEscapes = true);
    // Bytes as read, with the time they arrived (any monotonic clock, in ms).
    void feed(std::string_view bytes, std::chrono::milliseconds now);
    // The next complete key, or Key::none() when none is ready at time `now`.
    Key next(std::chrono::milliseconds now);
    // When held-back bytes (a lone Esc, an incomplete sequence) must be decided, if any are held back.
    // A time not later than the last feed means a key is ready now. Without escape decoding, a
    // partial character waits for its next byte or the end of input and has no deadline.
    std::optional<std::chrono::milliseconds> deadline() const;
    // End of input: whatever is held back is decided now (a pending Esc is just Esc).
    void finishInput();
    // This terminal's own meanings of some sequences (the Linux console's keymap).
    void useSequenceKeys(std::vector<SequenceKey> keys) { sequenceKeys_ = std::move(keys); }
    // Forgets the bytes held back and not yet decoded (keys typed ahead).
    void discardPending();
    // The terminal still owes the answer to a cursor position query (it came
    // too late to be waited for): the next ESC [ row ; col R is that answer
    // and is dropped, not taken as a key (ESC [ 1 ; 5 R is also Ctrl+F3).
    // A slow terminal may send it in pieces, with pauses longer than an
    // escape sequence's between them: its start is held for the rest as long
    // as kAnswerPieceGap, and dropped with it.
    static constexpr std::chrono::milliseconds kAnswerPieceGap{500};
    void expectCursorReport() {
        cursorReportOwed_ = true;
        owedUntil_.reset();
    }
    // A terminal may answer twice (a multiplexer and the terminal under it):
    // the answer already taken, coming again and starting to arrive before
    // `until`, is dropped as well.
    void expectRepeatedReport(const CursorReport& answer, std::chrono::milliseconds until) {
        cursorReportOwed_ = true;
        owedUntil_ = until;
        repeated_ = answer;
    }
    // An answer the terminal still owes (not a repeat that may come).
    bool cursorReportOwed() const { return cursorReportOwed_ && !owedUntil_; }
    // Likewise the answer to the cursor shape request (ESC P … ESC \), which
    // would otherwise read as Alt+P and typed characters. A part of it that
    // a pause cuts short is dropped too. Terminals answer in order, so once
    // the owed cursor report has come, no shape answer is still on its way.
    void expectCursorShapeAnswer() { shapeAnswerOwed_ = true; }

private:
    // What the bytes at the front amount to: a key, bytes to drop (an
    // unknown sequence), or the start of something that needs more bytes.
    enum class Step { Emit, Skip, NeedMore };
    struct Decoded {
        Step step;
        Key key;
        std::size_t length;
    };

    std::size_t runFrom(std::size_t at) const;
    Decoded decodeAt(std::size_t at, std::optional<std::chrono::milliseconds> now) const;
    Decoded decodeEscape(std::string_view in, bool decideNow) const;
    Decoded decodeCharacter(std::string_view in, bool decideNow) const;
    void consume(std::size_t length);
    CursorReportStart owedAnswerAt(std::size_t at) const;
    bool isShapeAnswerAt(std::size_t at) const;

    InputCharset charset_;
    bool decodeEscapes_;
    std::string bytes_;                               // bytes read, from start_ on not yet decoded
    std::vector<std::chrono::milliseconds> arrived_;  // arrival time of each byte in bytes_
    std::size_t start_ = 0;
    bool inputEnded_ = false;
    bool cursorReportOwed_ = false;
    std::optional<std::chrono::milliseconds> owedUntil_;  // set: only a repeat of repeated_ is owed
    CursorReport repeated_;
    bool shapeAnswerOwed_ = false;
    std::vector<SequenceKey> sequenceKeys_;
};

}  // namespace kestravo
