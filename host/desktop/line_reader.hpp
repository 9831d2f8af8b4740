#pragma once
// Cuts a byte stream into lines, whatever the chunks it arrives in. A line ends at '\n';
// one '\r' before it is dropped too ("\r\n" files). A line longer than the limit is not
// kept: what was buffered of it is dropped at once and the rest is skipped up to the next
// newline, so the reader never buffers more than the limit (one line); it is reported once
// as too long. At the end of the input an unterminated last line is still a line.
//
// The default limit, 16 MiB, takes a real friends' list (1,500 friends are about 82 KB of
// JSON) with room to spare. The buffer grows with the lines it holds, from 4 KiB, and is
// given back after a line of more than 1 MiB.
//
//   LineReader reader;
//   reader.feed(chunk, sink);   // as often as bytes arrive
//   reader.finish(sink);        // at the end of the input
#include <cstddef>
#include <string>
#include <string_view>

namespace host::desktop {

class LineSink {
public:
    virtual ~LineSink() = default;
    // `number` counts lines from 1, dropped ones included. `text` lives for the call.
    virtual void line(std::size_t number, std::string_view text) = 0;
    // The line was longer than `limit` bytes and is dropped.
    virtual void tooLong(std::size_t number, std::size_t limit) = 0;
};

class LineReader {
public:
    static constexpr std::size_t kMaxLineBytes = 16 * 1024 * 1024;

    explicit LineReader(std::size_t maxLineBytes = kMaxLineBytes);

    void feed(std::string_view bytes, LineSink& sink);
    void finish(LineSink& sink);

    std::size_t maxLineBytes() const { return max_; }
    std::size_t linesSeen() const { return number_; }

private:
    void endLine(LineSink& sink);

    std::size_t max_;
    std::string pending_;  // the line so far; never longer than max_ + 1 (a '\r' held back)
    bool skipping_ = false;
    std::size_t number_ = 0;  // lines ended so far
};

}  // namespace host::desktop
