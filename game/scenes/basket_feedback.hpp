#pragma once
// What a basket feels like, on top of the rules, in the interface's palette:
// - a popup at the hoop with the points the game gave ("+3", "+2"), and "SWISH!" under
//   it for a clean basket (one that touched neither ring nor board since its release),
//   popping in, rising and fading out in kPopupLife seconds of real time;
// - a push of the net, back and outward, so it sways at once;
// - the sound controller's clean-basket chime (TalSoundController::playClearGoal);
// - the HUD's target tile marked on the frame the running score reaches the stage's
//   target: its figure turns green for the rest of the stage and the tile pulses once;
// - a short light trail behind each ball in flight (BallTrail, a child object).
//
// It listens to TalBall::OnBallIn and reads the game controller; it writes no rule's
// state, draws no random number and moves no rigid body (the net's cloth pushes none),
// so a game plays out the same with or without it: deactivating its object turns every
// effect off. Everything is made when the scene is built; a frame allocates nothing.
#include <array>
#include <cstdint>

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/listeners.hpp"
#include "engine/core/math.hpp"
#include "engine/physics/cloth.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/scenes/shot_trace.hpp"

namespace hoop {

class BallTrail;

namespace names {
inline constexpr const char* kBasketFeedback = "BasketFeedback";
}

inline constexpr const char* kCleanBasketWord = "SWISH!";

class BasketFeedback : public eng::Component {
public:
    static constexpr int kPopups = 3;           // baskets shown at once; a fourth reuses the oldest
    static constexpr float kPopupLife = 0.75f;  // real seconds
    static constexpr float kPopupRise = 150;    // reference pixels over its life
    static constexpr float kPulseTime = 0.4f;   // the target tile's pulse, real seconds
    // The net's push at its bottom ring (scene units per second): to the side (one way,
    // then the other, basket by basket), down and back, and outward from the hoop's axis.
    eng::Vec3 netPush{1.8f, -0.3f, 1.0f};
    float netFlare = 0.5f;

    struct Popup {
        eng::Ref<eng::RectTransform> root;
        eng::Ref<eng::Text> points, word;            // the figures and the word
        eng::Ref<eng::Text> pointsShade, wordShade;  // a soft shadow under each
        eng::Ref<eng::Object> wordGroup;             // the word with its shadow
        eng::Vec2 from{};                            // screen point it rises from
        float age = 0;
        bool live = false;
    };

    eng::Ref<eng::Canvas> canvas;  // the popups' canvas
    eng::Ref<eng::Object> basket;  // the ring's centre is its origin
    eng::Ref<eng::Cloth> net;
    eng::Ref<eng::Text> targetValue;          // the HUD's target figure
    eng::Ref<eng::RectTransform> targetTile;  // its tile
    eng::Color targetColor{}, tileColor{};    // their own colours, put back each stage
    std::array<Popup, kPopups> popups{};
    BallTrail* trail = nullptr;

    // Whether the target tile shows the stage's target reached.
    bool targetMarked() const { return marked_; }
    const ShotTraces& balls() const { return traces_; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    struct Basket {
        int points = 0;
        std::uint64_t step = 0;
    };
    void showBasket(const Basket& b);
    void showPopup(int points, bool clean);
    void animatePopups(float dt);
    void followTarget(float dt);
    void setMarked(bool on);

    ShotTraces traces_;
    std::array<Basket, 8> pending_{};
    int pendingCount_ = 0;
    eng::ListenerId listener_ = 0;
    bool marked_ = false;
    std::int32_t markedStage_ = 0, markedTarget_ = 0;
    float pulse_ = -1;  // seconds into the tile's pulse, < 0: none
    float sway_ = 1;    // the side of the next push
};

struct FeedbackParts {
    eng::Canvas* canvas = nullptr;
    eng::Object* basket = nullptr;
    eng::Cloth* net = nullptr;
    eng::Text* targetValue = nullptr;  // the HUD's target figure, on its tile
};

// The feedback object (with the trail under it) and its popups on the canvas.
BasketFeedback& buildBasketFeedback(eng::Engine& engine, const FeedbackParts& parts);

}  // namespace hoop
