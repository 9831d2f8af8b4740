/*
 * Handles both ends of a host message. HostLineHandler parses each numbered line and either passes
 * its fields to the deliver callback or accounts for why it did not; deliverHostMessage() later
 * hands such fields to an engine object by name. Neither stops on bad input: it is logged and the
 * next line or message goes on as usual.
 */
#include "host/desktop/host_messages.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "host/desktop/host_line.hpp"

namespace host::desktop {
namespace {

// Names come from outside; a log line shows at most this much of one.
constexpr std::size_t kLogNameBytes = 120;

// The precision for %.*s, which must be an int and is needed because a view has no terminating
// zero. It counts bytes, so a cut may fall inside a character.
int shown(std::string_view s) {
    return static_cast<int>(std::min(s.size(), kLogNameBytes));
}

}  // namespace

bool deliverHostMessage(eng::Engine& engine, std::string_view object, std::string_view message,
                        std::string_view payload) {
    // Looked up first only to tell the two failures apart in the log: no such object, or an object
    // that does not take the message.
    if (!engine.find(object)) {
        eng::log::warningf("host message %.*s for \"%.*s\": there is no active object of that name",
                           shown(message), message.data(), shown(object), object.data());
        return false;
    }
    if (!engine.sendMessage(object, message, payload)) {
        eng::log::warningf("host message %.*s: no component of \"%.*s\" takes it", shown(message),
                           message.data(), shown(object), object.data());
        return false;
    }
    // Logs the payload's size, not its text.
    eng::log::debugf("host message %.*s.%.*s (%zu bytes)", shown(object), object.data(),
                     shown(message), message.data(), payload.size());
    return true;
}

HostLineHandler::HostLineHandler(std::string sourceName, Deliver deliver)
    : source_(std::move(sourceName)), deliver_(std::move(deliver)) {}

void HostLineHandler::line(std::size_t number, std::string_view text) {
    HostLine parsed = parseHostLine(text);
    switch (parsed.kind) {
        case LineKind::Message:
            // Counts lines handed on, before the callback's outcome is known. The callback may
            // block, as HostInput's does while its backlog is full, and that holds up the reading
            // of further lines.
            ++delivered_;
            deliver_(parsed.object, parsed.message, parsed.payload);
            return;
        case LineKind::Comment:
            // Comments and empty lines are valid input, so they count as neither delivered nor
            // dropped.
            return;
        case LineKind::Empty:
            eng::log::debugf("host input %s, line %zu: empty; ignored", source_.c_str(), number);
            return;
        case LineKind::TooFewFields:
            ++dropped_;
            eng::log::warningf(
                "host input %s, line %zu: wants <object> <message> [payload]; ignored",
                source_.c_str(), number);
            return;
        case LineKind::NotUtf8:
            ++dropped_;
            eng::log::warningf("host input %s, line %zu: not UTF-8 text; dropped", source_.c_str(),
                               number);
            return;
    }
}

// The text itself is not passed in, so the log can give only the line's number and the limit. It
// adds to the same count as malformed lines.
void HostLineHandler::tooLong(std::size_t number, std::size_t limit) {
    ++dropped_;
    eng::log::warningf("host input %s, line %zu: longer than %zu bytes; dropped", source_.c_str(),
                       number, limit);
}

}  // namespace host::desktop
