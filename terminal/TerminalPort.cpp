// The terminal port.
//
// Escape sequences written to the terminal (CSI is ESC [):
//   CSI ? 7 l / CSI ? 7 h     autowrap off while running / on again at exit
//   CSI ? 25 l / CSI ? 25 h   hide / show the cursor
//   CSI 4 SP q                underline cursor (overwrite mode)
//   CSI 2 SP q                block cursor (insert mode: the closest to a half block)
//   CSI ? 2 c, CSI ? 4 c,     the same three shapes on a Linux virtual console
//   CSI ? 0 c                 (KDGKBTYPE works there): underline, lower half, default
//   CSI 6 n                   ask where the cursor stands (answer CSI row ; col R)
//   ESC P $ q SP q ESC \      ask the cursor's shape, with the position (not on the Linux
//                             console); CSI n SP q gives the shape reported back at exit
//                             (a reported 1, "as configured", as 0). A terminal that does
//                             not say is never told a shape: its own stays
//   ESC = / ESC >             application keypad on while running (keypad Enter: SS3 M) / off
//   CSI r                     whole-window scroll region, at the first draw and after a
//                             repaint, so that a line feed never scrolls by accident
//   CSI 1 ; 24 r              scroll region rows 1 to 24 (fewer in a smaller window)
//   LF                        down a row; at the region's bottom row: scroll it up one row
//   ESC 7 CSI r ESC 8         whole-window scroll region again, cursor kept, at exit
//   CSI row ; col H, CSI H    move the cursor
//   CSI n C, CSI n G, CR, BS  move the cursor along the row
//   CSI K                     erase to end of line (windows up to 80 columns wide)
//   CSI 2 K                   erase the line (windows up to 80 columns wide)
//   CSI J, CSI 2 J            erase to the end of the window / all of it (windows up to 80x25)
//   CSI n X                   erase n cells (wider windows: columns past 80 stay)
//   BEL                       the bell
// Nothing else: no alternate screen, no clear at start, no colours.
#include "terminal/TerminalPort.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <type_traits>

#include "console/ExitStatus.h"
#include "console/ProgramExit.h"
#include "console/Transcript.h"
#include "terminal/ConsoleKeymap.h"
#include "terminal/CursorShapeQuery.h"
#include "terminal/TerminalSignals.h"

