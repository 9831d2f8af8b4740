// The synthesized clips: present, shaped, clean at both ends, seamless where they loop,
// distinct from each other and the same on every run; and how they reach the players.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/audio/audio_system.hpp"
#include "game/sound/sound_bank.hpp"
#include "game/sound/sound_services.hpp"
#include "game/sound/synth/effects.hpp"
#include "game/sound/synth/music.hpp"
#include "tests/support/scene_test.hpp"

namespace {

using hoop::SoundBank;

// Checks the synthesized sounds as sample data and then the way they are made and handed to the
// players. The tests of shape, loudness and looping read the shared bank, turn its 16-bit samples
// into floats and measure peak, usual step and likeness. The tests about when clips are made each
// build a bank of their own, because their counts and loaded flags must start from nothing. Those
// run it against a null device, which makes only what plays, or a loopback device, where workers
// make everything. The last test checks how the clips are spread over the effects player and the
// music player.
const SoundBank& bank() {
    return SoundBank::shared();
}

// Picks one channel out of interleaved samples: with 2 channels and channel 1 it reads indices 1,
// 3, 5 and so on. Dividing by 32768 maps -32768 to -1 and keeps the largest value just under 1.
std::vector<float> asFloat(std::span<const std::int16_t> s, int channels, int channel = 0) {
    std::vector<float> out;
    for (size_t i = static_cast<size_t>(channel); i < s.size(); i += static_cast<size_t>(channels))
        out.push_back(s[i] / 32768.0f);
    return out;
}

std::vector<float> asFloat(const eng::AudioClip& clip, int channel = 0) {
    return asFloat(clip.samples16(), clip.channels(), channel);
}

// Gives 0 for an empty list.
float peakOf(const std::vector<float>& s) {
    float p = 0;
    for (float v : s)
        p = std::max(p, std::fabs(v));
    return p;
}

// The 99th percentile of the step between neighbouring samples: how far the sound
// normally moves from one sample to the next.
float typicalStep(const std::vector<float>& s) {
    std::vector<float> d;
    for (size_t i = 1; i < s.size(); ++i)
        d.push_back(std::fabs(s[i] - s[i - 1]));
    // Only the element at the 99 % position has to be in its sorted place, so a full sort is not
    // needed. For 44100 samples there are 44099 steps and the index is 43658. The input needs at
    // least two samples, or there is no step to pick.
    std::nth_element(d.begin(), d.begin() + static_cast<long>(d.size() * 99 / 100), d.end());
    return d[d.size() * 99 / 100];
}

// Normalized correlation of the two (zero-lag, over the shorter length).
double likeness(const std::vector<float>& a, const std::vector<float>& b) {
    size_t n = std::min(a.size(), b.size());
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n; ++i) {
        ab += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
    }
    // Loudness cancels out: {1, 1} against {0.5, 0.5} gives 1 / sqrt(2 * 0.5) = 1. A silent input
    // counts as fully alike, so it fails the checks that ask for a low likeness instead of
    // slipping through them.
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 1.0;
}

// One row per effect, with both length limits inclusive. The name must match the clip's own, and a
// new effect needs a row here because the number of rows is compared with the number of clip
// names.
struct Expected {
    const char* name;
    double minSeconds, maxSeconds;
};

// Short: a contact sound is over in about a second, a cue in a little more.
const Expected kEffects[] = {
    {"floor_0", 0.2, 0.6},    {"floor_1", 0.2, 0.6},      {"floor_2", 0.2, 0.6},
    {"net_0", 0.25, 0.7},     {"net_1", 0.25, 0.7},       {"net_2", 0.25, 0.7},
    {"ring_0", 0.4, 1.3},     {"ring_1", 0.4, 1.3},       {"ring_2", 0.4, 1.3},
    {"board_0", 0.2, 0.6},    {"board_1", 0.2, 0.6},      {"pole_0", 0.4, 1.2},
    {"pole_1", 0.4, 1.2},     {"whoosh_0", 0.2, 0.6},     {"whoosh_1", 0.2, 0.6},
    {"whoosh_2", 0.2, 0.6},   {"wind", 3.0, 10.0},        {"goal", 0.6, 2.5},
    {"goal_clear", 0.6, 2.5}, {"goal_special", 0.6, 2.5}, {"new_record", 1.0, 3.0},
    {"game_over", 1.0, 3.0},  {"button", 0.03, 0.2},      {"count_down", 0.08, 0.4},
    {"ready_go", 0.5, 2.0},   {"coins", 0.3, 1.5},
};

