// Purchases interrupted by SIGKILL: a child process buys balls 2 to 20 against a real
// preference file and is killed at a random point of its loop, hundreds of times. After
// each kill the file must pass SQLite's integrity check and open as the game opens it,
// and coins and ownership must be exactly the state before or after the interrupted
// purchase: every purchase the child saw return is kept, and no purchase is half done
// (coins gone without the ball, or the ball without its price). And a purchase made
// while another process changed the coins goes by what is stored.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/io/sqlite_prefs.hpp"
#include "game/config/tal_game_config.hpp"
#include "game/store/ball_purchase.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/scene_test.hpp"

extern char** environ;

namespace hr::store {
namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 240;
constexpr int kSpareCoins = 37;

// The child, with its standard output on a pipe.
struct Child {
    pid_t pid = -1;
    int out = -1;

    static Child spawn(const fs::path& dataDir) {
        Child c;
        int fds[2];
        if (pipe(fds) != 0) return c;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        std::string exe = HR_PURCHASE_CHILD, dir = dataDir.string(), assets = HR_TEST_ASSETS_DIR;
        char* argv[] = {exe.data(), dir.data(), assets.data(), nullptr};
        if (posix_spawn(&c.pid, exe.c_str(), &actions, nullptr, argv, environ) != 0) c.pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        c.out = fds[0];
        return c;
    }
    // The next byte, or 0 at the end of the output; 'T' after a long silence.
    char next() {
        pollfd p{out, POLLIN, 0};
        if (poll(&p, 1, 60'000) <= 0) return 'T';
        char ch = 0;
        return read(out, &ch, 1) == 1 ? ch : 0;
    }
};

std::string integrityCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string result = "(could not open)";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return result;
}

class PurchaseCrash : public hr::test::SceneTest {};

TEST_F(PurchaseCrash, AKilledPurchaseIsEitherWhollyDoneOrNotAtAll) {
    // The prices, from the shipped table.
    auto& table = engine.createObject("Config").addComponent<hoop::TalGameConfig>();
    std::vector<int> price(21, 0);
    int total = 0;
    for (int id = 2; id <= 20; ++id) {
        ASSERT_NE(table.GetBallDataWithId(id), nullptr);
        price[static_cast<size_t>(id)] = table.GetBallDataWithId(id)->price;
        total += price[static_cast<size_t>(id)];
    }
    const int startCoins = total + kSpareCoins;

    // A killed process loses nothing the kernel already has, synced or not, so memory-backed
    // files test the same thing as a disk here, without hundreds of slow syncs.
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path root = base / ("hr-purchase-crash-" + std::to_string(getpid()));
    std::mt19937 random(20261224);
    int interrupted = 0;
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const fs::path dir = root / std::to_string(run);
        fs::create_directories(dir);
        {
            auto seed = eng::openPrefStore(dir);
            ASSERT_TRUE(seed->persistent());
            seed->setInt("Coin", startCoins);
        }

        Child child = Child::spawn(dir);
        ASSERT_GT(child.pid, 0);
        ASSERT_EQ(child.next(), 'R');
        // Let it get through a random number of purchases, then kill it a random moment
        // later: in the middle of the next one, or between two.
        const int before = std::uniform_int_distribution<int>(0, 18)(random);
        int acknowledged = 0;
        bool finished = false;
        while (acknowledged < before) {
            char c = child.next();
            ASSERT_EQ(c, 'B');
            ++acknowledged;
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 60)(random)));
        kill(child.pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child.pid, &status, 0), child.pid);
        for (char c; (c = child.next()) != 0;) {
            ASSERT_NE(c, 'T');
            if (c == 'B') ++acknowledged;
            if (c == 'D') finished = true;
        }
        close(child.out);
        if (WIFSIGNALED(status) && !finished) ++interrupted;
        if (!WIFSIGNALED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), 0) << "the child failed on its own";
        }

        const fs::path file = dir / eng::kPrefsFileName;
        ASSERT_EQ(integrityCheck(file), "ok");
        auto store = eng::openPrefStore(dir);
        ASSERT_TRUE(store->persistent());
        for (const auto& entry : fs::directory_iterator(dir)) {
            EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos)
                << "the file was set aside: " << entry.path();
        }

        // Owned balls: 2 up to some m, nothing after; the coins match them exactly.
        int owned = 0;
        while (owned + 2 <= 20 && store->getInt("Ball_" + std::to_string(owned + 2)) == 1)
            ++owned;
        for (int id = owned + 2; id <= 20; ++id)
            ASSERT_FALSE(store->hasKey("Ball_" + std::to_string(id))) << "ball " << id;
        int spent = 0;
        for (int id = 2; id < owned + 2; ++id)
            spent += price[static_cast<size_t>(id)];
        EXPECT_EQ(store->getInt("Coin"), startCoins - spent) << owned << " balls owned";
        EXPECT_TRUE(owned == acknowledged || owned == acknowledged + 1)
            << owned << " balls owned, " << acknowledged << " purchases had returned";
        EXPECT_EQ(store->getInt("Ball_1"), 1);
        store.reset();
        fs::remove_all(dir);
        if (HasFatalFailure() || HasFailure()) break;
    }
    fs::remove_all(root);
    // Kills land inside the loop (a child may finish first when the machine stalls the
    // parent, so only a share of them is required).
    std::printf("%d of %d children were killed inside their loop of purchases\n", interrupted,
                kRuns);
    EXPECT_GE(interrupted, kRuns / 8);
}

// Another copy of the game (or `hooprush prefs set`) writing the same folder between the
// store's last look and the tap: the purchase goes by the coins in the file at that moment.
struct RaceCase {
    const char* name;
    int coinsSeen, coinsStored;
    hoop::PurchaseResult result;
    int coinsAfter;
};

class PurchaseRace : public hr::test::SceneTest, public ::testing::WithParamInterface<RaceCase> {};

TEST_P(PurchaseRace, GoesByTheCoinsStoredWhenItIsMade) {
    const RaceCase& c = GetParam();
    const fs::path dir =
        fs::temp_directory_path() / ("hr-purchase-race-" + std::to_string(getpid()) + "-" + c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine.setPrefs(eng::openPrefStore(dir));
    ASSERT_TRUE(engine.prefs().persistent());
    auto& config = engine.createObject("Config").addComponent<hoop::TalGameConfig>();
    config.AddCoin(c.coinsSeen);
    const hoop::BallConfig ball = *config.GetBallDataWithId(2);
    ASSERT_EQ(ball.price, 100);
    {
        auto other = eng::openPrefStore(dir);
        other->setInt("Coin", c.coinsStored);
    }
    EXPECT_EQ(hoop::purchaseBall(config, ball), c.result);
    auto file = eng::openPrefStore(dir);
    EXPECT_EQ(file->getInt("Coin"), c.coinsAfter);
    EXPECT_EQ(file->getInt("Ball_2"), c.result == hoop::PurchaseResult::Bought ? 1 : 0);
    file.reset();
    engine.setPrefs(std::make_unique<eng::MemoryPrefStore>());
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PurchaseRace,
    ::testing::Values(RaceCase{"SpentElsewhere", 500, 50, hoop::PurchaseResult::NotEnoughCoins, 50},
                      RaceCase{"EarnedElsewhere", 0, 130, hoop::PurchaseResult::Bought, 30},
                      RaceCase{"ChangedButEnough", 500, 100, hoop::PurchaseResult::Bought, 0}),
    hr::test::CaseName());

}  // namespace
}  // namespace hr::store
