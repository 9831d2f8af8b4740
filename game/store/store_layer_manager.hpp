#pragma once
// StoreLayerManager: the store screen. It turns the 3D preview ball about its own x axis
// (30 degrees per second of game time), dresses it in the selected ball's material, shows
// the short-of-coins message (a copy of the dialog template, over the whole screen) and
// takes the back control back to the start menu. When it starts it moves the banner to
// the bottom of the screen and keeps the menu music going.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/prefab.hpp"

namespace hoop {

class StoreLayerManager : public eng::Component {
public:
    static inline StoreLayerManager* s_instance = nullptr;
    static constexpr float kTurnDegreesPerSecond = 30;

    eng::Ref<eng::Object> ball;  // the preview ball; carries a MeshRenderer
    eng::Prefab dialogTemplate;  // the message dialog, with the template's own text

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Ball `id`'s material on the preview (ball 1's, with one warning, when the
    // configuration has none for `id`).
    void UpdateBall(int id);
    void ShowMessage();
    // Click, then "StartScene".
    void BackBtnCallback();

private:
    bool warned_ = false;
};

}  // namespace hoop