TEST(SoundBankEffects, EveryClipIsThereWithItsShape) {
    std::map<std::string, eng::ClipPtr> byName;
    for (const eng::ClipPtr& c : bank().effects()) {
        ASSERT_NE(c, nullptr);
        // A repeated name overwrites the earlier entry, so 26 clips with one repeat would leave 25
        // entries and fail the size check below.
        byName[c->name()] = c;
    }
    EXPECT_EQ(byName.size(), std::size(kEffects)) << "names are unique and none is missing";
    for (const Expected& e : kEffects) {
        SCOPED_TRACE(e.name);
        // With the sizes equal, finding every listed name also proves that the bank holds no
        // unlisted one. The assert keeps the lookup below from adding an empty entry and
        // dereferencing it.
        ASSERT_TRUE(byName.count(e.name));
        const eng::AudioClip& c = *byName[e.name];
        EXPECT_EQ(c.channels(), 1);
        EXPECT_EQ(c.sampleRate(), 44100);
        EXPECT_GE(c.length(), e.minSeconds);
        EXPECT_LE(c.length(), e.maxSeconds);
        std::vector<float> s = asFloat(c);
        float p = peakOf(s);
        EXPECT_GT(p, 0.1f) << "not silent";
        EXPECT_LE(p, 0.61f) << "headroom for the mix";
    }
}

TEST(SoundBankEffects, OneShotsStartAndEndOnSilence) {
    for (const eng::ClipPtr& c : bank().effects()) {
        // A loop has to join its own start rather than fade out, so it has a test of its own.
        if (c == bank().windLoop()) continue;
        SCOPED_TRACE(c->name());
        std::vector<float> s = asFloat(*c);
        EXPECT_LT(std::fabs(s.front()), 1e-3f);
        EXPECT_LT(std::fabs(s.back()), 1e-3f);
        // The last 5 ms are nearly silent already: no click when the clip ends.
        std::vector<float> tail(s.end() - 220, s.end());
        // The bound follows the clip's own peak: a peak of 0.6 allows 0.03 in the tail. The 220
        // samples are there even in the shortest clip the table allows, since 0.03 s is 1323
        // samples.
        EXPECT_LT(peakOf(tail), 0.05f * peakOf(s));
    }
}

TEST(SoundBankEffects, TheWindLoopIsSeamless) {
    std::vector<float> s = asFloat(*bank().windLoop());
    // When the clip loops, the last sample is followed by the first, so their difference is the
    // step heard at the seam.
    float seam = std::fabs(s.front() - s.back());
    EXPECT_LE(seam, typicalStep(s))
        << "the jump from the end back to the start is an ordinary step";
    // No fade to silence at the seam either: as loud there as anywhere.
    auto rmsOf = [&](size_t from, size_t n) {
        double sum = 0;
        for (size_t i = from; i < from + n; ++i)
            sum += s[i] * s[i];
        return std::sqrt(sum / static_cast<double>(n));
    };
    double whole = rmsOf(0, s.size());
    // 2205 samples are 50 ms at 44100 Hz, measured on each side of the seam.
    EXPECT_GT(rmsOf(0, 2205), whole * 0.3);
    EXPECT_GT(rmsOf(s.size() - 2205, 2205), whole * 0.3);
}

TEST(SoundBankEffects, VariantsAndKindsSoundDifferent) {
    std::vector<eng::ClipPtr> all = bank().effects();
    std::vector<std::vector<float>> samples;
    // Converted once per clip, because the 26 clips make 325 pairs to compare.
    for (const eng::ClipPtr& c : all)
        samples.push_back(asFloat(*c));
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j)
            EXPECT_LT(likeness(samples[i], samples[j]), 0.9)
                << all[i]->name() << " and " << all[j]->name();
    // Index 1 exists only if there are at least two.
    EXPECT_GE(bank().whooshes().size(), 2u) << "the swipe takes the whoosh at index 1";
}

TEST(SoundBankEffects, SynthesisIsDeterministic) {
    using namespace hoop::synth;
    EXPECT_EQ(floorBounce(1), floorBounce(1));
    EXPECT_EQ(ringClang(2), ringClang(2));
    EXPECT_EQ(whoosh(1), whoosh(1));
    EXPECT_EQ(windLoop(), windLoop());
    EXPECT_EQ(coins(), coins());
    // Shows that the number passed in changes the sound; without this, the equalities above would
    // also hold for a generator that ignores it.
    EXPECT_NE(floorBounce(0), floorBounce(1));
    // And a second bank holds the very same samples as the first.
    SoundBank again;
    // Clips are paired by index, so both banks must also list their effects in the same order.
    std::vector<eng::ClipPtr> a = bank().effects(), b = again.effects();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_TRUE(std::ranges::equal(a[i]->samples16(), b[i]->samples16())) << a[i]->name();
}

