// The friends' leaderboard panel on its own: rows built from the host bridge's list at
// every opening (sorted in place, places, medals, names, scores), the scrolling list, and
// the friends' pictures downloaded from a local HTTP server the test starts itself.
#include <algorithm>
#include <chrono>
#include <climits>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/log.hpp"
#include "engine/io/web_image.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/layout_controller.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/ui_builder.hpp"
#include "game/ads/facebook_rank_item.hpp"
#include "game/ads/facebook_rank_layer.hpp"
#include "game/ads/game_sdk_manager.hpp"
#include "game/ads/user_comparer.hpp"
#include "game/art/rank_art.hpp"
#include "game/scenes/facebook_rank_panel.hpp"
#include "host/desktop/host_input.hpp"
#include "tests/panels/panel_scene.hpp"
#include "tests/support/picture_server.hpp"
#include "tests/support/scene_test.hpp"

namespace {

using namespace std::chrono_literals;
using hoop::FacebookRankItem;
using hoop::FacebookRankLayer;
using hoop::FacebookUserInfo;
using hoop::GameSDKManager;

FacebookUserInfo friendOf(std::optional<std::string> name, int score,
                          std::optional<std::string> picture = std::nullopt) {
    FacebookUserInfo f;
    // The id must be built before the next line moves the name away. "Ann" gives "id-Ann", and a
    // friend without a name gets "id-none".
    f.id = name ? "id-" + *name : std::string("id-none");
    f.name = std::move(name);
    f.score = score;
    f.imageSource = std::move(picture);
    return f;
}

// Holds the bridge, a canvas and the panel without the game scene around them. Rows are built when
// the panel is activated, so a test fills bridge->facebookRankList first, then calls open(), and
// reads the result through rowsShown() or layer->rows().
class Leaderboard : public hr::test::SceneTest {
protected:
    Leaderboard() {
        bridge = &engine.createObject("GameSDKManager").addComponent<GameSDKManager>();
        canvas = &eng::ui::createCanvas(engine, "Canvas");
        panel = &hoop::buildFacebookRankPanel(*canvas);
        layer = panel->getComponent<FacebookRankLayer>();
    }

    void open() { panel->setActive(true); }
    // Closes through the panel's own callback, not setActive(false), so whatever the button's
    // handler does is tested too.
    void close() { layer->CloseBtnCallback(); }

    // What a row shows.
    struct Shown {
        std::string place, name, score;
        int medal;  // 0, 1, 2 for the medals of places 1 to 3; -1: none
        bool operator==(const Shown&) const = default;
    };
    // Reads the medal back by finding which of the three art sprites the row holds. A switched-off
    // image counts as no medal whatever sprite it still carries, and so does an active one with
    // some other sprite.
    static Shown shown(const FacebookRankItem& item) {
        int medal = -1;
        if (item.rankImage->object().activeSelf())
            for (int i = 0; i < 3; ++i)
                if (item.rankImage->sprite == hoop::art::rankArt().medals[static_cast<size_t>(i)])
                    medal = i;
        return {item.rankingText->text, item.nameText->text, item.scoreText->text, medal};
    }
    std::vector<Shown> rowsShown() const {
        std::vector<Shown> out;
        for (const auto& row : layer->rows())
            out.push_back(shown(*row));
        return out;
    }
    // Rows under the content that are still alive (not on their way out).
    int liveRows() const {
        // A destroyed row stays a child until the frame ends, so right after a rebuild
        // childCount() can include old rows beside the new ones. Skipping the marked and inactive
        // ones leaves what the player would see.
        int n = 0;
        for (eng::Transform* child : layer->content->transform().children())
            if (!child->object().isMarkedForDestroy() && child->object().activeSelf()) ++n;
        return n;
    }
    // Both halves are needed: the sprite must be the shared default, and the row must not believe
    // that it shows a download.
    bool showsDefaultHead(const FacebookRankItem& item) const {
        return item.headImage->sprite == hoop::art::rankArt().defaultHead &&
               !item.showsDownloadedPicture();
    }

