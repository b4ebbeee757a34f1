// An in-memory terminal port for tests: scripted keys in, the screen model,
// the cursor, the bell count and the exit status out.
#pragma once

#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "console/Port.h"

namespace kestravo {

// Thrown when a test's key script runs out at a blocking wait on a
// keyboard (not redirected) fake: a real user would have to type more.
struct FakeKeysExhausted {};

class FakePort : public Port {
public:
    explicit FakePort(bool redirected = false) : redirected_(redirected) {}

    // --- the key script -----------------------------------------------------
    // Each UTF-8 character of the text as a character key ("\r" is Enter).
    FakePort& type(std::string_view text);
    FakePort& key(Key key);
    // One poll that finds nothing waiting. It also marks the point up to which
    // discardTyped drops keys: the keys before it were "typed so far".
    FakePort& idle(int polls = 1);
    std::size_t keysLeft() const { return keys_.size(); }

    void setInitialCursor(int row, int col) { initialCursor_ = {row, col}; }

    // --- what the program did -----------------------------------------------
    const Screen& screen() const { return shown_; }
    int bells() const { return bells_; }
    int polls() const { return polls_; }
    const std::vector<Moment>& moments() const { return moments_; }
    // The screen as it stood each time the program began to wait for the
    // user: a key wait, or the first key of a line entry.
    const std::vector<Screen>& waitScreens() const { return waitScreens_; }
    const std::vector<int>& pausesMs() const { return pausesMs_; }
    int discards() const { return discards_; }
    std::optional<int> exitStatus() const { return exitStatus_; }

    // --- Port ---------------------------------------------------------------
    std::pair<int, int> initialCursor() override { return initialCursor_; }
    void present(const Screen& screen, Moment moment) override;
    void bell() override { ++bells_; }
    Key poll() override;
    Key wait() override;
    void discardTyped() override;
    void pause(std::chrono::milliseconds duration) override { pausesMs_.push_back(int(duration.count())); }
    bool inputRedirected() const override { return redirected_; }
    void finish(const Screen& screen, int status) override;

private:
    bool redirected_;
    std::deque<Key> keys_;
    std::pair<int, int> initialCursor_{1, 1};
    Screen shown_;
    std::vector<Moment> moments_;
    std::vector<Screen> waitScreens_;
    std::vector<int> pausesMs_;
    int bells_ = 0;
    int polls_ = 0;
    int discards_ = 0;
    std::optional<int> exitStatus_;
};

}  // namespace kestravo
