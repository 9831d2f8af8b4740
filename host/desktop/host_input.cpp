/*
 * Reads host lines from a descriptor on its own thread and posts each message as a task to the
 * main-thread queue, where it is delivered. The shared backlog counts what is posted but not yet
 * run; reserve() blocks the reader when it is full, and each task makes room as it starts. The
 * destructor has to wake the reader from either place it can sleep, the backlog or poll(), before
 * it joins.
 */
#include "host/desktop/host_input.hpp"

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/main_thread_queue.hpp"
#include "host/desktop/line_reader.hpp"

namespace host::desktop {

std::unique_ptr<HostInput> HostInput::open(std::string_view source, eng::Engine& engine,
                                           std::string& error) {
    int fd = STDIN_FILENO;
    std::string name = "standard input";
    if (source != "-") {
        name = std::string(source);
        fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            error = "cannot read host messages from " + name + ": " + std::strerror(errno);
            return nullptr;
        }
    }
    return std::make_unique<HostInput>(
        fd, std::move(name), engine.mainThreadQueue(), [&engine](const HostMessage& m) {
            // The result is ignored: a message nobody takes is only logged, and still counts as
            // posted.
            deliverHostMessage(engine, m.object, m.message, m.payload);
        });
}

HostInput::HostInput(int fd, std::string sourceName, eng::MainThreadQueue& queue, Deliver deliver,
                     Limits limits)
    : fd_(fd),
      source_(std::move(sourceName)),
      queue_(queue),
      deliver_(std::make_shared<const Deliver>(std::move(deliver))),
      limits_(limits) {
    if (::pipe2(wake_, O_CLOEXEC) != 0) {
        wake_[0] = wake_[1] = -1;  // no way to interrupt a blocked read: the thread polls
        eng::log::warningf("host input: no wake-up pipe (%s)", std::strerror(errno));
    }
    // Started last, since run() uses the wake-up pipe at once.
    thread_ = std::thread([this] { run(); });
}

HostInput::~HostInput() {
    stopping_.store(true);
    {
        // Set under the mutex: otherwise the reader could test the flag, miss the notify and then
        // sleep for good.
        std::lock_guard lock(backlog_->mutex);
        backlog_->stopping = true;
    }
    backlog_->room.notify_all();
    if (wake_[1] >= 0) {
        char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(wake_[1], &byte, 1);
    }
    // Joined before the descriptors are closed, as the reader polls and reads them until it
    // returns.
    thread_.join();
    for (int& f : wake_)
        if (f >= 0) ::close(f);
    if (fd_ != STDIN_FILENO) ::close(fd_);
}

bool HostInput::waitFinished(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return finishedCv_.wait_for(lock, timeout, [&] { return finished(); });
}

std::size_t HostInput::messagesWaiting() const {
    std::lock_guard lock(backlog_->mutex);
    return backlog_->messages;
}

bool HostInput::waitingForRoom() const {
    std::lock_guard lock(backlog_->mutex);
    return backlog_->readerWaiting;
}

bool HostInput::reserve(std::size_t bytes) {
    Backlog& b = *backlog_;
    std::unique_lock lock(b.mutex);
    auto roomFor = [&] {
        // An empty backlog admits a message of any size; without this, one larger than
        // maxWaitingBytes would wait forever. Otherwise both limits apply: with 60 MiB waiting of
        // 64, a 5 MiB message waits until at most 59 are left.
        return b.stopping || b.messages == 0 ||
               (b.messages < limits_.maxWaitingMessages &&
                b.bytes + bytes <= limits_.maxWaitingBytes);
    };
    if (!roomFor()) {
        b.readerWaiting = true;
        b.room.wait(lock, roomFor);
        b.readerWaiting = false;
    }
    // Stopping also ends the wait, so waking up does not by itself mean there is room.
    if (b.stopping) return false;
    ++b.messages;
    b.bytes += bytes;
    return true;
}

void HostInput::run() {
    pthread_setname_np(pthread_self(), "hr-host-input");
    HostLineHandler handler(source_, [this](std::string_view object, std::string_view message,
                                            std::string_view payload) {
        const std::size_t bytes = object.size() + message.size() + payload.size();
        if (!reserve(bytes)) return;  // stopping: nobody will deliver it
        // The task runs later on the main loop, so it owns copies instead of the handler's views.
        // It captures the shared pointers and not `this`, which may be gone by then.
        HostMessage m{std::string(object), std::string(message), std::string(payload)};
        queue_.post([deliver = deliver_, backlog = backlog_, bytes, m = std::move(m)] {
            {
                // Counted out before delivery, so the message being delivered no longer takes up
                // room.
                std::lock_guard lock(backlog->mutex);
                --backlog->messages;
                backlog->bytes -= bytes;
            }
            backlog->room.notify_one();
            (*deliver)(m);
        });
        posted_.fetch_add(1);
    });
    LineReader reader(limits_.maxLineBytes);
    std::vector<char> buffer(64 * 1024);
    while (!stopping_.load()) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // With the pipe, poll() sleeps until input or a stop; without it, it returns every 100 ms
        // so that the loop tests stopping_ again.
        int ready = ::poll(fds, wake_[0] >= 0 ? 2 : 1, wake_[0] >= 0 ? -1 : 100);
        if (ready < 0) {
            if (errno == EINTR) continue;
            eng::log::warningf("host input %s: %s; no more host messages", source_.c_str(),
                               std::strerror(errno));
            break;
        }
        // Tested before reading, so a stop wins over input that is ready. Stays 0 when there is no
        // pipe, as poll() is then given only the first entry.
        if (fds[1].revents) break;  // stopping
        if (ready == 0) continue;
        ssize_t n = ::read(fd_, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            eng::log::warningf("host input %s: %s; no more host messages", source_.c_str(),
                               std::strerror(errno));
            break;
        }
        // Only a real end of input calls finish(); a stop or a read error leaves without it.
        if (n == 0) {
            reader.finish(handler);
            break;
        }
        reader.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)), handler);
        dropped_.store(handler.dropped());
    }
    dropped_.store(handler.dropped());
    {
        // Under the mutex so that waitFinished() cannot see false, miss the notify and sleep out
        // its whole timeout.
        std::lock_guard lock(mutex_);
        finished_.store(true, std::memory_order_release);
    }
    finishedCv_.notify_all();
}

}  // namespace host::desktop