    GameSDKManager* bridge = nullptr;
    eng::Canvas* canvas = nullptr;
    eng::Object* panel = nullptr;
    FacebookRankLayer* layer = nullptr;
};

TEST(UserComparer, HigherScoreFirstAndEqualScoresTie) {
    const hoop::UserComparer compare;
    struct Case {
        int x, y, sign;
    };
    // The INT_MAX and INT_MIN pairs rule out comparing by subtraction, which would overflow there.
    const Case cases[] = {{250, 100, -1},         {100, 250, 1},         {7, 7, 0},
                          {INT_MAX, INT_MIN, -1}, {INT_MIN, INT_MAX, 1}, {-1, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " vs " + std::to_string(c.y));
        const int got = compare.Compare(friendOf("x", c.x), friendOf("y", c.y));
        // Only the sign of Compare matters, so it is reduced to -1, 0 or 1: a result of 150
        // becomes 1 - 0 = 1, and -150 becomes 0 - 1 = -1.
        EXPECT_EQ((got > 0) - (got < 0), c.sign);
        // The call operator is the "comes before" form that sorting needs: true only when x goes
        // first, and false for equal scores, as a strict ordering demands.
        EXPECT_EQ(compare(friendOf("x", c.x), friendOf("y", c.y)), c.sign < 0);
    }
}

TEST_F(Leaderboard, FourFriendsWithATieTakeTheirPlacesAndMedals) {
    bridge->facebookRankList = {friendOf("Cat", 100), friendOf("Ann", 250), friendOf("Dan", 40),
                                friendOf("Bob", 250)};
    open();
    const std::vector<Shown> rows = rowsShown();
    ASSERT_EQ(rows.size(), 4u);
    // The two 250s take places 1 and 2 in either order, with the first two medals.
    std::vector<std::string> top{rows[0].name, rows[1].name};
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<std::string>{"Ann", "Bob"}));
    // The expected name is taken from the row itself, so this line checks place, score and medal,
    // while the sorted pair above has already checked the names.
    EXPECT_EQ(rows[0], (Shown{"1", rows[0].name, "250", 0}));
    EXPECT_EQ(rows[1], (Shown{"2", rows[1].name, "250", 1}));
    EXPECT_EQ(rows[2], (Shown{"3", "Cat", "100", 2}));
    EXPECT_EQ(rows[3], (Shown{"4", "Dan", "40", -1}));
    // The bridge's own list is sorted in place, for every later reader.
    const auto& list = bridge->GetFacebookRankList();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].score, 250);
    EXPECT_EQ(list[1].score, 250);
    EXPECT_EQ(list[2].name, "Cat");
    EXPECT_EQ(list[3].name, "Dan");
}

TEST_F(Leaderboard, ASingleFriendTakesPlaceOneWithTheFirstMedal) {
    bridge->facebookRankList = {friendOf("Ann", 12)};
    open();
    EXPECT_EQ(rowsShown(), (std::vector<Shown>{{"1", "Ann", "12", 0}}));
}

TEST_F(Leaderboard, AFriendWithoutANameShowsAnEmptyName) {
    // The friend without a name has the higher score, so a missing name must neither drop the row
    // nor change its place.
    bridge->facebookRankList = {friendOf(std::nullopt, 5), friendOf("Ann", 3)};
    open();
    EXPECT_EQ(rowsShown(), (std::vector<Shown>{{"1", "", "5", 0}, {"2", "Ann", "3", 1}}));
}

