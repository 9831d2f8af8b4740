#pragma once
// Every clip of the game, synthesized once per run and shared, each when first played
// (lazy clips): an effect learns its length from its samples, the two music tracks know
// theirs at once. A run with a sound device makes them on workers during start-up
// instead, so no frame waits; a run on the null device makes only what it plays.
//
//   hoop::SoundBank& bank = hoop::SoundBank::shared();
//   bank.fill(effectsPlayer);   // every clip field of a TalSoundController
//   bank.fill(musicPlayer);     // bmgClips = {menu track, game track}
//   bank.prepareMusicInBackground();  // the game at start-up: no hitch at the first play
//
// Scene builders normally call addSoundServices (sound_services.hpp), which fills both and
// starts the workers when the audio mixes.
#include <thread>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "game/sound/tal_bmg_controller.hpp"
#include "game/sound/tal_sound_controller.hpp"

namespace hoop {

class SoundBank {
public:
    // The bank of this run, made on first use.
    static SoundBank& shared();

    // Synthesizes nothing yet.
    SoundBank();
    ~SoundBank();
    SoundBank(const SoundBank&) = delete;
    SoundBank& operator=(const SoundBank&) = delete;

    // Makes both music tracks on a worker thread now (at start-up, well before the menu
    // asks for its track), so no frame waits for them. A play that comes sooner waits
    // only for what is left. Calling it again does nothing.
    void prepareMusicInBackground();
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
    std::thread effectsMaker_;
    std::thread musicMaker_;
};

}  // namespace hoop
