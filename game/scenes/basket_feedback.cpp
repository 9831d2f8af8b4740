/*
 * Turns each scored basket into a net push, a chime and a popup, and marks the target tile once
 * the score reaches the target. The OnBallIn listener pushes the net and plays the chime at once
 * but only queues the basket. Update then refreshes the ball traces, turns the queue into popups,
 * and advances popups and tile pulse on real time that stops during a pause. buildBasketFeedback
 * wires the parts, makes the popups once and gives the trail the same ball traces.
 */
#include "game/scenes/basket_feedback.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/ui_builder.hpp"
#include "game/art/ui_theme.hpp"
#include "game/ball/tal_ball.hpp"
#include "game/gameplay/tal_game_controller.hpp"
#include "game/scenes/ball_trail.hpp"
#include "game/sound/tal_sound_controller.hpp"

namespace hoop {

namespace ui = eng::ui;
namespace palette = art::palette;

namespace {

// How far above the ring's centre a popup starts (scene units): over the board's top.
constexpr float kPopupAboveRing = 0.95f;
constexpr eng::Color kShade = palette::kUiOutline.withAlpha(0.6f);

// Quick at first, slow at the end: half the time covers 0.75 of the way.
float easeOut(float t) {
    return 1 - (1 - t) * (1 - t);
}

// The popup's size: popping in past full size, then settling.
float popScale(float age) {
    // Age 0.04 gives 0.825, age 0.08 the peak of 1.15, age 0.13 gives 1.075, and from 0.18 on the
    // size stays 1.
    constexpr float in = 0.08f, settle = 0.18f;
    if (age < in) return 0.5f + (1.15f - 0.5f) * (age / in);
    if (age < settle) return 1.15f + (1.0f - 1.15f) * ((age - in) / (settle - in));
    return 1;
}

// Opaque for the first half, then fading out to the end of its life.
float popAlpha(float age) {
    // At age 0.55 the fade is halfway: 1 - 0.2 / 0.4 = 0.5.
    constexpr float hold = 0.35f;
    if (age < hold) return 1;
    return std::clamp(1 - (age - hold) / (BasketFeedback::kPopupLife - hold), 0.0f, 1.0f);
}

void setActive(const eng::Ref<eng::Object>& o, bool on) {
    if (o && o->activeSelf() != on) o->setActive(on);
}

// A label with a soft shadow under it, in a container of its own; returns the label.
eng::Text& shadedText(eng::RectTransform& parent, const char* name, eng::Vec2 at, eng::Vec2 size,
                      const char* text, int fontSize, eng::Color color, eng::Text*& shade) {
    // The group lets one setActive hide label and shadow together. The two texts are separate, so
    // whoever changes the label must change the shade as well.
    auto& group = ui::createRect(parent, name, {.position = at, .size = size});
    shade = &ui::createText(group, "Shade", {.position = {5, -6}, .size = size}, text, fontSize);
    shade->fontStyle = eng::FontStyle::Bold;
    shade->color = kShade;
    auto& label = ui::createText(group, "Text", {.size = size}, text, fontSize);
    label.fontStyle = eng::FontStyle::Bold;
    label.color = color;
    return label;
}

}  // namespace

void BasketFeedback::OnEnable() {
    // The chime and the net's push go at once, in the step that scored; the popup waits
    // for the frame's update, when the ball that scored is known.
    listener_ = TalBall::OnBallIn.add([this](int points) {
        // sway_ flips after each basket, so the sideways push goes 1.8, then -1.8.
        if (net) net->push({netPush.x * sway_, netPush.y, netPush.z}, netFlare);
        sway_ = -sway_;
        if (TalSoundController* sounds = TalSoundController::data) sounds->playClearGoal();
        // With 8 baskets already waiting, this one gets no popup; its push and chime have gone out
        // by now.
        if (pendingCount_ >= static_cast<int>(pending_.size())) return;
        eng::PhysicsWorld* world = eng::PhysicsWorld::of(engine());
        // The physics step is stored because showBasket finds the scoring ball by comparing it
        // with each trace's net exit step.
        pending_[static_cast<size_t>(pendingCount_++)] = {points, world ? world->stepCount() : 0};
    });
}

// The listener captures this, so it must be removed here. Waiting baskets are dropped, and the
// tile gets its own look back; if the score still reaches the target after enabling again,
// followTarget marks it anew.
void BasketFeedback::OnDisable() {
    TalBall::OnBallIn.remove(listener_);
    listener_ = 0;
    pendingCount_ = 0;
    for (Popup& p : popups) {
        p.live = false;
        if (p.root) p.root->object().setActive(false);
    }
    setMarked(false);
}

void BasketFeedback::Update() {
    // Must come before showBasket, which searches these traces.
    traces_.refresh();
    for (int i = 0; i < pendingCount_; ++i)
        showBasket(pending_[static_cast<size_t>(i)]);
    pendingCount_ = 0;
    // Real time, held while the game is paused.
    const eng::Time& time = engine().time();
    const float dt = time.timeScale() > 0 ? time.unscaledDeltaTime() : 0.0f;
    animatePopups(dt);
    followTarget(dt);
}

void BasketFeedback::showBasket(const Basket& b) {
    // The ball that left the net in the step that scored: clean when it touched neither
    // the ring nor the board since its release (the game gives 3 only without the ring).
    bool clean = false;
    // Without a trace that left the net in the same step, clean stays false and only the points
    // are shown.
    if (b.points == 3)
        for (int i = 0; i < traces_.count(); ++i)
            if (ShotTrace* t = traces_.at(i); t && t->netExitStep() == b.step) {
                clean = !t->touchedBoard() && !t->touchedRing();
                break;
            }
    showPopup(b.points, clean);
}

void BasketFeedback::showPopup(int points, bool clean) {
    // Takes the first free popup, or else the one with the greatest age: ages 0.5, 0.6 and 0.1
    // give the second.
    Popup* slot = &popups[0];
    for (Popup& p : popups) {
        if (!p.live) {
            slot = &p;
            break;
        }
        if (p.age > slot->age) slot = &p;
    }
    // Popups are made only when there is a canvas; without one the slots are empty and nothing is
    // shown.
    if (!slot->root || !slot->points) return;
    char digits[16] = {'+'};
    // to_chars writes no terminator, so the texts are assigned up to the returned end. 15 places
    // are ample for a 32-bit int.
    auto end = std::to_chars(digits + 1, digits + sizeof digits, points).ptr;
    slot->points->text.assign(digits, end);
    slot->pointsShade->text.assign(digits, end);
    slot->points->color = points >= 3 ? palette::kUiYellow : palette::kUiText;
    setActive(slot->wordGroup, clean);
    eng::Camera* camera = eng::Camera::main(engine());
    eng::Vec3 at = basket ? basket->transform().position() : eng::Vec3{};
    // The screen point is taken once, so a popup keeps its column even if the camera moves later.
    eng::Vec3 s =
        camera ? camera->worldToScreenPoint(at + eng::Vec3{0, kPopupAboveRing, 0}) : eng::Vec3{};
    slot->from = {s.x, s.y};
    slot->age = 0;
    slot->live = true;
    slot->root->object().setActive(true);
}

void BasketFeedback::animatePopups(float dt) {
    for (Popup& p : popups) {
        if (!p.live) continue;
        p.age += dt;
        if (p.age >= kPopupLife) {
            p.live = false;
            p.root->object().setActive(false);
            continue;
        }
        const float scale = canvas ? canvas->scaleFactor() : 1.0f;
        // kPopupRise is in reference pixels, and the canvas scale turns it into screen pixels. At
        // scale 0.5 the full rise is 75, and half the life covers 56.25 of it.
        float y = p.from.y + kPopupRise * scale * easeOut(p.age / kPopupLife);
        // Never into the HUD: the popup's top stays under the target tile.
        if (targetTile) {
            // Half the popup's height is kept free below the tile: 300 tall at scale 1 leaves 150.
            const float ceiling = targetTile->worldRect().y - 0.5f * p.root->sizeDelta().y * scale;
            y = std::min(y, ceiling);
        }
        p.root->transform().setPosition({p.from.x, y, 0});
        const float k = popScale(p.age);
        p.root->transform().setLocalScale({k, k, 1});
        const float a = popAlpha(p.age);
        p.points->color = p.points->color.withAlpha(a);
        p.word->color = palette::kUiGreen.withAlpha(a);
        // The shadow fades from its own 0.6, so it is at 0.3 when the label is at 0.5.
        p.pointsShade->color = p.wordShade->color = kShade.withAlpha(kShade.a * a);
    }
}

// Marking starts the pulse at 0. Unmarking stops it and restores scale and colour, since a pulse
// may be cut off midway.
void BasketFeedback::setMarked(bool on) {
    marked_ = on;
    if (targetValue) targetValue->color = on ? palette::kUiGreen : targetColor;
    pulse_ = on ? 0.0f : -1.0f;
    if (!on && targetTile) {
        targetTile->transform().setLocalScale({1, 1, 1});
        if (auto* image = targetTile->object().getComponent<eng::Image>()) image->color = tileColor;
    }
}

void BasketFeedback::followTarget(float dt) {
    const TalGameController* game = TalGameController::data;
    if (!game) return;
    // A new stage or target clears the mark first; the test below may then set it again in the
    // same frame.
    if (marked_ && (game->currentStage != markedStage_ || game->targetScore != markedTarget_))
        setMarked(false);
    // A target of 0 counts as none, otherwise a score of 0 would already reach it.
    if (!marked_ && game->targetScore > 0 && game->score >= game->targetScore) {
        setMarked(true);
        markedStage_ = game->currentStage;
        markedTarget_ = game->targetScore;
    }
    if (pulse_ < 0 || !targetTile) return;
    pulse_ += dt;
    const float t = std::min(pulse_ / kPulseTime, 1.0f);
    // The sine is 0 at both ends, so the tile swells to 1.14 at 0.2 s and returns to its own size.
    const float k = 1 + 0.14f * std::sin(eng::kPi * t);  // clear of the next tiles
    targetTile->transform().setLocalScale({k, k, 1});
    if (auto* image = targetTile->object().getComponent<eng::Image>())
        image->color = eng::lerp(palette::kUiGreen, tileColor, t);
    if (t >= 1) pulse_ = -1;
}

BasketFeedback& buildBasketFeedback(eng::Engine& e, const FeedbackParts& parts) {
    eng::Object& o = e.createObject(names::kBasketFeedback);
    auto& feedback = o.addComponent<BasketFeedback>();
    feedback.basket = parts.basket;
    feedback.net = parts.net;
    if (eng::Text* value = parts.targetValue) {
        feedback.targetValue = value;
        // The colours are read before any mark changes them, because setMarked puts these values
        // back.
        feedback.targetColor = value->color;
        if (eng::Object* tile = value->object().parent()) {
            feedback.targetTile = tile->getComponent<eng::RectTransform>();
            if (auto* image = tile->getComponent<eng::Image>()) feedback.tileColor = image->color;
        }
    }
    feedback.canvas = parts.canvas;
    if (parts.canvas) {
        const art::UiTheme& theme = art::uiTheme(e);
        for (int i = 0; i < BasketFeedback::kPopups; ++i) {
            BasketFeedback::Popup& p = feedback.popups[static_cast<size_t>(i)];
            auto& root = ui::createRect(*parts.canvas, "BasketPopup" + std::to_string(i),
                                        {.size = {700, 300}});
            eng::Text *pointsShade = nullptr, *wordShade = nullptr;
            auto& points = shadedText(root, "Points", {0, 45}, {700, 180}, "+3",
                                      theme.type.huge - 20, palette::kUiYellow, pointsShade);
            auto& word = shadedText(root, "Word", {0, -80}, {700, 110}, kCleanBasketWord,
                                    theme.type.title, palette::kUiGreen, wordShade);
            p.root = &root;
            p.points = &points;
            p.pointsShade = pointsShade;
            p.word = &word;
            p.wordShade = wordShade;
            p.wordGroup = word.object().parent();
            root.object().setActive(false);
        }
    }
    // The trail points at traces_ inside this component, and being a child of its object it is
    // switched off along with it.
    feedback.trail = &buildBallTrail(o, feedback.balls());
    return feedback;
}

}  // namespace hoop
