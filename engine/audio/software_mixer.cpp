/*
 * Mixes a fixed set of voices by adding each into a stereo float buffer, resampled to the mix
 * rate. Control calls change a voice under mutex_, and render takes the same lock, sending voices
 * that have a stream to mixStream and the others to mixVoice. mixStream pulls its frames one by
 * one through fetch; a seek or a new loop setting gives a streamed voice a fresh stream through
 * restartStream. Streams are built and torn down outside the lock, so that work does not hold up
 * render.
 */
#include "engine/audio/software_mixer.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/log.hpp"

namespace eng::audio_detail {
namespace {

constexpr float kMonoGain = 0.70710678f;
// Maps -32768 to exactly -1 and 32767 to just under 1.
constexpr float kInt16Scale = 1.0f / 32768.0f;
// How long a loopback mix waits for a streamed chunk before it plays a gap.
constexpr std::chrono::seconds kStreamWait{20};

// A gain that is not finite becomes silence, so it cannot spread through the sums of the mix; 20
// is held at 16 and -1 at 0.
float clampGain(float gain) {
    return std::isfinite(gain) ? std::clamp(gain, 0.0f, SoftwareMixer::kMaxGain) : 0.0f;
}
// Negative pitch is held at 0, which makes the step 0: the voice stays on one frame and never
// reaches its end.
float clampPitch(float pitch) {
    return std::isfinite(pitch) ? std::max(pitch, 0.0f) : 1.0f;
}

}  // namespace

SoftwareMixer::SoftwareMixer(std::string name, int voices, int sampleRate, bool waitForStreams)
    : name_(std::move(name)),
      sampleRate_(std::max(1, sampleRate)),
      waitForStreams_(waitForStreams),
      voices_(static_cast<size_t>(std::max(1, voices))) {}

SoftwareMixer::~SoftwareMixer() = default;

// Builds the whole voice before taking the lock, then replaces whatever the slot held. `voice`
// indexes voices_ directly, so it must lie between 0 and voiceCount() - 1.
bool SoftwareMixer::start(int voice, const ClipPtr& clip, bool loop, float gain, float pitch) {
    if (!clip) return false;
    Voice fresh;
    fresh.clip = clip;
    fresh.channels = clip->channels();
    fresh.clipRate = clip->sampleRate();
    fresh.gain = clampGain(gain);
    fresh.pitch = clampPitch(pitch);
    fresh.loop = loop;
    fresh.playing = true;
    if (clip->isStreamed()) {
        fresh.frames = clip->frames();
        fresh.stream = std::make_unique<ClipStreamer>(clip, 0, loop);
    } else {
        // Made here, on the control side, if the clip has not made its samples yet.
        clip->load();
        fresh.frames = clip->frames();
        if (clip->format() == SampleFormat::Int16)
            fresh.s16 = clip->samples16().data();
        else
            fresh.f32 = clip->samplesFloat().data();
        // There is no sample to read at position 0, so the voice begins as ended and render passes
        // over it.
        if (fresh.frames == 0) fresh.ended = true;
    }
    Voice old;
    {
        std::lock_guard lock(mutex_);
        // Swapped out first: moving `fresh` straight over the slot would destroy the previous
        // stream while the lock is held.
        std::swap(old, voices_[static_cast<size_t>(voice)]);
        voices_[static_cast<size_t>(voice)] = std::move(fresh);
    }
    return true;  // `old` (its clip, its stream's worker) goes here, outside the lock
}

void SoftwareMixer::stop(int voice) {
    Voice old;
    std::lock_guard lock(mutex_);
    // The slot is left with a default Voice, whose `playing` is false: render skips it, position
    // gives 0 and finished gives false.
    std::swap(old, voices_[static_cast<size_t>(voice)]);
    // `old` is destroyed after the lock is let go (declared first).
}

void SoftwareMixer::pause(int voice) {
    std::lock_guard lock(mutex_);
    // Position, held frames and stream stay as they are, so resume goes on from the same point.
    voices_[static_cast<size_t>(voice)].paused = true;
}

void SoftwareMixer::resume(int voice) {
    std::lock_guard lock(mutex_);
    voices_[static_cast<size_t>(voice)].paused = false;
}

void SoftwareMixer::setGain(int voice, float gain) {
    std::lock_guard lock(mutex_);
    voices_[static_cast<size_t>(voice)].gain = clampGain(gain);
}

void SoftwareMixer::setPitch(int voice, float pitch) {
    std::lock_guard lock(mutex_);
    voices_[static_cast<size_t>(voice)].pitch = clampPitch(pitch);
}

void SoftwareMixer::setLooping(int voice, bool loop) {
    size_t frame = 0;
    {
        std::lock_guard lock(mutex_);
        Voice& v = voices_[static_cast<size_t>(voice)];
        // mixVoice reads `loop` at the clip's last frame, so for a clip in memory the flag alone
        // is enough.
        if (!v.stream) {
            v.loop = loop;
            return;
        }
        // Chunks made ahead already hold the next time round (or the end): the stream
        // starts again from where the voice is, with the new setting.
        if (loop == v.loop) return;
        frame = static_cast<size_t>(positionOf(v));
    }
    restartStream(voice, frame, loop);
}

// For a stream this is the frame heard, not how far the worker has read ahead. Until a first frame
// is held, it is the frame the stream was started from.
double SoftwareMixer::positionOf(const Voice& v) const {
    if (!v.stream) return v.at;
    if (v.held == 0 || v.frames == 0) return static_cast<double>(v.startFrame);
    // frac can be 1 or more between renders, because whole frames are stepped over only when the
    // next output is made. In a looping clip of 1000 frames, 999 + 1.25 wraps to 0.25.
    return std::fmod(static_cast<double>(v.frameIndex[0]) + v.frac, static_cast<double>(v.frames));
}

double SoftwareMixer::position(int voice) const {
    std::lock_guard lock(mutex_);
    const Voice& v = voices_[static_cast<size_t>(voice)];
    // Counted at the clip's own rate, whatever the pitch or mix rate: frame 22050 of a 44100 Hz
    // clip is 0.5 s.
    return v.playing ? positionOf(v) / v.clipRate : 0.0;
}

void SoftwareMixer::seek(int voice, double seconds) {
    size_t frame = 0;
    bool loop = false;
    {
        std::lock_guard lock(mutex_);
        Voice& v = voices_[static_cast<size_t>(voice)];
        if (!v.playing || v.frames == 0) return;
        // Held to the last frame: 5 s into a 44100 Hz clip of 88200 frames asks for 220500 and
        // gets 88199.
        double f = std::clamp(std::isfinite(seconds) ? seconds * v.clipRate : 0.0, 0.0,
                              static_cast<double>(v.frames - 1));
        if (!v.stream) {
            v.at = f;
            // A voice that ran out still has `playing` set, so clearing this makes it sound again.
            v.ended = false;
            return;
        }
        frame = static_cast<size_t>(f);
        loop = v.loop;
    }
    restartStream(voice, frame, loop);
}

void SoftwareMixer::restartStream(int voice, size_t frame, bool loop) {
    ClipPtr clip;
    {
        std::lock_guard lock(mutex_);
        clip = voices_[static_cast<size_t>(voice)].clip;
    }
    if (!clip || !clip->isStreamed()) return;
    // Made outside the lock: the worker starts at once and the mix goes on meanwhile.
    auto stream = std::make_unique<ClipStreamer>(clip, frame, loop);
    std::unique_ptr<ClipStreamer> old;
    std::lock_guard lock(mutex_);
    Voice& v = voices_[static_cast<size_t>(voice)];
    if (v.clip != clip) return;  // stopped or given another clip meanwhile
    old = std::move(v.stream);
    v.stream = std::move(stream);
    v.loop = loop;
    v.ended = false;
    // The held frames and the chunk came from the old stream; if they were kept, fetch would
    // finish that chunk before it asked the new stream.
    v.held = 0;
    v.frac = 0;
    v.nextIsEnd = false;
    v.chunkHeld = false;
    v.chunkRead = 0;
    v.startFrame = frame;
    // `old` joins its worker once the lock is let go (declared before it).
}

bool SoftwareMixer::finished(int voice) const {
    std::lock_guard lock(mutex_);
    return voices_[static_cast<size_t>(voice)].ended;
}

void SoftwareMixer::preload(const ClipPtr& clip) {
    if (clip && !clip->isStreamed()) clip->load();
}

bool SoftwareMixer::render(std::span<float> frames) {
    std::fill(frames.begin(), frames.end(), 0.0f);
    // Two floats per frame; a spare float at the end of an odd-sized buffer is only zeroed.
    const size_t n = frames.size() / 2;
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) {
        if (!v.playing || v.paused || v.ended) continue;
        if (v.stream)
            mixStream(v, frames.data(), n);
        else
            mixVoice(v, frames.data(), n);
    }
    return true;
}

