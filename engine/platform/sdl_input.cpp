/*
 * Drains SDL's event queue into one InputFrame per poll. Each poll clears the one-frame signals
 * first, builds a mapping from the context's current sizes, then passes event after event to the
 * translator. The translator remembers between polls whether the mouse or a finger owns the
 * pointer, so a press and its release may fall in different frames. Events of one poll merge: the
 * last position wins, and a press followed by its release leaves pointerDown and pointerUp both
 * set with pointerHeld false.
 */
#include "engine/platform/sdl_input.hpp"

#include "engine/render/gl/gl_context.hpp"

namespace eng {

// Scales by drawable over window size, then flips y. With an 800x600 window and a 1600x1200
// drawable, (100, 50) becomes (200, 1100). A window size of zero counts as 1, which keeps the
// division defined.
Vec2 PointerMapping::fromMouse(float x, float y) const {
    float sx = static_cast<float>(drawable.width) /
               static_cast<float>(window.width > 0 ? window.width : 1);
    float sy = static_cast<float>(drawable.height) /
               static_cast<float>(window.height > 0 ? window.height : 1);
    return {x * sx, static_cast<float>(drawable.height) - y * sy};
}

Vec2 PointerMapping::fromFinger(float x, float y) const {
    return {clamp01(x) * static_cast<float>(drawable.width),
            (1 - clamp01(y)) * static_cast<float>(drawable.height)};
}

// The quit flag is not cleared here, so a close request outlasts the frame it came in.
void SdlEventTranslator::beginFrame(InputFrame& f) {
    f.pointerDown = false;
    f.pointerUp = false;
    f.escapeUp = false;
    f.devOverlayKey = false;
}

void SdlEventTranslator::press(Vec2 p, InputFrame& f) {
    f.pointerDown = true;
    f.pointerHeld = true;
    f.pointerPosition = p;
}

void SdlEventTranslator::release(Vec2 p, InputFrame& f) {
    f.pointerUp = true;
    f.pointerHeld = false;
    f.pointerPosition = p;
}

bool SdlEventTranslator::handle(const SDL_Event& e, const PointerMapping& map, InputFrame& f) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // A press refused here leaves mouseHeld_ false, so the matching button-up is refused
            // as well and no release appears without its press.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                fingerHeld_)
                return false;
            mouseHeld_ = true;
            press(map.fromMouse(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), f);
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                !mouseHeld_)
                return false;
            mouseHeld_ = false;
            release(map.fromMouse(static_cast<float>(e.button.x), static_cast<float>(e.button.y)),
                    f);
            return true;
        case SDL_MOUSEMOTION:
            // No button needs to be down: the position follows a hovering mouse too.
            if (e.motion.which == SDL_TOUCH_MOUSEID || fingerHeld_) return false;
            f.pointerPosition =
                map.fromMouse(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            return true;
        case SDL_FINGERDOWN:
            if (fingerHeld_ || mouseHeld_) return false;  // a second finger is not the primary one
            fingerHeld_ = true;
            // Motion and lift events are matched against this id, so other fingers can neither
            // move nor end the press.
            finger_ = e.tfinger.fingerId;
            press(map.fromFinger(e.tfinger.x, e.tfinger.y), f);
            return true;
        case SDL_FINGERMOTION:
            if (!fingerHeld_ || e.tfinger.fingerId != finger_) return false;
            f.pointerPosition = map.fromFinger(e.tfinger.x, e.tfinger.y);
            return true;
        case SDL_FINGERUP:
            if (!fingerHeld_ || e.tfinger.fingerId != finger_) return false;
            fingerHeld_ = false;
            release(map.fromFinger(e.tfinger.x, e.tfinger.y), f);
            return true;
        case SDL_KEYUP:
            // Acting on key-up gives one signal per keystroke, since the auto-repeat of a held key
            // sends key-downs.
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
                f.escapeUp = true;
                return true;
            }
            if (e.key.keysym.sym == SDLK_F1) {
                f.devOverlayKey = true;
                return true;
            }
            return false;
        case SDL_QUIT:
            f.quit = true;
            return true;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                f.quit = true;
                return true;
            }
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_RESIZED) {
                // Stays set across frames until clearResized(), as beginFrame does not touch it.
                resized_ = true;
                return true;
            }
            return false;
        default:
            return false;
    }
}

void SdlInput::poll(InputFrame& frame) {
    SdlEventTranslator::beginFrame(frame);
    PointerMapping map{context_.windowSize(), context_.drawableSize()};
    SDL_Event e;
    while (SDL_PollEvent(&e))
        translator_.handle(e, map, frame);
}

}  // namespace eng
