// The backend that makes no sound: each voice is a position that moves with real frame
// time times its pitch, wraps when looping and ends at the clip's end.
#include <cmath>
#include <vector>

#include "engine/audio/audio_backend.hpp"

namespace eng::audio_detail {
namespace {

// No samples are read: start() copies the clip's length and advance() alone moves time on. The
// voice index is not checked, so callers must keep it from 0 to voiceCount() - 1.
class NullBackend final : public AudioBackend {
public:
    explicit NullBackend(int voices) : voices_(static_cast<size_t>(voices)) {}

    std::string name() const override { return "null"; }
    int voiceCount() const override { return static_cast<int>(voices_.size()); }
    int sampleRate() const override { return 0; }

    bool start(int voice, const ClipPtr& clip, bool loop, float /*gain*/, float pitch) override {
        Voice& v = voices_[static_cast<size_t>(voice)];
        // A fresh slot clears the pause, end mark and position left by the voice's last clip.
        v = Voice{};
        v.length = clip->lengthSeconds();
        v.pitch = pitch;
        v.loop = loop;
        v.playing = true;
        return true;
    }
    // Resetting the slot also clears `ended`, so finished() is false after a stop; it reports only
    // a clip that ran out.
    void stop(int voice) override { voices_[static_cast<size_t>(voice)] = Voice{}; }
    void pause(int voice) override { voices_[static_cast<size_t>(voice)].paused = true; }
    void resume(int voice) override { voices_[static_cast<size_t>(voice)].paused = false; }
    void setGain(int, float) override {}
    void setPitch(int voice, float pitch) override {
        voices_[static_cast<size_t>(voice)].pitch = pitch;
    }
    void setLooping(int voice, bool loop) override {
        voices_[static_cast<size_t>(voice)].loop = loop;
    }
    double position(int voice) const override {
        return voices_[static_cast<size_t>(voice)].position;
    }
    void seek(int voice, double seconds) override {
        voices_[static_cast<size_t>(voice)].position = seconds;
    }
    bool finished(int voice) const override { return voices_[static_cast<size_t>(voice)].ended; }

    void advance(double realSeconds) override {
        for (Voice& v : voices_) {
            if (!v.playing || v.paused || v.ended) continue;
            // Pitch scales clip time: 0.25 s at pitch 2 moves the voice 0.5 s.
            v.position += realSeconds * v.pitch;
            if (v.position < v.length) continue;
            // A looping clip of zero length ends instead, as fmod by 0 would make the position
            // NaN.
            if (v.loop && v.length > 0) {
                // The overshoot is kept, even over several rounds: 5.5 s in a 2 s clip becomes 1.5
                // s.
                v.position = std::fmod(v.position, v.length);
            } else {
                v.position = 0;
                v.ended = true;
            }
        }
    }

private:
    struct Voice {
        double position = 0;
        double length = 0;
        float pitch = 1;
        bool loop = false;
        // Stays true after the clip ends; `ended` is what halts the voice then.
        bool playing = false;
        bool paused = false;
        bool ended = false;
    };
    std::vector<Voice> voices_;
};

}  // namespace

std::unique_ptr<AudioBackend> makeNullBackend(int voices) {
    return std::make_unique<NullBackend>(voices);
}

}  // namespace eng::audio_detail
