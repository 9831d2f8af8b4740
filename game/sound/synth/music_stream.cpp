#include "game/sound/synth/music_stream.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace hoop::synth {

// One time round the loop in order, a piece at a time: for every frame of the buses'
// whole length [0, totalFrames) the dry mix (buses pumped, tails folded, panned; zero
// past the loop's end) and the room's answer (not folded yet). Each step is the one
// LoopMix::mixdown takes over the whole buffer, in the same order, so every value is the
// same float.
class LoopPass {
public:
    explicit LoopPass(const ScoreTrack& track)
        : track_(track),
          score_(track.score()),
          loop_(score_.loopFrames),
          total_(score_.totalFrames),
          halfSize_((score_.totalFrames + 1) / 2),
          room_(score_.roomSize, 0.4f, 1.0f),
          byBus_(score_.buses.size()),
          parts_(score_.parts.size()),
          duck_(score_.buses.size()) {
        for (const Score::Entry& e : score_.entries)
            byBus_[static_cast<size_t>(e.bus)].push_back(&e);
        folds_ = loop_ == 0 ? 0 : (total_ - 1) / loop_;  // ranges folded onto the loop
        for (auto& d : duck_)
            d.resize(folds_ + 1);
        const size_t span = kPieceFrames + 2;
        dryLeft_.resize(span);
        dryRight_.resize(span);
        send_.resize(span);
        bus_.resize(span);
        fold_.resize(span);
        wetLeft_.resize(kPieceFrames);
        wetRight_.resize(kPieceFrames);
    }

    size_t start() const { return at_; }
    size_t frames() const { return frames_; }
    bool finished() const { return at_ + frames_ >= total_; }
    std::span<const float> dryLeft() const { return std::span(dryLeft_).first(frames_); }
    std::span<const float> dryRight() const { return std::span(dryRight_).first(frames_); }
    std::span<const float> wetLeft() const { return std::span(wetLeft_).first(frames_); }
    std::span<const float> wetRight() const { return std::span(wetRight_).first(frames_); }

    // Moves on to the next piece; false past the buses' end.
    bool next() {
        const size_t a = at_ + frames_;
        if (a >= total_) return false;
        const size_t b = std::min(a + kPieceFrames, total_);
        // The room's answer for the piece's last frame looks one half-rate sample ahead,
        // which hears the two frames after the piece: the dry mix runs two frames ahead.
        const size_t dryEnd = std::min(b + 2, loop_);
        keepDryFrom(a);
        if (dryDone_ < dryEnd) mixDry(dryDone_, dryEnd);
        const size_t halfEnd = std::min(halfSize_, (b - 1) / 2 + 2);
        if (produced_ < halfEnd) runRoom(halfEnd);
        for (size_t i = a; i < b; ++i) {
            size_t j = i / 2;
            float l = half(halfLeft_, j), r = half(halfRight_, j);
            if (i % 2 != 0) {
                float nl = j + 1 < halfSize_ ? half(halfLeft_, j + 1) : 0.0f;
                float nr = j + 1 < halfSize_ ? half(halfRight_, j + 1) : 0.0f;
                l = 0.5f * (l + nl);
                r = 0.5f * (r + nr);
            }
            wetLeft_[i - a] = l;
            wetRight_[i - a] = r;
        }
        dropHalvesBefore(b / 2);
        at_ = a;
        frames_ = b - a;
        track_.countPiece();
        return true;
    }

private:
    struct DuckState {
        size_t at = static_cast<size_t>(-1);  // the frame the state is for
        float dip = 0;
        double beat = 0;
        size_t nextBeat = 0;
    };

    float half(const std::vector<float>& h, size_t j) const { return h[j - halfBase_]; }

    void dropHalvesBefore(size_t j) {
        if (j <= halfBase_) return;
        size_t drop = std::min(j - halfBase_, halfLeft_.size());
        halfLeft_.erase(halfLeft_.begin(), halfLeft_.begin() + static_cast<long>(drop));
        halfRight_.erase(halfRight_.begin(), halfRight_.begin() + static_cast<long>(drop));
        halfBase_ += drop;
    }

