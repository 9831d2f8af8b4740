// The ball store as a player meets it: the first opening, buying, using, the preview, the
// coin bar, paging with a finger, and the court the chosen ball brings to the next game.
#include <cmath>
#include <set>
#include <string>

#include "engine/core/log.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/ui/toggle.hpp"
#include "game/art/looks.hpp"
#include "game/art/store_picture.hpp"
#include "game/gameplay/tal_game_controller.hpp"
#include "game/scenes/game_scene.hpp"
#include "game/store/page_view_mark.hpp"
#include "tests/store/store_scene.hpp"
#include "tests/support/case_name.hpp"

namespace hr::store {
namespace {

using hoop::BallGridItem;

using hr::test::CaseName;

// Counts over the whole table of looks, whatever scene is loaded, so the number can be compared
// before, during and after a visit to the store.
int pictureCount() {
    int n = 0;
    for (const auto& look : hoop::art::ballLooks())
        if (hoop::art::storePicturePainted(look)) ++n;
    return n;
}

// ---------------------------------------------------------------- first opening

TEST_F(StoreScene, FirstOpeningOnANewPlayerShowsBallOneInUseAndEveryOtherPrice) {
    openStore();
    ASSERT_NE(hoop::StorePageManager::s_instance, nullptr);
    ASSERT_EQ(pages().ballList.size(), 20u);
    EXPECT_EQ(pages().currentInuseBall, 1);
    EXPECT_EQ(pages().selectedBall(), 1);
    EXPECT_EQ(previewMaterial(), material(1));
    for (int id = 1; id <= 20; ++id) {
        SCOPED_TRACE("ball " + std::to_string(id));
        BallGridItem& it = item(id);
        EXPECT_EQ(it.isInUsing, id == 1);
        EXPECT_EQ(shown(it.inuseImage), id == 1);
        // The use control belongs to balls that are owned but not in use, and a new player has
        // none.
        EXPECT_FALSE(shown(it.useImage));
        EXPECT_EQ(shown(it.coinImage), id != 1);
        EXPECT_EQ(shown(it.selectImage), id == 1);
        if (id != 1) {
            EXPECT_EQ(it.coinText->text, std::to_string(config().GetBallDataWithId(id)->price));
        }
    }
    // Four pages of six, the indicator on the first, and nothing written but ball 1.
    EXPECT_EQ(view().createPage, 4);
    // Twenty balls at six a page round up to four pages, the last holding two. Four pages have
    // three steps between them, so page i rests at i/3 of the scroll range.
    EXPECT_EQ(view().posList, (std::vector<float>{0, 1.0f / 3, 2.0f / 3, 1}));
    auto* marks = engine.find(hoop::names::kStoreMarks)->getComponent<hoop::PageViewMark>();
    ASSERT_EQ(marks->toggleList.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(marks->toggleList[i]->isOn(), i == 0) << "mark " << i;
    EXPECT_FALSE(prefs().hasKey("Ball_Using")) << "opening the store stores nothing";
    EXPECT_FALSE(prefs().hasKey("Coin"));
}

TEST_F(StoreScene, PicturesArePaintedAfterTheStoreOpensAFewAFrame) {
    // The first checks measure against this baseline rather than against zero.
    const int before = pictureCount();
    // The start-up scene's frames paint no store picture.
    engine.runFrames(3);
    EXPECT_EQ(pictureCount(), before);
    openStore();
    auto* pictures = engine.findComponent<hoop::StorePictures>();
    ASSERT_NE(pictures, nullptr);
    // openStore() runs a single step, so at most one frame's allowance can have been added by now.
    EXPECT_LE(pictureCount(), before + pictures->perFrame) << "the first frame paints only a few";
    ASSERT_TRUE(runUntil([&] { return !pictures->pending(); }, 30));
    EXPECT_EQ(pictureCount(), 20);
    std::set<const eng::Texture*> distinct;
    for (int id = 1; id <= 20; ++id) {
        const auto& sprite = item(id).ballImage->overrideSprite;
        ASSERT_NE(sprite, nullptr) << "ball " << id;
        // Textures are compared by address, so two balls sharing one texture would leave the set
        // smaller than 20.
        distinct.insert(sprite->texture().get());
    }
    EXPECT_EQ(distinct.size(), 20u) << "every ball has a picture of its own";
}

TEST_F(StoreScene, LeavingTheStoreLetsItsPicturesGoAndTheNextVisitPaintsThemAgain) {
    openStore();
    auto* pictures = engine.findComponent<hoop::StorePictures>();
    ASSERT_NE(pictures, nullptr);
    ASSERT_TRUE(runUntil([&] { return !pictures->pending(); }, 30));
    // A weak pointer does not keep the texture alive, so it expires exactly when the last real
    // owner lets go. A shared pointer here would itself make the later check fail.
    std::weak_ptr<eng::Texture> first = item(3).ballImage->overrideSprite->texture();
    // Without this, a pointer that was empty from the start would pass the expiry check below and
    // prove nothing.
    ASSERT_FALSE(first.expired());

    input.tap(centreOf(*engine.find(hoop::names::kStoreBack)));
    ASSERT_TRUE(runUntil([&] { return engine.activeSceneName() == "StartScene"; }, 10));
    // The scene name is only the first sign of the change; two more frames run before the pictures
    // are counted, so a release that trails it is still accepted.
    engine.runFrames(2);
    EXPECT_EQ(pictureCount(), 0) << "pictures of a closed store stayed painted";
    EXPECT_TRUE(first.expired()) << "something still holds a closed store's picture";
    EXPECT_FALSE(
        engine.resources().made(std::string(hoop::art::kBallPicturePrefix) + "ball_street"))
        << "the resource store kept it";

    openStore();
    // The component is looked up again because the earlier pointer belonged to the store that was
    // closed.
    pictures = engine.findComponent<hoop::StorePictures>();
    ASSERT_NE(pictures, nullptr);
    ASSERT_TRUE(runUntil([&] { return !pictures->pending(); }, 30));
    EXPECT_EQ(pictureCount(), 20);
    ASSERT_NE(item(3).ballImage->overrideSprite, nullptr);
}

TEST_F(StoreScene, AMissingPictureShowsBallOnesWithOneWarning) {
    // Rows are indexed from 0, so these are balls 3 and 4. They must be changed before
    // openStore(), as the pictures are painted from these names.
    config().ballsConfig.at(2).image = "no_such_ball";
    config().ballsConfig.at(3).image = "nor_this";
    // Capturing starts before the store opens, so a warning raised in the first painted frame is
    // counted too.
    eng::LogCapture log;
    openStore();
    // Paints everything still waiting at once, so both missing pictures have been met before the
    // checks.
    engine.findComponent<hoop::StorePictures>()->finishAll();
    EXPECT_EQ(item(3).ballImage->overrideSprite->texture(),
              item(1).ballImage->overrideSprite->texture());
    EXPECT_EQ(item(4).ballImage->overrideSprite->texture(),
              item(1).ballImage->overrideSprite->texture());
    // Two pictures are missing but one warning is expected: it is given once, not per ball.
    EXPECT_EQ(log.count("no picture", eng::LogLevel::Warning), 1);
}

// ---------------------------------------------------------------- buying

struct BuyCase {
    const char* name;
    int ball;
    int coinsOverPrice;  // the player's coins minus the ball's price
    // When set, the ball is saved as owned beforehand while ball 1 stays in use.
    bool ownedBefore;
    bool bought;
    // Expected only when the ball is not owned and the coins fall short; an owned ball gives
    // neither a purchase nor a message.
    bool message;
};

class Buying : public StoreScene, public ::testing::WithParamInterface<BuyCase> {};

TEST_P(Buying, TakesTheCoinsAndGivesTheBallOrShowsTheMessage) {
    const BuyCase& c = GetParam();
    const int price = config().GetBallDataWithId(c.ball)->price;
    // Working from the table's price keeps the cases valid if prices change. With ball 2 at 100
    // coins, an offset of 0 gives 100 and -1 gives 99.
    const int coins = price + c.coinsOverPrice;
    if (c.ownedBefore)
        save(coins, {c.ball});
    else
        save(coins);
    openStore();
    BallGridItem& it = item(c.ball);
    // Both snapshots are taken after opening, so only what the purchase itself does can show up as
    // a difference.
    const auto before = progress();
    const auto clicksBefore = clicks();
    if (c.ownedBefore)
        it.BuyBall();  // its price tag is hidden; the operation itself only clicks
    else
        tapControl(it, hoop::names::kItemPrice);
    step();

    EXPECT_EQ(clicks(), clicksBefore + 1) << "one button sound";
    EXPECT_EQ(hoop::TalSoundController::data->thisAudio->lastStart().clip,
              hoop::TalSoundController::data->button);
    EXPECT_EQ(dialogs(), c.message ? 1 : 0);
    EXPECT_EQ(config().GetInUsingBall(), 1) << "a purchase never changes the ball in use";
    EXPECT_EQ(pages().selectedBall(), 1) << "nor the selection";
    EXPECT_EQ(previewMaterial(), material(1));
    if (c.bought) {
        // The price is taken off price + coinsOverPrice, so the offset is what remains: 7 coins
        // over ball 6's price leaves 7.
        EXPECT_EQ(config().GetCoin(), c.coinsOverPrice);
        EXPECT_TRUE(config().HasBall(c.ball));
        EXPECT_TRUE(shown(it.useImage));
        EXPECT_FALSE(shown(it.coinImage));
        EXPECT_FALSE(shown(it.inuseImage));
        // Buying only makes the ball available: it now offers the use control, and putting it in
        // use takes a separate tap.
        EXPECT_FALSE(it.isInUsing);
    } else {
        EXPECT_EQ(progress(), before) << "nothing saved changes";
        // A ball that could not be paid for keeps its price tag; one already owned had none to
        // begin with.
        EXPECT_EQ(shown(it.coinImage), !c.ownedBefore);
    }
}

// The first and third rows sit on either side of the limit: coins equal to the price buy the ball,
// one coin fewer does not.
INSTANTIATE_TEST_SUITE_P(Cases, Buying,
                         ::testing::Values(BuyCase{"CoinsEqualToThePrice", 2, 0, false, true,
                                                   false},
                                           BuyCase{"CoinsAbovePrice", 6, 7, false, true, false},
                                           BuyCase{"OneCoinShort", 2, -1, false, false, true},
                                           BuyCase{"FarShort", 6, -390, false, false, true},
                                           BuyCase{"AlreadyOwned", 5, 1000, true, false, false}),
                         CaseName());

TEST_F(StoreScene, ShortOfCoinsEveryTapShowsAMessageThatGoesAwayOnItsOwn) {
    save(0);
    openStore();
    tapControl(item(2), hoop::names::kItemPrice);
    // The second tap comes while the first message is still up and must reach the price all the
    // same, so two messages exist together.
    tapControl(item(2), hoop::names::kItemPrice);
    EXPECT_EQ(dialogs(), 2);
    auto* dialog = engine.findComponent<hoop::MessageDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->message->text, hoop::kNotEnoughCoins);
    runRealSeconds(2.0);
    EXPECT_EQ(dialogs(), 0) << "each notice slides in, stays a second and removes itself";
    EXPECT_FALSE(config().HasBall(2));
}

TEST_F(StoreScene, APriceOfZeroOrBelowGivesTheBallAndLeavesTheCoins) {
    // Row 1 is ball 2 and row 2 is ball 3.
    config().ballsConfig.at(1).price = 0;
    // Plainly subtracting -40 would raise the 25 coins to 65. The checks below want exactly 25, so
    // a negative price must not pay the player.
    config().ballsConfig.at(2).price = -40;
    save(25);
    openStore();
    for (int id : {2, 3}) {
        tapControl(item(id), hoop::names::kItemPrice);
        EXPECT_TRUE(config().HasBall(id)) << "ball " << id;
        EXPECT_EQ(config().GetCoin(), 25) << "ball " << id;
        EXPECT_TRUE(shown(item(id).useImage));
    }
}

TEST_F(StoreScene, AfterAPurchaseTheCoinBarShowsTheNewCountWithinHalfASecond) {
    // At the game's speed too: the bar waits real time, not game time.
    engine.time().setTimeScale(config().gameTimeScale);
    save(250);
    openStore();
    EXPECT_EQ(coinLabel(), "250") << "right from the first frame";
    // The purchase is made some time after opening, so the half second allowed below runs from the
    // purchase and not from the store's first frame.
    runRealSeconds(0.3);
    tapControl(item(2), hoop::names::kItemPrice);  // 100 coins
    ASSERT_EQ(config().GetCoin(), 150);
    runRealSeconds(0.5);
    // One more frame after the wait lets a refresh that falls due right at the end reach the
    // label.
    step();
    EXPECT_EQ(coinLabel(), "150");
    // Coins from elsewhere (a rewarded video) show up the same way.
    config().AddCoin(50);
    runRealSeconds(0.5);
    step();
    EXPECT_EQ(coinLabel(), "200");
}

// ---------------------------------------------------------------- using

TEST_F(StoreScene, UsingAnOwnedBallMovesTheMarkSelectsItDressesThePreviewAndStoresIt) {
    // No coins are needed to use an owned ball. Ball 1 gets no saved key here, yet the loop below
    // expects its use control, because it counts as owned without one.
    save(0, {4, 5});
    openStore();
    tapControl(item(5), hoop::names::kItemUse);
    EXPECT_EQ(config().GetInUsingBall(), 5);
    // The preference is read as well as the configuration, so a change kept only in memory would
    // fail.
    EXPECT_EQ(prefs().getInt("Ball_Using"), 5);
    EXPECT_EQ(pages().currentInuseBall, 5);
    EXPECT_EQ(pages().selectedBall(), 5);
    EXPECT_EQ(previewMaterial(), material(5));
    EXPECT_TRUE(shown(item(5).inuseImage));
    EXPECT_FALSE(shown(item(5).useImage));
    for (int id : {1, 4}) {
        EXPECT_TRUE(shown(item(id).useImage)) << "ball " << id << " is owned, not in use";
        EXPECT_FALSE(shown(item(id).inuseImage)) << "ball " << id;
    }
    EXPECT_TRUE(shown(item(2).coinImage)) << "a ball not owned keeps its price";
}

TEST_F(StoreScene, UsingTheBallInUseOrOneNotOwnedOnlyClicks) {
    // Ball 3 is owned and in use. With 5000 coins at hand, ball 6 is refused for not being owned,
    // not for lack of money.
    save(5000, {3}, 3);
    openStore();
    const auto before = progress();
    for (int id : {3, 6}) {
        const auto clicksBefore = clicks();
        // Called directly because neither ball shows a use control, and tapControl() stops at a
        // hidden one.
        item(id).UseBall();
        EXPECT_EQ(clicks(), clicksBefore + 1) << "ball " << id;
        EXPECT_EQ(progress(), before) << "ball " << id;
        EXPECT_EQ(pages().selectedBall(), 3) << "ball " << id;
        EXPECT_EQ(pages().currentInuseBall, 3);
    }
}

struct InUseCase {
    const char* name;
    // Written to "Ball_Using" as it stands, including ids that no ball has.
    int stored;
    // Also saves the key for that id, such as "Ball_99" or "Ball_-3", so that the missing table
    // row is the only ground for refusing it.
    bool owned;
};

class StoredBallInUse : public StoreScene, public ::testing::WithParamInterface<InUseCase> {};

TEST_P(StoredBallInUse, ThatCannotBeShownShowsBallOneAndStaysStored) {
    const InUseCase& c = GetParam();
    if (c.owned) prefs().setInt("Ball_" + std::to_string(c.stored), 1);
    prefs().setInt("Ball_Using", c.stored);
    openStore();
    EXPECT_EQ(pages().currentInuseBall, 1);
    EXPECT_TRUE(shown(item(1).inuseImage));
    EXPECT_EQ(pages().selectedBall(), 1);
    EXPECT_EQ(previewMaterial(), material(1));
    // Falling back to ball 1 is for display only. Writing it back would lose the player's stored
    // choice just by opening the store.
    EXPECT_EQ(prefs().getInt("Ball_Using"), c.stored) << "the stored value is left alone";
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredBallInUse,
                         ::testing::Values(InUseCase{"NotOwned", 7, false},
                                           InUseCase{"NotInTheTable", 99, true},
                                           InUseCase{"Zero", 0, false},
                                           InUseCase{"Negative", -3, true}),
                         CaseName());

TEST_F(StoreScene, TheBallInUseRestylesTheCourtAtTheNextGame) {
    // The fixture adds only the audio system, so physics is added here, before the game scene is
    // loaded.
    engine.addSystem<eng::PhysicsWorld>();
    save(0, {6});
    openStore();
    tapControl(item(6), hoop::names::kItemUse);
    ASSERT_TRUE(engine.loadSceneNow(hoop::kGameScene));
    engine.time().setTimeScale(config().gameTimeScale);
    // The ball is not taken to exist as soon as the scene is loaded; the test waits for an object
    // with its tag.
    ASSERT_TRUE(runUntil([&] { return engine.findWithTag("Basketball") != nullptr; }, 120));
    step(2);
    const hoop::BallConfig& row = *config().GetBallDataWithId(6);
    auto* ball = engine.findWithTag("Basketball")->getComponent<eng::MeshRenderer>();
    EXPECT_EQ(ball->material(), material(6));
    auto* floor = engine.find("Floor")->getComponent<eng::MeshRenderer>();
    ASSERT_GE(floor->materials.size(), 2u);
    // Shared pointers are compared, so the floor must hold the very material in the resource
    // store, not a lookalike. The row's first ground name goes to slot 0 and the second to slot 1.
    EXPECT_EQ(floor->materials[0], engine.resources().findShared<eng::Material>(
                                       "_Grounds/Materials/" + row.groundImage1));
    EXPECT_EQ(floor->materials[1], engine.resources().findShared<eng::Material>(
                                       "_Grounds/Materials/" + row.groundImage2));
    // Makes sure balls 1 and 6 have different first grounds. If they shared one, the checks above
    // would pass even on a court that was never restyled.
    EXPECT_NE(floor->materials[0],
              engine.resources().findShared<eng::Material>(
                  "_Grounds/Materials/" + config().GetBallDataWithId(1)->groundImage1));
}

// ---------------------------------------------------------------- the preview

TEST_F(StoreScene, ThePreviewWearsTheSelectedBallAndTurnsThirtyDegreesASecond) {
    openStore();
    // A tap on an item away from its controls selects it.
    for (int id : {5, 2, 6}) {
        input.tap(centreOf(item(id).ballImage->object()));
        step(3);
        EXPECT_EQ(pages().selectedBall(), id);
        EXPECT_EQ(previewMaterial(), material(id)) << "ball " << id;
        EXPECT_FALSE(config().HasBall(id)) << "selecting buys nothing";
    }
    eng::Object& ball = *engine.find(hoop::names::kPreviewBall);
    const eng::Vec3 axisBefore = ball.transform().up();
    const double t0 = engine.time().time();
    runRealSeconds(1.5);
    // The expected angle uses the engine time that really passed, since whole frames need not add
    // up to exactly 1.5 seconds. At an even pace it is about 45 degrees, well under the 180 beyond
    // which the angle between two directions shrinks again.
    const double turned = (engine.time().time() - t0) * 30;  // degrees
    const float cosine = eng::dot(axisBefore, ball.transform().up());
    // Rounding can push the dot product of two unit vectors slightly above 1, where acos gives
    // NaN; the min prevents that.
    EXPECT_NEAR(std::acos(std::min(1.0f, cosine)) * eng::kRad2Deg, turned, 1.0);
}

TEST_F(StoreScene, ABallWithoutAMaterialShowsBallOnesOnThePreviewWithOneWarning) {
    // Balls 11 to 20 now have no material, so 12 and 15 fall back to ball 1's while ball 3 still
    // has its own.
    config().ballMaterials.resize(10);  // a configuration short of looks
    openStore();
    eng::LogCapture log;
    // Ball 3 comes last to show that the fallback does not stick once a ball with a material is
    // selected.
    for (int id : {12, 15, 3}) {
        pages().SelectBall(id);
        EXPECT_EQ(previewMaterial(), material(id <= 10 ? id : 1)) << "ball " << id;
    }
    // Balls 12 and 15 both lack a material, yet the warning comes only once.
    EXPECT_EQ(log.count("no material", eng::LogLevel::Warning), 1);
}

TEST_F(StoreScene, TheBackControlReturnsToTheStartMenu) {
    openStore();
    const auto clicksBefore = clicks();
    input.tap(centreOf(*engine.find(hoop::names::kStoreBack)));
    ASSERT_TRUE(runUntil([&] { return engine.activeSceneName() == "StartScene"; }, 10));
    // The count can still be read after the store has gone, because the sound controller is one of
    // the long-lived services built by the fixture.
    EXPECT_EQ(clicks(), clicksBefore + 1);
    // The static pointers must be cleared with the scene, or later code would reach a destroyed
    // manager through them.
    EXPECT_EQ(hoop::StorePageManager::s_instance, nullptr) << "the store is gone";
    EXPECT_EQ(hoop::StoreLayerManager::s_instance, nullptr);
}

// ---------------------------------------------------------------- paging with a finger

struct SwipeCase {
    const char* name;
    float dx;  // reference pixels, negative: to the left (toward later pages)
    // How many frames the drag is spread over. Together with dx this sets the speed: -250 over 60
    // frames falls back, the same distance over 5 turns the page.
    int frames;
    // The page expected at the end, counted from 0.
    int page;
};

class Swiping : public StoreScene, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(Swiping, PagesByDragAndByFlick) {
    const SwipeCase& c = GetParam();
    openStore();
    runRealSeconds(0.6);  // past the view's start delay
    eng::Object& grid = view().object();
    const eng::Vec2 from = centreOf(grid);
    input.drag(from, from + eng::Vec2{c.dx, 0}, c.frames);
    // The drag plays out over the frames stepped here; the three extra ones let the release be
    // handled.
    step(c.frames + 3);
    // The target page is already settled shortly after release, while the scroll position is given
    // three more seconds to arrive.
    EXPECT_EQ(view().currentPageIndex, c.page);
    runRealSeconds(3);
    // Pages lie a third of the range apart, so a tolerance of 0.01 cannot mistake one page for its
    // neighbour.
    EXPECT_NEAR(view().rect->horizontalNormalizedPosition(),
                view().posList[static_cast<size_t>(c.page)], 0.01f);
    auto* marks = engine.find(hoop::names::kStoreMarks)->getComponent<hoop::PageViewMark>();
    EXPECT_TRUE(marks->toggleList[static_cast<size_t>(c.page)]->isOn());
    // The finger goes down and up over the grid of balls, and that must not be taken for a tap on
    // one of them.
    EXPECT_EQ(pages().selectedBall(), 1) << "paging selects nothing";
}

// The rows vary distance and speed separately. A flick back on page 0 must stay at 0, and the long
// fast drag ends on page 2, so a quick movement is not limited to one page.
INSTANTIATE_TEST_SUITE_P(Cases, Swiping,
                         ::testing::Values(SwipeCase{"SlowDragPastHalfAPage", -700, 60, 1},
                                           SwipeCase{"SlowShortDragFallsBack", -250, 60, 0},
                                           SwipeCase{"QuickShortFlickTurnsAPage", -250, 5, 1},
                                           SwipeCase{"FlickBackAtTheFirstPageStays", 250, 5, 0},
                                           SwipeCase{"LongFastDragSnapsToTheNearest", -1900, 30,
                                                     2}),
                         CaseName());

TEST_F(StoreScene, TappingAPageMarkShowsItsPage) {
    openStore();
    auto* marks = engine.find(hoop::names::kStoreMarks)->getComponent<hoop::PageViewMark>();
    // Marks are indexed from 0 like pages, so this is the third one, and the tap jumps straight
    // past page 1.
    input.tap(centreOf(marks->toggleList[2]->object()));
    step(3);
    EXPECT_EQ(view().currentPageIndex, 2);
    EXPECT_TRUE(marks->toggleList[2]->isOn());
    // The old mark must go off as the new one comes on, since only one page is current at a time.
    EXPECT_FALSE(marks->toggleList[0]->isOn());
}

}  // namespace
}  // namespace hr::store
