#pragma once
// The configuration service: one long-lived component on the persistent object, reached
// everywhere through TalGameConfig::s_Instance. It holds the play speed, the stage and
// ball tables (read once, when it is created), and the ball looks; and it reads and
// writes the saved progress, which lives only in the engine's preference store (no copy
// is kept here, so every caller always sees the current values).
//
// Writes that depend on the stored value (AddCoin, AddBall, SetBestScore) read it inside
// the store's write transaction, so another process on the same data folder never loses
// an update. A purchase, which must take coins and give the ball together, is one
// eng::PrefStore::update of its own (see engine/io/prefs.hpp). A write the disk cannot
// take right now is kept for this run and retried by the store, never dropped.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/io/prefs.hpp"
#include "engine/render/material.hpp"
#include "engine/render/sprite.hpp"
#include "game/config/ball_config.hpp"
#include "game/config/stage_config.hpp"

namespace hoop {

class TalGameConfig : public eng::Component {
public:
    // The service; set in Awake, cleared in OnDestroy.
    static inline TalGameConfig* s_Instance = nullptr;

    // The engine's time scale while a game runs (resume after a pause, replay).
    float gameTimeScale = 1.4f;
    // One material per ball, index = ball id - 1 (hoop::art::makeBallMaterials).
    std::vector<std::shared_ptr<eng::Material>> ballMaterials;
    // The stage table's text ("Config/StageData"); null when the resource is missing.
    const std::string* stageFileData = nullptr;
    std::vector<StageConfig> stageConfigs;  // file order
    // The ball table's text ("Config/BallsData"); null when the resource is missing.
    const std::string* ballFileData = nullptr;
    std::vector<BallConfig> ballsConfig;  // file order
    // Filled by GetGroundMaterials: the same two slots on every call.
    std::array<std::shared_ptr<eng::Material>, 2> groundMaterials;
    // The backdrop picture GetGameBackground loaded last.
    std::shared_ptr<eng::Sprite> spriteImage;

    // Sets s_Instance, reads both tables, then makes sure ball 1 is owned (AddBall(1)).
    void Awake() override;
    void OnDestroy() override;

    // ---- tables
    // Stages 1..5 come from the table (the first row with that id, in file order). A stage
    // above 5 is derived from stage 5: target + 50 per stage above 5, the same time and
    // reward; it is a new row on every call, never added to the table, and rows above 5
    // in the table are never returned. None when the id has no row (0, negative ids).
    std::optional<StageConfig> GetStageConfigById(int id) const;
    // The first row with this id, in file order; nullptr when there is none. The row
    // belongs to the service and lives as long as it does.
    const BallConfig* GetBallDataWithId(int id) const;
    // Replace stageConfigs / ballsConfig with the rows of stageFileData / ballFileData.
    // A missing or malformed text leaves the table empty (one error line says why).
    void ReadStageConfig();
    void ReadBallsConfig();

    // ---- saved progress
    int GetCoin() const;
    // "Coin" = GetCoin() + num, kept within 0..INT32_MAX (a sum beyond the largest int
    // saturates rather than wrapping around to a negative and so to 0).
    void AddCoin(int num);
    bool HasBall(int id) const;  // "Ball_<id>" holds 1
    void AddBall(int id);        // writes "Ball_<id>" = 1 only when not yet owned
    int GetInUsingBall() const;  // "Ball_Using", 1 when absent
    void UsingBall(int id);      // any id; ownership is the store's business
    int GetBestScore() const;
    void SetBestScore(int score);  // the caller compares with the stored best
    // Write the default 1 first when the key is absent; then true when it holds 1.
    bool IsAudioOn();
    bool IsBMGOn();
    void SaveAudioPrefs(int val);
    void SaveBMGPrefs(int val);

    // ---- the looks of the ball in use
    // ballMaterials[GetInUsingBall() - 1]. An id outside ballMaterials (a damaged save)
    // shows ball 1's material instead, with one warning; null when ballMaterials is empty.
    const std::shared_ptr<eng::Material>& GetBallMaterial();
    // Slot 0: "_Grounds/Materials/<groundImage1>", slot 1: "<groundImage2>" of the ball
    // in use (none when there is no such material). Returns groundMaterials itself.
    // Called every frame: allocates nothing.
    std::array<std::shared_ptr<eng::Material>, 2>& GetGroundMaterials();
    // spriteImage = "_Grounds/Sprites/<groundImage3>" of the ball in use, or none.
    const std::shared_ptr<eng::Sprite>& GetGameBackground();

private:
    eng::PrefStore& prefs() const;
    bool switchOn(std::string_view key);
    // The ball table row whose looks to show: the ball in use, or ball 1's when the ball
    // in use has no row (warned about once per bad id); nullptr when ball 1 has none either.
    const BallConfig* looksRow();
    void warnBadBallInUse(int id, const char* what);

    std::optional<int> warnedBallId_;  // the last bad "Ball_Using" value warned about
};

}  // namespace hoop