TEST_F(Leaderboard, EveryOpeningShowsTheRowsOnce) {
    bridge->facebookRankList = {friendOf("Ann", 1), friendOf("Bob", 2), friendOf("Cat", 3)};
    open();
    step();
    EXPECT_EQ(liveRows(), 3);
    close();
    EXPECT_FALSE(panel->activeSelf());
    // A full frame passes so that any row marked for destruction by the closing would really be
    // gone before the count.
    step();
    EXPECT_EQ(liveRows(), 3) << "the rows stay while the panel is closed";
    open();
    EXPECT_EQ(liveRows(), 3) << "in the frame of the opening";
    step();
    EXPECT_EQ(layer->content->transform().childCount(), 3) << "once the old rows are gone";
    // Twice in one frame too, and with a list that changed meanwhile.
    bridge->facebookRankList.push_back(friendOf("Dan", 4));
    // No frame runs between closing and opening, so the three old rows and the four new ones meet
    // in one frame. After the step four children must remain, not seven, and Dan's score of 4 puts
    // him first.
    close();
    open();
    step();
    EXPECT_EQ(layer->content->transform().childCount(), 4);
    EXPECT_EQ(rowsShown().front(), (Shown{"1", "Dan", "4", 0}));
}

TEST_F(Leaderboard, AnEmptyListOrNoBridgeGivesAnEmptyPanel) {
    open();
    step();
    EXPECT_EQ(layer->content->transform().childCount(), 0);
    close();
    // One friend is listed before the bridge is destroyed, so a panel still showing its earlier
    // data would have a row to give it away. After the destroy, the fixture's bridge pointer must
    // not be used again.
    bridge->facebookRankList = {friendOf("Ann", 1)};
    engine.destroy(&bridge->object());
    step();
    eng::LogCapture log;
    open();
    step();
    EXPECT_EQ(layer->content->transform().childCount(), 0);
    EXPECT_TRUE(log.contains("no host bridge", eng::LogLevel::Warning));
}

TEST_F(Leaderboard, RowsStandOneUnderAnotherAndTheListScrolls) {
    // The scores rise with i, so sorting turns the list round: F39 stands at the top and F0 at the
    // bottom.
    for (int i = 0; i < 40; ++i)
        bridge->facebookRankList.push_back(friendOf("F" + std::to_string(i), i));
    open();
    step(2);
    ASSERT_EQ(layer->rows().size(), 40u);
    // Starts far above any row, so the first comparison passes and each later row is measured
    // against the one before it.
    float previousTop = 1e9f;
    for (const auto& row : layer->rows()) {
        const eng::Rect r = row->object().getComponent<eng::RectTransform>()->worldRect();
        // r.y is the bottom edge and r.y + r.height the top, so each row's top must lie strictly
        // below the bottom of the row above. Touching or overlapping rows fail.
        EXPECT_LT(r.y + r.height, previousTop);
        previousTop = r.y;
    }
    auto* list = panel->findChild("bg/List")->getComponent<eng::ScrollRect>();
    ASSERT_TRUE(list);
    const eng::Rect content = layer->content->worldRect();
    const eng::Rect view = list->viewRect()->worldRect();
    EXPECT_GT(content.height, 3 * view.height) << "40 rows are longer than the view";
    list->setVerticalNormalizedPosition(0);  // to the bottom of the list
    step();
    const eng::Rect last =
        layer->rows().back()->object().getComponent<eng::RectTransform>()->worldRect();
    // The last row must lie wholly inside the view once scrolled down, with one unit of slack at
    // either edge for rounding.
    EXPECT_GE(last.y, view.y - 1);
    EXPECT_LE(last.y + last.height, view.y + view.height + 1);
}

// ---------------------------------------------------------------- pictures

class LeaderboardPictures : public Leaderboard {
protected:
    LeaderboardPictures() {
        auto png = [](int w, int h) {
            // Only the leftmost column is red, so a pixel read at x = 0 shows that the columns
            // kept their order. The colour is packed as red, green, blue, alpha: 0xff0000ff reads
            // back as {255, 0, 0, 255}.
            return hr::test::encodePng(w, h, hr::test::rgbaPixels(w, h, [](int x, int) {
                                           return x == 0 ? 0xff0000ffu : 0x204080ffu;
                                       }));
        };
        server.writeFile("ann.png", png(40, 30));
        server.writeFile("bob.jpg",
                         hr::test::encodeJpeg(20, 20, hr::test::rgbaPixels(20, 20, [](int, int) {
                                                  return 0x30a050ffu;
                                              })));
        server.writeFile("wide.png", png(1030, 3));
        server.writeFile("text.png", std::string("just some words\n"));
        // Noise hardly compresses, which lets a 620 x 620 picture exceed the byte limit. A plain
        // picture of that size would shrink far below it.
        std::vector<std::uint8_t> big =
            hr::test::encodePng(620, 620, hr::test::rgbaPixels(620, 620, hr::test::noise));
        // 1 << 20 is 1048576, the limit named in the expected error. EXPECT is used because fatal
        // assertions cannot be used in a constructor.
        EXPECT_GT(big.size(), 1u << 20);
        server.writeFile("big.png", big);
    }

