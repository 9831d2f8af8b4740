#pragma once
// Every clip of the game, synthesized once per run and shared: the effects when the bank
// is made (a few milliseconds), the two music tracks on their first play (each is a lazy
// clip whose length is known at once).
//
//   hoop::SoundBank& bank = hoop::SoundBank::shared();
//   bank.fill(effectsPlayer);   // every clip field of a TalSoundController
//   bank.fill(musicPlayer);     // bmgClips = {menu track, game track}
//   bank.prepareMusicInBackground();  // the game at start-up: no hitch at the first play
//
// Scene builders normally call addSoundServices (sound_services.hpp), which does both.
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

    // Synthesizes every effect now; the music waits for its first play.
    SoundBank();
    ~SoundBank();
    SoundBank(const SoundBank&) = delete;
    SoundBank& operator=(const SoundBank&) = delete;

    // Makes both music tracks on a worker thread now (at start-up, well before the menu
    // asks for its track), so no frame waits for them. A play that comes sooner waits
    // only for what is left. Calling it again does nothing.
    void prepareMusicInBackground();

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

    // Wall-clock time the effects took to synthesize.
    double effectsSynthesisSeconds() const { return effectsSeconds_; }

private:
    ClipSet floor_, net_, ring_, board_, pole_, woofs_;
    eng::ClipPtr wind_, goal_, goalClear_, goalSpecial_, newRecord_, gameOver_, button_, countDown_,
        readyGo_, coins_;
    eng::ClipPtr menu_, game_;
    double effectsSeconds_ = 0;
    std::thread musicMaker_;
};

}  // namespace hoop
