#include "formats/Writer.h"

#include "formats/Json.h"

namespace kestravo {

BufferedWriter::BufferedWriter(Sink& sink, std::size_t capacity) : sink_(sink), capacity_(capacity) {
    // Room for a whole block and the piece that overflows it, so the buffer
    // is allocated once.
    buffer_.reserve(capacity_ + 4096);
}

void BufferedWriter::figure(float value) {
    json::appendNumber(buffer_, value);
    if (buffer_.size() >= capacity_) flush();
}

bool BufferedWriter::flush() {
    if (!failed_ && !buffer_.empty() && !sink_.write(buffer_)) failed_ = true;
    buffer_.clear();
    return !failed_;
}

}  // namespace kestravo