    // The dry buffers start at frame `a`: what was mixed ahead for it moves to the front.
    void keepDryFrom(size_t a) {
        if (dryDone_ <= dryBase_ || a <= dryBase_) {
            dryBase_ = a;
            dryDone_ = std::max(dryDone_, a);
            return;
        }
        size_t shift = a - dryBase_;
        size_t kept = dryDone_ > a ? dryDone_ - a : 0;
        for (std::vector<float>* v : {&dryLeft_, &dryRight_, &send_})
            std::copy_n(v->begin() + static_cast<long>(shift), kept, v->begin());
        dryBase_ = a;
        dryDone_ = a + kept;
    }

    // Dry mix and room send for frames [x, y) of the loop, into the buffers from x.
    void mixDry(size_t x, size_t y) {
        const size_t n = y - x, o = x - dryBase_;
        std::fill_n(dryLeft_.begin() + static_cast<long>(o), n, 0.0f);
        std::fill_n(dryRight_.begin() + static_cast<long>(o), n, 0.0f);
        std::fill_n(send_.begin() + static_cast<long>(o), n, 0.0f);
        preparePartsFor(x, y);
        for (size_t k = 0; k < score_.buses.size(); ++k) {
            busRange(k, 0, x, y, bus_.data());
            for (size_t t = 1; t <= folds_; ++t) {
                size_t fx = x + t * loop_;
                if (fx >= total_) break;
                size_t fy = std::min(y + t * loop_, total_);
                busRange(k, t, fx, fy, fold_.data());
                for (size_t i = 0; i < fy - fx; ++i)
                    bus_[i] += fold_[i];
            }
            const LoopMix::Placement& p = score_.buses[k].placement;
            float angle = (std::clamp(p.pan, -1.0f, 1.0f) + 1.0f) * 0.125f;
            float gl = p.gain * sinTurns(angle + 0.25f);
            float gr = p.gain * sinTurns(angle);
            for (size_t i = 0; i < n; ++i) {
                float v = bus_[i];
                dryLeft_[o + i] += gl * v;
                dryRight_[o + i] += gr * v;
                send_[o + i] += p.room * v;
            }
        }
        dryDone_ = y;
    }

    // Bus k over [x, y) of its whole length (fold t tells the pump state apart).
    void busRange(size_t k, size_t t, size_t x, size_t y, float* out) {
        std::fill_n(out, y - x, 0.0f);
        for (const Score::Entry* e : byBus_[k]) {
            const KeptSamples& part = parts_[static_cast<size_t>(e->part)];
            size_t s = e->start;
            size_t end = std::min({s + part.size(), y, total_});
            for (size_t i = std::max(x, s); i < end; ++i)
                out[i - x] += part[i - s];
        }
        const Score::Bus& bus = score_.buses[k];
        if (bus.duckDepth > 0) pump(bus, duck_[k][t], x, y, out);
    }

    // LoopMix::duckOnBeats over [x, y): carried on from the last range when it ended at
    // x, else found again from the last beat at or before x.
    void pump(const Score::Bus& bus, DuckState& d, size_t x, size_t y, float* out) const {
        const double beatFrames = 60.0 / score_.bpm * kSampleRate;
        const float fall = decayFactor(bus.duckRecoverSeconds);
        auto frameOf = [&](double beat) {
            return static_cast<size_t>(std::llround(beat * beatFrames));
        };
        if (d.at != x) {
            double m = std::floor(static_cast<double>(x) / beatFrames);
            while (m > 0 && frameOf(m) > x)
                m -= 1;
            while (frameOf(m + 1) <= x)
                m += 1;
            d.dip = bus.duckDepth;
            for (size_t i = frameOf(m); i < x; ++i)
                d.dip *= fall;
            d.beat = m + 1;
            d.nextBeat = frameOf(d.beat);
        }
        for (size_t i = x; i < y; ++i) {
            if (i == d.nextBeat) {
                d.dip = bus.duckDepth;
                d.beat += 1;
                d.nextBeat = frameOf(d.beat);
            }
            out[i - x] *= 1.0f - d.dip;
            d.dip *= fall;
        }
        d.at = y;
    }

