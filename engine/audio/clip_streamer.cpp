/*
 * Reads a clip's stream ahead of playback in chunks. On desktop builds a worker thread takes a
 * buffer from spare_, fills it and queues it in the ring ready_; the consumer swaps its used
 * buffer for the oldest ready one, which lets the worker go on. mutex_ guards both lists and their
 * counters, while the reading itself runs outside it. The browser build has no worker and makes
 * each chunk inside take().
 */
#include "engine/audio/clip_streamer.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/log.hpp"

namespace eng::audio_detail {

ClipStreamer::ClipStreamer(ClipPtr clip, std::size_t startFrame, bool loop, std::size_t chunkFrames,
                           int chunksAhead)
    : clip_(std::move(clip)),
      stream_(clip_->openStream()),
      chunkFrames_(std::max<std::size_t>(1, chunkFrames)),
      ahead_(static_cast<std::size_t>(std::max(1, chunksAhead))),
      loop_(loop) {
    if (!stream_) {
        log::errorf("audio: \"%s\" gave no stream; it plays as silence", clip_->name().c_str());
        failed_ = true;
        return;
    }
    // The modulo needs a clip with at least one frame; frame 2500 of a 1000-frame clip starts at
    // 500.
    next_ = startFrame % clip_->frames();
    if (next_ != 0) stream_->seek(next_);
    ready_.resize(ahead_);
    spare_.reserve(ahead_ + 1);
    spare_.resize(ahead_);
    for (Chunk& c : spare_)
        c.samples.resize(chunkFrames_ * static_cast<std::size_t>(clip_->channels()));
#ifndef __EMSCRIPTEN__
    // Started last, because the worker uses the members set up above at once.
    worker_ = std::thread([this] { work(); });
#endif
}

ClipStreamer::~ClipStreamer() {
    stop_.store(true, std::memory_order_relaxed);
#ifndef __EMSCRIPTEN__
    {
        // Without the lock, the notice could fall between the worker's check of stop_ and its
        // wait, and join() would hang.
        std::lock_guard lock(mutex_);
        changed_.notify_all();
    }
    if (worker_.joinable()) worker_.join();
#endif
}

bool ClipStreamer::makeOne(Chunk& c) {
    if (reachedEnd_ || failed_) return false;
    const std::size_t frames = clip_->frames();
    // Read once, so the chunk's length and its end mark agree even if looping is switched
    // meanwhile.
    const bool loop = loop_.load(std::memory_order_relaxed);
    std::size_t n = chunkFrames_;
    // From frame 900 of 1000 with chunks of 300, a looping clip gets 300 frames and goes on at
    // 200; otherwise the chunk has 100 and ends the clip.
    if (!loop) n = std::min(n, frames - next_);
    const auto channels = static_cast<std::size_t>(clip_->channels());
    c.samples.resize(chunkFrames_ * channels);
    std::span<std::int16_t> out(c.samples.data(), n * channels);
    if (!stream_->read(out, stop_)) return false;
    c.firstFrame = next_;
    c.frames = n;
    next_ = (next_ + n) % frames;
    c.endOfClip = !loop && next_ == 0;
    return true;
}

#ifndef __EMSCRIPTEN__
void ClipStreamer::work() {
    for (;;) {
        Chunk c;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stop_.load() || !spare_.empty(); });
            if (stop_.load()) return;
            c = std::move(spare_.back());
            spare_.pop_back();
        }
        bool made = makeOne(c);
        std::lock_guard lock(mutex_);
        if (!made) {
            if (!stop_.load() && !reachedEnd_) failed_ = true;
            changed_.notify_all();
            return;
        }
        reachedEnd_ = c.endOfClip;
        ready_[(readyHead_ + readyCount_++) % ahead_] = std::move(c);
        changed_.notify_all();
        if (reachedEnd_) return;
    }
}
#endif

// Needs mutex_ held. The caller should pass the same Chunk each time, since its old buffer is what
// refills spare_.
bool ClipStreamer::popReady(Chunk& out) {
    if (readyCount_ == 0) return false;
    Chunk back = std::move(out);
    out = std::move(ready_[readyHead_]);
    readyHead_ = (readyHead_ + 1) % ahead_;
    --readyCount_;
    if (out.endOfClip) endTaken_ = true;
    if (back.samples.capacity() > 0) spare_.push_back(std::move(back));
    changed_.notify_all();
    return true;
}

bool ClipStreamer::take(Chunk& out) {
#ifdef __EMSCRIPTEN__
    // One thread: the chunk is made here. The returned buffer is filled again.
    if (endTaken_ || failed_) return false;
    if (out.samples.empty() && !spare_.empty()) {
        out = std::move(spare_.back());
        spare_.pop_back();
    }
    if (!makeOne(out)) {
        failed_ = true;
        return false;
    }
    if (out.endOfClip) endTaken_ = reachedEnd_ = true;
    return true;
#else
    std::lock_guard lock(mutex_);
    return popReady(out);
#endif
}

bool ClipStreamer::takeWaiting(Chunk& out, std::chrono::milliseconds bound) {
#ifdef __EMSCRIPTEN__
    (void)bound;
    return take(out);
#else
    std::unique_lock lock(mutex_);
    // Failure and the end also stop the wait, as no further chunk is coming.
    changed_.wait_for(lock, bound, [&] { return readyCount_ > 0 || failed_ || reachedEnd_; });
    return popReady(out);
#endif
}

bool ClipStreamer::done() const {
    std::lock_guard lock(mutex_);
    // After a failure the chunks already made are still handed out first.
    return failed_ ? readyCount_ == 0 : endTaken_;
}

}  // namespace eng::audio_detail