    // Runs frames until the condition holds, or returns false after the limit. The sleep gives the
    // transfers real time between frames, since game frames alone would pass too quickly. The
    // condition is tested before the clock, so one that already holds returns true without running
    // a frame.
    bool waitFor(const std::function<bool()>& done, std::chrono::seconds limit = 30s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            step();
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }
    // Looks a row up by its displayed name and skips references whose row is gone. Returns null
    // when no row matches, so callers assert on the result before using it.
    const FacebookRankItem* rowNamed(const std::string& name) const {
        for (const auto& row : layer->rows())
            if (row && row->nameText->text == name) return row.get();
        return nullptr;
    }

    hr::test::PictureServer server;
};

TEST_F(LeaderboardPictures, GoodPicturesShowAndEveryFailureKeepsTheDefaultWithItsReason) {
    ASSERT_TRUE(server.running()) << server.problem();
    // The service has to be in the engine before the panel opens, because the rows ask for their
    // pictures as they are built.
    auto& downloads = engine.addSystem<eng::WebImageDownloads>();
    struct Row {
        const char* name;
        std::optional<std::string> path;
        bool shows;
        const char* reason;  // in the "error :" line; null: no line
    };
    // Nine rows: two good pictures, six failures that each log a reason, and one without an
    // address that must stay silent. The reasons differ from each other because the check below
    // searches all error lines, not one tied to a row.
    const Row table[] = {
        {"Png", "/files/ann.png", true, nullptr},
        {"Jpeg", "/files/bob.jpg", true, nullptr},
        {"NotFound", "/files/nobody.png", false, "HTTP 404"},
        {"OverOneMebibyte", "/files/big.png", false, "larger than 1048576 bytes"},
        {"TooManyPixels", "/files/wide.png", false, "1030 x 3 pixels"},
        {"NotAPicture", "/files/text.png", false, "not a PNG or JPEG picture"},
        {"Slow", "/slow", false, "timed out"},
        {"RedirectToFile", "/to-file", false, "Protocol \"file\" not supported"},
        {"NoAddress", std::nullopt, false, nullptr},
    };
    int score = 100;
    // Falling scores, from 100 down to 92, keep the rows in the order of this table after sorting.
    for (const Row& r : table)
        bridge->facebookRankList.push_back(
            friendOf(r.name, score--, r.path ? std::optional(server.url(*r.path)) : std::nullopt));
    eng::LogCapture log;
    open();
    // Every row starts with the default picture; one transfer per address, at most four at once.
    for (const auto& row : layer->rows())
        EXPECT_TRUE(showsDefaultHead(*row));
    // Six is the number of table rows with a reason. The wait includes the slow address, which
    // ends only when its transfer times out.
    ASSERT_TRUE(waitFor([&] { return log.count("error :") == 6; }));
    step(3);
    // Eight rows have an address, twice the allowed number of simultaneous transfers, so some must
    // have waited for their turn.
    EXPECT_LE(downloads.mostTransfersAtOnce(), 4u);
    for (const Row& r : table) {
        SCOPED_TRACE(r.name);
        const FacebookRankItem* row = rowNamed(r.name);
        ASSERT_TRUE(row);
        if (r.shows) {
            ASSERT_TRUE(row->showsDownloadedPicture());
            const auto& sprite = row->headImage->sprite;
            ASSERT_TRUE(sprite && sprite->texture());
            EXPECT_EQ(sprite->pivot(), (eng::Vec2{0.5f, 0.5f}));
            // The sprite must span the full width of the downloaded texture, not a default or
            // cropped area.
            EXPECT_EQ(sprite->rect().width, static_cast<float>(sprite->texture()->width()));
        } else {
            EXPECT_TRUE(showsDefaultHead(*row));
        }
        if (r.reason) {
            bool found = false;
            for (const auto& line : log.lines())
                found = found || (line.text.starts_with("error :") &&
                                  line.text.find(r.reason) != std::string::npos);
            EXPECT_TRUE(found) << r.reason;
        }
    }
    const FacebookRankItem* png = rowNamed("Png");
    ASSERT_TRUE(png && png->showsDownloadedPicture());
    const auto& texture = png->headImage->sprite->texture();
    EXPECT_EQ(texture->width(), 40);
    EXPECT_EQ(texture->height(), 30);
    EXPECT_EQ(texture->pixel(0, 29), (eng::Rgba8{255, 0, 0, 255}));  // the top row too
    // Counted again after the extra frames: no failure was reported twice, and neither the good
    // pictures nor the missing address added a line.
    EXPECT_EQ(log.count("error :"), 6);
}