TEST(SoundBankMusic, TracksAreStreamedAndANullDeviceNeverMakesThem) {
    // A bank of its own, since the piece count at the end must be zero and other users of the
    // shared bank could have raised it.
    SoundBank fresh;
    for (const eng::ClipPtr* t : {&fresh.menuTrack(), &fresh.gameTrack()}) {
        EXPECT_TRUE((*t)->isStreamed());
        EXPECT_EQ((*t)->channels(), 2);
        EXPECT_EQ((*t)->sampleRate(), 44100);
        EXPECT_GE((*t)->length(), 20.0f);
        EXPECT_LE((*t)->length(), 40.0f);
    }
    // On the null device a track can play, loop and be switched without ever being made.
    eng::Engine engine;
    engine.addSystem<eng::AudioSystem>(eng::AudioMode::Null);
    auto& out = engine.createObject("music").addComponent<eng::AudioSource>();
    out.clip = fresh.menuTrack();
    out.loop = true;
    out.play();
    engine.runFrames(3);
    out.clip = fresh.gameTrack();
    out.play();
    engine.runFrames(3);
    // The source counts as playing although no piece of either track was made.
    EXPECT_TRUE(out.isPlaying());
    EXPECT_EQ(fresh.musicPiecesMade(), 0u);
    EXPECT_FALSE(fresh.musicMastered());
}

TEST(SoundBankEffects, OnTheNullDeviceOnlyWhatPlaysIsMade) {
    SoundBank fresh;
    eng::Engine engine;
    engine.addSystem<eng::AudioSystem>(eng::AudioMode::Null);
    eng::Object& keep = engine.createObject("Persistent");
    engine.dontDestroyOnLoad(keep);
    hoop::SoundServices services = hoop::addSoundServices(keep, fresh);
    engine.runFrames(3);
    // Adding the services and running frames must not make a clip by itself.
    for (const eng::ClipPtr& c : fresh.effects())
        EXPECT_FALSE(c->loaded()) << c->name() << " made before anything played";
    services.effects->thisAudio->playOneShot(services.effects->button);
    engine.runFrames(2);
    // One comparison covers both sides: the button clip must be loaded and every other clip must
    // not be.
    for (const eng::ClipPtr& c : fresh.effects())
        EXPECT_EQ(c->loaded(), c == services.effects->button) << c->name();
    EXPECT_EQ(fresh.musicPiecesMade(), 0u);
}

