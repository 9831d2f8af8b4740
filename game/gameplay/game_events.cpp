/*
 * Formats game events as JSON lines and sends them to one output stream. The overload without
 * texts forwards to the full one, which builds the line in a reused buffer, writes it and flushes
 * it. The first stream failure latches and silences the log from then on.
 */
#include "game/gameplay/game_events.hpp"

#include <cstdio>
#include <ostream>

#include "engine/core/engine.hpp"

namespace hoop {

GameEventLog::~GameEventLog() {
    // A log that another has replaced must leave the newer one installed.
    if (current_ == this) current_ = nullptr;
}

void GameEventLog::install(const eng::Engine* engine) {
    current_ = this;
    engine_ = engine;
}

void GameEventLog::write(const eng::Engine& engine, std::string_view event,
                         std::initializer_list<EventField> fields) {
    write(engine, event, {}, fields);
}

namespace {

void appendJsonString(std::string& out, std::string_view text) {
    out.push_back('"');
    for (char c : text) {
        switch (c) {
            case '"':
                out.append("\\\"");
                break;
            case '\\':
                out.append("\\\\");
                break;
            case '\n':
                out.append("\\n");
                break;
            case '\r':
                out.append("\\r");
                break;
            case '\t':
                out.append("\\t");
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char esc[8];
                    std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(c));
                    out.append(esc);
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
}

}  // namespace

void GameEventLog::write(const eng::Engine& engine, std::string_view event,
                         std::initializer_list<EventText> texts,
                         std::initializer_list<EventField> fields) {
    if (failed_) return;
    char num[64];
    line_.assign("{\"event\":\"");
    line_.append(event);  // our own names: nothing to escape
    std::snprintf(num, sizeof num, "\",\"frame\":%llu,\"time\":%.3f",
                  static_cast<unsigned long long>(engine.time().frameCount()),
                  static_cast<double>(engine.time().frameTimeExact()));
    line_.append(num);
    for (const EventText& t : texts) {
        line_.append(",\"").append(t.key).append("\":");
        appendJsonString(line_, t.value);
    }
    for (const EventField& f : fields) {
        // snprintf cuts what does not fit: with a 20-character number, num has room for a key of
        // 39 characters.
        std::snprintf(num, sizeof num, ",\"%s\":%lld", f.key, static_cast<long long>(f.value));
        line_.append(num);
    }
    line_.append("}\n");
    out_ << line_;
    out_.flush();
    if (!out_) {
        // Set before the callback, so an event written from inside onFailure returns at the top
        // instead of recursing.
        failed_ = true;
        if (onFailure) onFailure();
        return;
    }
    ++count_;
}

}  // namespace hoop