TEST_F(LeaderboardPictures, ClosingThePanelOrRebuildingItStopsTheDownloadsAndDropsTheirResults) {
    ASSERT_TRUE(server.running()) << server.problem();
    eng::WebImageLimits limits;
    // Six times the 20 seconds allowed below for the transfers to stop, so a timeout cannot be
    // mistaken for a cancellation.
    limits.timeout = 120s;  // only a cancellation ends these transfers in time
    auto& downloads = engine.addSystem<eng::WebImageDownloads>(limits);
    // Two more than can run at once: four transfers start and two wait in the queue.
    for (int i = 0; i < 6; ++i)
        bridge->facebookRankList.push_back(
            friendOf("F" + std::to_string(i), i, server.url("/slow")));
    eng::LogCapture log;

    // Closed while the pictures are on their way: the rows stay, the transfers stop.
    open();
    ASSERT_TRUE(waitFor([&] { return downloads.transfersRunning() == 4; }));
    close();
    // Reaching zero also shows that the two waiting requests did not take over the freed places,
    // as they would have hung on the slow address too.
    EXPECT_TRUE(waitFor([&] { return downloads.transfersRunning() == 0; }, 20s));
    ASSERT_EQ(layer->rows().size(), 6u);
    for (const auto& row : layer->rows())
        EXPECT_TRUE(row && showsDefaultHead(*row));

    // Reopened: the old rows are destroyed with their transfers; the new rows' pictures
    // (quick ones this time) arrive only in the new rows.
    for (auto& f : bridge->facebookRankList)
        f.imageSource = server.url("/hold/300/ann.png");
    open();
    // A copy, because reopening replaces the layer's own list. Each reference turns false once its
    // row is destroyed, which the check on the old rows relies on.
    std::vector<eng::Ref<FacebookRankItem>> first = layer->rows();
    // At least one transfer must be under way before the panel closes, or the reopening would not
    // interrupt anything.
    ASSERT_TRUE(waitFor([&] { return downloads.transfersRunning() > 0; }));
    close();
    open();  // the rows of `first` go at the end of this frame, mid-download
    ASSERT_TRUE(waitFor([&] {
        // The reference is tested before it is followed, since a row may be gone while frames are
        // still running.
        return std::all_of(layer->rows().begin(), layer->rows().end(),
                           [](const auto& r) { return r && r->showsDownloadedPicture(); });
    }));
    for (const auto& old : first)
        EXPECT_FALSE(old) << "a row of the earlier opening is still there";
    EXPECT_EQ(layer->content->transform().childCount(), 6);
    // Stopping a transfer on purpose is not a failure, so neither closing nor rebuilding may log
    // an error.
    EXPECT_EQ(log.count("error :"), 0);
}

