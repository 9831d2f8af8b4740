// Random numbers, scripted input, resources, the in-memory preference store and time.
#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/io/prefs.hpp"
#include "engine/io/resources.hpp"
#include "tests/support/scene_test.hpp"

namespace {

TEST(RandomNumbers, SameSeedSameSequenceAndEveryValueReachable) {
    eng::Random a(99), b(99), c(100);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        // Each generator is drawn from exactly once per pass, which keeps the sequences in step.
        // An extra draw from `a` or `b` would shift one against the other.
        int x = a.range(0, 360);
        EXPECT_EQ(x, b.range(0, 360));
        // Gathers over all 100 draws, because two seeds may agree on a single value by chance.
        differs |= x != c.range(0, 360);
    }
    EXPECT_TRUE(differs);

    std::map<int, int> seen;
    eng::Random r(7);
    for (int i = 0; i < 36000; ++i) {
        // The upper bound is excluded, so the possible values are 0 to 359, which makes 360 of
        // them.
        int v = r.range(0, 360);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 360);
        ++seen[v];
    }
    EXPECT_EQ(seen.size(), 360u);
    // 36000 draws over 360 values average 100 each. The limit of 40 leaves wide room for chance,
    // and the fixed seed makes every run give the same counts.
    for (auto [value, n] : seen)
        EXPECT_GT(n, 40) << value;  // expected 100 each
    // An empty range returns its lower bound.
    EXPECT_EQ(r.range(5, 5), 5);
}

TEST(ScriptedTouches, GesturesBecomePerFrameSignals) {
    eng::ScriptedInput script;
    eng::Input input;
    input.setSource(&script);
    // Queues five frames: press at y 200, move to 300, move to 400, release, then escape. Each
    // beginFrame below uses up one of them, so the order of the checks has to match.
    script.drag({100, 200}, {100, 400}, 2).escape();

    input.beginFrame();
    EXPECT_TRUE(input.pointerDown());
    EXPECT_TRUE(input.pointerHeld());
    EXPECT_EQ(input.pointerPosition(), (eng::Vec2{100, 200}));
    input.beginFrame();
    EXPECT_FALSE(input.pointerDown()) << "a press lasts one frame";
    EXPECT_EQ(input.pointerPosition(), (eng::Vec2{100, 300}));
    input.beginFrame();
    EXPECT_EQ(input.pointerPosition(), (eng::Vec2{100, 400}));
    input.beginFrame();
    // The release gets a frame of its own after the last move, so the end position is seen while
    // the pointer is still held.
    EXPECT_TRUE(input.pointerUp());
    EXPECT_FALSE(input.pointerHeld());
    input.beginFrame();
    EXPECT_FALSE(input.pointerUp());
    EXPECT_TRUE(input.escapeUp());
    input.beginFrame();
    EXPECT_FALSE(input.escapeUp());
    // The sixth frame found nothing left to play, and the signals fell back to false.
    EXPECT_TRUE(script.idle());
}

// Declared first in each test that uses it, so it is destroyed last and the folder outlives the
// Resources object reading from it.
struct TempAssets {
    std::filesystem::path dir;
    TempAssets() {
        // Has to be a writable array: mkdtemp replaces the X's in place and returns the same
        // buffer.
        char tmpl[] = "/tmp/hooprush-assets-XXXXXX";
        dir = mkdtemp(tmpl);
        // An ofstream does not create folders, so this must come before the two files are written.
        std::filesystem::create_directories(dir / "Config");
        // The stream is a temporary, closed at the end of the statement, so the text is on disk
        // before a test reads it.
        std::ofstream(dir / "Config" / "StageData.json") << "{\"StageData\": []}";
        std::ofstream(dir / "Config" / "Notes.txt") << "plain text";
    }
    ~TempAssets() { std::filesystem::remove_all(dir); }
};

TEST(TextResources, FoundByPathWithoutExtensionAndCached) {
    TempAssets assets;
    eng::Resources res(assets.dir);
    const std::string* stage = res.text("Config/StageData");
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(*stage, "{\"StageData\": []}");
    // Compares the pointers, not the text: equal addresses show that the string was not loaded
    // into a new object.
    EXPECT_EQ(res.text("Config/StageData"), stage) << "the second lookup is the cached copy";
    ASSERT_NE(res.text("Config/Notes"), nullptr);
    EXPECT_EQ(*res.text("Config/Notes"), "plain text");
}

TEST(TextResources, MissingTextAndMissingFolderNameThePath) {
    TempAssets assets;
    eng::Resources res(assets.dir);
    eng::LogCapture log;
    EXPECT_EQ(res.text("Config/BallsData"), nullptr);
    EXPECT_EQ(res.text("Config/BallsData"), nullptr);
    // Both lookups return null, but only the first one logs. The caller passes no extension, yet
    // the message carries the .json name.
    EXPECT_EQ(log.count("Config/BallsData.json", eng::LogLevel::Error), 1)
        << "reported once, naming the file";

    // A path inside the fresh temporary folder that was never created, so it is certain not to
    // exist.
    eng::Resources none(assets.dir / "missing");
    EXPECT_FALSE(none.checkAssetsDir());
    EXPECT_TRUE(log.contains("assets folder not found"));
    EXPECT_TRUE(log.contains((assets.dir / "missing").string()));
}

// The id tells instances apart, so a lookup can be checked for finding the right one and not just
// some Swatch.
struct Swatch : eng::Resource {
    int id = 0;
};
struct OtherKind : eng::Resource {};

