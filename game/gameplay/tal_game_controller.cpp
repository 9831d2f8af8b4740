/*
 * Runs a game: the stage clock, the score, the rack of balls, the sliding basket and the court's
 * looks. Start loads the first stage and shows the countdown; StartGame then starts the clock
 * coroutine. When the clock reaches 0, TimeOver shows the pass layer, offers a relive or ends the
 * game. LevelUp leads to a new countdown, while Relive restarts the clock directly. Baskets arrive
 * through TalBall::OnBallIn and raise the score that TimeOver compares with the target.
 */
#include "game/gameplay/tal_game_controller.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/renderers.hpp"
#include "game/ads/game_sdk_manager.hpp"
#include "game/ads/goolge_admob.hpp"
#include "game/ball/tal_ball.hpp"
#include "game/config/pref_keys.hpp"
#include "game/config/tal_game_config.hpp"
#include "game/gameplay/counters.hpp"
#include "game/gameplay/game_events.hpp"
#include "game/sound/tal_bmg_controller.hpp"
#include "game/sound/tal_sound_controller.hpp"

namespace hoop {

namespace {
// An unset reference is skipped, so the game flow also works in a scene that lacks some layers or
// labels.
void setActive(const eng::Ref<eng::Object>& o, bool on) {
    if (o) o->setActive(on);
}
void setText(const eng::Ref<eng::Text>& label, std::string text) {
    if (label) label->text = std::move(text);
}
}  // namespace

// ---------------------------------------------------------------- lifecycle

void TalGameController::Awake() {
    data = this;
}

void TalGameController::OnDestroy() {
    if (data == this) data = nullptr;
}

void TalGameController::OnEnable() {
    // The lambda holds this, so the handle is kept for OnDisable to remove it; a listener left
    // behind could call into a destroyed controller.
    ballInListener_ = TalBall::OnBallIn.add([this](int s) { BallIn(s); });
}

void TalGameController::OnDisable() {
    TalBall::OnBallIn.remove(ballInListener_);
    ballInListener_ = 0;
}

void TalGameController::Start() {
    GoolgeAdmob::RequestRewardBasedVideo();
    GoolgeAdmob::ShowBanner();
    GoolgeAdmob::RequestInterstitial();

    // Needed before stageRow, which without a config returns a row with no time and no target.
    gameConfig = TalGameConfig::s_Instance;

    // The slots must exist before resetBalls: addBallCollider2Net fills existing pairs and never
    // adds one.
    colPair.assign(clothSphereColliderPairNum, {});
    balls.clear();
    resetBalls();

    StageConfig row = stageRow(currentStage);
    timeLeft = row.time;
    targetScore = row.target;

    RefreshStage();
    RefreshTime();
    RefreshScore();
    RefreshTarget();

    CountDown();

    if (gameConfig && gameConfig->IsBMGOn() && TalBmgController::s_Instance)
        TalBmgController::s_Instance->PlayInGame();
}

// ---------------------------------------------------------------- game flow

StageConfig TalGameController::stageRow(int id) const {
    if (gameConfig)
        if (auto row = gameConfig->GetStageConfigById(id)) return *row;
    // The start-up check makes sure stages 1..5 exist; this only guards odd test setups.
    eng::log::errorf("game: no row for stage %d in the stage table", id);
    // Time 0 makes ProgressTimer time out at once, and target 0 is met by a score of 0, so such a
    // stage counts as passed.
    return StageConfig{id, 0, 0, 0};
}

void TalGameController::CountDown() {
    gameStatus = GameStatus::Status_CountDown;
    emitGameEvent(engine(), "countdown", {{"stage", currentStage}});
    setActive(countDownLayer, true);
}

// Call it once per countdown: each call starts another coroutine, and two of them would both count
// down the same timeLeft.
void TalGameController::StartGame() {
    StartRoutine(ProgressTimer(1));
}

eng::Routine TalGameController::ProgressTimer(int dt) {
    // A stage (or a relive) without time would otherwise never end: the clock as the
    // loop below reads does nothing when it starts at 0. It times out at once instead.
    if (timeLeft <= 0) {
        timeLeft = 0;
        RefreshTime();
        TimeOver();
        co_return;
    }
    while (timeLeft > 0) {
        // Scaled by the time scale read now: one tick is one real second at any speed.
        co_await eng::WaitSeconds(engine().time().timeScale() * static_cast<float>(dt));
        // dt has to land exactly on 0 for the test below; both callers pass 1. From 5 with a dt of
        // 2 the clock would read 3, 1, -1 and the loop would end without TimeOver.
        timeLeft -= dt;
        RefreshTime();
        emitGameEvent(engine(), "clock", {{"time_left", timeLeft}});
        if (timeLeft == 0) TimeOver();
    }
}

void TalGameController::TimeOver() {
    emitGameEvent(engine(), "time_over", {{"score", score}, {"target", targetScore}});
    // Reaching the target exactly is a pass: with target 30, a score of 30 passes and 29 does not.
    if (score >= targetScore) {
        gameStatus = GameStatus::Status_LevelUp;
        setActive(passLayer, true);
        if (TalSoundController::data) TalSoundController::data->playGoal();
    } else if (!hasRelive && GameSDKManager::s_instance && GameSDKManager::s_instance->HasVideo()) {
        // gameStatus keeps its value while the relive is on offer; the other two outcomes change
        // it.
        setActive(reliveLayer, true);
    } else {
        GameOver();
    }
}

void TalGameController::GameOver() {
    GoolgeAdmob::ShowInterstitial();
    if (TalSoundController::data) TalSoundController::data->playGameOver();
    gameStatus = GameStatus::Status_Over;
    setActive(overLayer, true);
    emitGameEvent(engine(), "game_over",
                  {{"score", score},
                   {"best", gameConfig ? gameConfig->GetBestScore() : 0},
                   {"stage", currentStage},
                   {"throws", shootCount},
                   {"baskets", fieldGoalCount},
                   {"clean", cleanShotsCount},
                   {"percent", GetGoalPercent()}});
}

void TalGameController::LevelUp() {
    GoolgeAdmob::ShowInterstitial();
    if (GameSDKManager::s_instance) GameSDKManager::s_instance->CheckHasVideo();

    // GetPassReward depends on this count and on currentStage, so the reward for the stage just
    // passed has to be read before LevelUp runs.
    levelBallCount = 0;
    currentStage = saturatingAdd(currentStage, 1);
    StageConfig row = stageRow(currentStage);
    timeLeft = row.time;
    targetScore = row.target;

    RefreshStage();
    RefreshTime();
    // The score carries over, so each stage's target is measured against the total of the whole
    // game.
    RefreshScore();
    RefreshTarget();

    ResetBasketPos();
    basketMove = false;
    setActive(passLayer, false);
    gameStatus = GameStatus::Status_Normal;
    // Needs the raised currentStage for its speed and delay. The delay starts here, so the
    // countdown uses up part of it.
    StartMove();
    CountDown();
}

void TalGameController::Relive(int time) {
    relieveCount = saturatingAdd(relieveCount, 1);
    // Its deactivation restores the time scale, so the clock's first wait below is
    // taken at the game speed.
    setActive(reliveLayer, false);
    timeLeft = time;
    RefreshTime();
    emitGameEvent(engine(), "relive", {{"seconds", time}, {"relives", relieveCount}});
    // The allowance is settled before the clock starts: a relive of no seconds (a payload
    // that reads as 0 or less) times out inside StartRoutine, and that time-out must
    // already know whether this was the third relive.
    if (relieveCount == 3) {
        // Relives 1 and 2 leave the offer open; the third closes it for TimeOver. The event above
        // has already reported 3 before the count returns to 0.
        hasRelive = true;
        relieveCount = 0;
    }
    StartRoutine(ProgressTimer(1));
}

void TalGameController::BallIn(int s) {
    // Three points is what marks a clean shot. Of the counters below, levelBallCount restarts with
    // each stage and feeds GetPassReward, while fieldGoalCount runs on and feeds GetGoalPercent.
    if (s == 3) cleanShotsCount = saturatingAdd(cleanShotsCount, 1);
    score = saturatingAdd(score, s);
    levelBallCount = saturatingAdd(levelBallCount, 1);
    fieldGoalCount = saturatingAdd(fieldGoalCount, 1);
    RefreshScore();
    emitGameEvent(engine(), "basket", {{"points", s}, {"score", score}});
}

void TalGameController::PauseGame() {
    engine().time().setTimeScale(0);
}

void TalGameController::ResumeGame() {
    TalGameConfig* config = TalGameConfig::s_Instance;
    // Returns to the configured speed, not to whatever scale was set before the pause.
    engine().time().setTimeScale(config ? config->gameTimeScale : 1.0f);
}

void TalGameController::ShootOnce() {
    shootCount = saturatingAdd(shootCount, 1);
    emitGameEvent(engine(), "throw", {{"throws", shootCount}});
}

int TalGameController::GetGoalPercent() const {
    // Guards the division below, which drops the fraction: 2 baskets in 3 throws give 66.
    if (shootCount <= 0) return 0;
    // In 64 bits: a saturated basket count times 100 would not fit in 32.
    return static_cast<int>(static_cast<std::int64_t>(fieldGoalCount) * 100 / shootCount);
}

int TalGameController::GetPassReward() const {
    // A passReward of 10 and 7 baskets in this stage give 17.
    return saturatingAdd(stageRow(currentStage).passReward, levelBallCount);
}

int TalGameController::GetNextTarget() const {
    return stageRow(saturatingAdd(currentStage, 1)).target;
}

void TalGameController::SetRewardData(int reward) {
    engine().prefs().setInt(prefkeys::kRewardData, reward);
}

int TalGameController::GetRewardData() const {
    return engine().prefs().getInt(prefkeys::kRewardData, 0);
}

// ---------------------------------------------------------------- HUD

void TalGameController::RefreshStage() {
    setText(stageText, std::to_string(currentStage));
}

void TalGameController::RefreshTime() {
    // Runs on every refresh, not just on clock ticks, so a stage or relive that begins with 5
    // seconds or less asks for the sound at once.
    if (timeLeft <= 5 && TalSoundController::data) TalSoundController::data->playCountDown();
    setText(timeText, formatD3(timeLeft));
}

void TalGameController::RefreshScore() {
    setText(scoreText, formatD3(score));
}

void TalGameController::RefreshTarget() {
    setText(targetText, formatD3(targetScore));
}

// ---------------------------------------------------------------- the court

void TalGameController::resetBalls() {
    for (auto& b : balls)
        engine().destroy(b.get());
    balls.clear();
    if (!ballTemplate) return;  // a scene whose shooter keeps a rack of its own
    for (const eng::Vec3& slot : kRack) {
        eng::Object& ball = engine().instantiate(ballTemplate);
        ball.setParent(nullptr);
        ball.transform().setPosition(slot);
        ball.setLayer(kBallLayer);
        ball.transform().setRotation(GetRandomRotation());
        balls.push_back(&ball);
        addBallCollider2Net(ball.getComponent<eng::SphereCollider>());
    }
}

eng::Quat TalGameController::GetRandomRotation() {
    eng::Random& r = engine().random();
    // Separate variables fix the order of the three draws; as arguments of one call their order
    // would be unspecified, and the same seed could give another rotation.
    float x = static_cast<float>(r.range(0, 360));
    float y = static_cast<float>(r.range(0, 360));
    float z = static_cast<float>(r.range(0, 360));
    return eng::Quat::euler(x, y, z);
}

void TalGameController::addBallCollider2Net(eng::SphereCollider* collider) {
    for (int k = 0; k < clothSphereColliderPairNum && k < static_cast<int>(colPair.size()); ++k) {
        eng::ClothSphereColliderPair& pair = colPair[static_cast<size_t>(k)];
        // A pair is free when it has no collider or its collider's object is inactive. With no
        // free pair, the ball gets none and the net is left as it was.
        if (!pair.first || !pair.first->object().activeInHierarchy()) {
            pair.first = collider;
            if (net) net->setSphereColliders(colPair);
            return;
        }
    }
}

void TalGameController::FixedUpdate() {
    // The basket slide.
    if (!basketMove || !basket) return;
    eng::Transform& t = basket->transform();
    eng::Vec3 p = t.localPosition();
    const float x = p.x;  // both tests below use the x read here
    const float step = basketSpeed * engine().time().deltaTime();
    // Move_Left raises x and Move_Right lowers it.
    if (direction == MoveDirection::Move_Left) {
        if (x >= 0.8f) {
            // The second test then runs in the same step, so the basket turns back at once: from
            // 0.81 with a step of 0.02 it goes to 0.79. The turn at -0.8 comes after the first
            // test, so there the basket rests for one step.
            direction = MoveDirection::Move_Right;
        } else {
            t.setLocalPosition({x + step, p.y, p.z});
        }
    }
    if (direction == MoveDirection::Move_Right) {
        if (x <= -0.8f) {
            direction = MoveDirection::Move_Left;
        } else {
            t.setLocalPosition({x - step, p.y, p.z});
        }
    }
}

void TalGameController::StartMove() {
    if (currentStage == 1) return;
    // Stage 2 gives 0.4, stage 5 gives 0.7 and stage 8 reaches the cap of 1.0. Stage 1 has
    // returned above, so its basket stays still.
    float speed = static_cast<float>(currentStage - 2) * 0.1f + 0.4f;
    basketSpeed = std::clamp(speed, 0.4f, 1.0f);
    float delay = currentStage <= 3 ? 10.0f : 5.0f;
    StartRoutine(Timer(delay));
}

eng::Routine TalGameController::Timer(float t) {
    // Multiplying by the scale makes t real seconds: 10 at a scale of 1.4 waits 14 scaled seconds.
    // The scale is read once, so a later change alters the real length.
    co_await eng::WaitSeconds(t * engine().time().timeScale());
    basketMove = true;
}

void TalGameController::ResetBasketPos() {
    if (!basket) return;
    eng::Vec3 p = basket->transform().localPosition();
    // Just x is reset; direction is kept, so the next slide sets off the way the last one was
    // heading.
    basket->transform().setLocalPosition({0, p.y, p.z});
}

void TalGameController::Update() {
    // The court wears the looks of the ball in use, whatever changed it (when anyone
    // sees it).
    if (!gameConfig || !engine().framesSeen()) return;
    if (groundImage)
        if (auto* r = groundImage->getComponent<eng::MeshRenderer>())
            r->setMaterials(gameConfig->GetGroundMaterials());
    // With no picture for the ball in use, GetGameBackground returns null and the sprite is
    // cleared rather than left showing the previous one.
    if (gameBackground)
        if (auto* s = gameBackground->getComponent<eng::SpriteRenderer>())
            s->sprite = gameConfig->GetGameBackground();
}

}  // namespace hoop