    // Renders the parts heard in [x, y) (and where its folds come from) and lets go of
    // every other.
    void preparePartsFor(size_t x, size_t y) {
        std::vector<bool>& needed = needed_;
        needed.assign(parts_.size(), false);
        for (const Score::Entry& e : score_.entries) {
            // Heard to the end of what renderPart keeps, once that is known.
            const auto part = static_cast<size_t>(e.part);
            size_t s = e.start,
                   end = s + (heard_[part] != kUnknown ? heard_[part] : score_.parts[part].frames);
            for (size_t t = 0; t <= folds_; ++t) {
                size_t fx = x + t * loop_, fy = y + t * loop_;
                if (s < fy && fx < end) needed[static_cast<size_t>(e.part)] = true;
            }
        }
        for (size_t p = 0; p < parts_.size(); ++p) {
            if (!needed[p]) {
                parts_[p] = KeptSamples();
                rendered_[p] = false;
            } else if (!rendered_[p]) {
                // Its end that cannot be heard is not kept (renderWhole drops it too).
                parts_[p] = renderPart(score_.parts[p]);
                heard_[p] = parts_[p].size();
                rendered_[p] = true;
            }
        }
    }

    // Half-rate room samples up to (not including) `end`, from the send.
    void runRoom(size_t end) {
        const size_t n = end - produced_;
        down_.resize(n);
        auto send = [&](size_t i) {
            if (i >= loop_) return 0.0f;
            return send_[i - dryBase_];
        };
        for (size_t j = 0; j < n; ++j) {
            size_t i = 2 * (produced_ + j);
            float a = send(i);
            float b = i + 1 < total_ ? send(i + 1) : a;
            down_[j] = 0.5f * (a + b);
        }
        size_t base = halfLeft_.size();
        halfLeft_.resize(base + n);
        halfRight_.resize(base + n);
        room_.answerHalfRate(down_, std::span(halfLeft_).subspan(base),
                             std::span(halfRight_).subspan(base), score_.roomWet);
        produced_ = end;
    }

    const ScoreTrack& track_;
    const Score& score_;
    const size_t loop_, total_, halfSize_;
    size_t folds_ = 0;
    Room room_;
    std::vector<std::vector<const Score::Entry*>> byBus_;
    std::vector<KeptSamples> parts_;
    std::vector<bool> rendered_ = std::vector<bool>(parts_.size(), false);
    static constexpr size_t kUnknown = static_cast<size_t>(-1);
    std::vector<size_t> heard_ = std::vector<size_t>(parts_.size(), kUnknown);
    std::vector<bool> needed_;
    std::vector<std::vector<DuckState>> duck_;

    size_t at_ = 0, frames_ = 0;        // the current piece
    size_t dryBase_ = 0, dryDone_ = 0;  // the dry buffers hold [dryBase_, dryDone_)
    Samples dryLeft_, dryRight_, send_, bus_, fold_;
    size_t produced_ = 0, halfBase_ = 0;  // half-rate samples held: [halfBase_, produced_)
    Samples halfLeft_, halfRight_, down_;
    Samples wetLeft_, wetRight_;
};

// ---------------------------------------------------------------- ScoreTrack

ScoreTrack::ScoreTrack(Score score) : score_(std::move(score)) {}

const ScoreTrack::Mastering* ScoreTrack::mastering(const std::atomic<bool>& stop,
                                                   const PieceHook& hook) const {
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (mastered_.load(std::memory_order_acquire)) return &master_;
            if (stop.load(std::memory_order_relaxed)) return nullptr;
            if (!running_) break;
            // Another thread makes it; look at our own stop flag now and then.
            changed_.wait_for(lock, std::chrono::milliseconds(5));
        }
        running_ = true;
    }
    const size_t loop = score_.loopFrames, total = score_.totalFrames;
    const size_t echo = total - loop;
    const size_t held = std::min(echo, loop);  // the start the echo folds over
    Mastering m;
    Samples echoLeft(echo), echoRight(echo);
    float p = 0;
    size_t pieces = 0;
    bool stopped = false;
    {
        // The loop once round: the echo past its end, and the peak of all but its start,
        // which the echo folds over and so is only known once the pass is done.
        LoopPass pass(*this);
        while (!(stopped = stop.load(std::memory_order_relaxed)) && pass.next()) {
            for (size_t k = 0; k < pass.frames(); ++k) {
                size_t i = pass.start() + k;
                if (i >= loop) {
                    echoLeft[i - loop] = pass.wetLeft()[k];
                    echoRight[i - loop] = pass.wetRight()[k];
                } else if (i >= held) {
                    p = std::max(p, std::fabs(pass.dryLeft()[k] + pass.wetLeft()[k]));
                    p = std::max(p, std::fabs(pass.dryRight()[k] + pass.wetRight()[k]));
                }
            }
            if (hook) hook(++pieces);
        }
    }
    m.echoLeft = keepInSteps(echoLeft);
    m.echoRight = keepInSteps(echoRight);
    Samples().swap(echoLeft);
    Samples().swap(echoRight);
    if (!stopped) {
        // The start again (a pass makes the same samples every time), now with the echo
        // folded over it, rather than held from the first time round.
        LoopPass pass(*this);
        while (!(stopped = stop.load(std::memory_order_relaxed)) && pass.next() &&
               pass.start() < held) {
            for (size_t k = 0; k < pass.frames() && pass.start() + k < held; ++k) {
                const size_t i = pass.start() + k;
                float wl = pass.wetLeft()[k], wr = pass.wetRight()[k];
                for (size_t at = i; at < echo; at += loop) {
                    wl += m.echoLeft.at(at);
                    wr += m.echoRight.at(at);
                }
                p = std::max(p, std::fabs(pass.dryLeft()[k] + wl));
                p = std::max(p, std::fabs(pass.dryRight()[k] + wr));
            }
            if (hook) hook(++pieces);
        }
    }
    if (!stopped) m.gain = p > 0 ? score_.peakLevel / p : 1.0f;
    std::lock_guard lock(mutex_);
    running_ = false;
    if (!stopped) {
        master_ = std::move(m);
        mastered_.store(true, std::memory_order_release);
    }
    changed_.notify_all();
    return stopped ? nullptr : &master_;
}