TEST_F(LeaderboardPictures, WithoutAPictureServiceTheRowsKeepTheDefaultAndSayWhy) {
    // This test adds no WebImageDownloads to the engine. Ann's row has an address and must report
    // the missing service, while Bob's has nothing to fetch and stays quiet.
    bridge->facebookRankList = {friendOf("Ann", 2, "http://127.0.0.1:9/a.png"), friendOf("Bob", 1)};
    eng::LogCapture log;
    open();
    step();
    EXPECT_EQ(log.count("error :picture downloads are not available"), 1)
        << "only Ann has an address";
    for (const auto& row : layer->rows())
        EXPECT_TRUE(showsDefaultHead(*row));
}

// ---------------------------------------------------------------- from the host

// A real-sized friends' list, as the host sends it: one line of about 100 KB.
TEST_F(Leaderboard, AScoresLineOf1500FriendsFromTheHostFillsTheList) {
    // The payload is an array holding one object, whose "data" lists an entry per friend with a
    // "user" and a "score".
    std::string payload = R"([{"data":[)";
    for (int i = 0; i < 1500; ++i) {
        if (i) payload += ',';
        // The multiplier scatters the scores so that they arrive unsorted: i = 1 gives 2919, i = 2
        // gives 838 and i = 3 gives 3757. It shares no factor with 5000, so the 1500 scores are
        // all different.
        payload += R"({"user":{"id":"10000)" + std::to_string(i) + R"(","name":"Friend Number )" +
                   std::to_string(i) + R"("},"score":)" + std::to_string((i * 7919) % 5000) + "}";
    }
    payload += "]}]";
    ASSERT_GT(payload.size(), 64u * 1024) << "longer than the old line limit";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The line names the object, then the message, then the payload, parted by spaces. The newline
    // ends it.
    const std::string line = "GameSDKManager OnMessageFacebookGetScore " + payload + "\n";
    // Writing needs its own thread: a pipe holds a limited amount, so a line this long can block
    // the writer until the reader below takes some of it.
    std::thread writer([&] {
        std::string_view rest = line;
        while (!rest.empty()) {
            // One write may take only part of the data, so the loop drops what was accepted and
            // sends the rest.
            ssize_t n = write(fds[1], rest.data(), rest.size());
            // An error ends the loop but still reaches the close, so the reader sees the end of
            // the input and does not wait for more.
            if (n <= 0) break;
            rest.remove_prefix(static_cast<size_t>(n));
        }
        ::close(fds[1]);
    });
    // Messages are passed through the engine's main thread queue, so the callback changes game
    // objects from the thread that runs the frames.
    host::desktop::HostInput input(
        fds[0], "pipe", engine.mainThreadQueue(), [&](const host::desktop::HostMessage& m) {
            host::desktop::deliverHostMessage(engine, m.object, m.message, m.payload);
        });
    ASSERT_TRUE(input.waitFinished(20s));
    writer.join();
    // The end of the input only means that the line was read. Frames must still run to deliver the
    // waiting message before the bridge's list can be checked.
    ASSERT_TRUE(runUntil([&] { return input.messagesWaiting() == 0; }, 100));
    EXPECT_EQ(input.linesDropped(), 0u);
    ASSERT_EQ(bridge->facebookRankList.size(), 1500u);

    open();
    step();
    ASSERT_EQ(layer->rows().size(), 1500u);
    EXPECT_EQ(layer->content->transform().childCount(), 1500);
    // Starts at the highest int so that the first row passes. After that no score may exceed the
    // one above it.
    int previous = INT_MAX;
    for (size_t i = 0; i < layer->rows().size(); ++i) {
        const FacebookRankItem& row = *layer->rows()[i];
        const int score = std::stoi(row.scoreText->text);
        ASSERT_LE(score, previous) << "row " << i;
        previous = score;
        ASSERT_EQ(row.rankingText->text, std::to_string(i + 1));
    }
    // After the loop, previous holds the last row's score. It must match the end of the bridge's
    // list, which the opening sorted in place.
    EXPECT_EQ(bridge->facebookRankList.back().score, previous);
}

}  // namespace
