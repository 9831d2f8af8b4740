#pragma once
// A music loop made piece by piece, in order, with exactly the samples renderWhole makes
// of the same score: no buffer as long as the loop is ever held, only a few parts in
// play, a short stretch of each bus, and the echo the loop's end leaves over its start.
//
//   auto track = std::make_shared<synth::ScoreTrack>(synth::menuScore());
//   synth::ScoreReader reader(track);
//   reader.read(chunk, stop);   // the next chunk.size() / 2 stereo frames, looping
//
// Two things of a loop are only known once all of it has been heard: its level (the
// loudest sample sets the gain) and the room's echo past the end, which folds over the
// start. ScoreTrack finds both once, in one pass over the loop (mastering()), and keeps
// them (about 0.5 MiB); every reader after that makes each piece once per time round.
//
// Both are safe to use from a worker: a track is shared (mastering() is made by the
// first caller, others wait for it), a reader belongs to one thread at a time. Every long
// call takes a stop flag, checked between pieces (a piece is kPieceFrames), and gives
// up, keeping nothing half made, as soon as it is set.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "game/sound/synth/music_score.hpp"

namespace hoop::synth {

inline constexpr size_t kPieceFrames = 4096;

class ScoreTrack {
public:
    struct Mastering {
        float gain = 1;
        // The room's answer past the loop's end (at most totalFrames - loopFrames frames:
        // its silent end is not kept).
        KeptSamples echoLeft, echoRight;
    };
    // Called between the pieces of a mastering pass, on the thread that runs it.
    using PieceHook = std::function<void(size_t piecesDone)>;

    explicit ScoreTrack(Score score);

    const Score& score() const { return score_; }
    size_t loopFrames() const { return score_.loopFrames; }

    // The loop's mastering, made now by the first caller (one pass, piece by piece) and
    // waited for by any other. nullptr when `stop` was set first.
    const Mastering* mastering(const std::atomic<bool>& stop, const PieceHook& hook = {}) const;
    bool mastered() const { return mastered_.load(std::memory_order_acquire); }
    // Pieces this track has rendered, in every pass of every reader and mastering.
    size_t piecesRendered() const { return pieces_.load(std::memory_order_relaxed); }
    void countPiece() const { pieces_.fetch_add(1, std::memory_order_relaxed); }

private:
    Score score_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable bool running_ = false;
    mutable Mastering master_;
    mutable std::atomic<bool> mastered_{false};
    mutable std::atomic<size_t> pieces_{0};
};

class LoopPass;

class ScoreReader {
public:
    explicit ScoreReader(std::shared_ptr<const ScoreTrack> track);
    ~ScoreReader();
    ScoreReader(const ScoreReader&) = delete;
    ScoreReader& operator=(const ScoreReader&) = delete;

    // Fills `out` (interleaved stereo; a trailing odd sample is left alone) with the next
    // frames of the loop, going on from its start at its end. False, with `out` partly
    // written and the position where it stopped, when `stop` was set first.
    bool read(std::span<std::int16_t> out, const std::atomic<bool>& stop);
    // The next read starts at `frame` (wrapped into the loop). Reaching it takes a pass
    // from the loop's start (the room is heard in order), made by the next read.
    void seek(size_t frame);
    size_t position() const { return position_; }

private:
    bool fillPiece(const std::atomic<bool>& stop);

    std::shared_ptr<const ScoreTrack> track_;
    const ScoreTrack::Mastering* master_ = nullptr;
    std::unique_ptr<LoopPass> pass_;
    size_t position_ = 0;              // the next frame read gives
    std::vector<std::int16_t> piece_;  // frames [pieceStart_, pieceStart_ + size / 2)
    size_t pieceStart_ = 0;
};

}  // namespace hoop::synth
