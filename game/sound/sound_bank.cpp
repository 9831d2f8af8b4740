/*
 * Makes the game's sound clips in code and hands them to the effect and music controllers. The
 * constructor sets up the clips, whose samples are made on demand, and two optional workers can do
 * that work ahead of time: one loads the effects, the other masters the two music scores. Playback
 * and the workers share the same clip and score objects, so work done early is found ready when a
 * sound starts. Closing the bank raises a stop flag that both workers heed, then waits for them.
 */
#include "game/sound/sound_bank.hpp"

#include <chrono>
#include <functional>
#include <string>

#include "engine/core/log.hpp"
#include "game/sound/synth/effects.hpp"
#include "game/sound/synth/music.hpp"
#include "game/sound/synth/music_stream.hpp"

namespace hoop {
namespace {

// An effect synthesized when first played (or asked for its length or samples).
eng::ClipPtr mono(std::string name, std::function<synth::Samples()> make) {
    // One channel at the synthesizer's rate. The generator is moved into the clip, so it must own
    // whatever it needs and not refer to the caller's locals.
    return eng::AudioClip::lazyInt16(std::move(name), 1, synth::kSampleRate,
                                     [make = std::move(make)] { return synth::toInt16(make()); });
}

// Numbers the clips from 0 and passes the same number to the generator, so "floor_0" is made by
// floorBounce(0) and "floor_1" by floorBounce(1). The index is captured by value because the call
// comes long after the loop has ended.
ClipSet variants(const char* name, int count, synth::Samples (*make)(int)) {
    ClipSet set;
    for (int i = 0; i < count; ++i)
        set.push_back(mono(name + std::to_string(i), [make, i] { return make(i); }));
    return set;
}

// A music track's frames, made piece by piece by the stream's own reader.
class TrackStream final : public eng::PcmStream {
public:
    explicit TrackStream(std::shared_ptr<const synth::ScoreTrack> track)
        : reader_(std::move(track)) {}
    // The stop flag is handed on to the reader, which does the work that may need breaking off.
    bool read(std::span<std::int16_t> out, const std::atomic<bool>& stop) override {
        return reader_.read(out, stop);
    }
    void seek(size_t frame) override { reader_.seek(frame); }

private:
    synth::ScoreReader reader_;
};

eng::ClipPtr streamedTrack(const char* name, const std::shared_ptr<synth::ScoreTrack>& track) {
    // Two channels, with the length taken from the score's loop. The factory makes a new reader on
    // each call, so streams of one track keep separate positions, while the captured pointer keeps
    // the score alive as long as the clip can open streams.
    return eng::AudioClip::streamed(name, 2, synth::kSampleRate, track->loopFrames(),
                                    [track] { return std::make_unique<TrackStream>(track); });
}

}  // namespace

// Built on the first call and destroyed at program exit, where the destructor waits for any worker
// still running.
SoundBank& SoundBank::shared() {
    static SoundBank bank;
    return bank;
}

SoundBank::~SoundBank() {
    // The flag must go up before the joins, or closing would wait for all the remaining work.
    // Relaxed order is enough, as the flag carries no other data with it. Both joins are needed
    // because the workers use members of the bank, and destroying a joinable std::thread ends the
    // program.
    stop_.store(true, std::memory_order_relaxed);
    if (effectsMaker_.joinable()) effectsMaker_.join();
    if (musicMaker_.joinable()) musicMaker_.join();
}

void SoundBank::prepareMusicInBackground() {
#ifdef __EMSCRIPTEN__
    // The browser build has no threads: each track is mastered when it first plays.
    return;
#else
    // A finished thread stays joinable until it is joined, so later calls do nothing even after
    // the work is done.
    if (musicMaker_.joinable()) return;
    // The tracks are shared with the worker; each is mastered once, whichever thread
    // gets there first (a stream that starts sooner does it and this one waits).
    musicMaker_ = std::thread([this, menu = menuScore_, game = gameScore_] {
        synth::ScoreTrack::PieceHook hook;
        // The hook is set only when a callback was given. It passes the stop flag along with the
        // piece count, so a callback that waits can notice that the bank is closing.
        if (onMusicPiece_) hook = [this](size_t done) { onMusicPiece_(done, stop_); };
        for (const auto& track : {menu, game}) {
            auto start = std::chrono::steady_clock::now();
            // A false result ends the worker at once, so a stop during the menu track leaves the
            // game track untouched.
            if (!track->mastering(stop_, hook)) {
                eng::log::debug("sound bank: music mastering stopped (the bank is closing)");
                return;
            }
            std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            eng::log::debugf("sound bank: a music track mastered in %.1f ms", took.count());
        }
    });
#endif
}

// True once both tracks are done, so it stays false while the second is still being mastered.
bool SoundBank::musicMastered() const {
    return menuScore_->mastered() && gameScore_->mastered();
}

size_t SoundBank::musicPiecesMade() const {
    return menuScore_->piecesRendered() + gameScore_->piecesRendered();
}

// The default constructor runs in full before the callback is stored. That is in time, because no
// worker starts until prepareMusicInBackground is called.
SoundBank::SoundBank(MusicPieceHook onMusicPiece) : SoundBank() {
    onMusicPiece_ = std::move(onMusicPiece);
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

    // The scores are kept as members as well as inside the clips, so the background worker and the
    // streams work on the same objects and the mastering is shared.
    menuScore_ = std::make_shared<ScoreTrack>(menuScore());
    gameScore_ = std::make_shared<ScoreTrack>(gameScore());
    menu_ = streamedTrack("music_menu", menuScore_);
    game_ = streamedTrack("music_game", gameScore_);
}

void SoundBank::prepareEffectsInBackground() {
#ifdef __EMSCRIPTEN__
    // The browser build has no threads: each effect is made when it first plays.
    return;
#else
    if (effectsMaker_.joinable()) return;
    // The list is built on the calling thread and moved into the worker, which then goes through
    // its own copy of the clip pointers.
    effectsMaker_ = std::thread([this, all = effects()] {
        auto start = std::chrono::steady_clock::now();
        for (const eng::ClipPtr& c : all) {
            // Checked between effects, so closing waits for the one being made but not for the
            // rest.
            if (stop_.load(std::memory_order_relaxed)) return;
            c->load();
        }
        std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        eng::log::debugf("sound bank: %zu effects synthesized in %.1f ms on a worker", all.size(),
                         took.count());
    });
#endif
}

// Lists the six variant sets first, then the single clips; music is not included. A new effect
// left out here is not prepared in the background and is made at its first use instead.
std::vector<eng::ClipPtr> SoundBank::effects() const {
    std::vector<eng::ClipPtr> all;
    for (const ClipSet* set : {&floor_, &net_, &ring_, &board_, &pole_, &woofs_})
        all.insert(all.end(), set->begin(), set->end());
    for (const eng::ClipPtr& c : {wind_, goal_, goalClear_, goalSpecial_, newRecord_, gameOver_,
                                  button_, countDown_, readyGo_, coins_})
        all.push_back(c);
    return all;
}

// Copies the clip pointers, not the samples, so the controller plays the very clips the worker
// prepares. A new effect needs a line here as well as in effects().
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
    // Order matters to code that picks by index: 0 is the menu music and 1 the game music.
    music.bmgClips = {menu_, game_};
}

}  // namespace hoop
