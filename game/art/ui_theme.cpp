#include "game/art/ui_theme.hpp"

#include "engine/core/engine.hpp"

namespace hoop::art {

const UiTheme& uiTheme(eng::Engine& engine) {
    constexpr const char* kPath = "_UI/Theme";
    eng::Resources& res = engine.resources();
    if (!res.contains(kPath)) res.add(kPath, std::make_shared<UiTheme>());
    return *res.find<UiTheme>(kPath);
}

}  // namespace hoop::art
