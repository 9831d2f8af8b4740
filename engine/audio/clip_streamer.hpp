#pragma once
// Inside the audio layer: a streamed clip played ahead of a mixing device. A worker reads
// the clip's stream a few chunks ahead into a small ring; the device takes them in order
// and hands each buffer back, so nothing is allocated once the ring is full. Looping
// goes on past the clip's end from its frame 0; without it the last chunk is cut at the
// end and marked so.
//
//   ClipStreamer s(clip, 0, true);
//   ClipStreamer::Chunk c;
//   while (s.take(c)) queue(c.samples, c.frames);   // each device frame
//
// Destroying it sets the stream's stop flag and joins the worker, which gives up between
// the pieces it makes: a quit never waits for music it does not need.
//
// The browser build has one thread: there take() reads the next chunk itself, on the
// main thread, and chunks are smaller.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#ifndef __EMSCRIPTEN__
#include <thread>
#endif

#include "engine/audio/audio_clip.hpp"

namespace eng::audio_detail {

class ClipStreamer {
public:
    struct Chunk {
        std::vector<std::int16_t> samples;  // interleaved; frames * channels used
        std::size_t firstFrame = 0;         // where in the clip it starts
        std::size_t frames = 0;
        bool endOfClip = false;  // the last chunk of a clip that does not loop
    };
#ifdef __EMSCRIPTEN__
    static constexpr std::size_t kDefaultChunkFrames = 4096;
#else
    static constexpr std::size_t kDefaultChunkFrames = 8192;
#endif

    // `clip` must be streamed. Starts reading at once (on the worker).
    ClipStreamer(ClipPtr clip, std::size_t startFrame, bool loop,
                 std::size_t chunkFrames = kDefaultChunkFrames, int chunksAhead = 3);
    ~ClipStreamer();
    ClipStreamer(const ClipStreamer&) = delete;
    ClipStreamer& operator=(const ClipStreamer&) = delete;

    // The next chunk into `out` (its old buffer goes back to the ring). False when none
    // is ready yet, or none will come (done()).
    bool take(Chunk& out);
    // As take(), waiting up to `bound` for one: the loopback device, whose mix must not
    // run dry while a worker catches up.
    bool takeWaiting(Chunk& out, std::chrono::milliseconds bound);
    // Takes effect from the next chunk the worker starts.
    void setLoop(bool loop) {
        loop_.store(loop, std::memory_order_relaxed);
    }
    // The chunk with the clip's end was taken, or the stream failed: nothing more comes.
    bool done() const;
    const AudioClip& clip() const {
        return *clip_;
    }

private:
    bool makeOne(Chunk& c);  // reads the next chunk; false when stopped or at the end
    bool popReady(Chunk& out);
#ifndef __EMSCRIPTEN__
    void work();
#endif

    ClipPtr clip_;
    std::unique_ptr<PcmStream> stream_;
    const std::size_t chunkFrames_;
    const std::size_t ahead_;
    std::atomic<bool> loop_;
    std::atomic<bool> stop_{false};
    std::size_t next_ = 0;     // the worker's next frame in the clip
    bool reachedEnd_ = false;  // the worker made the last chunk
    bool failed_ = false;
    bool endTaken_ = false;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    // Made chunks in order: a ring of ahead_ slots, so that nothing is allocated.
    std::vector<Chunk> ready_;
    std::size_t readyHead_ = 0, readyCount_ = 0;
    std::vector<Chunk> spare_;  // buffers handed back, for the worker to fill again
#ifndef __EMSCRIPTEN__
    std::thread worker_;
#endif
};

}  // namespace eng::audio_detail
