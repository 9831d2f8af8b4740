#pragma once
// What a player sees happen in a game, as one JSON object per line:
//   {"event":"basket","frame":812,"time":13.52,"points":3,"score":9}
//   {"event":"scene","frame":31,"time":0.517,"name":"StartScene"}
// Written by `hooprush --events FILE|-`, read by tests and by whoever tunes the stages.
// Nothing is formatted while no log is installed.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>

namespace eng {
class Engine;
}

namespace hoop {

struct EventField {
    const char* key;
    std::int64_t value;
};

// A text field (a scene's name, an advert's kind); written JSON-escaped, before the
// number fields.
struct EventText {
    const char* key;
    std::string_view value;
};

class GameEventLog {
public:
    explicit GameEventLog(std::ostream& out) : out_(out) {}
    ~GameEventLog();
    GameEventLog(const GameEventLog&) = delete;
    GameEventLog& operator=(const GameEventLog&) = delete;

    // Makes this the log the game writes to (one at a time; the destructor uninstalls).
    // `engine` times the events of code that has no engine at hand (the ad manager's).
    void install(const eng::Engine* engine = nullptr);
    static GameEventLog* installed() { return current_; }
    const eng::Engine* engine() const { return engine_; }

    void write(const eng::Engine& engine, std::string_view event,
               std::initializer_list<EventField> fields);
    void write(const eng::Engine& engine, std::string_view event,
               std::initializer_list<EventText> texts, std::initializer_list<EventField> fields);
    int count() const { return count_; }
    // A line that could not be written (a full disk, a closed pipe): the first failure is
    // kept, later lines are dropped, and `onFailure` (if set) runs once.
    bool failed() const { return failed_; }
    std::function<void()> onFailure;

private:
    static inline GameEventLog* current_ = nullptr;
    std::ostream& out_;
    const eng::Engine* engine_ = nullptr;
    std::string line_;
    int count_ = 0;
    bool failed_ = false;
};

// Writes to the installed log, if any.
inline void emitGameEvent(const eng::Engine& engine, std::string_view event,
                          std::initializer_list<EventField> fields = {}) {
    if (GameEventLog* log = GameEventLog::installed()) log->write(engine, event, fields);
}

// The same with text fields first: {"event":"scene","frame":31,"time":0.517,"name":"StartScene"}
inline void emitTextEvent(const eng::Engine& engine, std::string_view event,
                          std::initializer_list<EventText> texts,
                          std::initializer_list<EventField> fields = {}) {
    if (GameEventLog* log = GameEventLog::installed()) log->write(engine, event, texts, fields);
}

// The same, timed by the engine the log was installed with (nothing without one).
inline void emitTextEvent(std::string_view event, std::initializer_list<EventText> texts,
                          std::initializer_list<EventField> fields = {}) {
    if (GameEventLog* log = GameEventLog::installed())
        if (const eng::Engine* engine = log->engine()) log->write(*engine, event, texts, fields);
}

}  // namespace hoop
