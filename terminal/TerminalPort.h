// The port that runs the Console on the process's standard input and output.
//
// Standard output a terminal: the screen model is drawn into the top-left
// 80x25 cells of the window, only what changed, in one buffered write per
// present. Standard output anything else: plain UTF-8 snapshots of the screen
// (a transcript), taken whenever the program starts to wait for the user.
//
// Standard input a terminal: raw mode, escape sequences decoded into keys,
// non-blocking polls. Standard input redirected: every character of the
// stream is one key, and its end is the end of input.
//
// Every terminal setting the port makes is undone on every way out: the
// normal end, a fatal error, the signals that end or stop the process, and
// a crash.
#pragma once

#include <termios.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "terminal/KeyDecoder.h"
#include "terminal/Charset.h"
#include "terminal/Descriptors.h"
#include "console/Port.h"
#include "terminal/Renderer.h"

namespace kestravo {

class TerminalPort : public Port {
public:
    TerminalPort(int inFd = 0, int outFd = 1);
    ~TerminalPort() override;
    TerminalPort(const TerminalPort&) = delete;
    TerminalPort& operator=(const TerminalPort&) = delete;

    std::pair<int, int> initialCursor() override;
    void present(const Screen& screen, Moment moment) override;
    void bell() override;
    Key poll() override;
    Key wait() override;
    void discardTyped() override;
    void pause(std::chrono::milliseconds duration) override;
    bool inputRedirected() const override { return !inTty_; }
    // Standard output not a terminal: the message on standard error too.
    void fatalErrorReported(std::string_view message) override;
    void finish(const Screen& screen, int status) override;

private:
    // One terminal setting: the bytes that make it and the bytes that undo it.
    struct Setting {
        std::string apply;
        std::string undo;
    };

    void enterTerminal();
    void takeSettings(int when = TCSADRAIN);
    void leaveTerminal(bool writeUndo = true);
    void awaitOwedAnswer();
    void pushSetting(std::string apply, std::string undo);
    void takeReportedShape();
    std::string undoBytes() const;

    void writeAll(std::string_view bytes);
    void writeBytes(std::string_view bytes);
    bool writeWithin(std::string_view bytes, std::chrono::milliseconds limit);
    void awaitWritable();
    void flushBell();
    [[noreturn]] void outputFailed(int error);
    [[noreturn]] void inputFailed(int error);
    void endInput(int error);
    [[noreturn]] void terminalLost();
    void draw(const Screen& screen);
    void snapshotIfChanged(const Screen& screen);
    std::pair<int, int> windowSize() const;

    void handleSignals();
    void signalsWhileBlocked();
    void stopUntilContinued();
    void adoptCurrentSettings();
    void redrawAfterSignal();
    bool waitReadable(int timeoutMs);
    void readInput();
    std::pair<int, int> queryCursor();

    int in_;
    int out_;
    int writeFd_;  // out_, or a description of it of the port's own that never blocks
    bool inTty_;
    bool outTty_;
    int ttyFd_ = -1;             // the terminal whose settings the port changes, if any
    bool haveOriginal_ = false;  // the terminal's settings could be read, so they can be given back
    // The port's life: the settings on (running), given back for a while (a
    // stop), or given back for good (the end, or an output that failed).
    enum class State { Running, Left, Finished };
    State state_ = State::Left;
    termios original_{};
    termios running_{};
    std::vector<Setting> settings_;        // oldest first; undone newest first
    std::size_t shapeSetting_ = SIZE_MAX;  // the one that gives the cursor's shape back
    // Signals that came while the output waited for its reader, acted on at
    // the next wait: the settings to take again with their bytes, a repaint.
    bool resumeOwed_ = false;
    bool repaintOwed_ = false;

    InputCharset inputCharset_;
    KeyDecoder decoder_;
    bool inputEnded_ = false;
    int inputError_ = 0;  // why redirected input could not be read: no end of it

    Renderer renderer_;
    std::string buffer_;
    Screen shown_;  // the screen as last presented
    bool presented_ = false;
    bool bellOwed_ = false;   // the bells of one burst of keys are one bell, rung before any other output
    bool burstRang_ = false;  // the bell of the current burst of input is owed or rung
    std::optional<std::chrono::milliseconds> lastInput_;  // when the last input was read
    Screen snapshot_;                                     // the screen as last written to a transcript
    bool cursorAsked_ = false;
    bool shapeAsked_ = false;
    std::pair<int, int> initialCursor_{1, 1};
};

}  // namespace kestravo
