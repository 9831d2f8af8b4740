// The system's sound output through SDL's audio, fed by the engine's own mixer from
// SDL's audio thread. It costs a few hundred KiB where an OpenAL Soft context makes
// 256 voices' worth of mixing state (8 MiB and more) whatever is asked of it.
//
// The device is opened with SDL_AudioInit rather than SDL_InitSubSystem: it may open on
// a worker while the main thread brings up SDL's video, and the subsystem counts are not
// safe to touch from two threads. The audio driver is started once per process and
// stopped with the last device (several engines in one test process each own one). A
// driver that opened no device is kept to the end of the process (stopped at exit):
// stopping ALSA's waits for its hotplug thread to wake (up to a tenth of a second), and
// the start-up's first frame would wait for that with it when the machine has no sound
// output.
#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <span>
#include <string>
#include <utility>

#include <SDL.h>

#include "engine/audio/audio_backend.hpp"
#include "engine/audio/quiet_stderr.hpp"
#include "engine/audio/software_mixer.hpp"
#include "engine/core/log.hpp"

namespace eng::audio_detail {
namespace {

std::mutex g_driverMutex;
int g_devices = 0;

int initQuietly() {
    QuietStderr quiet;
    return SDL_AudioInit(nullptr);
}

bool acquireDriver() {
    std::lock_guard lock(g_driverMutex);
    if (g_devices == 0 && SDL_GetCurrentAudioDriver() == nullptr && initQuietly() != 0) {
        log::debugf("audio: SDL found no audio driver (%s)", SDL_GetError());
        return false;
    }
    ++g_devices;
    return true;
}

void releaseDriver() {
    std::lock_guard lock(g_driverMutex);
    if (--g_devices == 0) SDL_AudioQuit();
}

// The driver stays started until the process ends (it counts as a device there).
void keepDriver() {
    std::lock_guard lock(g_driverMutex);
    static const bool once = [] {
        ++g_devices;
        std::atexit([] { releaseDriver(); });
        return true;
    }();
    (void)once;
}

class SdlAudioBackend final : public SoftwareMixer {
public:
    // Holds the driver from here on; the destructor lets it go.
    SdlAudioBackend(std::string name, int voices, int sampleRate)
        : SoftwareMixer(std::move(name), voices, sampleRate, false) {}

    ~SdlAudioBackend() override {
        // Waits for a callback in flight; the mixer is still whole here.
        if (device_ != 0) SDL_CloseAudioDevice(device_);
        releaseDriver();
    }

    void setDevice(SDL_AudioDeviceID device, int sampleRate) {
        device_ = device;
        setSampleRate(sampleRate);
    }

    static void fill(void* self, Uint8* stream, int bytes) {
        auto* mixer = static_cast<SdlAudioBackend*>(self);
        std::span<float> out(reinterpret_cast<float*>(stream),
                             static_cast<size_t>(bytes) / sizeof(float));
        mixer->render(out);
        for (float& s : out)
            s = std::clamp(s, -1.0f, 1.0f);
    }

private:
    SDL_AudioDeviceID device_ = 0;
};

}  // namespace

std::unique_ptr<AudioBackend> openSdlDeviceBackend(int voices, const std::string& deviceName) {
    if (!acquireDriver()) return nullptr;
    const char* name = deviceName.empty() ? nullptr : deviceName.c_str();
    const char* driver = SDL_GetCurrentAudioDriver();
    auto backend = std::make_unique<SdlAudioBackend>(
        std::string(name ? name : "default output") + " (SDL " + (driver ? driver : "?") + ")",
        voices, 44100);
    // The clips are made at 44.1 kHz; a device that runs at another rate keeps its own
    // and the mixer resamples. The device starts paused: no callback runs before the
    // mixer knows the rate.
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioBackend::fill;
    want.userdata = backend.get();
    SDL_AudioSpec have{};
    SDL_AudioDeviceID device = 0;
    {
        QuietStderr quiet;
        device = SDL_OpenAudioDevice(name, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    }
    if (device == 0) {
        log::debugf("audio: SDL could not open %s (%s)", name ? name : "the default output",
                    SDL_GetError());
        keepDriver();
        return nullptr;  // the backend lets its own hold on the driver go
    }
    backend->setDevice(device, have.freq);
    SDL_PauseAudioDevice(device, 0);
    return backend;
}

void endSdlOnThisThread() {
    SDL_TLSCleanup();
}

}  // namespace eng::audio_detail