namespace kestravo {
namespace {

namespace sig = terminal_signals;
using std::chrono::milliseconds;

constexpr int kCursorQueryMs = 200;
// Input that comes within this time of the input before it continues a
// burst: longer than the pauses inside a paste or a held key's repeats,
// shorter than the time between two deliberate presses.
constexpr milliseconds kBellBurstGap{200};
constexpr int kOwedAnswerMs = 100;  // the longest wait at exit for an answer still owed
// The longest wait for the reader to take the bytes that give the settings
// back; a terminal that takes nothing more gets its modes back without them.
constexpr milliseconds kUndoWriteMs{100};

// Finds a cursor position report (ESC [ row ; col R, or with the 8-bit CSI)
// in `bytes`, removes it and returns it.
std::optional<CursorReport> takeCursorReport(std::string& bytes) {
    constexpr std::string_view kStarts = "\x1b\x9b";
    for (std::size_t at = bytes.find_first_of(kStarts); at != std::string::npos;
         at = bytes.find_first_of(kStarts, at + 1)) {
        if (const std::optional<CursorReport> report = cursorReportAt(std::string_view(bytes).substr(at))) {
            bytes.erase(at, report->length);
            return report;
        }
    }
    return std::nullopt;
}

// The cursor's shape is set only on a terminal that can be given its own
// back: the Linux console (whose default is its own), or one that says
// which shape it shows (see takeReportedShape).
CursorShapeDialect initialShapeDialect(int outFd) {
    const CursorShapeDialect dialect = cursorDialectOf(outFd);
    return dialect == CursorShapeDialect::LinuxConsole ? dialect : CursorShapeDialect::Keep;
}

Renderer makeRenderer(int outFd, bool outTty) {
    if (!outTty) return Renderer(OutputCharset::utf8());
    const auto [rows, cols] = windowSizeOf(outFd);
    return Renderer(OutputCharset::fromLocale(), initialShapeDialect(outFd), rows, cols);
}

}  // namespace

TerminalPort::TerminalPort(int inFd, int outFd)
    : in_(inFd),
      out_(outFd),
      inTty_(isatty(inFd) == 1),
      outTty_(isatty(outFd) == 1),
      inputCharset_(inputCharsetForCodeset(localeCodeset())),
      decoder_(inputCharset_, inTty_),
      renderer_(makeRenderer(outFd, outTty_)) {
    sig::ignoreBrokenPipe();
    // A closed standard input has no keys to give: it is at its end at once
    // (and its number may soon belong to another file, such as the self-pipe).
    // Reading it is a failure, not its end.
    if (fcntl(in_, F_GETFD) < 0) endInput(errno);
    if (inTty_) {
        ttyFd_ = in_;
    } else if (outTty_) {
        ttyFd_ = out_;
    }
    if (ttyFd_ >= 0 && tcgetattr(ttyFd_, &original_) == 0) {
        haveOriginal_ = true;
        running_ = inTty_ ? rawMode(original_) : quietMode(original_);
    }
    if (ttyFd_ >= 0) sig::install();
    // Only a process that gives a terminal back needs to act while its output waits.
    writeFd_ = ttyFd_ >= 0 ? ownWriter(out_, outTty_) : out_;
    if (inTty_) decoder_.useSequenceKeys(readConsoleKeys(in_));
    if (outTty_) {
        pushSetting("\x1b[?7l", "\x1b[?7h");
        pushSetting("\x1b[?25l", "\x1b[?25h");
        shapeSetting_ = settings_.size();
        pushSetting("", Renderer::shapeSequence(CursorShape::Hidden, initialShapeDialect(out_)));
        pushSetting("",
                    "\x1b"
                    "7"
                    "\x1b[r"
                    "\x1b"
                    "8");
        if (inTty_) pushSetting("\x1b=", "\x1b>");
    }
    enterTerminal();
}

TerminalPort::~TerminalPort() {
    leaveTerminal();
    if (writeFd_ != out_) ::close(writeFd_);
}

// ---------------------------------------------------------------------------
// Terminal settings
// ---------------------------------------------------------------------------

void TerminalPort::pushSetting(std::string apply, std::string undo) {
    settings_.push_back({std::move(apply), std::move(undo)});
}

std::string TerminalPort::undoBytes() const {
    std::string bytes;
    for (auto it = settings_.rbegin(); it != settings_.rend(); ++it) bytes += it->undo;
    return bytes;
}

// Takes the terminal: its modes, then the bytes of every setting. What may
// need memory is made first, so that running out of it changes nothing.
void TerminalPort::enterTerminal() {
    std::string bytes;
    for (const Setting& setting : settings_) bytes += setting.apply;
    takeSettings();
    if (!bytes.empty()) writeAll(bytes);
}

// The terminal's modes, and what a way out must give back, prepared here
// (sig::restoreBytes) so that no way out needs memory. `when` is TCSANOW
// while output waits that the terminal does not take.
void TerminalPort::takeSettings(int when) {
    const std::string undo = undoBytes();
    if (haveOriginal_) tcsetattr(ttyFd_, when, &running_);
    sig::setCrashRestore(ttyFd_, haveOriginal_ ? &original_ : nullptr, outTty_ ? writeFd_ : -1, undo);
    state_ = State::Running;
}

// Undoes every setting, newest first, without allocating. `writeUndo` is
// false when the output has failed or waits for its reader: only the
// terminal's modes can be given back then, and at once.
void TerminalPort::leaveTerminal(bool writeUndo) {
    if (state_ != State::Running) return;
    state_ = State::Left;
    bool undone = false;
    if (writeUndo && outTty_) {
        undone =
            (!bellOwed_ || writeWithin("\a", kUndoWriteMs)) && writeWithin(sig::restoreBytes(), kUndoWriteMs);
        bellOwed_ = false;
    }
    awaitOwedAnswer();
    if (haveOriginal_) tcsetattr(ttyFd_, undone ? TCSADRAIN : TCSANOW, &original_);
    sig::setCrashRestore(-1, nullptr, -1, {});
}

// An answer the terminal still owes (to the cursor position query), or the
// rest of one it is sending, would reach whatever reads the terminal after
// the program: it is waited for, briefly, and read here. Keys typed
// meanwhile go with it. Without memory for them the bytes are only read.
void TerminalPort::awaitOwedAnswer() {
    const auto owed = [this] { return decoder_.cursorReportOwed() || decoder_.insideString(); };
    if (!inTty_ || inputEnded_ || !owed()) return;
    const milliseconds deadline = steadyNow() + milliseconds(kOwedAnswerMs);
    while (readableBefore(in_, deadline)) {
        char chunk[256];
        const ssize_t n = ::read(in_, chunk, sizeof chunk);
        if (n <= 0) return;
        try {
            decoder_.feed(std::string_view(chunk, std::size_t(n)), steadyNow());
            while (decoder_.next(steadyNow()).kind != Key::Kind::None) {
            }
        } catch (...) {
        }
        if (!owed()) return;
    }
}

// The shape the terminal reported, at start or later, is the one its user
// gets back at the end; from then on the cursor shows the PC's shapes.
void TerminalPort::takeReportedShape() {
    const std::optional<int> shape = decoder_.takeReportedShape();
    if (!shape || !shapeAsked_ || shapeSetting_ >= settings_.size()) return;
    renderer_.setShapeDialect(CursorShapeDialect::Decscusr);
    settings_[shapeSetting_].undo = cursorShapeRestore(*shape);
    if (state_ == State::Running)
        sig::setCrashRestore(ttyFd_, haveOriginal_ ? &original_ : nullptr, outTty_ ? writeFd_ : -1,
                             undoBytes());
}

// ---------------------------------------------------------------------------
// Output
// ---------------------------------------------------------------------------

void TerminalPort::writeAll(std::string_view bytes) {
    flushBell();
    writeBytes(bytes);
}

void TerminalPort::flushBell() {
    if (!bellOwed_) return;
    bellOwed_ = false;
    writeBytes("\a");
}

// Writes every byte. While the reader takes none the port waits for it or
// for a signal, so that the signals that end or stop the program act at once.
void TerminalPort::writeBytes(std::string_view bytes) {
    const auto awaitRoom = [this] {
        awaitWritable();
        return true;
    };
    if (!writeEvery(writeFd_, bytes, awaitRoom)) outputFailed(errno);
}

void TerminalPort::awaitWritable() {
    pollfd fds[2] = {{writeFd_, POLLOUT, 0}, {sig::wakeFd(), POLLIN, 0}};
    const int count = sig::wakeFd() >= 0 ? 2 : 1;
    if (::poll(fds, nfds_t(count), -1) > 0 && count == 2 && (fds[1].revents & POLLIN) != 0)
        signalsWhileBlocked();
}

// Writes what the reader takes within the time; true when it took it all.
// Failures only end the attempt: this is on the way out already.
bool TerminalPort::writeWithin(std::string_view bytes, milliseconds limit) {
    const milliseconds deadline = steadyNow() + limit;
    return writeEvery(writeFd_, bytes, [this, deadline] {
        const milliseconds left = deadline - steadyNow();
        pollfd pfd{writeFd_, POLLOUT, 0};
        return left.count() > 0 && ::poll(&pfd, 1, int(left.count())) > 0;
    });
}

// The output is gone. On a terminal that is the terminal lost, and the
// program ends as a hangup ends it. Otherwise a closed pipe (the reader had
// enough) is a quiet end, and any other failure ends the program as failed.
void TerminalPort::outputFailed(int error) {
    if (outTty_) terminalLost();
    leaveTerminal(false);
    state_ = State::Finished;
    if (error == EPIPE) throw ProgramExit{kExitOk};
    try {
        writeFully(2, outputFailedLine(error) + "\n");
    } catch (const std::bad_alloc&) {
        // The settings are back already: only the line is lost.
    }
    throw ProgramExit{kExitFailure};
}

// The terminal hung up, or its other side closed: whatever the program was
// doing, it ends the way SIGHUP ends it, never as a success.
void TerminalPort::terminalLost() {
    leaveTerminal(false);
    state_ = State::Finished;
    sig::endBy(SIGHUP);
}

std::pair<int, int> TerminalPort::windowSize() const { return windowSizeOf(out_); }

void TerminalPort::draw(const Screen& screen) {
    buffer_.clear();
    renderer_.render(screen, buffer_);
    if (!buffer_.empty()) writeAll(buffer_);
}

// The screen is plain data: its bytes are everything it shows.
static_assert(std::is_trivially_copyable_v<Screen>);

void TerminalPort::present(const Screen& screen, Moment moment) {
    // The renderer writes nothing for the screen it drew last; knowing that
    // early keeps a key that changes nothing (a refused one) cheap.
    if (outTty_ && presented_ && std::memcmp(&screen, &shown_, sizeof screen) == 0) return;
    std::memcpy(&shown_, &screen, sizeof screen);  // every byte, so that the comparison holds
    presented_ = true;
    if (outTty_) {
        draw(screen);
    } else if (beginsWait(moment) || moment == Moment::Exit) {
        snapshotIfChanged(screen);
    }
}

// A transcript snapshot: the 25 rows without their trailing blanks, then a
// line holding a form feed.
void TerminalPort::snapshotIfChanged(const Screen& screen) {
    bool changed = false;
    for (int r = 1; r <= kRows && !changed; ++r) changed = screen.rowBytes(r) != snapshot_.rowBytes(r);
    if (!changed) return;
    snapshot_ = screen;
    writeAll(transcriptPage(screen));
}

// Rung before the next output, or when the keys typed so far are used up;
// once for a burst of input (see readInput).
void TerminalPort::bell() {
    if (!outTty_ || burstRang_) return;
    bellOwed_ = burstRang_ = true;
}

// A transcript is read later, if ever: a script that sees the exit status 1
// also sees why on standard error. On a terminal the report is on the screen.
void TerminalPort::fatalErrorReported(std::string_view message) {
    if (outTty_) return;
    writeFully(2, "kestravo: " + std::string(message) + "\n");
}

// The terminal given back, nothing is left to undo: the process ends here
// with the status, rather than by an exception unwinding every frame.
void TerminalPort::finish(const Screen& screen, int status) {
    if (state_ == State::Finished) return;
    try {
        if (outTty_) {
            draw(screen);
        } else {
            snapshotIfChanged(screen);
        }
        flushBell();
    } catch (const ProgramExit& exit) {
        // The output failed at the very end: the terminal is given back already.
        if (status == kExitOk) status = exit.status;
    } catch (...) {
        // No memory for the last screen: the end is still given, as a failure.
        if (status == kExitOk) status = kExitFailure;
    }
    leaveTerminal();
    state_ = State::Finished;
    std::fflush(nullptr);
    ::_exit(status);
}

// ---------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------

std::pair<int, int> TerminalPort::initialCursor() {
    if (!cursorAsked_) {
        cursorAsked_ = true;
        if (inTty_ && outTty_) initialCursor_ = queryCursor();
    }
    return initialCursor_;
}

// Asks the terminal where its cursor stands, and first which shape its
// cursor has. Keys typed meanwhile are kept. The shape's answer may come
// before the position, after it, or never.
std::pair<int, int> TerminalPort::queryCursor() {
    shapeAsked_ = cursorDialectOf(out_) == CursorShapeDialect::Decscusr;
    writeAll(shapeAsked_ ? std::string(kCursorShapeRequest) + "\x1b[6n" : std::string("\x1b[6n"));
    const milliseconds deadline = steadyNow() + milliseconds(kCursorQueryMs);
    std::string bytes;
    std::optional<CursorReport> position;
    while (!position && readableBefore(in_, deadline)) {
        char chunk[256];
        const ssize_t n = ::read(in_, chunk, sizeof chunk);
        if (n <= 0) break;
        bytes.append(chunk, std::size_t(n));
        position = takeCursorReport(bytes);
    }
    // The shape's answer, in time or not, is the decoder's to take out (a
    // control string is never a key), with the keys typed meanwhile.
    if (!bytes.empty()) {
        decoder_.feed(bytes, steadyNow());
        decoder_.dropLeadingAnswers(steadyNow());
        takeReportedShape();
    }
    // A terminal that answers late must not have its answer taken as keys,
    // nor one that answers twice its second answer.
    if (!position) {
        decoder_.expectCursorReport();
        return {1, 1};
    }
    decoder_.expectRepeatedReport(*position, steadyNow() + milliseconds(kCursorQueryMs));
    return {position->row, position->col};
}

// Acts on the signals that came, until none is left: a repaint may wait for
// the reader, and signals that come meanwhile are owed to this loop.
void TerminalPort::handleSignals() {
    for (;;) {
        const sig::Pending pending = sig::take();
        if (pending.endSignal != 0) {
            leaveTerminal();
            sig::endBy(pending.endSignal);
        }
        bool redraw = pending.resized || pending.resumed || repaintOwed_ || resumeOwed_;
        bool enter = pending.resumed || resumeOwed_;
        repaintOwed_ = resumeOwed_ = false;
        if (pending.stop) {
            leaveTerminal();
            stopUntilContinued();
            redraw = enter = true;
        }
        if (!redraw) return;
        // Back from a stop, or continued after one the port could not see (SIGSTOP):
        // the settings go on again, and the window may have changed meanwhile.
        if (enter) enterTerminal();
        redrawAfterSignal();
    }
}

// Signals that came while the output waits for its reader, which takes no
// bytes: the settings go back without any. A stop gives the terminal's
// modes back, stops, and takes them again for the rest of the write; the
// settings' bytes and the repaint follow at the next wait.
void TerminalPort::signalsWhileBlocked() {
    const sig::Pending pending = sig::take();
    repaintOwed_ = repaintOwed_ || pending.resized || pending.resumed;
    resumeOwed_ = resumeOwed_ || pending.resumed;
    if (pending.endSignal != 0) {
        leaveTerminal(false);
        sig::endBy(pending.endSignal);
    }
    if (!pending.stop || state_ != State::Running) return;
    leaveTerminal(false);
    stopUntilContinued();
    takeSettings(TCSANOW);
    resumeOwed_ = repaintOwed_ = true;
}

void TerminalPort::stopUntilContinued() {
    sig::stopSelf();
    const sig::Pending meanwhile = sig::take();  // its SIGCONT is this resumption
    if (meanwhile.endSignal != 0) sig::endBy(meanwhile.endSignal);
    adoptCurrentSettings();
}

// Back from a stop, the terminal holds what the shell left there, perhaps
// changed by the user meanwhile: those are now the settings to give back.
void TerminalPort::adoptCurrentSettings() {
    termios current{};
    if (!haveOriginal_ || tcgetattr(ttyFd_, &current) != 0) return;
    original_ = current;
    running_ = inTty_ ? rawMode(original_) : quietMode(original_);
}

void TerminalPort::redrawAfterSignal() {
    if (!outTty_) return;
    const auto [rows, cols] = windowSize();
    renderer_.resize(rows, cols);
    if (presented_) draw(shown_);
}

// Waits until input can be read or a signal arrives; true when input can be read.
bool TerminalPort::waitReadable(int timeoutMs) {
    pollfd fds[2] = {{in_, POLLIN, 0}, {sig::wakeFd(), POLLIN, 0}};
    const int count = sig::wakeFd() >= 0 ? 2 : 1;
    const int ready = ::poll(fds, nfds_t(count), timeoutMs);
    if (ready <= 0) return false;  // timed out, or interrupted by a signal
    // An invalid descriptor counts as readable too: the read then reports it.
    return (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// Input that comes within kBellBurstGap of the input before it is one burst
// (a paste, a held key), whose refusals ring one bell.
void TerminalPort::readInput() {
    char chunk[4096];
    const ssize_t n = ::read(in_, chunk, sizeof chunk);
    if (n > 0) {
        const milliseconds now = steadyNow();
        if (!lastInput_ || now - *lastInput_ >= kBellBurstGap) burstRang_ = false;
        lastInput_ = now;
        decoder_.feed(std::string_view(chunk, std::size_t(n)), now);
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
        // A keyboard's terminal reads nothing only once it hung up.
        if (inTty_) terminalLost();
        // The end of redirected input, or a read of it that failed.
        endInput(n == 0 ? 0 : errno);
    }
}

// No more keys: the keys already read are still taken, then the end of the
// input, or the failure that stopped it.
void TerminalPort::endInput(int error) {
    inputEnded_ = true;
    inputError_ = error;
    decoder_.finishInput();
}

// Redirected input that could not be read (a directory, a closed
// descriptor) did not end: the program ends as failed, saying why once the
// terminal is given back, on a line of its own below the screen. The line is
// written in pieces, needing no memory.
void TerminalPort::inputFailed(int error) {
    leaveTerminal();
    state_ = State::Finished;
    const bool belowScreen = outTty_ && isatty(2) == 1;
    if ((!belowScreen || writeFully(2, "\r\n")) && writeFully(2, "kestravo: read failed: ") &&
        writeFully(2, std::strerror(error)))
        writeFully(2, "\n");
    throw ProgramExit{kExitFailure};
}

Key TerminalPort::poll() {
    // Redirected input: each poll takes the stream's next character, so the
    // run is the same however fast the stream arrives.
    if (!inTty_) return wait();
    handleSignals();
    if (!inputEnded_ && waitReadable(0)) readInput();
    handleSignals();
    const Key key = decoder_.next(steadyNow());
    takeReportedShape();
    if (key.kind == Key::Kind::None) flushBell();
    if (key.kind == Key::Kind::None && inputEnded_) {
        if (inputError_ != 0) inputFailed(inputError_);
        return Key::endOfInput();
    }
    return key;
}

Key TerminalPort::wait() {
    for (;;) {
        handleSignals();
        const Key key = decoder_.next(steadyNow());
        takeReportedShape();
        if (key.kind != Key::Kind::None) return key;
        if (inputEnded_) {
            flushBell();
            if (inputError_ != 0) inputFailed(inputError_);
            return Key::endOfInput();
        }
        int timeoutMs = -1;
        if (const auto deadline = decoder_.deadline()) {
            timeoutMs = int(std::max<milliseconds::rep>(0, (*deadline - steadyNow()).count()) + 1);
        }
        // The keys of one burst (a paste) are all read before its bell rings.
        if (bellOwed_ && waitReadable(0)) {
            readInput();
            continue;
        }
        flushBell();
        if (waitReadable(timeoutMs)) readInput();
    }
}

void TerminalPort::discardTyped() {
    if (!inTty_) return;  // a stream's later characters were not typed ahead
    tcflush(in_, TCIFLUSH);
    decoder_.discardPending();
}

void TerminalPort::pause(milliseconds duration) {
    flushBell();
    const milliseconds until = steadyNow() + duration;
    for (milliseconds left = duration; left.count() > 0; left = until - steadyNow()) {
        handleSignals();
        pollfd pfd{sig::wakeFd(), POLLIN, 0};
        ::poll(&pfd, pfd.fd >= 0 ? 1 : 0, int(left.count()));
    }
    handleSignals();
}

}  // namespace kestravo
