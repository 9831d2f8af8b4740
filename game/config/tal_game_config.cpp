/*
 * Loads the stage and ball tables, answers lookups by id, and turns the saved ball id into
 * materials and a backdrop. Awake publishes the instance, fills both tables, then grants ball 1.
 * Table rows stay in memory, while coins, owned balls, the best score and the switches go to the
 * preference store on each call. The looks getters read the ball in use from that store and fall
 * back to ball 1.
 */
#include "game/config/tal_game_config.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/io/json.hpp"
#include "game/art/looks.hpp"
#include "game/config/pref_keys.hpp"
#include "game/config/table_reader.hpp"

namespace hoop {

namespace {

constexpr int kLastTableStage = 5;
constexpr int kTargetStepAboveTable = 50;

void reportUnreadable(const std::optional<eng::json::ParseError>& error, std::string_view path,
                      const char* what) {
    if (error)
        eng::log::errorf("%s; no %s loaded", eng::json::describe(*error, path).c_str(), what);
}

}  // namespace

// ---- lifecycle

void TalGameConfig::Awake() {
    s_Instance = this;
    eng::Resources& resources = engine().resources();
    stageFileData = resources.text(kStageTablePath);
    stageConfigs.clear();
    ReadStageConfig();
    ballFileData = resources.text(kBallTablePath);
    ballsConfig.clear();
    ReadBallsConfig();
    // Touches the preference store alone, so ball 1 is granted even when the ball table could not
    // be read.
    AddBall(1);
}

void TalGameConfig::OnDestroy() {
    // If a second instance has since taken the pointer in its Awake, destroying this one must not
    // clear it.
    if (s_Instance == this) s_Instance = nullptr;
}

// ---- tables

void TalGameConfig::ReadStageConfig() {
    // readStageTable appends, so without this a second call would double the rows. Clearing before
    // the null test also keeps old rows from outliving a missing text.
    stageConfigs.clear();
    if (!stageFileData) return;  // the resource store has already said it is missing
    reportUnreadable(readStageTable(*stageFileData, stageConfigs), kStageTablePath, "stages");
}

void TalGameConfig::ReadBallsConfig() {
    ballsConfig.clear();
    if (!ballFileData) return;
    reportUnreadable(readBallTable(*ballFileData, ballsConfig), kBallTablePath, "balls");
}

std::optional<StageConfig> TalGameConfig::GetStageConfigById(int id) const {
    if (id > kLastTableStage) {
        // Goes one level deep: kLastTableStage is not above the limit, so the inner call ends in
        // the table scan.
        std::optional<StageConfig> base = GetStageConfigById(kLastTableStage);
        if (!base) return std::nullopt;
        // 64-bit so that a very high stage saturates instead of overflowing.
        std::int64_t target =
            static_cast<std::int64_t>(base->target) +
            static_cast<std::int64_t>(kTargetStepAboveTable) * (id - kLastTableStage);
        // If stage 5 had target 300, stage 8 would get 300 + 50 * 3 = 450.
        StageConfig derived;
        derived.id = id;
        derived.target =
            static_cast<int>(std::min<std::int64_t>(target, std::numeric_limits<int>::max()));
        derived.time = base->time;
        derived.passReward = base->passReward;
        return derived;
    }
    for (const StageConfig& stage : stageConfigs)
        if (stage.id == id) return stage;
    return std::nullopt;
}

// The pointer goes into ballsConfig, so it must not be held across ReadBallsConfig, which clears
// that vector.
const BallConfig* TalGameConfig::GetBallDataWithId(int id) const {
    for (const BallConfig& ball : ballsConfig)
        if (ball.id == id) return &ball;
    return nullptr;
}

// ---- saved progress

eng::PrefStore& TalGameConfig::prefs() const {
    return engine().prefs();
}

int TalGameConfig::GetCoin() const {
    return prefs().getInt(prefkeys::kCoin, 0);
}

void TalGameConfig::AddCoin(int num) {
    // Read inside the write: another copy of the game may have changed the coins since
    // this one last looked.
    prefs().update([num](eng::PrefTxn& txn) {
        // The 64-bit sum of two ints cannot overflow. With 30 coins, a num of -50 gives -20,
        // stored as 0: overspending is not refused here, so a caller that cares checks first.
        std::int64_t sum = static_cast<std::int64_t>(txn.getInt(prefkeys::kCoin, 0)) + num;
        sum = std::clamp<std::int64_t>(sum, 0, std::numeric_limits<int>::max());
        txn.setInt(prefkeys::kCoin, static_cast<int>(sum));
    });
}

bool TalGameConfig::HasBall(int id) const {
    return prefs().getInt(prefkeys::BallKey(id), 0) == 1;
}

void TalGameConfig::AddBall(int id) {
    // Spares a write transaction for a ball already owned. The test is repeated inside, because
    // another process may store the ball between the two.
    if (HasBall(id)) return;
    prefs().update([key = prefkeys::BallKey(id)](eng::PrefTxn& txn) {
        if (txn.getInt(key, 0) != 1) txn.setInt(key, 1);
    });
}

int TalGameConfig::GetInUsingBall() const {
    return prefs().getInt(prefkeys::kBallUsing, prefkeys::kBallUsingDefault);
}

void TalGameConfig::UsingBall(int id) {
    prefs().setInt(prefkeys::kBallUsing, id);
}

int TalGameConfig::GetBestScore() const {
    return prefs().getInt(prefkeys::kBestScore, 0);
}

void TalGameConfig::SetBestScore(int score) {
    // The caller compared the score with the best it saw. A higher best that another
    // copy of the game stored since then is kept rather than overwritten.
    const int seen = GetBestScore();
    prefs().update([seen, score](eng::PrefTxn& txn) {
        const int stored = txn.getInt(prefkeys::kBestScore, 0);
        // With seen 40 and score 50, a stored 60 is kept and a stored 45 is replaced by 50. When
        // stored still equals seen, even a lower score is written, hence the caller's own
        // comparison.
        if (stored > seen && stored > score) return txn.abort();
        txn.setInt(prefkeys::kBestScore, score);
    });
}

bool TalGameConfig::switchOn(std::string_view key) {
    eng::PrefStore& store = prefs();
    if (!store.hasKey(key)) store.setInt(key, prefkeys::kSwitchOn);
    return store.getInt(key, prefkeys::kSwitchOn) == prefkeys::kSwitchOn;
}

bool TalGameConfig::IsAudioOn() {
    return switchOn(prefkeys::kAudio);
}
bool TalGameConfig::IsBMGOn() {
    return switchOn(prefkeys::kMusic);
}
void TalGameConfig::SaveAudioPrefs(int val) {
    prefs().setInt(prefkeys::kAudio, val);
}
void TalGameConfig::SaveBMGPrefs(int val) {
    prefs().setInt(prefkeys::kMusic, val);
}

// ---- looks

void TalGameConfig::warnBadBallInUse(int id, const char* what) {
    // The looks are asked for every frame: say it once per bad value, not once per frame.
    if (warnedBallId_ == id) return;
    // Shared by both kinds of warning and holding just the latest id: a ball lacking both material
    // and row is reported once, while alternating between two bad ids warns at each change.
    warnedBallId_ = id;
    eng::log::warningf("the saved ball in use (Ball_Using = %d) has no %s; showing ball 1's looks",
                       id, what);
}

const std::shared_ptr<eng::Material>& TalGameConfig::GetBallMaterial() {
    static const std::shared_ptr<eng::Material> kNone;
    int id = GetInUsingBall();
    // Id 3 picks index 2. The lower bound matters for 0, which would pass the size test and then
    // index with -1.
    if (id >= 1 && static_cast<size_t>(id) <= ballMaterials.size())
        return ballMaterials[static_cast<size_t>(id - 1)];
    if (ballMaterials.empty()) return kNone;  // a service built without looks: nothing to show
    warnBadBallInUse(id, "material");
    return ballMaterials.front();
}

const BallConfig* TalGameConfig::looksRow() {
    int id = GetInUsingBall();
    if (const BallConfig* row = GetBallDataWithId(id)) return row;
    warnBadBallInUse(id, "row in the ball table");
    return GetBallDataWithId(1);
}

std::array<std::shared_ptr<eng::Material>, 2>& TalGameConfig::GetGroundMaterials() {
    const BallConfig* row = looksRow();
    eng::Resources& resources = engine().resources();
    // Assigned even without a row, so a slot never keeps the material of an earlier ball.
    groundMaterials[0] =
        row ? resources.findShared<eng::Material>(art::kGroundMaterialPrefix, row->groundImage1)
            : nullptr;
    groundMaterials[1] =
        row ? resources.findShared<eng::Material>(art::kGroundMaterialPrefix, row->groundImage2)
            : nullptr;
    return groundMaterials;
}

const std::shared_ptr<eng::Sprite>& TalGameConfig::GetGameBackground() {
    const BallConfig* row = looksRow();
    spriteImage = row ? engine().resources().findShared<eng::Sprite>(art::kGroundSpritePrefix,
                                                                     row->groundImage3)
                      : nullptr;
    return spriteImage;
}

}  // namespace hoop
