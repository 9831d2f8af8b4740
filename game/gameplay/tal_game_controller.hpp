#pragma once
// The game controller of the game scene: one game from the first countdown to game over.
// It holds the game state, the stage, the clock, the score and the throw statistics;
// starts each stage; decides at time-out whether the stage is cleared, a relive is
// offered or the game is lost; and opens the overlay panels by activating them. It also
// lays out the ball rack, hands the balls to the net's cloth, slides the basket from
// stage 2 on, and keeps the court in the looks of the ball in use.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/listeners.hpp"
#include "engine/core/math.hpp"
#include "engine/core/prefab.hpp"
#include "engine/physics/cloth.hpp"
#include "engine/routine/routine.hpp"
#include "engine/ui/text.hpp"
#include "game/config/stage_config.hpp"

namespace hoop {

class TalGameConfig;

enum class GameStatus : int {
    Status_Normal = 0,     // play: the swipe control takes input only here
    Status_CountDown = 1,  // the stage's countdown is running
    Status_Pause = 2,      // the pause button was pressed
    Status_LevelUp = 3,    // stage cleared, the stage-cleared panel is open
    Status_Over = 4,       // the game is over, the game-over panel is open
};

enum class MoveDirection : int {
    Move_Left = 0,   // toward +x of the basket's parent frame
    Move_Right = 1,  // toward -x
};

class TalGameController : public eng::Component {
public:
    TalGameConfig* gameConfig = nullptr;
    // The controller of the loaded game scene; none when no game scene is loaded.
    static inline TalGameController* data = nullptr;

    eng::Ref<eng::Cloth> net;
    std::vector<eng::ClothSphereColliderPair> colPair;
    static constexpr int clothSphereColliderPairNum = 5;
    eng::Prefab ballTemplate;
    std::vector<eng::Ref<eng::Object>> balls;
    eng::Ref<eng::Object> basket;
    float basketSpeed = 0;  // scene units per second
    bool basketMove = true;
    MoveDirection direction = MoveDirection::Move_Left;
    eng::Ref<eng::Text> targetText, scoreText, timeText, stageText;
    std::int32_t currentStage = 1;
    std::int32_t timeLeft = 0;  // seconds
    std::int32_t targetScore = 0;
    std::int32_t score = 0;           // points of the whole game
    std::int32_t levelBallCount = 0;  // baskets in this stage
    std::int32_t shootCount = 0;      // throws in the whole game
    std::int32_t fieldGoalCount = 0;  // baskets in the whole game
    std::int32_t cleanShotsCount = 0;
    bool hasRelive = false;  // the relive allowance of the game is used up
    std::int32_t relieveCount = 0;
    eng::Ref<eng::Object> overLayer, passLayer, countDownLayer, reliveLayer;
    GameStatus gameStatus = GameStatus::Status_Normal;
    eng::Ref<eng::Object> groundImage;     // drawn with two materials
    eng::Ref<eng::Object> gameBackground;  // drawn with a sprite

    // The rack, in world coordinates, slot k made k-th.
    static constexpr std::array<eng::Vec3, 6> kRack{
        {{-0.6f, 3, 0}, {0, 3, 0}, {0.6f, 3, 0}, {-0.3f, 3, 0.6f}, {0.3f, 3, 0.6f}, {0, 3, 1.2f}}};
    static constexpr int kBallLayer = 8;

    // Game flow.
    void StartGame();
    void PauseGame();
    void ResumeGame();
    void LevelUp();
    void GameOver();
    void Relive(int time);
    int GetScore() const { return score; }
    int GetStage() const { return currentStage; }
    int GetShootTotal() const { return shootCount; }
    int GetFieldGoalCount() const { return fieldGoalCount; }
    int GetCleanShotsCount() const { return cleanShotsCount; }
    int GetGoalPercent() const;
    int GetPassReward() const;
    int GetNextTarget() const;
    void ShootOnce();
    void SetRewardData(int reward);
    int GetRewardData() const;

    // The court.
    void resetBalls();
    eng::Quat GetRandomRotation();
    void addBallCollider2Net(eng::SphereCollider* collider);
    void StartMove();
    eng::Routine Timer(float t);
    void ResetBasketPos();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void OnDestroy() override;

private:
    void CountDown();
    void TimeOver();
    void BallIn(int s);
    void RefreshTime();
    void RefreshScore();
    void RefreshTarget();
    void RefreshStage();
    eng::Routine ProgressTimer(int dt);
    // The stage row for `id`, or an empty row (logged once) when the table has none.
    StageConfig stageRow(int id) const;

    eng::ListenerId ballInListener_ = 0;
};

}  // namespace hoop
