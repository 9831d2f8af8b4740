#pragma once
// Fixture for UI tests: a headless engine with the UI event system and a canvas, plus
// an event recorder that writes "<object>:<event>" into one shared log.
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/ui/ui.hpp"
#include "tests/support/scene_test.hpp"

namespace hr::test {

using EventLog = std::vector<std::string>;

// Prints a case of a table as its name (in test listings and failure messages).
template <class T>
requires requires(const T& t) {
    t.name;
}
void PrintTo(const T& c, std::ostream* os) {
    *os << c.name;
}

// Names parameterised cases after their `name` field.
struct CaseName {
    template <class T>
    std::string operator()(const ::testing::TestParamInfo<T>& info) const {
        return info.param.name;
    }
};

// Takes the events in `mask` and logs each one it gets.
class EventRecorder : public eng::EventTrigger {
public:
    EventLog* log = nullptr;
    eng::UiEventMask mask = eng::kAllUiEvents;

    eng::UiEventMask uiEventMask() const override { return mask; }
    void OnPointerEnter(eng::PointerEventData&) override { add(eng::UiEvent::PointerEnter); }
    void OnPointerExit(eng::PointerEventData&) override { add(eng::UiEvent::PointerExit); }
    void OnPointerDown(eng::PointerEventData&) override { add(eng::UiEvent::PointerDown); }
    void OnPointerUp(eng::PointerEventData&) override { add(eng::UiEvent::PointerUp); }
    void OnPointerClick(eng::PointerEventData&) override { add(eng::UiEvent::PointerClick); }
    void OnSelect(eng::PointerEventData&) override { add(eng::UiEvent::Select); }
    void OnDeselect(eng::PointerEventData&) override { add(eng::UiEvent::Deselect); }
    void OnUpdateSelected(eng::PointerEventData&) override { add(eng::UiEvent::UpdateSelected); }
    void OnInitializePotentialDrag(eng::PointerEventData&) override {
        add(eng::UiEvent::InitializePotentialDrag);
    }
    void OnBeginDrag(eng::PointerEventData&) override { add(eng::UiEvent::BeginDrag); }
    void OnDrag(eng::PointerEventData&) override { add(eng::UiEvent::Drag); }
    void OnEndDrag(eng::PointerEventData&) override { add(eng::UiEvent::EndDrag); }

private:
    void add(eng::UiEvent e) {
        if (log) log->push_back(object().name() + ":" + eng::uiEventName(e));
    }
};

// Pointer, enter/exit and click events, without selection and drags, which have their
// own tests.
inline constexpr eng::UiEventMask kPointerEvents =
    eng::uiEvents({eng::UiEvent::PointerEnter, eng::UiEvent::PointerExit, eng::UiEvent::PointerDown,
                   eng::UiEvent::PointerUp, eng::UiEvent::PointerClick});

class UiTest : public SceneTest {
protected:
    UiTest() : system(eng::ui::ensureEventSystem(engine)) {}

    void setScreen(int w, int h) { engine.setScreenSize({w, h}); }
    eng::Canvas& makeCanvas(std::string name = "Canvas", int order = 0) {
        return eng::ui::createCanvas(engine, std::move(name), order);
    }
    // An image that records the events in `mask`.
    EventRecorder& recorder(eng::ui::UiParent parent, std::string name,
                            const eng::ui::RectSpec& spec, eng::UiEventMask mask = kPointerEvents) {
        auto& image = eng::ui::createImage(parent, std::move(name), spec);
        auto& r = image.object().addComponent<EventRecorder>();
        r.log = &log;
        r.mask = mask;
        return r;
    }
    EventLog take() { return std::exchange(log, {}); }

    eng::UiEventSystem& system;
    EventLog log;
};

}  // namespace hr::test
