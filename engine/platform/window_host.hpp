#pragma once
// The window's PlatformHost: openURL opens the desktop's browser, moveTaskToBack (the
// phone's "to the background") minimises the window. Once the window is closed both
// only write a log line.
#include <memory>

#include "engine/core/platform.hpp"

namespace eng {

class GlContext;

class WindowHost final : public PlatformHost {
public:
    explicit WindowHost(std::weak_ptr<GlContext> window) : window_(std::move(window)) {}
    void openURL(std::string_view url) override;
    void moveTaskToBack() override;
    bool isHeadless() const override { return false; }

private:
    std::weak_ptr<GlContext> window_;
};

}  // namespace eng
