#pragma once
// Every clip of the game, synthesized once per run and shared. Effects are lazy clips,
// made when first played (each learns its length from its samples). The two music tracks
// are streamed clips: a mixing device plays them a few chunks ahead, made piece by piece
// on a worker (synth/music_stream.hpp), so a whole track never sits in memory. A run with
// a sound device makes the effects and masters the music (one pass that finds each
// loop's level) on workers during start-up, so no frame waits; a run on the null device
// makes only what it plays, and never any music.
//
//   hoop::SoundBank& bank = hoop::SoundBank::shared();
//   bank.fill(effectsPlayer);   // every clip field of a TalSoundController
//   bank.fill(musicPlayer);     // bmgClips = {menu track, game track}
//   bank.prepareMusicInBackground();  // the game at start-up: no wait at the first play
//
// Destroying the bank (the shared one at exit) stops its workers between one effect or
// one piece of music and the next: a quit never waits for synthesis.
//
// Scene builders normally call addSoundServices (sound_services.hpp), which fills both and
// starts the workers when the audio mixes.
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "game/sound/tal_bmg_controller.hpp"
#include "game/sound/tal_sound_controller.hpp"

namespace hoop {

namespace synth {
class ScoreTrack;
}

class SoundBank {
public:
    // Called on the music worker after each piece of its mastering pass, with the
    // bank's stop flag (tests use it to hold the worker mid-way).
    using MusicPieceHook = std::function<void(size_t piecesDone, const std::atomic<bool>& stop)>;

    // The bank of this run, made on first use.
    static SoundBank& shared();

    // Synthesizes nothing yet.
    SoundBank();
    explicit SoundBank(MusicPieceHook onMusicPiece);
    // Stops the workers between two pieces of work and waits for them.
    ~SoundBank();
    SoundBank(const SoundBank&) = delete;
    SoundBank& operator=(const SoundBank&) = delete;

    // Masters both music tracks on a worker thread now (at start-up, well before the
    // menu asks for its track), so their streams can start at once. A stream that starts
    // sooner waits for what is left, on its own worker. Calling it again does nothing.
    void prepareMusicInBackground();
    // Both tracks mastered (tests).
    bool musicMastered() const;
    // Pieces of music made so far, by any pass of either track (tests).
    size_t musicPiecesMade() const;
    // The same for every effect (a worker of its own). Calling it again does nothing.
    void prepareEffectsInBackground();

    void fill(TalSoundController& effects) const;
    void fill(TalBmgController& music) const;

    const ClipSet& floorBounces() const { return floor_; }
    const ClipSet& netSwishes() const { return net_; }
    const ClipSet& ringClangs() const { return ring_; }
    const ClipSet& boardThuds() const { return board_; }
    const ClipSet& poleClanks() const { return pole_; }
    const ClipSet& whooshes() const { return woofs_; }
    const eng::ClipPtr& windLoop() const { return wind_; }
    const eng::ClipPtr& menuTrack() const { return menu_; }
    const eng::ClipPtr& gameTrack() const { return game_; }
    // Every effect clip (not the music), in field order.
    std::vector<eng::ClipPtr> effects() const;

private:
    ClipSet floor_, net_, ring_, board_, pole_, woofs_;
    eng::ClipPtr wind_, goal_, goalClear_, goalSpecial_, newRecord_, gameOver_, button_, countDown_,
        readyGo_, coins_;
    eng::ClipPtr menu_, game_;
    std::shared_ptr<synth::ScoreTrack> menuScore_, gameScore_;
    MusicPieceHook onMusicPiece_;
    std::atomic<bool> stop_{false};
    std::thread effectsMaker_;
    std::thread musicMaker_;
};

}  // namespace hoop
