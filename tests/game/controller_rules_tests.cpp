// The game controller's own rules, as tables: the HUD's number form, the basket
// percentage, each stage's basket speed and start delay, and the slide's turns.
#include <climits>

#include <gtest/gtest.h>

#include "game/gameplay/counters.hpp"
#include "tests/support/game_scene_test.hpp"

namespace {

TEST(HudNumbers, AtLeastThreeDigitsWithTheSignFirst) {
    struct Case {
        int value;
        const char* text;
    };
    for (Case c :
         {Case{0, "000"}, Case{7, "007"}, Case{9, "009"}, Case{120, "120"}, Case{1000, "1000"},
          Case{1500, "1500"}, Case{-5, "-005"}, Case{-123, "-123"}, Case{INT_MIN, "-2147483648"}})
        EXPECT_EQ(hoop::formatD3(c.value), c.text) << c.value;
}

class ControllerRules : public hr::test::GameSceneTest {
protected:
    void SetUp() override {
        startGame();
        step();
    }
};

TEST_F(ControllerRules, BasketPercentageTruncates) {
    struct Case {
        int baskets, throws, percent;
    };
    for (Case c : {Case{0, 0, 0}, Case{1, 3, 33}, Case{2, 3, 66}, Case{3, 3, 100}, Case{5, 8, 62},
                   Case{4, -1, 0}}) {
        game().fieldGoalCount = c.baskets;
        game().shootCount = c.throws;
        EXPECT_EQ(game().GetGoalPercent(), c.percent) << c.baskets << "/" << c.throws;
    }
}

TEST_F(ControllerRules, EachStagesBasketSpeedAndStartDelay) {
    struct Case {
        int stage;
        float speed;
        float delay;  // real seconds
    };
    const Case cases[] = {{2, 0.4f, 10}, {3, 0.5f, 10}, {4, 0.6f, 5}, {5, 0.7f, 5},
                          {6, 0.8f, 5},  {7, 0.9f, 5},  {8, 1.0f, 5}, {9, 1.0f, 5}};
    for (const Case& c : cases) {
        game().currentStage = c.stage;
        game().timeLeft = 1000;  // the stage clock must not run out under the cases
        game().basketMove = false;
        game().StartMove();
        EXPECT_NEAR(game().basketSpeed, c.speed, 1e-5) << "stage " << c.stage;
        runRealSeconds(c.delay - 0.05);
        EXPECT_FALSE(game().basketMove) << "stage " << c.stage;
        runRealSeconds(0.1);
        EXPECT_TRUE(game().basketMove) << "stage " << c.stage;
    }
    // Stage 1 keeps the scene's values and starts no delay.
    game().currentStage = 1;
    game().basketSpeed = 0.25f;
    game().basketMove = false;
    game().StartMove();
    runRealSeconds(12);
    EXPECT_FLOAT_EQ(game().basketSpeed, 0.25f);
    EXPECT_FALSE(game().basketMove);
}

TEST_F(ControllerRules, TheSlideTurnsAtTheEnds) {
    // At +0.8 it turns and already moves back in the same step; at -0.8 it only turns.
    eng::Transform& basket = game().basket->transform();
    eng::Vec3 p = basket.localPosition();
    // Called here outside a physics step, the step's elapsed time reads as the frame's.
    const float stepTravel = 0.5f * engine.time().deltaTime();
    game().basketSpeed = 0.5f;
    game().basketMove = true;

    game().direction = hoop::MoveDirection::Move_Left;
    basket.setLocalPosition({0.8f, p.y, p.z});
    game().FixedUpdate();
    EXPECT_EQ(game().direction, hoop::MoveDirection::Move_Right);
    EXPECT_NEAR(basket.localPosition().x, 0.8f - stepTravel, 1e-6);

    basket.setLocalPosition({-0.8f, p.y, p.z});
    game().FixedUpdate();
    EXPECT_EQ(game().direction, hoop::MoveDirection::Move_Left);
    EXPECT_NEAR(basket.localPosition().x, -0.8f, 1e-6) << "only turned";
    game().FixedUpdate();
    EXPECT_NEAR(basket.localPosition().x, -0.8f + stepTravel, 1e-6);

    // A new stage puts it back in the middle and keeps its direction.
    game().direction = hoop::MoveDirection::Move_Right;
    game().ResetBasketPos();
    EXPECT_FLOAT_EQ(basket.localPosition().x, 0);
    EXPECT_FLOAT_EQ(basket.localPosition().y, p.y);
    EXPECT_EQ(game().direction, hoop::MoveDirection::Move_Right);
}

TEST_F(ControllerRules, TheRackAndTheNetsColliders) {
    auto& rack = game().balls;
    ASSERT_EQ(rack.size(), 6u);
    // Five of the six balls push the net around; the sixth finds no free slot.
    const auto& pairs = game().net->sphereColliders();
    ASSERT_EQ(pairs.size(), 5u);
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(pairs[k].first.get(), rack[k]->getComponent<eng::SphereCollider>());
        EXPECT_FALSE(pairs[k].second);
    }
    for (const auto& ball : rack)
        EXPECT_EQ(ball->layer(), 8);
    EXPECT_EQ(rack[5]->parent(), nullptr);
}

}  // namespace