void SoftwareMixer::mixVoice(Voice& v, float* out, size_t frames) {
    // Clip frames moved per output frame: a 22050 Hz clip at pitch 2 in a 44100 Hz mix moves 1.
    const double step = static_cast<double>(v.pitch) * v.clipRate / sampleRate_;
    const double length = static_cast<double>(v.frames);
    const bool stereo = v.channels == 2;
    const float g = v.gain * (stereo ? 1.0f : kMonoGain);
    auto sample = [&](size_t frame, int channel) {
        size_t i = frame * static_cast<size_t>(v.channels) + static_cast<size_t>(channel);
        return v.s16 ? static_cast<float>(v.s16[i]) * kInt16Scale : v.f32[i];
    };
    for (size_t i = 0; i < frames; ++i) {
        // Position 10.25 gives k = 10 and f = 0.25, so the output is three quarters frame 10 and
        // one quarter frame 11.
        const auto k = static_cast<size_t>(v.at);
        const auto f = static_cast<float>(v.at - static_cast<double>(k));
        // The frame after the last is the first again when looping, else silence.
        const bool last = k + 1 >= v.frames;
        const size_t k1 = last ? 0 : k + 1;
        const bool silentAfter = last && !v.loop;
        float l = sample(k, 0), r = stereo ? sample(k, 1) : l;
        float l1 = silentAfter ? 0.0f : sample(k1, 0);
        float r1 = silentAfter ? 0.0f : (stereo ? sample(k1, 1) : l1);
        out[2 * i] += g * (l + (l1 - l) * f);
        out[2 * i + 1] += g * (r + (r1 - r) * f);
        v.at += step;
        if (v.at >= length) {
            if (!v.loop) {
                v.at = 0;
                v.ended = true;
                return;
            }
            // fmod and not one subtraction, since a step may be longer than a short clip: 25 in a
            // clip of 10 frames becomes 5.
            v.at = std::fmod(v.at, length);
        }
    }
}

