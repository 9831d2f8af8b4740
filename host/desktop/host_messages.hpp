#pragma once
// From parsed host lines to the game: HostLineHandler turns each line into a message (or
// a log line saying why it was dropped), and deliverHostMessage hands a message to the
// engine, which calls OnMessage(message, payload) on the components of the named object.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "host/desktop/line_reader.hpp"

namespace eng {
class Engine;
}

namespace host::desktop {

struct HostMessage {
    std::string object;
    std::string message;
    std::string payload;
};

// Main loop only. Logs a warning and returns false when there is no active object of
// that name, or when none of its components took the message.
bool deliverHostMessage(eng::Engine& engine, std::string_view object, std::string_view message,
                        std::string_view payload);

// A LineSink for the host protocol (host_line.hpp). Dropped lines get one log line each,
// naming the source and the line number: too long, not UTF-8 and too few fields are
// warnings; empty lines a debug line; comments nothing.
class HostLineHandler final : public LineSink {
public:
    using Deliver = std::function<void(std::string_view object, std::string_view message,
                                       std::string_view payload)>;

    HostLineHandler(std::string sourceName, Deliver deliver);

    void line(std::size_t number, std::string_view text) override;
    void tooLong(std::size_t number, std::size_t limit) override;

    std::size_t delivered() const { return delivered_; }
    std::size_t dropped() const { return dropped_; }  // empty lines and comments not counted

private:
    std::string source_;
    Deliver deliver_;
    std::size_t delivered_ = 0;
    std::size_t dropped_ = 0;
};

}  // namespace host::desktop
