#include "game/sound/synth/dsp.hpp"

#include <algorithm>

namespace hoop::synth {
namespace {

float polyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

// tan(x) for 0 <= x < 1.45 (a Pade approximant; 0.1 % off near the top).
float fastTan(float x) {
    float x2 = x * x;
    return x * (945.0f - 105.0f * x2 + x2 * x2) / (945.0f - 420.0f * x2 + 15.0f * x2 * x2);
}

}  // namespace

float blepSaw(float phase, float increment) {
    return 2.0f * phase - 1.0f - polyBlep(phase, increment);
}

float blepSquare(float phase, float increment, float width) {
    float v = phase < width ? 1.0f : -1.0f;
    v += polyBlep(phase, increment);
    float shifted = phase - width;
    if (shifted < 0) shifted += 1.0f;
    v -= polyBlep(shifted, increment);
    return v;
}

void Svf::set(float cutoffHz, float q) {
    float fc = std::clamp(cutoffHz, 10.0f, 0.45f * kSampleRate);
    float g = fastTan(3.14159265f * fc * kInvRate);
    k_ = 1.0f / std::max(q, 0.05f);
    a1_ = 1.0f / (1.0f + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
}

bool ModeBank::add(float hz, float decaySeconds, float amplitude) {
    if (count_ == kMax) return false;
    // A partial near or past half the rate would fold back down as an unrelated whistle.
    if (hz >= 0.45f * kSampleRate) return false;
    float r = decayFactor(decaySeconds);
    double w = kTwoPi * hz / kSampleRate;
    re_[count_] = amplitude;
    im_[count_] = 0;
    cr_[count_] = static_cast<float>(r * std::cos(w));
    ci_[count_] = static_cast<float>(r * std::sin(w));
    ++count_;
    return true;
}

SineOsc::SineOsc(float hz, float phaseTurns) {
    double w = kTwoPi * hz / kSampleRate;
    double p = kTwoPi * phaseTurns;
    re_ = static_cast<float>(std::cos(p));
    im_ = static_cast<float>(std::sin(p));
    // The first next() returns the sine at the start phase.
    double back = p - w;
    re_ = static_cast<float>(std::cos(back));
    im_ = static_cast<float>(std::sin(back));
    cr_ = static_cast<float>(std::cos(w));
    ci_ = static_cast<float>(std::sin(w));
}

Mode::Mode(float hz, float decaySeconds, float amplitude)
    // Silent when too high for the rate (see ModeBank::add).
    : re_(hz < 0.45f * kSampleRate ? amplitude : 0.0f) {
    float r = decayFactor(decaySeconds);
    double w = kTwoPi * hz / kSampleRate;
    cr_ = static_cast<float>(r * std::cos(w));
    ci_ = static_cast<float>(r * std::sin(w));
}

Room::Room(float size, float damping, float width)
    : feedback_(0.7f + 0.28f * std::clamp(size, 0.0f, 1.0f)),
      damping_(std::clamp(damping, 0.0f, 0.95f)),
      width_(std::clamp(width, 0.0f, 1.0f)) {
    // Mutually prime lengths (the classic ones, scaled from 44.1 kHz); the right side is
    // a little longer so the two sides decorrelate.
    constexpr size_t combLengths[4] = {1116, 1188, 1277, 1356};
    constexpr size_t allpassLengths[2] = {556, 441};
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < 4; ++i)
            combs_[side][i].line.assign(combLengths[i] + static_cast<size_t>(side) * 23, 0.0f);
        for (int i = 0; i < 2; ++i)
            allpasses_[side][i].line.assign(allpassLengths[i] + static_cast<size_t>(side) * 23,
                                            0.0f);
    }
}

// The combs add up to a lot: the input goes in small.
constexpr float kRoomInput = 0.015f;

namespace {

// A comb's state while a buffer runs through it, held in registers.
struct CombRun {
    float* line;
    size_t length;
    size_t at;
    float store;
    float step(float input, float take, float keep, float feedback) {
        float y = line[at];
        store = y * take + store * keep;
        line[at] = input + store * feedback;
        at = at + 1 == length ? 0 : at + 1;
        return y;
    }
};

}  // namespace

