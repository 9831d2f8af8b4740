// Feeds arbitrary bytes to the desktop host's message path as a stream of lines arriving in
// arbitrary chunks: the line reader, the line parser and the dispatcher, into an engine
// whose bridge stand-in reads integer payloads with parseInt32 and JSON payloads with the
// JSON reader, as the game's bridge does. Besides crashes, hangs and sanitizer reports it
// traps when the reader gives different lines for different chunkings, or the parser
// returns fields that break the protocol's rules.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/io/json.hpp"
#include "host/desktop/host_line.hpp"
#include "host/desktop/host_messages.hpp"
#include "host/desktop/line_reader.hpp"

namespace {

namespace json = eng::json;
using namespace host::desktop;

void check(bool condition) {
    if (!condition) __builtin_trap();
}

bool blank(char c) {
    return c == ' ' || c == '\t';
}

// Reads payloads the way the game's bridge does: integers with surrounding space allowed,
// JSON through the envelope (the root's first child) into its "data" rows.
struct BridgeStandIn : eng::Component {
    int messages = 0;
    int jsonAccepted = 0;
    bool OnMessage(std::string_view name, std::string_view payload) override {
        ++messages;
        if (name == "OnMessageVideoReward") {
            std::optional<int32_t> v = json::parseInt32(payload, true);
            if (v) check(json::parseInt32(payload, true) == v);
            return true;
        }
        if (name == "OnMessageFacebookGetScore") {
            json::ParseResult result = json::parse(payload);
            if (!result.ok()) return true;
            ++jsonAccepted;
            const json::Tree* rows = json::member(json::firstChild(&result.tree), "data");
            for (size_t i = 0, n = json::count(rows); i < n; ++i) {
                const json::Tree* row = json::at(rows, i);
                (void)json::asText(json::member(json::member(row, "user"), "id"));
                (void)json::asInt(json::member(row, "score"));
            }
            return true;
        }
        return false;
    }
};

struct Harness {
    eng::Engine engine;
    BridgeStandIn* bridge;
    Harness() {
        eng::log::setStderrLevel(eng::LogLevel::Off);
        bridge = &engine.createObject("Bridge").addComponent<BridgeStandIn>();
        engine.createObject("Quiet");  // an object without a message handler
    }
};

Harness& harness() {
    static Harness h;
    return h;
}

// Records what the reader gives, checks the line rules, and passes lines on to the
// protocol handler.
struct CheckingSink final : LineSink {
    std::vector<std::string> seen;  // the text, or "\n" for a line too long
    std::size_t limit;
    LineSink* next;
    CheckingSink(std::size_t l, LineSink* n) : limit(l), next(n) {}

    void line(std::size_t number, std::string_view text) override {
        check(number == seen.size() + 1);
        check(text.size() <= limit);
        check(text.find('\n') == std::string_view::npos);
        seen.emplace_back(text);

        HostLine parsed = parseHostLine(text);
        if (parsed.kind == LineKind::Message) {
            check(!parsed.object.empty() && !parsed.message.empty());
            for (char c : parsed.object)
                check(!blank(c));
            for (char c : parsed.message)
                check(!blank(c));
            check(parsed.object.data() >= text.data());
            check(parsed.payload.data() + parsed.payload.size() == text.data() + text.size());
            check(isUtf8(text));
        } else {
            check(parsed.object.empty() && parsed.message.empty() && parsed.payload.empty());
        }
        if (next) next->line(number, text);
    }
    void tooLong(std::size_t number, std::size_t l) override {
        check(number == seen.size() + 1);
        check(l == limit);
        seen.emplace_back("\n");
        if (next) next->tooLong(number, l);
    }
};

// Splits `bytes` into pieces whose sizes come from a small generator seeded by `seed`.
std::vector<std::string_view> chunks(std::string_view bytes, std::uint8_t seed) {
    std::vector<std::string_view> out;
    std::uint32_t state = seed * 2654435761u + 1;
    while (!bytes.empty()) {
        state = state * 1664525u + 1013904223u;
        std::size_t n = 1 + (state >> 24) % 97;
        if (n > bytes.size()) n = bytes.size();
        out.push_back(bytes.substr(0, n));
        bytes.remove_prefix(n);
    }
    return out;
}

void deliverAll(Harness& h, std::string_view object, std::string_view message,
                std::string_view payload) {
    h.engine.mainThreadQueue().post(
        [&h, m = HostMessage{std::string(object), std::string(message), std::string(payload)}] {
            deliverHostMessage(h.engine, m.object, m.message, m.payload);
        });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Harness& h = harness();
    // Nesting far beyond the parser's limit, straight to the component and through a line:
    // With a 64 KiB limit, 100 000 levels make a line too long (dropped); 60 000 fit and are
    // read, and refused by the JSON reader's depth limit.
    const std::string deep(100000, '[');
    h.bridge->OnMessage("OnMessageFacebookGetScore", deep);
    HostLineHandler handler("init", [&h](std::string_view o, std::string_view m,
                                         std::string_view p) { deliverAll(h, o, m, p); });
    LineReader reader(64 * 1024);
    reader.feed("Bridge OnMessageFacebookGetScore " + deep + "\n", handler);
    reader.feed("Bridge OnMessageFacebookGetScore " + deep.substr(0, 60000) + "\n", handler);
    reader.finish(handler);
    check(handler.dropped() == 1 && handler.delivered() == 1);
    check(h.engine.mainThreadQueue().drain() == 1);
    check(h.bridge->jsonAccepted == 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Harness& h = harness();
    const std::uint8_t seed = data[0];
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    // The real reader, in chunks, delivering into the engine.
    HostLineHandler handler("fuzz", [&h](std::string_view o, std::string_view m,
                                         std::string_view p) { deliverAll(h, o, m, p); });
    CheckingSink chunked(LineReader::kMaxLineBytes, &handler);
    LineReader reader;
    for (std::string_view piece : chunks(bytes, seed))
        reader.feed(piece, chunked);
    reader.finish(chunked);
    check(h.engine.mainThreadQueue().drain() == handler.delivered());

    // The same bytes at once must give the same lines.
    CheckingSink whole(LineReader::kMaxLineBytes, nullptr);
    LineReader once;
    once.feed(bytes, whole);
    once.finish(whole);
    check(whole.seen == chunked.seen);

    // A tiny limit drops most lines, but never changes how many there are.
    CheckingSink tiny(12, nullptr);
    LineReader small(12);
    for (std::string_view piece : chunks(bytes, static_cast<std::uint8_t>(seed ^ 0x5a)))
        small.feed(piece, tiny);
    small.finish(tiny);
    check(tiny.seen.size() == chunked.seen.size());
    for (size_t i = 0; i < tiny.seen.size(); ++i)
        if (tiny.seen[i] != "\n") check(tiny.seen[i] == chunked.seen[i]);
    return 0;
}
