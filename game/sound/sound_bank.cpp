#include "game/sound/sound_bank.hpp"

#include <chrono>
#include <functional>
#include <string>

#include "engine/core/log.hpp"
#include "game/sound/synth/effects.hpp"
#include "game/sound/synth/music.hpp"

namespace hoop {
namespace {

// An effect synthesized when first played (or asked for its length or samples).
eng::ClipPtr mono(std::string name, std::function<synth::Samples()> make) {
    return eng::AudioClip::lazyInt16(std::move(name), 1, synth::kSampleRate,
                                     [make = std::move(make)] { return synth::toInt16(make()); });
}

ClipSet variants(const char* name, int count, synth::Samples (*make)(int)) {
    ClipSet set;
    for (int i = 0; i < count; ++i)
        set.push_back(mono(name + std::to_string(i), [make, i] { return make(i); }));
    return set;
}

eng::ClipPtr lazyTrack(const char* name, size_t frames, std::vector<std::int16_t> (*make)()) {
    return eng::AudioClip::lazyInt16(name, 2, synth::kSampleRate, frames, [name, make] {
        auto start = std::chrono::steady_clock::now();
        auto samples = make();
        std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        eng::log::debugf("sound bank: music \"%s\" synthesized in %.1f ms", name, took.count());
        return samples;
    });
}

}  // namespace

SoundBank& SoundBank::shared() {
    static SoundBank bank;
    return bank;
}

SoundBank::~SoundBank() {
    if (effectsMaker_.joinable()) effectsMaker_.join();
    if (musicMaker_.joinable()) musicMaker_.join();
}

void SoundBank::prepareMusicInBackground() {
#ifdef __EMSCRIPTEN__
    // The browser build has no threads: each track is made when it first plays.
    return;
#endif
    if (musicMaker_.joinable()) return;
    // The clips are shared with the worker; each makes its samples once, under its own
    // once-flag, whichever thread gets there first.
    musicMaker_ = std::thread([menu = menu_, game = game_] {
        menu->load();
        game->load();
    });
}

SoundBank::SoundBank() {
    using namespace synth;
    floor_ = variants("floor_", kFloorVariants, floorBounce);
    net_ = variants("net_", kNetVariants, netSwish);
    ring_ = variants("ring_", kRingVariants, ringClang);
    board_ = variants("board_", kBoardVariants, boardThud);
    pole_ = variants("pole_", kPoleVariants, poleClank);
    woofs_ = variants("whoosh_", kWhooshVariants, whoosh);
    wind_ = mono("wind", synth::windLoop);
    goal_ = mono("goal", goalChime);
    goalClear_ = mono("goal_clear", cleanGoalChime);
    goalSpecial_ = mono("goal_special", specialGoalFanfare);
    newRecord_ = mono("new_record", newRecordFanfare);
    gameOver_ = mono("game_over", gameOverTune);
    button_ = mono("button", buttonClick);
    countDown_ = mono("count_down", countdownTick);
    readyGo_ = mono("ready_go", synth::readyGo);
    coins_ = mono("coins", synth::coins);

    menu_ = lazyTrack("music_menu", menuTrackFrames(), synth::menuTrack);
    game_ = lazyTrack("music_game", gameTrackFrames(), synth::gameTrack);
}

void SoundBank::prepareEffectsInBackground() {
#ifdef __EMSCRIPTEN__
    // The browser build has no threads: each effect is made when it first plays.
    return;
#endif
    if (effectsMaker_.joinable()) return;
    effectsMaker_ = std::thread([all = effects()] {
        auto start = std::chrono::steady_clock::now();
        for (const eng::ClipPtr& c : all)
            c->load();
        std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        eng::log::debugf("sound bank: %zu effects synthesized in %.1f ms on a worker", all.size(),
                         took.count());
    });
}

std::vector<eng::ClipPtr> SoundBank::effects() const {
    std::vector<eng::ClipPtr> all;
    for (const ClipSet* set : {&floor_, &net_, &ring_, &board_, &pole_, &woofs_})
        all.insert(all.end(), set->begin(), set->end());
    for (const eng::ClipPtr& c : {wind_, goal_, goalClear_, goalSpecial_, newRecord_, gameOver_,
                                  button_, countDown_, readyGo_, coins_})
        all.push_back(c);
    return all;
}

void SoundBank::fill(TalSoundController& e) const {
    e.ballImpactFloor = floor_;
    e.ballImpactNet = net_;
    e.ballImpactRing = ring_;
    e.ballImpactSheet = board_;
    e.ballImpactPole = pole_;
    e.ballWoofs = woofs_;
    e.ballInWind = wind_;
    e.goal = goal_;
    e.goalClear = goalClear_;
    e.goalClearSpecial = goalSpecial_;
    e.newRecord = newRecord_;
    e.gameOver = gameOver_;
    e.button = button_;
    e.countDown = countDown_;
    e.readyGo = readyGo_;
    e.getCoins = coins_;
}

void SoundBank::fill(TalBmgController& music) const {
    music.bmgClips = {menu_, game_};
}

}  // namespace hoop
