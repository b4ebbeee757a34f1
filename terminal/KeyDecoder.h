// Turns the bytes a terminal sends into the console's keys.
//
// The decoder is pure: it reads no clock and no file. The terminal port feeds
// it the bytes it reads together with the time they arrived, and asks for the
// next key at a given time. Escape sequences of xterm, VTE-based terminals,
// st, tmux, GNU screen, rxvt/urxvt and the Linux console become PC extended
// keys; typed characters become code page 437 bytes. What the terminal says
// of its own (the answers to the port's questions, control strings) is
// taken out and never becomes a key.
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

// A terminal's answer to a cursor position query, ESC [ row ; col R (or with
// the 8-bit CSI, 0x9B), at the front of the bytes: its row, column and length in bytes. An empty number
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

    // A control string (DCS: ESC P, or the 8-bit 0x90 where that byte is no
    // character of the charset, and U+0090 in UTF-8, up to ST or BEL) is
    // never a key: it is the terminal speaking (the answer to the cursor
    // shape request, perhaps late, twice, or in pieces). Its bytes are
    // dropped as they come, up to its end: ST (ESC \, 0x9C, U+009C) or BEL, CAN
    // or SUB (which cancel it), an ESC that starts anything else (read
    // afresh), or a pause of kAnswerPieceGap with no byte of it, so that a
    // lone ESC P (Alt+Shift+P) takes at most the keys typed within that
    // pause. Its length is not bounded: the bytes are not kept.
    bool insideString() const { return inString_; }
    // Takes out the answers (control strings, the owed position report) that
    // come before the first key, and nothing else.
    void dropLeadingAnswers(std::chrono::milliseconds now);
    // The shape an answer to the cursor shape request reported, once per
    // answer (the last of them, when several came).
    std::optional<int> takeReportedShape() { return std::exchange(reportedShape_, std::nullopt); }

private:
    // What the bytes at the front amount to: a key, bytes to drop (an
    // unknown sequence), the start of something that needs more bytes, or
    // the introducer of a control string.
    enum class Step { Emit, Skip, NeedMore, OpenString };
    struct Decoded {
        Step step;
        Key key;
        std::size_t length;
    };

    Key decode(std::chrono::milliseconds now, bool answersOnly);
    std::size_t runFrom(std::size_t at) const;
    Decoded decodeAt(std::size_t at, std::optional<std::chrono::milliseconds> now) const;
    Decoded decodeEscape(std::string_view in, bool decideNow) const;
    Decoded decodeCharacter(std::string_view in, bool decideNow) const;
    void consume(std::size_t length);
    CursorReportStart owedAnswerAt(std::size_t at) const;
    // How a control string goes on from `at`, its last byte before that
    // having come at `last`.
    enum class StringEnd {
        Open,   // every byte is the string's, and more may come
        Held,   // the string's up to a byte that may begin its terminator
        Whole,  // ended by its terminator
        Cut,    // ended otherwise: cancelled, interrupted or paused
    };
    struct StringScan {
        StringEnd end;
        std::size_t body;    // bytes of the string's body
        std::size_t length;  // bytes taken: the body and any terminator
    };
    StringScan scanString(std::size_t at, std::chrono::milliseconds last,
                          std::optional<std::chrono::milliseconds> now) const;
    void takeString(const StringScan& scan);
    bool isC1(std::uint8_t byte) const;

    InputCharset charset_;
    bool decodeEscapes_;
    std::string bytes_;                               // bytes read, from start_ on not yet decoded
    std::vector<std::chrono::milliseconds> arrived_;  // arrival time of each byte in bytes_
    std::size_t start_ = 0;
    bool inputEnded_ = false;
    bool cursorReportOwed_ = false;
    std::optional<std::chrono::milliseconds> owedUntil_;  // set: only a repeat of repeated_ is owed
    CursorReport repeated_;
    std::vector<SequenceKey> sequenceKeys_;
    bool inString_ = false;
    std::chrono::milliseconds stringLast_{};  // when the string's last byte came
    std::string stringHead_;                  // the start of its body: enough to judge a shape answer
    std::optional<int> reportedShape_;
};

}  // namespace kestravo
