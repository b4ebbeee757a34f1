// Helpers shared by the tests of the key decoder: keys printed readably in
// failure messages, and the keys a run of bytes decodes to.
#pragma once

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "console/Key.h"
#include "terminal/KeyDecoder.h"

namespace kestravo {

inline void PrintTo(const Key& key, std::ostream* os) {
    static const char* const kinds[] = {"none", "ch", "ext", "brk", "refused", "eof"};
    *os << kinds[int(key.kind)] << "(" << int(key.code) << ")";
}

namespace testing {

using Keys = std::vector<Key>;

// Every key that is ready at `now`.
inline Keys drain(KeyDecoder& decoder, std::chrono::milliseconds now) {
    Keys keys;
    for (Key key = decoder.next(now); key.kind != Key::Kind::None; key = decoder.next(now))
        keys.push_back(key);
    return keys;
}

// The keys of bytes that arrive together at t=0, including whatever the
// timeout decides afterwards.
inline Keys decode(const std::string& bytes, KeyDecoder decoder = KeyDecoder()) {
    decoder.feed(bytes, std::chrono::milliseconds(0));
    Keys keys = drain(decoder, std::chrono::milliseconds(0));
    for (Key key : drain(decoder, std::chrono::milliseconds(1000))) keys.push_back(key);
    return keys;
}

}  // namespace testing
}  // namespace kestravo