// One side, a whole buffer at a time, with the state of the four combs in four separate
// locals: a store into a delay line could otherwise be a comb's own state, as far as
// the compiler knows, and every sample would reload it. The four feedback chains are
// independent and run side by side; the allpasses follow in turn.
void Room::side(int which, std::span<const float> in, std::span<float> answer) {
    const size_t n = std::min(in.size(), answer.size());
    const float keep = damping_, take = 1.0f - damping_, fb = feedback_;
    Comb* c = combs_[which];
    auto run = [](Comb& comb) {
        return CombRun{comb.line.data(), comb.line.size(), comb.at, comb.store};
    };
    CombRun c0 = run(c[0]), c1 = run(c[1]), c2 = run(c[2]), c3 = run(c[3]);
    for (size_t i = 0; i < n; ++i) {
        const float input = in[i] * kRoomInput;
        answer[i] = c0.step(input, take, keep, fb) + c1.step(input, take, keep, fb) +
                    c2.step(input, take, keep, fb) + c3.step(input, take, keep, fb);
    }
    const CombRun* runs[4] = {&c0, &c1, &c2, &c3};
    for (int k = 0; k < 4; ++k) {
        c[k].at = runs[k]->at;
        c[k].store = runs[k]->store;
    }
    for (Allpass& a : allpasses_[which]) {
        float* buffer = a.line.data();
        const size_t size = a.line.size();
        size_t pos = a.at;
        for (size_t i = 0; i < n; ++i) {
            float b = buffer[pos];
            buffer[pos] = answer[i] + b * 0.5f;
            pos = pos + 1 == size ? 0 : pos + 1;
            answer[i] = b - answer[i];
        }
        a.at = pos;
    }
}

namespace {

// Pairs averaged: half the rate.
Samples halveRate(std::span<const float> in) {
    const size_t n = in.size();
    Samples down((n + 1) / 2);
    for (size_t i = 0; i < down.size(); ++i) {
        float b = 2 * i + 1 < n ? in[2 * i + 1] : in[2 * i];
        down[i] = 0.5f * (in[2 * i] + b);
    }
    return down;
}

// Back to the full rate by linear interpolation, added into `out` times `gain`.
void addDoubled(std::span<const float> half, std::span<float> out, float gain) {
    for (size_t i = 0; i < out.size(); ++i) {
        size_t j = i / 2;
        if (j >= half.size()) break;
        float v =
            i % 2 == 0 ? half[j] : 0.5f * (half[j] + (j + 1 < half.size() ? half[j + 1] : 0.0f));
        out[i] += gain * v;
    }
}

}  // namespace

void Room::processHalfRate(std::span<const float> in, std::span<float> left, std::span<float> right,
                           float wet) {
    const size_t n = std::min({in.size(), left.size(), right.size()});
    Samples down = halveRate(in.first(n));
    Samples l(down.size()), r(down.size());
    answerHalfRate(down, l, r, wet);
    addDoubled(l, left.first(n), 1.0f);
    addDoubled(r, right.first(n), 1.0f);
}

void Room::answerHalfRate(std::span<const float> down, std::span<float> l, std::span<float> r,
                          float wet) {
    side(0, down, l);
    side(1, down, r);
    const float mainGain = wet * (0.5f + 0.5f * width_);
    const float crossGain = wet * (0.5f - 0.5f * width_);
    const size_t n = std::min({down.size(), l.size(), r.size()});
    for (size_t i = 0; i < n; ++i) {
        float a = l[i], b = r[i];
        l[i] = a * mainGain + b * crossGain;
        r[i] = b * mainGain + a * crossGain;
    }
}

void Room::processMono(std::span<const float> in, std::span<float> out, float wet) {
    const size_t n = std::min(in.size(), out.size());
    Samples down = halveRate(in.first(n));
    Samples answer(down.size());
    side(0, down, answer);
    addDoubled(answer, out.first(n), wet);
}

void scale(std::span<float> s, float gain) {
    for (float& v : s)
        v *= gain;
}

float peak(std::span<const float> s) {
    float p = 0;
    for (float v : s)
        p = std::max(p, std::fabs(v));
    return p;
}

void normalize(std::span<float> s, float target) {
    float p = peak(s);
    if (p > 0) scale(s, target / p);
}

void fadeEdges(std::span<float> s, float inSeconds, float outSeconds) {
    size_t in = std::min(s.size(), framesFor(inSeconds));
    size_t out = std::min(s.size(), framesFor(outSeconds));
    for (size_t i = 0; i < in; ++i)
        s[i] *= static_cast<float>(i) / static_cast<float>(in);
    for (size_t i = 0; i < out; ++i)
        s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
}

void foldTail(Samples& s, size_t loopFrames, size_t channels) {
    size_t loop = loopFrames * channels;
    if (loop == 0 || s.size() <= loop) {
        s.resize(loop, 0.0f);
        return;
    }
    for (size_t i = loop; i < s.size(); ++i)
        s[i % loop] += s[i];
    s.resize(loop);
}

void crossfadeLoop(Samples& s, size_t loopFrames, size_t fadeFrames) {
    size_t fade = std::min(fadeFrames, s.size() > loopFrames ? s.size() - loopFrames : 0);
    fade = std::min(fade, loopFrames);
    for (size_t i = 0; i < fade; ++i) {
        float x = 0.25f * static_cast<float>(i) / static_cast<float>(fade);  // turns, 0..1/4
        float in = sinTurns(x);
        float out = sinTurns(x + 0.25f);  // cosine
        s[i] = s[i] * in + s[loopFrames + i] * out;
    }
    s.resize(loopFrames);
}

std::vector<std::int16_t> toInt16(std::span<const float> s) {
    std::vector<std::int16_t> out(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        out[i] = toSample16(s[i]);
    }
    return out;
}

}  // namespace hoop::synth
