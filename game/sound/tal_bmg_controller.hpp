#pragma once
// The music player: one long-lived component on the persistent object, reached through
// TalBmgController::s_Instance. It loops the menu track (bmgClips[0]) outside a game and
// the game track (bmgClips[1]) during one, on an audio source of its own; as the
// persistent object outlives scene loads, a track plays on across them until another is
// asked for.
//
// The music switch is not read here: callers ask IsBMGOn() before they start music, and
// the settings call Pause / Resume when the player flips it. A paused output is not
// playing, and both play operations stop the output first, so Resume after Pause starts
// the track again from its beginning.
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"

namespace hoop {

class TalBmgController : public eng::Component {
public:
    // The player; set in Awake, cleared when it is destroyed.
    static inline TalBmgController* s_Instance = nullptr;
    // [0] the menu track (start menu and store), [1] the game track.
    std::vector<eng::ClipPtr> bmgClips;
    // Its own output, on the same object, apart from the effects player's.
    eng::AudioSource* audioSource = nullptr;

    void Awake() override;
    void OnDestroy() override;

    // Loops the menu track; a menu track already playing goes on without a restart.
    void PlayOutGame();
    // Loops the game track; likewise.
    void PlayInGame();
    void Stop();
    void Pause();
    // When nothing plays: the game track while a game controller is alive, else the menu
    // track, from its beginning.
    void Resume();

private:
    void playTrack(size_t index);
    bool warnedMissingTrack_ = false;
};

}  // namespace hoop