// ---------------------------------------------------------------- ScoreReader

ScoreReader::ScoreReader(std::shared_ptr<const ScoreTrack> track) : track_(std::move(track)) {}

ScoreReader::~ScoreReader() = default;

void ScoreReader::seek(size_t frame) {
    const size_t loop = track_->loopFrames();
    position_ = loop == 0 ? 0 : frame % loop;
    // The piece held stays good when it holds the new position; else a new pass.
    size_t held = piece_.size() / 2;
    if (position_ < pieceStart_ || position_ >= pieceStart_ + held) {
        pass_.reset();
        piece_.clear();
    }
}

bool ScoreReader::fillPiece(const std::atomic<bool>& stop) {
    if (!master_) {
        master_ = track_->mastering(stop);
        if (!master_) return false;
    }
    const size_t loop = track_->loopFrames();
    // A new pass at the loop's start, and when the wanted frame lies behind this one.
    if (!pass_ || (pass_->start() + pass_->frames() > position_ && position_ < pieceStart_))
        pass_ = std::make_unique<LoopPass>(*track_);
    for (;;) {
        if (stop.load(std::memory_order_relaxed)) return false;
        if (!pass_->next() || pass_->start() >= loop) {
            pass_ = std::make_unique<LoopPass>(*track_);
            continue;
        }
        if (pass_->start() + pass_->frames() > position_) break;
    }
    const size_t a = pass_->start();
    const size_t n = std::min(pass_->frames(), loop - a);
    const size_t echo = std::max(master_->echoLeft.size(), master_->echoRight.size());
    piece_.resize(n * 2);
    for (size_t k = 0; k < n; ++k) {
        size_t i = a + k;
        float wl = pass_->wetLeft()[k], wr = pass_->wetRight()[k];
        for (size_t at = i; at < echo; at += loop) {
            wl += master_->echoLeft.at(at);
            wr += master_->echoRight.at(at);
        }
        piece_[2 * k] = toSample16((pass_->dryLeft()[k] + wl) * master_->gain);
        piece_[2 * k + 1] = toSample16((pass_->dryRight()[k] + wr) * master_->gain);
    }
    pieceStart_ = a;
    return true;
}

bool ScoreReader::read(std::span<std::int16_t> out, const std::atomic<bool>& stop) {
    const size_t loop = track_->loopFrames();
    if (loop == 0) {
        std::fill(out.begin(), out.end(), std::int16_t{0});
        return true;
    }
    size_t frames = out.size() / 2, done = 0;
    while (done < frames) {
        size_t held = piece_.size() / 2;
        if (position_ < pieceStart_ || position_ >= pieceStart_ + held) {
            if (!fillPiece(stop)) return false;
            held = piece_.size() / 2;
        }
        size_t from = position_ - pieceStart_;
        size_t take = std::min(frames - done, held - from);
        std::copy_n(piece_.begin() + static_cast<long>(2 * from), 2 * take,
                    out.begin() + static_cast<long>(2 * done));
        done += take;
        position_ += take;
        if (position_ >= loop) position_ = 0;
    }
    return true;
}

}  // namespace hoop::synth
