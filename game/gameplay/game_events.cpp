#include "game/gameplay/game_events.hpp"

#include <cstdio>
#include <ostream>

#include "engine/core/engine.hpp"

namespace hoop {

GameEventLog::~GameEventLog() {
    if (current_ == this) current_ = nullptr;
}

void GameEventLog::install() {
    current_ = this;
}

void GameEventLog::write(const eng::Engine& engine, std::string_view event,
                         std::initializer_list<EventField> fields) {
    if (failed_) return;
    char num[64];
    line_.assign("{\"event\":\"");
    line_.append(event);  // our own names: nothing to escape
    std::snprintf(num, sizeof num, "\",\"frame\":%llu,\"time\":%.3f",
                  static_cast<unsigned long long>(engine.time().frameCount()),
                  static_cast<double>(engine.time().frameTimeExact()));
    line_.append(num);
    for (const EventField& f : fields) {
        std::snprintf(num, sizeof num, ",\"%s\":%lld", f.key, static_cast<long long>(f.value));
        line_.append(num);
    }
    line_.append("}\n");
    out_ << line_;
    out_.flush();
    if (!out_) {
        failed_ = true;
        if (onFailure) onFailure();
        return;
    }
    ++count_;
}

}  // namespace hoop
