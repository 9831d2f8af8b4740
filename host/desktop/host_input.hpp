#pragma once
// The desktop stand-in for the phone's native host talking to the game: host message
// lines (host_line.hpp) read from a file or standard input by a thread of its own and
// delivered on the main loop, in order, through the engine's main-thread queue:
//
//   std::string error;
//   auto input = host::desktop::HostInput::open(path, engine, error);  // path "-": stdin
//   if (!input) { std::cerr << error << '\n'; return 2; }
//   ... the frame loop ...   // each frame drains the queue: engine.sendMessage(...)
//   input.reset();           // stops the reader (before the engine goes)
//
// Bad lines are dropped with a log line and reading goes on (HostLineHandler); the end of
// the input ends the reader quietly; a read error ends it with a warning.
//
// Memory stays bounded whatever the host sends: the reader holds at most one line
// (LineReader, up to Limits::maxLineBytes) beyond the messages waiting for the main loop,
// and those are bounded too (Limits::maxWaitingMessages, Limits::maxWaitingBytes, whichever
// is reached first). When the backlog is full the reader waits for the main loop to
// deliver some instead of reading on, so a host that writes faster than the game takes
// its messages is slowed down (its pipe fills), never answered with lost messages.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "host/desktop/host_messages.hpp"

namespace eng {
class Engine;
class MainThreadQueue;
}  // namespace eng

namespace host::desktop {

class HostInput {
public:
    // Runs on the main loop for each message, in input order.
    using Deliver = std::function<void(const HostMessage&)>;

    struct Limits {
        std::size_t maxLineBytes = 16 * 1024 * 1024;
        // Messages posted to the main loop and not yet delivered. A message alone is always
        // let through, however large (its line fitted maxLineBytes).
        std::size_t maxWaitingMessages = 4096;
        std::size_t maxWaitingBytes = 64 * 1024 * 1024;
    };

    // Reads `source` (a file, or "-" for standard input) into `engine` (deliverHostMessage
    // on its main-thread queue). Null, with a one-line `error`, when the file cannot be
    // opened.
    static std::unique_ptr<HostInput> open(std::string_view source, eng::Engine& engine,
                                           std::string& error);

    // Reads `fd` (closed at the end unless it is standard input); `sourceName` names it in
    // log lines. `queue` and whatever `deliver` uses must outlive this object.
    HostInput(int fd, std::string sourceName, eng::MainThreadQueue& queue, Deliver deliver,
              Limits limits);
    HostInput(int fd, std::string sourceName, eng::MainThreadQueue& queue, Deliver deliver)
        : HostInput(fd, std::move(sourceName), queue, std::move(deliver), Limits{}) {}
    ~HostInput();  // stops reading (also while it waits for room), waits for the thread
    HostInput(const HostInput&) = delete;
    HostInput& operator=(const HostInput&) = delete;

    // The input ended (or could not be read further); every message has been posted.
    bool finished() const { return finished_.load(std::memory_order_acquire); }
    // Waits up to `timeout` for finished(); for tests and for runs that replay a file.
    bool waitFinished(std::chrono::milliseconds timeout) const;
    // Lines posted / dropped so far.
    std::size_t messagesPosted() const { return posted_.load(); }
    std::size_t linesDropped() const { return dropped_.load(); }
    // Messages posted and not yet delivered (a snapshot; any thread).
    std::size_t messagesWaiting() const;
    // The reader is waiting for the main loop to make room in the backlog.
    bool waitingForRoom() const;

private:
    void run();
    // Reader thread: waits for room for a message of `bytes`, then counts it in. False when
    // stopping.
    bool reserve(std::size_t bytes);

    // Shared with the posted tasks, which may run (or be dropped) after this is gone.
    struct Backlog {
        std::mutex mutex;
        std::condition_variable room;
        std::size_t messages = 0;
        std::size_t bytes = 0;
        bool readerWaiting = false;
        bool stopping = false;
    };

    int fd_;
    int wake_[2] = {-1, -1};  // a pipe: the destructor writes to stop a blocked poll
    std::string source_;
    eng::MainThreadQueue& queue_;
    // Shared with the posted tasks, which may still wait in the queue after this is gone.
    std::shared_ptr<const Deliver> deliver_;
    Limits limits_;
    std::shared_ptr<Backlog> backlog_ = std::make_shared<Backlog>();
    std::atomic<bool> stopping_{false};
    std::atomic<bool> finished_{false};
    std::atomic<std::size_t> posted_{0};
    std::atomic<std::size_t> dropped_{0};
    mutable std::mutex mutex_;
    mutable std::condition_variable finishedCv_;
    std::thread thread_;
};

}  // namespace host::desktop