TEST(TypedResources, LookupsByPathTypeAndPrefix) {
    eng::Resources res;
    auto red = std::make_shared<Swatch>();
    red->id = 1;
    res.add("_Grounds/Materials/red", red);
    int made = 0;
    // The factory counts its own calls in `made`, so the test can see when and how often it runs.
    res.addLazy("_Grounds/Materials/blue", [&made] {
        ++made;
        auto s = std::make_shared<Swatch>();
        s->id = 2;
        return s;
    });
    EXPECT_EQ(made, 0) << "lazy resources are made on first use only";
    EXPECT_EQ(res.find<Swatch>("_Grounds/Materials/red"), red.get());
    // The prefix and the name are joined to the same key as the full path on the next line. The
    // first lookup makes the resource and the second reuses it, so `made` stays at 1.
    EXPECT_EQ(res.find<Swatch>("_Grounds/Materials/", "blue")->id, 2);
    EXPECT_EQ(res.find<Swatch>("_Grounds/Materials/blue")->id, 2);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(res.find<OtherKind>("_Grounds/Materials/red"), nullptr) << "wrong type reads as none";
    EXPECT_EQ(res.find<Swatch>("_Grounds/Materials/green"), nullptr);
    // Returns a shared owner of the stored resource, where find gives a plain pointer.
    EXPECT_EQ(res.findShared<Swatch>("_Grounds/Materials/", "red"), red);
}

TEST(MemoryPrefs, BatchCommitsOrRollsBackTogether) {
    eng::MemoryPrefStore prefs;
    EXPECT_EQ(prefs.getInt("Coin", 0), 0);
    // Reading with a default must not create the key, which is why this check follows the getInt.
    EXPECT_FALSE(prefs.hasKey("Coin"));
    prefs.setInt("Coin", 100);
    {
        // The inner braces set the batch's lifetime, since its end decides what happens to writes
        // that were not committed.
        eng::PrefStore::Batch batch(prefs);
        prefs.setInt("Coin", 40);
        prefs.setInt("Ball_3", 1);
        EXPECT_EQ(prefs.getInt("Coin"), 40) << "reads see the batch's writes";
        EXPECT_TRUE(batch.commit());
    }
    EXPECT_EQ(prefs.getInt("Coin"), 40);
    {
        // Leaves scope without a commit, so both writes are undone: Coin returns to 40, and
        // Ball_4, which did not exist before, disappears again instead of staying at some value.
        eng::PrefStore::Batch batch(prefs);
        prefs.setInt("Coin", 0);
        prefs.setInt("Ball_4", 1);
    }  // no commit
    EXPECT_EQ(prefs.getInt("Coin"), 40);
    EXPECT_FALSE(prefs.hasKey("Ball_4"));
    // Ball_3 comes before Coin although Coin was written first, so the expected list does not
    // follow the order of writing.
    EXPECT_EQ(prefs.entries(),
              (std::vector<std::pair<std::string, int>>{{"Ball_3", 1}, {"Coin", 40}}));
}

class Clocks : public hr::test::SceneTest {};

TEST_F(Clocks, DeltaIsScaledAndCappedAndBadScalesAreRefused) {
    engine.time().setTimeScale(1.4f);
    step();
    // One frame is 1/60 real second, or about 0.0233 game seconds at 1.4. The unscaled value
    // ignores the factor.
    EXPECT_NEAR(engine.time().deltaTime(), 1.4f / 60, 1e-6);
    EXPECT_NEAR(engine.time().unscaledDeltaTime(), 1.0f / 60, 1e-6);

    eng::LogCapture log;
    engine.time().setTimeScale(-1);
    // NaN needs a case of its own because every ordered comparison with it is false, so a plain
    // `scale < 0` test would let it through.
    engine.time().setTimeScale(std::nanf(""));
    EXPECT_FLOAT_EQ(engine.time().timeScale(), 1.4f);
    EXPECT_EQ(log.count("time scale", eng::LogLevel::Warning), 2);

    // A long hitch counts as at most a third of a second of game time.
    auto* clock = dynamic_cast<eng::VirtualClock*>(&engine.clock());
    clock->setFrameSeconds(2.0);
    // Back to 1 so that the 2-second frame can be compared with the plain cap of 1/3 s, without a
    // factor on top.
    engine.time().setTimeScale(1);
    step();
    EXPECT_NEAR(engine.time().deltaTime(), 1.0f / 3, 1e-6);
}

TEST_F(Clocks, FixedStepsTakeTwoHundredthsOfGameTime) {
    struct Counter : eng::Component {
        int steps = 0;
        float seen = 0;
        void FixedUpdate() override {
            ++steps;
            // Read inside FixedUpdate, where deltaTime has to be the fixed step and not the length
            // of the surrounding frame.
            seen = engine().time().deltaTime();
        }
    };
    auto& c = engine.createObject("c").addComponent<Counter>();
    step(60);  // one real second at scale 1: 50 steps
    EXPECT_EQ(c.steps, 50);
    EXPECT_FLOAT_EQ(c.seen, 0.02f);
    engine.time().setTimeScale(1.4f);
    c.steps = 0;
    step(60);
    // 60 frames at 1.4 make 1.4 game seconds, and 1.4 / 0.02 = 70. A faster game runs more steps
    // of the same size, not longer ones.
    EXPECT_EQ(c.steps, 70);
    engine.time().setTimeScale(0);
    c.steps = 0;
    step(60);
    EXPECT_EQ(c.steps, 0);
}

}  // namespace
