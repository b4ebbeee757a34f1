/*
 * Plays a scripted key queue to the program and records what it does. Tests append keys at the
 * back, with a none key standing for an idle poll, and poll, wait and discardTyped take them from
 * the front. present and finish keep copies of the screen for later checks.
 */
#include "support/FakePort.h"

#include "console/Cp437.h"

namespace kestravo {

FakePort& FakePort::type(std::string_view text) {
    for (char c : cp437::fromUtf8(text)) keys_.push_back(Key::ch(std::uint8_t(c)));
    return *this;
}

FakePort& FakePort::key(Key k) {
    keys_.push_back(k);
    return *this;
}

FakePort& FakePort::idle(int polls) {
    for (int i = 0; i < polls; ++i) keys_.push_back(Key::none());
    return *this;
}

void FakePort::present(const Screen& screen, Moment moment) {
    shown_ = screen;
    moments_.push_back(moment);
    if (beginsWait(moment)) waitScreens_.push_back(screen);
}

Key FakePort::poll() {
    ++polls_;
    if (keys_.empty()) return redirected_ ? Key::endOfInput() : Key::none();
    const Key k = keys_.front();
    keys_.pop_front();
    return k;
}

// Idle marks are skipped, since a blocking wait outlasts them.
Key FakePort::wait() {
    while (!keys_.empty() && keys_.front().kind == Key::Kind::None) keys_.pop_front();
    if (keys_.empty()) {
        if (redirected_) return Key::endOfInput();
        throw FakeKeysExhausted{};
    }
    const Key k = keys_.front();
    keys_.pop_front();
    return k;
}

// Stops at the idle mark without removing it, so the next poll still finds nothing.
void FakePort::discardTyped() {
    ++discards_;
    if (redirected_) return;  // a file's later characters are not "typed so far"
    while (!keys_.empty() && keys_.front().kind != Key::Kind::None) keys_.pop_front();
}

void FakePort::finish(const Screen& screen, int status) {
    shown_ = screen;
    exitStatus_ = status;
}

}  // namespace kestravo
