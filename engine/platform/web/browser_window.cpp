/*
 * Owns the page's WebGL2 context and gathers browser events for the engine. The html5 callbacks
 * run between frames and reach the window through one global pointer, writing into a live frame
 * that poll() hands over and then resets. The canvas is measured once in open() and again on each
 * followCanvas() call, which gives both the drawing buffer size and the mapping used for pointer
 * positions. Call open() first, then attach(), then followCanvas() ahead of each engine frame.
 */
#include "engine/platform/web/browser_window.hpp"

#include <cmath>
#include <cstdio>
#include <string_view>

#include <emscripten.h>
#include <emscripten/html5.h>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"

namespace eng::web {
namespace {

constexpr const char* kCanvas = "#canvas";
// Not owning: open() sets it and the destructor clears it. While it is null the callbacks return
// EM_FALSE and leave the event to the browser.
BrowserWindow* g_window = nullptr;

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*) {
    BrowserWindow* w = g_window;
    if (!w) return EM_FALSE;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The list also holds fingers that merely rest on the screen; the changed ones are those
        // this event is about.
        if (!t.isChanged) continue;
        const auto x = static_cast<float>(t.targetX), y = static_cast<float>(t.targetY);
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART:
                w->pointer().touchStart(t.identifier, x, y, w->mapping(), w->live());
                break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE:
                w->pointer().touchMove(t.identifier, x, y, w->mapping(), w->live());
                break;
            default:  // end, cancel
                w->pointer().touchEnd(t.identifier, x, y, w->mapping(), w->live());
                break;
        }
    }
    return EM_TRUE;  // no scrolling, zooming or made-up mouse events
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
    BrowserWindow* w = g_window;
    if (!w) return EM_FALSE;
    const auto x = static_cast<float>(e->targetX), y = static_cast<float>(e->targetY);
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            w->pointer().mouseDown(e->button, x, y, w->mapping(), w->live());
            break;
        case EMSCRIPTEN_EVENT_MOUSEMOVE:
            w->pointer().mouseMove(x, y, w->mapping(), w->live());
            break;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            w->pointer().mouseUp(e->button, x, y, w->mapping(), w->live());
            break;
        default:
            return EM_FALSE;
    }
    return EM_TRUE;
}

EM_BOOL onKey(int, const EmscriptenKeyboardEvent* e, void*) {
    BrowserWindow* w = g_window;
    if (!w) return EM_FALSE;
    const std::string_view key = e->key;
    if (key == "Escape" || key == "GoBack" || key == "BrowserBack") {
        w->backPressed();
        return EM_TRUE;
    }
    if (key == "F1") {
        w->live().devOverlayKey = true;
        return EM_TRUE;
    }
    return EM_FALSE;
}

}  // namespace

BrowserWindow* currentWindow() {
    return g_window;
}

std::unique_ptr<BrowserWindow> BrowserWindow::open(std::string& error) {
    // One window at a time; once the first is destroyed, open() can succeed again.
    if (g_window) {
        error = "the page's canvas is already in use";
        return nullptr;
    }
    EmscriptenWebGLContextAttributes a;
    emscripten_webgl_init_context_attributes(&a);
    a.majorVersion = 2;
    a.minorVersion = 0;
    a.alpha = EM_FALSE;
    a.depth = EM_TRUE;
    a.stencil = EM_FALSE;
    a.antialias = EM_FALSE;  // the renderer multisamples its own target
    a.premultipliedAlpha = EM_FALSE;
    a.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(kCanvas, &a);
    // Emscripten reports failure as zero or a negative result code, not just as zero.
    if (ctx <= 0) {
        error = "this browser offers no WebGL2 (OpenGL ES 3.0) context";
        return nullptr;
    }
    emscripten_webgl_make_context_current(ctx);
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<BrowserWindow> w(new BrowserWindow());
    w->context_ = static_cast<int>(ctx);
    // The pointer and the first measurement are in place before callbacks are registered, so the
    // first event already finds a window with a valid mapping.
    g_window = w.get();
    w->measure();
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_FALSE, onMouse);
    emscripten_set_mousemove_callback(kCanvas, nullptr, EM_FALSE, onMouse);
    // A button let go outside the canvas still ends the press.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, onMouse);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onKey);
    return w;
}

BrowserWindow::~BrowserWindow() {
    // Cleared before the context goes, so a callback that still arrives finds null and does
    // nothing.
    if (g_window == this) g_window = nullptr;
    if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

// Pixels are CSS size times device pixel ratio, rounded: 390x844 at ratio 3 gives 1170x2532. A
// collapsed canvas counts as 1x1 CSS pixel, which keeps the divisors in toScreen() above zero.
void BrowserWindow::measure() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const double dpr = emscripten_get_device_pixel_ratio();
    if (cssW < 1) cssW = 1;
    if (cssH < 1) cssH = 1;
    const int w = static_cast<int>(std::lround(cssW * dpr));
    const int h = static_cast<int>(std::lround(cssH * dpr));
    map_.cssWidth = static_cast<float>(cssW);
    map_.cssHeight = static_cast<float>(cssH);
    // Assigning a canvas its size clears the drawing buffer even when the numbers are the same, so
    // it is done just on a change. The CSS size above is stored regardless, because it can change
    // while the pixel size does not.
    if (w != map_.drawable.width || h != map_.drawable.height) {
        emscripten_set_canvas_element_size(kCanvas, w, h);
        map_.drawable = {w, h};
    }
}

void BrowserWindow::attach(Engine& engine) {
    engine.input().setSource(this);
    engine.setClock(std::make_unique<RealClock>());
    // Uses the size open() measured, so the engine has real dimensions before the first
    // followCanvas().
    engine.setScreenSize(map_.drawable);
}

void BrowserWindow::followCanvas(Engine& engine) {
    measure();
    if (!(map_.drawable == engine.screen())) engine.setScreenSize(map_.drawable);
}

void BrowserWindow::poll(InputFrame& frame) {
    // Copy first, then clear: the other order would lose what the callbacks recorded. A tap that
    // starts and ends between two polls arrives as pointerDown and pointerUp together, with
    // pointerHeld false.
    frame = live_;
    TouchPointer::beginFrame(live_);
}

}  // namespace eng::web

// The page calls this on the phone's back gesture or button.
extern "C" EMSCRIPTEN_KEEPALIVE void hr_web_back() {
    // A back gesture while no window is open is dropped.
    if (eng::web::BrowserWindow* w = eng::web::currentWindow()) w->backPressed();
}
