// Where the command line's reports and messages go, and the one buffered
// writer every report goes through. Pure: a sink is an interface; the program
// gives the one on a file descriptor, the tests one on a string.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestravo {

class Sink {
public:
    virtual ~Sink() = default;
    // Writes all of the bytes; false when they could not be written, after
    // which nothing more is asked of the sink.
    virtual bool write(std::string_view bytes) = 0;
};

// A sink that keeps what it is given.
class StringSink : public Sink {
public:
    bool write(std::string_view bytes) override {
        text += bytes;
        return true;
    }
    std::string text;
};

// Gathers small pieces and hands them on in blocks of about `capacity`
// bytes, so that a report of any length costs the same memory. Once the sink
// has failed, everything more is dropped.
class BufferedWriter {
public:
    static constexpr std::size_t kCapacity = 64 * 1024;

    explicit BufferedWriter(Sink& sink, std::size_t capacity = kCapacity);
    BufferedWriter(const BufferedWriter&) = delete;
    BufferedWriter& operator=(const BufferedWriter&) = delete;

    void put(std::string_view text) {
        buffer_ += text;
        if (buffer_.size() >= capacity_) flush();
    }
    void put(char c) {
        buffer_ += c;
        if (buffer_.size() >= capacity_) flush();
    }
    // A figure as the JSON and CSV reports write it (json::appendNumber).
    void figure(float value);
    // Lets `append` add to the gathered text at once (a whole record).
    template <typename Append>
    void with(Append&& append) {
        append(buffer_);
        if (buffer_.size() >= capacity_) flush();
    }

    // Hands on what is gathered; false once the sink has failed.
    bool flush();
    bool failed() const { return failed_; }

private:
    Sink& sink_;
    std::size_t capacity_;
    std::string buffer_;
    bool failed_ = false;
};

}  // namespace kestravo