SoftwareMixer::Fetch SoftwareMixer::fetch(Voice& v, float* frame, size_t& index) {
    // A loop, so that a chunk with no frames is passed over and the next one is asked for.
    while (!v.chunkHeld || v.chunkRead >= v.chunk.frames) {
        // Checked before the stream is asked again: nothing follows a chunk marked as the end.
        if (v.chunkHeld && v.chunk.endOfClip) return Fetch::End;
        const bool got =
            waitForStreams_ ? v.stream->takeWaiting(v.chunk, kStreamWait) : v.stream->take(v.chunk);
        if (!got) return v.stream->done() ? Fetch::End : Fetch::Starved;
        v.chunkHeld = true;
        v.chunkRead = 0;
    }
    const size_t ch = static_cast<size_t>(v.channels);
    const std::int16_t* s = v.chunk.samples.data() + v.chunkRead * ch;
    frame[0] = static_cast<float>(s[0]) * kInt16Scale;
    frame[1] = ch == 2 ? static_cast<float>(s[1]) * kInt16Scale : frame[0];
    index = v.chunk.firstFrame + v.chunkRead;
    ++v.chunkRead;
    return Fetch::Got;
}

// Slides a window of two clip frames along the stream and blends them by frac. The window lives in
// the Voice, so it carries over from one render to the next.
void SoftwareMixer::mixStream(Voice& v, float* out, size_t frames) {
    const double step = static_cast<double>(v.pitch) * v.clipRate / sampleRate_;
    const float g = v.gain * (v.channels == 2 ? 1.0f : kMonoGain);
    for (size_t i = 0; i < frames; ++i) {
        // The two frames the output lies between (moving on past whole frames), or
        // silence from here while the worker catches up.
        for (;;) {
            while (v.held < 2) {
                Fetch r = fetch(v, v.frame[v.held], v.frameIndex[v.held]);
                // Neither frac nor the held frames have moved, so the next render tries again from
                // this same point.
                if (r == Fetch::Starved) return;
                if (r == Fetch::End) {
                    if (v.held == 0) {
                        v.ended = true;
                        return;
                    }
                    // The last real frame fades into one silent frame, as mixVoice does for a clip
                    // that does not loop.
                    v.frame[1][0] = v.frame[1][1] = 0;
                    v.nextIsEnd = true;
                }
                ++v.held;
            }
            // A high pitch may pass several frames at once: 2.5 goes round twice, fetching a frame
            // each time, and stops at 0.5.
            if (v.frac < 1) break;
            v.frac -= 1;
            if (v.nextIsEnd) {
                v.ended = true;
                return;
            }
            v.frame[0][0] = v.frame[1][0];
            v.frame[0][1] = v.frame[1][1];
            v.frameIndex[0] = v.frameIndex[1];
            v.held = 1;
        }
        const auto f = static_cast<float>(v.frac);
        out[2 * i] += g * (v.frame[0][0] + (v.frame[1][0] - v.frame[0][0]) * f);
        out[2 * i + 1] += g * (v.frame[0][1] + (v.frame[1][1] - v.frame[0][1]) * f);
        v.frac += step;
    }
}

std::unique_ptr<AudioBackend> makeMixerLoopback(int voices, int sampleRate) {
    return std::make_unique<SoftwareMixer>("loopback", voices, sampleRate, true);
}

}  // namespace eng::audio_detail
