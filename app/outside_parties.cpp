#include "app/outside_parties.hpp"

#include <chrono>
#include <ostream>
#include <string_view>
#include <thread>

#include "app/dev_overlay.hpp"
#include "app/sandbox_ads_view.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "game/ads/goolge_admob.hpp"
#include "host/ads/main_thread_handler.hpp"
#include "host/ads/sandbox_config.hpp"
#include "host/ads/sandbox_network.hpp"
#include "host/desktop/host_input.hpp"

namespace hoop::app {

namespace ads = host::ads;

namespace {

constexpr std::string_view kAdsOff = "off";

// Whether the option string names `key` (the parser has accepted it already).
bool setsKey(std::string_view spec, std::string_view key) {
    while (!spec.empty()) {
        size_t comma = spec.find(',');
        std::string_view pair = spec.substr(0, comma);
        std::string_view name = pair.substr(0, pair.find('='));
        while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
            name.remove_prefix(1);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
            name.remove_suffix(1);
        if (name == key) return true;
        if (comma == std::string_view::npos) break;
        spec.remove_prefix(comma + 1);
    }
    return false;
}

}  // namespace

std::string checkAdsSpec(const std::string& spec) {
    if (spec == kAdsOff) return {};
    ads::SandboxAdConfig config;
    std::string error;
    if (!ads::parseSandboxAdConfig(spec, config, error)) return error;
    return {};
}

OutsideParties::OutsideParties(eng::Engine& engine) : engine_(engine) {}

std::unique_ptr<OutsideParties> OutsideParties::start(const AppOptions& options,
                                                      eng::Engine& engine, bool windowed,
                                                      std::ostream& err) {
    std::unique_ptr<OutsideParties> parties(new OutsideParties(engine));

    // Ad events go to the main loop's queue, for the engine of this run.
    parties->events_ = std::make_unique<ads::EventQueueScope>(engine.mainThreadQueue());
    if (options.ads != kAdsOff) {
        ads::SandboxAdConfig config;
        std::string error;
        if (!ads::parseSandboxAdConfig(options.ads, config, error)) {
            err << "hooprush: --ads: " << error << "\n";
            return nullptr;
        }
        if (!windowed) {
            // Nobody can press a close control in a headless run: the ads close themselves.
            if (setsKey(options.ads, "autoclose") && !config.autoClose)
                eng::log::warning(
                    "--ads autoclose=0 has no one to close the ads in a headless run; using "
                    "autoclose=1");
            config.autoClose = true;
        }
        // Headless, the network runs on the game's clock: the loop moves it on by each
        // frame's time, so its latency, video and close delays are game seconds and its
        // events arrive at the same frames on any machine under any load. The window
        // keeps real time, as a player's phone does.
        parties->gameClock_ = !windowed;
        parties->network_ = std::make_shared<ads::SandboxAdNetwork>(
            config, windowed ? ads::ClockMode::Real : ads::ClockMode::Manual);
        ads::installClient(parties->network_);
        eng::log::infof("ads: the sandbox network (%s)", ads::describe(config).c_str());
    } else {
        ads::installClient(nullptr);
        eng::log::info("ads: off (no advert ever loads)");
    }
    // Handles of a previous client would not hear this one.
    GoolgeAdmob::resetState();

    if (!options.hostInput.empty()) {
        std::string error;
        parties->hostInput_ = host::desktop::HostInput::open(options.hostInput, engine, error);
        if (!parties->hostInput_) {
            err << "hooprush: --host: " << error << "\n";
            return nullptr;
        }
    }

    eng::Object& views = engine.createObject("OutsideParties");
    if (parties->network_) views.addComponent<SandboxAdsView>().network = parties->network_;
    engine.dontDestroyOnLoad(views);
    eng::Object& overlay = engine.createObject(DevOverlay::kObjectName);
    overlay.addComponent<DevOverlay>();
    engine.dontDestroyOnLoad(overlay);
    return parties;
}

OutsideParties::~OutsideParties() {
    hostInput_.reset();  // stops the reader before anything it posts to goes
    GoolgeAdmob::resetState();
    ads::installClient(nullptr);
    events_.reset();
    network_.reset();
}

bool OutsideParties::gameSuspended() {
    const bool suspended = network_ && network_->suspendsGame();
    if (wasSuspended_ && !suspended) {
        // The real time spent under the ad is not the game's: a fresh real clock starts
        // with one frame's worth. A virtual clock (headless) never saw it anyway.
        if (dynamic_cast<eng::RealClock*>(&engine_.clock()))
            engine_.setClock(std::make_unique<eng::RealClock>());
    }
    wasSuspended_ = suspended;
    return suspended;
}

void OutsideParties::waitWhileSuspended() {
    // On the game's clock the ad's own time is moved on instead, one frame's worth at a
    // time, as if the frames went on under it.
    if (gameClock_) {
        network_->advance(kSuspendedStepSeconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

void OutsideParties::advanceGameClock() {
    if (gameClock_) network_->advance(engine_.time().unscaledDeltaTime());
}

void OutsideParties::paintSuspended(eng::Painter2D& painter) const {
    if (network_) SandboxAdsView::paintFullScreen(painter, network_->fullScreen());
}

bool OutsideParties::pressWhileSuspended(eng::Vec2 screen, eng::ScreenSize size) {
    if (!network_) return false;
    if (!SandboxAdsView::closeControl(size).contains(screen)) return false;
    return network_->requestClose();
}

bool OutsideParties::hostInputEnded() const {
    return hostInput_ && hostInput_->finished();
}

int OutsideParties::runHeadless(int frameLimit, int fallbackFrames,
                                const std::function<bool()>& stop) {
    const bool untilHostEnds = frameLimit < 0 && hostDriven();
    const int limit = frameLimit >= 0 ? frameLimit : fallbackFrames;
    int frames = 0;
    while (!engine_.quitRequested()) {
        if (!untilHostEnds && frames >= limit) break;
        if (gameSuspended()) {
            waitWhileSuspended();
            continue;
        }
        // Everything the host sent is posted once it has ended; one more frame hands it over.
        const bool lastFrame = untilHostEnds && hostInputEnded();
        engine_.frame();
        advanceGameClock();  // what falls due is queued for the next frame
        ++frames;
        if (lastFrame || (stop && stop())) break;
    }
    return frames;
}

}  // namespace hoop::app