TEST(SoundBankEffects, AMixingDeviceGetsEveryClipMadeOnWorkersAtStartUp) {
    // Declared before the engine, so it is destroyed after it and outlives the services that use
    // it.
    SoundBank fresh;
    eng::Engine engine;
    engine.addSystem<eng::AudioSystem>(eng::AudioMode::Loopback);
    eng::Object& keep = engine.createObject("Persistent");
    hoop::addSoundServices(keep, fresh);
    std::vector<eng::ClipPtr> all = fresh.effects();
    // Nothing here asks for a clip: only the workers can make them. Generous bound.
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    auto allMade = [&] {
        return fresh.musicMastered() &&
               std::ranges::all_of(all, [](const eng::ClipPtr& c) { return c->loaded(); });
    };
    while (!allMade() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Checked clip by clip after the wait, so that running out of time names the clips that were
    // not made.
    for (const eng::ClipPtr& c : all)
        EXPECT_TRUE(c->loaded()) << c->name();
    EXPECT_TRUE(fresh.musicMastered());
}

TEST(SoundBankMusic, ClosingTheBankStopsTheMusicWorkerBetweenTwoPieces) {
    // The hook holds the worker after its third piece until the bank asks it to stop,
    // so the bank goes mid-synthesis whatever the machine's speed.
    std::atomic<size_t> lastPiece{0};
    // These flags are declared before the bank because the hook refers to them from the worker
    // thread. They must still exist when the bank is destroyed and the worker joined, even if an
    // assert leaves the test early.
    std::atomic<bool> sawStop{false};
    std::atomic<bool> held{false};
    auto bank = std::make_unique<SoundBank>([&](size_t done, const std::atomic<bool>& stop) {
        lastPiece = done;
        // Only the third piece is held. Any later piece would still be recorded in lastPiece,
        // which is how work done after the stop would show up.
        if (done != 3) return;
        // Tells the test thread that the worker is now inside the hook, so the bank can be closed
        // at a known point.
        held = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!stop && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Read after the loop to tell its two exits apart: true if the stop ended the wait, false
        // if the time bound did.
        sawStop = stop.load();
    });
    bank->prepareMusicInBackground();
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!held && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(held) << "the worker never reached its third piece";
    EXPECT_FALSE(bank->musicMastered());
    // The flags below are read only after this, when the worker can no longer change them.
    bank.reset();  // joins the worker
    EXPECT_TRUE(sawStop) << "the worker was released by the stop, not by the time bound";
    EXPECT_EQ(lastPiece, 3u) << "no piece was made after the stop";
}

TEST(SoundBankMusic, BothTracksLoopSeamlesslyAndDiffer) {
    // Both loops are rendered whole as interleaved stereo, so the number of frames is half the
    // number of samples.
    const std::vector<std::int16_t> menu = hoop::synth::menuTrack(),
                                    game = hoop::synth::gameTrack();
    // A whole number of bars at the track's tempo.
    EXPECT_EQ(menu.size() / 2, hoop::synth::menuTrackFrames());
    EXPECT_EQ(bank().menuTrack()->frames(), hoop::synth::menuTrackFrames());
    EXPECT_EQ(bank().gameTrack()->frames(), hoop::synth::gameTrackFrames());
    // Bars times 4 beats times 60 over the tempo gives seconds; 16 bars at 120 beats a minute, for
    // instance, would last 32 s.
    EXPECT_NEAR(bank().menuTrack()->length(),
                hoop::synth::kMenuBars * 4 * 60.0 / hoop::synth::kMenuBpm, 1e-3);
    EXPECT_NEAR(bank().gameTrack()->length(),
                hoop::synth::kGameBars * 4 * 60.0 / hoop::synth::kGameBpm, 1e-3);
    for (const auto* t : {&menu, &game}) {
        for (int channel = 0; channel < 2; ++channel) {
            SCOPED_TRACE(std::string(t == &menu ? "menu" : "game") + " channel " +
                         std::to_string(channel));
            std::vector<float> s = asFloat(*t, 2, channel);
            // The same seam rule as for the wind loop, applied to each channel separately because
            // a jump in one could be hidden by looking only at the other.
            EXPECT_LE(std::fabs(s.front() - s.back()), typicalStep(s));
            float p = peakOf(s);
            EXPECT_GT(p, 0.3f);
            EXPECT_LT(p, 0.9f) << "room for the effects on top";
        }
    }
    // Compares the first channels only, over the length of the shorter track.
    EXPECT_LT(likeness(asFloat(menu, 2), asFloat(game, 2)), 0.5);
}

TEST(SoundBankFill, EveryFieldOfBothPlayersIsGiven) {
    eng::Engine engine;
    engine.addSystem<eng::AudioSystem>(eng::AudioMode::Null);
    eng::Object& keep = engine.createObject("Persistent");
    engine.dontDestroyOnLoad(keep);
    // Called without a bank, this uses the shared one, which is why the tracks can be compared
    // with bank() further down.
    hoop::SoundServices services = hoop::addSoundServices(keep);
    hoop::TalSoundController& fx = *services.effects;
    hoop::TalBmgController& music = *services.music;

    EXPECT_EQ(hoop::TalSoundController::data, &fx);
    EXPECT_EQ(hoop::TalBmgController::s_Instance, &music);
    ASSERT_NE(fx.thisAudio, nullptr);
    ASSERT_NE(music.audioSource, nullptr);
    EXPECT_NE(static_cast<void*>(fx.thisAudio), static_cast<void*>(music.audioSource))
        << "each player has its own output";
    EXPECT_EQ(fx.object().parent(), &keep);
    EXPECT_EQ(music.object().parent(), &keep);

    for (const hoop::ClipSet* set : {&fx.ballImpactFloor, &fx.ballImpactNet, &fx.ballImpactRing,
                                     &fx.ballImpactSheet, &fx.ballImpactPole, &fx.ballWoofs}) {
        // Each of these sets needs at least two variants.
        EXPECT_GE(set->size(), 2u);
        for (const eng::ClipPtr& c : *set)
            EXPECT_NE(c, nullptr);
    }
    EXPECT_EQ(fx.ballImpactFloor.size(), 3u);
    for (const eng::ClipPtr* c :
         {&fx.ballInWind, &fx.goal, &fx.goalClear, &fx.goalClearSpecial, &fx.newRecord,
          &fx.gameOver, &fx.button, &fx.countDown, &fx.readyGo, &fx.getCoins})
        EXPECT_NE(*c, nullptr);
    // The size is asserted before indexing. The order has to be menu, then game, because the music
    // player picks its track by index.
    ASSERT_EQ(music.bmgClips.size(), 2u);
    EXPECT_EQ(music.bmgClips[0], bank().menuTrack());
    EXPECT_EQ(music.bmgClips[1], bank().gameTrack());

    // They survive a scene load with the persistent object.
    engine.registerScene("StartScene", [](eng::Engine&) {});
    engine.loadSceneNow("StartScene");
    // `fx` is still a valid reference here only because its parent object was marked to survive
    // scene loads.
    EXPECT_EQ(hoop::TalSoundController::data, &fx);
    fx.playButton();
    // Being registered is not enough: the player must still be able to start its clip on its own
    // output after the load.
    EXPECT_EQ(fx.thisAudio->lastStart().clip, fx.button);
}

}  // namespace
